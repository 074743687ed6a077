/*
 * Checks the text that vectors append to a string, in narrow and wide characters. Two forms stand
 * side by side: components between bars, reached through ToText, AppendVec3 and the brace
 * formatter, and components between commas, reached through FormatVec3Text and FormatVec2Text.
 * Both add to what the string already holds, so a string is cleared before it is used again.
 */
#include "kernel/text/String.h"
#include "maths/Vector3f.h"
#include "maths/VectorText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Takes the length from the string, not from a terminator, and gives gtest a type it can compare,
// since EXPECT_STREQ has no form for char16_t.
std::u16string Wide(const qCTString<qCharW>& s)
{
    return std::u16string(s.CStr(), s.GetLength());
}
} // namespace

TEST(VectorTextTest, ComponentsInGFormSeparatedByBars)
{
    struct Case
    {
        qCVec3 v;
        const char* text;
    };
    // Six significant digits are kept, so 123456.7 rounds to 123457; from 1e6 upward and below
    // 1e-4 the exponent form takes over, and negative zero keeps its sign.
    const Case cases[] = {
        {{1.0f, 2.5f, -3.0f}, "[1|2.5|-3]"},
        {{0.0f, -0.0f, 1e6f}, "[0|-0|1e+06]"},
        {{0.1f, 123456.7f, 1e-5f}, "[0.1|123457|1e-05]"},
    };
    for (const Case& c : cases)
    {
        qCTString<qChar> s;
        c.v.ToText(s);
        EXPECT_STREQ(s.CStr(), c.text);
        // The string's own append gives the same text, after what it holds, in either width.
        qCTString<qChar> appended("v="_qs);
        appended.AppendVec3(c.v);
        EXPECT_EQ(std::string(appended.CStr()), std::string("v=") + c.text);
        qCTString<qCharW> wide(u"w"_qs);
        wide.AppendVec3(c.v);
        // Copying char by char into 16-bit units is enough because the expected texts are plain
        // ASCII.
        EXPECT_EQ(Wide(wide), u"w" + std::u16string(c.text, c.text + std::strlen(c.text)));
    }

    qCTString<qChar> s("v=");
    qCVec2(0.5f, 0.0f).ToText(s); // appends
    EXPECT_STREQ(s.CStr(), "v=[0.5|0]");
    s.Clear();
    qCVec4(1, 2, 3, 0.25f).ToText(s);
    EXPECT_STREQ(s.CStr(), "[1|2|3|0.25]");
    s.Clear();
    qCVec3f(1, 2, 3, 99).ToText(s); // lane 3 is no component
    EXPECT_STREQ(s.CStr(), "[1|2|3]");
}

TEST(VectorTextTest, WideFormsMatchTheNarrowOnes)
{
    qCTString<qCharW> w;
    qCVec3(1.0f, 2.5f, -3.0f).ToText(w);
    EXPECT_EQ(Wide(w), u"[1|2.5|-3]");
    w.Clear();
    qCVec2(0.5f, 0.0f).ToText(w);
    EXPECT_EQ(Wide(w), u"[0.5|0]");
    w.Clear();
    qCVec4(-1, 0, 0, 7).ToText(w);
    EXPECT_EQ(Wide(w), u"[-1|0|0|7]");
}

TEST(VectorTextTest, Vec3IsABraceFormatterArgument)
{
    qCTString<qChar> s;
    // The x after the colon has no effect on a vector: its text stays the bar form.
    FormatText(s, "at {0} from {1:x}", qCVec3(1.0f, 2.5f, -3.0f), qCVec3(0, 0, 0));
    EXPECT_STREQ(s.CStr(), "at [1|2.5|-3] from [0|0|0]");
    qCTString<qCharW> w;
    FormatTextW(w, u"{0}!", qCVec3(4, 5, 6));
    EXPECT_EQ(Wide(w), u"[4|5|6]!");
}

// The comma forms beside the bar form: each component a float of the brace formatter, in both
// widths, and under a caller's format; they append.
TEST(VectorTextTest, CommaFormsOfTheThreeAndTwoComponentVectors)
{
    qCTString<qChar> s("v=");
    FormatVec3Text(s, qCVec3(1.0f, 2.5f, -3.0f));
    EXPECT_STREQ(s.CStr(), "v=[1,2.5,-3]");
    s.Clear();
    FormatVec3Text(s, qCVec3(0.1f, 1e6f, -0.0f));
    EXPECT_STREQ(s.CStr(), "[0.1,1e+06,-0]");
    s.Clear();
    FormatVec2Text(s, qCVec2(0.5f, 0.0f));
    EXPECT_STREQ(s.CStr(), "[0.5,0]");
    s.Clear();
    // In a caller's format the numbers pick components, 0 for x up to 2 for z, in any order and
    // without added brackets.
    FormatVec3Text(s, "{2};{0};{1}", qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_STREQ(s.CStr(), "3;1;2");
    s.Clear();
    FormatVec2Text(s, "({1} {0})", qCVec2(-1.5f, 4.0f));
    EXPECT_STREQ(s.CStr(), "(4 -1.5)");

    qCTString<qCharW> w(u"w"_qs);
    FormatVec3Text(w, qCVec3(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(Wide(w), u"w[1,2.5,-3]");
    w.Clear();
    FormatVec2Text(w, qCVec2(0.5f, 0.0f));
    EXPECT_EQ(Wide(w), u"[0.5,0]");
    w.Clear();
    FormatVec3Text(w, u"{1}/{2}/{0}", qCVec3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(Wide(w), u"8/9/7");
    w.Clear();
    FormatVec2Text(w, u"{0}x{1}", qCVec2(320.0f, 180.0f));
    EXPECT_EQ(Wide(w), u"320x180");

    // The bar form stays what ToText gives.
    s.Clear();
    qCVec3(1.0f, 2.5f, -3.0f).ToText(s);
    EXPECT_STREQ(s.CStr(), "[1|2.5|-3]");
}
