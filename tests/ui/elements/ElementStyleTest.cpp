/*
 * Checks how styles are found by class and name in a manager the tests share, and how text, split
 * picture and scroll bar styles read text saved in older layouts. The loading tests follow one
 * path: fill a style, save it to text, read it back, then edit that text into an older version and
 * read it into a fresh style. The edits search for literal lines such as "u|=3", so they depend on
 * the order in which fields are saved and on the exact values set at the start of the test.
 */
#include "ui/elements/ElementStyle.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ElementStyleTest : ::testing::Test
{
    void SetUp() override { EnsureMetaStarted(); }
};

// The text with the line that starts with `after` followed by extra.
std::string InsertAfter(std::string text, const std::string& after, const std::string& extra)
{
    const size_t at = text.find(after);
    // A failed search carries npos through to the check below, so the text comes back unchanged
    // when the line is missing or has no newline after it.
    const size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos)
        text.insert(end + 1, extra);
    return text;
}
} // namespace

TEST_F(ElementStyleTest, TheManagerFindsTheFirstLiveStyleOfTheClassWithExactlyTheName)
{
    qC2dElementStyleMgr& manager = qC2dElementStyleMgr::Get();
    // The manager hands back these same addresses, so each local style has to be removed again
    // before the test ends and destroys it.
    qCTextStyle first, second, other;
    qCUISplitPictureStyle picture;
    first.m_sName = second.m_sName = picture.m_sName = "Title";
    other.m_sName = "title";
    // The picture goes in ahead of the text styles, which is what makes the base class lookup
    // further down return it rather than first.
    for (qI2dElementStyle* style : {static_cast<qI2dElementStyle*>(&picture), static_cast<qI2dElementStyle*>(&first),
                                    static_cast<qI2dElementStyle*>(&second), static_cast<qI2dElementStyle*>(&other)})
        manager.AddStyle(style);

    EXPECT_EQ(manager.FindStyle(qCTextStyle::s_pMetaClass, "Title"), &first);
    EXPECT_EQ(manager.FindStyle(qCTextStyle::s_pMetaClass, "title"), &other) << "case counts";
    EXPECT_EQ(manager.FindStyle(qCTextStyle::s_pMetaClass, "Titl"), nullptr);
    EXPECT_EQ(manager.FindStyle(qCUISplitPictureStyle::s_pMetaClass, "Title"), &picture);
    EXPECT_EQ(manager.FindStyle(qCUISplitScrollBarStyle::s_pMetaClass, "Title"), nullptr) << "class mismatch";
    EXPECT_EQ(manager.FindStyle(qI2dElementStyle::s_pMetaClass, "Title"), &picture) << "derived classes match";
    // Adding second did not replace first although the names are equal; it was only hidden, and
    // removing first uncovers it.
    manager.RemoveStyle(&first);
    EXPECT_EQ(manager.FindStyle(qCTextStyle::s_pMetaClass, "Title"), &second);
    for (qI2dElementStyle* style : {static_cast<qI2dElementStyle*>(&picture), static_cast<qI2dElementStyle*>(&second),
                                    static_cast<qI2dElementStyle*>(&other)})
        manager.RemoveStyle(style);
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(ElementStyleTest, TextStylesReadEveryStoredVersion)
{
    qCTextStyle written;
    written.m_cColor = {0.5f, 0.25f, 1.0f, 1.0f};
    written.m_fRelativeHeight = 0.05f;
    written.m_bJustify = true;
    written.m_uHorizontalAlign = 2;
    written.m_uVerticalAlign = 0;
    // Saved as 3 and followed by the upper-case flag as 1; the version 0 case below finds its cut
    // by those two lines.
    written.m_eFitMode = TextFit_WrapToBox;
    written.m_bUpperCase = true;
    const std::string text = SaveToText(written);

    qCTextStyle same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_FLOAT_EQ(same.m_fRelativeHeight, 0.05f);
    EXPECT_EQ(same.m_cColor.m_fG, 0.25f);
    EXPECT_TRUE(same.m_bJustify);
    EXPECT_EQ(same.m_uHorizontalAlign, 2u);
    EXPECT_EQ(same.m_uVerticalAlign, 0u);
    EXPECT_EQ(same.m_eFitMode, u32(TextFit_WrapToBox));
    EXPECT_TRUE(same.m_bUpperCase);
    EXPECT_EQ(same.GetFont(), nullptr) << "no font and no default font in a test";

    // Versions 3 and 4 stored a float (and 4 a bool) after the upper-case flag.
    struct SCase
    {
        const char* version;
        const char* extra;
        u32 fit;
        bool upper;
    };
    const SCase cases[] = {{"1.4", "f|=3.5\nb|=1\n", TextFit_WrapToBox, true},
                           {"1.3", "f|=3.5\n", TextFit_WrapToBox, true},
                           {"1.2", "", TextFit_WrapToBox, true}};
    // The extra lines go in just before the last brace, after the upper-case flag. For 1.4 that is
    // a float and a bool, which the reader has to accept without disturbing the fit mode and the
    // flag.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string old = text;
        ASSERT_TRUE(SetRecordedVersion(old, "qCTextStyle", c.version));
        const size_t close = old.rfind('}');
        old.insert(close, c.extra);
        qCTextStyle read;
        ASSERT_TRUE(LoadFromText(old, read)) << old;
        EXPECT_EQ(read.m_eFitMode, c.fit);
        EXPECT_EQ(read.m_bUpperCase, c.upper);
    }
    // Version 0 stops after the vertical alignment: the rest keeps its defaults.
    std::string v0 = text;
    ASSERT_TRUE(SetRecordedVersion(v0, "qCTextStyle", "1.0"));
    const size_t close = v0.rfind('}');
    // Searching backwards from the brace hits the fit mode, and the ten characters removed are its
    // line and the flag's line, five each.
    v0.erase(v0.rfind("u|=3\n", close), std::string("u|=3\nb|=1\n").size());
    qCTextStyle oldest;
    ASSERT_TRUE(LoadFromText(v0, oldest)) << v0;
    EXPECT_EQ(oldest.m_eFitMode, u32(TextFit_None));
    EXPECT_FALSE(oldest.m_bUpperCase);
    EXPECT_EQ(oldest.m_uVerticalAlign, 0u);
}

TEST_F(ElementStyleTest, SplitPictureStylesBeforeVersionFourHaveTheOptionOff)
{
    qCUISplitPictureStyle written;
    written.m_uBorderWidth = 8;
    written.m_oBorderSize.m_bInRootHeights = true;
    written.m_oBorderSize.m_fX = 0.02f;
    written.m_uTilesX = 3;
    written.m_fV5Factor = 2.0f;
    const std::string text = SaveToText(written);
    qCUISplitPictureStyle same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_TRUE(same.m_bV4Option);
    EXPECT_EQ(same.m_uBorderWidth, 8u);
    EXPECT_TRUE(same.m_oBorderSize.m_bInRootHeights);
    EXPECT_FLOAT_EQ(same.m_oBorderSize.m_fX, 0.02f);
    EXPECT_EQ(same.m_uTilesX, 3u);
    EXPECT_FLOAT_EQ(same.m_fV5Factor, 2.0f);

    std::string v3 = text;
    ASSERT_TRUE(SetRecordedVersion(v3, "qCUISplitPictureStyle", "1.3"));
    const size_t close = v3.rfind('}');
    // The root-heights flag of the border size is also true, so the search runs from the end to
    // reach the option instead. The cut takes out the option and the factor.
    v3.erase(v3.rfind("b|=1\n", close), std::string("b|=1\nf|=2\n").size());
    qCUISplitPictureStyle old;
    ASSERT_TRUE(LoadFromText(v3, old)) << v3;
    EXPECT_FALSE(old.m_bV4Option);
    EXPECT_FLOAT_EQ(old.m_fV5Factor, 1.0f);
    EXPECT_EQ(old.m_uTilesX, 3u);
}

TEST_F(ElementStyleTest, ScrollBarStylesReadPartArraysOfAnyLengthAndDropTheOldLayout)
{
    qCUISplitScrollBarStyle written;
    written.m_uOrientation = 0;
    written.m_afPartValue[0] = 4.0f;
    written.m_afPartValue[1] = 5.0f;
    written.m_afPartValue[2] = 6.0f;
    // A marker behind the part values: it reads as 9 only if the reader consumed exactly the right
    // number of array elements.
    written.m_auTiles[2][1] = 9;
    written.m_bHideBar = true;
    written.m_fScrollValue = 0.5f;
    const std::string text = SaveToText(written);
    // Every element is named "<array>[i]"; references and colours carry the name as a comment.
    EXPECT_NE(text.find("u|Array.Length=3\n// <array>[0]\ns|"), std::string::npos) << text;
    EXPECT_NE(text.find("f|<array>[1]=5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("u|<array>[2]=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("m_a"), std::string::npos) << text;
    qCUISplitScrollBarStyle same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_uOrientation, 0u);
    EXPECT_EQ(same.m_afPartValue[2], 6.0f);
    EXPECT_EQ(same.m_auTiles[2][1], 9u);
    EXPECT_TRUE(same.m_bHideBar);
    EXPECT_EQ(same.m_fScrollValue, 0.5f);

    // Five part values: three kept, two dropped; two: the third keeps its default.
    std::string five = text;
    // Other arrays also have length 3, so the search includes the first float element to pick the
    // part values.
    ASSERT_TRUE(ReplaceOnce(five, "u|Array.Length=3\nf|<array>[0]", "u|Array.Length=5\nf|<array>[0]"));
    five = InsertAfter(five, "f|<array>[2]=6", "f|=7\n//\nf|=8\n//\n");
    qCUISplitScrollBarStyle longer;
    ASSERT_TRUE(LoadFromText(five, longer)) << five;
    EXPECT_EQ(longer.m_afPartValue[2], 6.0f);
    EXPECT_EQ(longer.m_auTiles[2][1], 9u) << "the fields after the array read right";

    std::string two = text;
    ASSERT_TRUE(ReplaceOnce(two, "u|Array.Length=3\nf|<array>[0]", "u|Array.Length=2\nf|<array>[0]"));
    // The count and the number of element lines have to drop together, or the fields behind the
    // array would shift by one.
    ASSERT_TRUE(ReplaceOnce(two, "f|<array>[2]=6\n", ""));
    qCUISplitScrollBarStyle shorter;
    ASSERT_TRUE(LoadFromText(two, shorter)) << two;
    EXPECT_EQ(shorter.m_afPartValue[1], 5.0f);
    EXPECT_EQ(shorter.m_afPartValue[2], 0.0f);
    EXPECT_EQ(shorter.m_auTiles[2][1], 9u);

    // Version 0: a texture, two ints, two coordinates, a float, two uints, a colour, an int and a
    // bool, all dropped.
    std::string v0 = text;
    ASSERT_TRUE(SetRecordedVersion(v0, "qCUISplitScrollBarStyle", "1.0"));
    const size_t open = v0.find("{\n") + 2;
    // Empties the record between its first opening and last closing brace but keeps the header, so
    // the old fields can take their place.
    v0.erase(open, v0.rfind('}') - open);
    // The texture takes two lines, each coordinate two bools and two floats, and the colour four
    // floats, which makes 21 lines.
    v0.insert(open, "s|=Ui\ns|=Bar.png\ni|=1\ni|=2\nb|=1\nb|=0\nf|=1\nf|=2\nb|=0\nb|=0\nf|=3\nf|=4\nf|=5\nu|=6\nu|=7\n"
                    "f|=1\nf|=1\nf|=1\nf|=1\ni|=8\nb|=1\n");
    qCUISplitScrollBarStyle oldest;
    ASSERT_TRUE(LoadFromText(v0, oldest)) << v0;
    EXPECT_EQ(oldest.m_uOrientation, 1u);
    EXPECT_FALSE(oldest.m_bHideBar);
    EXPECT_EQ(oldest.m_aoTexture[0].IsEmpty(), true);
}
