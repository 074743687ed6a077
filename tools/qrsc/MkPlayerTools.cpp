// The sample player's tools: the vacuum and the weapon with a nearby traverser each (aspirables for
// the suction, targetables for the aim), the spray and vacuuming states on the top-body machine, and
// the bullet the weapon sprays. The dummy target beside the aspirable prop carries a sensor of its
// own group that only the bullets meet: a bullet inside it hits the target once through its damage.
// Lines: "Sample player: spray hit the target" from the target's hittable, "Sample player: vacuum
// caught the prop" and "... shot the prop" from the vacuum.
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/LookAt.h"
#include "entity/gameplay/SimpleMove.h"
#include "game/player/TkBullet.h"
#include "game/player/TkNearbyTraverser.h"
#include "game/player/TkVacuum.h"
#include "game/player/TkWeapon.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkVacuumingState.h"
#include "game_framework/GameLevel.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "SampleEntities.h"

void AddPlayerTools(qCGameLevel& level, qCEntitySettings& player);
void AddPlayerTargetSensor(qCEntitySettings& target);

namespace
{
constexpr u64 kSprayGroup = u64(1) << 18;
constexpr u64 kTargetGroup = u64(1) << 19;
constexpr const char* kBulletName = "Sample player bullet";

void AddBullet(qCGameLevel& level)
{
    auto* go = new qCEntitySettingsGo();
    go->SetName(qCTStringRef<qChar>(kBulletName));
    level.AddGameObject(go);
    qCEntitySettings& bullet = go->GetSettings();
    auto* flight = AddCpnt<qCTkEntityCpntBulletSettings>(bullet, "Bullet", true);
    // Far enough to reach a target 4 m away, level and short-lived.
    flight->m_fDamping = 0.2f;
    flight->m_fVerticalAcceleration = 0.0f;
    flight->m_fLifeMin = 1.5f;
    flight->m_fLifeMax = 1.5f;
    auto* volume = AddCpnt<qCEntityCpntCollisionVolumeSettings>(bullet, "Volume", true);
    volume->m_oShape = qCExtentUnion(qCVec3(0.1f, 0.1f, 0.1f));
    volume->m_bKinematic = true;
    volume->m_oFilter = qCPhysicFilter(-1, kSprayGroup, kTargetGroup);
}
} // namespace

void AddPlayerTargetSensor(qCEntitySettings& target)
{
    auto* sensor = AddCpnt<qCEntityCpntCollisionVolumeSettings>(target, "Sensor", true);
    sensor->m_bDetection = true;
    sensor->m_oShape = qCExtentUnion(qCVec3(0.5f, 1.0f, 0.5f));
    sensor->m_oFilter = qCPhysicFilter(-1, kTargetGroup, kSprayGroup);
    auto* detector = AddCpnt<qCEntityCpntCollisionVolumeDetectorSettings>(target, "Detect", true);
    Pick(detector->m_oCollisionVolume, "Sensor");
    Pick(detector->m_oTarget, "Damage");
    AddCpnt<qCEntityCpntBasicDamageSettings>(target, "Damage", false)->m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
}

void AddPlayerTools(qCGameLevel& level, qCEntitySettings& player)
{
    AddBullet(level);
    // The tools aim along the entity's forward axis: the entity turns to the walk's heading.
    auto* facing = AddCpnt<qCEntityCpntLookAtSettings>(player, "Facing", true);
    facing->m_oDirectionPicker.SetSource("Move"_qs, i32(qCEntityCpntSimpleMove::kHeadingValueId));
    facing->m_oInstantPicker.m_oDefault.SetBool(true);
    auto* suction = AddCpnt<qCTkEntityCpntNearbyTraverserSettings>(player, "SuctionTraverser", true);
    suction->m_eKind = qCTkEntityCpntNearbyTraverserSettings::Kind_Aspirable;
    // Wide enough to take the prop beside the target in.
    suction->m_fHalfAngle = 0.8f;
    auto* aim = AddCpnt<qCTkEntityCpntNearbyTraverserSettings>(player, "AimTraverser", true);
    aim->m_eKind = qCTkEntityCpntNearbyTraverserSettings::Kind_Targetable;

    AddLogCpnt(player, "VacuumCaught", "Sample player: vacuum caught the prop");
    AddLogCpnt(player, "VacuumShot", "Sample player: vacuum shot the prop");
    auto* vacuum = AddCpnt<qCTkEntityCpntVacuumSettings>(player, "Vacuum", false);
    vacuum->m_fSuctionRange = 5.0f;
    Pick(vacuum->m_oSuctionTraverserPicker, "SuctionTraverser");
    Pick(vacuum->m_oTargetTraverserPicker, "AimTraverser");
    Pick(vacuum->m_oCatchCpntPicker, "VacuumCaught");
    Pick(vacuum->m_oShootCpntPicker, "VacuumShot");

    auto* weapon = AddCpnt<qCTkEntityCpntWeaponSettings>(player, "Weapon", false);
    weapon->m_oBulletSettings.SetPath(qCTStringRef<qChar>(kBulletName));
    weapon->m_fFireRate = 8.0f;
    weapon->m_oSpreadValuePicker.m_oDefault.SetFloat(0.02f);
    Pick(weapon->m_oAimTraverserPicker, "AimTraverser");
    Pick(weapon->m_oAssistAimTraverserPicker, "AimTraverser");

    auto* vacuuming = AddCpnt<qCTkEntityCpntEnhancedStateVacuumingSettings>(player, "Vacuuming", false);
    vacuuming->m_iFlagIndex = 0;
    Pick(vacuuming->m_oVacuumPicker, "Vacuum");
    Pick(vacuuming->m_oSprayStatePicker, "Spray");
    auto* spray = AddCpnt<qCTkEntityCpntEnhancedStateSpraySettings>(player, "Spray", false);
    spray->m_iFlagIndex = 1;
    Pick(spray->m_oAbilitiesManagerPicker, "Abilities");
    Pick(spray->m_oAbilityPicker, "Weapon");

    // Vacuuming first: a push with items stored wins over the fire press on the same button; a
    // vacuuming state may cut a spray, nothing cuts the vacuuming.
    auto* top = AddCpnt<qCEntityCpntEnhancedStateMachineSettings>(player, "Top", true);
    Pick(*top->m_vStates.AppendDefault(), "Vacuuming");
    Pick(*top->m_vStates.AppendDefault(), "Spray");
    top->m_oMatrix.AddFlag();
    top->m_oMatrix.m_vFlags[0].m_uAllowedMask = 0u;
    top->m_oMatrix.m_vFlags[1].m_uAllowedMask = 1u << 0;
}
