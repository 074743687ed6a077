/*
 * Runs a character entity in two layers. The base controller spawns a visual entity chosen by
 * character type, binds its animator to itself and fades it when the camera comes near; the
 * character controller adds the player's frame: movement direction, slides on steep ground, camera
 * height, companion, threat and respawn. The settings read versioned data and hold pickers, which
 * ResolveLinks turns into component pointers that OnActivate then connects listeners to;
 * OnDeactivate and UnresolveLinks undo the two. PostUpdate steps the parts in an order that
 * matters, and many results leave as values published to the lists GetValueListeners hands out.
 */
#include "game/player/TkCharacterController.h"

#include "game/combat/TkHittables.h"

#include "cameras/CameraSceneContext.h"
#include "game/cameras/TkCameraTps.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntEnhancedStateMove.h"
#include "entity/EntitySceneContext.h"
#include "entity/SpawnData.h"
#include "entity/Spawnable.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkOcumaw.h"
#include "game/core/TkAggro.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkInputSceneContext.h"
#include "game/level_mechanics/TkWindPush.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkVacuumingState.h"
#include "game/progression/TkProgressionContexts.h"
#include "entity/gameplay/GpnQueries.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "input/PadManager.h"
#include "physics/CollisionVolumeDetector.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/hashing/HashId.h"
#include "kernel/system/Log.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/Serializable.h"
#include "render/ImRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serialize passes this same meta class to StoredMinor, so a field added there behind a new
// version test needs the minor version raised along with it.
void FillBaseControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins base controller"_qs);
    metaClass->SetVersion(qCTkEntityCpntBaseControllerSettings::kVersionMajor,
                          qCTkEntityCpntBaseControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// This class has version numbers of its own, apart from the base's. One stored object is therefore
// read against two minors: the base part's first, then this part's.
void FillCharacterControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins character controller"_qs);
    metaClass->SetVersion(qCTkEntityCpntCharacterControllerSettings::kVersionMajor,
                          qCTkEntityCpntCharacterControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The type is kept (the default until then) when the stored one is refused.
bool ReadCharacterType(qISerializer& s, u32& type, const char* what)
{
    // The read goes into a copy that reaches type on the last line, after both the read and the
    // range check have passed.
    u32 value = type;
    if (!s.SerializeUInt(value, ""))
        return false;
    // The range is tested when reading alone: 19 passes, 20 is refused. The value later indexes
    // the label table and the in-game settings' character pointers.
    if (!s.IsSaving() && value >= qCTkEntityCpntBaseControllerSettings::kCharacterTypeCount)
    {
        qLogError("Tiklins base controller '%s': character type %u is not one of the 20 (0 to 19): the settings are refused",
                  what, value);
        return false;
    }
    type = value;
    return true;
}

// The list order is the order in the stream, so it must stay as it is for stored data to be read
// back. The first picker that fails stops the rest.
bool SerializePickers(qISerializer& s, std::initializer_list<qCEntityCpntPicker*> pickers)
{
    for (qCEntityCpntPicker* picker : pickers)
        if (!s.SerializeObject(*picker, ""))
            return false;
    return true;
}

// Outside distance of c: any axis farther than it, or the squared distance above its square.
bool IsOutside(const qCVec3& p, const qCVec3& c, f32 distance)
{
    // The axis tests settle far points cheaply; the squared distance settles the corners of the
    // cube. With distance 5, an offset of (4, 4, 0) passes each axis, yet 32 is above 25, so it is
    // outside. An offset of (5, 0, 0) is exactly at the distance and counts as inside.
    const qCVec3 d = p - c;
    if (std::fabs(d.m_fX) > distance || std::fabs(d.m_fY) > distance || std::fabs(d.m_fZ) > distance)
        return true;
    return d.Dot(d) > distance * distance;
}


} // namespace

// Each class is registered with its parent, so the two character classes come after the base ones
// they derive from. The settings classes have a function that fills in label, version and
// category; the component classes have none.
Q_META_CLASS_REGISTER(qCTkEntityCpntBaseControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBaseControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBaseController, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterControllerSettings, qCTkEntityCpntBaseControllerSettings,
                      MetaClassOption_NoCopy, &FillCharacterControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterController, qCTkEntityCpntBaseController, MetaClassOption_None, nullptr)

qCTkEntityCpntBaseControllerSettings::qCTkEntityCpntBaseControllerSettings() = default;

// Reads the parent's part, then each group of fields from the version that added it. A field newer
// than the stored data takes nothing from the stream and keeps the value it had, so new fields
// belong at the end behind a higher version test.
bool qCTkEntityCpntBaseControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (v >= 1 && !ReadCharacterType(s, m_eCharacterType, GetName().GetNameString().CStr()))
        return false;
    if (v >= 2 && !s.SerializeObject(m_oContaminatedValuePicker, ""))
        return false;
    if (v >= 3 && !s.SerializeObject(m_oLinkedCpntPicker, ""))
        return false;
    return v < 4 || (s.SerializeFloat(m_fCameraHideDistance, "") && s.SerializeFloat(m_fCameraFadeTime, "") &&
                     s.SerializeFloat(m_fCameraFadeDistance, ""));
}

// Undoes LoadResources in reverse: the picker's value resources go first, the parent's last.
void qCTkEntityCpntBaseControllerSettings::UnloadResources()
{
    m_oContaminatedValuePicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// The parent loads first, and the picker learns its owner before it acquires its resources.
void qCTkEntityCpntBaseControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oContaminatedValuePicker.SetOwner(this);
    m_oContaminatedValuePicker.AcquireValueResources();
    m_oLinkedCpntPicker.m_pOwner = this;
}

// The position in the table is the stored character type, so entries can't be reordered or
// inserted without changing what existing data means. Type 14, which GetCharacterType falls back
// to, gives "Tik Normal"; 20 and above give an empty string.
const char* qCTkEntityCpntBaseControllerSettings::GetCharacterTypeLabel(u32 type)
{
    static const char* const kLabels[kCharacterTypeCount] = {
        "Tik Brawnel Jouable", "Tik Spectel Jouable", "Tik Simmerel Jouable", "Tiklinotte Jouable", "Grand Tik",
        "Tik Dozel",           "Tik Fixel",           "Tik Nibbel",           "Tik Wildel",         "Tik Tillel",
        "Tik Jestel",          "Tik Rhymel",          "Tik Sulkel",           "Tik Beta",           "Tik Normal",
        "Tik Brawnel",         "Tik Spectel",         "Tik Simmerel",         "Tiklinotte",         "Tik Fixel Etabli"};
    return type < kCharacterTypeCount ? kLabels[type] : "";
}

const qIMetaClass* qCTkEntityCpntBaseControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBaseController::s_pMetaClass;
}

// The pointers returned are to lists held inside the component, so they last as long as it does.
// An id not known here goes on to the parent, and the character controller in turn ends its own
// lookup with this one.
qCEntityValueListeners* qCTkEntityCpntBaseController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kBaseVec3AValueId:
        return &m_avBaseVec3Listeners[0];
    case kBaseVec3BValueId:
        return &m_avBaseVec3Listeners[1];
    case kBaseVec3CValueId:
        return &m_avBaseVec3Listeners[2];
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// Gives the visual spawner its scene and registers it with the scene's context, then turns the
// settings' pickers into links. SpawnVisual depends on the spawner prepared here. Without an
// entity nothing past the parent's step is done.
void qCTkEntityCpntBaseController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (!m_pEntity)
        return;
    m_oVisualSpawner.SetScene(m_pEntity->GetScene());
    // The flag keeps a second ResolveLinks, with no UnresolveLinks between, from adding the same
    // spawner twice.
    if (auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()); context && !m_bSpawnerRegistered)
    {
        context->AddSpawner(&m_oVisualSpawner);
        m_bSpawnerRegistered = true;
    }
    if (const qCTkEntityCpntBaseControllerSettings* settings = GetBaseSettings())
    {
        m_oContaminatedLink.Bind(m_pEntity, settings->m_oContaminatedValuePicker);
        m_pLinkedCpnt = settings->m_oLinkedCpntPicker.Pick(m_pEntity);
    }
}

// The spawner leaves the scene's context before it loses its scene, and the parent comes last, the
// reverse of ResolveLinks. The flag is cleared even when the context is gone, so the next
// ResolveLinks can register again.
void qCTkEntityCpntBaseController::UnresolveLinks()
{
    if (m_bSpawnerRegistered)
    {
        if (auto* context = m_pEntity ? dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()) : nullptr)
            context->RemoveSpawner(&m_oVisualSpawner);
        m_bSpawnerRegistered = false;
    }
    m_oVisualSpawner.SetScene(nullptr);
    m_oContaminatedLink.Unbind();
    m_pLinkedCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

// Forgets the visual by clearing the two pointers and nothing else; despawning it and removing its
// listeners is the work of DespawnVisual. A null visual pointer is what lets SpawnVisual spawn
// again.
void qCTkEntityCpntBaseController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_pVisualEntity = nullptr;
    m_pAnimator = nullptr;
}

// The spawn tried here may find no visual settings yet. PostUpdate then tries again, which is why
// the phase is registered whether or not a visual was spawned.
void qCTkEntityCpntBaseController::OnActivate()
{
    SpawnVisual();
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntBaseController::OnDeactivate()
{
    DespawnVisual();
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

// While there is no visual, a spawn is tried each frame, so a visual whose settings come late, or
// one that was destroyed, is replaced without a request. The fade is skipped without a camera and
// keeps its last value.
void qCTkEntityCpntBaseController::PostUpdate(const qSTime& time)
{
    if (!m_pVisualEntity)
        SpawnVisual();
    if (const qCCamera* camera = FindCamera())
        _UpdateCameraProximityFade(time.m_fElapsed, camera->m_v3Eye);
}

// The camera that the scene finally shows, or null without an entity or a camera context. The
// proximity fade uses this one, not FindActiveCamera.
const qCCamera* qCTkEntityCpntBaseController::FindCamera() const
{
    qCCameraSceneContext* cameras = m_pEntity ? FindSceneContextOfKind<qCCameraSceneContext>(m_pEntity->GetScene()) : nullptr;
    return cameras ? &cameras->GetOutputCamera() : nullptr;
}

// Prefers the game's free camera while it drives the first view, so that stick movement and the
// camera distance value follow what is on screen. In the other cases it is the same as FindCamera.
const qCCamera* qCTkEntityCpntBaseController::FindActiveCamera() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCGameScene*>(m_pEntity->GetScene()) : nullptr;
    qIGame* game = scene ? scene->GetGame() : nullptr;
    if (game && game->IsFreeCameraFirstView() && FindSceneContextOfKind<qCCameraSceneContext>(scene))
        return &game->GetFreeCamera();
    return FindCamera();
}

qCTkInGameSettingsGo* qCTkEntityCpntBaseController::FindInGameSettings() const
{
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    return scene ? scene->GetInGameSettings() : nullptr;
}

// Without settings the type is 14, a valid index, so callers need no separate case for it.
u32 qCTkEntityCpntBaseController::GetCharacterType() const
{
    const qCTkEntityCpntBaseControllerSettings* settings = GetBaseSettings();
    return settings ? settings->m_eCharacterType : 14u;
}

// The character type is an index into the in-game settings' table of pointers. A type past the end
// of the table, no in-game settings, or a pointer whose target is no qCEntitySettingsGo gives
// null, and SpawnVisual then does nothing.
qCEntitySettings* qCTkEntityCpntBaseController::GetVisualSettings() const
{
    qCTkInGameSettingsGo* inGame = FindInGameSettings();
    const u32 type = GetCharacterType();
    if (!inGame || type >= inGame->GetCharacterPointers().size())
        return nullptr;
    // Resolved on demand: the visual's settings may enter the scene after the in-game settings.
    auto* target = dynamic_cast<qCEntitySettingsGo*>(inGame->GetCharacterPointers()[type]->Get(GoPtrReason_Other));
    return target ? &target->GetSettings() : nullptr;
}

// Spawns the visual at the entity's place, listens for its end and for the end of the settings it
// came from, and binds its animator. An existing visual makes it return at once, so PostUpdate can
// call it freely.
void qCTkEntityCpntBaseController::SpawnVisual()
{
    qCEntitySettings* settings = m_pVisualEntity || !m_pEntity ? nullptr : GetVisualSettings();
    // The entity comes from the settings' spawnable, not from the result of Spawn, which is tested
    // for success alone.
    auto* entity = settings ? dynamic_cast<qCEntity*>(settings->GetSpawnable()) : nullptr;
    if (!entity)
        return;
    qCEntitySpawnData data;
    data.m_v3Position = m_pEntity->GetPosition();
    data.m_qRotation = m_pEntity->GetRotation();
    // A failed spawn leaves m_pVisualEntity null, so the next PostUpdate tries again.
    if (!m_oVisualSpawner.Spawn(*settings, data))
        return;
    m_pVisualEntity = entity;
    // The source is remembered so that the exit listener can later be removed from the very object
    // it was added to, even if a new lookup would give another one.
    m_pVisualSource = FindInGameSettings();
    if (m_pVisualSource)
        m_pVisualSource->GetExitListeners().ConnectMember<&qCTkEntityCpntBaseController::_OnInGameSettingsExit>(this);
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntBaseController::OnVisualDestroyed>(this);
    // The search stops at the first animator. Any further one in the visual stays unbound.
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
        if (TkIsStateOf(cpnt, qCTkEntityCpntCharacterAnimator::s_pMetaClass))
        {
            auto* animator = static_cast<qCTkEntityCpntCharacterAnimator*>(cpnt);
            animator->BindController(this);
            m_pAnimator = animator;
            break;
        }
}

// Takes the visual down on the controller's own decision. The animator is unbound while its entity
// still exists, and the despawn listener is removed before DespawnAll so that OnVisualDestroyed
// isn't called back in the middle of this.
void qCTkEntityCpntBaseController::DespawnVisual()
{
    if (!m_pVisualEntity)
        return;
    qCEntity* visual = m_pVisualEntity;
    if (m_pAnimator)
        static_cast<qCTkEntityCpntCharacterAnimator*>(m_pAnimator)->UnbindController();
    visual->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntBaseController::OnVisualDestroyed>(this);
    m_pVisualEntity = nullptr;
    m_pAnimator = nullptr;
    m_oVisualSpawner.DespawnAll();
    if (m_pVisualSource)
        m_pVisualSource->GetExitListeners().RemoveMember<&qCTkEntityCpntBaseController::_OnInGameSettingsExit>(this);
    m_pVisualSource = nullptr;
}

// Replaces an existing visual and does nothing when there is none. The new animator has heard no
// state change yet, so it is told to take up the states already current. If the new spawn fails
// the animator is null, and PostUpdate goes on trying.
void qCTkEntityCpntBaseController::RespawnVisual()
{
    if (!m_pVisualEntity)
        return;
    DespawnVisual();
    SpawnVisual();
    if (m_pAnimator)
        static_cast<qCTkEntityCpntCharacterAnimator*>(m_pAnimator)->RefreshCurrentStates();
}

// The answer to a despawn that did not come from DespawnVisual. It drops both listeners and
// forgets the visual, after which the next PostUpdate spawns another.
void qCTkEntityCpntBaseController::OnVisualDestroyed(qCEntity* entity)
{
    if (m_pVisualSource)
        m_pVisualSource->GetExitListeners().RemoveMember<&qCTkEntityCpntBaseController::_OnInGameSettingsExit>(this);
    m_pVisualSource = nullptr;
    if (entity)
        entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntBaseController::OnVisualDestroyed>(this);
    // The pointers are cleared for the current visual alone; a late call about an earlier entity
    // leaves the present one bound.
    if (entity == m_pVisualEntity)
    {
        m_pVisualEntity = nullptr;
        m_pAnimator = nullptr;
    }
}

// The visual must not outlive the settings it was spawned from. Its despawn also removes this
// listener and forgets the source, so a later spawn looks the in-game settings up afresh.
void qCTkEntityCpntBaseController::_OnInGameSettingsExit(qCTkInGameSettingsGo*)
{
    DespawnVisual();
}

// The wish is recorded even when no component was picked. The character controller extends this
// with one-shot components for the airborne case.
void qCTkEntityCpntBaseController::SetLinkedCpntActive(bool active)
{
    m_bLinkedCpntActive = active;
    if (m_pLinkedCpnt)
        qIEntityCpnt::SetActivated(nullptr, m_pLinkedCpnt, active);
}

// The fade runs from 0, fully shown, to fadeTime, fully hidden. Beyond outer it falls by dt,
// between inner and outer it rises by dt, and within inner it jumps to fadeTime at once. With
// fadeTime 0.5, dt 0.1 and fade 0.2 the three cases give 0.1, 0.3 and 0.5. The outer distance is
// tested first, so inner is meant to be the smaller one.
f32 qCTkEntityCpntBaseController::NextCameraFade(f32 fade, f32 dt, const qCVec3& position, const qCVec3& camera,
                                                 f32 inner, f32 outer, f32 fadeTime)
{
    if (IsOutside(position, camera, outer))
        return std::max(fade - dt, 0.0f);
    if (IsOutside(position, camera, inner))
        return std::min(fade + dt, fadeTime);
    return fadeTime;
}

// The fade advances even without an animator, so a visual that arrives late starts from the right
// value. The visibility is the part of the fade time not used up: a fade of 0.125 out of 0.5 gives
// 0.75.
void qCTkEntityCpntBaseController::_UpdateCameraProximityFade(f32 dt, const qCVec3& cameraPosition)
{
    const qCTkEntityCpntBaseControllerSettings* settings = GetBaseSettings();
    if (!settings || !m_pEntity)
        return;
    m_fCameraFade = NextCameraFade(m_fCameraFade, dt, m_pEntity->GetPosition(), cameraPosition,
                                   settings->m_fCameraHideDistance, settings->m_fCameraFadeDistance,
                                   settings->m_fCameraFadeTime);
    if (!m_pAnimator)
        return;
    // The value goes out through the animator's listener list, not through one of this
    // controller's.
    if (qCEntityValueListeners* listeners = m_pAnimator->GetValueListeners(kVisibilityValueId))
    {
        // A zero fade time means no fade at all.
        const f32 visibility =
            settings->m_fCameraFadeTime > 0.0f ? 1.0f - m_fCameraFade / settings->m_fCameraFadeTime : 1.0f;
        PublishEntityValue(*listeners, qCEntityValueUnionArg(TkFloatValue(visibility)));
    }
}

// Draws the character type's label two units above the entity's position when the settings ask for
// it.
void qCTkEntityCpntBaseController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    const qCTkEntityCpntBaseControllerSettings* settings = GetBaseSettings();
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    renderer->DrawText3d(qCTString<>(qCTkEntityCpntBaseControllerSettings::GetCharacterTypeLabel(GetCharacterType())),
                         m_pEntity->GetPosition() + qCVec3(0.0f, 2.0f, 0.0f), 1.0f, qSImDrawParams());
}

// A, B and C use slots 0, 1 and 2, the same slots GetValueListeners returns for their ids. The two
// mappings have to change together.
void qCTkEntityCpntBaseController::PublishBaseVec3A(const qCVec3& v)
{
    PublishEntityValue(m_avBaseVec3Listeners[0], qCEntityValueUnionArg(qCEntityValueUnion(v)));
}

void qCTkEntityCpntBaseController::PublishBaseVec3B(const qCVec3& v)
{
    PublishEntityValue(m_avBaseVec3Listeners[1], qCEntityValueUnionArg(qCEntityValueUnion(v)));
}

void qCTkEntityCpntBaseController::PublishBaseVec3C(const qCVec3& v)
{
    PublishEntityValue(m_avBaseVec3Listeners[2], qCEntityValueUnionArg(qCEntityValueUnion(v)));
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntCharacterControllerSettings::qCTkEntityCpntCharacterControllerSettings()
    : m_oMainStateMachinePicker(this), m_oSecondStateMachinePicker(this)
{
}

// Each stored effect carries its own small version byte, apart from the settings' version. It
// starts at 1, so that is what is written. A record of version 0 ends after the enabled flag and
// leaves the kind and the last flag as they were.
bool qCTkEntityCpntCharacterControllerSettings::qSPadTriggerEffect::Serialize(qISerializer& s)
{
    u8 version = 1;
    if (!s.SerializeUChar(version, "") || !s.SerializeData(m_auEffect, sizeof(m_auEffect), "") ||
        !s.SerializeBool(m_bEnabled, ""))
        return false;
    if (version < 1)
        return true;
    // The 16-bit kind is stored as two bytes, low byte first, whatever the platform's own order:
    // 0x0102 is written as 0x02 then 0x01 and put together again below.
    u8 kind[2] = {u8(m_uKind & 0xFF), u8(m_uKind >> 8)};
    if (!s.SerializeUChar(kind[0], "") || !s.SerializeUChar(kind[1], "") || !s.SerializeBool(m_bFlag, ""))
        return false;
    m_uKind = u16(kind[0] | (kind[1] << 8));
    return true;
}

// The fields come in stream order, each behind the versions that stored it; moving a line would
// shift the reading of what follows. Fields no longer used are still read, into temporaries, to
// keep the stream in step. A failure returns at once and leaves the fields already read changed.
bool qCTkEntityCpntCharacterControllerSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntBaseControllerSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Both ends are included: in(1, 4) is true for versions 1, 2, 3 and 4.
    const auto in = [v](u32 first, u32 last) { return v >= first && v <= last; };
    const bool reading = !s.IsSaving();
    // Versions 1 to 4 stored an object pointer here. It is read and dropped so that the pickers
    // after it start at the right place.
    if (in(1, 4))
    {
        qCTGoPtr<qCGameObject> retired(this, 3);
        if (!retired.Serialize(s))
            return false;
    }
    if (v >= 2 && !SerializePickers(s, {&m_oMainStateMachinePicker, &m_oSecondStateMachinePicker, &m_oAbilitiesManagerPicker}))
        return false;
    if (in(3, 19))
    {
        // The character type lived here before the base part held it.
        i32 type = i32(m_eCharacterType);
        // The type was stored signed. A negative value is accepted and leaves the base part's type
        // alone, 0 to 19 replace it, and 20 or more refuse the settings.
        if (!s.SerializeInt(type, ""))
            return false;
        if (type > 19)
        {
            qLogError("Tiklins character controller '%s': character type %d is not one of the 20: the settings are refused",
                      GetName().GetNameString().CStr(), type);
            return false;
        }
        if (reading && type >= 0)
            m_eCharacterType = u32(type);
    }
    if (v >= 4 && (!m_oDummyGo.Serialize(s) || !s.SerializeFloat(m_fAuxValue, "") ||
                   !s.SerializeFloat(m_v2AuxRange.m_fX, "") || !s.SerializeFloat(m_v2AuxRange.m_fY, "") ||
                   !s.SerializeObject(m_oCharacterPhysicPicker, "")))
        return false;
    if (v >= 5 && !m_oCameraStagingGo.Serialize(s))
        return false;
    // Another retired pointer, stored by versions 5 to 13, read past in the same way.
    if (in(5, 13))
    {
        qCTGoPtr<qCGameObject> retired(this, 3);
        if (!retired.Serialize(s))
            return false;
    }
    // The chained conditions are evaluated from left to right, so their order in the expression is
    // the stream order too.
    if ((v >= 6 && !s.SerializeObject(m_oHittablePicker, "")) || (v >= 7 && !s.SerializeObject(m_oDebugCpntPickerA, "")) ||
        (v >= 8 && !s.SerializeObject(m_oHitPointPicker, "")) || (v >= 9 && !s.SerializeObject(m_oValuePicker2, "")) ||
        (v >= 10 && !s.SerializeObject(m_oValuePicker2, "")) || (v >= 11 && !m_oCompanionSettingsGo.Serialize(s)))
        return false;
    // Version 12 alone stored two more pickers; they are read and thrown away.
    if (v == 12)
    {
        qCEntityCpntPicker retired[2];
        if (!s.SerializeObject(retired[0], "") || !s.SerializeObject(retired[1], ""))
            return false;
    }
    if ((v >= 15 && !s.SerializeFloat(m_fLowHealthRatio, "")) || (v >= 16 && !s.SerializeObject(m_oAggroTargetPicker, "")) ||
        (v >= 17 && !s.SerializeObject(m_oTargetTraverserPicker, "")) ||
        (v >= 18 && !s.SerializeObject(m_oTargetFoundCpntPicker, "")) ||
        (v >= 19 && !s.SerializeObject(m_oDebugCpntPickerB, "")) ||
        (v >= 21 && !s.SerializeObject(m_oCollisionExtractionPicker, "")) ||
        (v >= 22 && !s.SerializeObject(m_oHealFeedbackPicker, "")) || (v >= 23 && !s.SerializeFloat(m_fLeanFactor, "")) ||
        (v >= 24 && !s.SerializeObject(m_oMistralPicker, "")))
        return false;
    if (v >= 25 && (!s.SerializeUInt(m_uCombatThresholdA, "") || !s.SerializeUInt(m_uCombatThresholdB, "") ||
                    !s.SerializeUInt(m_uCombatThresholdC, "")))
        return false;
    if (v >= 26 && !s.SerializeObject(m_oCollectFeedbackPicker, ""))
        return false;
    if (v >= 27 && (!s.SerializeFloat(m_fSlopeGraceTime, "") || !s.SerializeFloat(m_fSlideKeepTime, "") ||
                    !s.SerializeFloat(m_fMaxSlideSpeed, "") || !s.SerializeUInt(m_uRescueEscapeCount, "") ||
                    !s.SerializeFloat(m_fStuckRadius, "") || !s.SerializeFloat(m_fStuckTime, "") ||
                    !s.SerializeUInt(m_uStuckJumpCount, "") || !s.SerializeFloat(m_fStuckJumpHeight, "")))
        return false;
    if ((v >= 28 && !s.SerializeFloat(m_fAuxAngle, "")) || (v >= 29 && !s.SerializeObject(m_oExtraCpntPickerA, "")) ||
        (v >= 30 && !s.SerializeObject(m_oExtraCpntPickerB, "")) || (v >= 31 && !s.SerializeFloat(m_fAuxTime, "")) ||
        (v >= 32 && !s.SerializeFloat(m_fStuckJumpDistance, "")))
        return false;
    // Versions 34 to 36 kept the camera distances here.
    f32 hide = reading ? 0.0f : m_fCameraHideDistance, fade = reading ? 0.0f : m_fCameraFadeDistance;
    // Version 34 holds the hide distance alone, 35 and 36 hold both.
    if ((in(34, 36) && !s.SerializeFloat(hide, "")) || (in(35, 36) && !s.SerializeFloat(fade, "")))
        return false;
    // Data up to version 36 overrides what the base part holds, and a distance that was not stored
    // becomes 0. Version 34 thus gives its hide distance and a fade distance of 0, and version 30
    // gives 0 for both. From 37 on the base part's own values stand.
    if (reading && v <= 36)
    {
        m_fCameraHideDistance = hide;
        m_fCameraFadeDistance = fade;
    }
    if ((v >= 36 && !s.SerializeObject(m_oSwitchOnCpntPicker, "")) || (v >= 38 && !s.SerializeObject(m_oSwitchOffCpntPicker, "")))
        return false;
    // The version test sits in the loop condition, so older data skips the loop. The loop covers
    // the stored effects and leaves out the extra one that stands for no effect.
    for (u32 i = 0; v >= 39 && i < kStoredTriggerEffects; ++i)
        if (!m_aoTriggerEffects[i].Serialize(s))
            return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntCharacterControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterController::s_pMetaClass;
}

// A loaded record that names qIEntityCpntSettings as the class is offered for replacement by
// qCTkEntityCpntBaseControllerSettings, the parent this class has here. When that succeeds the
// base's own upgrade is not asked.
bool qCTkEntityCpntCharacterControllerSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (ReplaceLoadedClass(record, qCTString<qChar>("qIEntityCpntSettings"_qs),
                           qCTString<qChar>("qCTkEntityCpntBaseControllerSettings"_qs), false))
        return true;
    return qCTkEntityCpntBaseControllerSettings::UpgradeClassInfo(record);
}

// Lets go of what LoadResources acquired, with the parent last.
void qCTkEntityCpntCharacterControllerSettings::UnloadResources()
{
    m_oValuePicker2.ReleaseValueResources();
    m_oCompanionSettingsGo.Unresolve();
    m_oDummyGo.Unresolve();
    m_oCameraStagingGo.Unresolve();
    qCTkEntityCpntBaseControllerSettings::UnloadResources();
}

// The three object pointers are resolved here, ahead of ResolveLinks and SpawnCompanion, which
// read their targets with GetTarget.
void qCTkEntityCpntCharacterControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntBaseControllerSettings::LoadResources(owner);
    m_oValuePicker2.SetOwner(this);
    m_oValuePicker2.AcquireValueResources();
    m_oCompanionSettingsGo.Get(2);
    m_oDummyGo.Get(2);
    m_oCameraStagingGo.Get(2);
    m_oMainStateMachinePicker.m_pOwner = this;
    m_oSecondStateMachinePicker.m_pOwner = this;
    // Both pickers are limited to enhanced state machines, the class that ResolveLinks asks for
    // and casts to.
    m_oMainStateMachinePicker.m_pRequiredClass = qCEntityCpntEnhancedStateMachine::s_pMetaClass;
    m_oSecondStateMachinePicker.m_pRequiredClass = qCEntityCpntEnhancedStateMachine::s_pMetaClass;
}

// Links and listener lists are the copy's own.
qCTkEntityCpntCharacterController::qCTkEntityCpntCharacterController(const qCTkEntityCpntCharacterController& other)
    : qCTkEntityCpntBaseController(other)
    , m_bSliding(other.m_bSliding)
    , m_bMoveInput(other.m_bMoveInput)
    , m_bSprintCarry(other.m_bSprintCarry)
{
}

// Turns the settings' pickers into component pointers. The static casts rest on PickOfType having
// been given the same class. A picker that names nothing may leave its pointer null, which is why
// the other methods test them before use.
void qCTkEntityCpntCharacterController::ResolveLinks()
{
    qCTkEntityCpntBaseController::ResolveLinks();
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (!settings || !m_pEntity)
        return;
    m_pMainStateMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
        settings->m_oMainStateMachinePicker.PickOfType(m_pEntity, qCEntityCpntEnhancedStateMachine::s_pMetaClass));
    m_pTopStateMachine = static_cast<qCEntityCpntEnhancedStateMachine*>(
        settings->m_oSecondStateMachinePicker.PickOfType(m_pEntity, qCEntityCpntEnhancedStateMachine::s_pMetaClass));
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pHitPoints = static_cast<qCEntityCpntHitPoint*>(
        settings->m_oHitPointPicker.PickOfType(m_pEntity, qCEntityCpntHitPoint::s_pMetaClass));
    m_pAbilitiesManager =
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass);
    m_oSecondValueLink.Bind(m_pEntity, settings->m_oValuePicker2);
    m_pDummy = dynamic_cast<qCDummyGo*>(settings->m_oDummyGo.GetTarget());
    m_pCameraStaging = dynamic_cast<qCCameraStagingGO*>(settings->m_oCameraStagingGo.GetTarget());
    m_pTargetTraverser = PickGpnTraverser(m_pEntity, settings->m_oTargetTraverserPicker);
    m_pTargetFoundCpnt = settings->m_oTargetFoundCpntPicker.Pick(m_pEntity);
    m_pCollectFeedbackCpnt = settings->m_oCollectFeedbackPicker.Pick(m_pEntity);
    m_pSwitchOnCpnt = settings->m_oSwitchOnCpntPicker.Pick(m_pEntity);
    m_pSwitchOffCpnt = settings->m_oSwitchOffCpntPicker.Pick(m_pEntity);
    // The spray state is looked up by class on the entity; it has no picker in the settings.
    m_pSprayState = static_cast<qCTkEntityCpntEnhancedStateSpray*>(
        m_pEntity->FindCpnt(qCTkEntityCpntEnhancedStateSpray::s_pMetaClass));
    m_pHittable = settings->m_oHittablePicker.PickOfType(m_pEntity, qCTkEntityCpntBaseHittable::s_pMetaClass);
    m_pHealFeedbackCpnt = settings->m_oHealFeedbackPicker.Pick(m_pEntity);
    m_apExtraCpnts[0] = settings->m_oExtraCpntPickerA.Pick(m_pEntity);
    m_apExtraCpnts[1] = settings->m_oExtraCpntPickerB.Pick(m_pEntity);
    m_pMistral = static_cast<qCTkEntityCpntMistralPerdable*>(
        settings->m_oMistralPicker.PickOfType(m_pEntity, qCTkEntityCpntMistralPerdable::s_pMetaClass));
    m_pAggroTarget = static_cast<qCTkEntityCpntAggroTarget*>(
        settings->m_oAggroTargetPicker.PickOfType(m_pEntity, qCTkEntityCpntAggroTarget::s_pMetaClass));
    m_pCollisionExtraction = settings->m_oCollisionExtractionPicker.PickOfType(
        m_pEntity, qCEntityCpntCollisionVolumeExtraction::s_pMetaClass);
    // The companion's spawner is registered like the visual's in the base part, with a flag of its
    // own against a second registration.
    m_oCompanionSpawner.SetScene(m_pEntity->GetScene());
    if (auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost());
        context && !m_bCompanionSpawnerRegistered)
    {
        context->AddSpawner(&m_oCompanionSpawner);
        m_bCompanionSpawnerRegistered = true;
    }
    // Once cheats were allowed they stay allowed for this controller. The developer components are
    // picked after this line because they stay null without cheats.
    m_bCheatsAllowed = m_bCheatsAllowed || EngineCheatsAllowed();
    m_apDeveloperCpnts[0] = m_bCheatsAllowed ? settings->m_oDebugCpntPickerA.Pick(m_pEntity) : nullptr;
    m_apDeveloperCpnts[1] = m_bCheatsAllowed ? settings->m_oDebugCpntPickerB.Pick(m_pEntity) : nullptr;
}

// Drops the pointers set in ResolveLinks. OnDeactivate has to run before this, because it needs
// several of them to remove its listeners.
void qCTkEntityCpntCharacterController::UnresolveLinks()
{
    m_pMainStateMachine = nullptr;
    m_pTopStateMachine = nullptr;
    m_pAbilitiesManager = nullptr;
    m_pPhysic = nullptr;
    m_pHitPoints = nullptr;
    m_oSecondValueLink.Unbind();
    // The next reading of the hit points counts as a first one again, so a lower starting value
    // isn't logged as a hit.
    m_bHudLifeRead = false;
    m_pDummy = nullptr;
    m_pCameraStaging = nullptr;
    m_pTargetTraverser = nullptr;
    m_pTargetFoundCpnt = nullptr;
    m_pCollectFeedbackCpnt = nullptr;
    m_pSwitchOnCpnt = m_pSwitchOffCpnt = nullptr;
    m_pSprayState = nullptr;
    m_pHittable = nullptr;
    m_pHealFeedbackCpnt = nullptr;
    m_apExtraCpnts[0] = m_apExtraCpnts[1] = nullptr;
    m_pMistral = nullptr;
    m_pAggroTarget = nullptr;
    m_pCollisionExtraction = nullptr;
    m_apDeveloperCpnts[0] = m_apDeveloperCpnts[1] = nullptr;
    // The context is found through the entity, and the spawner is taken out of it before its scene
    // is cleared.
    if (m_bCompanionSpawnerRegistered)
    {
        if (auto* context = m_pEntity ? dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()) : nullptr)
            context->RemoveSpawner(&m_oCompanionSpawner);
        m_bCompanionSpawnerRegistered = false;
    }
    m_oCompanionSpawner.SetScene(nullptr);
    qCTkEntityCpntBaseController::UnresolveLinks();
}

// Puts the movement, slide and search state back to its start. Pointers to other components are
// left alone, as they belong to ResolveLinks.
void qCTkEntityCpntCharacterController::BindPersistentData()
{
    qCTkEntityCpntBaseController::BindPersistentData();
    m_bMoveInput = true;
    m_bReverseMovement = false;
    m_fLastMovementAngle = kNoMovementAngle;
    m_v3MovementRequest = qCVec3(0.0f, 0.0f, 0.0f);
    m_qVisualRotation = qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    m_qPreviousRotation = m_pEntity ? m_pEntity->GetRotation() : qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    m_bDirectionLocked = false;
    // The most negative float stands for "no walkable ground yet": measured from it, any scene
    // time is far too late to count as just having left the ground.
    m_fLastWalkableGroundTime = -3.4028235e38f;
    m_bJumpFall = false;
    // Gives back a threat this controller may still have counted in the world state, not just the
    // flag.
    _ReleaseThreat();
    m_bTargetFound = false;
    m_fAbilitiesLockTime = 0.0f;
    m_bOnSteepSlope = false;
    m_v3SlideDirection = qCVec3(0.0f, 0.0f, 0.0f);
    m_fSlideSpeed = 0.0f;
    m_bSlideStuck = false;
    m_uSlideRestartCount = 0;
    m_fLastSlideStartTime = 0.0f;
    m_fStuckAnchorTime = 0.0f;
    // Both slide timers start full. The first has to run out on steep ground before a slide
    // begins, the second off it before a slide ends.
    if (const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings())
    {
        m_fSlideStartTimer = settings->m_fSlopeGraceTime;
        m_fSlideKeepTimer = settings->m_fSlideKeepTime;
    }
    const qCVec3 position = m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    // Both reference points of the stuck tests start where the entity stands, so the first
    // measurement doesn't span the distance from the world's origin.
    m_v3StuckAnchor = position;
    m_v3LastSlideStartPosition = position;
}

void qCTkEntityCpntCharacterController::UnbindPersistentData()
{
    m_bOnSteepSlope = false;
    qCTkEntityCpntBaseController::UnbindPersistentData();
}

// Connects the controller to the scene, the state machines, the hit points, the second player's
// input and the entity's moves. OnDeactivate removes the same connections, so a listener added
// here needs its counterpart there.
void qCTkEntityCpntCharacterController::OnActivate()
{
    // The base first: the visual it spawns binds its animator to the state machines before this
    // controller subscribes, so the animator hears each state change first.
    qCTkEntityCpntBaseController::OnActivate();
    if (m_pEntity)
    {
        qSTkSceneSlots::SetPlayer(m_pEntity->GetScene(), this);
        // The game scene follows its player from here: respawn point, health values, placement.
        if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
            scene->RegisterPlayer(this);
    }
    qIGameScene* scene = m_pEntity ? m_pEntity->GetScene() : nullptr;
    m_pPlayer2Input = scene ? qCTkInputSceneContext::Find(scene) : nullptr;
    MoveDummy();
    // The camera may follow a jump up to a little above the highest jump of the character.
    f32 highest = 0.0f;
    if (m_pEntity)
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (TkIsState<qCTkEntityCpntEnhancedStateJump>(cpnt) && cpnt->GetSettings())
            {
                // A combo jump does not count: it only follows another jump.
                const auto* jump = static_cast<const qCTkEntityCpntEnhancedStateJumpSettings*>(cpnt->GetSettings());
                if (!jump->m_bArmCombo)
                    highest = std::max(highest, jump->m_fHighJumpHeight);
            }
    // Highest jumps of 1.5 and 2 units give an allowance of 2.3. Without a jump state it is 0.
    m_fJumpHeightAllowance = 1.15f * highest;
    if (m_pMainStateMachine)
        m_pMainStateMachine->m_oChangeBeginSignal.ConnectMember<&qCTkEntityCpntCharacterController::_OnMainStateChanging>(this);
    if (m_pTopStateMachine)
        m_pTopStateMachine->m_oChangeBeginSignal.ConnectMember<&qCTkEntityCpntCharacterController::_OnTopStateChanging>(this);
    if (m_bCheatsAllowed && m_pEntity)
    {
        m_v3StartPosition = m_pEntity->GetPosition();
        // A scene of mode 1 starts with the spray given.
        if (qCTkProgressionSceneContext* progression = IsModeOneScene(scene) ? TkFindWritableProgression(m_pEntity)
                                                                                               : nullptr)
            WriteAbility(*progression, qSTkAbilities::Spray, true, true);
    }
    // Listening begins first, then the handler is called once by hand, so the HUD shows the
    // starting life without waiting for a change.
    if (m_pHitPoints)
    {
        m_pHitPoints->m_oOnHitPointChanged.ConnectMember<&qCTkEntityCpntCharacterController::_OnHitPointsChanged>(this);
        _OnHitPointsChanged(m_pHitPoints);
    }
    // Listeners get a defined start value for the death request, the sprint momentum and the
    // direction lock, in case an earlier activation left them true.
    Publish(m_vDeathRequestListeners, TkBoolValue(false));
    Publish(m_vSprintMomentumListeners, TkBoolValue(false));
    Publish(m_avOtherListeners[3], TkBoolValue(false));
    if (m_pEntity)
        m_qPreviousRotation = m_pEntity->GetRotation();
    if (const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings())
        m_fSlideStartTimer = settings->m_fSlopeGraceTime;
    // Stays true until the first PostUpdate clears it, right after that update's trigger effects.
    m_bResetPending = true;
    if (m_pEntity)
    {
        m_v3LastSafePosition = m_pEntity->GetPosition();
        m_pEntity->m_oMovedListeners.ConnectMember<&qCTkEntityCpntCharacterController::_OnEntityMoved>(this);
    }
    m_pVacuum = m_pEntity ? static_cast<qCTkEntityCpntVacuum*>(m_pEntity->FindCpnt(qCTkEntityCpntVacuum::s_pMetaClass))
                          : nullptr;
    // The join listener reports changes alone, so a second player who joined before this
    // activation is handled by the direct test that follows.
    if (m_pPlayer2Input)
    {
        m_pPlayer2Input->GetPlayer2Listeners().ConnectMember<&qCTkEntityCpntCharacterController::_OnPlayer2Changed>(this);
        if (m_pPlayer2Input->IsPlayer2Joined())
            SpawnCompanion();
    }
    // The follow linker is found by class. Its move values are passed on to the third-person
    // camera by _OnFollowLinkerVector.
    m_pFollowLinker = m_pEntity ? m_pEntity->FindCpnt(qCEntityCpntCollisionVolumeFollowLinker::s_pMetaClass) : nullptr;
    if (qCEntityValueListeners* moves = m_pFollowLinker ? m_pFollowLinker->GetValueListeners(
                                                              qCEntityCpntCollisionVolumeFollowLinker::kMoveValueId)
                                                        : nullptr)
        moves->Append(qCEntityValueListener::FromMember<&qCTkEntityCpntCharacterController::_OnFollowLinkerVector>(this));
}

void qCTkEntityCpntCharacterController::_OnPlayer2Changed(bool joined)
{
    if (joined)
        SpawnCompanion();
    else
        DespawnCompanion();
}

// Needs resolved companion settings and an entity, and does nothing while a companion exists, so
// the call from OnActivate and the one from the join listener can't produce two.
void qCTkEntityCpntCharacterController::SpawnCompanion()
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    auto* source = settings ? dynamic_cast<qCEntitySettingsGo*>(settings->m_oCompanionSettingsGo.GetTarget()) : nullptr;
    if (!source || m_pCompanionEntity || !m_pEntity)
        return;
    const qCQuaternion q = m_pEntity->GetRotation();
    // The player's local x axis, so the companion appears at its side.
    const qCVec3 side(1.0f - 2.0f * (q.m_fY * q.m_fY + q.m_fZ * q.m_fZ), 2.0f * (q.m_fX * q.m_fY + q.m_fZ * q.m_fW),
                      2.0f * (q.m_fX * q.m_fZ - q.m_fY * q.m_fW));
    // The companion starts one unit to the side and one unit up, with the player's rotation. For
    // an unrotated player at the origin that is (1, 1, 0).
    qCEntitySpawnData data;
    data.m_v3Position = m_pEntity->GetPosition() + side + qCVec3(0.0f, 1.0f, 0.0f);
    data.m_qRotation = q;
    auto* entity = dynamic_cast<qCEntity*>(m_oCompanionSpawner.Spawn(source->GetSettings(), data));
    if (!entity)
    {
        qLogWarn("Player: the companion settings \"%s\" spawned no entity", source->GetName().CStr());
        return;
    }
    // The entity is kept as companion even when it has no ladybug controller; the second pointer
    // is then null and later calls test it.
    SetCompanion(entity, static_cast<qCTkEntityCpntLadybugController*>(
                             entity->FindCpnt(qCTkEntityCpntLadybugController::s_pMetaClass)));
    qLogInfo("Player: companion spawned");
}

// The links are cut before the despawn, so leaving the scene doesn't call back into this
// controller. Whether there was a companion is noted first because cutting the links clears the
// pointer.
void qCTkEntityCpntCharacterController::DespawnCompanion()
{
    const bool had = m_pCompanionEntity != nullptr;
    _OnCompanionDestroyed(m_pCompanionEntity);
    m_oCompanionSpawner.DespawnAll();
    if (had)
        qLogInfo("Player: companion despawned");
}

// Keeps the dummy object on the entity's position and rotation. It is called at activation and
// once per PostUpdate, before the camera's height step.
void qCTkEntityCpntCharacterController::MoveDummy()
{
    if (!m_pDummy || !m_pEntity)
        return;
    m_pDummy->SetPosition(m_pEntity->GetPosition());
    m_pDummy->SetRotation(m_pEntity->GetRotation());
}

qCTkCameraTpsGo* qCTkEntityCpntCharacterController::FindThirdPersonCamera() const
{
    return m_pEntity ? qCTkCameraTpsGo::FindActive(m_pEntity->GetScene()) : nullptr;
}

// Serves two callers. A state change passes both states and stateChanged true; the per-frame step
// passes nulls and false, and the current state is then asked of the machine.
void qCTkEntityCpntCharacterController::UpdateCameraTarget(const qCEntityCpntEnhancedState* oldState,
                                                           const qCEntityCpntEnhancedState* newState, bool stateChanged)
{
    qCTkCameraTpsGo* camera = m_pEntity ? FindThirdPersonCamera() : nullptr;
    if (!camera)
        return;
    const f32 y = m_pEntity->GetPosition().m_fY;
    const bool grounded = m_pPhysic && m_pPhysic->HasGroundContact();
    const f32 ground = GetGroundHeight();
    // Walkable ground now or a frame ago lets the camera's held jump height go.
    const bool walkable = IsOnWalkableGroundNowOrBefore();
    // During a change the new state is taken from the argument, because the call comes from the
    // machine's change-begin signal and its current state may still be the old one.
    const qCEntityCpntEnhancedState* current =
        stateChanged ? newState : (m_pMainStateMachine ? m_pMainStateMachine->GetCurrentState() : nullptr);
    const auto* bump = TkIsState<qCTkEntityCpntEnhancedStateBump>(current)
                           ? static_cast<const qCTkEntityCpntEnhancedStateBump*>(current)
                           : nullptr;
    // Any state that is no bump counts as standard. A bump does so when it is neither targeted nor
    // set to skip the bumper camera.
    camera->SetStandardBump(!bump || (!bump->IsTargeted() && !bump->SkipsBumperCamera()));
    // A missing old or new state is reported to the camera as type id 0.
    if (stateChanged)
        camera->OnTargetStateChanged(oldState ? oldState->GetTypeId() : 0u, newState ? newState->GetTypeId() : 0u,
                                     grounded, y, ground, walkable, m_fJumpHeightAllowance);
    else
        camera->UpdateTargetHeight(grounded, y, ground, IsMistralMoving(), walkable, m_fJumpHeightAllowance);
}

void qCTkEntityCpntCharacterController::_UpdateCameraFeed()
{
    MoveDummy();
    // The camera reads the world state's two-player flag itself when it frames.
    UpdateCameraTarget(nullptr, nullptr, false);
}

void qCTkEntityCpntCharacterController::_OnFollowLinkerVector(const qCEntityValueUnionArg& value)
{
    if (qCTkCameraTpsGo* camera = FindThirdPersonCamera())
        camera->SetFollowLinkerVector(value.GetValue().GetVec3());
}

// Takes apart what OnActivate connected, then lets the base despawn the visual. The order inside
// matters where one step still needs a pointer that a later one clears.
void qCTkEntityCpntCharacterController::OnDeactivate()
{
    if (m_pMainStateMachine)
        m_pMainStateMachine->m_oChangeBeginSignal.RemoveMember<&qCTkEntityCpntCharacterController::_OnMainStateChanging>(this);
    if (m_pTopStateMachine)
        m_pTopStateMachine->m_oChangeBeginSignal.RemoveMember<&qCTkEntityCpntCharacterController::_OnTopStateChanging>(this);
    if (m_pPlayer2Input)
        m_pPlayer2Input->GetPlayer2Listeners().RemoveMember<&qCTkEntityCpntCharacterController::_OnPlayer2Changed>(this);
    m_pPlayer2Input = nullptr;
    // Comes after the join listener is gone, so no joining can bring the companion back during the
    // teardown.
    DespawnCompanion();
    if (m_pEntity)
    {
        qSTkSceneSlots::ClearPlayer(m_pEntity->GetScene(), this);
        if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
            scene->UnregisterPlayer(this);
    }
    if (m_pHitPoints)
        m_pHitPoints->m_oOnHitPointChanged.RemoveMember<&qCTkEntityCpntCharacterController::_OnHitPointsChanged>(this);
    // Has to stay ahead of the next line: the release finds its target through m_pVacuum and would
    // do nothing with a null one.
    ReleaseHeldOcumawEye();
    m_pVacuum = nullptr;
    // A held "Fight" request would keep the world in fight play state with no player to end it.
    _ReleaseThreat();
    if (m_pEntity)
        m_pEntity->m_oMovedListeners.RemoveMember<&qCTkEntityCpntCharacterController::_OnEntityMoved>(this);
    // The delegate is built again from the same member and object to find the entry that
    // OnActivate appended, and the first match is removed.
    if (qCEntityValueListeners* moves = m_pFollowLinker ? m_pFollowLinker->GetValueListeners(
                                                              qCEntityCpntCollisionVolumeFollowLinker::kMoveValueId)
                                                        : nullptr)
        RemoveFirstDelegate(*moves,
                            qCEntityValueListener::FromMember<&qCTkEntityCpntCharacterController::_OnFollowLinkerVector>(this));
    m_pFollowLinker = nullptr;
    qCTkEntityCpntBaseController::OnDeactivate();
}

// Ids of this class come first, then the five in the table, then the base controller's and those
// of its parent.
qCEntityValueListeners* qCTkEntityCpntCharacterController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kSpeedValueId:
        return &m_vSpeedListeners;
    case kHorizontalSpeedValueId:
        return &m_vHorizontalSpeedListeners;
    case kMoveDirectionValueId:
        return &m_vMoveDirectionListeners;
    case kTopSpeedFactorValueId:
        return &m_vTopSpeedFactorListeners;
    case kSprintMomentumValueId:
        return &m_vSprintMomentumListeners;
    case kDeathRequestValueId:
        return &m_vDeathRequestListeners;
    case kToolGaugeOpacityValueId:
        return &m_vToolGaugeOpacityListeners;
    case kCameraDistanceScaleValueId:
        return &m_vCameraScaleListeners;
    case kSecondItemGaugeValueId:
        return &m_vSecondItemGaugeListeners;
    case kInstantRecoveryValueId:
        return &m_vInstantRecoveryListeners;
    default:
        // The five slots hold, in order: whether a sprint target was found, its position, the
        // horizontal direction to it, whether the direction is locked, and the forward axis at the
        // moment of locking. The publishers use these indices directly, so the id table has to
        // keep the order.
        for (u32 i = 0; i < 5; ++i)
            if (valueId == kOtherValueIds[i])
                return &m_avOtherListeners[i];
        return qCTkEntityCpntBaseController::GetValueListeners(valueId);
    }
}

// The companion's components are drawn from here along with the player's own.
void qCTkEntityCpntCharacterController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qCTkEntityCpntBaseController::DebugDraw(renderer, params);
    if (m_pCompanionEntity)
        for (qIEntityCpnt* cpnt : m_pCompanionEntity->GetCpnts())
            cpnt->DebugDraw(renderer, params);
}

bool qCTkEntityCpntCharacterController::IsMistralMoving() const
{
    return m_pMistral && m_pMistral->IsPushed();
}

void qCTkEntityCpntCharacterController::Heal(f32 amount, const qCVec3* origin)
{
    (void)origin;
    if (!m_pHitPoints)
        return;
    m_pHitPoints->Heal(amount);
    if (m_pHealFeedbackCpnt)
        m_pHealFeedbackCpnt->Activate();
}

void qCTkEntityCpntCharacterController::RequestExtraCpntA()
{
    if (m_apExtraCpnts[0])
        m_apExtraCpnts[0]->Activate();
}

// The world state given to the controller comes first; without one it is looked up in the scene.
// With neither the flag counts as false.
bool qCTkEntityCpntCharacterController::GetWorldStateCameraFlag() const
{
    const qCTkWorldStateSceneContext* world =
        m_pWorldState ? m_pWorldState
                      : (m_pEntity ? FindSceneContextOfSameType<qCTkWorldStateSceneContext>(m_pEntity->GetScene()) : nullptr);
    return world && world->GetFlag(6);
}

// Compares the share of hit points left with the settings' ratio. With a ratio of 0.25, 2 of 10 is
// low and 3 of 10 is not; a share equal to the ratio is not low. A maximum of practically zero
// gives a share of 0 and avoids the division.
bool qCTkEntityCpntCharacterController::IsHealthLow() const
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (!m_pHitPoints || !settings)
        return false;
    const f32 max = m_pHitPoints->GetMaxHitPoints();
    const f32 share = max > 1e-7f ? m_pHitPoints->GetHitPoints() / max : 0.0f;
    return share < settings->m_fLowHealthRatio;
}

// An inactive physics component gives zero here, whatever velocity it last measured.
qCVec3 qCTkEntityCpntCharacterController::GetVelocity() const
{
    return m_pPhysic && m_pPhysic->IsActive() ? m_pPhysic->GetAverageVelocity() : qCVec3(0.0f, 0.0f, 0.0f);
}

// The local z axis turned by q, which has to be a unit quaternion since nothing is normalised
// here. No rotation gives (0, 0, 1); a quarter turn about y, with y and w both 0.7071, gives (1,
// 0, 0).
qCVec3 qCTkEntityCpntCharacterController::ForwardAxis(const qCQuaternion& q)
{
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}

// Publishes on a change alone, so holding the key sends one value. The forward axis is sent at the
// moment of locking and not updated while the lock lasts.
void qCTkEntityCpntCharacterController::_UpdateDirectionLock(bool held)
{
    if (held == m_bDirectionLocked)
        return;
    m_bDirectionLocked = held;
    Publish(m_avOtherListeners[3], TkBoolValue(held));
    if (held && m_pEntity)
        Publish(m_avOtherListeners[4], qCEntityValueUnion(ForwardAxis(m_pEntity->GetRotation())));
}

void qCTkEntityCpntCharacterController::Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    PublishEntityValue(listeners, qCEntityValueUnionArg(value));
}

// The player's step of the frame. The base goes first, so a visual spawned late is there for the
// rest. Later parts read what earlier ones wrote, so the calls can't be reordered freely.
void qCTkEntityCpntCharacterController::PostUpdate(const qSTime& time)
{
    qCTkEntityCpntBaseController::PostUpdate(time);
    const f32 dt = time.m_fElapsed;
    _UpdateTriggerEffects();
    m_bResetPending = false;
    _UpdateTargetSearch();
    qCTkInputSceneContext* input = m_pEntity ? qCTkInputSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    const qCInputKeyAction* lock = input ? input->GetAction(kLockDirectionAction) : nullptr;
    _UpdateDirectionLock(lock && lock->IsPressed());
    // With no time elapsed no speed and no direction is published. Listeners keep the values of
    // the last frame that moved.
    if (dt != 0.0f)
    {
        // A character at rest keeps the speeds it last sent.
        if (const qCVec3 velocity = m_pPhysic ? m_pPhysic->GetAverageVelocity() : qCVec3(0.0f, 0.0f, 0.0f);
            velocity.Dot(velocity) > 3e-6f)
        {
            // The squared velocity has to be above 3e-6, a speed of about 0.0017 units per second;
            // below that the character counts as resting.
            Publish(m_vSpeedListeners, TkFloatValue(std::sqrt(velocity.Dot(velocity))));
            Publish(m_vHorizontalSpeedListeners,
                    TkFloatValue(std::sqrt(velocity.m_fX * velocity.m_fX + velocity.m_fZ * velocity.m_fZ)));
        }
        _PublishMoveDirection();
    }
    const qCInputKeyAction* walk = input ? input->GetAction(kToggleWalkAction) : nullptr;
    m_bWalkHeld = walk && walk->IsPressed();
    if (m_bCheatsAllowed)
        _UpdateCheats();
    // The camera step: the dummy and the third-person camera's target height follow the player
    // before anything else of the frame reads them.
    _UpdateCameraFeed();
    // Runs on every update, so the lock time also gets its turn when dt is 0 and takes nothing
    // off.
    UpdateAbilitiesLock(dt);
    // Touching walkable ground ends a jump's fall and wipes the record of a stuck slide, including
    // the escape attempts counted toward a rescue. The place and time are kept as the last good
    // ones.
    if (IsOnWalkableGround())
    {
        // The scene's own clock is used when there is a scene host, the update's total time
        // otherwise.
        m_fLastWalkableGroundTime = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime()
                                                                           : time.m_fTotal;
        if (m_pEntity)
            m_v3LastSafePosition = m_pEntity->GetPosition();
        m_bJumpFall = false;
        m_bSlideStuck = false;
        m_bSlideStuckEnded = false;
        m_uSlideEscapeCount = 0;
        if (m_pAbilitiesManager)
            static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager)->m_uGlideCount = 0;
        // The bounce achievement counts its jumps only between two touches of walkable ground.
        if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
            scene->ResetEventCounter();
    }
    if (const qCTkEntityCpntAggroTarget* aggro = m_pAggroTarget)
    {
        // The attackers holding a slot of each of the three kinds.
        const u32 counts[3] = {aggro->GetActive(1).GetCount(), aggro->GetActive(2).GetCount(),
                               aggro->GetActive(3).GetCount()};
        _UpdateThreatLevel(counts);
    }
    if (dt != 0.0f)
        _UpdateVisualLean(dt);
    _UpdateCollectFeedback();
    // The slide comes after the ground reset above, so the stuck flags it sets this frame last at
    // least until the next update.
    _UpdateSteepSlopeSlide(time);
    // Stored after _UpdateVisualLean, which measures the frame's turn against it. Stored any
    // earlier, that turn would come out as zero and the character would not lean.
    if (m_pEntity)
        m_qPreviousRotation = m_pEntity->GetRotation();
    // Without a HUD the tool gauge is hidden.
    auto* hudScene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    const f32 toolGauge = hudScene && hudScene->GetHud().IsInitialised() ? hudScene->GetHud().GetAmmoOpacity() : 0.0f;
    _PublishSceneValues(toolGauge, IsSceneValueGateOpen(TkFindProgression(m_pEntity)));
    // A held eye survives the states KeepsHeldEye names. Any other current state, or none,
    // releases it, and the test is repeated each update.
    const qCEntityCpntEnhancedState* state = m_pMainStateMachine ? m_pMainStateMachine->GetCurrentState() : nullptr;
    if (!KeepsHeldEye(state))
        ReleaseHeldOcumawEye();
}

bool qCTkEntityCpntCharacterController::IsModeOneScene(const qIGameScene* scene)
{
    const auto* game = dynamic_cast<const qCGameScene*>(scene);
    return game && game->GetSceneParameter() == 1;
}

bool qCTkEntityCpntCharacterController::IsSceneValueGateOpen(const qCTkProgressionSceneContext* progression)
{
    return progression && progression->IsAbilityUsable(qSTkAbilities::Fly);
}

// Picks one effect index for each trigger and touches nothing else, so the rules can be followed
// from the inputs alone.
void qCTkEntityCpntCharacterController::ChooseTriggerEffects(const qSTriggerInputs& in, u32& left, u32& right)
{
    // The last descriptor is never stored: no effect.
    constexpr u32 kNone = qCTkEntityCpntCharacterControllerSettings::kStoredTriggerEffects;
    // A loaded vacuum takes effect 0 ahead of everything. Otherwise effect 1 needs the ability
    // unlocked and the vacuum active, both together.
    left = in.m_bVacuumLoaded ? 0u : (in.m_bVacuumUnlocked && in.m_bVacuumActive ? 1u : kNone);
    // The first match wins. Things in the vacuum give 2 even while spraying. The paused phase
    // gives 5 and is tested before activity, so it also shows when the spray state is inactive. An
    // active spray then gives 4 in its reduced phase and 3 in the others.
    if (in.m_uVacuumCount != 0)
        right = 2;
    else if (in.m_iSprayPhase == qCTkEntityCpntEnhancedStateSpray::Phase_Paused)
        right = 5;
    else if (!in.m_bSprayActive)
        right = kNone;
    else if (in.m_iSprayPhase == qCTkEntityCpntEnhancedStateSpray::Phase_Reduced)
        right = 4;
    else
        right = 3;
}

// Fills both forms of the trigger effect in the pad's record, the 16-bit value and the nine bytes.
// The one enabled flag marks both as set or both as not set.
void qCTkEntityCpntCharacterController::ApplyTriggerEffect(
    const qCTkEntityCpntCharacterControllerSettings::qSPadTriggerEffect& effect, qCInputPadTriggerVibrationState& slot)
{
    slot.m_oXInputState.m_uValue = effect.m_uKind;
    for (u32 i = 0; i < 9; ++i)
        slot.m_oSceState.m_auBytes[i] = effect.m_auEffect[i];
    slot.m_bXInputStateSet = effect.m_bEnabled;
    slot.m_bSceStateSet = effect.m_bEnabled;
}

// Gathers the state of vacuum and spray and writes the chosen effects to the pad. Without a
// vacuum, a spray state or settings the pad's record is left as it is.
void qCTkEntityCpntCharacterController::_UpdateTriggerEffects()
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (!settings || !m_pVacuum || !m_pSprayState)
        return;
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    qSTriggerInputs in;
    in.m_bVacuumLoaded = m_pVacuum->IsLoaded();
    in.m_bVacuumUnlocked = progression && progression->IsAbilityAcquired(qSTkAbilities::Vacuum);
    in.m_bVacuumActive = m_pVacuum->IsActive();
    in.m_uVacuumCount = m_pVacuum->GetCount();
    in.m_bSprayActive = m_pSprayState->IsActive();
    in.m_iSprayPhase = m_pSprayState->GetPhase();
    u32 left = 0, right = 0;
    ChooseTriggerEffects(in, left, right);
    // The active pad's record, or the module's default one without a pad.
    qSInputPadState& pad = qCInputPadManager::Get().GetMainState();
    // The index for no effect equals the number of stored effects, so the array must have one
    // entry beyond the stored ones. Slot 0 is the left trigger, slot 1 the right.
    ApplyTriggerEffect(settings->m_aoTriggerEffects[left], pad.m_aTriggerEffects[0]);
    ApplyTriggerEffect(settings->m_aoTriggerEffects[right], pad.m_aTriggerEffects[1]);
}

// Looks for a sprint target through the navigation points and publishes the outcome. Whether one
// was found is sent on each call, false included; position and direction are sent while there is
// one, so they go stale once the flag is false.
void qCTkEntityCpntCharacterController::_UpdateTargetSearch()
{
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    // Without a progression context no "Sprint" flag is set: no search.
    const bool sprintUnlocked = progression && progression->IsAbilityAcquired(qSTkAbilities::Sprint);
    bool found = false;
    if (sprintUnlocked && m_pTargetTraverser && m_pEntity)
    {
        qCTVector<qCGpn*> nodes;
        // Nodes without an owner entity are passed over, and the first with one is taken. The
        // order in which the traverser delivers them therefore decides the target.
        m_pTargetTraverser->TraverseGpn(nodes);
        for (const qCGpn* node : nodes)
            if (const qCEntity* target = node ? FindGpnOwnerEntity(*node) : nullptr)
            {
                found = true;
                m_v3TargetPosition = target->GetPosition();
                Publish(m_avOtherListeners[1], qCEntityValueUnion(m_v3TargetPosition));
                const qCVec3 d = m_v3TargetPosition - m_pEntity->GetPosition();
                // The direction leaves out height: an offset of (3, 5, 4) has a horizontal length
                // of 5 and gives (0.6, 0, 0.8).
                const f32 l = std::sqrt(d.m_fX * d.m_fX + d.m_fZ * d.m_fZ);
                // A target straight above or below has no horizontal direction.
                if (l > 0.0f && std::isfinite(l))
                    Publish(m_avOtherListeners[2], qCEntityValueUnion(qCVec3(d.m_fX / l, 0.0f, d.m_fZ / l)));
                break;
            }
    }
    m_bTargetFound = found;
    Publish(m_avOtherListeners[0], TkBoolValue(found));
    qIEntityCpnt::SetActivated(nullptr, m_pTargetFoundCpnt, found);
}

// The context's taken flag works as a one-shot request: it is answered with one activation and
// cleared. It is cleared even without a feedback component, so it doesn't wait for one to appear.
void qCTkEntityCpntCharacterController::_UpdateCollectFeedback()
{
    auto* collectibles = m_pEntity ? FindSceneContextOfSameType<qCTkCollectibleSceneContext>(m_pEntity->GetScene())
                                   : nullptr;
    if (!collectibles || !collectibles->IsTaken())
        return;
    if (m_pCollectFeedbackCpnt)
        m_pCollectFeedbackCpnt->Activate();
    collectibles->SetTaken(false);
}

bool qCTkEntityCpntCharacterController::KeepsHeldEye(const qCEntityCpntEnhancedState* state)
{
    if (!state)
        return false;
    // The plain enhanced state is matched by exact class, since each state derives from it and a
    // kind test would let all of them through. The move state is matched with its subclasses.
    const qIMetaClass* meta = state->GetMetaClass();
    return meta == qCEntityCpntEnhancedState::GetStaticMetaClass() ||
           meta->IsKindOf(qCEntityCpntEnhancedStateMove::GetStaticMetaClass()) ||
           TkIsState<qCTkEntityCpntEnhancedStateJump>(state) || TkIsState<qCTkEntityCpntEnhancedStateFall>(state) ||
           TkIsState<qCTkEntityCpntEnhancedStateVacuuming>(state);
}

// Sends a held eye out of the vacuum. It acts while our vacuum has a locked target, and the
// request counter goes up for those calls alone.
void qCTkEntityCpntCharacterController::ReleaseHeldOcumawEye()
{
    qCEntity* target = m_pVacuum ? m_pVacuum->GetLockedTarget() : nullptr;
    if (!target)
        return;
    ++m_uEyeReleaseRequests;
    auto* manager = static_cast<qCTkEntityCpntOcumawEyeManager*>(
        target->FindCpnt(qCTkEntityCpntOcumawEyeManager::s_pMetaClass));
    // The eye goes out of the vacuum that holds it, which is the manager's, not necessarily ours.
    qCTkEntityCpntVacuum* holder = manager ? manager->GetHolder() : nullptr;
    qCTkEntityCpntAspirable* eye = manager ? manager->GetEyeAspirable() : nullptr;
    // The holder must still hold this very eye; one that has already left is not shot a second
    // time.
    if (holder && eye && holder->Holds(eye))
        holder->ShootItem(eye);
}

// Dividing the yaw change by dt makes a turn rate of it, so the same turn leans alike at different
// frame rates. Speed 6, a turn of 0.05, factor 1 and dt 1/60 give 0.3 / 1.667, about 0.18 radians.
// The result is held to 45 degrees either way.
f32 qCTkEntityCpntCharacterController::LeanAngle(f32 speed, f32 yawDelta, f32 leanFactor, f32 dt)
{
    if (dt == 0.0f)
        return 0.0f;
    const f32 a = speed * yawDelta * leanFactor / (dt * 100.0f);
    // A broken speed or factor leans not at all rather than by a non-number.
    return std::isfinite(a) ? std::clamp(a, -0.7853982f, 0.7853982f) : 0.0f;
}

void qCTkEntityCpntCharacterController::_UpdateVisualLean(f32 dt)
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    const qCEntityCpntEnhancedState* state = m_pMainStateMachine ? m_pMainStateMachine->GetCurrentState() : nullptr;
    // Tells whether a state set the visual rotation since the last step. It is read and cleared at
    // once, so the answer holds for one frame even on the early return below.
    const bool setByState = m_bVisualRotationSet;
    m_bVisualRotationSet = false;
    qCQuaternion target(0.0f, 0.0f, 0.0f, 1.0f);
    // The share of the way to the target covered this frame. Straightening uses 10 per second and
    // leaning 4, so at dt 0.02 they are 0.2 and 0.08: the character leans in slowly and rights
    // itself faster.
    f32 weight = 10.0f * dt;
    if (m_pEntity && settings && m_pPhysic && m_pPhysic->IsActive() && state &&
        (state->GetMetaClass()->IsKindOf(qCEntityCpntEnhancedStateMove::GetStaticMetaClass()) ||
         state->GetMetaClass()->IsKindOf(qCTkEntityCpntEnhancedStateSprint::GetStaticMetaClass())))
    {
        const f32 speed = m_pPhysic->GetAverageVelocity().GetNorm();
        // The turn since the last frame, from last frame's rotation that PostUpdate stores after
        // this step.
        const f32 turn = ComputeYawDelta(ForwardAxis(m_pEntity->GetRotation()), ForwardAxis(m_qPreviousRotation));
        target.SetFromEuler(qCVec3(0.0f, 0.0f, LeanAngle(speed, turn, settings->m_fLeanFactor, dt)));
        weight = 4.0f * dt;
    }
    else if (setByState)
        return; // straightening would undo that state's own orientation, more so at low frame rates
    // A long frame reaches the target, never overshoots it.
    qCQuaternion leaned;
    qCQuaternion::Slerp(leaned, m_qVisualRotation, target, std::min(weight, 1.0f));
    SetVisualRotation(leaned);
    // Cleared again after the controller's own write, so that the next frame takes as set by a
    // state just what a state wrote in between.
    m_bVisualRotationSet = false;
}

// Holds the abilities manager off while the lock time is positive and on otherwise. This is
// enforced at each update, so a change made to the manager from outside lasts until the next one.
// The time keeps falling below zero, which ExtendAbilitiesLock allows for.
void qCTkEntityCpntCharacterController::UpdateAbilitiesLock(f32 dt)
{
    m_fAbilitiesLockTime -= dt;
    if (!m_pAbilitiesManager)
        return;
    if (m_fAbilitiesLockTime > 0.0f)
    {
        if (m_pAbilitiesManager->IsActive())
            m_pAbilitiesManager->Deactivate();
    }
    else if (!m_pAbilitiesManager->IsActive())
        m_pAbilitiesManager->Activate();
}

// One of the three counts reaching its threshold is enough. The counts are unsigned, so a
// threshold of 0 is met even with no attacker.
void qCTkEntityCpntCharacterController::_UpdateThreatLevel(const u32 counts[3])
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (!settings)
        return;
    const bool threatened = counts[0] >= settings->m_uCombatThresholdA || counts[1] >= settings->m_uCombatThresholdB ||
                            counts[2] >= settings->m_uCombatThresholdC;
    // The world counter moves on a change alone: plus one when the threat begins, minus one when
    // it ends. Several frames of the same threat add nothing more.
    if (threatened == m_bThreatened)
        return;
    m_bThreatened = threatened;
    if (m_pWorldState)
        m_pWorldState->AddToCounter(kThreatCounter, threatened ? 1 : -1);
}

// Clearing the flag makes a second call harmless to the counter, which matters because both
// BindPersistentData and OnDeactivate call this.
void qCTkEntityCpntCharacterController::_ReleaseThreat()
{
    if (m_bThreatened && m_pWorldState)
        m_pWorldState->AddToCounter(kThreatCounter, -1);
    m_bThreatened = false;
}

// Grows as the camera comes nearer and is held between 0.7 and 2.5. Distance 8 gives 1 + 0.2 =
// 1.2, distance 2 gives 4.183 cut to 2.5, and distance 20 gives 0.6 raised to 0.7. Distance 0
// would divide by zero and returns 1.
f32 qCTkEntityCpntCharacterController::CameraDistanceScale(f32 distance)
{
    if (distance == 0.0f)
        return 1.0f;
    const f32 scale = 8.0f / distance + (distance > 6.0f ? 0.2f : 0.183f);
    return std::max(std::min(scale, 2.5f), 0.7f);
}

// The second item's gauge follows the tool gauge while its ability is usable and is 0 otherwise.
// Without a camera the distance scale isn't sent, and listeners keep the last one.
void qCTkEntityCpntCharacterController::_PublishSceneValues(f32 toolGaugeOpacity, bool secondItemUnlocked)
{
    Publish(m_vToolGaugeOpacityListeners, TkFloatValue(toolGaugeOpacity));
    Publish(m_vSecondItemGaugeListeners, TkFloatValue(secondItemUnlocked ? toolGaugeOpacity : 0.0f));
    const qCCamera* camera = FindActiveCamera();
    if (!camera || !m_pEntity)
        return;
    const qCVec3 d = camera->m_v3Eye - m_pEntity->GetPosition();
    Publish(m_vCameraScaleListeners, TkFloatValue(CameraDistanceScale(std::sqrt(d.Dot(d)))));
}

qCVec3 qCTkEntityCpntCharacterController::CameraRelativeMove(const qCVec2& stick, const qCCamera& camera)
{
    return ComputeCameraRelativeStick(stick, camera, 0.1f);
}

// Replaces the whole vector when one component is infinite or not a number, so a broken input
// can't reach the movement. The caller keeps the flag, which limits the warning to one per
// controller.
qCVec3 qCTkEntityCpntCharacterController::FiniteMoveOrZero(const qCVec3& move, bool& logged)
{
    if (std::isfinite(move.m_fX) && std::isfinite(move.m_fY) && std::isfinite(move.m_fZ))
        return move;
    if (!logged)
        qLogWarn("Tiklins character controller: the movement input is not a number, taken as none");
    logged = true;
    return qCVec3(0.0f, 0.0f, 0.0f);
}

// Decides whether the stick points against the current movement, with a band around a quarter turn
// in which the earlier answer stays. With a threshold of 0.2, a turn above 1.77 radians sets
// reverse, one below 1.37 clears it, and one between changes nothing. This keeps a stick held
// sideways from flickering between the two.
void qCTkEntityCpntCharacterController::StepMoveHysteresis(const qCVec3& move, const qCVec3& request, f32 threshold,
                                                           bool& reverse, f32& lastAngle)
{
    auto yaw = [](const qCVec3& v) { return std::atan2(v.m_fX, v.m_fZ); };
    auto flat = [](const qCVec3& v) { return v.m_fX * v.m_fX + v.m_fZ * v.m_fZ > 0.0f; };
    // A released stick clears the state and the remembered angle, so the next push starts without
    // a reference and can't count as a reversal.
    if (!flat(move))
    {
        reverse = false;
        lastAngle = kNoMovementAngle;
        return;
    }
    const f32 angle = yaw(move);
    // A requested movement is the reference while it has a horizontal part; otherwise it is the
    // angle of the previous step.
    const f32 reference = flat(request) ? yaw(request) : lastAngle;
    if (reference != kNoMovementAngle)
    {
        // The remainder takes the shorter way round. Angles 3.0 and -3.0 differ by 6.0, which
        // becomes about -0.28 and so a small turn, not nearly a full one.
        const f32 turn = std::fabs(std::remainder(angle - reference, 6.2831853f));
        const f32 quarter = 1.5707963f;
        if (turn > quarter + threshold)
            reverse = true;
        else if (turn < quarter - threshold)
            reverse = false;
    }
    lastAngle = angle;
}

// Turns the left stick into a world direction as seen by the active camera and publishes it. With
// input switched off, no camera or no input context, a zero vector goes out, so listeners stop
// instead of keeping the last direction.
void qCTkEntityCpntCharacterController::_PublishMoveDirection()
{
    qCVec3 move(0.0f, 0.0f, 0.0f);
    qCTkInputSceneContext* input =
        m_pEntity ? qCTkInputSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    const qCCamera* camera = FindActiveCamera();
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (m_bMoveInput && input && camera)
    {
        move = FiniteMoveOrZero(CameraRelativeMove(input->GetLeftStick(0).GetValue(), *camera), m_bBadMoveLogged);
        if (settings)
            StepMoveHysteresis(move, m_v3MovementRequest, settings->m_fMoveTurnThreshold, m_bReverseMovement,
                               m_fLastMovementAngle);
        // Walk held as the frame before left it: the frame's own press is taken after this step.
        if (settings && m_bWalkHeld && input->GetPlayerDevice(false) == kKeyboardDevice)
            move = move * settings->m_fWalkSpeedFactor;
    }
    // A movement request counts for one step: it has served as the reference above and must be
    // made again for the next.
    m_v3MovementRequest = qCVec3(0.0f, 0.0f, 0.0f);
    // Tested a second time because the walk factor was applied after the first test.
    Publish(m_vMoveDirectionListeners, qCEntityValueUnion(FiniteMoveOrZero(move, m_bBadMoveLogged)));
}

void qCTkEntityCpntCharacterController::_OnHitPointsChanged(qCEntityCpntHitPoint* hitPoints)
{
    if (!hitPoints)
        return;
    // Two hit points per heart.
    m_iHudHearts = static_cast<i32>(hitPoints->GetMaxHitPoints()) >> 1;
    // The old value is saved before it is overwritten; the difference is what the log reports, for
    // example 6 before and 4 now for 2 lost.
    const i32 before = m_iHudLife;
    m_iHudLife = static_cast<i32>(hitPoints->GetHitPoints());
    // A hit that took hit points says how many (the first call only reads the start's).
    if (m_bHudLifeRead && m_iHudLife < before)
        qLogInfo("Player: %d hit point%s lost, %d of %d left", before - m_iHudLife, before - m_iHudLife == 1 ? "" : "s",
                 m_iHudLife, static_cast<i32>(hitPoints->GetMaxHitPoints()));
    m_bHudLifeRead = true;
    // Life is raised to 0 before the conversion to unsigned, where a negative number would turn
    // into a huge one. The maximum goes out as hearts times two.
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
        scene->GetHud().SetLife(u32(m_iHudLife > 0 ? m_iHudLife : 0), u32(m_iHudHearts) * 2);
}

// Called as the body machine begins a change. It updates the camera for states that may be null,
// then works out the sprint and fall flags, which need both states.
void qCTkEntityCpntCharacterController::_OnMainStateChanging(qCEntityCpntEnhancedState* oldState,
                                                           qCEntityCpntEnhancedState* newState)
{
    // A body state change hands the camera back to the staging zone.
    if (m_pCameraStaging && m_pCameraStaging->GetForcedMode() != qCCameraStagingGO::kForcedActive)
        m_pCameraStaging->SetForcedMode(qCCameraStagingGO::kForcedActive);
    UpdateCameraTarget(oldState, newState, true);
    // A jump out of a stuck slide is an escape attempt.
    if (m_bSlideStuckEnded && TkIsState<qCTkEntityCpntEnhancedStateJump>(newState))
    {
        m_bSlideStuckEnded = false;
        ++m_uSlideEscapeCount;
    }
    // Without one of the two states there is no transition to judge, so the momentum and the carry
    // keep their values.
    if (!oldState || !newState)
        return;
    using Sprint = qCTkEntityCpntEnhancedStateSprint;
    using Jump = qCTkEntityCpntEnhancedStateJump;
    using Fall = qCTkEntityCpntEnhancedStateFall;
    // Falling out of a jump is treated as one continued movement: it leaves the published momentum
    // as it was, where other changes that don't involve sprinting reset it.
    const bool jumpToFall = TkIsState<Jump>(oldState) && TkIsState<Fall>(newState);
    if (jumpToFall)
        m_bJumpFall = !static_cast<Jump*>(oldState)->IsChained();
    if (TkIsState<Sprint>(newState) && !TkIsState<Sprint>(oldState))
        Publish(m_vSprintMomentumListeners, TkBoolValue(true));
    else if (TkIsState<Sprint>(oldState) && !TkIsState<Sprint>(newState))
    {
        // Leaving a sprint in phases 3 to 5 drops the momentum; leaving it in an earlier or later
        // phase keeps it.
        const u32 phase = static_cast<Sprint*>(oldState)->m_uPhase;
        Publish(m_vSprintMomentumListeners, TkBoolValue(phase < 3 || phase > 5));
    }
    else if (!jumpToFall)
        Publish(m_vSprintMomentumListeners, TkBoolValue(false));
    // The carry starts with a jump turning into a fall and lasts through a jump made out of that
    // fall, so a chain of jump, fall, jump, fall keeps it. Any other change, such as a fall ending
    // in a move state, drops it.
    m_bSprintCarry = jumpToFall || (m_bSprintCarry && TkIsState<Fall>(oldState) && TkIsState<Jump>(newState));
}

// Publishes the movement factor that belongs to the new top state. When the machine is left
// without a state, the last factor stands.
void qCTkEntityCpntCharacterController::_OnTopStateChanging(qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState* newState)
{
    if (!newState)
        return;
    Publish(m_vTopSpeedFactorListeners, TkFloatValue(TkTopStateMoveFactor(newState)));
}

void qCTkEntityCpntCharacterController::_OnEntityMoved(const qCVec3& oldPosition, qCVec3& newPosition)
{
    if (m_pPhysic)
        m_pPhysic->SweepMove(oldPosition, newPosition);
}

// The earlier companion is let go first through the same path as one that left the scene. Setting
// the same entity again therefore leaves one listener, not two.
void qCTkEntityCpntCharacterController::SetCompanion(qCEntity* entity, qCTkEntityCpntLadybugController* companion)
{
    _OnCompanionDestroyed(m_pCompanionEntity);
    m_pCompanionEntity = entity;
    m_pCompanion = companion;
    if (entity)
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntCharacterController::_OnCompanionDestroyed>(this);
    if (companion)
        companion->SetCharacter(this);
}

// Reacts to the current companion alone. A null entity or an earlier one is ignored, so callers
// may pass m_pCompanionEntity without testing it.
void qCTkEntityCpntCharacterController::_OnCompanionDestroyed(qCEntity* entity)
{
    if (!entity || entity != m_pCompanionEntity)
        return;
    // The list's own removal keeps a running dispatch valid.
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntCharacterController::_OnCompanionDestroyed>(this);
    if (m_pCompanion)
        m_pCompanion->SetCharacter(nullptr);
    m_pCompanionEntity = nullptr;
    m_pCompanion = nullptr;
}

void qCTkEntityCpntCharacterController::DismissCompanion()
{
    if (m_pCompanion && m_pCompanion->GetState() != 3)
        m_pCompanion->Dismiss();
}

// The request stays up for listeners until ResetToDefaultState or a new activation publishes
// false.
void qCTkEntityCpntCharacterController::RequestDeath()
{
    Publish(m_vDeathRequestListeners, TkBoolValue(true));
}

// Difficulty 0 gives the full maximum, 1 gives three quarters and higher ones a half, rounded up.
// A maximum of 10 comes back as 10, 8 or 5. Rounding up keeps a small positive maximum from giving
// 0: 1 gives 1 at each difficulty.
f32 qCTkEntityCpntCharacterController::RespawnHitPoints(f32 maxHitPoints, u32 difficulty)
{
    if (difficulty == 0)
        return maxHitPoints;
    const f32 h = std::ceil((difficulty == 1 ? 0.75f : 0.5f) * maxHitPoints);
    return h > 0.0f ? h : maxHitPoints;
}

// Brings the player back: hit points first, then the death request is withdrawn, then the body
// machine is put in its default state. The character thus enters that state with life and no
// request pending.
void qCTkEntityCpntCharacterController::ResetToDefaultState()
{
    if (m_pHitPoints)
    {
        // Outside the game scene there is no difficulty: the player comes back whole.
        auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
        m_pHitPoints->SetHitPoints(RespawnHitPoints(m_pHitPoints->GetMaxHitPoints(), scene ? scene->GetDifficulty() : 0u));
    }
    Publish(m_vDeathRequestListeners, TkBoolValue(false));
    if (qCEntityCpntEnhancedState* state = FindDefaultState(); state && m_pMainStateMachine)
        m_pMainStateMachine->SetState(state, true);
}

// Finds the state by the name in its settings, compared as a hash that is computed once. A state
// renamed in the data is no longer found, and ResetToDefaultState and StopCurrentAction then
// change no state. The first match is taken.
qCEntityCpntEnhancedState* qCTkEntityCpntCharacterController::FindDefaultState() const
{
    if (!m_pEntity)
        return nullptr;
    static const u32 kDefaultStateId = MakeHashId("Default State"_qs, 0);
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (TkIsStateOf(cpnt, qCEntityCpntEnhancedState::s_pMetaClass) && cpnt->GetSettings() &&
            cpnt->GetSettings()->GetName().GetId() == kDefaultStateId)
            return static_cast<qCEntityCpntEnhancedState*>(cpnt);
    return nullptr;
}

// Leaves the machine alone when it is already in the default state, so that state isn't entered
// anew; ResetToDefaultState sets it in either case.
void qCTkEntityCpntCharacterController::StopCurrentAction()
{
    qCEntityCpntEnhancedState* state = FindDefaultState();
    if (state && m_pMainStateMachine && m_pMainStateMachine->GetCurrentState() != state)
        m_pMainStateMachine->SetState(state, true);
}

// The eye is released before the vacuum is emptied, because ReleaseHeldOcumawEye acts while the
// eye's holder still holds it.
void qCTkEntityCpntCharacterController::RequestRespawn()
{
    RequestRespawnWithFade();
    ReleaseHeldOcumawEye();
    ReleaseVacuumHeld();
}

// The vacuum known to the abilities manager comes first. The one found at activation stands in
// when the manager is missing or has none.
void qCTkEntityCpntCharacterController::ReleaseVacuumHeld()
{
    auto* manager = static_cast<qCTkEntityCpntAbilitiesManager*>(m_pAbilitiesManager);
    auto* vacuum = static_cast<qCTkEntityCpntVacuum*>(
        manager ? manager->FindAbility(qCTkEntityCpntVacuum::s_pMetaClass) : nullptr);
    if (!vacuum)
        vacuum = m_pVacuum;
    if (vacuum)
        vacuum->ReleaseAll();
}

// Lengthens a lock and doesn't shorten one: with 2 seconds left, asking for 0.5 keeps 2. After the
// time has run down to -3, asking for 0.5 gives 0.5.
f32 qCTkEntityCpntCharacterController::ExtendAbilitiesLock(f32 seconds)
{
    m_fAbilitiesLockTime = std::max(m_fAbilitiesLockTime, seconds);
    return m_fAbilitiesLockTime;
}

// Passes the post-update on to the picked extraction component while that is active.
void qCTkEntityCpntCharacterController::_ForwardExtractionPostUpdate(const qSTime& time)
{
    if (qIEntityCpnt* extraction = GetCollisionExtraction(); extraction && extraction->IsActive())
        extraction->PostUpdate(time);
}

bool qCTkEntityCpntCharacterController::IsGrounded() const
{
    return m_pPhysic && m_pPhysic->HasGroundContact();
}

bool qCTkEntityCpntCharacterController::IsOnWalkableGround() const
{
    return m_pPhysic && m_pPhysic->IsOnWalkableGround();
}

// Without physics the answer is true, unlike in IsOnWalkableGround, so the camera doesn't hold on
// to a jump height that nothing would release.
bool qCTkEntityCpntCharacterController::IsOnWalkableGroundNowOrBefore() const
{
    if (!m_pPhysic)
        return true;
    return m_pPhysic->IsOnWalkableGround() || m_pPhysic->WasOnWalkableGround();
}

// The entity's height less the measured ground distance, which is cut at the detection range. At
// height 10 with ground 3 below it gives 7; with no ground in a range of 200 it gives -190.
// Without physics the entity's own height serves as the ground.
f32 qCTkEntityCpntCharacterController::GetGroundHeight() const
{
    const f32 y = m_pEntity ? m_pEntity->GetPosition().m_fY : 0.0f;
    if (!m_pPhysic)
        return y;
    const qCTkEntityCpntCharacterPhysicSettings* settings = m_pPhysic->GetPhysicSettings();
    const f32 limit = settings ? settings->m_fGroundDetectionDistance : 200.0f;
    return y - std::min(m_pPhysic->m_fGroundDistance, limit);
}

bool qCTkEntityCpntCharacterController::IsUsingDoor() const
{
    return m_pMainStateMachine && TkIsState<qCTkEntityCpntEnhancedStateUseDoor>(m_pMainStateMachine->GetCurrentState());
}

bool qCTkEntityCpntCharacterController::IsDead() const
{
    return m_pMainStateMachine && TkIsState<qCTkEntityCpntEnhancedStateDeath>(m_pMainStateMachine->GetCurrentState());
}

// True during a jump state whose perfect flag is set; once the state changes it is false again.
bool qCTkEntityCpntCharacterController::IsJumpPerfect() const
{
    if (!m_pMainStateMachine)
        return false;
    qCEntityCpntEnhancedState* state = m_pMainStateMachine->GetCurrentState();
    return TkIsState<qCTkEntityCpntEnhancedStateJump>(state) &&
           static_cast<qCTkEntityCpntEnhancedStateJump*>(state)->m_bPerfectJump;
}

// Does nothing unless the body is in a splash jump at this moment.
void qCTkEntityCpntCharacterController::EndSplashJump()
{
    if (!m_pMainStateMachine)
        return;
    qCEntityCpntEnhancedState* state = m_pMainStateMachine->GetCurrentState();
    if (TkIsState<qCTkEntityCpntEnhancedStateSplashJump>(state))
        static_cast<qCTkEntityCpntEnhancedStateSplashJump*>(state)->EndJump();
}

// The time is stamped on switching on. Switching off leaves the old stamp in place.
void qCTkEntityCpntCharacterController::SetTimedFlag(bool on)
{
    m_bTimedFlag = on;
    if (on && m_pEntity && m_pEntity->GetSceneHost())
        m_fTimedFlagTime = m_pEntity->GetSceneHost()->GetSceneTime();
}

// Keeps the speed between 0 and the settings' maximum, or 5 without settings. A negative speed, as
// from a character still moving uphill, becomes 0, so a slide can't run up the slope.
void qCTkEntityCpntCharacterController::SetSlideSpeed(f32 speed)
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    m_fSlideSpeed = std::max(std::min(speed, settings ? settings->m_fMaxSlideSpeed : 5.0f), 0.0f);
}

// Switches the linked component in the base part on or off, and in the air also activates the
// one-shot component for that direction. On the ground the second part is skipped.
void qCTkEntityCpntCharacterController::SetLinkedCpntActive(bool active)
{
    qCTkEntityCpntBaseController::SetLinkedCpntActive(active);
    if (IsGrounded())
        return;
    if (qIEntityCpnt* target = active ? m_pSwitchOnCpnt : m_pSwitchOffCpnt)
        target->Activate();
}

// Forwards each call without comparing it with the earlier value, so repeating the same value in
// the air activates the one-shot component again.
void qCTkEntityCpntCharacterController::SetInWater(bool inWater)
{
    m_bInWater = inWater;
    SetLinkedCpntActive(inWater);
}

void qCTkEntityCpntCharacterController::FireInstantRecovery()
{
    Publish(m_vInstantRecoveryListeners, qCEntityValueUnion(true));
}

// Starts the fade on the game scene directly, where RequestRespawnWithFade tells its listeners
// instead.
void qCTkEntityCpntCharacterController::StartDeadZoneRespawn()
{
    ++m_uDeadZoneRespawnRequests;
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
        scene->StartRespawnFade();
    // What the vacuum holds stays where the player fell.
    ReleaseVacuumHeld();
}

// Announces the wish and counts it. The position isn't changed here; that is up to the listeners.
void qCTkEntityCpntCharacterController::RequestRespawnWithFade()
{
    ++m_uRespawnFadeRequests;
    m_oRespawnFadeListeners.Invoke();
}

// Steep ground has to last for the grace time before a slide starts, and once sliding, the time
// off steep ground has to exceed the keep time before it ends. With a grace time of 0.25 and dt
// 0.1, the slide starts on the third steep step, at -0.05. The two delays keep short bumps in the
// ground from starting or breaking a slide.
void qCTkEntityCpntCharacterController::_UpdateSteepSlopeSlide(const qSTime& time)
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    if (!m_pPhysic || !settings || !m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    // Leaving the ground refills the grace time but doesn't end a slide by itself; the keep timer
    // below does that.
    if (!m_pPhysic->HasGroundContact())
    {
        m_bOnSteepSlope = false;
        m_fSlideStartTimer = settings->m_fSlopeGraceTime;
    }
    else
    {
        qCVec3 n = m_pPhysic->GetGroundNormal();
        const f32 squared = n.Dot(n);
        // A ground normal of practically zero length can't be normalised, so slope, direction and
        // timer stay as they were.
        if (squared > 3e-6f)
        {
            n = n * (1.0f / std::sqrt(squared));
            m_bOnSteepSlope = m_pPhysic->IsOnTooSteepSlope();
            if (!m_bOnSteepSlope)
                m_fSlideStartTimer = settings->m_fSlopeGraceTime;
            else
            {
                // The steepest descent along the surface: n (n . up) - up.
                qCVec3 down = n * n.m_fY - qCVec3(0.0f, 1.0f, 0.0f);
                // A normal of (0.8, 0.6, 0) gives (0.48, -0.64, 0), of length 0.8, and so the
                // direction (0.6, -0.8, 0). A normal pointing straight up or down gives length
                // zero, and the direction falls back to straight down.
                const f32 length = std::sqrt(down.Dot(down));
                m_v3SlideDirection = length > 0.0f ? down * (1.0f / length) : qCVec3(0.0f, -1.0f, 0.0f);
                m_fSlideStartTimer -= dt;
            }
        }
    }
    if (m_fSlideStartTimer <= 0.0f && !m_bSliding)
    {
        m_bSliding = true;
        m_pPhysic->m_bSlideEnded = false;
        // The slide takes over the part of the velocity that already points down the slope, so a
        // running character doesn't start from rest.
        SetSlideSpeed(m_pPhysic->GetAverageVelocity().Dot(m_v3SlideDirection));
        const qCTkEntityCpntCharacterPhysicSettings* physicSettings = m_pPhysic->GetPhysicSettings();
        m_pPhysic->m_fVerticalSpeed = std::max(0.0f, physicSettings ? physicSettings->m_fMaxFallSpeed : -54.17f);
        SlideRestartTest(time.m_fTotal);
    }
    // Only a slide in progress moves the character or ends.
    if (!m_bSliding)
        return;
    // Each step on steep ground refills the keep time, so it measures the stretch since the slope
    // was last steep. The anchor test runs on steep ground alone.
    if (m_bOnSteepSlope)
    {
        m_fSlideKeepTimer = settings->m_fSlideKeepTime;
        SlideAnchorTest(dt);
    }
    else
        m_fSlideKeepTimer -= dt;
    if (m_fSlideKeepTimer > 0.0f)
    {
        const qCTkEntityCpntCharacterPhysicSettings* physicSettings = m_pPhysic->GetPhysicSettings();
        // The speed grows first and the move uses the new one. From 2 with gravity -9.81 and dt
        // 0.1 it becomes 2.981, and the step is 0.298 units, unless the maximum speed cuts it.
        SetSlideSpeed(m_fSlideSpeed + std::fabs(physicSettings ? physicSettings->m_fGravity : -9.81f) * dt);
        m_pEntity->SetPosition(m_pEntity->GetPosition() + m_v3SlideDirection * (dt * m_fSlideSpeed), "Slide");
    }
    else
    {
        // The slide hands its vertical part to the physics so the fall goes on without a jolt:
        // speed 4 along (0.6, -0.8, 0) gives -3.2. By now the ground has ceased to be steep for
        // the keep time, which has also refilled the grace time.
        m_bSliding = false;
        m_pPhysic->m_bSlideEnded = true;
        if (m_pPhysic->IsActive())
            m_pPhysic->SetVerticalSpeedAfterSlide(m_fSlideSpeed * m_v3SlideDirection.m_fY);
    }
}

// Detects a character that keeps starting slides at the same spot. A start soon after the last one
// and close to it adds to the count, and any other start sets it back to 0. With an allowed count
// of 3, the fourth such restart in a row means stuck.
void qCTkEntityCpntCharacterController::SlideRestartTest(f32 now)
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    // While the stuck flag stands, a new slide is stuck at once with no counting. Walkable ground
    // clears the flag.
    if (m_bSlideStuck)
    {
        SlideStuck();
        return;
    }
    const qCVec3 position = m_pEntity->GetPosition();
    const qCVec3 moved = position - m_v3LastSlideStartPosition;
    const f32 distance = settings->m_fStuckJumpDistance;
    if (now - m_fLastSlideStartTime < settings->m_fStuckJumpHeight && moved.Dot(moved) < distance * distance)
        ++m_uSlideRestartCount;
    else
        m_uSlideRestartCount = 0;
    m_fLastSlideStartTime = now;
    m_v3LastSlideStartPosition = position;
    if (m_uSlideRestartCount > settings->m_uStuckJumpCount)
        SlideStuck();
}

// Detects a slide that goes on without getting anywhere. Time adds up while the character stays
// within the radius of the anchor; moving out of it sets a new anchor there and starts again from
// 0. The time isn't reset when a slide ends, so short slides at one place add up.
void qCTkEntityCpntCharacterController::SlideAnchorTest(f32 dt)
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    const qCVec3 position = m_pEntity->GetPosition();
    const qCVec3 offset = position - m_v3StuckAnchor;
    if (offset.Dot(offset) < settings->m_fStuckRadius * settings->m_fStuckRadius)
    {
        m_fStuckAnchorTime += dt;
        if (m_fStuckAnchorTime > settings->m_fStuckTime)
            SlideStuck();
    }
    else
    {
        m_v3StuckAnchor = position;
        m_fStuckAnchorTime = 0.0f;
    }
}

// Marks the slide as stuck and arms _OnMainStateChanging to count the next jump as an escape
// attempt. With a rescue count of 2, two such jumps without reaching walkable ground make the next
// stuck slide ask for a respawn. SlideAnchorTest can come here on successive frames.
void qCTkEntityCpntCharacterController::SlideStuck()
{
    const qCTkEntityCpntCharacterControllerSettings* settings = GetControllerSettings();
    m_bSlideStuck = true;
    if (m_uSlideEscapeCount >= settings->m_uRescueEscapeCount)
        RequestRespawnWithFade();
    m_bSlideStuckEnded = true;
}

// The time is taken when the request is made and left alone when it is withdrawn. Without a scene
// host it is 0.
void qCTkEntityCpntCharacterController::RequestReaction(bool on)
{
    m_bReactionRequested = on;
    if (on)
        m_fReactionRequestTime = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}
