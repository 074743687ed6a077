// The game's cached text lookups and the game-over hints of a level.
#include "game/core/TkTextKeys.h"

#include "ui/LocalText.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds small text tables by hand and checks the key lookups, the hints chosen for a level and
// the splitting of names. A sentence is added to three parallel lists at once, because one index
// has to mean the same sentence in all of them. That index is what the lookup cache stores and
// what the hint lists contain.
void AddSentence(qCLocalText& text, const char* id, const char* translation)
{
    text.m_vIds.Append(qCTString<>(id));
    text.m_vRaws.Append(qCTString<>(translation));
    text.m_vTranslations.Append(qCTString<>(translation));
}

std::vector<u32> Hints(const qCLocalText& text, u32 level)
{
    qCTVector<u32> out;
    qSTkTextKeys::CollectGameOverHints(&text, level, out);
    return std::vector<u32>(out.begin(), out.end());
}
} // namespace

TEST(TkTextKeysTest, LookupsCacheFoundKeysAndSearchAbsentOnesAgain)
{
    u32 count = 0;
    const char* const* keys = qSTkTextKeys::GetKeys(qSTkTextKeys::Common, count);
    ASSERT_EQ(count, 173u);
    EXPECT_STREQ(keys[0], "Name_No");
    EXPECT_STREQ(keys[77], "Difficulty_Title1");
    EXPECT_STREQ(keys[172], "Input_Hold");
    // The call also writes the size of this second table into count, which the next line checks.
    EXPECT_STREQ(qSTkTextKeys::GetKeys(qSTkTextKeys::Names, count)[36], "Name_Scritch");
    EXPECT_EQ(count, 37u);

    qCLocalText text;
    AddSentence(text, "Name_OK", "OK");
    // One slot for each of the 173 keys; -1 means not found so far.
    std::vector<i32> cache(173, -1);
    EXPECT_STREQ(qSTkTextKeys::Lookup(&text, qSTkTextKeys::Common, cache.data(), 1).CStr(), "OK");
    // The slot belongs to the key and its content to the sentence: key 1 was found as sentence 0.
    EXPECT_EQ(cache[1], 0);
    EXPECT_STREQ(qSTkTextKeys::Lookup(&text, qSTkTextKeys::Common, cache.data(), 0).CStr(), "");
    EXPECT_EQ(cache[0], -1) << "absent: searched again next time";
    AddSentence(text, "Name_No", "No");
    EXPECT_STREQ(qSTkTextKeys::Lookup(&text, qSTkTextKeys::Common, cache.data(), 0).CStr(), "No");
    // The last key is 172, so 173 is one too far and gives an empty text. So does a missing text
    // object, even though slot 1 already holds a found index.
    EXPECT_STREQ(qSTkTextKeys::Lookup(&text, qSTkTextKeys::Common, cache.data(), 173).CStr(), "");
    EXPECT_STREQ(qSTkTextKeys::Lookup(nullptr, qSTkTextKeys::Common, cache.data(), 1).CStr(), "");
}

TEST(TkTextKeysTest, GameOverHintsFollowTheLevel)
{
    qCLocalText text;
    AddSentence(text, "Hint_All_1", "a");     // 0: levels below 12
    AddSentence(text, "Hint_Z13", "z");       // 1: level 12 only
    AddSentence(text, "Hint_LABO_2", "labo"); // 2: levels 12 to 14
    AddSentence(text, "Hint_VILL", "vill");   // 3: levels 0 to 2
    AddSentence(text, "NoToken", "none");     // 4: nothing
    AddSentence(text, "Hint_Z16", "z16");     // 5: level 15
    AddSentence(text, "Hint_VILL_last", "x"); // the last sentence is never a hint
    // Sentence 6 has the VILL token as well and would fit level 0, but as the last one it is left
    // out. At level 12 the general hint no longer counts, and Z13 and LABO both fit; at 14 only
    // LABO is left. The number after Z is one above the level.
    EXPECT_EQ(Hints(text, 0), (std::vector<u32>{0, 3}));
    EXPECT_EQ(Hints(text, 12), (std::vector<u32>{1, 2}));
    EXPECT_EQ(Hints(text, 14), (std::vector<u32>{2}));
    EXPECT_EQ(Hints(text, 15), (std::vector<u32>{5}));
    EXPECT_TRUE(Hints(text, 22).empty());
    qCLocalText empty;
    // An empty text has no last sentence to leave out, and must give no hints.
    EXPECT_TRUE(Hints(empty, 0).empty());
}

TEST(TkTextKeysTest, NameTokensSplitAtUnderscores)
{
    struct Case
    {
        const char* name;
        i32 n;
        const char* part;
    } const cases[] = {
        {"Hint_FOR_Ladybug", 0, "Hint"}, {"Hint_FOR_Ladybug", 1, "FOR"}, {"Hint_FOR_Ladybug", 2, "Ladybug"},
        {"Hint_FOR_Ladybug", 3, ""},     {"Hint_FOR_Ladybug", -1, ""},   {"A__B", 1, ""},
        {"A__B", 2, "B"},                {"Alone", 0, "Alone"},          {"Alone", 1, ""},
        {"End_", 1, ""},
    };
    for (const Case& c : cases)
    {
        // The old content shows that a missing token clears the output. An empty token, as between
        // the two underscores of A__B, gives the same result as one past the end.
        qCTString<> out("stale");
        GetNameToken(out, qCTString<>(c.name), c.n);
        // An empty string may hand out a null pointer here, which is taken as an empty text.
        EXPECT_STREQ(out.CStr() ? out.CStr() : "", c.part) << c.name << " " << c.n;
    }
}
