/*
 * Checks the texts built from the process-wide branch, number and label; the first expectations
 * need the untouched start values, so they come before any setter.
 */
#include "kernel/system/BuildInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}
} // namespace

TEST(BuildInfoTest, BuildTexts)
{
    qCTString<qChar> start;
    AppendBuildText(start);
    // Nothing read yet: the branch "Dev", build 0, no label.
    EXPECT_EQ(Narrow(start), "Dev.0  Master");
    qCTString<qChar> startVersion;
    AppendBuildVersion(startVersion);
    EXPECT_EQ(Narrow(startVersion), "Dev.0");

    SetBuildBranch("Dev"_qs);
    SetBuildNumber(1234);
    SetBuildLabel("RC"_qs, 7);
    // Both calls append without a separator, so the text already in the string stays.
    qCTString<qChar> labelled("[");
    AppendBuildText(labelled);
    AppendBuildVersion(labelled);
    EXPECT_EQ(Narrow(labelled), "[Dev.1234  Master RC 7Dev.1234");
    SetBuildBranch(""_qs);
    qCTString<qChar> noBranch;
    AppendBuildVersion(noBranch);
    EXPECT_EQ(Narrow(noBranch), ".1234");

    // These values outlive the test, so the start values are put back.
    SetBuildBranch("Dev"_qs);
    SetBuildNumber(0);
    SetBuildLabel(""_qs, 0);
}
