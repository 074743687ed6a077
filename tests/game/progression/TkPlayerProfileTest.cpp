// The player profile: the 28 achievements it builds, the tenth-count rule of the counted one, and
// its stored form at every version (the achievement block dropped at 1.3, the words from 1.5).
#include "game/progression/TkPlayerProfile.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/SavesManager.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The profile written at minor (its own layout and the progression's) and read into out.
bool RoundTrip(qCTkPlayerProfile& in, qCTkPlayerProfile& out, u32 minor)
{
    qCMemoryBinaryStream stream;
    {
        const qIMetaClass* classes[] = {qCTkPlayerProfile::GetStaticMetaClass()};
        // The inner block ends this object's life before the load below, so only the write runs
        // while it exists. The array holds one class, which is the count passed beside it.
        const CMetaOlderVersions older(classes, 1, minor);
        if (!WriteSaveImage(&in, stream))
            return false;
    }
    // The loader is given this list of classes, filled by the profile itself, so the test reads
    // with the same list that the profile declares.
    qCTVector<const qIMetaClass*> allowed;
    qCTkPlayerProfile::AppendImageClasses(allowed);
    return LoadSaveImageSafely(&out, stream.m_Buffer.GetData(), stream.GetSize(), &allowed, nullptr, nullptr,
                               "PlayerProfile") == SaveResult_Ok;
}
} // namespace

TEST(TkPlayerProfile, BuildsTheTwentyEightAchievementsInTableOrder)
{
    EnsureMetaStarted();
    qCTkPlayerProfile profile;
    qCTkAchievementProgression& a = profile.m_oAchievements;
    // An assertion that stops the test, because the rows below reach up to index 27 and use the
    // returned entry at once.
    ASSERT_EQ(a.GetValueCount(), 28u);
    const struct
    {
        u32 m_uIndex;
        const char* m_pKey;
        u32 m_uPlatform;
        i32 m_iNumber;
        u32 m_uKind;
    } rows[] = {{0, "ACH_FINISH_EASY", 0, 1, qIAchievementProgression::ValueKind_Other},
                {8, "ACH_FINISH_CHAPTER_5", 10, 9, qIAchievementProgression::ValueKind_Other},
                {10, "ACH_BREAK_HEAL", 12, 11, qIAchievementProgression::ValueKind_UInt},
                {27, "ACH_AWAKE_SLEEPY", 29, 28, qIAchievementProgression::ValueKind_Other}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_pKey);
        // The qualified name picks the base class's one-argument GetValue, which gives the entry
        // itself; the two-argument call in the next test gives a float.
        const qCAchievement& achievement = a.qIAchievementProgression::GetValue(row.m_uIndex)->GetAchievement();
        EXPECT_EQ(Str(achievement.GetName()), row.m_pKey);
        EXPECT_EQ(achievement.m_uNumericId1, 1u);
        EXPECT_EQ(achievement.m_uNumericId2, row.m_uPlatform);
        EXPECT_EQ(achievement.m_iTrophyIndex, row.m_iNumber);
        EXPECT_EQ(Str(achievement.m_sText1), std::to_string(row.m_iNumber));
        EXPECT_FALSE(achievement.m_oUniqueId.IsNull());
        EXPECT_EQ(a.GetValueKind(row.m_uIndex), row.m_uKind);
        EXPECT_EQ(qCTkAchievementProgression::GetTargetInt(row.m_uIndex), row.m_uIndex == 10 ? 100u : 0u);
    }
    // Each pair is compared once, as j starts above i: 28 * 27 / 2 = 378 comparisons.
    for (u32 i = 0; i < 28; ++i)
        for (u32 j = i + 1; j < 28; ++j)
            EXPECT_FALSE(qCTkAchievementProgression::GetAchievementUniqueId(i) ==
                         qCTkAchievementProgression::GetAchievementUniqueId(j))
                << i << " " << j;
    // The valid indices are 0 to 27, so 28 is the first one past the end: it gives an empty key
    // and a null id.
    EXPECT_STREQ(qCTkAchievementProgression::GetAchievementKey(28), "");
    EXPECT_TRUE(qCTkAchievementProgression::GetAchievementUniqueId(28).IsNull());
}

TEST(TkPlayerProfile, TheCountedAchievementMarksTheProfileEveryTenthCount)
{
    EnsureMetaStarted();
    qCTkPlayerProfile profile;
    qCTkAchievementProgression& a = profile.m_oAchievements;
    u32 marks = 0;
    for (u32 count = 1; count <= 100; ++count)
    {
        // Cleared on each turn so that the flag shows the effect of this one count: count 10 sets
        // it, 11 leaves it false, and 100 both sets it and reaches the achievement.
        profile.m_bChanged = false;
        a.Progress(qCTkAchievementProgression::kCounted);
        marks += profile.m_bChanged ? 1 : 0;
        EXPECT_EQ(profile.m_bChanged, count % 10 == 0) << count;
        EXPECT_EQ(a.IsReached(10), count == 100) << count;
    }
    EXPECT_EQ(marks, 10u);
    // This is the 101st call, and the value must stay at the target of 100.
    a.Progress(10);
    EXPECT_FLOAT_EQ(a.GetValue(10, -1.0f), 100.0f) << "a reached counter counts no more";

    profile.m_bChanged = false;
    a.Progress(3);
    EXPECT_TRUE(profile.m_bChanged) << "a flag marks it at once";
    EXPECT_TRUE(a.IsReached(3));
    a.Unlock(10);
    // Achievement 3 is a flag, so a counter call must leave its value at 1 and not raise it to 2.
    a.IncrementCounter(3);
    EXPECT_FLOAT_EQ(a.GetValue(3, -1.0f), 1.0f) << "each call acts on its own kind only";
    // Both fields get values other than 0 first, so that the zeros checked after ResetAll come
    // from the reset.
    profile.m_uLastSlot = 2;
    profile.m_auProfileWords[1] = 7;
    profile.ResetAll();
    EXPECT_FALSE(a.IsReached(3));
    EXPECT_FLOAT_EQ(a.GetValue(10, -1.0f), 0.0f);
    EXPECT_EQ(profile.m_uLastSlot, 0u);
    EXPECT_EQ(profile.m_auProfileWords[1], 0u);
}

TEST(TkPlayerProfile, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    // The bound is included, so the current minor is tested too, and a raised kVersionMinor joins
    // the loop by itself.
    for (u32 minor = 0; minor <= qCTkPlayerProfile::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkPlayerProfile written;
        written.m_uProfileWord = 5;
        written.m_uLastSlot = 2;
        written.m_auProfileWords[3] = 9;
        written.m_oAchievements.Unlock(4);
        // Twelve is not a multiple of ten, so reading back 12 shows that the exact count is
        // stored, not the last tenth that marked the profile.
        for (int i = 0; i < 12; ++i)
            written.m_oAchievements.Progress(10);
        qCTkPlayerProfile read;
        // Set before the read, so the false expected afterwards shows that loading clears the
        // mark.
        read.m_bChanged = true;
        ASSERT_TRUE(RoundTrip(written, read, minor));
        EXPECT_EQ(read.m_uProfileWord, 5u);
        EXPECT_EQ(read.m_uLastSlot, 2u);
        EXPECT_FALSE(read.m_bChanged);
        // Images of minors 0 to 3 bring back no achievement progress: 4 reads as not reached and
        // the counter as 0, though all 28 entries still exist.
        const bool kept = minor >= 4;
        EXPECT_EQ(read.m_oAchievements.IsReached(4), kept);
        EXPECT_FLOAT_EQ(read.m_oAchievements.GetValue(10, -1.0f), kept ? 12.0f : 0.0f);
        EXPECT_EQ(read.m_oAchievements.GetValueCount(), 28u);
        EXPECT_EQ(read.m_auProfileWords[3], minor >= 5 ? 9u : 0u);
        // The read achievements still mark the profile.
        read.m_oAchievements.Unlock(6);
        // Achievement 6 was not unlocked before the write, so this is a real change at each
        // version; 4 would already be reached from minor 4 on.
        EXPECT_TRUE(read.m_bChanged);
    }
}

// The profile words' stored length: a shorter array fills the rest with 0, one longer than a
// million fails the read before its elements.
TEST(TkPlayerProfile, TheWordsArrayLengthIsChecked)
{
    EnsureMetaStarted();
    qCTkPlayerProfile written;
    // The words become 1, 2, 3 and 4, all different and none 0, so a lost or shifted word shows.
    for (u32 i = 0; i < qCTkPlayerProfile::kWordCount; ++i)
        written.m_auProfileWords[i] = i + 1;
    const std::string text = SaveToText(written);
    const std::string length = "Array.Length=4";
    ASSERT_NE(text.find(length), std::string::npos) << text;
    const struct
    {
        const char* m_pLength;
        bool m_bRead;
    } cases[] = {{"Array.Length=1000001", false}, {"Array.Length=4", true}};
    for (const auto& c : cases)
    {
        std::string edited = text;
        edited.replace(edited.find(length), length.size(), c.m_pLength);
        qCTkPlayerProfile read;
        EXPECT_EQ(LoadFromText(edited, read), c.m_bRead) << c.m_pLength;
    }
    // Three stored words and the end of the object: the fourth reads 0.
    std::string shorter = text;
    const size_t at = shorter.find(length);
    shorter.replace(at, length.size(), "Array.Length=3");
    // The new length text has 14 characters, so the search starts just after it and finds the
    // fourth word's value.
    const size_t last = shorter.find("=4", at + 14);
    ASSERT_NE(last, std::string::npos) << shorter;
    const size_t lineStart = shorter.rfind('\n', last);
    const size_t lineEnd = shorter.find('\n', last);
    // The erased range takes the newline before the line and leaves the one after it, so the
    // neighbouring lines stay apart.
    shorter.erase(lineStart, lineEnd - lineStart);
    qCTkPlayerProfile read;
    ASSERT_TRUE(LoadFromText(shorter, read)) << shorter;
    EXPECT_EQ(read.m_auProfileWords[2], 3u);
    EXPECT_EQ(read.m_auProfileWords[3], 0u);
}
