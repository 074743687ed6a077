// qCUniqueId: the engine's 128-bit identifier, the memory image of a system GUID: word 1 is Data1,
// word 2 holds Data2 (low 16 bits) and Data3 (high 16 bits), words 3 and 4 the eight Data4 bytes
// in order. The all-zero value is the null id.
//
// Text forms: the GUID form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (36 characters) and the
// four-word form "xxxxxxxx-xxxxxxxx-xxxxxxxx-xxxxxxxx" (35 characters); both read back with "_"
// in place of "-", so that ids can sit in file names.
#pragma once

#include "kernel/text/Format.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCUniqueId
{
public:
    u32 m_u32Val1 = 0;
    u32 m_u32Val2 = 0;
    u32 m_u32Val3 = 0;
    u32 m_u32Val4 = 0;

    // A new random (version 4) id; false, and the id cleared, when the system has no randomness.
    bool Generate();
    bool IsNull() const { return (m_u32Val1 | m_u32Val2 | m_u32Val3 | m_u32Val4) == 0; }
    void Clear() { m_u32Val1 = m_u32Val2 = m_u32Val3 = m_u32Val4 = 0; }
    friend bool operator==(const qCUniqueId&, const qCUniqueId&) = default;

    u32 GetData1() const { return m_u32Val1; }
    u16 GetData2() const { return u16(m_u32Val2); }
    u16 GetData3() const { return u16(m_u32Val2 >> 16); }
    u8 GetData4(u32 index) const { return u8((index < 4 ? m_u32Val3 : m_u32Val4) >> (8 * (index & 3))); }

    // Appends the GUID form (lower-case) or the four-word form.
    template <class C>
    void ToString(qCTString<C>& out, bool guidForm) const;
    // The printf text of the GUID form (48 characters).
    static qCTStringRef<qChar> GetGuidFormat();
    static qCTStringRef<qCharW> GetGuidFormatW();

    // Clears the id, then reads the GUID form or else the four-word form; false (null id) when
    // the text holds neither.
    bool FromString(const qChar* text);
    bool FromString(const qCharW* text);
    // Reads one form, with "-" or "_" between the groups; text after a complete id is ignored.
    // False, and the id unchanged, when the text does not match.
    bool Parse(const qChar* text, bool guidForm);
    bool Parse(const qCharW* text, bool guidForm);
};
static_assert(sizeof(qCUniqueId) == 16);

// The id writer: the spec "b" writes the four-word form, any other spec the GUID form.
template <class C>
void FormatArgUniqueId(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
struct qSFormatArgWriterOf<qCUniqueId, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgUniqueId<C>;
};

extern template void qCUniqueId::ToString<qChar>(qCTString<qChar>&, bool) const;
extern template void qCUniqueId::ToString<qCharW>(qCTString<qCharW>&, bool) const;
extern template void FormatArgUniqueId<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgUniqueId<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
