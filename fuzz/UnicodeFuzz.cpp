// UTF-8 decoding and the conversions between UTF-8, Latin-1, wide text and ASCII. The input is
// read as UTF-8 text, and again as 16-bit units.
#include "FuzzSupport.h"

#include "kernel/text/Unicode.h"

#include <cstring>
#include <vector>

namespace
{
// The last entry is a plain character code in place of a named policy.
constexpr u32 kPolicies[] = {qSUnicode::kPolicyStop, qSUnicode::kPolicyTruncate, qSUnicode::kPolicySkip,
                             qSUnicode::kPolicySkipAlso, '?'};

// Valid text without code points beyond 16 bits, which the wide form holds unit for unit.
bool FitsWide(const qCTString<qChar>& text)
{
    // The decoder takes one byte at a time, and codePoint is complete only when the state is back
    // at kAccept, so the size test waits for that. E2 82 AC gives 0x20AC and fits; F0 9F 98 80
    // gives 0x1F600 and does not. Text that stops inside a sequence ends in another state and is
    // refused by the last line.
    u32 state = qSUnicode::kAccept, codePoint = 0;
    for (qChar c : text)
    {
        state = qSUnicode::DecodeStep(state, codePoint, u8(c));
        if (state == qSUnicode::kReject || (state == qSUnicode::kAccept && codePoint > 0xFFFF))
            return false;
    }
    return state == qSUnicode::kAccept;
}

// Runs each policy through the counting, converting and appending forms, which must agree on the
// output as well as on the position of the first bad place and the number of them.
void CheckConversions(const qCTString<qChar>& text)
{
    for (u32 policy : kPolicies)
    {
        // The counting forms announce exactly what the converting forms produce.
        i32 countBad = 0, convertBad = 0, refBad = 0;
        u32 countBadCount = 0, convertBadCount = 0, refBadCount = 0;
        qCTString<qChar> latin1, latin1Ref;
        const u32 latin1Length = qSUnicode::GetLatin1LengthChecked(text.CStr(), policy, &countBad, &countBadCount);
        qSUnicode::Utf8ToLatin1(text.CStr(), policy, &convertBad, &convertBadCount, latin1);
        qSUnicode::Utf8ToLatin1(qCTStringRef<qChar>(text), policy, &refBad, &refBadCount, latin1Ref);
        Q_FUZZ_CHECK(latin1.GetLength() == latin1Length);
        Q_FUZZ_CHECK(countBad == convertBad && countBadCount == convertBadCount);
        Q_FUZZ_CHECK(latin1Ref == latin1 && refBad == convertBad && refBadCount == convertBadCount);
        // A negative position means nothing bad was found, so it must go together with a count of
        // zero; otherwise the position lies inside the text.
        Q_FUZZ_CHECK(countBad < i32(text.GetLength()) && (countBad < 0) == (countBadCount == 0));

        qCTString<qCharW> wide, wideRef;
        const u32 wideLength = qSUnicode::GetWideLengthChecked(text.CStr(), policy, &countBad, &countBadCount);
        qSUnicode::Utf8ToWide(text.CStr(), policy, &convertBad, &convertBadCount, wide);
        qSUnicode::Utf8ToWide(qCTStringRef<qChar>(text), policy, &refBad, &refBadCount, wideRef);
        Q_FUZZ_CHECK(wide.GetLength() == wideLength);
        Q_FUZZ_CHECK(countBad == convertBad && countBadCount == convertBadCount);
        Q_FUZZ_CHECK(wideRef == wide && refBad == convertBad && refBadCount == convertBadCount);

        qCTString<qCharW> appended;
        i32 appendBad = 0;
        // Appending to an empty string must equal a plain conversion, and the value returned is
        // the number of bad places.
        const u32 appendCount = AppendUtf8AsWide(appended, text, policy, &appendBad);
        Q_FUZZ_CHECK(appended == wide && appendCount == convertBadCount);
        qCTString<qChar> appendedLatin1;
        AppendUtf8AsLatin1(appendedLatin1, text, policy, &appendBad);
        Q_FUZZ_CHECK(appendedLatin1 == latin1);
    }
    qSUnicode::GetLatin1Length(text.CStr());

    // Text the wide form holds goes to wide text and back unchanged.
    if (FitsWide(text))
    {
        qCTString<qCharW> wide;
        u32 bad = 0;
        // With the stop policy a bad place would cut the text short, so a count of zero is checked
        // before the way back is compared.
        qSUnicode::Utf8ToWide(text, qSUnicode::kPolicyStop, nullptr, &bad, wide);
        Q_FUZZ_CHECK(bad == 0);
        qCTString<qChar> back;
        Q_FUZZ_CHECK(qSUnicode::WideToUtf8(back, wide));
        Q_FUZZ_CHECK(back == qCTStringRef<qChar>(text.CStr()));
    }
}

// The count is in code points and the results are in bytes. For the bytes 61 E2 82 AC 62 and a
// count of 2, the length is 4, more text remains since 4 < 5, and the truncated copy keeps the
// first 4 bytes.
void CheckCounting(const qCTString<qChar>& text, u32 count)
{
    u32 points = 0;
    i32 incomplete = 0;
    // The callback captures nothing and reaches the counter through the user pointer. The last
    // argument is -1 for text that ends cleanly, or the text length when it ends inside a
    // sequence.
    qSUnicode::ForEachCodePointChecked(
        text.CStr(), [](u32, void* user) { ++*static_cast<u32*>(user); }, &points, &incomplete);
    Q_FUZZ_CHECK(incomplete == -1 || incomplete == i32(text.GetLength()));
    const u32 bytes = GetCharsByteLength(text, count);
    Q_FUZZ_CHECK(bytes <= text.GetLength());
    Q_FUZZ_CHECK(bytes == qSUnicode::GetCharsByteLength(text.CStr(), count));
    Q_FUZZ_CHECK(HasMoreCharsThan(text, count) == (bytes < text.GetLength()));
    qCTString<qChar> cut(text);
    TruncateChars(cut, count);
    Q_FUZZ_CHECK(cut.GetLength() == bytes && std::memcmp(cut.CStr(), text.CStr(), bytes) == 0);
    // Asking for more code points than there are must give the whole text; text with an unfinished
    // end is left out of this check.
    if (incomplete == -1 && count > points)
        Q_FUZZ_CHECK(bytes == text.GetLength());

    qCTString<qChar> upper(text);
    MakeUpper(upper);
    qSUnicode::HasNonAscii(text.CStr());
    qSUnicode::HasNonPrintableAscii(text.CStr());
    qCTString<qChar> printable;
    qSUnicode::FallbackNonLatinPrintable(printable, text);
    for (qChar c : printable)
        Q_FUZZ_CHECK(u8(c) >= 32 && u8(c) <= 126);
}

void CheckUnits(const std::vector<qCharW>& units)
{
    // The last unit is a zero added by the caller. It is left out of the reference but lets
    // units.data() be passed below as zero-terminated text, so the vector must not be empty.
    const qCTStringRef<qCharW> wide(units.data(), u32(units.size() - 1));
    qCTString<qChar> utf8;
    if (qSUnicode::WideToUtf8(utf8, wide))
    {
        qCTString<qCharW> back;
        u32 bad = 0;
        qSUnicode::Utf8ToWide(utf8, qSUnicode::kPolicyStop, nullptr, &bad, back);
        // A zero unit ends the text on the way back.
        u32 before = 0;
        // For the units 0x41, 0, 0x42 only the first is expected back, so before stops at 1.
        while (before < wide.GetLength() && wide[before] != 0)
            ++before;
        Q_FUZZ_CHECK(bad == 0 && back == qCTStringRef<qCharW>(units.data(), before));
    }
    qCTString<qChar> ascii;
    i32 firstReplaced = 0, replaced = 0, firstFailed = 0, failed = 0;
    qSUnicode::WideToAscii(units.data(), &firstReplaced, &replaced, &firstFailed, &failed, ascii);
    qCTString<qCharW> upper(wide);
    MakeUpper(upper);
    // Includes the closing zero, so code 0 is tried on every run.
    for (qCharW unit : units)
    {
        const u32 c = unit;
        u32 parts[4];
        // The array holds four entries, the most that one character may decompose into.
        const u32 count = qSUnicode::Decompose(c, parts);
        Q_FUZZ_CHECK(count <= 4);
        const char printable = qSUnicode::ToPrintableAscii(c);
        Q_FUZZ_CHECK(printable >= 32 && printable <= 126);
        qCTString<qChar> closest;
        qSUnicode::AppendClosestAscii(closest, c, '?');
        qSUnicode::TransliterateCyrillic(c);
        qSUnicode::ToLower(c);
        qSUnicode::ToUpper(c);
        const u32 block = qSUnicode::GetBlock(c);
        // kNoBlock is the highest value GetBlock may return, and IsInBlock must accept it too for
        // a character that belongs to no block.
        Q_FUZZ_CHECK(block <= qSUnicode::kNoBlock);
        Q_FUZZ_CHECK(qSUnicode::IsInBlock(c, block));
        qSUnicode::GetBlockName(block);
        qCTString<qChar> latin1;
        // A negative count means there is no Latin-1 form, and AppendLatin1 must then return
        // false; otherwise the count is the exact number of characters appended.
        const i32 latin1Count = qSUnicode::GetLatin1CharCount(c);
        Q_FUZZ_CHECK(qSUnicode::AppendLatin1(c, latin1) == (latin1Count >= 0));
        Q_FUZZ_CHECK(latin1Count < 0 || latin1.GetLength() == u32(latin1Count));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    const qCTString<qChar> text(reinterpret_cast<const char*>(data), u32(size));
    CheckConversions(text);
    // The counting forms read up to the first zero byte.
    CheckCounting(qCTString<qChar>(text.CStr()), size ? data[0] % 16 : 0);

    // One unit more than the input fills, left at zero as the end mark. Five bytes give three
    // units: two are filled and the fifth byte is dropped.
    std::vector<qCharW> units(size / 2 + 1, 0);
    // The low byte comes first: 41 04 becomes 0x0441.
    for (size_t i = 0; i + 1 < size; i += 2)
        units[i / 2] = qCharW(data[i] | (data[i + 1] << 8));
    CheckUnits(units);

    // Searches without case: the same match in narrow and wide text.
    qCFuzzInput input(data, size);
    const qCTString<qChar> haystack = input.Text();
    const qCTString<qChar> needle = input.Text();
    qCTString<qCharW> wideHaystack, wideNeedle;
    // Widened byte for byte, not decoded, so an offset in one form is the same offset in the
    // other. The step through u8 keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    for (qChar c : haystack)
        wideHaystack.AppendChar(qCharW(u8(c)));
    for (qChar c : needle)
        wideNeedle.AppendChar(qCharW(u8(c)));
    const char* found = FindStringNoCase(haystack.CStr(), needle.CStr());
    const qCharW* wideFound = FindStringNoCase(wideHaystack.CStr(), wideNeedle.CStr());
    Q_FUZZ_CHECK((found == nullptr) == (wideFound == nullptr));
    if (found)
        Q_FUZZ_CHECK(found - haystack.CStr() == wideFound - wideHaystack.CStr());
    // Only the first half of the needle is searched for, so a five-character needle is matched on
    // two, and a needle of one character or none gives n = 0.
    const u32 n = needle.GetLength() / 2;
    found = FindStringNoCaseN(haystack.CStr(), needle.CStr(), n);
    wideFound = FindStringNoCaseN(wideHaystack.CStr(), wideNeedle.CStr(), n);
    Q_FUZZ_CHECK((found == nullptr) == (wideFound == nullptr));
    if (found)
        Q_FUZZ_CHECK(found - haystack.CStr() == wideFound - wideHaystack.CStr());
    if (const char* suffix = EndsWith(haystack.CStr(), needle.CStr()))
        Q_FUZZ_CHECK(std::strcmp(suffix, needle.CStr()) == 0);
    // One element more than the limit passed to CopyBounded leaves room for the closing zero.
    char bounded[9];
    CopyBounded(bounded, haystack.CStr(), 8);
    Q_FUZZ_CHECK(std::strlen(bounded) <= 8);
    return 0;
}
