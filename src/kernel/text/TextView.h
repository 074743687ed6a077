// Read-only text helpers around the engine string:
// - qCTTextView: one pointer to zero-terminated text (never null), with comparisons, tests and
//   number parsers;
// - qCTSmallString: a qCTStringRef carrying up to four characters of its own;
// - comparisons of zero-terminated texts, number parsing, character tests;
// - lists of zero-terminated strings ended by an extra zero (the form shell and file dialogs take).
// Case-insensitive operations fold A to Z only, as the C locale does.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

template <class T, class TAllocator, int N>
class qCTVector;

template <class T = qChar>
class qCTTextView
{
public:
    using Ref = qCTStringRef<T>;

    constexpr qCTTextView() : m_pText(Ref::s_aEmpty) {}
    qCTTextView(const T* text) : m_pText(text ? text : Ref::s_aEmpty) {}
    qCTTextView(const qCTString<T>& text) : m_pText(text.GetData()) {}

    const T* GetText() const { return m_pText; }
    bool IsEmpty() const { return m_pText[0] == 0; }
    T operator[](u32 index) const { return m_pText[index]; }
    u32 GetLength() const;

    // Character by character as unsigned values; Compare gives -1, 0 or 1.
    bool Equals(qCTTextView other) const { return Compare(other) == 0; }
    bool NotEquals(qCTTextView other) const { return Compare(other) != 0; }
    bool Less(qCTTextView other) const { return Compare(other) < 0; }
    i32 Compare(qCTTextView other) const;
    i32 CompareNoCase(qCTTextView other) const;

    // The first n characters equal (n = the reference's length, the text's length or the count).
    bool StartsWith(Ref prefix) const;
    bool StartsWith(const T* prefix) const { return StartsWith(Ref(prefix)); }
    bool StartsWith(const T* prefix, u32 count) const;
    bool StartsWithNoCase(Ref prefix) const;
    bool StartsWithNoCase(const T* prefix) const { return StartsWithNoCase(Ref(prefix)); }
    bool StartsWithNoCase(const T* prefix, u32 count) const;

    // The text from index; the empty text when index is at or beyond the terminator.
    qCTTextView Mid(u32 index) const;
    // The text from the first occurrence of c, or the empty text.
    qCTTextView Find(T c) const;
    bool FirstEqualsNoCase(T c) const;
    bool ContainsNoCase(T c) const;
    // Every character is c (true for the empty text).
    bool ConsistsOf(T c) const;
    // Every space-separated word of words occurs in this text, ignoring case.
    bool ContainsAllWords(const T* words) const;
    // This text is a list of tokens separated by '_': the rest of the list from the first token
    // that matches text (a token followed by '_' matches when text begins with it; the last token
    // must equal text), or the empty text.
    qCTTextView FindToken(const T* text) const;
    bool IsPrintableAscii() const { return FirstNonPrintable() < 0; }
    // Index of the first character outside 32 to 126, or -1.
    i32 FirstNonPrintable() const;

    [[gnu::format(scanf, 2, 3)]] int ScanFormat(const char* format, ...) const
        requires(sizeof(T) == 1);
    // "0x" followed by up to 16 hexadecimal digits.
    void* ParseHexPointer(bool* success = nullptr) const;
    // Signed decimal, clamped to the 32-bit range; success when any character was consumed.
    i32 ParseInt(bool* success = nullptr) const;
    // As the free ParseU32; 0 on failure.
    u32 ParseU32() const;
    // Success when any character was consumed and the value is finite or NaN.
    f32 ParseFloat(bool* success = nullptr) const;
    // "%x" into 32 bits: blanks, an optional sign and "0x" are accepted; more digits wrap.
    u32 ParseHex(bool* success = nullptr) const;

private:
    const T* m_pText;
};

// A reference that carries 0 to 4 characters of its own (data points into the object, so it is
// never moved as bytes). Length word: view bit | count.
template <class T = qChar>
class qCTSmallString : public qCTStringRef<T>
{
    using Ref = qCTStringRef<T>;

public:
    static constexpr u32 kMaxChars = 4;

    qCTSmallString() { Set(nullptr, 0, Ref::kView); }
    explicit qCTSmallString(T c) { Set(&c, 1, Ref::kView); }
    // More than four characters are cut to four.
    qCTSmallString(const T* text, u32 count) { Set(text, count, Ref::kView); }
    qCTSmallString(const qCTSmallString& other) : Ref() { Set(other.m_pData, other.GetLength(), other.m_uLength); }
    qCTSmallString& operator=(const qCTSmallString& other)
    {
        if (this != &other)
            Assign(other.m_pData, other.GetLength());
        return *this;
    }

    // New characters; the flag bits are kept.
    void Assign(const T* text, u32 count) { Set(text, count, this->m_uLength); }
    void Assign(T c) { Set(&c, 1, this->m_uLength); }

private:
    T m_aChars[kMaxChars + 1];

    void Set(const T* text, u32 count, u32 flags)
    {
        if (count > kMaxChars)
            count = kMaxChars;
        T chars[kMaxChars];
        for (u32 i = 0; i < count; ++i)
            chars[i] = text[i];
        for (u32 i = 0; i < count; ++i)
            m_aChars[i] = chars[i];
        m_aChars[count] = 0;
        this->Become(m_aChars, (flags & Ref::kFlags) | count);
    }
};

// Zero-terminated texts compared as unsigned units: -1, 0 or 1. Null counts as empty.
i32 CompareText(const qChar* a, const qChar* b);
i32 CompareWide(const qCharW* a, const qCharW* b);
bool EqualsWide(const qCharW* a, const qCharW* b);
// At most n wide characters.
i32 CompareWideN(const qCharW* a, const qCharW* b, u32 n);
bool EqualsWideN(const qCharW* a, const qCharW* b, u32 n);
i32 CompareNoCaseN(const qCharW* a, const qCharW* b, u32 n);
bool EqualsNoCaseN(const qCharW* a, const qCharW* b, u32 n);

// Decimal with optional blanks and sign; fails (0) without digits or above 0xFFFFFFFF.
u32 ParseU32(const qChar* text, bool* success = nullptr);
// scanf-style reading; the number of fields assigned.
[[gnu::format(scanf, 2, 3)]] int ScanFormat(const qChar* text, const qChar* format, ...);

inline i32 DigitValue(qChar c) { return i32(c) - '0'; }
inline i32 DigitValue(qCharW c) { return i32(c) - '0'; }
inline bool IsDigit(qChar c) { return c >= '0' && c <= '9'; }
inline bool IsDigit(qCharW c) { return c >= u'0' && c <= u'9'; }
inline bool IsPrintableAscii(qChar c) { return u8(c) >= 32 && u8(c) <= 126; }
inline bool IsPrintableAscii(qCharW c) { return c >= 32 && c <= 126; }

// Characters of a list up to and including its two final zeros ("a\0b\0\0" gives 5).
template <class T>
u32 MultiStringLength(const T* list);
// Appends a list to a vector that holds one (or nothing), keeping exactly one double zero at
// its end. The list is given ended by a double zero, as count characters up to and including
// the zero of its last string, or as a reference whose length is that count.
template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const T* list);
template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const T* list, u32 count);
template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const qCTStringRef<T>& list);

extern template class qCTTextView<qChar>;
extern template class qCTTextView<qCharW>;
