#include "cinematics/EntityCpntTrackSequencer.h"

#include "cinematics/SequencerTrackVec3.h"
#include "entity/EntityLogicTestSupport.h"

#include <string>

namespace
{
// An entity whose "Seq" component plays a 10 s document at 60 frames per second: a float ramp from
// 0 at frame 0 to 6 at 600, a vector track and an activation track switching "A" on at 30 and off
// at 60.
class EntityCpntTrackSequencerTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSeq, "Seq");
        qCTrackEditor& document = m_oSeq.m_oTrackEditor;
        auto* ramp = static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
        ramp->SetKeyAndNotify(600, 6.0f);
        static_cast<qCSequencerTrackVec3*>(document.AddVec3Track())->SetVec3Key(600, qCVec3(60.0f, 0.0f, 0.0f));
        auto* light = static_cast<qCSequencerTrackActivateCpnt*>(document.AddActivateCpntTrack());
        PickCpnt(static_cast<qCActivateEntityCpntTrackSequencer*>(light->m_pElement)->m_oPicker, "A");
        light->SetStateKey(30, qSActivateEntityCpntTrackSequencerMode::Activate);
        light->SetStateKey(60, qSActivateEntityCpntTrackSequencerMode::Deactivate);
        light->SetStateKey(90, qSActivateEntityCpntTrackSequencerMode::Link);
        Add(m_oSeq);
        Add(m_oA);
        Build();
        Seq()->Activate();
        m_oHost.Flush();
    }
    qCEntityCpntTrackSequencer* Seq() const { return Get<qCEntityCpntTrackSequencer>("Seq"); }
    void At(f32 seconds)
    {
        m_oHost.m_fSceneTime = seconds;
        m_oHost.RunPhase(EntityPhase_PreUpdate, 0.0f);
        m_oHost.Flush();
    }

    qCEntityCpntTrackSequencerSettings m_oSeq;
};
} // namespace

TEST_F(EntityCpntTrackSequencerTest, PublishesLoopedValuesUnderTheirIds)
{
    // One float value per float track (the vector's three sub-tracks included), one vector value.
    ASSERT_EQ(Seq()->GetFloatValues().size(), 4u);
    ASSERT_EQ(Seq()->GetVec3Values().size(), 1u);
    CValueLog ramp, vector;
    Listen("Seq", 336833530u, ramp);
    Listen("Seq", 336834530u, vector);
    EXPECT_EQ(Seq()->GetValueListeners(336833530u + 4), nullptr);
    EXPECT_EQ(Seq()->GetValueListeners(336834530u + 1), nullptr);
    EXPECT_EQ(Seq()->GetValueListeners(336833529u), nullptr);

    // 12.5 s is frame 750, played as 150.
    At(12.5f);
    EXPECT_NEAR(Seq()->GetFloatValues()[0], 1.5f, 1e-3f);
    EXPECT_NEAR(Seq()->GetVec3Values()[0].m_fX, 15.0f, 1e-2f);
    EXPECT_NEAR(Seq()->GetFloatValues()[1], 15.0f, 1e-2f);
    ASSERT_FALSE(ramp.m_vValues.empty());
    EXPECT_EQ(ramp.m_vValues.back().substr(0, 2), "f:");
}

TEST_F(EntityCpntTrackSequencerTest, ActivationKeysFireOnTheirExactFrame)
{
    qIEntityCpnt* a = Find("A");
    At(0.49f); // frame 29
    EXPECT_FALSE(a->IsActive());
    At(0.5f);
    EXPECT_TRUE(a->IsActive());
    At(1.0f);
    EXPECT_FALSE(a->IsActive());
    At(1.5f); // "Link" does nothing
    EXPECT_FALSE(a->IsActive());
    // Past the end the frame is not reduced: 10.5 s is frame 630, no key.
    At(10.5f);
    EXPECT_FALSE(a->IsActive());
    // A skipped frame never fires.
    At(0.45f);
    At(0.55f);
    EXPECT_FALSE(a->IsActive());
}

TEST(EntityCpntTrackSequencerLengthTest, AZeroLengthDocumentPublishesNothing)
{
    qCEntityCpntTrackSequencerSettings settings;
    settings.m_oTrackEditor.m_fEndTime = 0.001f;
    settings.m_oTrackEditor.AddDefaultTrack();
    qCEntityCpntTrackSequencer cpnt;
    cpnt.SetSettings(&settings);
    cpnt.BuildValues();
    cpnt.Evaluate();
    cpnt.Evaluate();
    ASSERT_EQ(cpnt.GetFloatValues().size(), 1u);
    EXPECT_EQ(cpnt.GetFloatValues()[0], 0.0f);
}
