/*
 * Turns a held input into timed shots. Use works out how many shots are due since the last one and
 * calls FireOnce for each, which aims from the barrel, publishes the aim values, picks a bullet
 * and spawns it. With automatic fire, OnActivate joins the step phase and each step calls Use with
 * full input. ResolveLinks has to find the traversers, state component and physics before a shot
 * can aim or inherit velocity, and UnresolveLinks drops them along with the spawned bullets. The
 * two rotation functions are static and work from their arguments alone, so firing and debug
 * drawing share them.
 */
#include "game/player/TkWeapon.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/cameras/TkCameraTps.h"
#include "game/core/TkAggro.h"
#include "game/level_mechanics/TkIvy.h"
#include "entity/EntitySettings.h"
#include "game/player/TkBullet.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillWeaponSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Weapon"_qs);
    // Serialize's thresholds are tied to this version: a new stored field means raising
    // kVersionMinor and gating the read on it.
    metaClass->SetVersion(qCTkEntityCpntWeaponSettings::kVersionMajor, qCTkEntityCpntWeaponSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

constexpr f32 kTwoPi = 6.2831853f;

qCVec3 Normalised(const qCVec3& v)
{
    // A zero vector comes back unchanged instead of turning into NaNs, so the result is not
    // guaranteed to have length 1.
    const f32 length = std::sqrt(v.Dot(v));
    return length > 0.0f ? v * (1.0f / length) : v;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntWeaponSettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy,
                      &FillWeaponSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntWeapon, qITkEntityCpntAbility, MetaClassOption_None, nullptr)

qCTkEntityCpntWeaponSettings::qCTkEntityCpntWeaponSettings() : m_oSpreadValuePicker(this, TkFloatValue(0.3926991f), true)
{
}

bool qCTkEntityCpntWeaponSettings::Serialize(qISerializer& s)
{
    // The fields follow in stored order, gated by the stored minor version, and the && chain stops
    // at the first failure. A field newer than the stored layout keeps the value it already had.
    // Version 9, for example, goes bullet, one dropped float, fire rate, two bools, three dropped,
    // assist picker and angle, state picker, three dropped, and ends there. A wrong threshold
    // would shift the fields after it.
    if (!qITkEntityCpntAbilitySettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Fields older layouts kept and nothing reads any more go through a scratch value.
    f32 dropped = 0.0f;
    // Steps over count retired floats so that the fields behind them stay aligned.
    const auto droppedFloats = [&](u32 count) {
        for (u32 i = 0; i < count; ++i)
            if (!s.SerializeFloat(dropped, ""))
                return false;
        return true;
    };
    return m_oBulletSettings.Serialize(s) && (v > 12 || droppedFloats(1)) && s.SerializeFloat(m_fFireRate, "") &&
           (v < 4 || s.SerializeBool(m_bInheritVelocity, "")) && (v < 5 || s.SerializeBool(m_bAutoFire, "")) &&
           (v < 6 || v > 9 || droppedFloats(3)) &&
           (v < 7 || (s.SerializeObject(m_oAssistAimTraverserPicker, "") && s.SerializeFloat(m_fMaxAimAngle, ""))) &&
           (v < 8 || s.SerializeObject(m_oStateCpntPicker, "")) && (v != 9 || droppedFloats(3)) &&
           (v < 11 || m_oUpgradedBulletSettings.Serialize(s)) && (v < 12 || s.SerializeObject(m_oAimTraverserPicker, "")) &&
           (v < 13 || s.SerializeObject(m_oSpreadValuePicker, "")) &&
           (v < 14 || (s.SerializeFloat(m_v3SpawnRotation.m_fX, "") && s.SerializeFloat(m_v3SpawnRotation.m_fY, "") &&
                       s.SerializeFloat(m_v3SpawnRotation.m_fZ, "")));
}

const qIMetaClass* qCTkEntityCpntWeaponSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntWeapon::s_pMetaClass;
}

void qCTkEntityCpntWeaponSettings::LoadResources(qCEntitySettings* owner)
{
    qITkEntityCpntAbilitySettings::LoadResources(owner);
    for (qCEntityCpntPicker* picker : {&m_oAssistAimTraverserPicker, &m_oStateCpntPicker, &m_oAimTraverserPicker})
        picker->m_pOwner = this;
    m_oBulletSettings.Get(GoPtrReason_Other);
    m_oUpgradedBulletSettings.Get(GoPtrReason_Other);
    m_oSpreadValuePicker.AcquireValueResources();
}

void qCTkEntityCpntWeaponSettings::UnloadResources()
{
    // Releases in the reverse order of LoadResources, the base class last.
    m_oSpreadValuePicker.ReleaseValueResources();
    m_oUpgradedBulletSettings.Unresolve();
    m_oBulletSettings.Unresolve();
    qITkEntityCpntAbilitySettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntWeapon::ResolveLinks()
{
    qITkEntityCpntAbility::ResolveLinks();
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || !m_pEntity)
        return;
    m_oSpawner.SetScene(m_pEntity->GetScene());
    // The context is handed the address of a member, so UnresolveLinks has to take it out again
    // before this component goes away.
    if (auto* context = GetEntitySceneContext(m_pEntity->GetScene()))
        context->AddSpawner(&m_oSpawner);
    m_pAssistAimTraverser = PickGpnTraverser(m_pEntity, settings->m_oAssistAimTraverserPicker);
    m_pAimTraverser = PickGpnTraverser(m_pEntity, settings->m_oAimTraverserPicker);
    m_pStateCpnt = settings->m_oStateCpntPicker.Pick(m_pEntity);
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oSpread.Bind(m_pEntity, settings->m_oSpreadValuePicker);
}

void qCTkEntityCpntWeapon::UnresolveLinks()
{
    // Bullets go first, while the spawner still has its scene; the scene is cleared after the
    // context has let go of the spawner.
    m_oSpawner.DespawnAll();
    if (m_pEntity)
        if (auto* context = GetEntitySceneContext(m_pEntity->GetScene()))
            context->RemoveSpawner(&m_oSpawner);
    m_oSpawner.SetScene(nullptr);
    m_pAssistAimTraverser = m_pAimTraverser = nullptr;
    m_pStateCpnt = nullptr;
    m_pPhysic = nullptr;
    m_oSpread.Unbind();
    qITkEntityCpntAbility::UnresolveLinks();
}

void qCTkEntityCpntWeapon::BindPersistentData()
{
    qITkEntityCpntAbility::BindPersistentData();
    m_fLastShotTime = 0.0f;
}

void qCTkEntityCpntWeapon::UnbindPersistentData()
{
    m_oSpawner.DespawnAll();
    qITkEntityCpntAbility::UnbindPersistentData();
}

void qCTkEntityCpntWeapon::OnActivate()
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || !settings->m_bAutoFire)
        return;
    // With m_bFiring false, the first step takes Use's fresh-start branch, so a shot is due at
    // once however long the weapon was inactive.
    m_bFiring = false;
    m_bInStepPhase = true;
    const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    m_fLastShotTime = settings->m_fFireRate > 0.0f ? now - 1.0f / settings->m_fFireRate : now;
    RegisterStepUpdate(kStepPriority);
}

void qCTkEntityCpntWeapon::OnDeactivate()
{
    // The flag, not the setting, tells whether OnActivate registered the step update, so a weapon
    // without automatic fire unregisters nothing.
    if (!m_bInStepPhase)
        return;
    m_bFiring = false;
    m_bInStepPhase = false;
    UnregisterStepUpdate(kStepPriority);
}

qCEntityValueListeners* qCTkEntityCpntWeapon::GetValueListeners(u32 valueId)
{
    if (valueId == kAimDirectionValueId)
        return &m_vAimDirectionListeners;
    if (valueId == kTargetPositionValueId)
        return &m_vTargetPositionListeners;
    return qITkEntityCpntAbility::GetValueListeners(valueId);
}

void qCTkEntityCpntWeapon::Use(f32 input, const qSTime& time)
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    // Tests the normal bullet alone: without it nothing fires from here, even if PickBullet would
    // return the upgraded one.
    const bool hasBullet = settings && const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oBulletSettings).Get();
    if (hasBullet && input == 0.0f)
    {
        m_bFiring = false;
        return;
    }
    const f32 now = time.m_fTotal;
    // Input scales the rate: at 3 shots a second, an input of 0.5 gives 1 / 1.5, about 0.667 s
    // between shots.
    const f32 period = hasBullet ? 1.0f / (input * settings->m_fFireRate) : 0.0f;
    // A period that is not a positive number (a negative input or rate, a rate of 0) fires nothing.
    if (hasBullet && period > 0.0f && std::isfinite(period))
    {
        // A fresh press puts the last shot one period back, so the loop fires once right away. A
        // held press keeps the old time, which carries the unused part of a period from frame to
        // frame.
        if (!m_bFiring)
            m_fLastShotTime = now - period;
        else if (now - m_fLastShotTime > 10.0f * period)
            m_fLastShotTime = now - 10.0f * period;
        // A shot due within a ten-thousandth of its period counts as due: adding periods up in
        // floats would otherwise drop a whole shot on frames that end exactly on one.
        const f32 due = period * (1.0f - 1e-4f);
        // The last shot time advances by one period, not to now, so no time is lost: with a period
        // of 0.1 s and 0.25 s elapsed, two shots fire and 0.05 s carries over. After a 5 s stall
        // the clamp above leaves 1 s, hence ten shots.
        while (now - m_fLastShotTime >= due)
        {
            FireOnce();
            m_fLastShotTime += period;
        }
    }
    // Records the held input, not a shot: it also turns true when there is no bullet to fire.
    m_bFiring = input != 0.0f;
}

qCQuaternion qCTkEntityCpntWeapon::ComputeShotRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                                       const qCVec3* target, f32 maxAngle, f32 spread, u32 r1, u32 r2,
                                                       const qCVec3& up)
{
    const qCQuaternion assisted = ComputeAssistedRotation(base, spawnPosition, target, maxAngle);
    // r1 picks the angle around the aimed axis in thousandths of a turn: 1250 leaves 250, a
    // quarter turn, which scatters the shot along the local y axis.
    const f32 a = static_cast<f32>(r1 % 1000u) * 0.001f * kTwoPi + 1e-7f;
    // r2 picks how far off the axis. The 1e-7 term keeps p above 0 even at a spread of 0, so 1 / h
    // stays finite. With a spread of 0.3926991 and a remainder of 999, p is about 0.392 and h
    // about 0.374, and the shot leaves atan(h), about 0.358 rad, off the aimed direction.
    const f32 p = static_cast<f32>(r2 % 1000u) * 0.001f * (spread - 1e-7f) + 1e-7f;
    const f32 h = std::atan(p);
    const qCVec3 direction = Normalised(assisted.Rotate(qCVec3(std::cos(a), std::sin(a), 1.0f / h)));
    qCQuaternion shot;
    shot.SetLookRotation(direction, up);
    return shot;
}

qCQuaternion qCTkEntityCpntWeapon::ComputeAssistedRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                                           const qCVec3* target, f32 maxAngle)
{
    // Stays the result when there is no target. Otherwise it is turned by the angle to the target
    // or maxAngle, whichever is smaller: with a limit of 0.5235988, a target 0.2 rad off is aimed
    // at exactly, while one 1.5 rad off gets a turn of 0.5235988.
    qCQuaternion assisted = base;
    if (target)
    {
        const qCVec3 f = base.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        const qCVec3 t = *target - spawnPosition;
        const f32 lengths = std::sqrt(f.Dot(f) * t.Dot(t));
        // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A
        // target practically on the spawn position has no direction and counts as angle 0.
        const f32 angle = lengths > 1e-7f ? std::acos(std::clamp(f.Dot(t) / lengths, -1.0f, 1.0f)) : 0.0f;
        const qCVec3 axis = f.Cross(t);
        // For a target straight ahead or straight behind, the cross product is zero and gives no
        // axis to turn around, so base is kept.
        if (angle > 0.0f && axis.Dot(axis) > 0.0f)
        {
            qCQuaternion turn;
            turn.SetFromAxisAngle(std::min(angle, maxAngle), Normalised(axis));
            // The axis was computed from world-space vectors, so the turn has to apply after base.
            assisted.SetProduct(base, turn);
        }
    }
    return assisted;
}

void qCTkEntityCpntWeapon::LockCameraOnTarget(qCEntity* entity)
{
    qCTkCameraTpsGo* camera = entity && m_pEntity ? qCTkCameraTpsGo::FindActive(m_pEntity->GetScene()) : nullptr;
    if (!camera)
        return;
    // The attacker test comes first, so an entity with both components gets the request with true.
    if (entity->FindCpnt(qCTkEntityCpntAggroAttacker::s_pMetaClass))
        camera->RequestLock(entity, true);
    else if (entity->FindCpnt(qCTkEntityCpntIvyController::s_pMetaClass))
        camera->RequestLock(entity, false);
}

qCEntitySettingsGo* qCTkEntityCpntWeapon::PickBullet() const
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings)
        return nullptr;
    auto& normal = const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oBulletSettings);
    auto& upgraded = const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oUpgradedBulletSettings);
    const qCTkProgressionSceneContext* progression = TkFindProgression(m_pEntity);
    // If the upgrade is acquired but its bullet does not resolve, the normal one is used; the
    // result is null when that does not resolve either.
    if (progression && progression->IsAbilityAcquired(kUpgradeAbility))
        if (auto* bullet = static_cast<qCEntitySettingsGo*>(upgraded.Get(GoPtrReason_Other)))
            return bullet;
    return static_cast<qCEntitySettingsGo*>(normal.Get(GoPtrReason_Other));
}

bool qCTkEntityCpntWeapon::FindAimTarget(qCEntity*& entity, qCVec3& point) const
{
    // Both traversers must be linked, even though m_bAimAssist selects just one of them.
    if (!m_pAssistAimTraverser || !m_pAimTraverser)
        return false;
    qCTVector<qCGpn*> nodes;
    (m_bAimAssist ? m_pAssistAimTraverser : m_pAimTraverser)->TraverseGpn(nodes);
    // The first non-null node wins, in the order the traverser delivers them. The entity can still
    // be null on success, so callers have to test it and rely on the point.
    for (qCGpn* node : nodes)
        if (node)
        {
            entity = FindGpnOwnerEntity(*node);
            point = node->m_v3Position;
            return true;
        }
    return false;
}

qCQuaternion qCTkEntityCpntWeapon::BaseRotation() const
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    qCQuaternion offset;
    offset.SetFromEuler(settings ? settings->m_v3SpawnRotation : qCVec3(0.0f, 0.0f, 0.0f));
    qCQuaternion base;
    base.SetProduct(offset, m_pEntity ? m_pEntity->GetRotation() : qCQuaternion());
    return base;
}

void qCTkEntityCpntWeapon::FireOnce()
{
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    if (!settings || !m_pEntity)
        return;
    qCMatrix4 barrel;
    GetBarrelMatrix(barrel);
    qCEntitySpawnData data;
    data.m_v3Position = barrel.GetTranslation();
    qCEntity* target = nullptr;
    qCVec3 targetPoint(0.0f, 0.0f, 0.0f);
    const bool aimed = FindAimTarget(target, targetPoint);
    const u32 r1 = qRand();
    const u32 r2 = qRand();
    // The barrel's up axis: its forward would leave the look rotation undefined.
    qCVec3 up = barrel.GetRow(1);
    if (up.Dot(up) <= 0.0f)
        up = qCVec3(0.0f, 1.0f, 0.0f);
    const qCQuaternion base = BaseRotation();
    if (aimed)
    {
        LockCameraOnTarget(target);
        // Listeners get the owner entity's position when there is one, whereas the shot turns
        // toward the node point; the two can differ.
        TkPublish(m_vTargetPositionListeners, qCEntityValueUnion(target ? target->GetPosition() : targetPoint));
        // The aimed direction, before the spread scatters the shot.
        const qCQuaternion assisted = ComputeAssistedRotation(base, data.m_v3Position, &targetPoint, settings->m_fMaxAimAngle);
        TkPublish(m_vAimDirectionListeners, qCEntityValueUnion(assisted.Rotate(qCVec3(0.0f, 0.0f, 1.0f))));
        // An aimed shot without aim assist leaves the state component as it is; an unaimed shot
        // deactivates it.
        if (m_bAimAssist && m_pStateCpnt)
            m_pStateCpnt->Activate();
    }
    else
        qIEntityCpnt::DeactivateCpnt(this, m_pStateCpnt);
    data.m_qRotation = ComputeShotRotation(base, data.m_v3Position, aimed ? &targetPoint : nullptr,
                                           settings->m_fMaxAimAngle, m_oSpread.GetValue().GetFloat(), r1, r2,
                                           Normalised(up));
    m_qLastShot = data.m_qRotation;
    // Counted before the bullet is picked, so the total includes shots for which nothing spawned.
    ++m_uShots;
    qCEntitySettingsGo* bullet = PickBullet();
    if (!bullet)
        return;
    auto* entity = dynamic_cast<qCEntity*>(m_oSpawner.Spawn(bullet->GetSettings(), data));
    if (!entity || !settings->m_bInheritVelocity || !m_pPhysic)
        return;
    // The velocity can be added only after the spawn, because it goes to the new entity's own
    // bullet component; an entity without one keeps its spawn state.
    if (qIEntityCpnt* cpnt = entity->FindCpnt(qCTkEntityCpntBullet::s_pMetaClass))
        static_cast<qCTkEntityCpntBullet*>(cpnt)->AddVelocity(m_pPhysic->GetAverageVelocity());
}

void qCTkEntityCpntWeapon::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qITkEntityCpntAbility::DebugDraw(renderer, params);
    const qCTkEntityCpntWeaponSettings* settings = GetWeaponSettings();
    // From here on the drawing repeats FireOnce's target search, but it locks no camera, publishes
    // nothing and counts no shot.
    if (!renderer || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    DrawBarrelAxes(renderer);
    qCMatrix4 barrel;
    GetBarrelMatrix(barrel);
    const qCVec3 origin = barrel.GetTranslation();
    qSImDrawParams draw;
    const qCQuaternion base = BaseRotation();
    draw.m_oColor = qCColor(1.0f, 0.5f, 0.0f, 1.0f);
    renderer->DrawLine(origin, origin + base.Rotate(qCVec3(0.0f, 0.0f, 2.0f)), draw);
    qCEntity* target = nullptr;
    qCVec3 point(0.0f, 0.0f, 0.0f);
    const bool aimed = FindAimTarget(target, point);
    // A spread of 1e-7 with both draws at 0 gives about ten million units forward for one
    // sideways, so the yellow line shows the corrected aim without visible scatter.
    const qCQuaternion corrected = ComputeShotRotation(base, origin, aimed ? &point : nullptr, settings->m_fMaxAimAngle,
                                                       1e-7f, 0, 0, qCVec3(0.0f, 1.0f, 0.0f));
    draw.m_oColor = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
    renderer->DrawLine(origin, origin + corrected.Rotate(qCVec3(0.0f, 0.0f, 2.0f)), draw);
    for (qCSpawnable* spawned : m_oSpawner.GetSpawned())
        if (auto* bullet = dynamic_cast<qCEntity*>(spawned))
            for (qIEntityCpnt* cpnt : bullet->GetCpnts())
                cpnt->DebugDraw(renderer, params);
}
