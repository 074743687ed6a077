// The number parsers, narrow and wide: the free parsers, the text views' parsers and the scanner
// with fixed numeric formats. Wide text is read through its ASCII units, so a wide copy of the
// input (one unit per byte) must give what the narrow text gives.
#include "FuzzSupport.h"

#include "kernel/text/Parsing.h"
#include "kernel/text/TextView.h"

#include <cmath>
#include <cstring>

namespace
{
template <class T>
bool Same(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::memcmp(&a, &b, sizeof(T)) == 0 || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

// Runs parse on both forms and checks that value and success agree.
template <class F>
void Agree(const qChar* narrow, const qCharW* wide, F parse)
{
    bool narrowOk = false;
    bool wideOk = false;
    const auto a = parse(narrow, &narrowOk);
    const auto b = parse(wide, &wideOk);
    Q_FUZZ_CHECK(narrowOk == wideOk);
    Q_FUZZ_CHECK(Same(a, b));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput input(data, size);
    const qCTString<qChar> narrow = input.Text();
    qCTString<qCharW> wide;
    for (qChar c : narrow)
        wide.AppendChar(qCharW(u8(c)));
    const qChar* n = narrow.CStr();
    const qCharW* w = wide.CStr();

    Agree(n, w, [](auto text, bool* ok) { return ParseU16(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParseHex32(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParsePointer(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParseI64(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParseU64(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParseU32(text, ok); });
    Agree(n, w, [](auto text, bool* ok) { return ParseI32(text, ok); });

    const qCTTextView<qChar> nv(n);
    const qCTTextView<qCharW> wv(w);
    Agree(n, w, [](auto text, bool* ok) { return qCTTextView(text).ParseHexPointer(ok); });
    Agree(n, w, [](auto text, bool* ok) { return qCTTextView(text).ParseInt(ok); });
    Agree(n, w, [](auto text, bool* ok) { return qCTTextView(text).ParseFloat(ok); });
    Agree(n, w, [](auto text, bool* ok) { return qCTTextView(text).ParseHex(ok); });
    Q_FUZZ_CHECK(nv.ParseU32() == wv.ParseU32());

    // Fixed numeric formats only: the format is never data.
    int i1 = 0, i2 = 0;
    unsigned u1 = 0, u2 = 0;
    float f1 = 0, f2 = 0;
    const int fields = ScanFormatted(n, "%d %x %f", &i1, &u1, &f1);
    Q_FUZZ_CHECK(fields == ScanFormatted(w, u"%d %x %f", &i2, &u2, &f2));
    if (fields >= 1)
        Q_FUZZ_CHECK(i1 == i2);
    if (fields >= 2)
        Q_FUZZ_CHECK(u1 == u2);
    if (fields >= 3)
        Q_FUZZ_CHECK(Same(f1, f2));
    long long big = 0;
    unsigned short small = 0;
    nv.ScanFormat("%lld %hu", &big, &small);

    // Text after the first zero byte: a second, unrelated parse of the free scanner.
    const qCTString<qChar> rest = input.Rest();
    float x = 0, y = 0, z = 0;
    ScanFormatted(rest.CStr(), "%f,%f,%f", &x, &y, &z);
    return 0;
}
