// The brace formatter with formats and specs from data: the input (after a few bytes that seed the
// argument values) is the format, expanded narrow and wide against two sets of ten arguments that
// cover every value writer.
#include "FuzzSupport.h"

#include "kernel/text/Format.h"

#include <cstring>
#include <string_view>

namespace
{
// Only two names, while Expand takes the enum value modulo 4: 0 gives "Low", 1 gives "High", and 2
// and 3 have no name to print.
const qCTStringRef<qChar> kEnumNames[] = {"Low"_qs, "High"_qs};

// What the second argument set needs beyond the first.
struct SValues
{
    // No field has an initialiser, so the entry point sets each one before Expand reads them.
    i8 m_i8;
    u8 m_u8;
    i16 m_i16;
    u16 m_u16;
    i32 m_i32;
    u32 m_u32;
    i64 m_i64;
    u64 m_u64;
    float m_f;
    double m_d;
    bool m_b;
    qChar m_c;
    qCharW m_w;
};

// Nothing compares the expanded text: its contents include an address, which can differ from run
// to run.
template <class C>
void Expand(const qCTString<C>& format, const SValues& v, const qCTString<qChar>& text)
{
    const qCTString<qCharW> wideText(u"wide \u00e9\u20ac");
    const qChar* cstr = text.CStr();
    const qChar* nullText = nullptr;
    const qCharW* wideCstr = wideText.CStr();
    const qCTStringRef<qChar> ref(text);
    const std::string_view view(text.CStr(), text.GetLength());
    const std::u16string_view wideView(wideText.CStr(), wideText.GetLength());
    GfxId id;
    id.m_uId = v.m_u32 & 3;
    id.m_sName = text;
    const qSEnumValue enumValue{v.m_u8 % 4u, kEnumNames, 2};
    const float float4[4] = {v.m_f, -v.m_f, 0.5f, 1e30f};
    const void* pointer = &v;
    const char array[] = "array";

    qCTString<C> out;
    if constexpr (sizeof(C) == 1)
    {
        // The same format meets ten, ten, five and then no arguments, so its placeholders can
        // outnumber what is passed.
        FormatText(out, format.CStr(), v.m_i8, v.m_u16, v.m_i32, v.m_u64, v.m_b, v.m_f, v.m_d, text, cstr, wideText);
        FormatText(out, format.CStr(), v.m_u8, v.m_i16, v.m_u32, v.m_i64, pointer, v.m_c, v.m_w, id, enumValue, view);
        FormatText(out, format.CStr(), ref, nullText, wideCstr, wideView, array);
        FormatText(out, format.CStr());
    }
    else
    {
        FormatTextW(out, format.CStr(), v.m_i8, v.m_u16, v.m_i32, v.m_u64, v.m_b, v.m_f, v.m_d, text, cstr, wideText);
        FormatTextW(out, format.CStr(), v.m_u8, v.m_i16, v.m_u32, v.m_i64, pointer, v.m_c, v.m_w, id, enumValue, view);
        FormatTextW(out, format.CStr(), ref, nullText, wideCstr, wideView, array);
        FormatTextW(out, format.CStr());
    }
    // The four-float writer has no static type of its own: call it directly under each spec.
    C spec[6] = {};
    u32 length = 0;
    // Makes at most four attempts, each starting at the next colon; refused specs count too.
    const C* p = format.CStr();
    for (u32 i = 0; i < 4 && p && *p; ++i)
    {
        while (*p && *p != C(':'))
            ++p;
        if (!*p)
            break;
        const C* after = nullptr;
        if constexpr (sizeof(C) == 1)
            after = ParseFormatSpec(p, spec, length);
        else
            after = ParseFormatSpecW(p, spec, length);
        if (!after)
        {
            // Steps over the colon of a refused spec; otherwise the next attempt would stop at the
            // same one.
            ++p;
            continue;
        }
        const qCTStringRef<C> specText(spec, length);
        const qSTFormatSpec<C> record{0, &specText};
        FormatArgFloat4<C>(float4, out, record);
        p = after;
    }
}

// With no placeholder the format is copied as it is.
void CheckPlain(const qCTString<qChar>& format)
{
    // A lone closing brace still counts as plain text and must come through unchanged.
    if (format.IndexOf('{') >= 0)
        return;
    qCTString<qChar> out;
    const i32 value = 1;
    FormatText(out, format.CStr(), value);
    // Both sides start from CStr(), so a zero byte inside the format ends the text for both.
    Q_FUZZ_CHECK(out == qCTStringRef<qChar>(format.CStr()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput input(data, size);
    SValues v;
    // The values overlap in these 16 bytes. With bits = 0x0000000500000102, m_i8 is 2, m_u8 is 1,
    // m_u16 and m_u32 are 5 and m_i32 is 258; Expand then makes id 1 and enum value 1, "High".
    const u64 bits = input.U64();
    const u64 more = input.U64();
    v.m_i8 = i8(bits);
    v.m_u8 = u8(bits >> 8);
    v.m_i16 = i16(bits >> 16);
    v.m_u16 = u16(bits >> 32);
    v.m_i32 = i32(bits);
    v.m_u32 = u32(bits >> 32);
    v.m_i64 = i64(bits);
    v.m_u64 = more;
    // Copying the bit pattern lets NaN, infinities and denormals reach the float writers.
    std::memcpy(&v.m_f, &more, sizeof(float));
    std::memcpy(&v.m_d, &bits, sizeof(double));
    v.m_b = (more >> 40) & 1;
    v.m_c = qChar(more >> 48);
    v.m_w = qCharW(more >> 32);
    // Text() must come before Rest(), which uses up the input.
    const qCTString<qChar> text = input.Text();
    const qCTString<qChar> format = input.Rest();

    CheckPlain(format);
    Expand(format, v, text);
    qCTString<qCharW> wideFormat;
    // Widening goes through u8: a signed char holding 0xE9 would otherwise become 0xFFE9.
    for (qChar c : format)
        wideFormat.AppendChar(qCharW(u8(c)));
    Expand(wideFormat, v, text);
    return 0;
}
