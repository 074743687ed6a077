/*
 * Exercises an animation dictionary through its public calls: adding visible and hidden entries,
 * looking names up, removing them, and saving and loading the list as text. The lookup test builds
 * one dictionary with a duplicate and a hidden name, runs a table of names against it, then
 * removes entries and checks what is left. The serialisation test fills a dictionary with a
 * lambda, so the round trip helper and the hand-made load check work on the same contents.
 */
#include "animation/AnimDictionary.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class AnimDictionaryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Returns a pointer to the fixture's own animation after marking it loaded, so two entries
    // filled from here refer to the same object.
    qCAnimationPtr Loaded()
    {
        animation.m_uLoaded = 1;
        return qCAnimationPtr(&animation);
    }
    qCAnimation animation;
};

TEST_F(AnimDictionaryTest, LookupsStopAtTheFirstExactName)
{
    qCAnimDictionnary dictionary;
    dictionary.AddEntry("Run"_qs);
    // Text and animation are set on the second Run alone, which lets the checks below tell which
    // of the two was found.
    dictionary.AddEntry("Run"_qs, "second"_qs).m_rAnimation.GetPointer() = Loaded();
    dictionary.AddEntry("Walk"_qs).m_rAnimation.GetPointer() = Loaded();
    dictionary.AddHiddenEntry("Jump"_qs);

    struct Case
    {
        const char* name;
        bool animation;
        bool contained;
        bool found;
    };
    const Case cases[] = {
        {"Run", false, true, true},   // the first Run holds nothing, the second is not looked at
        {"Walk", true, true, true},
        {"walk", false, false, false}, // case counts
        {"Wal", false, false, false},  // and length
        {"Jump", false, false, true},  // hidden: found but not contained
        {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        const qCTStringRef<> name(c.name);
        EXPECT_EQ(dictionary.FindAnimation(name).Get() != nullptr, c.animation) << c.name;
        EXPECT_EQ(dictionary.Contains(name), c.contained) << c.name;
        EXPECT_EQ(dictionary.FindEntry(name) != nullptr, c.found) << c.name;
    }
    EXPECT_STREQ(dictionary.FindEntry("Run"_qs)->m_sText.CStr(), "");

    dictionary.Remove("Jump"_qs);
    // Takes out one Run, not both: four entries less Jump and the first Run leave two, and the
    // unknown name changes nothing. The second Run is now at index 0 and Walk at index 1.
    dictionary.Remove("Run"_qs);
    dictionary.Remove("Nothing"_qs);
    ASSERT_EQ(dictionary.GetCount(), 2u);
    EXPECT_STREQ(dictionary.FindEntry("Run"_qs)->m_sText.CStr(), "second");
    EXPECT_NE(dictionary.FindAnimation("Run"_qs).Get(), nullptr);
    qCTString<> label;
    // Walk was added without a text, and its label is then the entry name.
    dictionary.m_vEntries[1].GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Walk");
}

TEST_F(AnimDictionaryTest, ReadingReplacesTheEntriesAndRoundTripsByteForByte)
{
    const auto fill = [](qCAnimDictionnary& d) {
        d.AddEntry("Static"_qs);
        d.AddEntry("Walk"_qs, "steps"_qs).m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        d.AddHiddenEntry("Secret"_qs);
    };
    ExpectByteIdenticalRoundTrips<qCAnimDictionnary>(fill);

    qCAnimDictionnary source;
    fill(source);
    qCAnimDictionnary target;
    target.AddEntry("Old"_qs);
    target.AddEntry("Older"_qs);
    ASSERT_TRUE(LoadFromText(target, SaveAsText(source)));
    // Two old entries and three loaded ones give 3, not 5, because loading replaces the list.
    ASSERT_EQ(target.GetCount(), 3u);
    EXPECT_STREQ(target.m_vEntries[0].m_sName.CStr(), "Static");
    EXPECT_STREQ(target.m_vEntries[1].m_rAnimation.m_sName.CStr(), "Walk.anim.ot");
    // The hidden flag is not stored.
    EXPECT_TRUE(target.Contains("Secret"_qs));
    EXPECT_EQ(target.FindAnimation("Walk"_qs).Get(), nullptr); // references are resolved by their owner
}
} // namespace
