// The character detector: inside and outside its box, the follow and enter targets, the direction
// published every step, the checkpoint rule on deactivation, and the stored layouts.
#include "game/level_mechanics/TkCharacterDetector.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/Checkpoint.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Drives a character detector with a player entity that the tests place by hand, and checks what
// it publishes and which components it switches. SetUp only fills in names and targets; Start
// builds both entities, registers the player, attaches the logs and activates the detector, so it
// must come before StepAt, Mark or Detector. Log 0 holds the inside value and log 1 the direction.
// The last test needs no scene: it saves settings in older layouts and reads them back.
class TkCharacterDetectorTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_pBuildScene = &m_oTkScene;
        TkName(m_oSettings, "detector");
        TkPick(m_oSettings.m_oEnterTarget, "enter");
        TkPick(m_oSettings.m_oFollowTarget, "follow");
        TkName(m_aoMarks[0], "enter");
        TkName(m_aoMarks[1], "follow");
        TkName(m_oPlayerController, "player");
    }
    void TearDown() override
    {
        // The player is unregistered while its controller still exists, since Player() looks it up
        // in the entity that the next line destroys.
        m_oTkScene.UnregisterPlayer(Player());
        m_pPlayer.reset();
        TkPlayerEntityTest::TearDown();
    }
    void Start(bool checkpoint = false)
    {
        Add(m_oSettings);
        Add(m_aoMarks[0]);
        Add(m_aoMarks[1]);
        if (checkpoint)
            Add(m_oCheckpoint);
        Build();
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oPlayerController);
        m_pPlayer = MakeEntity(settings);
        m_oTkScene.RegisterPlayer(Player());
        // Both logs are attached before Activate, otherwise the "0" published on activation would
        // be missed.
        Listen(Detector(), qCTkEntityCpntCharacterDetector::kInsideValueId, m_aoLogs[0]);
        Listen(Detector(), qCTkEntityCpntCharacterDetector::kDirectionValueId, m_aoLogs[1]);
        Detector()->Activate();
    }
    qCTkEntityCpntCharacterController* Player() const
    {
        return m_pPlayer ? static_cast<qCTkEntityCpntCharacterController*>(
                               m_pPlayer->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
                         : nullptr;
    }
    qCTkEntityCpntCharacterDetector* Detector() const { return Get<qCTkEntityCpntCharacterDetector>("detector"); }
    bool Mark(const char* name) const { return Get<qIEntityCpnt>(name)->IsActive(); }
    // Moves the player first and then runs one step phase, so the detector judges the new
    // position.
    void StepAt(const qCVec3& p)
    {
        m_pPlayer->SetPosition(p, "test");
        m_oHost.RunPhase(EntityPhase_Step, 0.02f);
    }

    qCTkGameScene m_oTkScene;
    qCTkEntityCpntCharacterDetectorSettings m_oSettings;
    CTkMarkCpntSettings m_aoMarks[2];
    qCEntityCpntCheckpointSettings m_oCheckpoint;
    qCTkEntityCpntCharacterControllerSettings m_oPlayerController;
    std::unique_ptr<qCEntity> m_pPlayer;
};
} // namespace

TEST_F(TkCharacterDetectorTest, CrossingTheBoxPublishesOnceAndSwitchesTheTargets)
{
    Start();
    EXPECT_EQ(m_aoLogs[0].Joined(), "0") << "activation publishes the current state";
    StepAt(qCVec3(1.5f, 0.0f, 0.0f));
    EXPECT_FALSE(Detector()->IsInside());
    StepAt(qCVec3(0.5f, 0.5f, 0.5f));
    // The same place again: the inside value gains no second "1", but the direction is published
    // once more, which makes three for the three steps so far.
    StepAt(qCVec3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Detector()->IsInside());
    EXPECT_TRUE(Mark("enter"));
    EXPECT_TRUE(Mark("follow"));
    EXPECT_EQ(m_aoLogs[0].Joined(), "0 1");
    EXPECT_EQ(m_aoLogs[1].m_vValues.size(), 3u) << "the direction every step";
    StepAt(qCVec3(0.0f, 0.0f, -1.5f));
    EXPECT_EQ(m_aoLogs[0].Joined(), "0 1 0");
    EXPECT_FALSE(Mark("follow"));
    EXPECT_TRUE(Mark("enter")) << "leaving only switches the follow target";
}

TEST_F(TkCharacterDetectorTest, TheDirectionPointsFromAHalfUnitBelowTheEntity)
{
    Start();
    // From (0, -0.5, 0) to the player is (0, 2.5, 0), published at unit length as (0 1 0). The
    // next step puts the player exactly on that point, where the direction is zero.
    StepAt(qCVec3(0.0f, 2.0f, 0.0f));
    StepAt(qCVec3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(m_aoLogs[1].Joined(), "(0 1 0) (0 0 0)");
}

TEST_F(TkCharacterDetectorTest, DeactivationPublishesOutsideOnlyWithACheckpoint)
{
    for (const bool checkpoint : {false, true})
    {
        if (checkpoint)
        {
            // The second pass reuses the fixture, so it is torn down and set up by hand. The
            // settings list must be emptied too, or Start would add the same settings a second
            // time; the old log would spoil the expected "0 1 0".
            TearDown();
            m_vpSettings = {};
            m_aoLogs[0].m_vValues.clear();
            SetUp();
        }
        Start(checkpoint);
        StepAt(qCVec3(0.0f, 0.0f, 0.0f));
        Detector()->Deactivate();
        EXPECT_EQ(m_aoLogs[0].Joined(), checkpoint ? "0 1 0" : "0 1") << checkpoint;
        // Without a checkpoint the detector still reports inside after deactivation, matching the
        // missing final "0".
        EXPECT_EQ(Detector()->IsInside(), !checkpoint);
    }
}

TEST(TkCharacterDetectorSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntCharacterDetectorSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntCharacterDetectorSettings written;
        TkPick(written.m_oEnterTarget, "enter");
        written.m_oShape.SetBox(qCVec3(2.0f, 3.0f, 4.0f));
        written.m_oLocator.m_oOffset.m_aoValues[0].m_oDefault.SetFloat(5.0f);
        written.m_bDebugDraw = true;
        // The values written differ from those expected for a field the layout lacks, so a dropped
        // field shows. Minor 2, for example, reads back offset 5 and debug drawing on, but this
        // flag as true.
        written.m_bDetectorFlag = false;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntCharacterDetectorSettings::GetStaticMetaClass()};
            // The older version applies only within this block, so the text is written in the old
            // layout and read after the block ends.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntCharacterDetectorSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_NE(read.m_oEnterTarget.m_oMainId.GetId(), 0u);
        EXPECT_EQ(read.m_oShape.m_v3BoxHalfSize.m_fZ, 4.0f);
        EXPECT_EQ(read.m_oLocator.m_oOffset.m_aoValues[0].m_oDefault.GetFloat(), minor >= 1 ? 5.0f : 0.0f) << minor;
        EXPECT_EQ(read.m_bDebugDraw, minor >= 2) << minor;
        EXPECT_EQ(read.m_bDetectorFlag, minor < 3) << minor;
    }
}
