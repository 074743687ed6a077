// Searches and views over qCTStringRef: they never copy characters.
#include "kernel/text/String.h"

#include "kernel/text/AsciiCase.h"

#include <cstdint>

namespace
{
// Compares exactly n characters and treats a zero like any other character, since the callers
// bring the lengths. With n of 0 it reads neither pointer and returns true.
template <class T>
bool EqualNoCase(const T* a, const T* b, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i]))
            return false;
    return true;
}
} // namespace

// The view runs from the last c to the end of the string: '.' in "a.b.c" gives ".c".
template <class T>
qCTStringRef<T> qCTStringRef<T>::FindLast(T c) const
{
    const i32 at = LastIndexOf(c);
    return at < 0 ? EmptyView() : ViewFrom(u32(at));
}

template <class T>
qCTStringRef<T> qCTStringRef<T>::FindLast(qCTStringRef text) const
{
    const u32 length = GetLength();
    const u32 n = text.GetLength();
    if (n == 0 || n > length)
        return EmptyView();
    // Counts down from the last start where text still fits: with length 5 and n 2, i starts at 4
    // and the first position tried is 3. The n > length test above keeps the subtraction from
    // wrapping.
    for (u32 i = length - n + 1; i-- > 0;)
        if (m_pData[i] == text.m_pData[0] && std::memcmp(m_pData + i, text.m_pData, u64(n) * sizeof(T)) == 0)
            return ViewFrom(i);
    return EmptyView();
}

template <class T>
qCTStringRef<T> qCTStringRef<T>::Mid(u32 index) const
{
    return index < GetLength() ? ViewFrom(index) : EmptyView();
}

template <class T>
i32 qCTStringRef<T>::IndexOfNoCase(T c) const
{
    const T upper = ToUpperAscii(c);
    const u32 length = GetLength();
    for (u32 i = 0; i < length; ++i)
        if (ToUpperAscii(m_pData[i]) == upper)
            return i32(i);
    return kNotFound;
}

template <class T>
i32 qCTStringRef<T>::IndexOfNoCase(qCTStringRef text) const
{
    const u32 length = GetLength();
    const u32 n = text.GetLength();
    // Empty text is found at 0 here, whereas FindLast answers it with an empty view.
    if (n == 0)
        return 0;
    for (u32 i = 0; i + n <= length; ++i)
        if (EqualNoCase(m_pData + i, text.m_pData, n))
            return i32(i);
    return kNotFound;
}

template <class T>
i32 qCTStringRef<T>::LastIndexOf(T c) const
{
    for (u32 i = GetLength(); i-- > 0;)
        if (m_pData[i] == c)
            return i32(i);
    return kNotFound;
}

template <class T>
bool qCTStringRef<T>::EndsWith(qCTStringRef suffix) const
{
    const u32 length = GetLength();
    const u32 n = suffix.GetLength();
    // Testing n <= length first keeps length - n from wrapping below zero.
    return n <= length && (n == 0 || std::memcmp(m_pData + length - n, suffix.m_pData, u64(n) * sizeof(T)) == 0);
}

template <class T>
bool qCTStringRef<T>::EndsWithNoCase(qCTStringRef suffix) const
{
    const u32 length = GetLength();
    const u32 n = suffix.GetLength();
    return n <= length && EqualNoCase(m_pData + length - n, suffix.m_pData, n);
}

template <class T>
void qCTStringRef<T>::PopFront()
{
    SkipFront(1);
}

template <class T>
void qCTStringRef<T>::SkipFront(u32 n)
{
    const u32 length = GetLength();
    if (n == 0 || length == 0)
        return;
    if (n >= length)
    {
        SetEmpty();
        return;
    }
    // m_uLength holds flag bits beside the length, so they are carried over while the length
    // shrinks by n.
    Become(m_pData + n, (m_uLength & kFlags) | (length - n));
}

template <class T>
bool qCTStringRef<T>::CopyTo(T* buffer, u32 size) const
{
    if (!buffer || size == 0)
        return false;
    const u32 length = GetLength();
    // Strictly less, because the terminator needs a slot: "abc" fits a size of 4, while a size of
    // 3 receives "ab", a terminator and the result false.
    if (length < size)
    {
        std::memcpy(buffer, m_pData, u64(length) * sizeof(T));
        buffer[length] = 0;
        return true;
    }
    std::memcpy(buffer, m_pData, u64(size - 1) * sizeof(T));
    buffer[size - 1] = 0;
    return false;
}

// Appends to out without clearing it. Matches are taken left to right without overlap, and
// inserted text is not searched again: replacing "aa" with "b" in "aaa" appends "ba".
template <class T>
void qCTStringRef<T>::ReplaceInto(const T* text, qCTStringRef what, qCTStringRef with, qCTString<T>& out)
{
    if (!text)
        return;
    // Appending may move out's buffer: never read from it while appending to it.
    const auto inOut = [&out](const T* p) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const auto first = reinterpret_cast<std::uintptr_t>(out.GetData());
        return out.GetCapacity() && address >= first && address <= first + u64(out.GetCapacity()) * sizeof(T);
    };
    if (inOut(text) || inOut(what.m_pData) || inOut(with.m_pData))
    {
        // Copies all three inputs before the first append, because growth of out could leave any
        // of them dangling. The nested call reads from the copies.
        const qCTString<T> textCopy(text);
        const qCTString<T> whatCopy(what.m_pData, what.GetLength());
        const qCTString<T> withCopy(with.m_pData, with.GetLength());
        ReplaceInto(textCopy.GetData(), whatCopy, withCopy, out);
        return;
    }
    const u32 n = what.GetLength();
    // An empty pattern would match at once and advance p by 0, so the loop below would never end.
    // The text is appended unchanged instead.
    if (n == 0)
    {
        out.Append(qCTStringRef(text));
        return;
    }
    // run marks the first character not yet appended. The stretch from run to p goes out in one
    // piece at the next match or at the end.
    const T* run = text;
    const T* p = text;
    while (*p)
    {
        u32 k = 0;
        // Stops at the text's terminator, which never equals a pattern character read after it.
        while (k < n && p[k] != 0 && p[k] == what.m_pData[k])
            ++k;
        if (k == n)
        {
            out.Append(qCTStringRef(run, u32(p - run)));
            out.Append(with);
            p += n;
            run = p;
        }
        else
            ++p;
    }
    out.Append(qCTStringRef(run, u32(p - run)));
}

// The member templates are defined in this source file, so other sources can link to them just for
// the types instantiated here.
template class qCTStringRef<qChar>;
template class qCTStringRef<qCharW>;
