/*
 * Ties a creature to an eye entity that a player's vacuum can hold. The manager, on the creature,
 * spawns the eye and gives it a back pointer; the eye watches its three hold values and reports to
 * the manager through _SetHeld. While held, the manager lends itself to the holding vacuum, keeps
 * the holder within a tether radius, turns the creature towards it and bends a bone chain to the
 * eye. While free, the eye follows the creature by itself. Setup in _SpawnEye and _AttachToHolder
 * is undone by OnEyeLeft and _DetachFromHolder, so a hook or signal added to one side needs its
 * removal in the other.
 */
#include "game/combat/TkOcumaw.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/EntityAnimBone.h"
#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkBodyStates.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillOcumawManagerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Ocumaw Eye Manager"_qs);
    // The minor version steers which fields Serialize reads, through StoredMinor.
    metaClass->SetVersion(1, qCTkEntityCpntOcumawEyeManagerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillOcumawEyeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Ocumaw Eye"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntOcumawEyeSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
    // Stored by Serialize, not by member id: the ids are drawn.
    using C = qCTkEntityCpntOcumawEyeSettings;
    Q_META_ATTRIBUTE(meta, C, m_bIsAspiredValuePicker, 0);
    Q_META_ATTRIBUTE(meta, C, m_bIsCaughtValuePicker, 0);
    Q_META_ATTRIBUTE(meta, C, m_bIsThrownValuePicker, 0);
    Q_META_ATTRIBUTE(meta, C, m_fEyeLerp, 0);
    Q_META_ATTRIBUTE(meta, C, m_fDistanceSnap, 0);
}

qCTkProgressionSceneContext* OcumawProgressionOf(const qCEntity* entity)
{
    // Null for a missing entity, an entity without a scene or a scene of another type; callers
    // test the result.
    auto* scene = dynamic_cast<qCTkGameScene*>(entity ? entity->GetScene() : nullptr);
    return scene ? scene->GetProgressionSceneContext() : nullptr;
}

// Strips the scale from the three axis rows and leaves the translation row alone: (0, 2, 0)
// becomes (0, 1, 0). A zero axis is kept as it is, since it has no direction to divide out.
void OcumawUnitAxes(qCMatrix4& m)
{
    for (u32 r = 0; r < 3; ++r)
    {
        const qCVec3 axis = m.GetRow(r);
        const f32 length = axis.GetNorm();
        if (length > 0.0f)
            m.SetRow(r, axis * (1.0f / length));
    }
}

// Starts at the parent, so a bone does not count as its own ancestor. An index outside the table,
// such as a root's parent, ends the walk.
bool OcumawOnChain(const qCTVector<u32>& parents, u32 bone, u32 ancestor)
{
    // A chain is never longer than the bone count: a damaged table cannot loop.
    for (u32 steps = 0, b = bone; steps < parents.GetCount() && b < parents.GetCount(); ++steps)
    {
        b = parents[b];
        if (b == ancestor)
            return true;
    }
    return false;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntOcumawEyeManagerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillOcumawManagerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntOcumawEyeManager, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntOcumawEyeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillOcumawEyeSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntOcumawEye, qIEntityCpnt, MetaClassOption_None, nullptr)

// --- Settings ----------------------------------------------------------------------------------

qCTkEntityCpntOcumawEyeManagerSettings::qCTkEntityCpntOcumawEyeManagerSettings()
{
    m_oEyeSpawnerPicker.m_pOwner = this;
    // ResolveLinks casts the picked component to the spawner class, so the picker accepts nothing
    // else.
    m_oEyeSpawnerPicker.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
    m_oOnHolderHitCpntPicker.m_pOwner = this;
    m_oEyeBoneLocator.SetOwner(this);
}

bool qCTkEntityCpntOcumawEyeManagerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Each minor version appends one field, so the order is fixed. Data with minor 2 holds
    // spawner, enabled, height and radius and stops there; the later pickers keep their defaults.
    return s.SerializeObject(m_oEyeSpawnerPicker, "") && s.SerializeObject(m_bEyeEnabledValuePicker, "") &&
           (v < 1 || s.SerializeObject(m_fEyeHeightValuePicker, "")) &&
           (v < 2 || s.SerializeObject(m_fTetherRadiusValuePicker, "")) &&
           (v < 3 || s.SerializeObject(m_oOnHolderHitCpntPicker, "")) &&
           (v < 4 || s.SerializeObject(m_oEyeBoneLocator, "")) &&
           (v < 5 || s.SerializeObject(m_bVacuumLockValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntOcumawEyeManagerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntOcumawEyeManager::s_pMetaClass;
}

void qCTkEntityCpntOcumawEyeManagerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The casts give the braced list a single element type, which the loop needs to deduce it. A
    // new value picker must be added here and in UnloadResources.
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_bEyeEnabledValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fEyeHeightValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fTetherRadiusValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bVacuumLockValuePicker)})
        picker->AcquireValueResources();
}

void qCTkEntityCpntOcumawEyeManagerSettings::UnloadResources()
{
    // Released before the base unloads, the reverse of LoadResources.
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_bEyeEnabledValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fEyeHeightValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fTetherRadiusValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bVacuumLockValuePicker)})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

bool qCTkEntityCpntOcumawEyeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Minor 1 added three fields at once and minor 2 the caught value. The stored order is not
    // that of the list in LoadResources.
    return s.SerializeObject(m_bIsAspiredValuePicker, "") &&
           (v < 1 || (s.SerializeObject(m_fEyeLerp, "") && s.SerializeObject(m_fDistanceSnap, "") &&
                      s.SerializeObject(m_bIsThrownValuePicker, ""))) &&
           (v < 2 || s.SerializeObject(m_bIsCaughtValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntOcumawEyeSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntOcumawEye::s_pMetaClass;
}

void qCTkEntityCpntOcumawEyeSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_bIsAspiredValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bIsCaughtValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bIsThrownValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fEyeLerp),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fDistanceSnap)})
        picker->AcquireValueResources();
}

void qCTkEntityCpntOcumawEyeSettings::UnloadResources()
{
    // Must name the same pickers as LoadResources, so that each acquire has its release.
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_bIsAspiredValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bIsCaughtValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_bIsThrownValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fEyeLerp),
                                            static_cast<qCEntityCpntValuePicker*>(&m_fDistanceSnap)})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// --- Bend --------------------------------------------------------------------------------------

bool TkBendBoneChain(qCTVector<qCMatrix4>& pose, const qCTVector<u32>& parents, i32 bone, const qCMatrix4& world,
                     const qCVec3& eye)
{
    // The smaller count bounds every index below, so a pose and a parent table of different sizes
    // cannot be read past their end.
    const u32 count = std::min(pose.GetCount(), parents.GetCount());
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (bone < 0 || static_cast<u32>(bone) >= count)
        return false;
    const u32 b = static_cast<u32>(bone);
    const u32 p = parents[b];
    if (p >= count)
        return false;
    const u32 g = parents[p];
    // The chain needs bone, parent and grandparent, and the grandparent must have a parent too:
    // the root is not allowed to move, as it would be the base of the stretch.
    if (g >= count || parents[g] >= count)
        return false;
    qCMatrix4 inverseWorld;
    // Every way to fail comes before the first write to the pose, so false means the pose is
    // unchanged.
    if (!inverseWorld.Invert(world))
        return false;
    // From the top down, in step with the weights in keep.
    const u32 chain[3] = {g, p, b};
    // Share of its own position each bone keeps; the rest comes from the eye. With a bone at 0 and
    // the eye at 3 on one axis, the grandparent would go to 1.02, the parent to 2.01 and the bone
    // to 3.
    const f32 keep[3] = {0.66f, 0.33f, 0.0f};
    qCMatrix4 updated[3];
    for (u32 i = 0; i < 3; ++i)
    {
        updated[i] = pose[chain[i]];
        OcumawUnitAxes(updated[i]);
        // The eye is a world position and the pose is relative to the graphic, so the blend is
        // done in world space and brought back with the inverse.
        const qCVec3 current = world.TransformPoint(updated[i].GetTranslation());
        const qCVec3 target = current * keep[i] + eye * (1.0f - keep[i]);
        updated[i].SetTranslation(inverseWorld.TransformPoint(target));
    }
    qCMatrix4 oldBone = pose[b];
    // The old bone loses its scale just like the updated one. Their axes then cancel and the
    // change is a plain shift, without scaling the bones below.
    OcumawUnitAxes(oldBone);
    qCMatrix4 inverseOld;
    // Fails when an axis of the bone has collapsed.
    if (!inverseOld.Invert(oldBone))
        return false;
    // old^-1 first, then the new transform.
    qCMatrix4 change;
    change.SetProduct(updated[2], inverseOld);
    // Written back only now, because the old bone matrix had to be read from the pose first.
    for (u32 i = 0; i < 3; ++i)
        pose[chain[i]] = updated[i];
    // Bones below the end bone move along with it and keep their place relative to it. Side
    // branches of the parent and grandparent are left where they are.
    for (u32 k = 0; k < count; ++k)
        if (k != b && OcumawOnChain(parents, k, b))
            pose[k].SetProduct(change, qCMatrix4(pose[k]));
    return true;
}

// --- Manager -----------------------------------------------------------------------------------

qCTkEntityCpntOcumawEyeManager::~qCTkEntityCpntOcumawEyeManager()
{
    // Nothing that outlives the manager may call back into it.
    if (m_pHolder)
        _DetachFromHolder(m_pHolder);
    // Removes the signal, the pose hook and the eye's back pointer. Unlike _ReleaseEye it does not
    // queue the deferred notify on the eye entity.
    if (m_pEye)
        OnEyeLeft(m_pEye->GetEntity());
}

void qCTkEntityCpntOcumawEyeManager::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntOcumawEyeManagerSettings*>(m_pSettings);
    // Without settings or entity nothing is bound, and _SpawnEye then stops at the null spawner.
    if (!settings || !m_pEntity)
        return;
    m_pEyeSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oEyeSpawnerPicker.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_pOnHolderHitCpnt = settings->m_oOnHolderHitCpntPicker.Pick(m_pEntity);
    m_oEyeEnabled.Bind(m_pEntity, settings->m_bEyeEnabledValuePicker);
    m_oEyeHeight.Bind(m_pEntity, settings->m_fEyeHeightValuePicker);
    m_oTetherRadius.Bind(m_pEntity, settings->m_fTetherRadiusValuePicker);
    m_pBoneController = static_cast<qCEntityCpntAnimatedBoneController*>(
        m_pEntity->FindCpnt(qCEntityCpntAnimatedBoneController::s_pMetaClass));
    m_oVacuumLock.Bind(m_pEntity, settings->m_bVacuumLockValuePicker);
}

void qCTkEntityCpntOcumawEyeManager::UnresolveLinks()
{
    m_oEyeHeight.SetChangeCallback({});
    m_pEyeSpawner = nullptr;
    m_pOnHolderHitCpnt = nullptr;
    m_pBoneController = nullptr;
    for (qCEntityCpntValuePickerRt* picker : {&m_oEyeEnabled, &m_oEyeHeight, &m_oTetherRadius, &m_oVacuumLock})
        picker->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntOcumawEyeManager::GetValueListeners(u32 valueId)
{
    // The indices are a contract with the publishing code: _SetHeld and OnActivate use list 0,
    // PostUpdate uses 1 to 4.
    switch (valueId)
    {
    case kHeldValueId: return &m_avListeners[0];
    case kMidpointValueId: return &m_avListeners[1];
    case kDirectionValueId: return &m_avListeners[2];
    case kDistanceValueId: return &m_avListeners[3];
    case kTensionValueId: return &m_avListeners[4];
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntOcumawEyeManager::OnActivate()
{
    _SpawnEye();
    // Gives listeners a starting value; _SetHeld publishes only on a change.
    TkPublish(m_avListeners[0], qCEntityValueUnion(m_bHeld));
}

void qCTkEntityCpntOcumawEyeManager::OnDeactivate()
{
    _ReleaseEye();
    // Releasing an eye has already detached the holder; this covers a manager that has a holder
    // but no eye.
    if (m_pHolder)
        _DetachFromHolder(m_pHolder);
    m_bHeld = false;
    if (qCTkProgressionSceneContext* progression = OcumawProgressionOf(m_pEntity))
        if (progression->GetCurrentEyeManager() == this)
            progression->SetCurrentEyeManager(nullptr);
}

// Looked up from the settings on each call, and null if the locator does not lead to a graphic
// component.
qCEntityCpnt3dGraphicObject* qCTkEntityCpntOcumawEyeManager::FindGraphic() const
{
    const auto* settings = static_cast<const qCTkEntityCpntOcumawEyeManagerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return nullptr;
    return static_cast<qCEntityCpnt3dGraphicObject*>(
        settings->m_oEyeBoneLocator.m_oCpnt.PickOfType(m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass));
}

void qCTkEntityCpntOcumawEyeManager::_SpawnEye()
{
    if (!m_pEyeSpawner)
        return;
    // The spawner is activated here and its list read straight after. The last entry is taken as
    // the new eye; with an empty list the manager stays active without one.
    m_pEyeSpawner->Activate();
    if (m_pEyeSpawner->m_vpSpawnedEntities.IsEmpty())
        return;
    qCEntity* entity = m_pEyeSpawner->m_vpSpawnedEntities[m_pEyeSpawner->m_vpSpawnedEntities.GetCount() - 1];
    if (!entity)
        return;
    auto* eye = static_cast<qCTkEntityCpntOcumawEye*>(entity->FindCpnt(qCTkEntityCpntOcumawEye::s_pMetaClass));
    if (!eye)
    {
        // An entity without the eye component cannot be managed, so it gets the same deferred
        // notify that _ReleaseEye gives an eye.
        entity->QueueDeferredNotify();
        return;
    }
    m_pEye = eye;
    // From here on the eye can report hold changes and follow the creature; with no manager it
    // does neither.
    eye->SetManager(this);
    m_oEyeEnabled.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntOcumawEyeManager::_OnEyeEnabledChanged>(
            this));
    // Registered only when there is an eye, and unregistered by OnEyeLeft.
    RegisterPostUpdate(kPostUpdatePriority);
    // The eye can leave the scene without the manager asking for it; the signal keeps m_pEye from
    // pointing to an entity that is gone.
    entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntOcumawEyeManager::OnEyeLeft>(this);
    m_pEyeAspirable =
        static_cast<qCTkEntityCpntAspirable*>(entity->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass));
    if (m_pEntity)
        entity->SetPosition(m_pEntity->GetPosition(), "");
    // The hooked graphic is remembered, so OnEyeLeft removes the hook from the same object and
    // does not depend on a second lookup.
    if ((m_pBentGraphic = FindGraphic()) != nullptr)
        m_pBentGraphic->m_vWorldPoseHooks.Append(
            qCEntityCpnt3dGraphicObject::WorldPoseHook::FromMember<&qCTkEntityCpntOcumawEyeManager::_BendBonesToEye>(
                this));
}

void qCTkEntityCpntOcumawEyeManager::_ReleaseEye()
{
    if (!m_pEye)
        return;
    // Fetched first, since OnEyeLeft clears m_pEye.
    qCEntity* entity = m_pEye->GetEntity();
    OnEyeLeft(entity);
    if (entity)
        entity->QueueDeferredNotify();
}

// The single place that takes the eye link apart, reached from the signal, from _ReleaseEye and
// from the destructor. A second call, or one for some other entity, does nothing; a null entity is
// accepted and just skips the signal.
void qCTkEntityCpntOcumawEyeManager::OnEyeLeft(qCEntity* entity)
{
    if (!m_pEye || (entity && entity != m_pEye->GetEntity()))
        return;
    if (entity)
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntOcumawEyeManager::OnEyeLeft>(this);
    // Done while the link is still complete, so the vacuum does not keep callbacks for an eye that
    // is gone.
    if (m_pHolder)
        _DetachFromHolder(m_pHolder);
    m_pEye->SetManager(nullptr);
    m_oEyeEnabled.SetChangeCallback({});
    UnregisterPostUpdate(kPostUpdatePriority);
    m_pEye = nullptr;
    m_pEyeAspirable = nullptr;
    if (m_pBentGraphic)
    {
        // The hook is removed by value, so it must be built from the same method and object as in
        // _SpawnEye.
        const qSDelegate hook =
            qCEntityCpnt3dGraphicObject::WorldPoseHook::FromMember<&qCTkEntityCpntOcumawEyeManager::_BendBonesToEye>(
                this);
        m_pBentGraphic->m_vWorldPoseHooks.Remove(hook);
        m_pBentGraphic = nullptr;
    }
}

// Acts on changes only. The eye calls it for each of its three values, so going from aspired to
// caught with no gap leaves held true and nothing is repeated.
void qCTkEntityCpntOcumawEyeManager::_SetHeld(bool held)
{
    if (held == m_bHeld)
        return;
    m_bHeld = held;
    TkPublish(m_avListeners[0], qCEntityValueUnion(m_bHeld));
    if (qCTkProgressionSceneContext* progression = OcumawProgressionOf(m_pEntity))
    {
        // The last manager whose eye was taken becomes the current one. On release it clears the
        // entry only if no other manager has replaced it.
        if (held)
            progression->SetCurrentEyeManager(this);
        else if (progression->GetCurrentEyeManager() == this)
            progression->SetCurrentEyeManager(nullptr);
    }
    if (!m_pEyeAspirable)
        return;
    // Held does not imply a vacuum, as any one of the three hold values is enough, so it is
    // checked before attaching.
    if (held && m_pEyeAspirable->GetVacuum())
        _AttachToHolder(m_pEyeAspirable->GetVacuum());
    else if (!held && m_pHolder)
        _DetachFromHolder(m_pHolder);
}

// Lends the creature to the vacuum as anchor and locked target and installs two callbacks.
// Whatever is set here must be undone in _DetachFromHolder.
void qCTkEntityCpntOcumawEyeManager::_AttachToHolder(qCTkEntityCpntVacuum* vacuum)
{
    if (!vacuum || vacuum == m_pHolder)
        return;
    // One holder at a time: the old vacuum gets its settings back before the new one is changed.
    if (m_pHolder)
        _DetachFromHolder(m_pHolder);
    m_pHolder = vacuum;
    qCEntity* holderEntity = vacuum->GetEntity();
    // Tells the manager when the holder leaves the scene, so m_pHolder does not outlive it.
    if (holderEntity)
        holderEntity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntOcumawEyeManager::OnHolderLeft>(this);
    vacuum->SetAnchor(m_pEntity);
    vacuum->SetPermission(this, &qCTkEntityCpntOcumawEyeManager::_VacuumPermission);
    // The holder's controller finds the lent eye through the locked target.
    vacuum->SetLockedTarget(m_pEntity);
    vacuum->SetAimFilter(this, &qCTkEntityCpntOcumawEyeManager::_AimFilter);
    if (!holderEntity)
        return;
    // The start of either state, death or hurt, makes the holder lose the eye through OnHolderHit.
    // A state the holder lacks stays null and is skipped.
    m_apHolderStates[0] = holderEntity->FindCpnt(qCTkEntityCpntEnhancedStateDeath::s_pMetaClass);
    m_apHolderStates[1] = holderEntity->FindCpnt(qCTkEntityCpntEnhancedStateHurt::s_pMetaClass);
    for (qIEntityCpnt* state : m_apHolderStates)
        if (state)
            state->m_oActivationBeginSignal.ConnectMember<&qCTkEntityCpntOcumawEyeManager::OnHolderHit>(this);
}

// The held eye is the vacuum's aim while the manager lends it.
bool qCTkEntityCpntOcumawEyeManager::_AimFilter(void*, qCTkEntityCpntVacuum&)
{
    return true;
}

void qCTkEntityCpntOcumawEyeManager::_DetachFromHolder(qCTkEntityCpntVacuum* vacuum)
{
    // Taken by reference, so each entry is cleared as well as disconnected and a repeated detach
    // finds nothing to remove.
    for (qIEntityCpnt*& state : m_apHolderStates)
    {
        if (state)
            state->m_oActivationBeginSignal.RemoveMember<&qCTkEntityCpntOcumawEyeManager::OnHolderHit>(this);
        state = nullptr;
    }
    if (vacuum)
    {
        vacuum->ClearPermission();
        vacuum->ClearAnchor();
        // Lock and aim filter are removed only if they are still this manager's, so one set by
        // others since then survives.
        if (vacuum->GetLockedTarget() == m_pEntity)
            vacuum->ClearLockedTarget();
        if (vacuum->GetAimFilterContext() == this)
            vacuum->ClearAimFilter();
        if (qCEntity* holderEntity = vacuum->GetEntity())
            holderEntity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntOcumawEyeManager::OnHolderLeft>(this);
    }
    m_pHolder = nullptr;
}

void qCTkEntityCpntOcumawEyeManager::OnHolderLeft(qCEntity*)
{
    _DetachFromHolder(m_pHolder);
}

void qCTkEntityCpntOcumawEyeManager::OnHolderHit(qIEntityCpnt*)
{
    // The link fires while the eye is still held, so the linked component can act on that state.
    if (m_pOnHolderHitCpnt)
        m_pOnHolderHitCpnt->Activate();
    LetEyeGo();
}

// Only asks the vacuum to let go. The detach follows from _SetHeld(false), once all hold values of
// the eye are false.
void qCTkEntityCpntOcumawEyeManager::LetEyeGo()
{
    if (m_pHolder && m_pHolder->Holds(m_pEyeAspirable))
        m_pHolder->LetGo(m_pEyeAspirable);
}

void qCTkEntityCpntOcumawEyeManager::_OnEyeEnabledChanged(const qCEntityValueUnion& value)
{
    // Passes the new value on to the eye, which publishes it.
    if (m_pEye)
        m_pEye->SetEnabled(value.GetBool());
    // Runs for either new value, so switching the eye on also drops a held one.
    if (m_bHeld)
        LetEyeGo();
}

bool qCTkEntityCpntOcumawEyeManager::_VacuumPermission(void* manager)
{
    // The context is the manager given to SetPermission in _AttachToHolder. A set lock value means
    // no permission.
    return !static_cast<qCTkEntityCpntOcumawEyeManager*>(manager)->m_oVacuumLock.GetValue().GetBool();
}

void qCTkEntityCpntOcumawEyeManager::_DropEye()
{
    LetEyeGo();
}

void qCTkEntityCpntOcumawEyeManager::PostUpdate(const qSTime&)
{
    if (!m_pEntity || !m_pEye || !m_pEye->GetEntity())
        return;
    const qCVec3 c = m_pEntity->GetPosition();
    const qCVec3 d = m_pEye->GetEntity()->GetPosition() - c;
    const f32 squared = d.Dot(d);
    // With the eye practically on the creature there is no direction to compute, so listeners keep
    // the previous three values. For a creature at the origin and an eye at (0, 0, 4) they are (0,
    // 0, 2), (0, 0, 1) and 4.
    if (squared > 3e-6f)
    {
        const f32 length = std::sqrt(squared);
        TkPublish(m_avListeners[1], qCEntityValueUnion(c + d * 0.5f));
        TkPublish(m_avListeners[2], qCEntityValueUnion(d * (1.0f / length)));
        TkPublish(m_avListeners[3], qCEntityValueUnion(length));
    }
    qCEntity* holder = m_pHolder ? m_pHolder->GetEntity() : nullptr;
    // Tether, tension and turning need a holder; without one the creature keeps its rotation.
    if (!holder)
        return;
    const f32 radius = m_oTetherRadius.GetFloat();
    const qCVec3 t = holder->GetPosition() - c;
    const f32 distance = std::sqrt(t.Dot(t));
    // Pulls the holder back along the line to the creature: radius 5 at distance 10 scales the
    // offset by 0.5. The max stops a negative radius from throwing the holder to the opposite
    // side, and the distance test avoids a division by 0.
    if (distance > radius && distance > 0.0f)
        holder->SetPosition(c + t * (std::max(radius, 0.0f) / distance), "");
    // A radius of 0 or less holds the holder at the creature: the tension is then full.
    const f32 tension = radius > 0.0f ? std::clamp(distance / radius, 0.0f, 1.0f) : 1.0f;
    // Uses the distance from before the pull, so a holder outside the radius gives 1. Radius 5 and
    // distance 2 give 0.4.
    TkPublish(m_avListeners[4], qCEntityValueUnion(tension));
    // Read again because the tether may just have moved the holder.
    const qCVec3 h = holder->GetPosition();
    // A holder straight above or below the creature gives no heading: the look takes +z.
    qCQuaternion rotation;
    // The height difference is left out, so the creature turns about the vertical axis and does
    // not tilt.
    rotation.SetLookRotation(qCVec3(h.m_fX - c.m_fX, 0.0f, h.m_fZ - c.m_fZ), qCVec3(0.0f, 1.0f, 0.0f));
    m_pEntity->SetRotation(rotation);
}

// Called by the graphic on its world pose through the hook from _SpawnEye, which stays installed
// while the eye is free; the held test makes it do nothing then.
void qCTkEntityCpntOcumawEyeManager::_BendBonesToEye(qSAnimWorldPose& pose)
{
    if (!m_bHeld || !m_pEye || !m_pEye->GetEntity())
        return;
    const auto* settings = static_cast<const qCTkEntityCpntOcumawEyeManagerSettings*>(m_pSettings);
    qCEntityCpnt3dGraphicObject* graphic = FindGraphic();
    auto* drawable = graphic ? dynamic_cast<qCAnimGraphic3dObject*>(graphic->GetDrawable()) : nullptr;
    if (!settings || !drawable || !drawable->HasSkeleton())
        return;
    const qCSkeleton& skeleton = *drawable->GetSkeleton();
    qCTVector<u32> parents;
    // Built in the order of the skeleton's bones, so the bone index found below fits this table.
    for (const qCBone& bone : skeleton.m_vBones)
        parents.Append(bone.m_uParent);
    // The result is not needed: if the chain cannot be bent, the pose stays as animated.
    TkBendBoneChain(pose.m_vBones, parents, skeleton.FindBoneIndex(settings->m_oEyeBoneLocator.m_sNodeName),
                    graphic->GetScaleNode().GetWorldMatrix(), m_pEye->GetEntity()->GetPosition());
}

// --- Eye ---------------------------------------------------------------------------------------

void qCTkEntityCpntOcumawEye::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntOcumawEyeSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_oAspired.Bind(m_pEntity, settings->m_bIsAspiredValuePicker);
    m_oCaught.Bind(m_pEntity, settings->m_bIsCaughtValuePicker);
    m_oThrown.Bind(m_pEntity, settings->m_bIsThrownValuePicker);
    m_oEyeLerp.Bind(m_pEntity, settings->m_fEyeLerp);
    m_oDistanceSnap.Bind(m_pEntity, settings->m_fDistanceSnap);
}

void qCTkEntityCpntOcumawEye::UnresolveLinks()
{
    // The same five pickers as in ResolveLinks.
    for (qCEntityCpntValuePickerRt* picker : {&m_oAspired, &m_oCaught, &m_oThrown, &m_oEyeLerp, &m_oDistanceSnap})
        picker->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntOcumawEye::UnbindPersistentData()
{
    // The manager's teardown calls SetManager(nullptr) on this eye, so neither side keeps a
    // pointer to the other. It comes before the base call, while the entity link is still in use.
    if (m_pManager)
        m_pManager->_ReleaseEye();
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntOcumawEye::GetValueListeners(u32 valueId)
{
    if (valueId == kEnabledValueId)
        return &m_vEnabledListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntOcumawEye::OnActivate()
{
    const auto callback =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntOcumawEye::_OnHoldStateChanged>(this);
    // One callback serves all three values, because what matters is their combination.
    for (qCEntityCpntValuePickerRt* picker : {&m_oAspired, &m_oCaught, &m_oThrown})
        picker->SetChangeCallback(callback);
    TkPublish(m_vEnabledListeners, qCEntityValueUnion(m_bEnabled));
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntOcumawEye::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    // Clears the callbacks from OnActivate, so an inactive eye no longer reports to the manager.
    for (qCEntityCpntValuePickerRt* picker : {&m_oAspired, &m_oCaught, &m_oThrown})
        picker->SetChangeCallback({});
}

void qCTkEntityCpntOcumawEye::SetEnabled(bool enabled)
{
    m_bEnabled = enabled;
    // Published on each call, even if the value is the same.
    TkPublish(m_vEnabledListeners, qCEntityValueUnion(m_bEnabled));
}

bool qCTkEntityCpntOcumawEye::AnyHoldState() const
{
    // Aspired, thrown and caught all count as held, so a thrown eye does not go back to following
    // yet.
    return m_oAspired.GetValue().GetBool() || m_oThrown.GetValue().GetBool() || m_oCaught.GetValue().GetBool();
}

void qCTkEntityCpntOcumawEye::_OnHoldStateChanged(const qCEntityValueUnion&)
{
    // The passed value is ignored and all three are read again: one turning false is no release
    // while another is true.
    if (m_pManager)
        m_pManager->_SetHeld(AnyHoldState());
}

void qCTkEntityCpntOcumawEye::PostUpdate(const qSTime& time)
{
    // A held eye is left alone, so this does not fight whatever moves it then.
    if (!AnyHoldState())
        _Follow(time.m_fElapsed);
}

void qCTkEntityCpntOcumawEye::_Follow(f32 elapsed)
{
    // Without a manager there is no creature to follow, and the eye stays where it is.
    qCEntity* creature = m_pManager ? m_pManager->GetEntity() : nullptr;
    if (!creature || !m_pEntity)
        return;
    // The rest point lies above the creature along the world's y axis, by the manager's eye
    // height.
    const qCVec3 target = creature->GetPosition() + qCVec3(0.0f, 1.0f, 0.0f) * m_pManager->GetEyeHeight();
    qCVec3 delta = target - m_pEntity->GetPosition();
    // Beyond the snap distance the eye covers a share of the way; within it the delta stays whole
    // and lands exactly on the target. With distance 10, lerp 5 and elapsed 0.02 the step is 1 and
    // 9 remain.
    if (std::sqrt(delta.Dot(delta)) > m_oDistanceSnap.GetFloat())
        delta = delta * (elapsed * m_oEyeLerp.GetFloat());
    // Skips the position write when the eye is already in place.
    if (delta.Dot(delta) > 0.0f)
        m_pEntity->SetPosition(m_pEntity->GetPosition() + delta, "");
    // The rotation is copied at once, without easing.
    m_pEntity->SetRotation(creature->GetRotation());
}
