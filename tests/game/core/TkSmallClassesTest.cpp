// The game's statistics sample and animation options: their stored fields, versions and refusals,
// and the sample taken from the root state.
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkSmallClasses.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

// Saves the small game classes into a list of records and replays that list into fresh objects,
// which lets a test choose the stored version or a bad value without a file. The later tests fill
// the statistics sample from a live root state instead: they push the state, make the fixture's
// game the current one, capture, and put the former game back. The meta system has to be started
// before anything is serialized.
TEST(TkSmallClassesTest, AnimationOptionsOfVersionOneZeroKeepTheFirstFloat)
{
    EnsureMetaStarted();
    qCTkAnimationOptions options;
    options.m_fSpeed = 3.0f;
    options.m_bLoop = true;
    options.m_uLoopCount = 7;
    options.m_fMaxDuration = 0.5f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&options, "Root"));
    for (u16 minor : {0, 1})
    {
        CRecords stored = records;
        // The speed is stored last and is the one record that version 1.0 lacks, so dropping the
        // last record gives what such an object holds.
        if (minor == 0)
            stored.pop_back();
        CRecordingLoader loader(stored);
        loader.m_FileVersions[qCTkAnimationOptions::kTypeId] = {1, minor};
        qCTkAnimationOptions back;
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root")) << minor;
        // For 1.0 the speed stays at the 1.0 of a new object instead of the saved 3.0, while the
        // three other fields still read back.
        EXPECT_EQ(back.m_fSpeed, minor == 0 ? 1.0f : 3.0f);
        EXPECT_TRUE(back.m_bLoop);
        EXPECT_EQ(back.m_uLoopCount, 7u);
        EXPECT_EQ(back.m_fMaxDuration, 0.5f);
    }
}

// Level 21 reads back with the fields after it; a stored level of 22 fails the read and the level
// keeps its value.
TEST(TkSmallClassesTest, AStatisticsSampleRefusesALevelOutOfRange)
{
    EnsureMetaStarted();
    for (u32 stored : {21u, 22u})
    {
        qCTkStatisticsSample sample;
        sample.m_uLevel = stored;
        sample.m_v3PlayerPosition = qCVec3(1.0f, 2.0f, 3.0f);
        sample.m_sSecondName = "second"_qs;
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&sample, "Root"));
        CRecordingLoader loader(records);
        qCTkStatisticsSample back;
        // 4 is neither of the stored levels, so finding it after the failed read shows that the
        // refused 22 was never written to the member.
        back.m_uLevel = 4;
        CLogCapture log;
        EXPECT_EQ(loader.SerializeRoot(&back, "Root"), stored == 21) << stored;
        EXPECT_EQ(back.m_uLevel, stored == 21 ? 21u : 4u) << stored;
        if (stored == 21)
        {
            EXPECT_EQ(back.m_v3PlayerPosition, qCVec3(1.0f, 2.0f, 3.0f));
            EXPECT_EQ(back.m_sSecondName, qCTString<qChar>("second"));
        }
    }
}

class TkStatisticsSampleTest : public TkRootStateFixture
{
};

TEST_F(TkStatisticsSampleTest, TheSampleTakesTheRootStatesLevel)
{
    // A new sample starts at level 22, which is also the first value a read refuses, so a sample
    // that was never filled cannot pass for a real level.
    qCTkStatisticsSample before;
    before.Capture(false);
    EXPECT_EQ(before.m_uLevel, 22u) << "no root state on the stack: nothing sampled";
    Push();
    // The current game is a process-wide pointer, and the fixture's game does not outlive the
    // test. The former value is therefore kept and put back at the end; the check in between is an
    // EXPECT, which does not return early.
    qIGame* previous = qIGame::GetInstance();
    *qIGame::GetInstanceAddress() = &m_oGame;
    qCTkStatisticsSample sample;
    sample.m_uLevel = 5;
    sample.Capture(false);
    EXPECT_EQ(sample.m_uLevel, Scene().GetCurrentLevel());
    *qIGame::GetInstanceAddress() = previous;
}

TEST_F(TkStatisticsSampleTest, WithoutAPlayerTheSampleStandsAtTheOriginWithTheCheckpointNames)
{
    Push();
    qIGame* previous = qIGame::GetInstance();
    *qIGame::GetInstanceAddress() = &m_oGame;
    qCTkStatisticsSample sample;
    // Stale values are set first, so the capture has to overwrite them with the origin and the
    // checkpoint names, not merely leave defaults alone.
    sample.m_v3PlayerPosition = qCVec3(7.0f, 8.0f, 9.0f);
    sample.m_sFirstName = "stale"_qs;
    sample.Capture(false);
    EXPECT_EQ(sample.m_v3PlayerPosition, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(sample.m_sFirstName, Scene().GetCheckpointName());
    EXPECT_EQ(sample.m_sSecondName, Scene().GetSoftCheckpointName());
    *qIGame::GetInstanceAddress() = previous;
}
