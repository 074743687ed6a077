/*
 * Gives a game object a walking body, which is either the physics world's character or a dynamic
 * capsule, never both. OnGameStart creates it from the component's settings, DestroyBody removes
 * it, and the operations between them send each request to whichever pointer is set. The world's
 * character tracks the ground itself. The capsule relies on a scheduled step that probes its
 * contacts and counts the time since the last ground contact, which IsOnGround and the friction
 * then use.
 */
#include "physics/PhysicCharacterGoCpt.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/GameObject.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Serializable.h"
#include "meta/Units.h"
#include "serialisation/ClassInfo.h"

#include <cmath>

namespace
{
// The low four bits hold the index, so it must stay within 0 to 15 or it would run into the type
// bits: type 0x123 with index 8 gives 0x1238. Each index must be used once.
constexpr u32 CharacterMemberId(u32 typeId, u32 index)
{
    return (typeId << 4) | index;
}

using CapsuleStep = qCTGameAtomArrayScheduleStep<qCPhysicCharacterGoCpt, &qCPhysicCharacterGoCpt::_GameUpdateCapsuleBody,
                                                 qCPhysicCharacterGoCpt::kCapsuleStepPriority, qCPhysicCharacterGoCpt::kTypeId>;

// The contact query's record: the foot level travels with it, so nothing is shared between calls.
struct SGroundProbe
{
    f32 m_fFootY = 0.0f;
    bool m_bGrounded = false;

    static void OnContact(qIPhysicObject*, const qCVec3& point, const qCVec3& normal, void* user)
    {
        auto* probe = static_cast<SGroundProbe*>(user);
        // A contact counts as ground when it lies below the foot line and its normal points up
        // enough; for a unit normal, 0.3 allows slopes of up to about 72 degrees. One such contact
        // is enough, and later ones never clear the flag.
        if (point.m_fY < probe->m_fFootY && normal.m_fY > 0.3f)
            probe->m_bGrounded = true;
    }
};

qIPhysicWorld* CharacterWorldOf(const qCGoComponent& component)
{
    return FindPhysicWorld(component.GetScene());
}
} // namespace

Q_META_CLASS_REGISTER(qCPhysicCharacterGoCpt, qCGoComponent, MetaClassOption_NoCopy,
                      &qCPhysicCharacterGoCpt::_RegisterMembers)

void qCPhysicCharacterGoCpt::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPhysicCharacterGoCpt;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Character component"_qs);
    auto unit = [](qIMetaField* field, const qCUnit& u) {
        // Registration may yield no field, in which case there is nothing to give a unit to.
        if (field)
            field->SetUnit(u);
    };
    unit(RegisterMetaAttribute<C, &C::m_fWidth>(meta, CharacterMemberId(kTypeId, 0), "m_fWidth"_qs), qUnits::Meters);
    unit(RegisterMetaAttribute<C, &C::m_fHeight>(meta, CharacterMemberId(kTypeId, 1), "m_fHeight"_qs), qUnits::Meters);
    if (auto* gravity = RegisterMetaAttribute<C, &C::m_fGravity>(meta, CharacterMemberId(kTypeId, 2), "m_fGravity"_qs))
    {
        qCUnitConvert units;
        units.Set(&qUnits::MetersPerSquareSecond, &qUnits::EarthGravity);
        gravity->SetUnitConvert(units);
    }
    unit(RegisterMetaAttribute<C, &C::m_fFallSpeed>(meta, CharacterMemberId(kTypeId, 3), "m_fFallSpeed"_qs), qUnits::MetersPerSecond);
    unit(RegisterMetaAttribute<C, &C::m_fStepHeight>(meta, CharacterMemberId(kTypeId, 4), "m_fStepHeight"_qs), qUnits::Meters);
    unit(RegisterMetaAttribute<C, &C::m_fMaxSlope>(meta, CharacterMemberId(kTypeId, 5), "m_fMaxSlope"_qs), qUnits::Radians);
    unit(RegisterMetaAttribute<C, &C::m_fJumpUpSpeed>(meta, CharacterMemberId(kTypeId, 6), "m_fJumpUpSpeed"_qs),
         qUnits::MetersPerSecond);
    unit(RegisterMetaAttribute<C, &C::m_fJumpForceForward>(meta, CharacterMemberId(kTypeId, 7), "m_fJumpForceForward"_qs),
         qUnits::MetersPerSecond);
    RegisterMetaAttribute<C, &C::m_bUseBuiltInCharacter>(meta, CharacterMemberId(kTypeId, 8), "m_bUseBuiltInCharacter"_qs);
}

qCPhysicCharacterGoCpt::~qCPhysicCharacterGoCpt()
{
    // Covers a component destroyed without OnGameStop; after a normal stop both pointers are
    // already null and this does nothing.
    DestroyBody();
}

bool qCPhysicCharacterGoCpt::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    if (!s.SerializeFloat(m_fWidth, "m_fWidth") || !s.SerializeFloat(m_fHeight, "m_fHeight") ||
        !s.SerializeFloat(m_fGravity, "m_fGravity") || !s.SerializeFloat(m_fFallSpeed, "m_fFallSpeed") ||
        !s.SerializeFloat(m_fStepHeight, "m_fStepHeight"))
        return false;
    const bool saving = s.IsSaving();
    // The minor version decides which values follow the five floats. Minor 3, for example, reads
    // the two filter words, the character switch and the jump speed, and keeps the current maximum
    // slope. Saving writes the current layout, so a new value needs a new minor number and its own
    // test below.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Old data carried the body's masks; current data leaves the default filter.
    if (!saving && minor >= 1 && minor <= 4)
    {
        // Locals keep each filter word unchanged until its own read has succeeded.
        u64 group = m_oFilter.m_uGroup, mask = m_oFilter.m_uMask;
        if (!s.SerializeUInt64(group, "m_uGroup"))
            return false;
        m_oFilter.m_uGroup = group;
        if (!s.SerializeUInt64(mask, "m_uMask"))
            return false;
        m_oFilter.m_uMask = mask;
    }
    if ((saving || minor >= 2) && !s.SerializeBool(m_bUseBuiltInCharacter, "m_bUseBuiltInCharacter"))
        return false;
    if ((saving || minor >= 3) && !s.SerializeFloat(m_fJumpUpSpeed, "m_fJumpUpSpeed"))
        return false;
    if ((saving || minor >= 4) && !s.SerializeFloat(m_fMaxSlope, "m_fMaxSlope"))
        return false;
    return true;
}

bool qCPhysicCharacterGoCpt::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Data stored under the former class name is mapped to the current one; everything else goes
    // to the base class.
    if (RenameLoadedClass(record, qCTString<qChar>("qCGoCptCharacter"_qs), GetStaticMetaClass()->GetName()))
        return true;
    return qCGoComponent::UpgradeClassInfo(record);
}

// ---------------------------------------------------------------------------------------------
// The body

void qCPhysicCharacterGoCpt::OnGameStart()
{
    qCGoComponent::OnGameStart();
    // An existing body is kept, so a repeated start cannot create a second one.
    if (!m_bCreateOnStart || m_pCharacter || m_pCapsule)
        return;
    qIPhysicWorld* world = CharacterWorldOf(*this);
    qCGameObject* owner = GetOwnerGo();
    if (!world || !owner)
        return;

    qCMatrix4 start;
    start.SetRotationFromQuaternion(owner->GetRotation());
    const qCVec3 position = owner->GetPosition();
    // Row 3 holds the translation. The body's centre starts 10 above the owner: an owner at y 2
    // gives a centre at y 12.
    start.m_af[3][0] = position.m_fX;
    start.m_af[3][1] = position.m_fY + 10.0f;
    start.m_af[3][2] = position.m_fZ;

    if (m_bUseBuiltInCharacter)
    {
        m_pCharacter = world->CreateCharacter(m_oFilter, m_fWidth, m_fHeight, m_fStepHeight);
        if (!m_pCharacter)
            return;
        m_pCharacter->SetMaxSlope(m_fMaxSlope);
        m_pCharacter->SetFallSpeed(m_fFallSpeed);
        m_pCharacter->SetGravity(m_fGravity);
        m_pCharacter->SetTransform(start);
        m_pCharacter->SetJumpSpeed(m_fJumpUpSpeed);
        return;
    }
    m_pCapsule = world->CreateDynamicCapsule(m_oFilter, 1.0f, m_fWidth, m_fHeight);
    if (!m_pCapsule)
        return;
    m_pCapsule->SetTransform(start);
    // Only turning about y stays free, so contacts cannot tip the capsule over.
    m_pCapsule->SetAngularFactor(false, true, false);
    // A body joins the simulation only once active: left so, the capsule hung where it was made.
    if (!m_pCapsule->IsActive())
        m_pCapsule->SetActive(true);
    if (qCGameScene* scene = GetScene())
    {
        // The list is remembered so that DestroyBody leaves the very list joined here without
        // asking the scene again. With no scene the capsule exists, but its ground contact is not
        // tracked.
        m_pCapsuleSteps = &scene->GetScaledSteps();
        CapsuleStep::Join(*m_pCapsuleSteps, this);
    }
}

void qCPhysicCharacterGoCpt::OnGameStop()
{
    DestroyBody();
    qCGoComponent::OnGameStop();
}

// Can be called repeatedly and with no body, since each pointer is cleared once handled. A body
// that has no world any more is only forgotten here, not destroyed.
void qCPhysicCharacterGoCpt::DestroyBody()
{
    if (m_pCharacter)
    {
        if (qIPhysicWorld* world = m_pCharacter->GetWorld())
            world->DestroyCharacter(m_pCharacter);
        m_pCharacter = nullptr;
    }
    if (m_pCapsule)
    {
        // The step is left before the capsule is destroyed, so no scheduled update can reach a
        // dead body.
        if (m_pCapsuleSteps)
            CapsuleStep::Leave(*m_pCapsuleSteps, this);
        m_pCapsuleSteps = nullptr;
        if (qIPhysicWorld* world = m_pCapsule->GetWorld())
            world->DestroyDynamicCapsule(m_pCapsule);
        m_pCapsule = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The owner's operations

void qCPhysicCharacterGoCpt::SetRotation(const qCQuaternion& rotation)
{
    if (m_pCharacter)
        m_pCharacter->SetRotation(rotation);
    else if (m_pCapsule)
    {
        qCMatrix4 m;
        m_pCapsule->GetTransform(m);
        // Setting the rotation rewrites the matrix, so the position is saved first and put back
        // afterwards; otherwise turning could move the capsule.
        const qCVec3 t(m.m_af[3][0], m.m_af[3][1], m.m_af[3][2]);
        m.SetRotationFromQuaternion(rotation);
        m.m_af[3][0] = t.m_fX;
        m.m_af[3][1] = t.m_fY;
        m.m_af[3][2] = t.m_fZ;
        m_pCapsule->SetTransform(m);
    }
}

void qCPhysicCharacterGoCpt::SetMoveVelocity(const qCVec3& velocity, f32 dt)
{
    if (m_pCharacter)
        m_pCharacter->SetVelocityForTimeInterval(velocity, dt);
    else if (m_pCapsule)
    {
        // The vertical speed is kept, so walking does not cancel a fall or a jump. The interval dt
        // matters only to the built-in character.
        qCVec3 v = m_pCapsule->GetLinearVelocity();
        v.m_fX = velocity.m_fX;
        v.m_fZ = velocity.m_fZ;
        m_pCapsule->SetLinearVelocity(v);
    }
}

void qCPhysicCharacterGoCpt::SetFootPosition(const qCVec3& foot)
{
    // Both bodies are placed by their centre, half a height above the foot: a capsule of height 2
    // with its foot at y 3 has its centre at y 4.
    if (m_pCharacter)
        m_pCharacter->SetFootPosition(foot);
    else if (m_pCapsule)
        m_pCapsule->SetPosition(qCVec3(foot.m_fX, foot.m_fY + 0.5f * m_pCapsule->GetHeight(), foot.m_fZ));
}

qCVec3 qCPhysicCharacterGoCpt::GetFootPosition() const
{
    if (m_pCharacter)
        return m_pCharacter->GetFootPosition();
    if (m_pCapsule)
    {
        qCVec3 p = m_pCapsule->GetPosition();
        p.m_fY -= 0.5f * m_pCapsule->GetHeight();
        return p;
    }
    // Without a body the answer is the origin, which looks like a real position; GetPhysicObject
    // tells the two apart.
    return qCVec3(0.0f, 0.0f, 0.0f);
}

void qCPhysicCharacterGoCpt::Jump(f32 dt, f32 factor)
{
    if (m_pCharacter)
    {
        // Computed from the setting each time, so factors of successive jumps do not build up.
        m_pCharacter->SetJumpSpeed(factor * m_fJumpUpSpeed);
        m_pCharacter->Jump();
    }
    else if (m_pCapsule)
        m_pCapsule->ApplyCentralForce(qCVec3(0.0f, m_pCapsule->GetMass() * m_fJumpUpSpeed / dt * factor, 0.0f));
}

bool qCPhysicCharacterGoCpt::IsOnGround() const
{
    if (m_pCharacter)
        return m_pCharacter->IsOnGround();
    // The capsule still counts as grounded for a short time after its last contact, so a small
    // bump does not interrupt walking.
    return m_fAirTime < kGroundForgiveness;
}

void qCPhysicCharacterGoCpt::SetBodyActive(bool active)
{
    // The init statement allows a missing body, and a body already in the wanted state is left
    // alone.
    if (qIPhysicObject* body = GetPhysicObject(); body && body->IsActive() != active)
        body->SetActive(active);
}

void qCPhysicCharacterGoCpt::SetGravityEnabled(bool enabled)
{
    m_bGravityEnabled = enabled;
    // Switching gravity off passes zero and leaves m_fGravity alone, so switching it on again
    // restores the configured value.
    if (m_pCharacter)
        m_pCharacter->SetGravity(enabled ? m_fGravity : 0.0f);
}

qIPhysicObject* qCPhysicCharacterGoCpt::GetPhysicObject() const
{
    if (m_pCharacter)
        return m_pCharacter;
    return m_pCapsule;
}

// ---------------------------------------------------------------------------------------------
// Capsule ground tracking

void qCPhysicCharacterGoCpt::_GameUpdateCapsuleBody(const qSTime& time)
{
    if (!m_pCapsule)
        return;
    qIPhysicWorld* world = m_pCapsule->GetWorld();
    SGroundProbe probe;
    // The foot line lies 5 percent of the height above the capsule's bottom, which leaves room for
    // contacts slightly up the round cap. With height 2 and the centre at y 5, the bottom is at
    // 4.0 and the line at 4.1.
    probe.m_fFootY = m_pCapsule->GetPosition().m_fY - 0.45f * m_pCapsule->GetHeight();
    // Velocity (0.5, 1, 0.3) gives 0.8 / 1, below 1, and counts as rising; (1, 0.5, 0) gives 2, so
    // the contacts are tested. The 0.05 threshold comes first and also keeps the division away
    // from zero.
    const qCVec3 v = m_pCapsule->GetLinearVelocity();
    // Rising more steeply than 45 degrees: airborne, without asking.
    const bool rising = v.m_fY > 0.05f && (std::fabs(v.m_fZ) + std::fabs(v.m_fX)) / v.m_fY < 1.0f;
    // The probe lives on the stack and is read right after this call, so the callbacks must run
    // before ContactTest returns. When the test is skipped the capsule counts as airborne.
    if (!rising && world)
        world->ContactTest(kPhysicFilterAll, m_pCapsule, &SGroundProbe::OnContact, &probe);
    if (probe.m_bGrounded)
        m_fAirTime = 0.0f;
    else
        m_fAirTime += time.m_fElapsed;
    // The exact comparison works because a ground contact stores exactly zero. Full friction holds
    // a standing capsule in place, while none lets it slide along walls in the air. Friction drops
    // as soon as time passes without contact, even while IsOnGround still says yes.
    m_pCapsule->SetFriction(m_fAirTime == 0.0f ? 1.0f : 0.0f);
}
