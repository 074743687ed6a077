// The regular-expression engine: input = pattern, zero byte, subject. Every match and group it
// reports must lie inside the subject.
#include "FuzzSupport.h"

#include "kernel/text/Regex.h"

// Compiles the pattern, then tries it on the subject three ways: anchored at its start, searched
// from its start, and searched from its middle to its end. All three share one expression, whose
// groups describe the latest match, so checkGroups runs after each success and before the next
// attempt. A last pass repeats the anchored match through the handle class.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput input(data, size);
    const qCTString<qChar> pattern = input.Text();
    const qCTString<qChar> subject = input.Text();
    const char* begin = subject.CStr();
    const char* end = begin + subject.GetLength();

    const char* error = nullptr;
    qSRegExp* expression = RegExpCompile(pattern.CStr(), &error);
    if (!expression)
    {
        Q_FUZZ_CHECK(error != nullptr);
        return 0;
    }
    auto checkGroups = [&] {
        const i32 groups = RegExpGetSubExpCount(expression);
        Q_FUZZ_CHECK(groups >= 1);
        for (i32 i = 0; i < groups; ++i)
        {
            qSRegExpMatch match{};
            Q_FUZZ_CHECK(RegExpGetSubExp(expression, i, &match));
            // A null begin marks a group without text, which has no range to check.
            if (match.begin)
                Q_FUZZ_CHECK(match.begin >= begin && match.len >= 0 && match.begin + match.len <= end);
        }
        qSRegExpMatch outside{};
        // Valid indices run from 0 to groups - 1, so both neighbours must be refused.
        Q_FUZZ_CHECK(!RegExpGetSubExp(expression, groups, &outside) && !RegExpGetSubExp(expression, -1, &outside));
    };

    if (RegExpMatchAt(expression, begin))
        checkGroups();
    const char* from = nullptr;
    const char* to = nullptr;
    if (RegExpSearch(expression, begin, &from, &to))
    {
        Q_FUZZ_CHECK(from >= begin && from <= to && to <= end);
        checkGroups();
    }
    // A range that starts inside the subject.
    const char* middle = begin + subject.GetLength() / 2;
    if (RegExpSearchRange(expression, middle, end, &from, &to))
    {
        // Unlike the whole search, a match here may not start at end, even an empty one. With a
        // 5-character subject, from lies in 2 to 4; with an empty one, middle equals end and the
        // search must fail.
        Q_FUZZ_CHECK(from >= middle && from < end && from <= to && to <= end);
        checkGroups();
    }
    RegExpFree(expression);

    qCRegExpHandle handle;
    if (handle.Compile(pattern.CStr()))
        handle.MatchAt(begin);
    return 0;
}
