// The base controller and the villager controller in the game's scene: the body of the character
// type spawned, replaced and forgotten when others despawn it, the camera fade, the output values,
// the turn measure, the gravity hold, and the stored layouts.
#include "TkVillageTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterPhysic.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"

#include <cmath>

namespace
{
class TkPnjControllerTest : public TkVillageFixture
{
};
} // namespace

// Activation spawns the body of the type; a new type replaces it at once, the same type does
// nothing; without a body a new type is only stored and the next update spawns it; a body
// despawned by others is forgotten and spawned again.
TEST_F(TkPnjControllerTest, TheBodyFollowsTheCharacterType)
{
    AddVillager("Villager", qCVec3(1.0f, 0.0f, 2.0f));
    AddVillager("Asleep", qCVec3(0.0f, 0.0f, 0.0f), false);
    Start();
    qCTkEntityCpntPnjController* pnj = Pnj("Villager");
    ASSERT_NE(pnj, nullptr);
    EXPECT_EQ(BodyOf(pnj), "Body14");
    EXPECT_EQ(pnj->GetVisualEntity()->GetPosition().m_fZ, 2.0f) << "spawned at the controller";
    qCEntity* first = pnj->GetVisualEntity();
    pnj->SetCharacterType(14);
    EXPECT_EQ(pnj->GetVisualEntity(), first) << "the same type keeps its body";
    pnj->SetCharacterType(4);
    EXPECT_EQ(BodyOf(pnj), "Body4");
    EXPECT_EQ(pnj->GetCharacterType(), 4u);

    // Deactivated: no body; activated again: a body from the pool.
    pnj->Deactivate();
    EXPECT_EQ(pnj->GetVisualEntity(), nullptr);
    EXPECT_FALSE(first->IsSpawned());
    pnj->SetCharacterType(14);
    EXPECT_EQ(pnj->GetVisualEntity(), nullptr) << "only stored";
    pnj->Activate();
    EXPECT_EQ(BodyOf(pnj), "Body14");

    // Despawned by someone else: forgotten without despawning, then spawned again by the update.
    qCEntity* body = pnj->GetVisualEntity();
    ASSERT_NE(body->GetSpawner(), nullptr);
    body->GetSpawner()->RequestDespawn(body, true);
    EXPECT_EQ(pnj->GetVisualEntity(), nullptr);
    Step(0.02f);
    EXPECT_EQ(BodyOf(pnj), "Body14");
    EXPECT_EQ(Pnj("Asleep")->GetVisualEntity(), nullptr) << "inactive: no body";

    // Releasing the links leaves the body to the deactivation.
    body = pnj->GetVisualEntity();
    pnj->UnresolveLinks();
    EXPECT_EQ(pnj->GetVisualEntity(), body);
    EXPECT_TRUE(body->IsSpawned());
    pnj->ResolveLinks();
    pnj->Deactivate();
    EXPECT_FALSE(body->IsSpawned());
}

// Inside 1.8 the body is fully faded at once; between 1.8 and 2.0 the fade grows over 0.5 s;
// beyond 2.0 it recedes over 0.5 s.
TEST_F(TkPnjControllerTest, TheCameraFadesTheBodyNearby)
{
    AddVillager("Villager", qCVec3(0.0f, 0.0f, 0.0f));
    Start();
    qCTkEntityCpntPnjController* pnj = Pnj("Villager");
    ASSERT_NE(pnj, nullptr);
    auto* cameras = FindSceneContextOfKind<qCCameraSceneContext>(&Scene());
    ASSERT_NE(cameras, nullptr);
    qCCamera camera;
    cameras->SetOutputCamera(&camera);
    struct Case
    {
        f32 m_fDistance, m_fDt, m_fFade;
    } cases[] = {{1.0f, 0.1f, 0.5f},  {2.5f, 0.1f, 0.4f},  {2.5f, 0.3f, 0.1f}, {2.5f, 0.3f, 0.0f},
                 {1.9f, 0.25f, 0.25f}, {1.9f, 0.25f, 0.5f}, {1.9f, 0.1f, 0.5f}, {3.0f, 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        camera.SetEye(qCVec3(0.0f, 0.0f, c.m_fDistance));
        qSTime time;
        time.Advance(c.m_fDt);
        pnj->PostUpdate(time);
        EXPECT_NEAR(pnj->GetCameraFade(), c.m_fFade, 1e-5f) << c.m_fDistance;
    }
    cameras->SetOutputCamera(nullptr);
}

// Activation publishes speed 5 (not stored), the position and the facing; the direction loses its
// height unnormalised; a teleport publishes the new place; the turn measure and the gravity hold.
TEST_F(TkPnjControllerTest, OutputsTurnMeasureAndGravityHold)
{
    AddVillager("Villager", qCVec3(3.0f, 0.0f, 4.0f), false);
    auto* machine = new qCEntityCpntEnhancedStateMachineSettings();
    TkName(*machine, "main");
    auto* physic = new qCTkEntityCpntCharacterPhysicSettings();
    TkName(*physic, "physic");
    auto& owner = m_oLevel.FindGo<qCEntitySpawnerGo>("Villager"_qs)->GetSettings();
    owner.AddCpntSettings(machine);
    owner.AddCpntSettings(physic);
    Start();
    qCTkEntityCpntPnjController* pnj = Pnj("Villager");
    ASSERT_NE(pnj, nullptr);
    EXPECT_NE(pnj->GetMainStateMachine(), nullptr) << "an empty main picker takes the first machine";
    EXPECT_EQ(pnj->GetSecondStateMachine(), nullptr) << "an empty top-body picker takes none";
    ASSERT_NE(pnj->GetCharacterPhysic(), nullptr);
    CTkValueLog speed, target, direction;
    pnj->GetValueListeners(qCTkEntityCpntPnjController::kSpeedValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&speed));
    pnj->GetValueListeners(qCTkEntityCpntPnjController::kTargetPositionValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&target));
    pnj->GetValueListeners(qCTkEntityCpntPnjController::kTargetDirectionValueId)
        ->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&direction));
    pnj->Activate();
    EXPECT_EQ(speed.Joined(), "5");
    EXPECT_EQ(pnj->GetSpeed(), 0.0f);
    ASSERT_EQ(target.m_vValues.size(), 1u);
    EXPECT_EQ(target.m_vValues[0].substr(0, 3), "(3 ") << "the entity's position";
    EXPECT_EQ(target.m_vValues[0].substr(target.m_vValues[0].size() - 3), " 4)");
    EXPECT_EQ(direction.Joined(), "(0 0 1)");
    pnj->SetTargetDirection(qCVec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(direction.m_vValues.back(), "(1 0 0)");
    const f32 half = 0.5f * 3.14159265f;
    pnj->GetEntity()->Teleport(qCVec3(7.0f, 0.0f, 0.0f),
                               qCQuaternion(0.0f, std::sin(half / 2.0f), 0.0f, std::cos(half / 2.0f)));
    EXPECT_EQ(target.m_vValues.back(), "(7 0 0)");
    EXPECT_EQ(direction.m_vValues.back().substr(0, 2), "(1") << direction.m_vValues.back();

    // Turning by 0.1 rad in 0.1 s: 1 rad/s; a step of 0 keeps the measure.
    qSTime time;
    time.Advance(0.1f);
    pnj->PostUpdate(time);
    pnj->GetEntity()->SetRotation(qCQuaternion(0.0f, std::sin((half + 0.1f) / 2.0f), 0.0f,
                                               std::cos((half + 0.1f) / 2.0f)));
    pnj->PostUpdate(time);
    EXPECT_NEAR(pnj->GetAngularSpeed(), 1.0f, 1e-3f);
    EXPECT_TRUE(pnj->IsTurning());
    time.Advance(0.0f);
    pnj->PostUpdate(time);
    EXPECT_NEAR(pnj->GetAngularSpeed(), 1.0f, 1e-3f);
    time.Advance(0.1f);
    pnj->PostUpdate(time);
    EXPECT_FALSE(pnj->IsTurning()) << "standing still";

    // Over ground and held on a spot: gravity off until released; no ground adds a hold of its own.
    qCTkEntityCpntCharacterPhysic* body = pnj->GetCharacterPhysic();
    body->m_fGroundDistance = 0.5f;
    pnj->PostUpdate(time);
    EXPECT_TRUE(body->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    pnj->ChangeHold(false);
    EXPECT_FALSE(body->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    pnj->ChangeHold(true);
    EXPECT_TRUE(body->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    body->m_fGroundDistance = qCTkEntityCpntCharacterPhysic::kNoDistance;
    pnj->PostUpdate(time);
    EXPECT_EQ(pnj->GetHoldCount(), 1);
    EXPECT_FALSE(body->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    body->m_fGroundDistance = 0.2f;
    pnj->PostUpdate(time);
    EXPECT_EQ(pnj->GetHoldCount(), 0);
    EXPECT_TRUE(body->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    // The scene lists its active villagers.
    EXPECT_EQ(Scene().GetPnjControllers().GetCount(), 1u);
    pnj->Deactivate();
    EXPECT_EQ(Scene().GetPnjControllers().GetCount(), 0u);
    // Its teleport listener stays, joined once however often it is activated.
    size_t published = target.m_vValues.size();
    pnj->GetEntity()->Teleport(qCVec3(1.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(target.m_vValues.size(), published + 1) << "an inactive villager's target follows a teleport";
    pnj->Activate();
    published = target.m_vValues.size();
    pnj->GetEntity()->Teleport(qCVec3(2.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(target.m_vValues.size(), published + 1);
    pnj->Deactivate();
}

// Base controller layouts 1.0 to 1.4 and the villager settings read back; a type above 19 fails.
TEST(TkPnjControllerSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntPnjControllerSettings written;
        written.m_eCharacterType = 7;
        written.m_oContaminatedValuePicker.m_oDefault.SetBool(true);
        TkPick(written.m_oLinkedCpntPicker, "linked");
        written.m_fCameraHideDistance = 1.0f;
        written.m_fCameraFadeTime = 0.25f;
        written.m_fCameraFadeDistance = 3.0f;
        TkPick(written.m_oMainStateMachine, "main");
        TkPick(written.m_oTopBodyStateMachine, "top");
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntBaseControllerSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntPnjControllerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_eCharacterType, minor >= 1 ? 7u : 14u);
        EXPECT_EQ(read.m_oContaminatedValuePicker.m_oDefault.GetBool(), minor >= 2);
        EXPECT_EQ(read.m_oLinkedCpntPicker.m_oMainId.GetNameString(), minor >= 3 ? "linked"_qs : ""_qs);
        EXPECT_EQ(read.m_fCameraHideDistance, minor >= 4 ? 1.0f : 1.8f);
        EXPECT_EQ(read.m_fCameraFadeTime, minor >= 4 ? 0.25f : 0.5f);
        EXPECT_EQ(read.m_fCameraFadeDistance, minor >= 4 ? 3.0f : 2.0f);
        EXPECT_EQ(read.m_oMainStateMachine.m_oMainId.GetNameString(), "main"_qs);
        EXPECT_EQ(read.m_oTopBodyStateMachine.m_oMainId.GetNameString(), "top"_qs);
        EXPECT_TRUE(read.m_oMainStateMachine.m_bAcceptAny);
        EXPECT_FALSE(read.m_oTopBodyStateMachine.m_bAcceptAny);
    }
    qCTkEntityCpntPnjControllerSettings bad;
    bad.m_eCharacterType = 20;
    qCTkEntityCpntPnjControllerSettings read;
    EXPECT_FALSE(LoadFromText(SaveToText(bad), read)) << "a character type above 19";
}
