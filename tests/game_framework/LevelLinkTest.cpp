/*
 * Checks how links between levels are sorted, saved and read, including an older stored form that
 * holds lists of unique ids. The sort is tried directly on a vector first; the load tests then
 * show that neighbours come back sorted from either form. Vectors are compared as one string of
 * labels, which covers names, order and count at once. The older text is put together by hand from
 * a header with a chosen minor version and the lists that follow it.
 */
#include "game_framework/LevelLink.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
qCGameLevelLink MakeLink(const char* folder, const char* name, u32 flags = 1)
{
    return qCGameLevelLink(qSResourcePath(qCTStringRef<>(folder), qCTStringRef<>(name)), flags);
}

std::string Order(const qCGameLevelLinkVector& links)
{
    // A space follows each label, the last one too, so the expected strings end in a space.
    std::string out;
    for (const qCGameLevelLink& link : links)
    {
        qCTString<qChar> label;
        link.GetLabel(label);
        out += std::string(label.CStr()) + " ";
    }
    return out;
}

// The text of a links object of the given stored minor version: its lists as written by hand.
std::string LinksText(u32 minor, const std::string& lists)
{
    return "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n*Class0=qISerializable[1941868](1.0)\n"
           "*Class1=qCGameLevelLinks[105465219](1." +
           std::to_string(minor) + ")<[1941868]\n*Objects=0\nObject=C1\n{\n" + lists + "}\n";
}

// Writes one stored list: its length, then seven lines for each name. {"b", "a"} gives a length of
// 2 and fourteen lines, with "Levels" and the name as the two strings of each entry.
std::string UniqueIds(std::initializer_list<const char*> names)
{
    std::string out = "u|Vector.Length=" + std::to_string(names.size()) + "\n";
    for (const char* name : names)
        out += std::string("u|=1\ns|=Levels\ns|=") + name + "\nu|=7\nu|=0\nu|=0\nu|=1\n";
    return out;
}
} // namespace

TEST(LevelLinkTest, LinksSortByFolderThenNameAsUnsignedBytes)
{
    qCGameLevelLinkVector links;
    for (const qCGameLevelLink& link : {MakeLink("Levels", "b"), MakeLink("Levels", "a"), MakeLink("Levels", "B"),
                                        MakeLink("Alpha", "z"), MakeLink("Levels", "ab"), MakeLink("Levels", "\xE9"),
                                        MakeLink("", "")})
        links.Append(link);
    SortLevelLinks(links);
    // 'B' (0x42) sorts before 'a' (0x61), and "a" before the longer "ab". The byte 0xE9 comes last
    // only when bytes compare as unsigned; as a signed char it would be negative and come first.
    EXPECT_EQ(Order(links), "(Empty) Alpha/z Levels/B Levels/a Levels/ab Levels/b Levels/\xE9 ");
}

TEST(LevelLinkTest, CurrentLinksRoundTripAndReadBackSorted)
{
    EnsureMetaStarted();
    qCGameLevelLinks links;
    // The neighbours go in out of order and with different flags, so the checks after loading also
    // show that a flag moves together with its link.
    links.m_vNeighbours.Append(MakeLink("Levels", "n2", 6));
    links.m_vNeighbours.Append(MakeLink("Levels", "n1", 0));
    links.m_vSubLevels.Append(MakeLink("Levels", "Game\\Sub.level.ot", 1));
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&links, text));
    EXPECT_NE(std::string(text.CStr()).find("qCGameLevelLinks[105465219](1.3)"), std::string::npos) << text.CStr();

    qCGameLevelLinks read;
    ASSERT_TRUE(LoadObjectFromTextString(&read, text));
    EXPECT_EQ(Order(read.m_vNeighbours), "Levels/n1 Levels/n2 ");
    EXPECT_EQ(read.m_vNeighbours[0].m_uFlag, 0u);
    EXPECT_EQ(read.m_vNeighbours[1].m_uFlag, 6u);
    ASSERT_EQ(read.m_vSubLevels.GetCount(), 1u);
    EXPECT_EQ(read.m_vSubLevels[0].m_oRef.m_sName, "Game\\Sub.level.ot"_qs);
    EXPECT_FALSE(read.m_vSubLevels[0].m_oRef.IsEmpty());
}

TEST(LevelLinkTest, LegacyUniqueIdListsBecomeSortedLinksWithNewFlags)
{
    EnsureMetaStarted();
    // The neighbours come first, then the sub-levels. The same two lists load at minor 2 but fail
    // at minor 1, where the closing brace stands in place of the third length.
    struct SCase
    {
        u32 minor;
        std::string lists;
        bool ok;
    } cases[] = {
        {2, UniqueIds({"b", "a"}) + UniqueIds({"s"}), true},
        // Before 1.2 a third list follows, read and dropped.
        {1, UniqueIds({"b", "a"}) + UniqueIds({"s"}) + UniqueIds({"x", "y"}), true},
        {1, UniqueIds({"b", "a"}) + UniqueIds({"s"}), false}, // the third list is missing
        {2, UniqueIds({"b", "a"}), false},
    };
    for (const SCase& c : cases)
    {
        qCGameLevelLinks links;
        const std::string text = LinksText(c.minor, c.lists);
        EXPECT_EQ(LoadObjectFromTextString(&links, qCTString<qChar>(text.c_str())), c.ok) << text;
        if (!c.ok)
            continue;
        EXPECT_EQ(Order(links.m_vNeighbours), "Levels/a Levels/b ");
        EXPECT_EQ(Order(links.m_vSubLevels), "Levels/s ");
        for (const qCGameLevelLink& link : links.m_vNeighbours)
            EXPECT_EQ(link.m_uFlag, 1u);
    }
}
