// The sample player's tools: the vacuum and the weapon with a nearby traverser each (aspirables for
// the suction, targetables for the aim), the spray and vacuuming states on the top-body machine, and
// the bullet the weapon sprays. The dummy target beside the aspirable prop carries a sensor of its
// own group that only the bullets meet: a bullet inside it hits the target once through its damage.
// Lines: "Sample player: spray hit the target" from the target's hittable, "Sample player: vacuum
// caught the prop" and "... shot the prop" from the vacuum.
// What the tools show: both muzzles sit at chest height in front of the body; the spray's bullets
// are light blue drops, a hit splashes light blue on the target, and while the vacuum sucks, light
// blue motes stream from in front of the muzzle into it.
#include "effects/EntityCpntFx.h"
#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/ParticleRenderer.h"
#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/VFxSettingsGo.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntGameCall.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/LookAt.h"
#include "entity/gameplay/SimpleMove.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game/player/TkBullet.h"
#include "game/player/TkNearbyTraverser.h"
#include "game/player/TkVacuum.h"
#include "game/player/TkWeapon.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkVacuumingState.h"
#include "game_framework/GameLevel.h"
#include "game/hud/TkHud.h"
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "SampleEntities.h"
#include "SampleUi.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

#include <string>

void AddPlayerTools(qCGameLevel& level, qCEntitySettings& player);
void AddPlayerTargetSensor(qCEntitySettings& target);
// The splash a hit shows on the target: the hit's component starts it.
void AddPlayerTargetSplash(qCGameLevel& level, qCEntitySettings& target, qIEntityCpntSettings& onHit);

namespace
{
constexpr u64 kSprayGroup = u64(1) << 18;
constexpr u64 kTargetGroup = u64(1) << 19;
constexpr const char* kBulletName = "Sample player bullet";
// The spray's light blue (as the drops' flat material).
const qCColor kSprayColour(0.4f, 0.8f, 1.0f, 1.0f);

// Where both tools' muzzles are, in the player entity's frame (it faces +z): in front of the chest.
const qCVec3 kMuzzle(0.0f, 1.0f, 0.45f);

template <class T>
T* NewEffectSettings()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// A VFX settings object of one particle entry, soft light blue billboards, for the whole of its
// timeline; its emitter is the caller's to fill.
qC3dParticleEmitterSettings& AddToolVfx(qCGameLevel& level, const char* name, f32 timeline, bool loop, u32 seed)
{
    auto* settingsGo = new qCVFxSettingsGo;
    settingsGo->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(settingsGo);
    qCScheduledVfxSettings& settings = settingsGo->GetSettings();
    settings.m_oCine.m_fDuration = timeline;
    settings.m_bLoop = loop;
    auto* particles = NewEffectSettings<qCVisualEffectParticleSetting>();
    particles->m_sName = "Particles"_qs;
    qC3dParticleEffectSetting& effect = particles->m_oEffectSetting;
    effect.m_uRandomSeed = seed;
    auto* billboard = NewEffectSettings<qI3dBillboardParticleRendererSettings>();
    billboard->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    effect.m_oRenderers.AddSettings(billboard);
    auto* emitter = NewEffectSettings<qC3dParticleEmitterSettings>();
    emitter->m_oColor = qCColorValueCompute::MakeWhite();
    emitter->m_oColor.m_oInterval.m_cMin = kSprayColour;
    emitter->m_oColor.m_oInterval.m_cMax = kSprayColour;
    effect.m_oEmitters.AddSettings(emitter);
    settings.m_oSetting.AddSettings(particles);
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "Particles"_qs;
    bloc->m_fStartTime = 0.0f;
    bloc->SetDuration(timeline);
    settings.m_oCine.AddBloc(bloc);
    return *emitter;
}

// The entity's effect component playing one VFX settings object at an offset of the entity.
void AddFx(qCEntitySettings& entity, const char* name, const char* vfx, const qCVec3& at)
{
    auto* fx = AddCpnt<qCEntityCpntFxSettings>(entity, name, false);
    qCEntityCpntFxSetup* setup = fx->AddSetup();
    setup->m_oEffect.SetPath(qCTStringRef<qChar>((std::string("level:") + vfx).c_str()));
    OffsetLocator(setup->m_oLocator, at);
}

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
    // A drop of the spray.
    auto* drop = AddCpnt<qCEntityCpnt3dGraphicObjectSettings>(bullet, "Drop", true);
    drop->m_fUniformScale = 0.15f;
    qC3dGraphicObjectSettings entry;
    entry.m_oGeometry.Set("Meshes"_qs, "Sphere.ogeo"_qs);
    entry.m_vrMaterialRef.AppendDefault()->Set("Materials"_qs, "SampleSprayDrop.mat.ot"_qs);
    drop->m_oProfile.SetAll(entry);
}

// The hit's splash on the target: a burst of drops thrown up and out, gone within a second.
void AddSplashVfx(qCGameLevel& level)
{
    qC3dParticleEmitterSettings& emitter = AddToolVfx(level, "SampleSprayHitVfx", 1.0f, false, 171);
    emitter.m_eShapeType = EmitterShape_Box;
    emitter.m_oBox = qCBox3(-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f);
    emitter.m_uEmissionBurst = 24;
    emitter.m_fEmissionRate = 0.0f;
    emitter.m_v2LifeTime = qCVec2(0.6f, 0.9f);
    emitter.m_v3SpeedMean = qCVec3(0.0f, 1.5f, 0.0f);
    emitter.m_v3SpeedBias = qCVec3(1.5f, 1.0f, 1.5f);
    emitter.m_v2Size = qCVec2(0.25f, 0.4f);
}

// The suction: motes appear in a box 0.8 to 2 m ahead of the muzzle and rush into it.
void AddSuctionVfx(qCGameLevel& level)
{
    qC3dParticleEmitterSettings& emitter = AddToolVfx(level, "SampleSuctionVfx", 1.0f, true, 172);
    emitter.m_eShapeType = EmitterShape_Box;
    emitter.m_oBox = qCBox3(-0.5f, -0.4f, 0.8f, 0.5f, 0.4f, 2.0f);
    emitter.m_uEmissionBurst = 8;
    emitter.m_fEmissionRate = 40.0f;
    emitter.m_v2LifeTime = qCVec2(0.35f, 0.35f);
    emitter.m_v3SpeedMean = qCVec3(0.0f, 0.0f, -4.0f);
    emitter.m_v3SpeedBias = qCVec3(0.3f, 0.3f, 0.5f);
    emitter.m_v2Size = qCVec2(0.15f, 0.25f);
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
    auto* damage = AddCpnt<qCEntityCpntBasicDamageSettings>(target, "Damage", false);
    damage->m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
    // On while the spray touches (the detector asks every step): one hit a touch.
    damage->m_bAutoDeactivate = false;
}

void AddPlayerTargetSplash(qCGameLevel& level, qCEntitySettings& target, qIEntityCpntSettings& onHit)
{
    AddSplashVfx(level);
    AddFx(target, "HitFx", "SampleSprayHitVfx", qCVec3(0.0f, 0.3f, 0.0f));
    Pick(onHit.m_aoLinkedCpnts[0], "HitFx");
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
    OffsetLocator(vacuum->m_oLocator, kMuzzle);
    Pick(vacuum->m_oSuctionTraverserPicker, "SuctionTraverser");
    Pick(vacuum->m_oTargetTraverserPicker, "AimTraverser");
    Pick(vacuum->m_oCatchCpntPicker, "VacuumCaught");
    Pick(vacuum->m_oShootCpntPicker, "VacuumShot");
    // The vacuum's own screen in the HUD layer, at the bottom right: its inventory counter.
    auto* vacuumUi = AddCpnt<qCEntityCpntGameUiSettings>(player, "VacuumUi", true);
    vacuumUi->m_iLayerId = i32(qCTkHud::kHudLayerId);
    vacuumUi->m_bFollowLocator = false;
    vacuumUi->m_oRootDesc.m_sName = qCTString<>("VACUUM_UI");
    vacuumUi->m_oRootDesc.m_fPositionX = 0.9f;
    vacuumUi->m_oRootDesc.m_fPositionY = 0.9f;
    vacuumUi->m_oRootDesc.m_fSizeX = 0.15f;
    vacuumUi->m_oRootDesc.m_fSizeY = 0.08f;
    auto* counter = new qC2dLabelDesc();
    counter->m_sName = qCTString<>(qCTkEntityCpntVacuum::kCounterLabelName);
    counter->m_fPositionX = counter->m_fPositionY = 0.5f;
    counter->m_fSizeX = counter->m_fSizeY = 1.0f;
    counter->m_oStyle.m_oFont = UiRef("MenuFont.fnt");
    counter->m_oStyle.m_fRelativeHeight = 0.035f;
    vacuumUi->m_oRootDesc.AddChild(counter);
    Pick(vacuum->m_oGameUiPicker, "VacuumUi");

    auto* weapon = AddCpnt<qCTkEntityCpntWeaponSettings>(player, "Weapon", false);
    weapon->m_oBulletSettings.SetPath(qCTStringRef<qChar>(kBulletName));
    weapon->m_fFireRate = 8.0f;
    OffsetLocator(weapon->m_oLocator, kMuzzle);
    weapon->m_oSpreadValuePicker.m_oDefault.SetFloat(0.02f);
    Pick(weapon->m_oAimTraverserPicker, "AimTraverser");
    Pick(weapon->m_oAssistAimTraverserPicker, "AimTraverser");

    auto* vacuuming = AddCpnt<qCTkEntityCpntEnhancedStateVacuumingSettings>(player, "Vacuuming", false);
    vacuuming->m_iFlagIndex = 0;
    Pick(vacuuming->m_oVacuumPicker, "Vacuum");
    Pick(vacuuming->m_oSprayStatePicker, "Spray");
    AddSuctionVfx(level);
    AddFx(player, "SuctionFx", "SampleSuctionVfx", kMuzzle);
    Pick(vacuuming->m_oSuctionCpntPicker, "SuctionFx");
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
