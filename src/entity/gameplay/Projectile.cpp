/*
 * Launches projectile entities and flies them until they hit something, stick in the ground or run
 * out of time. Fire spawns the entity and sends it an impulse; the projectile adds that to its
 * velocity modifier, StepUpdate applies gravity and damping to it, and _OnEntityMove tests the
 * resulting move with rays and corrects its end. The impulse reaches the projectile only while it
 * is active, because OnActivate attaches the listener. Damage comes from an object handed over at
 * launch, from a damage component on the projectile's own entity, or from both.
 */
#include "entity/gameplay/Projectile.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySettings.h"
#include "entity/SpawnData.h"
#include "entity/ValuePickerAttribute.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"

namespace
{
// Compared with a squared length: it corresponds to a speed of about 0.0017.
constexpr f32 kProjectileSmall = 3e-6f;
// The largest finite float marks a ray that met nothing. Real hits carry a fraction along the ray,
// so the exact comparison is enough.
constexpr f32 kProjectileNoHit = 3.4028235e38f;
const qCVec3 kProjectileUp(0.0f, 1.0f, 0.0f);

void FillProjectileSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Projectile - Obsolete"_qs);
    metaClass->SetVersion(qCEntityCpntProjectileSettings::kVersionMajor, qCEntityCpntProjectileSettings::kVersionMinor);
    // Hidden but still registered, so the class remains known and its stored settings can be read.
    metaClass->SetFlags(MetaClass_Hidden, true);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
    using C = qCEntityCpntProjectileSettings;
    SetPendingMemberGroup("Cpnt Link"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnHitCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oActivateOnHitGroundCpnt, NextMemberId());
    SetPendingMemberGroup("Projectile"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oDamageSettingsCpnt, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_fMaxLifeTime, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_fGravity, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_fDamping, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_fStuckInGroundDuration, NextMemberId());
    SetPendingMemberGroup("Collider"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oChekColliderFilter, NextMemberId());
    Q_META_ATTRIBUTE(meta, C, m_oGroundColliderFilter, NextMemberId());
    SetPendingMemberGroup("Offset"_qs);
    Q_META_VALUE_PICKER(meta, C, m_oCollisionForwardOffset, NextMemberId());
    Q_META_VALUE_PICKER(meta, C, m_oCollisionBackwardOffset, NextMemberId());
    // The pending group is state shared between fill functions. It is reset so that attributes
    // added by the next class do not end up under "Offset".
    SetPendingMemberGroup(qCTStringRef<qChar>());
}

void FillProjectileAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Projectile Attack - Obsolete"_qs);
    metaClass->SetVersion(qCEntityCpntProjectileAttackSettings::kVersionMajor,
                          qCEntityCpntProjectileAttackSettings::kVersionMinor);
    metaClass->SetFlags(MetaClass_Hidden, true);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntProjectileSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillProjectileSettings)
Q_META_CLASS_REGISTER(qCEntityCpntProjectile, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntProjectileAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillProjectileAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntProjectileAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Projectile settings

qCEntityCpntProjectileSettings::qCEntityCpntProjectileSettings()
{
    // ResolveLinks casts the picked component to this class without a test of its own, relying on
    // the same class being asked for there.
    m_oDamageSettingsCpnt.m_pRequiredClass = qCEntityCpntBasicDamage::s_pMetaClass;
}

bool qCEntityCpntProjectileSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Later additions sit at the end, not beside related members: version 0 ends with the two
    // filters, version 1 adds the ground-hit link, version 2 the two offsets. Members that are not
    // stored keep their values.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oActivateOnHitCpnt, "") || !s.SerializeObject(m_oDamageSettingsCpnt, "") ||
        !s.SerializeFloat(m_fGravity, "") || !s.SerializeFloat(m_fDamping, "") ||
        !s.SerializeFloat(m_fStuckInGroundDuration, "") || !s.SerializeFloat(m_fMaxLifeTime, "") ||
        !m_oChekColliderFilter.Serialize(s) || !m_oGroundColliderFilter.Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oActivateOnHitGroundCpnt, ""))
        return false;
    return minor < 2 ||
           (s.SerializeObject(m_oCollisionForwardOffset, "") && s.SerializeObject(m_oCollisionBackwardOffset, ""));
}

const qIMetaClass* qCEntityCpntProjectileSettings::GetCpntMetaClass() const
{
    return qCEntityCpntProjectile::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Projectile

qCEntityCpntProjectile::qCEntityCpntProjectile(const qCEntityCpntProjectile& other)
    : qIEntityCpnt(other)
    , m_pIgnoredEntity(other.m_pIgnoredEntity)
    , m_pDamageCpnt(other.m_pDamageCpnt)
    , m_pGivenDamage(other.m_pGivenDamage ? other.m_pGivenDamage->Clone() : nullptr)
    , m_pOnHitCpnt(other.m_pOnHitCpnt)
    , m_pOnHitGroundCpnt(other.m_pOnHitGroundCpnt)
    , m_fLifeTime(other.m_fLifeTime)
    , m_oVelocityModifier(other.m_oVelocityModifier.m_v3Value)
    , m_bStuck(other.m_bStuck)
    , m_fStuckTime(other.m_fStuckTime)
    , m_oForwardOffset(other.m_oForwardOffset)
    , m_oBackwardOffset(other.m_oBackwardOffset)
{
}

qCEntityCpntProjectile::~qCEntityCpntProjectile()
{
    // The given damage is owned by this component. The copy constructor clones it, so each
    // projectile deletes its own object.
    delete m_pGivenDamage;
}

// Takes ownership of the object; null just drops the one held.
void qCEntityCpntProjectile::SetGivenDamage(qCBasicDamage* damage)
{
    // Handing in the object already held must not delete it, or the pointer stored next would be
    // dead.
    if (damage == m_pGivenDamage)
        return;
    delete m_pGivenDamage;
    m_pGivenDamage = damage;
}

void qCEntityCpntProjectile::Uninit()
{
    SetGivenDamage(nullptr);
    qIEntityCpnt::Uninit();
}

void qCEntityCpntProjectile::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntProjectileSettings* settings = GetProjectileSettings();
    if (!settings)
        return;
    // The picked components are borrowed from the entity and never deleted here, unlike the given
    // damage. Each may be null, and the hit code tests for that.
    m_pOnHitCpnt = settings->m_oActivateOnHitCpnt.Pick(m_pEntity);
    m_pOnHitGroundCpnt = settings->m_oActivateOnHitGroundCpnt.Pick(m_pEntity);
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageSettingsCpnt.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_oForwardOffset.Bind(m_pEntity, settings->m_oCollisionForwardOffset);
    m_oBackwardOffset.Bind(m_pEntity, settings->m_oCollisionBackwardOffset);
}

void qCEntityCpntProjectile::UnresolveLinks()
{
    m_oForwardOffset.Unbind();
    m_oBackwardOffset.Unbind();
    m_pOnHitCpnt = m_pOnHitGroundCpnt = nullptr;
    m_pDamageCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntProjectile::OnActivate()
{
    if (!m_pEntity)
        return;
    m_pEntity->m_vImpulseListeners.Append(
        qCEntity::ImpulseListener::FromMember<&qCEntityCpntProjectile::_OnEntityImpulse>(this));
    m_pEntity->m_oMovedListeners.ConnectMember<&qCEntityCpntProjectile::_OnEntityMove>(this);
    // The entity receives the address of a member, so OnDeactivate has to take the modifier out
    // again before this component goes away.
    m_pEntity->GetVelocityModifiers().AddModifier(&m_oVelocityModifier);
    // The component can be activated more than once, so each flight starts its own count.
    m_fLifeTime = 0.0f;
    RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntProjectile::OnDeactivate()
{
    // OnActivate returns early without an entity and then never registers the step, so the
    // registration is tested before it is undone.
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
    if (!m_pEntity)
        return;
    m_pEntity->GetVelocityModifiers().RemoveModifier(&m_oVelocityModifier);
    m_pEntity->m_vImpulseListeners.Remove(
        qCEntity::ImpulseListener::FromMember<&qCEntityCpntProjectile::_OnEntityImpulse>(this));
    m_pEntity->m_oMovedListeners.RemoveMember<&qCEntityCpntProjectile::_OnEntityMove>(this);
}

void qCEntityCpntProjectile::StepUpdate(const qSTime& time)
{
    const qCEntityCpntProjectileSettings* settings = GetProjectileSettings();
    if (!settings || !m_pEntity)
        return;
    const f32 dt = time.m_fElapsed;
    // A reference into the modifier registered with the entity: writing here changes the velocity
    // the entity is given.
    qCVec3& v = m_oVelocityModifier.m_v3Value;
    // A stuck projectile only waits. It returns before the lifetime is counted, so the maximum
    // lifetime does not cut the stay in the ground short.
    if (m_bStuck)
    {
        v = qCVec3(0.0f, 0.0f, 0.0f);
        m_fStuckTime -= dt;
        if (m_fStuckTime <= 0.0f)
            Deactivate();
        return;
    }
    const f32 d = settings->m_fDamping;
    // Damping slows all three axes in proportion to their speed, gravity only Y. With damping 0.5,
    // gravity 10, a step of 0.1 and velocity (20, 0, 0), the result is (19, -1, 0).
    v.m_fY += dt * (-d * v.m_fY - settings->m_fGravity);
    v.m_fX += dt * (-d * v.m_fX);
    v.m_fZ += dt * (-d * v.m_fZ);
    // A velocity near zero has no usable direction, and dividing by its length would blow up; the
    // entity keeps its last rotation instead.
    if (v.GetSquaredNorm() > kProjectileSmall)
    {
        qCQuaternion rotation;
        rotation.SetLookRotation(v * (1.0f / v.GetNorm()), kProjectileUp);
        m_pEntity->SetRotation(rotation);
    }
    // A maximum of zero or less means no limit, and the time is then not counted at all.
    if (settings->m_fMaxLifeTime > 0.0f)
    {
        m_fLifeTime += dt;
        if (m_fLifeTime >= settings->m_fMaxLifeTime)
            Deactivate();
    }
}

// The offset runs along the entity's own Z axis, which StepUpdate turns into the flight direction;
// a negative value points behind the projectile. The entity is used untested, so callers make sure
// it exists.
qCVec3 qCEntityCpntProjectile::LocalOffset(f32 offset) const
{
    return m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, offset));
}

// Rotation and position only, without scale. It is built before _OnEntityMove writes the corrected
// position, so it describes the entity as it stands when the hit is found.
qCMatrix4 qCEntityCpntProjectile::AttackTransform() const
{
    qCMatrix4 m = qCMatrix4::Identity;
    m.SetRotationFromQuaternion(m_pEntity->GetRotation());
    m.SetTranslation(m_pEntity->GetPosition());
    return m;
}

// Returns where the move ends: the contact point on a hit, otherwise the unchanged target.
qCVec3 qCEntityCpntProjectile::TestEntityHit(const qCVec3& from, const qCVec3& to)
{
    const qCEntityCpntProjectileSettings* settings = GetProjectileSettings();
    qIPhysicWorld* world = m_pEntity ? FindPhysicWorld(m_pEntity->GetScene()) : nullptr;
    if (!settings || !world)
        return to;
    // The offsets lengthen the ray past both ends of the move. Flying along Z from 0 to 1 with
    // offsets -0.2 and 0.3, it runs from -0.2 to 1.3.
    const qCVec3 start = from + LocalOffset(m_oBackwardOffset.GetFloat());
    const qCVec3 end = to + LocalOffset(m_oForwardOffset.GetFloat());
    qSClosestRayHit hit;
    world->RayCast(settings->m_oChekColliderFilter, start, end, &RecordClosestRayHit, &hit, false);
    if (hit.m_fFraction == kProjectileNoHit)
        return to;
    qCEntity* target = FindOwnerEntity(hit.m_pObject);
    // The move stays whole when the closest hit belongs to no entity, or to the ignored one, which
    // Fire sets to the launcher unless hitting it is allowed.
    if (!target || target == m_pIgnoredEntity)
        return to;
    // The fraction is measured on the lengthened ray, so its own ends are blended. In the example
    // above, 0.5 gives Z = 0.55.
    const qCVec3 position = start * (1.0f - hit.m_fFraction) + end * hit.m_fFraction;
    // The two sources do not exclude each other: with both present the target receives two hit
    // events, the given damage first. The on-hit component is activated after them, even when
    // neither source exists.
    if (m_pGivenDamage)
        HitWithGivenDamage(target, position, hit.m_v3Normal);
    if (m_pDamageCpnt)
        HitWithDamageCpnt(target, position, hit.m_v3Normal);
    if (m_pOnHitCpnt)
        m_pOnHitCpnt->Activate();
    return position;
}

void qCEntityCpntProjectile::HitWithGivenDamage(qCEntity* entity, const qCVec3& position, const qCVec3& normal)
{
    if (!entity || !m_pGivenDamage)
        return;
    // Lives on the stack and is dropped after the event, as no damage component is at hand to
    // apply it. The damage itself stays with the projectile and can serve further hits.
    qCBasicDamageFeedback feedback;
    qSEntityHitEvent event;
    event.m_pDamage = m_pGivenDamage;
    event.m_pFeedback = &feedback;
    event.m_pSource = this;
    event.m_v3Position = position;
    event.m_v3AttackDirection = normal;
    event.m_oAttackTransform = AttackTransform();
    SendEntityHit(*entity, event);
}

void qCEntityCpntProjectile::HitWithDamageCpnt(qCEntity* entity, const qCVec3& position, const qCVec3& normal)
{
    if (!entity || !m_pDamageCpnt)
        return;
    // Both objects are made for this one hit and go back to the component that made them.
    qCBasicDamage* damage = m_pDamageCpnt->CreateDamage();
    qCBasicDamageFeedback* feedback = m_pDamageCpnt->CreateFeedback();
    qSEntityHitEvent event;
    event.m_pDamage = damage;
    event.m_pFeedback = feedback;
    event.m_pSource = this;
    event.m_v3Position = position;
    event.m_v3AttackDirection = normal;
    event.m_oAttackTransform = AttackTransform();
    SendEntityHit(*entity, event);
    // The receiver may have written to the feedback during the event, so it is applied after
    // sending and before deletion; the event still points at both objects here.
    m_pDamageCpnt->ApplyFeedback(entity, event);
    m_pDamageCpnt->DeleteFeedback(feedback);
    m_pDamageCpnt->DeleteDamage(damage);
}

// Called with the move the entity is about to make or has made; "next" is both read and corrected.
// Entities are tested first, and the ground test then covers only the part of the path that was
// left.
void qCEntityCpntProjectile::_OnEntityMove(const qCVec3& previous, qCVec3& next)
{
    const qCEntityCpntProjectileSettings* settings = GetProjectileSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3 reached = TestEntityHit(previous, next);
    // The ground ray runs back from where the projectile got to towards where it came from.
    const qCVec3 start = reached + LocalOffset(m_oBackwardOffset.GetFloat());
    const qCVec3 end = previous + LocalOffset(m_oForwardOffset.GetFloat());
    qSClosestRayHit hit;
    // Without a physics world the hit keeps its initial state, and the position falls back to what
    // the entity test returned.
    if (qIPhysicWorld* world = FindPhysicWorld(m_pEntity->GetScene()))
        world->RayCast(settings->m_oGroundColliderFilter, start, end, &RecordClosestRayHit, &hit, false);
    qCVec3 position = reached;
    if (hit.m_fFraction != kProjectileNoHit)
    {
        // The fraction counts from the reached end. With no offsets, a move from Z = 0 to 1 and a
        // fraction of 0.25 gives Z = 0.75.
        position = start * (1.0f - hit.m_fFraction) + end * hit.m_fFraction;
        m_bStuck = true;
        // A positive duration is counted down by StepUpdate, which then deactivates the component;
        // zero or less ends it at once.
        m_fStuckTime = settings->m_fStuckInGroundDuration;
        if (m_fStuckTime <= 0.0f)
            Deactivate();
        // Still usable after the deactivation above, because the pointer is cleared by
        // UnresolveLinks and not by OnDeactivate.
        if (m_pOnHitGroundCpnt)
            m_pOnHitGroundCpnt->Activate();
    }
    // The position goes both to the entity and back through "next", so the caller and the entity
    // agree on where the move ended.
    m_pEntity->SetPositionRaw(position, "");
    next = position;
}

void qCEntityCpntProjectile::_OnEntityImpulse(const qCVec3& impulse, const qCVec3& origin)
{
    (void)origin;
    // No mass is involved: the impulse is added as a velocity, and several impulses add up.
    // Direction (0, 0, 1) at speed 20 launches at (0, 0, 20).
    m_oVelocityModifier.m_v3Value += impulse;
}

// ---------------------------------------------------------------------------------------------
// Projectile attack settings

qCEntityCpntProjectileAttackSettings::qCEntityCpntProjectileAttackSettings()
{
    m_oLocator.SetOwner(this);
    m_oDamageCpntPicker.m_pRequiredClass = qCEntityCpntBasicDamage::s_pMetaClass;
}

bool qCEntityCpntProjectileAttackSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !m_oLaunchedEntityGo.Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Versions up to 3 hold the old locator and later ones the new. The speed slot is present in
    // all of them, the direction follows from version 1, the launcher flag from 2 and the speed
    // picker from 3.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 3)
    {
        // Written as a default node locator: the converter's input only.
        qCEntity3dNodeCpntLocatorSettings old;
        if (!s.SerializeObject(old, ""))
            return false;
        if (!saving)
            m_oLocator.SetFromNodeLocatorSettings(old);
    }
    if (minor >= 4 && !s.SerializeObject(m_oLocator, ""))
        return false;
    // The speed's old slot: 0 in the current form, the speed itself before the picker.
    f32 speed = saving && minor <= 2 ? m_oSpeedPicker.m_oDefault.GetFloat() : 0.0f;
    // The slot is read whatever the version, because skipping it would shift all that follows.
    if (!s.SerializeFloat(speed, ""))
        return false;
    // A version 2 file with speed 30 gives a picker whose default is 30. From version 3 on the
    // slot's value is dropped and the picker is read at the end.
    if (!saving && minor <= 2)
        m_oSpeedPicker.m_oDefault.SetFloat(speed);
    if (!s.SerializeObject(m_oDamageCpntPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oDirectionPicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bHitLauncher, ""))
        return false;
    return minor < 3 || s.SerializeObject(m_oSpeedPicker, "");
}

const qIMetaClass* qCEntityCpntProjectileAttackSettings::GetCpntMetaClass() const
{
    return qCEntityCpntProjectileAttack::s_pMetaClass;
}

void qCEntityCpntProjectileAttackSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
    // Called for its effect: the entity to launch is fetched together with the other resources,
    // ahead of the first shot.
    m_oLaunchedEntityGo.Get(GoPtrReason_Other);
}

void qCEntityCpntProjectileAttackSettings::UnloadResources()
{
    m_oLaunchedEntityGo.Unresolve();
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Projectile attack

qCEntityCpntProjectileAttack::~qCEntityCpntProjectileAttack()
{
    // Reaches only projectiles made by the component's own spawner; those of the scene's spawner
    // fly on.
    m_oSpawner.DespawnAll();
}

void qCEntityCpntProjectileAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return;
    // Picked on the launcher's entity. It supplies the damage object that Fire gives to each
    // projectile.
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageCpntPicker.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_oDirection.Bind(m_pEntity, settings->m_oDirectionPicker);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeedPicker);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntProjectileAttack::UnresolveLinks()
{
    m_oLocator.Unbind();
    m_oDirection.Unbind();
    m_oSpeed.Unbind();
    m_pDamageCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

f32 qCEntityCpntProjectileAttack::GetSpeed() const
{
    return m_oSpeed.GetFloat();
}

qCEntitySettings* qCEntityCpntProjectileAttack::GetProjectileEntitySettings() const
{
    const qCEntityCpntProjectileAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return nullptr;
    // Get is not const because it may have to resolve the pointer, hence the cast in a const
    // method. A null result makes Fire return without spawning.
    auto* go = static_cast<qCEntitySettingsGo*>(
        const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oLaunchedEntityGo).Get(GoPtrReason_Other));
    return go ? &go->GetSettings() : nullptr;
}

// Shared by Fire and DebugDraw, so the drawn line starts and points as a shot would.
void qCEntityCpntProjectileAttack::ComputeLaunch(qCVec3& position, qCVec3& direction) const
{
    // Starting from identity gives the fallback its direction: with neither a locator nor a
    // direction bound, row 2 is (0, 0, 1), the world's Z axis.
    qCMatrix4 m = qCMatrix4::Identity;
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(m, true);
    else if (m_pEntity)
        m.SetTranslation(m_pEntity->GetPosition());
    position = m.GetTranslation();
    // The direction is passed on at its own length, and Fire multiplies it by the speed as it is.
    direction = m_oDirection.IsBound() ? m_oDirection.GetValue().GetVec3() : m.GetRow(2);
}

void qCEntityCpntProjectileAttack::OnActivate()
{
    // One activation gives one shot, and the spawned entity is not kept here.
    Fire();
}

qCEntity* qCEntityCpntProjectileAttack::Fire()
{
    qCEntitySettings* settings = GetProjectileEntitySettings();
    const qCEntityCpntProjectileAttackSettings* attack = GetAttackSettings();
    if (!settings || !attack || !m_pEntity)
        return nullptr;
    // Speed, position and direction are read once, before spawning, so the rotation and the
    // impulse come from the same values.
    const f32 speed = GetSpeed();
    qCVec3 position, direction;
    ComputeLaunch(position, direction);
    qCEntitySpawnData data;
    data.m_v3Position = position;
    data.m_qRotation.SetLookRotation(direction, kProjectileUp);
    // The scene's shared spawner keeps the projectile past this component; the own one otherwise.
    qCSpawner* spawner = &m_oSpawner;
    if (auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()))
        spawner = &context->GetContextSpawner();
    auto* entity = static_cast<qCEntity*>(spawner->Spawn(*settings, data));
    if (!entity)
        return nullptr;
    // The projectile component only adds this to its velocity, so the ignored entity and the
    // damage can still be set below, ahead of the tests made on its next move.
    entity->NotifyImpulse(direction * speed, position);
    // A launched entity without a projectile component is accepted: it receives the impulse and is
    // returned, but carries no damage from here.
    if (auto* projectile = static_cast<qCEntityCpntProjectile*>(entity->FindCpnt(qCEntityCpntProjectile::s_pMetaClass)))
    {
        if (!attack->m_bHitLauncher)
            projectile->SetIgnoredEntity(m_pEntity);
        if (m_pDamageCpnt)
            projectile->SetGivenDamage(m_pDamageCpnt->CreateDamage());
    }
    return entity;
}

void qCEntityCpntProjectileAttack::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    qCVec3 position, direction;
    ComputeLaunch(position, direction);
    // The line's length is direction times speed: the distance the shot would cover in one unit of
    // time without gravity or damping.
    renderer->DrawLine(position, position + direction * GetSpeed(), qSImDrawParams(qCColor(1.0f, 0.0f, 0.0f, 1.0f)));
}
