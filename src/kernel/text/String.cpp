/*
 * Implements the storage, editing, formatting and conversion of a string template for one-byte and
 * two-byte characters. A string either owns a buffer of its capacity plus a terminator, or refers
 * to text it must not write, with a capacity of zero. Changes to such text therefore pass through
 * _Grow or Unshare, which copy it into an owned buffer first. Writers then fill the buffer, put
 * the terminator at the new end and set the length bits last. Sources that may lie in the string's
 * own buffer are copied or located again before that buffer changes.
 */
#include "kernel/text/String.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/text/AsciiCase.h"
#include "kernel/containers/Vector.h"
#include "platform/AlignedHeap.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include <sanitizer/asan_interface.h>

namespace
{
// Freed buffers of the two sizes most strings have (the first buffer of 15 characters, and 16 to
// 30 characters: its first growth, and copies of texts of that length) are kept per thread, a
// few of each, for the next strings: most strings are short and short-lived, and this spares the
// C library's allocator a call each way. The blocks are ordinary aligned-heap blocks of the
// class's full size (a buffer asked for fewer characters gets the whole block, which the C
// library's rounding would give it anyway); while kept they are poisoned for the address
// sanitizer, so a use after release is still reported.
constexpr u32 kKeptSizes[2] = {16, 31}; // characters, terminator included
// With both classes full, one thread holds 16 * 16 + 16 * 31 = 752 characters per character type:
// 752 bytes for one-byte characters and 1504 for two-byte ones.
constexpr u32 kKeptPerSize = 16;

// Two small stacks of free blocks, one per size class. Only the first m_auKept[c] entries of a row
// are valid, and the block freed last is handed out first.
template <class T>
struct qSCharBlockCache
{
    T* m_apBlocks[2][kKeptPerSize];
    u32 m_auKept[2] = {};
    bool m_bClosed = false; // the thread is ending: blocks go straight back to the heap

    ~qSCharBlockCache()
    {
        m_bClosed = true;
        for (u32 c = 0; c < 2; ++c)
        {
            // A kept block is poisoned over its full class size, so that same size is opened up
            // again before the heap gets the block back.
            while (m_auKept[c] != 0)
            {
                T* block = m_apBlocks[c][--m_auKept[c]];
                ASAN_UNPOISON_MEMORY_REGION(block, kKeptSizes[c] * sizeof(T));
                qAlignedFree(block);
            }
        }
    }
};

// Each character type has its own cache in each thread, so no locking is needed. A block freed on
// another thread than the one that allocated it simply joins the cache of the freeing thread.
template <class T>
qSCharBlockCache<T>& CharBlocks()
{
    thread_local qSCharBlockCache<T> t_Blocks;
    return t_Blocks;
}

// Buffers of one class are all blocks of its full size, so the count a buffer was asked with
// tells its block.
inline int KeptSizeClass(u32 count)
{
    // A count of 16 is class 0 and 17 to 31 is class 1; anything else, smaller counts included,
    // bypasses the cache. Allocation and release must both use this test, or a block would land in
    // a class whose size it does not have.
    return count == kKeptSizes[0] ? 0 : count > kKeptSizes[0] && count <= kKeptSizes[1] ? 1 : -1;
}

// The characters behind a buffer asked for count.
inline u32 BlockChars(u32 count)
{
    const int c = KeptSizeClass(count);
    return c >= 0 ? kKeptSizes[c] : count;
}

// String buffers come from the aligned heap (as every container's storage does), through the
// per-thread blocks above.
template <class T>
T* AllocChars(u32 count)
{
    // The count includes the terminator. A buffer asked for 20 characters is class 1, so a fresh
    // block gets 31; a later request for 31 can then reuse it without checking its real size.
    const int c = KeptSizeClass(count);
    if (c >= 0)
    {
        qSCharBlockCache<T>& cache = CharBlocks<T>();
        if (cache.m_auKept[c] != 0)
        {
            T* block = cache.m_apBlocks[c][--cache.m_auKept[c]];
            // Only the characters asked for are opened up. The rest of the block stays poisoned,
            // so the address sanitizer still reports an access past the buffer's own count.
            ASAN_UNPOISON_MEMORY_REGION(block, count * sizeof(T));
            return block;
        }
    }
    const u64 bytes = u64(BlockChars(count)) * sizeof(T);
    void* block = qAlignedAlloc(bytes, alignof(T));
    if (!block)
        qFatalOutOfMemory(bytes, alignof(T));
    return static_cast<T*>(block);
}

// The count must be the one the buffer was asked with (capacity plus one), since it alone decides
// the size class. The block goes back to the heap when its class is full, the cache is closed or
// the size is not a kept one.
template <class T>
void FreeChars(T* data, u32 count)
{
    const int c = KeptSizeClass(count);
    if (c >= 0)
    {
        qSCharBlockCache<T>& cache = CharBlocks<T>();
        if (!cache.m_bClosed && cache.m_auKept[c] < kKeptPerSize)
        {
            ASAN_POISON_MEMORY_REGION(data, kKeptSizes[c] * sizeof(T));
            cache.m_apBlocks[c][cache.m_auKept[c]++] = data;
            return;
        }
    }
    qAlignedFree(data);
}

// Below this many bytes a grown buffer is a fresh block plus a copy: the C library's realloc
// skips its per-thread cache of small blocks, which makes it several times dearer than a
// malloc/free pair for the short texts most strings hold. Large buffers keep realloc, which
// may grow them in place.
constexpr u64 kCopyOnGrowBytes = 4096;

// Grows a buffer of oldCount characters to count (never fewer), keeping its contents.
template <class T>
T* ReallocChars(T* data, u32 oldCount, u32 count)
{
    const u64 bytes = u64(count) * sizeof(T);
    // The limit is in bytes: 4096 one-byte characters, but 2048 two-byte ones. Below it the old
    // block goes through FreeChars and may be kept for the next string.
    if (bytes < kCopyOnGrowBytes)
    {
        T* fresh = AllocChars<T>(count);
        // The whole old buffer is copied, not just the text, so the terminator moves along without
        // the length being known here.
        std::memcpy(fresh, data, u64(oldCount) * sizeof(T));
        FreeChars(data, oldCount);
        return fresh;
    }
    // A block once kept may still be poisoned past the characters it was asked for, and the
    // reallocation copies the whole block.
    ASAN_UNPOISON_MEMORY_REGION(data, u64(BlockChars(oldCount)) * sizeof(T));
    void* block = qAlignedRealloc(data, bytes, alignof(T));
    if (!block)
        qFatalOutOfMemory(bytes, alignof(T));
    return static_cast<T*>(block);
}

// The ranges must not overlap, as memcpy requires. The test for zero also keeps a null source with
// no characters away from memcpy.
template <class T>
void CopyChars(T* to, const T* from, u32 count)
{
    if (count)
        std::memcpy(to, from, u64(count) * sizeof(T));
}

// The capacity the printf-style append ends with when L + formatted characters must fit: the
// first try is twice the capacity (max(2L, 15) when nothing is owned), each further try doubles,
// and each try grows by the string growth rule. Returns 0 when the text fits as it is.
u32 FormatCapacity(bool owned, u32 capacity, u32 length, u64 needed, u32 maxLength)
{
    // Text that is not owned never takes this exit, even when nothing is to be added: the caller
    // needs a buffer of its own before it may write.
    if (owned && needed <= capacity)
        return 0;
    // With an owned capacity of 15 and 40 characters needed, the first try gives 30, which is too
    // small, and the second gives 60, which is returned. An empty string without a buffer goes 15,
    // 30, 60 for the same need.
    u64 attempt = owned ? u64(capacity) * 2 : (u64(length) * 2 > 15 ? u64(length) * 2 : 15);
    u64 current = capacity;
    bool held = owned;
    for (;;)
    {
        if (!held)
            current = attempt > 15 ? attempt : 15;
        else
            current = current * 2 > attempt ? current * 2 : attempt;
        held = true;
        // Testing the ceiling before the fit ends the loop for a need of any size. The result may
        // then be smaller than needed, so callers cut the text to the capacity they got.
        if (current >= maxLength)
            return maxLength;
        if (needed <= current)
            return u32(current);
        attempt *= 2;
    }
}
} // namespace

// Member access to FreeChars for buffers made here. The count is again the capacity plus one.
template <class T>
void qCTString<T>::FreeBuffer(T* data, u32 count)
{
    FreeChars(data, count);
}

// ---------------------------------------------------------------------------------------------
// Storage

template <class T>
qCTString<T>::qCTString(const qCTString& other) : Ref(), m_uCapacity(0)
{
    // Shared text is taken over by pointer with its shared flag, leaving the capacity zero. Owned
    // or borrowed text is copied, and empty text keeps the state the initialisers gave.
    const u32 length = other.GetLength();
    if (other.IsShared())
        Become(other.m_pData, other.m_uLength & ~kView);
    else if (length != 0)
    {
        const u32 capacity = length > kMinCapacity ? length : kMinCapacity;
        T* data = AllocChars<T>(capacity + 1);
        CopyChars(data, other.m_pData, length);
        data[length] = 0;
        Become(data, length);
        m_uCapacity = capacity;
    }
}

// Replaces the text while keeping this string's own view flag. Shared and empty sources drop the
// old buffer, while other sources reuse it when it is owned and large enough.
template <class T>
void qCTString<T>::AssignSlow(const Ref& source)
{
    // m_uLength packs flag bits together with the length. The view bit describes this object, not
    // the text, so it is saved before the other bits are replaced.
    const u32 view = m_uLength & kView;
    const u32 length = source.GetLength();
    if (source.IsShared())
    {
        Release();
        Become(source.m_pData, view | kShared | length);
        m_uCapacity = 0;
    }
    else if (length == 0)
    {
        Release();
        Become(s_aEmpty, view | kShared);
        m_uCapacity = 0;
    }
    else if (!Owns())
    {
        // The growth rule's first buffer, filled straight from the source.
        const u32 capacity = length > kMinCapacity ? length : kMinCapacity;
        T* data = AllocChars<T>(capacity + 1);
        CopyChars(data, source.m_pData, length);
        data[length] = 0;
        Become(data, view | length);
        m_uCapacity = capacity;
    }
    else
    {
        // A source inside this buffer cannot be longer than its capacity, so growth never moves
        // the characters about to be read. It may still overlap the destination, hence memmove
        // below.
        if (length > m_uCapacity)
            _Grow(length);
        T* data = Writable();
        std::memmove(data, source.m_pData, u64(length) * sizeof(T));
        data[length] = 0;
        m_uLength = (m_uLength & kView) | length;
    }
}

// Makes the buffer hold at least the needed characters and keeps the text; on return the string
// owns its buffer. Requests above kMaxLength are reduced to it, so callers that may exceed it must
// cut their text as well.
template <class T>
void qCTString<T>::_Grow(u32 needed)
{
    if (needed > kMaxLength)
        needed = kMaxLength;
    if (!Owns())
    {
        // Shared (or borrowed) text is never written: copy it into a new buffer.
        const u32 capacity = needed > kMinCapacity ? needed : kMinCapacity;
        const u32 length = this->GetLength();
        // The wanted size may be below the present length, as when Resize shortens shared text, so
        // only the part that fits is copied. Cutting a shared text of 40 characters to 20 copies
        // 20.
        const u32 keep = length < capacity ? length : capacity;
        T* data = AllocChars<T>(capacity + 1);
        CopyChars(data, m_pData, keep);
        data[keep] = 0;
        Become(data, m_uLength & ~kShared);
        m_uCapacity = capacity;
        return;
    }
    // Doubling keeps repeated appends cheap: going from 30 to 31 characters gives a capacity of
    // 60. A larger request is taken exactly, so 100 gives 100.
    u32 capacity = m_uCapacity * 2 > needed ? m_uCapacity * 2 : needed;
    if (capacity > kMaxLength)
        capacity = kMaxLength;
    Become(ReallocChars(Writable(), m_uCapacity + 1, capacity + 1), m_uLength);
    m_uCapacity = capacity;
}

// Tells whether the text starts inside the owned buffer, the terminator's place included. Text
// that is not owned never counts, because it is left untouched and copied before any change.
template <class T>
bool qCTString<T>::Overlaps(const Ref& ref) const
{
    if (!Owns())
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(ref.m_pData);
    const auto first = reinterpret_cast<std::uintptr_t>(m_pData);
    return address >= first && address <= first + u64(m_uCapacity) * sizeof(T);
}

// Returns room for the given length, or null after clearing when the length is zero. It neither
// sets the length nor writes a terminator: the caller does both once the characters are in.
template <class T>
T* qCTString<T>::PrepareBuffer(u32 length)
{
    if (length == 0)
    {
        Clear();
        return nullptr;
    }
    // An unowned string has capacity zero, so any length above zero comes through _Grow and leaves
    // with a buffer of its own. Writable below relies on this.
    if (length > m_uCapacity)
        _Grow(length);
    return Writable();
}

// Sets the length after text was written straight into the buffer. It never allocates: a length
// beyond the capacity is reduced to it, and on unowned text only zero has an effect.
template <class T>
void qCTString<T>::SetLength(u32 length)
{
    if (!Owns())
    {
        if (length == 0)
            Clear();
        return;
    }
    if (length > m_uCapacity)
        length = m_uCapacity;
    Writable()[length] = 0;
    SetLengthBits(length);
}

// Unlike SetLength, this grows the buffer when needed and turns unowned text into an owned copy.
// Characters gained by lengthening are not filled in, so the caller has to write them.
template <class T>
void qCTString<T>::Resize(u32 length)
{
    if (length == 0)
    {
        Clear();
        return;
    }
    if (length > kMaxLength)
        length = kMaxLength;
    if (length > m_uCapacity)
        _Grow(length);
    Writable()[length] = 0;
    SetLengthBits(length);
}

// Gives a writable buffer with the same text and length, copying only when the string does not own
// one. Afterwards m_pData points at the copy, so pointers taken from it earlier must not be used
// for writing.
template <class T>
T* qCTString<T>::Unshare()
{
    if (!Owns())
    {
        const u32 length = this->GetLength();
        const u32 capacity = length > kMinCapacity ? length : kMinCapacity;
        T* data = AllocChars<T>(capacity + 1);
        CopyChars(data, m_pData, length);
        data[length] = 0;
        Become(data, m_uLength & ~kShared);
        m_uCapacity = capacity;
    }
    return Writable();
}

// ---------------------------------------------------------------------------------------------
// Appending and concatenation

template <class T>
void qCTString<T>::AppendSlow(const Ref& source)
{
    u32 n = source.GetLength();
    const u32 length = this->GetLength();
    // Appending stops at kMaxLength: what does not fit is dropped without notice. Subtracting from
    // the maximum avoids a sum that could wrap.
    if (n > kMaxLength - length)
        n = kMaxLength - length;
    if (n == 0)
        return;
    const u32 total = length + n;
    const bool owned = Owns();
    u32 capacity;
    if (owned)
    {
        // A full buffer of 15 plus 10 characters needs 25, and doubling gives 30. With the
        // terminator that is 31 characters, exactly the larger kept block.
        capacity = m_uCapacity * 2 > total ? m_uCapacity * 2 : total;
        if (capacity > kMaxLength)
            capacity = kMaxLength;
        // From this size on, the block may be extended in place, so AppendGrow takes over. It does
        // its own search for a source that lies in this buffer.
        if (u64(capacity + 1) * sizeof(T) >= kCopyOnGrowBytes)
        {
            AppendGrow(source.m_pData, n);
            return;
        }
    }
    else
        capacity = total > kMinCapacity ? total : kMinCapacity;
    // A small buffer grows into a fresh block: the old text and the appended one are copied
    // once each, and the old block (which the source may lie in) is freed only afterwards.
    T* data = AllocChars<T>(capacity + 1);
    CopyChars(data, m_pData, length);
    CopyChars(data + length, source.m_pData, n);
    data[total] = 0;
    Release();
    Become(data, (m_uLength & kView) | total);
    m_uCapacity = capacity;
}

// Appends one character by growing first, even if there is room. At kMaxLength the character is
// dropped and the string stays as it was.
template <class T>
void qCTString<T>::AppendCharSlow(T c)
{
    const u32 length = this->GetLength();
    if (length >= kMaxLength)
        return;
    _Grow(length + 1);
    T* data = Writable();
    data[length] = c;
    data[length + 1] = 0;
    SetLengthBits(length + 1);
}

// Appends through _Grow, which may move the buffer. A source inside it is remembered as an offset,
// because its old address is no longer valid after the move.
template <class T>
void qCTString<T>::AppendGrow(const T* text, u32 n)
{
    const u32 length = this->GetLength();
    if (n > kMaxLength - length)
        n = kMaxLength - length;
    if (n == 0)
        return;
    if (Overlaps(Ref(text, n)))
    {
        // Appending part of this string to itself: find the text again after the reallocation.
        const u64 offset = u64(text - m_pData);
        _Grow(length + n);
        text = m_pData + offset;
    }
    else
        _Grow(length + n);
    T* data = Writable();
    CopyChars(data + length, text, n);
    data[length + n] = 0;
    SetLengthBits(length + n);
}

// Both start and count are cut to the source, so a start past the end appends nothing and an
// oversized count means the rest of the source.
template <class T>
void qCTString<T>::AppendSub(const Ref& source, u32 start, u32 count)
{
    const u32 length = source.GetLength();
    if (start > length)
        start = length;
    if (count > length - start)
        count = length - start;
    if (count)
        Append(Ref(source.m_pData + start, count));
}

// An empty first part reduces to a plain assignment, and a first part that is this whole string to
// an append, which keeps the buffer. Other overlaps are built in a temporary string, since writing
// the first part could destroy the second.
template <class T>
void qCTString<T>::AssignConcat2(const Ref& a, const Ref& b)
{
    if (a.IsEmpty())
    {
        Assign(b);
        return;
    }
    if (Overlaps(a) || Overlaps(b))
    {
        if (a.m_pData == m_pData && a.GetLength() == this->GetLength())
        {
            Append(b);
            return;
        }
        qCTString result;
        result.AssignConcat2(a, b);
        *this = static_cast<qCTString&&>(result);
        return;
    }
    const Ref parts[2] = {a, b};
    AssignConcatRefs(parts, 2);
}

// Sums the lengths first so that the buffer is sized once. Null entries are skipped, and when
// nothing remains the string is cleared.
template <class T>
void qCTString<T>::AssignConcat(const Ref* const* parts, u32 n)
{
    u64 total = 0;
    bool overlaps = false;
    for (u32 i = 0; i < n; ++i)
    {
        if (!parts[i])
            continue;
        total += parts[i]->GetLength();
        overlaps = overlaps || Overlaps(*parts[i]);
    }
    if (total == 0)
    {
        Clear();
        return;
    }
    if (overlaps)
    {
        // The temporary owns no buffer yet, so no part can overlap it and the nested call goes
        // straight to copying.
        qCTString result;
        result.AssignConcat(parts, n);
        *this = static_cast<qCTString&&>(result);
        return;
    }
    // The total is kept in 64 bits, so many long parts cannot wrap it. Above kMaxLength the result
    // is cut: the last part that still fits is shortened and later ones are left out.
    const u32 length = total > kMaxLength ? kMaxLength : u32(total);
    T* data = PrepareBuffer(length);
    u32 at = 0;
    for (u32 i = 0; i < n && at < length; ++i)
    {
        if (!parts[i])
            continue;
        u32 count = parts[i]->GetLength();
        if (count > length - at)
            count = length - at;
        CopyChars(data + at, parts[i]->m_pData, count);
        at += count;
    }
    data[length] = 0;
    SetLengthBits(length);
}

// Builds the pointer list AssignConcat expects. Up to 16 parts it lies on the stack, and only
// longer lists need an allocation.
template <class T>
void qCTString<T>::AssignConcatRefs(const Ref* parts, u32 n)
{
    const Ref* pointers[16];
    if (n <= 16)
    {
        for (u32 i = 0; i < n; ++i)
            pointers[i] = parts + i;
        AssignConcat(pointers, n);
        return;
    }
    qCTVector<const Ref*> many;
    const Ref** slots = many.InsertRangeAt(0, n);
    for (u32 i = 0; i < n; ++i)
        slots[i] = parts + i;
    AssignConcat(slots, n);
}

// Puts the separator between neighbours, so empty strings still get theirs: "ab", "" and "c" with
// ',' give 2 separators + 3 characters = 5, "ab,,c".
template <class T>
void qCTString<T>::Join(T separator, const qCTVector<qCTString, qCBasicVectorAllocator, 0>& strings)
{
    const u32 n = strings.GetCount();
    if (n == 0)
    {
        Clear();
        return;
    }
    if (n == 1)
    {
        Assign(strings[0]);
        return;
    }
    u64 total = n - 1;
    bool overlaps = false;
    for (const qCTString& s : strings)
    {
        total += s.GetLength();
        // The address test catches this string being an element of the list even when it owns no
        // buffer, which Overlaps alone would miss. Writing to it would change an input still to be
        // read.
        overlaps = overlaps || &s == this || Overlaps(s);
    }
    if (overlaps)
    {
        qCTString result;
        result.Join(separator, strings);
        *this = static_cast<qCTString&&>(result);
        return;
    }
    const u32 length = total > kMaxLength ? kMaxLength : u32(total);
    T* data = PrepareBuffer(length);
    u32 at = 0;
    // The loop condition leaves room for at least the separator. The count is then cut to what
    // remains, possibly to zero, so a result at the maximum length never runs past its end.
    for (u32 i = 0; i < n && at < length; ++i)
    {
        if (i)
            data[at++] = separator;
        u32 count = strings[i].GetLength();
        if (count > length - at)
            count = length - at;
        CopyChars(data + at, strings[i].m_pData, count);
        at += count;
    }
    data[length] = 0;
    SetLengthBits(length);
}

// ---------------------------------------------------------------------------------------------
// printf-style formatting

template <class T>
u32 qCTString<T>::AppendFormatV(const T* format, va_list args)
{
    if constexpr (sizeof(T) == 1)
        return FormatNarrow(format, args);
    else
    {
        const u32 length = this->GetLength();
        if (!format)
            return length;
        // Format texts are ASCII: format as narrow text, then widen.
        qCTString<qChar> narrowFormat;
        // Formatting runs on narrow text, so a plain %s in a wide format takes a string of bytes,
        // which is widened afterwards with the rest.
        narrowFormat.AppendWide(qCTStringRef<qCharW>(format));
        qCTString<qChar> text;
        va_list attempt;
        va_copy(attempt, args);
        text.AppendFormatV(narrowFormat.CStr(), attempt);
        va_end(attempt);
        const u64 needed = u64(length) + text.GetLength();
        // For an unowned string this is never zero, so _Grow has given it a buffer before Writable
        // is used, even when the formatted text is empty.
        const u32 capacity = FormatCapacity(Owns(), m_uCapacity, length, needed, kMaxLength);
        if (capacity)
            _Grow(capacity);
        const u32 total = needed > m_uCapacity ? m_uCapacity : u32(needed);
        T* data = Writable();
        CopyNarrowToWide(data + length, text.CStr(), total - length);
        data[total] = 0;
        SetLengthBits(total);
        return total;
    }
}

// ---------------------------------------------------------------------------------------------
// Letter hex and width conversions

void CopyNarrowToWide(qCharW* destination, const qChar* source, u32 n)
{
    // The cast to u8 prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9 and
    // not 0xFFE9.
    for (u32 i = 0; i < n; ++i)
        destination[i] = qCharW(u8(source[i]));
}

// Keeps only the low byte of each unit, so values up to 0xFF survive and 0x20AC becomes 0xAC. No
// terminator is written.
void CopyWideToNarrow(qChar* destination, const qCharW* source, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        destination[i] = qChar(u8(source[i] & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// Removing, replacing and case

template <class T>
void qCTString<T>::RemoveFirst()
{
    const u32 length = this->GetLength();
    if (length == 0)
        return;
    if (length == 1)
    {
        Clear();
        return;
    }
    // Shared text must not be shifted in place, so an owned copy is taken before the move.
    T* data = Unshare();
    std::memmove(data, data + 1, u64(length - 1) * sizeof(T));
    data[length - 1] = 0;
    SetLengthBits(length - 1);
}

// A start at or past the end does nothing, and the count is cut to what follows start. Removing 10
// characters from index 4 of "abcdef" leaves "abcd".
template <class T>
void qCTString<T>::RemoveRange(u32 start, u32 count)
{
    const u32 length = this->GetLength();
    if (start >= length)
        return;
    if (count > length - start)
        count = length - start;
    if (count == 0)
        return;
    if (count == length)
    {
        Clear();
        return;
    }
    T* data = Unshare();
    std::memmove(data + start, data + start + count, u64(length - start - count) * sizeof(T));
    data[length - count] = 0;
    SetLengthBits(length - count);
}

// Searches for the first hit before taking a copy, so a shared string without the character stays
// shared. The rest is compacted in one pass: "banana" without 'a' becomes "bnn" and 3 is returned.
template <class T>
u32 qCTString<T>::RemoveChar(T c)
{
    const u32 length = this->GetLength();
    u32 read = 0;
    while (read < length && m_pData[read] != c)
        ++read;
    if (read == length)
        return 0;
    T* data = Unshare();
    u32 write = read;
    for (; read < length; ++read)
    {
        if (data[read] != c)
            data[write++] = data[read];
    }
    Resize(write);
    return length - write;
}

// The supplied comparison decides what matches, so matching need not be exact. Joined remains are
// not searched again: removing "ab" from "aabb" leaves "ab" and returns 1.
template <class T>
u32 qCTString<T>::RemoveAll(const Ref& what, CompareFunc compare)
{
    const u32 length = this->GetLength();
    const u32 n = what.GetLength();
    if (!compare || n == 0 || n > length)
        return 0;
    u32 read = 0;
    while (read + n <= length && !compare(m_pData + read, what.m_pData, n))
        ++read;
    if (read + n > length)
        return 0;
    if (Overlaps(what))
    {
        // The pattern lives in the text about to be rewritten.
        const qCTString pattern(what.m_pData, n);
        return RemoveAll(pattern, compare);
    }
    T* data = Unshare();
    u32 write = read;
    u32 removed = 0;
    // The write position never passes the read position, so the text can be packed in place while
    // matching still sees unmodified characters ahead.
    while (read < length)
    {
        if (read + n <= length && compare(data + read, what.m_pData, n))
        {
            read += n;
            ++removed;
        }
        else
            data[write++] = data[read++];
    }
    Resize(write);
    return removed;
}

template <class T>
u32 qCTString<T>::ReplaceChar(T from, T to)
{
    const u32 length = this->GetLength();
    u32 count = 0;
    T* data = nullptr;
    for (u32 i = 0; i < length; ++i)
    {
        if (m_pData[i] != from)
            continue;
        // The copy is made at the first hit only. From then on m_pData and data are the same
        // buffer, so the loop goes on reading the right text.
        if (!data)
            data = Unshare();
        data[i] = to;
        ++count;
    }
    return count;
}

// The result is built apart and this string changes only at the end, so both arguments may point
// into it. In "aXbX", replacing "X" with "--" gives "a--b--" and returns 2.
template <class T>
u32 qCTString<T>::ReplaceAll(const Ref& what, const Ref& with)
{
    const u32 length = this->GetLength();
    const u32 n = what.GetLength();
    if (n == 0 || length == 0)
        return 0;
    const T* text = m_pData;
    const T first = what.m_pData[0];
    qCTString result;
    u32 run = 0;
    u32 count = 0;
    for (u32 i = 0; i + n <= length;)
    {
        // The first character is compared before memcmp to spare a call at most positions that
        // cannot match. A hit flushes the unmatched run and skips the whole match, so matches
        // never overlap.
        if (text[i] == first && std::memcmp(text + i, what.m_pData, u64(n) * sizeof(T)) == 0)
        {
            result.Append(Ref(text + run, i - run));
            result.Append(with);
            i += n;
            run = i;
            ++count;
        }
        else
            ++i;
    }
    if (count == 0)
    {
        // Nothing matched: the text ends as an owned copy of itself.
        Unshare();
        return 0;
    }
    result.Append(Ref(text + run, length - run));
    Assign(result);
    return count;
}

template <class T>
bool qCTString<T>::RemoveSuffix(const Ref& suffix)
{
    if (!this->EndsWith(suffix))
        return false;
    // The length is read before Resize, which writes a terminator into a buffer the suffix may lie
    // in.
    const u32 n = suffix.GetLength();
    if (n)
        Resize(this->GetLength() - n);
    return true;
}

template <class T>
bool qCTString<T>::ReplaceSuffix(const Ref& suffix, const Ref& with)
{
    // Cutting the suffix writes a terminator into this buffer, and the append may move it, so a
    // replacement lying there is copied first.
    if (Overlaps(with))
    {
        const qCTString copy(with.m_pData, with.GetLength());
        return ReplaceSuffix(suffix, copy);
    }
    if (!RemoveSuffix(suffix))
        return false;
    Append(with);
    return true;
}

template <class T>
void qCTString<T>::ToLower()
{
    const u32 length = this->GetLength();
    T* data = nullptr;
    for (u32 i = 0; i < length; ++i)
    {
        const T c = m_pData[i];
        const T lower = ToLowerAscii(c);
        if (lower == c)
            continue;
        if (!data)
            data = Unshare();
        data[i] = lower;
    }
}

// Takes everything from start and then cuts it to n, so n may exceed what is there. From "abcdef",
// start 2 and n 3 give "cdef" and then "cde". A start at or past the end empties the string.
template <class T>
void qCTString<T>::AssignSub(const Ref& text, u32 start, u32 n)
{
    if (start >= text.GetLength())
        Assign(Ref());
    else
        Assign(text.ViewFrom(start));
    if (this->GetLength() > n)
        Resize(n);
}

template <class T>
void qCTString<T>::Split(T separator, qCTVector<qCTString, qCBasicVectorAllocator, 0>& parts, bool keepEmpty) const
{
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    const auto first = reinterpret_cast<std::uintptr_t>(parts.GetData());
    // The whole capacity is compared, not just the used count, as the elements lie in that one
    // block. The local copy outlives the clearing and does the work.
    if (parts.GetData() && self >= first && self < first + u64(parts.GetCapacity()) * sizeof(qCTString))
    {
        // This string is one of the parts about to be cleared.
        const qCTString copy(*this);
        copy.Split(separator, parts, keepEmpty);
        return;
    }
    parts.Clear();
    const u32 length = this->GetLength();
    u32 start = 0;
    // Running one step past the last character lets the end of the text close the final part.
    // "a,,b" gives "a" and "b", or "a", "" and "b" with keepEmpty; an empty text gives one empty
    // part with keepEmpty and none without.
    for (u32 i = 0; i <= length; ++i)
    {
        if (i < length && m_pData[i] != separator)
            continue;
        if (i > start || keepEmpty)
            parts.AppendDefault()->Assign(Ref(m_pData + start, i - start));
        start = i + 1;
    }
}

// Only replaces an existing character: an index at the length or beyond is ignored and never
// extends the text.
template <class T>
void qCTString<T>::SetCharAt(u32 index, T c)
{
    if (index >= this->GetLength())
        return;
    Unshare()[index] = c;
}

template <class T>
void qCTString<T>::RemoveTrailingChar(T c)
{
    u32 n = 0;
    const u32 length = this->GetLength();
    while (n < length && m_pData[length - 1 - n] == c)
        ++n;
    TruncateBy(n);
}

// Asking for more than the length leaves the text unchanged instead of emptying it; exactly the
// length clears it.
template <class T>
void qCTString<T>::TruncateBy(u32 n)
{
    const u32 length = this->GetLength();
    if (n == 0 || n > length)
        return;
    Resize(length - n);
}

template <class T>
void qCTString<T>::TruncateTo(u32 n)
{
    if (this->GetLength() > n)
        Resize(n);
}

// ---------------------------------------------------------------------------------------------
// Hexadecimal digits

namespace
{
// Writes a fixed number of digits, at most 16, with leading zeros. It fills from the back: 0x2f
// with two digits puts 'f' at index 1 and then '2' at index 0. The array needs no terminator
// because its length is passed on.
template <class T>
void AppendHexDigits(u64 value, u32 digits, qCTString<T>& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    T text[16];
    for (u32 i = 0; i < digits; ++i)
        text[digits - 1 - i] = T(kDigits[(value >> (4 * i)) & 0xF]);
    out.Append(qCTStringRef<T>(text, digits));
}
} // namespace

template <class T>
void AppendHex8(u8 value, qCTString<T>& out)
{
    AppendHexDigits(value, 2, out);
}
template <class T>
void AppendHex16(u16 value, qCTString<T>& out)
{
    AppendHexDigits(value, 4, out);
}
template <class T>
void AppendHex32(u32 value, qCTString<T>& out)
{
    AppendHexDigits(value, 8, out);
}
template <class T>
void AppendHex64(u64 value, qCTString<T>& out)
{
    AppendHexDigits(value, 16, out);
}

// The member definitions are not in the header, so other source files link against these two
// instantiations.
template class qCTString<qChar>;
template class qCTString<qCharW>;

template void AppendHex8(u8, qCTString<qChar>&);
template void AppendHex8(u8, qCTString<qCharW>&);
template void AppendHex16(u16, qCTString<qChar>&);
template void AppendHex16(u16, qCTString<qCharW>&);
template void AppendHex32(u32, qCTString<qChar>&);
template void AppendHex32(u32, qCTString<qCharW>&);
template void AppendHex64(u64, qCTString<qChar>&);
template void AppendHex64(u64, qCTString<qCharW>&);

// ---------------------------------------------------------------------------------------------
// Members for one character type. They follow the class instantiations above, which then leave
// them out (clang 14 would otherwise instantiate them for the other type despite their
// constraints), and are instantiated one by one at the end.

template <class T>
u32 qCTString<T>::FormatNarrow(const char* format, va_list args)
    requires(sizeof(T) == 1)
{
    const u32 length = this->GetLength();
    if (!format)
        return length;
    // vsnprintf reports the length it needed, so one measuring attempt fixes the final capacity
    // that the doubling retries would reach.
    char probe[256];
    char* first = probe;
    u32 room = sizeof(probe);
    // An owned buffer is tried directly, so text that fits is formatted once with no copy. The
    // room counts the terminator: capacity 15 with 10 characters leaves 6, enough for 5 more.
    if (Owns())
    {
        first = Writable() + length;
        room = m_uCapacity - length + 1;
    }
    va_list attempt;
    va_copy(attempt, args);
    const int written = std::vsnprintf(first, room, format, attempt);
    va_end(attempt);
    // A failed conversion may have left partial output behind, so the old terminator is restored
    // and the string keeps its former text.
    if (written < 0)
    {
        if (Owns())
            Writable()[length] = 0;
        return length;
    }
    const u64 needed = u64(length) + u64(written);
    const u32 capacity = FormatCapacity(Owns(), m_uCapacity, length, needed, kMaxLength);
    if (capacity == 0)
    {
        SetLengthBits(u32(needed));
        return u32(needed);
    }
    // The attempt wrote over the terminator. Putting it back makes the buffer a proper string
    // again before it is grown.
    if (Owns())
        Writable()[length] = 0;
    _Grow(capacity);
    const u32 total = needed > m_uCapacity ? m_uCapacity : u32(needed);
    char* out = Writable() + length;
    // Short output of an unowned string is already complete in the probe and is just copied.
    // Otherwise the arguments are formatted again, from a new va_copy since the first attempt used
    // up its own.
    if (u32(written) < sizeof(probe) && first == probe)
        CopyChars(out, probe, total - length);
    else
    {
        va_copy(attempt, args);
        std::vsnprintf(out, m_uCapacity - length + 1, format, attempt);
        va_end(attempt);
    }
    Writable()[total] = 0;
    SetLengthBits(total);
    return total;
}

template <class T>
u32 qCTString<T>::AppendFormat(const char* format, ...)
    requires(sizeof(T) == 1)
{
    va_list args;
    va_start(args, format);
    const u32 length = AppendFormatV(format, args);
    va_end(args);
    return length;
}

template <class T>
u32 qCTString<T>::AppendFormat(const char16_t* format, ...)
    requires(sizeof(T) == 2)
{
    va_list args;
    va_start(args, format);
    const u32 length = AppendFormatV(format, args);
    va_end(args);
    return length;
}

template <class T>
void qCTString<T>::AppendFloat(f32 v)
    requires(sizeof(T) == 1)
{
    AppendFormat("%g", double(v));
}

template <class T>
void qCTString<T>::AppendU32(u32 v)
    requires(sizeof(T) == 1)
{
    AppendFormat("%" PRIu32, v);
}

template <class T>
u32 qCTString<T>::Printf(const char* format, ...)
    requires(sizeof(T) == 1)
{
    // Empties the string but keeps an owned buffer for the new text. Arguments must not point into
    // that buffer, because its text is cut off before they are read.
    SetLengthBits(0);
    if (Owns())
        Writable()[0] = 0;
    va_list args;
    va_start(args, format);
    const u32 length = AppendFormatV(format, args);
    va_end(args);
    return length;
}

template <class T>
u32 qCTString<T>::Printf(const char16_t* format, ...)
    requires(sizeof(T) == 2)
{
    SetLengthBits(0);
    if (Owns())
        Writable()[0] = 0;
    va_list args;
    va_start(args, format);
    const u32 length = AppendFormatV(format, args);
    va_end(args);
    return length;
}

template <class T>
qCTString<T> qCTString<T>::FromFormat(const char* format, ...)
    requires(sizeof(T) == 1)
{
    qCTString result;
    va_list args;
    va_start(args, format);
    result.AppendFormatV(format, args);
    va_end(args);
    return result;
}

template <class T>
qCTString<T> qCTString<T>::FromFormat(const char16_t* format, ...)
    requires(sizeof(T) == 2)
{
    qCTString result;
    va_list args;
    va_start(args, format);
    result.AppendFormatV(format, args);
    va_end(args);
    return result;
}

// Reads from the zero-terminated text and returns the number of fields stored, or EOF when the
// text ends before the first conversion. A null format gives 0.
template <class T>
int qCTString<T>::ScanFormat(const char* format, ...) const
    requires(sizeof(T) == 1)
{
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(m_pData, format, args);
    va_end(args);
    return fields;
}

// Writes each byte as two letters from 'a' to 'p', the low half first: 0x41 becomes "be". The
// source ends at its first zero byte, and when the result would exceed kMaxLength nothing is
// appended at all.
template <class T>
void qCTString<T>::AppendLetterHex(const Ref& source)
    requires(sizeof(T) == 1)
{
    if (Overlaps(source))
    {
        const qCTString copy(source.m_pData, source.GetLength());
        AppendLetterHex(copy);
        return;
    }
    u32 bytes = 0;
    while (bytes < source.GetLength() && source.m_pData[bytes] != 0)
        ++bytes;
    const u32 length = this->GetLength();
    if (bytes == 0 || u64(bytes) * 2 > kMaxLength - length)
        return;
    const u32 total = length + bytes * 2;
    if (total > m_uCapacity)
        _Grow(total);
    T* out = Writable() + length;
    for (u32 i = 0; i < bytes; ++i)
    {
        const u8 b = u8(source.m_pData[i]);
        *out++ = T('a' + (b & 0x0F));
        *out++ = T('a' + (b >> 4));
    }
    *out = 0;
    SetLengthBits(total);
}

// Reverses AppendLetterHex: in "be" the first letter gives 1 and the second 4, so the byte is 4 *
// 16 + 1 = 0x41. A last letter without a partner is ignored.
template <class T>
void qCTString<T>::AppendFromLetterHex(const Ref& source)
    requires(sizeof(T) == 1)
{
    if (Overlaps(source))
    {
        const qCTString copy(source.m_pData, source.GetLength());
        AppendFromLetterHex(copy);
        return;
    }
    const u32 pairs = source.GetLength() / 2;
    const u32 length = this->GetLength();
    if (pairs == 0 || pairs > kMaxLength - length)
        return;
    if (length + pairs > m_uCapacity)
        _Grow(length + pairs);
    T* out = Writable() + length;
    for (u32 i = 0; i < pairs; ++i)
    {
        const u8 low = u8(source.m_pData[2 * i] - 'a');
        const u8 high = u8(source.m_pData[2 * i + 1] - 'a');
        *out++ = T(u8(high * 16 + low));
    }
    *out = 0;
    SetLengthBits(length + pairs);
}

template <class T>
void qCTString<T>::AssignWide(const qCTStringRef<qCharW>& wide)
    requires(sizeof(T) == 1)
{
    const u32 n = wide.GetLength();
    T* data = PrepareBuffer(n);
    // Null means the source was empty, and PrepareBuffer has already cleared the string.
    if (!data)
        return;
    CopyWideToNarrow(data, wide.GetData(), n);
    data[n] = 0;
    SetLengthBits(n);
}

template <class T>
void qCTString<T>::AppendWide(const qCTStringRef<qCharW>& wide)
    requires(sizeof(T) == 1)
{
    const u32 length = this->GetLength();
    u32 n = wide.GetLength();
    // As in the other appends, text beyond kMaxLength is dropped.
    if (n > kMaxLength - length)
        n = kMaxLength - length;
    if (n == 0)
        return;
    if (length + n > m_uCapacity)
        _Grow(length + n);
    T* data = Writable();
    CopyWideToNarrow(data + length, wide.GetData(), n);
    data[length + n] = 0;
    SetLengthBits(length + n);
}

template <class T>
void qCTString<T>::AssignNarrow(const qCTStringRef<qChar>& narrow)
    requires(sizeof(T) == 2)
{
    const u32 n = narrow.GetLength();
    T* data = PrepareBuffer(n);
    if (!data)
        return;
    CopyNarrowToWide(data, narrow.GetData(), n);
    data[n] = 0;
    SetLengthBits(n);
}

template <class T>
void qCTString<T>::AppendNarrow(const qCTStringRef<qChar>& narrow)
    requires(sizeof(T) == 2)
{
    const u32 length = this->GetLength();
    u32 n = narrow.GetLength();
    if (n > kMaxLength - length)
        n = kMaxLength - length;
    if (n == 0)
        return;
    if (length + n > m_uCapacity)
        _Grow(length + n);
    T* data = Writable();
    CopyNarrowToWide(data + length, narrow.GetData(), n);
    data[length + n] = 0;
    SetLengthBits(length + n);
}

// "SLOT1.ob" becomes "SLOT1.BACKUP.ob". A name of fewer than three characters is not cut, so "ab"
// becomes "ab.BACKUP.ob".
template <class T>
void qCTString<T>::ToBackupName()
    requires(sizeof(T) == 1)
{
    // Save names end in ".ob" in any case ("SLOT1.OB" too): the cut does not look at the letters.
    TruncateBy(3);
    Append(".BACKUP.ob"_qs);
}

template u32 qCTString<qChar>::FormatNarrow(const char*, va_list);
template u32 qCTString<qChar>::AppendFormat(const char*, ...);
template void qCTString<qChar>::AppendFloat(f32);
template void qCTString<qChar>::AppendU32(u32);
template u32 qCTString<qCharW>::AppendFormat(const char16_t*, ...);
template u32 qCTString<qChar>::Printf(const char*, ...);
template u32 qCTString<qCharW>::Printf(const char16_t*, ...);
template qCTString<qChar> qCTString<qChar>::FromFormat(const char*, ...);
template qCTString<qCharW> qCTString<qCharW>::FromFormat(const char16_t*, ...);
template int qCTString<qChar>::ScanFormat(const char*, ...) const;
template void qCTString<qChar>::AppendLetterHex(const Ref&);
template void qCTString<qChar>::AppendFromLetterHex(const Ref&);
template void qCTString<qChar>::AssignWide(const qCTStringRef<qCharW>&);
template void qCTString<qChar>::AppendWide(const qCTStringRef<qCharW>&);
template void qCTString<qCharW>::AssignNarrow(const qCTStringRef<qChar>&);
template void qCTString<qCharW>::AppendNarrow(const qCTStringRef<qChar>&);
template void qCTString<qChar>::ToBackupName();

