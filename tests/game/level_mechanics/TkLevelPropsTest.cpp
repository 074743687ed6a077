// Soft checkpoints and vibrations in the game's scene: the respawn point from a dummy or the
// entity, the last activated one winning; timed and continuous vibrations, the strength following
// a value, a finished pulse not restarted, a pad beyond the two assignments starting nothing; the
// ray probe mode of a character physic while active; the stored layouts.
#include "TkVillageTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkInputSceneContext.h"
#include "game/level_mechanics/TkActivatePhysicRaycast.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/level_mechanics/TkSoftCheckpoint.h"
#include "game_objects/DummyGo.h"
#include "meta/MetaTestSupport.h"

namespace
{
class TkLevelPropsTest : public TkVillageFixture
{
protected:
    template <class T>
    T* AddProp(const char* name, const qCVec3& position)
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName(qCTStringRef<qChar>(name));
        spawner->SetPosition(position);
        auto* settings = new T();
        TkName(*settings, "prop");
        spawner->GetSettings().AddCpntSettings(settings);
        m_oLevel.AddGameObject(spawner);
        return settings;
    }
    qIEntityCpnt* Prop(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>("prop")).GetId();
        return Entity(name)->FindCpntByName(&id);
    }
    qCTkInputSceneContext& Input() { return *Scene().GetInputSceneContext(); }
};
} // namespace

// Without a dummy the entity's transform at activation; with one the dummy's; the last activation
// wins, with the name of the spawner.
TEST_F(TkLevelPropsTest, SoftCheckpointsRecordTheirRespawnPoint)
{
    auto* dummy = new qCDummyGo();
    dummy->SetName("Respawn"_qs);
    dummy->SetPosition(qCVec3(4.0f, 5.0f, 6.0f));
    m_oLevel.AddGameObject(dummy);
    AddProp<qCTkEntityCpntSoftCheckpointSettings>("Plain", qCVec3(1.0f, 0.0f, 0.0f));
    AddProp<qCTkEntityCpntSoftCheckpointSettings>("Dummied", qCVec3(-1.0f, 0.0f, 0.0f))
        ->m_oRespawnPoint.SetPath("level:Respawn"_qs);
    Start();
    Entity("Plain")->SetPosition(qCVec3(2.0f, 0.0f, 3.0f), "test");
    Prop("Plain")->Activate();
    EXPECT_EQ(Scene().GetSoftCheckpointPosition().m_fZ, 3.0f) << "the entity where it is now";
    EXPECT_EQ(Scene().GetSoftCheckpointName(), "Plain"_qs);
    Prop("Dummied")->Activate();
    EXPECT_EQ(Scene().GetSoftCheckpointPosition().m_fY, 5.0f);
    EXPECT_EQ(Scene().GetSoftCheckpointName(), "Dummied"_qs);
    Prop("Dummied")->Deactivate();
    EXPECT_EQ(Scene().GetSoftCheckpointName(), "Dummied"_qs) << "deactivation changes nothing";
}

// A one-shot vibration is a pulse of its duration that outlives the component; a continuous one
// lasts until deactivation and follows its strength; a finished pulse is not restarted by a new
// strength; pad 2 starts nothing.
TEST_F(TkLevelPropsTest, VibrationsPulseOrLastWhileActive)
{
    auto* pulse = AddProp<qCTkEntityCpntVibrationSettings>("Pulse", qCVec3(0.0f, 0.0f, 0.0f));
    pulse->m_bAutoDeactivate = true;
    pulse->m_oDuration.m_oDefault.SetFloat(0.1f);
    AddProp<qCTkEntityCpntVibrationSettings>("Hum", qCVec3(0.0f, 0.0f, 0.0f))->m_iMotorSelector = 0x102;
    AddProp<qCTkEntityCpntVibrationSettings>("Nowhere", qCVec3(0.0f, 0.0f, 0.0f))->m_iPad = 2;
    Start();
    auto* hum = static_cast<qCTkEntityCpntVibration*>(Prop("Hum"));
    auto* beat = static_cast<qCTkEntityCpntVibration*>(Prop("Pulse"));
    const u32 before = Input().GetVibrationCount();
    beat->Activate();
    EXPECT_FALSE(beat->IsActive()) << "one-shot";
    ASSERT_NE(beat->GetRequest(), nullptr);
    EXPECT_EQ(beat->GetRequest()->m_fDuration, 0.1f);
    EXPECT_EQ(beat->GetRequest()->m_fIntensity, 1.0f);
    EXPECT_EQ(beat->GetRequest()->m_uMotor, 0u);
    for (int i = 0; i < 10; ++i)
        Step(0.02f);
    EXPECT_EQ(beat->GetRequest(), nullptr) << "the pulse ended";
    beat->OnIntensityChanged(qCEntityValueUnion(0.5f));
    EXPECT_EQ(Input().GetVibrationCount(), before) << "not restarted";

    hum->Activate();
    ASSERT_NE(hum->GetRequest(), nullptr);
    EXPECT_EQ(hum->GetRequest()->m_fDuration, -1.0f) << "until stopped";
    EXPECT_EQ(hum->GetRequest()->m_uMotor, 2u) << "the low byte";
    hum->OnIntensityChanged(qCEntityValueUnion(0.25f));
    EXPECT_EQ(hum->GetRequest()->m_fIntensity, 0.25f);
    for (int i = 0; i < 10; ++i)
        Step(0.02f);
    EXPECT_NE(hum->GetRequest(), nullptr);
    hum->Deactivate();
    EXPECT_EQ(hum->GetRequest(), nullptr);
    EXPECT_EQ(Input().GetVibrationCount(), before);
    Prop("Nowhere")->Activate();
    EXPECT_EQ(Input().GetVibrationCount(), before);
}

// Vibration layouts 1.0 to 1.3 (the old fixed strength and duration become the pickers' defaults)
// and the soft checkpoint's read back.
TEST(TkLevelPropsSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntVibrationSettings written;
        written.m_iMotorSelector = 1;
        written.m_iPad = 1;
        written.m_oIntensity.m_oDefault.SetFloat(0.5f);
        written.m_oDuration.m_oDefault.SetFloat(2.0f);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntVibrationSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntVibrationSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_iMotorSelector, 1);
        EXPECT_EQ(read.m_iPad, minor >= 2 ? 1 : 0);
        EXPECT_EQ(read.m_oIntensity.m_oDefault.GetFloat(), 0.5f);
        EXPECT_EQ(read.m_oDuration.m_oDefault.GetFloat(), minor >= 1 ? 2.0f : 1.0f);
    }
    qCTkEntityCpntSoftCheckpointSettings soft;
    soft.m_oRespawnPoint.SetPath("level:Respawn"_qs);
    qCTkEntityCpntSoftCheckpointSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(soft), read));
    EXPECT_EQ(read.m_oRespawnPoint.GetPath(), "level:Respawn"_qs);
}

// The ray probe mode is on exactly while the component is active; distances of 0.05 or less
// become 0.05; without a character physic nothing happens.
TEST_F(TkLevelPropsTest, ThePhysicRaycastModeFollowsTheComponent)
{
    struct Case
    {
        f32 m_fFirst, m_fSecond, m_fWantFirst, m_fWantSecond;
        bool m_bExtended;
    } cases[] = {{0.0f, 0.0f, 0.05f, 0.05f, false}, {0.05f, -1.0f, 0.05f, 0.05f, true}, {0.06f, 2.0f, 0.06f, 2.0f, false}};
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "Probe" + std::to_string(index++);
        auto* raycast = AddProp<qCTkEntityCpntActivatePhysicRaycastSettings>(name.c_str(), qCVec3(0.0f, 0.0f, 0.0f));
        raycast->m_oFirstDistance.m_oDefault.SetFloat(c.m_fFirst);
        raycast->m_oSecondDistance.m_oDefault.SetFloat(c.m_fSecond);
        raycast->m_oExtendedProbe.m_oDefault.SetBool(c.m_bExtended);
        TkPick(raycast->m_oCharacterPhysic, "physic");
        auto* physic = new qCTkEntityCpntCharacterPhysicSettings();
        TkName(*physic, "physic");
        m_oLevel.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name.c_str()))->GetSettings().AddCpntSettings(physic);
    }
    AddProp<qCTkEntityCpntActivatePhysicRaycastSettings>("Alone", qCVec3(0.0f, 0.0f, 0.0f));
    Start();
    for (int i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        auto* probe = static_cast<qCTkEntityCpntActivatePhysicRaycast*>(Prop(("Probe" + std::to_string(i)).c_str()));
        qCTkEntityCpntCharacterPhysic* physic = probe->GetTarget();
        ASSERT_NE(physic, nullptr);
        probe->Activate();
        EXPECT_TRUE(physic->IsWallKeepDistanceOn());
        EXPECT_FLOAT_EQ(physic->GetWallKeepDistance(), c.m_fWantFirst) << i;
        EXPECT_FLOAT_EQ(physic->GetWallKeepSecondDistance(), c.m_fWantSecond) << i;
        EXPECT_EQ(physic->IsWallKeepSecondPassOn(), c.m_bExtended);
        probe->Deactivate();
        EXPECT_FALSE(physic->IsWallKeepDistanceOn());
        EXPECT_EQ(physic->GetWallKeepDistance(), 0.05f);
        EXPECT_EQ(physic->GetWallKeepSecondDistance(), 0.05f);
        EXPECT_FALSE(physic->IsWallKeepSecondPassOn());
    }
    auto* alone = static_cast<qCTkEntityCpntActivatePhysicRaycast*>(Prop("Alone"));
    EXPECT_EQ(alone->GetTarget(), nullptr);
    alone->Activate();
    EXPECT_TRUE(alone->IsActive());
}
