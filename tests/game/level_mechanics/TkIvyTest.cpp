// The climbing plant in a level: segments cut from its curve and spawned, scaled and despawned as
// the length changes, the tip on the curve facing along it, links registering with the plant and
// growing in past their length, the growth speed and the retract factor, the latch and the saved
// grown state, a bad segment length, and the stored layouts.
#include "game/level_mechanics/TkIvy.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/SpawnerSceneTestSupport.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Ivy = qCTkEntityCpntIvyController;

class TkIvyTest : public SpawnerScene
{
protected:
    // A straight curve of 10.5 along +x, a plant growing on it with segments spawned from
    // "Segment" and a grown marker, and a leaf linked to the plant from length 3.
    void Place(f32 segmentLength = 1.0f, f32 speed = 0.0f, bool plantLater = false)
    {
        m_pCurve = new qCCurve3dGo;
        m_pCurve->SetName("Vine"_qs);
        m_pCurve->m_oControlLine.Clear();
        m_pCurve->m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, 0.0f));
        m_pCurve->m_oControlLine.AddPoint(qCVec3(10.5f, 0.0f, 0.0f));
        m_pCurve->m_oControlLine.UpdateLength();
        m_pCurve->RebuildSampledLine();
        Add(m_pCurve);

        auto* segment = new qCEntitySettingsGo;
        segment->SetName("Segment"_qs);
        segment->m_uPoolSize = 12;
        segment->GetSettings().AddCpntSettings(new CTkMarkCpntSettings);
        Add(segment);

        m_pPlant = new qCEntitySpawnerGo;
        m_pPlant->SetName("Plant"_qs);
        auto* ivy = new qCTkEntityCpntIvyControllerSettings;
        TkName(*ivy, "ivy");
        ivy->m_oCurve.SetPath("level:Vine"_qs);
        ivy->m_oSegmentLength.m_oDefault.SetFloat(segmentLength);
        ivy->m_oGrowthSpeed.m_oDefault.SetFloat(speed);
        ivy->m_bKeepsPersistentData = true;
        TkPick(ivy->m_oSegmentSpawner, "segments");
        TkPick(ivy->m_oGrownTarget, "grown");
        auto* spawner = new qCEntityCpntEntitySpawnerSettings;
        TkName(*spawner, "segments");
        spawner->m_bAutoDeactivate = true;
        spawner->m_oEntitySettingsGo.SetPath("level:Segment"_qs);
        auto* grown = new CTkMarkCpntSettings;
        TkName(*grown, "grown");
        grown->m_bAutoDeactivate = true;
        m_pPlant->GetSettings().AddCpntSettings(spawner);
        m_pPlant->GetSettings().AddCpntSettings(grown);
        m_pPlant->GetSettings().AddCpntSettings(ivy);
        Add(m_pPlant);

        m_pLeaf = new qCEntitySpawnerGo;
        m_pLeaf->SetName("Leaf"_qs);
        auto* link = new qCTkEntityCpntIvyLinkSettings;
        link->m_oPlantSpawner.SetPath("level:Plant"_qs);
        link->m_fAppearLength = 3.0f;
        m_pLeaf->GetSettings().AddCpntSettings(link);
        Add(m_pLeaf);
        m_pPlant->m_bSpawnAtStart = !plantLater;
        Start();
        if (plantLater)
        {
            ASSERT_EQ(m_pPlant->GetEntity(), nullptr);
            m_pPlant->Spawn();
        }
        ASSERT_NE(m_pPlant->GetEntity(), nullptr);
        ASSERT_NE(m_pLeaf->GetEntity(), nullptr);
        m_pPlant->GetEntity()->FindCpnt(CTkMarkCpnt::s_pMetaClass)->m_oActivationBeginSignal.ConnectFunction<&Count>(
            &m_iGrown);
        Plant()->Activate();
        ASSERT_TRUE(Plant()->IsActive());
    }
    static void Count(int* count, qIEntityCpnt*) { ++*count; }
    Ivy* Plant() const { return static_cast<Ivy*>(m_pPlant->GetEntity()->FindCpnt(Ivy::s_pMetaClass)); }
    qCEntityCpntEntitySpawner* Segments() const
    {
        return static_cast<qCEntityCpntEntitySpawner*>(
            m_pPlant->GetEntity()->FindCpnt(qCEntityCpntEntitySpawner::s_pMetaClass));
    }
    // The scale of each segment's entity, "-" for none.
    std::string Scales() const
    {
        std::string out;
        char text[16];
        for (const Ivy::qSSegment& segment : Plant()->GetSegments())
        {
            if (segment.m_pEntity)
                snprintf(text, sizeof(text), "%g", double(segment.m_pEntity->GetScale().m_fX));
            out += (out.empty() ? "" : " ") + std::string(segment.m_pEntity ? text : "-");
        }
        return out;
    }

    qCCurve3dGo* m_pCurve = nullptr;
    qCEntitySpawnerGo* m_pPlant = nullptr;
    qCEntitySpawnerGo* m_pLeaf = nullptr;
    int m_iGrown = 0;
};
} // namespace

// 10.5 cut by 1: ten segments. Growing fills them one by one, the tip follows the length along the
// curve, and shrinking empties them again (their entities despawned after the frame).
TEST_F(TkIvyTest, SegmentsFollowTheLengthAndTheTipRidesTheCurve)
{
    Place();
    Ivy* plant = Plant();
    EXPECT_EQ(plant->GetSegments().size(), 10u);
    EXPECT_FLOAT_EQ(plant->GetTotalLength(), 10.0f);
    EXPECT_EQ(Scales(), "- - - - - - - - - -") << "length 0: not even the first segment";
    plant->SetLength(2.5f);
    EXPECT_EQ(plant->GetGrownSegments(), 2u);
    EXPECT_EQ(Scales(), "1 1 0.5 - - - - - - -");
    EXPECT_EQ(Segments()->m_vpSpawnedEntities.GetCount(), 3u);
    const qCVec3 tip = m_pPlant->GetEntity()->GetPosition();
    EXPECT_FLOAT_EQ(tip.m_fX, 2.5f);
    EXPECT_NEAR(m_pPlant->GetEntity()->GetRotation().Rotate(qCVec3(0, 0, 1)).m_fX, 1.0f, 1e-5f) << "faces along";
    plant->SetLength(1.25f);
    EXPECT_EQ(Scales(), "1 0.25 - - - - - - - -");
    Frame();
    EXPECT_EQ(Segments()->m_vpSpawnedEntities.GetCount(), 2u) << "the third despawned";
}

// The leaf grows in over the segment after its appear length; below it, it is despawned after the
// frame, and its own spawner brings it back when the plant reaches it again. It leaves the plant
// when its links are unresolved.
TEST_F(TkIvyTest, ALinkRegistersAndGrowsInPastItsLength)
{
    Place();
    ASSERT_EQ(Plant()->GetLinks().size(), 1u) << "the plant was there first: linked at once";
    qCEntity* leaf = m_pLeaf->GetEntity();
    const u32 notifies = leaf->GetDeferredNotifyCount();
    struct Case
    {
        f32 length;
        f32 scale;
        bool spawned;
    } cases[] = {{1.0f, 0.0f, false}, {3.0f, 0.0f, false}, {3.5f, 0.5f, true}, {6.0f, 1.0f, true}, {2.0f, 0.0f, false}};
    for (const Case& c : cases)
    {
        Plant()->SetLength(c.length);
        Plant()->SetLength(c.length);
        Frame();
        EXPECT_FLOAT_EQ(leaf->GetScale().m_fX, c.scale) << c.length;
        EXPECT_EQ(m_pLeaf->GetEntity() == leaf && leaf->IsInScene(), c.spawned) << c.length;
        EXPECT_EQ(Plant()->GetLinks().size(), 1u) << c.length;
    }
    EXPECT_EQ(leaf->GetDeferredNotifyCount(), notifies + 2) << "one despawn asked for each shrink";
    // Away and back, the leaf is still the plant's.
    m_pLeaf->Despawn();
    Plant()->SetLength(5.0f);
    ASSERT_EQ(m_pLeaf->Spawn(), leaf);
    Plant()->SetLength(6.0f);
    EXPECT_FLOAT_EQ(leaf->GetScale().m_fX, 1.0f);
    qCTkEntityCpntIvyLink* link = Plant()->GetLinks()[0];
    link->UnresolveLinks();
    EXPECT_TRUE(Plant()->GetLinks().empty()) << "unresolved, it leaves the plant";
    EXPECT_EQ(link->GetController(), nullptr);
    link->ResolveLinks();
    EXPECT_EQ(Plant()->GetLinks().size(), 1u);
}

TEST_F(TkIvyTest, ALinkWaitsForItsPlant)
{
    Place(1.0f, 0.0f, true);
    ASSERT_EQ(Plant()->GetLinks().size(), 1u) << "registered when the plant's spawner spawned it";
    EXPECT_EQ(Plant()->GetLinks()[0]->GetEntity(), m_pLeaf->GetEntity());
}

// Growth by the speed per frame, retraction scaled by the factor, kept within 0 and the total.
TEST_F(TkIvyTest, TheSpeedGrowsThePlantUpToItsTotal)
{
    Place(1.0f, 25.0f);
    Frame();
    EXPECT_NEAR(Plant()->GetLength(), 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Plant()->GetLength(), 10.0f);
}

TEST_F(TkIvyTest, TheRetractFactorScalesShrinkingDownToNothing)
{
    Place(1.0f, -25.0f);
    Ivy* plant = Plant();
    plant->SetLength(0.5f);
    plant->_OnRetractModifierChanged(qCEntityValueUnionArg(0.5f));
    Frame();
    EXPECT_NEAR(plant->GetLength(), 0.25f, 1e-4f);
    Frame();
    EXPECT_EQ(plant->GetLength(), 0.0f);
    EXPECT_EQ(Scales(), "- - - - - - - - - -");
}

// Exactly at the total: the grown target once, the saved flag, the grown value; the latched plant
// ignores its speed, and activated again it comes back fully grown at once, asking the grown
// target again though it is still latched.
TEST_F(TkIvyTest, FullyGrownItLatchesSavesAndComesBackGrown)
{
    Place(1.0f, -25.0f);
    Ivy* plant = Plant();
    CTkValueLog grown, retracted;
    plant->GetValueListeners(Ivy::kGrownValueId)->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&grown));
    plant->GetValueListeners(Ivy::kRetractedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&retracted));
    plant->SetLength(10.0f);
    EXPECT_TRUE(plant->IsLatched());
    EXPECT_EQ(m_iGrown, 1);
    EXPECT_EQ(grown.Joined(), "1");
    EXPECT_EQ(retracted.Joined(), "0");
    EXPECT_EQ(Scales(), "1 1 1 1 1 1 1 1 1 1");
    Frame();
    EXPECT_EQ(plant->GetLength(), 10.0f) << "latched: the shrinking speed is ignored";
    auto* data = static_cast<qCTkEntityCpntIvyControllerPersistentData*>(plant->GetPersistentData());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->m_bGrown);
    plant->Deactivate();
    qIEntityCpnt* target = plant->GetEntity()->FindCpnt(CTkMarkCpnt::s_pMetaClass);
    target->Deactivate();
    Frame();
    EXPECT_TRUE(plant->GetSegments().empty());
    ASSERT_TRUE(plant->IsLatched());
    ASSERT_FALSE(target->IsActive());
    plant->Activate();
    EXPECT_EQ(plant->GetLength(), 10.0f);
    EXPECT_EQ(m_iGrown, 2);
    EXPECT_EQ(Scales(), "1 1 1 1 1 1 1 1 1 1");
    plant->GetValueListeners(Ivy::kGrownValueId)->Remove(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&grown));
    plant->GetValueListeners(Ivy::kRetractedValueId)
        ->Remove(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&retracted));
}

// A segment length of 0 builds nothing, says so naming the plant, and SetLength does nothing.
TEST_F(TkIvyTest, ANonPositiveSegmentLengthBuildsNoSegments)
{
    CLogCapture log;
    Place(0.0f);
    EXPECT_TRUE(Plant()->GetSegments().empty());
    Plant()->SetLength(3.0f);
    EXPECT_EQ(Plant()->GetLength(), 0.0f);
    EXPECT_TRUE(log.Contains({"Vinelle", "builds no segments"}));
}

TEST(TkIvySettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 7; ++minor)
    {
        qCTkEntityCpntIvyControllerSettings written;
        written.m_oCurve.SetPath("level:Vine"_qs);
        written.m_fReserved = 0.75f;
        written.m_oGrowthSpeed.m_oDefault.SetFloat(2.0f);
        TkPick(written.m_oSegmentSpawner, "segments");
        written.m_bLatchWhenGrown = false;
        TkPick(written.m_oGrownTarget, "grown");
        written.m_oSegmentLength.m_oDefault.SetFloat(1.5f);
        written.m_bGuidePlayer = true;
        written.m_fGuideDistanceSquared = 4.0f;
        written.m_bKeepsPersistentData = false;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntIvyControllerSettings::s_pMetaClass};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntIvyControllerSettings read;
        read.m_bKeepsPersistentData = false;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        SCOPED_TRACE(minor);
        EXPECT_EQ(read.m_oCurve.GetPath(), written.m_oCurve.GetPath());
        EXPECT_EQ(read.m_fReserved, minor >= 1 ? 0.75f : 0.5f);
        EXPECT_EQ(read.m_oGrowthSpeed.m_oDefault.GetFloat(), minor >= 1 ? 2.0f : 0.0f);
        EXPECT_EQ(read.m_oSegmentSpawner.m_oMainId.GetId() != 0, minor >= 2);
        EXPECT_EQ(read.m_bLatchWhenGrown, minor < 3);
        EXPECT_EQ(read.m_oGrownTarget.m_oMainId.GetId() != 0, minor >= 3);
        // Minors 1 to 3 kept the length as a number, which becomes the picker's default.
        EXPECT_EQ(read.m_oSegmentLength.m_oDefault.GetFloat(), minor >= 1 ? 1.5f : 1.0f);
        EXPECT_EQ(read.m_bGuidePlayer, minor >= 5);
        EXPECT_EQ(read.m_fGuideDistanceSquared, minor >= 6 ? 4.0f : 1.0f);
        EXPECT_EQ(read.m_bKeepsPersistentData, minor <= 6);
    }
}

TEST(TkIvySettings, TheLinkAndThePlantRecordRoundTrip)
{
    EnsureMetaStarted();
    qCTkEntityCpntIvyLinkSettings link;
    link.m_oPlantSpawner.SetPath("level:Plant"_qs);
    link.m_fAppearLength = 3.5f;
    qCTkEntityCpntIvyLinkSettings readLink;
    ASSERT_TRUE(LoadFromText(SaveToText(link), readLink));
    EXPECT_EQ(readLink.m_oPlantSpawner.GetPath(), link.m_oPlantSpawner.GetPath());
    EXPECT_EQ(readLink.m_fAppearLength, 3.5f);

    qCTkEntityCpntIvyControllerPersistentData data;
    data.m_bGrown = true;
    qCTkEntityCpntIvyControllerPersistentData readData;
    ASSERT_TRUE(LoadFromText(SaveToText(data), readData));
    EXPECT_TRUE(readData.m_bGrown);
    qCTkEntityCpntIvyControllerSettings settings;
    settings.FillPersistentData(readData);
    EXPECT_FALSE(readData.m_bGrown) << "a fresh record starts ungrown";
}

// Guiding: within the distance of the curve the player's controller gets the curve's direction.
TEST_F(TkIvyTest, NearTheLineThePlayerIsGuidedAlongIt)
{
    auto* hero = new qCEntitySpawnerGo;
    hero->SetName("Hero"_qs);
    auto* controller = new qCTkEntityCpntCharacterControllerSettings;
    controller->m_bInitiallyActive = true;
    hero->GetSettings().AddCpntSettings(controller);
    Add(hero);
    Place();
    auto* settings = static_cast<qCTkEntityCpntIvyControllerSettings*>(Plant()->GetSettings());
    settings->m_bGuidePlayer = true;
    auto* player = static_cast<qCTkEntityCpntCharacterController*>(
        hero->GetEntity()->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    ASSERT_TRUE(player && player->IsActive());
    hero->GetEntity()->SetPosition(qCVec3(4.0f, 1.5f, 0.0f), "test");
    Frame();
    EXPECT_EQ(player->GetIvyDirection().GetNorm(), 0.0f) << "too far";
    hero->GetEntity()->SetPosition(qCVec3(4.0f, 0.5f, 0.0f), "test");
    Frame();
    EXPECT_NEAR(player->GetIvyDirection().m_fX, 1.0f, 1e-5f);
}
