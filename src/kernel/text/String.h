// qCTStringRef: a non-owning reference to zero-terminated text (pointer + one length word).
// qCTString: the engine string, a qCTStringRef plus the capacity of its own buffer.
//
// Length word: bits 0-29 the length, bit 30 shared (the text is a literal or the shared empty text
// and outlives the program), bit 31 view (made over text owned elsewhere). A shared string has
// capacity 0 and is copied only when it is about to be written; an owned buffer holds at least 15
// characters and at least doubles when it grows.
//
// Narrow text (UTF-8) is qCTString<> (qChar), wide text (UTF-16 units) is qCTString<qCharW>.
// Literals are shared only through the explicit marker: "abc"_qs or u"abc"_qs.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "platform/Types.h"

#include <concepts>
#include <cstdarg>
#include <cstring>
#include <type_traits>

template <class T, class TAllocator, int N>
class qCTVector;
struct qCBasicVectorAllocator;
class qCVec3;

template <class T = qChar>
class qCTString;

template <class T = qChar>
class qCTStringRef
{
    static_assert(std::is_same_v<T, qChar> || std::is_same_v<T, qCharW>, "narrow or wide text only");

public:
    static constexpr u32 kLengthMask = 0x3FFFFFFFu;
    static constexpr u32 kMaxLength = kLengthMask;
    static constexpr u32 kShared = 0x40000000u;
    static constexpr u32 kView = 0x80000000u;
    static constexpr u32 kFlags = kShared | kView;
    static constexpr i32 kNotFound = -1;

    // The shared empty text (one per character type).
    static constexpr T s_aEmpty[1] = {};

    // The empty reference: shared empty text, bit 30.
    constexpr qCTStringRef() : m_pData(s_aEmpty), m_uLength(kShared) {}

    // View over zero-terminated text (null counts as empty).
    qCTStringRef(const T* text)
    {
        const u64 length = text ? Measure(text) : 0;
        SetView(text, length);
    }

    // View over (text, length); the text should be zero-terminated at the length.
    qCTStringRef(const T* text, u32 length) { SetView(text, text ? length : 0); }

    // View with both flag bits given by the caller.
    qCTStringRef(const T* text, u32 length, u32 flags)
    {
        SetView(text, text ? length : 0);
        m_uLength = (m_uLength & kLengthMask) | (flags & kFlags);
    }

    // View over a library string object (data() and size()).
    template <class S>
        requires(!std::is_base_of_v<qCTStringRef, std::remove_cvref_t<S>> &&
                 requires(const S& s) {
                     { s.data() } -> std::convertible_to<const T*>;
                     { s.size() } -> std::convertible_to<u64>;
                 })
    qCTStringRef(const S& s)
    {
        SetView(s.data(), s.size());
    }

    // A literal: both flag bits, so a string assigned from it shares the text.
    static constexpr qCTStringRef Literal(const T* text, u32 length)
    {
        qCTStringRef ref;
        if (length)
        {
            ref.m_pData = text;
            ref.m_uLength = kFlags | (length & kLengthMask);
        }
        else
            ref.m_uLength = kFlags;
        return ref;
    }

    const T* GetData() const { return m_pData; }
    u32 GetLength() const { return m_uLength & kLengthMask; }
    u32 GetLengthWord() const { return m_uLength; }
    bool IsEmpty() const { return (m_uLength & kLengthMask) == 0; }
    bool IsShared() const { return (m_uLength & kShared) != 0; }
    bool IsView() const { return (m_uLength & kView) != 0; }
    void SetShared(bool shared) { m_uLength = shared ? (m_uLength | kShared) : (m_uLength & ~kShared); }

    T operator[](u32 index) const { return m_pData[index]; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + GetLength(); }

    // Searches give views into this text (view bit set, shared bit kept), or the empty view.
    qCTStringRef Find(T c) const
    {
        const i64 at = FirstOf(m_pData, GetLength(), c);
        return at < 0 ? EmptyView() : ViewFrom(u32(at));
    }
    qCTStringRef Find(qCTStringRef text) const
    {
        const i64 at = FirstOf(m_pData, GetLength(), text.m_pData, text.GetLength());
        return at < 0 ? EmptyView() : ViewFrom(u32(at));
    }
    qCTStringRef FindLast(T c) const;
    qCTStringRef FindLast(qCTStringRef text) const;
    // The view from index; index at or beyond the length gives the empty view.
    qCTStringRef Mid(u32 index) const;

    // -1 when absent. The no-case forms fold A to Z.
    i32 IndexOf(T c) const { return i32(FirstOf(m_pData, GetLength(), c)); }
    i32 IndexOf(qCTStringRef text) const
    {
        return i32(FirstOf(m_pData, GetLength(), text.m_pData, text.GetLength()));
    }
    i32 IndexOfNoCase(T c) const;
    i32 IndexOfNoCase(qCTStringRef text) const;
    i32 LastIndexOf(T c) const;

    bool EndsWith(qCTStringRef suffix) const;
    bool EndsWithNoCase(qCTStringRef suffix) const;

    // Drops the first character / the first n characters (the whole text gives the empty
    // reference, view bit kept).
    void PopFront();
    void SkipFront(u32 n);
    // The name text-scanning code uses for SkipFront.
    void Advance(u32 n) { SkipFront(n); }
    void SetEmpty() { Become(s_aEmpty, (m_uLength & kView) | kShared); }

    void Swap(qCTStringRef& other)
    {
        const qCTStringRef t = *this;
        *this = other;
        other = t;
    }

    // Copies the text and its terminator when it fits (length < size); otherwise copies size - 1
    // characters, terminates and returns false.
    bool CopyTo(T* buffer, u32 size) const;

    // Appends a zero-terminated text to out with every occurrence of what replaced by with.
    static void ReplaceInto(const T* text, qCTStringRef what, qCTStringRef with, qCTString<T>& out);

    // Flags do not take part.
    friend bool operator==(const qCTStringRef& a, const qCTStringRef& b)
    {
        const u32 n = a.GetLength();
        return n == b.GetLength() && (a.m_pData == b.m_pData || EqualBytes(a.m_pData, b.m_pData, n * sizeof(T)));
    }

    friend qCTString<T> operator+(const qCTStringRef& a, const qCTStringRef& b)
    {
        qCTString<T> result;
        result.AssignConcat2(a, b);
        return result;
    }

protected:
    const T* m_pData;
    u32 m_uLength;

    // As memmove; short texts are loaded whole before they are stored (the source may overlap).
    static void MoveBytes(void* to, const void* from, u64 bytes)
    {
        auto* d = static_cast<unsigned char*>(to);
        const auto* p = static_cast<const unsigned char*>(from);
        if (bytes >= 8 && bytes <= 32)
        {
            // Two to four words, the last overlapping the one before it.
            u64 w[4];
            const u64 last = bytes - 8;
            std::memcpy(&w[0], p, 8);
            std::memcpy(&w[1], p + (bytes > 16 ? 8 : last), 8);
            std::memcpy(&w[2], p + (bytes > 24 ? 16 : last), 8);
            std::memcpy(&w[3], p + last, 8);
            std::memcpy(d, &w[0], 8);
            std::memcpy(d + (bytes > 16 ? 8 : last), &w[1], 8);
            std::memcpy(d + (bytes > 24 ? 16 : last), &w[2], 8);
            std::memcpy(d + last, &w[3], 8);
            return;
        }
        std::memmove(d, p, bytes);
    }

    // Names and short texts are compared word by word here: a library call costs more than the
    // comparison itself.
    static bool EqualBytes(const void* a, const void* b, u64 bytes)
    {
        const auto* p = static_cast<const unsigned char*>(a);
        const auto* q = static_cast<const unsigned char*>(b);
        if (bytes > 64)
            return std::memcmp(p, q, bytes) == 0;
        if (bytes >= 8)
        {
            u64 x, y;
            for (u64 i = 0; i + 8 < bytes; i += 8)
            {
                std::memcpy(&x, p + i, 8);
                std::memcpy(&y, q + i, 8);
                if (x != y)
                    return false;
            }
            // The last word overlaps the one before it.
            std::memcpy(&x, p + bytes - 8, 8);
            std::memcpy(&y, q + bytes - 8, 8);
            return x == y;
        }
        if (bytes >= 4)
        {
            u32 x, y, z, w;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, q, 4);
            std::memcpy(&z, p + bytes - 4, 4);
            std::memcpy(&w, q + bytes - 4, 4);
            return x == y && z == w;
        }
        for (u64 i = 0; i < bytes; ++i)
            if (p[i] != q[i])
                return false;
        return true;
    }

    static u64 Measure(const T* text)
    {
        if constexpr (sizeof(T) == 1)
            return std::strlen(text);
        else
        {
            const T* p = text;
            while (*p)
                ++p;
            return u64(p - text);
        }
    }

    void SetView(const T* text, u64 length)
    {
        if (length == 0)
            Become(s_aEmpty, kView);
        else
            Become(text, kView | u32(length > kLengthMask ? kLengthMask : length));
    }

    void Become(const T* data, u32 word)
    {
        m_pData = data;
        m_uLength = word;
    }

    // Index of the first occurrence in text[0, length), or -1. Inline: texts are short and the
    // pattern is often a literal whose length the compiler knows.
    static i64 FirstOf(const T* text, u32 length, T c)
    {
        if constexpr (sizeof(T) == 1)
        {
            const void* at = length ? std::memchr(text, u8(c), length) : nullptr;
            return at ? static_cast<const T*>(at) - text : -1;
        }
        else
        {
            for (u32 i = 0; i < length; ++i)
                if (text[i] == c)
                    return i;
            return -1;
        }
    }
    // An empty pattern is found at 0.
    static i64 FirstOf(const T* text, u32 length, const T* what, u32 n)
    {
        if (n == 0)
            return 0;
        if (n > length)
            return -1;
        const T* p = text;
        const T* const last = text + (length - n);
        while (p <= last)
        {
            if constexpr (sizeof(T) == 1)
            {
                p = static_cast<const T*>(std::memchr(p, u8(what[0]), u64(last - p) + 1));
                if (!p)
                    return -1;
            }
            else if (*p != what[0])
            {
                ++p;
                continue;
            }
            if (std::memcmp(p, what, u64(n) * sizeof(T)) == 0)
                return p - text;
            ++p;
        }
        return -1;
    }

    // The empty view: shared empty text with both flag bits.
    static qCTStringRef EmptyView() { return Literal(s_aEmpty, 0); }
    // The view of this text from index (index below the length).
    qCTStringRef ViewFrom(u32 index) const
    {
        qCTStringRef ref;
        ref.Become(m_pData + index, (m_uLength & kShared) | kView | (GetLength() - index));
        return ref;
    }

    template <class>
    friend class qCTString;
};

template <class T>
class qCTString : public qCTStringRef<T>
{
    using Ref = qCTStringRef<T>;
    using Ref::kFlags;
    using Ref::kLengthMask;
    using Ref::kShared;
    using Ref::kView;
    using Ref::m_pData;
    using Ref::m_uLength;

public:
    using Ref::kMaxLength;
    using Ref::s_aEmpty;
    static constexpr u32 kMinCapacity = 15;
    // Compares count characters of text with pattern; true on a match.
    using CompareFunc = bool (*)(const T* text, const T* pattern, u32 count);

    constexpr qCTString() : Ref(), m_uCapacity(0) {}
    qCTString(const qCTString& other);
    qCTString(qCTString&& other) noexcept : Ref(other), m_uCapacity(other.m_uCapacity)
    {
        m_uLength &= ~kView;
        other.Become(s_aEmpty, (other.m_uLength & kView) | kShared);
        other.m_uCapacity = 0;
    }
    // Copies the text (a plain pointer is never taken for a literal).
    qCTString(const T* text) : qCTString() { Assign(Ref(text)); }
    qCTString(const T* text, u32 length) : qCTString() { Assign(Ref(text, length)); }
    // As Assign: a shared reference is shared.
    qCTString(const Ref& ref) : qCTString() { Assign(ref); }
    ~qCTString() { Release(); }

    qCTString& operator=(const qCTString& other)
    {
        Assign(other);
        return *this;
    }
    qCTString& operator=(qCTString&& other) noexcept
    {
        if (this != &other)
        {
            const u32 view = m_uLength & kView;
            Release();
            Become(other.m_pData, (other.m_uLength & ~kView) | view);
            m_uCapacity = other.m_uCapacity;
            other.Become(s_aEmpty, (other.m_uLength & kView) | kShared);
            other.m_uCapacity = 0;
        }
        return *this;
    }
    qCTString& operator=(const Ref& ref)
    {
        Assign(ref);
        return *this;
    }
    qCTString& operator=(const T* text)
    {
        Assign(Ref(text));
        return *this;
    }

    [[gnu::format(printf, 1, 2)]] static qCTString FromFormat(const char* format, ...)
        requires(sizeof(T) == 1);
    static qCTString FromFormat(const char16_t* format, ...)
        requires(sizeof(T) == 2);

    u32 GetCapacity() const { return m_uCapacity; }
    // The text as it is; zero-terminated.
    const T* CStr() const { return m_pData; }

    // Storage
    void Assign(const Ref& source)
    {
        // Common case: owned text that fits the buffer (a capacity is only ever set when owned).
        const u32 length = source.GetLength();
        if (!source.IsShared() && length - 1 < m_uCapacity)
        {
            T* data = Writable();
            Ref::MoveBytes(data, source.m_pData, length * sizeof(T));
            data[length] = 0;
            m_uLength = (m_uLength & kView) | length;
            return;
        }
        AssignSlow(source);
    }
    void Clear()
    {
        const u32 view = m_uLength & kView;
        Release();
        Become(s_aEmpty, view | kShared);
        m_uCapacity = 0;
    }
    // A writable buffer of at least length characters; the caller writes them and calls
    // SetLength. Length 0 releases the buffer and returns null.
    T* PrepareBuffer(u32 length);
    // Sets the length after writing into the buffer (at most the capacity) and terminates.
    void SetLength(u32 length);
    // 0 clears; otherwise grows when needed, sets the length and terminates (characters between
    // the old and the new length are undefined).
    void Resize(u32 length);
    // Gives a shared string its own buffer; returns the writable text.
    T* Unshare();
    void Swap(qCTString& other)
    {
        const T* const data = m_pData;
        const u32 word = m_uLength;
        const u32 capacity = m_uCapacity;
        m_pData = other.m_pData;
        m_uLength = other.m_uLength;
        m_uCapacity = other.m_uCapacity;
        other.m_pData = data;
        other.m_uLength = word;
        other.m_uCapacity = capacity;
    }

    // Appending
    void Append(const Ref& source)
    {
        // Common case: a non-empty owned text with room (both lengths are 30 bits: no overflow).
        // Appending to an empty text is an Assign, so that a literal stays shared.
        const u32 n = source.GetLength();
        const u32 length = this->GetLength();
        if (length != 0 && length + n <= m_uCapacity)
        {
            T* data = Writable();
            std::memcpy(data + length, source.m_pData, n * sizeof(T));
            data[length + n] = 0;
            m_uLength += n;
        }
        else if (n == 0)
            return;
        else if (length == 0)
            AssignSlow(source);
        else
            AppendSlow(source);
    }
    qCTString& AppendCStr(const T* text)
    {
        Append(Ref(text));
        return *this;
    }
    void AppendChar(T c)
    {
        const u32 length = this->GetLength();
        if (length < m_uCapacity)
        {
            T* data = Writable();
            data[length] = c;
            data[length + 1] = 0;
            ++m_uLength;
            return;
        }
        AppendCharSlow(c);
    }
    // One narrow character as one code unit. A template, so that the narrow string's class
    // instantiation leaves it out (clang 14 would give it AppendChar(T)'s mangled name).
    template <class = void>
    void AppendChar(char c)
        requires(sizeof(T) == 2)
    {
        AppendChar(T(u8(c)));
    }
    // count characters of source from start (both clamped to the source).
    void AppendSub(const Ref& source, u32 start, u32 count);
    void AssignConcat2(const Ref& a, const Ref& b);
    // The concatenation of n references, sized once.
    void AssignConcat(const Ref* const* parts, u32 n);
    void AssignConcatRefs(const Ref* parts, u32 n);
    void Join(T separator, const qCTVector<qCTString, qCBasicVectorAllocator, 0>& strings);

    // printf-style formatting appended in place; returns the new length. Wide strings format
    // the (ASCII) format as narrow text and widen the result: "%s" takes narrow text.
    // Arguments must not point into this string (its buffer may move while formatting).
    u32 AppendFormatV(const T* format, va_list args);
    [[gnu::format(printf, 2, 3)]] u32 AppendFormat(const char* format, ...)
        requires(sizeof(T) == 1);
    u32 AppendFormat(const char16_t* format, ...)
        requires(sizeof(T) == 2);
    // Length 0 (flags kept), then AppendFormat.
    [[gnu::format(printf, 2, 3)]] u32 Printf(const char* format, ...)
        requires(sizeof(T) == 1);
    u32 Printf(const char16_t* format, ...)
        requires(sizeof(T) == 2);

    // A float as "%g"; a 32-bit value as unsigned decimal, like the default-spec writer
    // (0xFFFFFFFF gives "4294967295"). Signed values go through AppendNumber.
    void AppendFloat(f32 v)
        requires(sizeof(T) == 1);
    void AppendU32(u32 v)
        requires(sizeof(T) == 1);

    // Appends v as "[x|y|z]", each component as "%g". Defined with the maths vectors
    // (maths/VectorText.cpp), which the kernel does not include.
    void AppendVec3(const qCVec3& v);

    // Two letters per byte up to the first zero, low half first, 'a' + value.
    void AppendLetterHex(const Ref& source)
        requires(sizeof(T) == 1);
    // The inverse: one byte per pair of letters (an odd last letter is ignored).
    void AppendFromLetterHex(const Ref& source)
        requires(sizeof(T) == 1);

    // Conversions, one character at a time (no UTF decoding): wide units keep their low 8 bits,
    // bytes become one unit each.
    void AssignWide(const qCTStringRef<qCharW>& wide)
        requires(sizeof(T) == 1);
    void AppendWide(const qCTStringRef<qCharW>& wide)
        requires(sizeof(T) == 1);
    void AssignNarrow(const qCTStringRef<qChar>& narrow)
        requires(sizeof(T) == 2);
    void AppendNarrow(const qCTStringRef<qChar>& narrow)
        requires(sizeof(T) == 2);

    // Removing and replacing
    void RemoveFirst();
    // Clamped to the text.
    void RemoveRange(u32 start, u32 count);
    u32 RemoveChar(T c);
    // Removes every non-overlapping occurrence found left to right by compare.
    u32 RemoveAll(const Ref& what, CompareFunc compare);
    u32 ReplaceChar(T from, T to);
    u32 ReplaceAll(const Ref& what, const Ref& with);
    bool RemoveSuffix(const Ref& suffix);
    bool ReplaceSuffix(const Ref& suffix, const Ref& with);
    // Cuts the last 3 characters (the ".ob" of a save name) and appends ".BACKUP.ob": "name.ob"
    // becomes "name.BACKUP.ob". A name shorter than 3 characters keeps its text.
    void ToBackupName()
        requires(sizeof(T) == 1);
    // A to Z only (the C locale's case mapping), narrow and wide.
    void ToLower();
    void AssignSub(const Ref& text, u32 start, u32 n);
    // A new string of the characters from start up to the terminating zero, cut to count. A start
    // past the end gives an empty string.
    qCTString SubString(u32 start, u32 count) const
    {
        qCTString out;
        if (start >= this->GetLength())
            return out;
        const T* from = this->CStr() + start;
        u32 n = 0;
        while (n < count && from[n])
            ++n;
        out.Assign(Ref(from, n));
        return out;
    }
    // One string per part between separators; empty parts only when keepEmpty.
    void Split(T separator, qCTVector<qCTString, qCBasicVectorAllocator, 0>& parts, bool keepEmpty) const;
    // Index at or beyond the length changes nothing.
    void SetCharAt(u32 index, T c);
    // n = length empties; n above the length changes nothing.
    void TruncateBy(u32 n);
    void TruncateTo(u32 n);
    // Drops every c at the end (a text made only of c becomes empty).
    void RemoveTrailingChar(T c);

    // Tests
    using Ref::EndsWith;
    bool EndsWith(T c) const
    {
        const u32 length = this->GetLength();
        return length && m_pData[length - 1] == c;
    }
    [[gnu::format(scanf, 2, 3)]] int ScanFormat(const char* format, ...) const
        requires(sizeof(T) == 1);

    // Moving a string's text through a reference would leave its buffer behind.
    void PopFront() = delete;
    void SkipFront(u32) = delete;
    void SetEmpty() = delete;
    void SetShared(bool) = delete;
    void Swap(Ref&) = delete;

    // Grows to at least needed characters: a shared string gets a buffer of max(needed, 15); an
    // owned one min(max(2 x capacity, needed), 0x3FFFFFFF). The length is not changed.
    void _Grow(u32 needed);

private:
    u32 m_uCapacity;

    using Ref::Become;

    T* Writable() { return const_cast<T*>(m_pData); }
    bool Owns() const { return m_uCapacity != 0 && !(m_uLength & kShared); }
    void Release()
    {
        if (Owns())
            FreeBuffer(Writable(), m_uCapacity + 1);
    }
    // Hands a buffer of count characters back (String.cpp keeps a few small ones per thread).
    static void FreeBuffer(T* data, u32 count);
    void AssignSlow(const Ref& source);
    // Appends a non-empty source to a non-empty text that must grow or stop sharing.
    void AppendSlow(const Ref& source);
    void AppendCharSlow(T c);
    void AppendGrow(const T* text, u32 n);
    bool Overlaps(const Ref& ref) const;
    void SetLengthBits(u32 length) { m_uLength = (m_uLength & kFlags) | length; }
    u32 FormatNarrow(const char* format, va_list args)
        requires(sizeof(T) == 1);
};

// A string holds no pointer into itself.
template <class T>
struct qSIsRelocatable<qCTString<T>> : std::true_type
{
};
template <class T>
struct qSIsRelocatable<qCTStringRef<T>> : std::true_type
{
};

// The empty string returned by functions that must return a string by reference and have none.
template <class T = qChar>
inline constinit const qCTString<T> qEmptyString{};

// Exactly 2, 4, 8 or 16 lower-case hexadecimal digits.
template <class T>
void AppendHex8(u8 value, qCTString<T>& out);
template <class T>
void AppendHex16(u16 value, qCTString<T>& out);
template <class T>
void AppendHex32(u32 value, qCTString<T>& out);
template <class T>
void AppendHex64(u64 value, qCTString<T>& out);

// n characters of plain buffers, one unit per byte.
void CopyNarrowToWide(qCharW* destination, const qChar* source, u32 n);
void CopyWideToNarrow(qChar* destination, const qCharW* source, u32 n);

// The literal marker: the text is shared, never copied, by strings assigned from it.
constexpr qCTStringRef<qChar> operator""_qs(const qChar* text, std::size_t length)
{
    return qCTStringRef<qChar>::Literal(text, u32(length));
}
constexpr qCTStringRef<qCharW> operator""_qs(const qCharW* text, std::size_t length)
{
    return qCTStringRef<qCharW>::Literal(text, u32(length));
}

extern template class qCTStringRef<qChar>;
extern template class qCTStringRef<qCharW>;
extern template class qCTString<qChar>;
extern template class qCTString<qCharW>;
