/*
 * Fires a spawned shell and flies it along a fixed arc, in two components that meet only in
 * _Launch. Activating the attack runs the spawner, then _Launch writes start, end, apex height and
 * flight time into the projectile component of the last spawned entity. From there the projectile
 * no longer needs the attack: PostUpdate calls Fly, which turns elapsed time into a fraction of
 * the flight, moves the entity to ArcPoint and decides whether to activate the impact component.
 * Both depend on what ResolveLinks picked and bound, so links must be resolved before activation.
 */
#include "game/combat/TkMortar.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game/combat/TkCombatValues.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicFlags.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillMortarAttackSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Mortar Attack"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillMortarProjectileSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Mortar Projectile"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

qIPhysicWorld* MortarWorld(const qCEntity* entity)
{
    return entity && entity->GetScene() ? entity->GetScene()->GetPhysicWorld() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntMortarAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMortarAttackSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMortarAttack, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntMortarProjectileSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMortarProjectileSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntMortarProjectile, qIEntityCpnt, MetaClassOption_None, nullptr)

// The attack

qCTkEntityCpntMortarAttackSettings::qCTkEntityCpntMortarAttackSettings()
{
    // Limits the picker to spawner settings. ResolveLinks does the matching check on the runtime
    // side by asking PickOfType for the spawner component class, which its static_cast relies on.
    m_oSpawnerCpnt.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
}

bool qCTkEntityCpntMortarAttackSettings::Serialize(qISerializer& s)
{
    // The fields carry empty names, so their order is the stored format: spawner, target, flight
    // time, arc height. The first failure stops the chain.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSpawnerCpnt, "") &&
           s.SerializeObject(m_oTargetPositionValuePicker, "") && s.SerializeObject(m_oFlightTimeValuePicker, "") &&
           s.SerializeObject(m_oArcHeightValuePicker, "");
}

const qIMetaClass* qCTkEntityCpntMortarAttackSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMortarAttack::s_pMetaClass;
}

void qCTkEntityCpntMortarAttackSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    TkAcquireValues({&m_oTargetPositionValuePicker, &m_oFlightTimeValuePicker, &m_oArcHeightValuePicker});
}

void qCTkEntityCpntMortarAttackSettings::UnloadResources()
{
    // Mirror of LoadResources: the same three pickers must appear in both lists, and they are
    // released before the base unloads.
    TkReleaseValues({&m_oTargetPositionValuePicker, &m_oFlightTimeValuePicker, &m_oArcHeightValuePicker});
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntMortarAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntMortarAttackSettings*>(m_pSettings);
    if (!settings)
        return;
    m_pSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oSpawnerCpnt.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_oTargetPosition.Bind(m_pEntity, settings->m_oTargetPositionValuePicker);
    m_oArcHeight.Bind(m_pEntity, settings->m_oArcHeightValuePicker);
    m_oFlightTime.Bind(m_pEntity, settings->m_oFlightTimeValuePicker);
}

void qCTkEntityCpntMortarAttack::UnresolveLinks()
{
    m_pSpawner = nullptr;
    m_oTargetPosition.Unbind();
    m_oArcHeight.Unbind();
    m_oFlightTime.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntMortarAttack::OnActivate()
{
    // Without a resolved spawner the activation does nothing.
    if (!m_pSpawner)
        return;
    m_pSpawner->Activate();
    // The spawner must run first, because the shell is read back from its list; the last entry is
    // taken as the new one. An empty list means there is nothing to launch.
    if (!m_pSpawner->m_vpSpawnedEntities.IsEmpty())
        _Launch(m_pSpawner->m_vpSpawnedEntities[m_pSpawner->m_vpSpawnedEntities.GetCount() - 1]);
}

void qCTkEntityCpntMortarAttack::_Launch(qCEntity* shell)
{
    auto* projectile =
        static_cast<qCTkEntityCpntMortarProjectile*>(shell->FindCpnt(qCTkEntityCpntMortarProjectile::s_pMetaClass));
    // A shell without a projectile component gets no arc, only a queued deferred notify.
    if (!projectile)
    {
        shell->QueueDeferredNotify();
        return;
    }
    qCVec3 target = m_oTargetPosition.GetValue().GetVec3();
    if (qIPhysicWorld* world = MortarWorld(m_pEntity))
    {
        qCVec3 ground;
        // The ray starts 0.1 above the aimed point, so a point lying exactly on the ground can
        // still find it, and ends 100 below. A target at height 3 is probed from 3.1 down to -97.
        // On a miss, or with no physics world, the aimed point stays as it is.
        const qCPhysicFilter filter(-1, ~u64(0), 1u);
        if (world->RayCastClosest(filter, target + qCVec3(0.0f, 0.1f, 0.0f), target - qCVec3(0.0f, 100.0f, 0.0f), &ground,
                                  nullptr, nullptr))
            target = ground;
    }
    const qCVec3 start = shell->GetPosition();
    projectile->SetStart(start);
    projectile->SetTarget(target);
    // The arc height counts from the higher end, so with a height of 0 or more the apex is never
    // below either end: height 4, start 0 and target 4 give an apex of 8. It needs the grounded
    // target, hence its place after the ray cast.
    projectile->SetApexHeight(m_oArcHeight.GetFloat() + std::max(start.m_fY, target.m_fY));
    projectile->SetFlightTime(m_oFlightTime.GetFloat());
}

// The shell

bool qCTkEntityCpntMortarProjectileSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oActivateOnImpactCpnt, "");
}

const qIMetaClass* qCTkEntityCpntMortarProjectileSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntMortarProjectile::s_pMetaClass;
}

void qCTkEntityCpntMortarProjectile::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntMortarProjectileSettings*>(m_pSettings);
    m_pImpactCpnt = settings ? settings->m_oActivateOnImpactCpnt.Pick(m_pEntity) : nullptr;
}

void qCTkEntityCpntMortarProjectile::UnresolveLinks()
{
    m_pImpactCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntMortarProjectile::SetTarget(const qCVec3& end)
{
    m_v3End = end;
    // Listeners hear of the new end at once, so a target set after activation reaches them too;
    // OnActivate covers one set before.
    TkPublish(m_vTargetListeners, qCEntityValueUnion(end));
}

void qCTkEntityCpntMortarProjectile::OnActivate()
{
    // Restarts the flight clock only; start, end, apex and flight time keep what the setters
    // stored.
    m_fElapsed = 0.0f;
    m_bStepping = true;
    RegisterPostUpdate(kPostUpdatePriority);
    TkPublish(m_vTargetListeners, qCEntityValueUnion(m_v3End));
}

void qCTkEntityCpntMortarProjectile::OnDeactivate()
{
    m_bStepping = false;
    UnregisterPostUpdate(kPostUpdatePriority);
}

qCEntityValueListeners* qCTkEntityCpntMortarProjectile::GetValueListeners(u32 valueId)
{
    return valueId == kTargetValueId ? &m_vTargetListeners : qIEntityCpnt::GetValueListeners(valueId);
}

qCVec3 qCTkEntityCpntMortarProjectile::ArcPoint(f32 d) const
{
    const f32 a = m_fApexHeight;
    const f32 s = m_v3Start.m_fY;
    const f32 e = m_v3End.m_fY;
    // Share of the flight spent rising: the climb divided by climb plus fall. With start 0, end 4
    // and apex 8 it is 8 / (8 + 4), so the apex comes two thirds of the way.
    const f32 t = (a - s) / (2.0f * a - s - e);
    f32 y;
    // Written as a negated test so that NaN lands here too: start, end and apex all level give 0 /
    // 0. An apex level with a higher start gives 0. Both fly a straight line.
    if (!(t > 0.0f))
        y = s * (1.0f - d) + e * d;
    else if (d < t)
    {
        // Squared distance from the apex, 1 at the start and 0 at the apex, so the climb slows
        // towards the top. In the example above, d = 1/3 gives u = 0.25 and a height of 6.
        const f32 u = ((t - d) / t) * ((t - d) / t);
        y = (1.0f - u) * a + s * u;
    }
    else
    {
        // An apex fraction of 1 or more has no falling half: the apex is the end.
        const f32 w = t < 1.0f ? ((d - t) / (1.0f - t)) * ((d - t) / (1.0f - t)) : 0.0f;
        // The falling half runs from the apex at w = 0 to the end at w = 1; d = 5/6 in the same
        // example gives w = 0.25 and a height of 7.
        y = (1.0f - w) * a + e * w;
    }
    return qCVec3(m_v3Start.m_fX * (1.0f - d) + m_v3End.m_fX * d, y, m_v3Start.m_fZ * (1.0f - d) + m_v3End.m_fZ * d);
}

void qCTkEntityCpntMortarProjectile::PostUpdate(const qSTime& time)
{
    Fly(time.m_fElapsed);
}

void qCTkEntityCpntMortarProjectile::Fly(f32 dt)
{
    if (!m_pEntity)
        return;
    // Clamping makes the last step equal the flight time exactly, which the inequality test below
    // depends on, and keeps the shell from passing its end.
    m_fElapsed = std::min(m_fElapsed + dt, m_fFlightTime);
    // Must be read before SetPosition, as it is the near end of the ray that covers this step.
    const qCVec3 old = m_pEntity->GetPosition();
    // A flight time of 0 or less lands at once on the end point.
    const f32 d = m_fFlightTime > 0.0f ? m_fElapsed / m_fFlightTime : 1.0f;
    const qCVec3 at = ArcPoint(d);
    m_pEntity->SetPosition(at, "");
    // While time remains, only a ray hit between the old and new positions leads to the impact;
    // without a physics world the shell flies on. Once the time is up, or with a flight time of 0
    // or less, the probe is skipped and the impact follows regardless.
    if (m_fFlightTime > 0.0f && m_fElapsed != m_fFlightTime)
    {
        qIPhysicWorld* world = MortarWorld(m_pEntity);
        const qCPhysicFilter filter(-1, ~u64(0), 7u);
        if (!world || !world->RayCastClosest(filter, old, at, nullptr, nullptr, nullptr))
            return;
    }
    if (m_pImpactCpnt)
        m_pImpactCpnt->Activate();
}
