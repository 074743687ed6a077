#include "physics/PhysicCharacter.h"

#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "physics/BulletWorld.h"

#include <algorithm>

namespace
{
constexpr int kGhostAllGroups = -1;
constexpr int kLibraryGhostType = 4; // the library's internal type of ghost objects

btDiscreteDynamicsWorld* CharacterLibraryWorld(qIPhysicObject* object)
{
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}

// A capsule as tall as the whole character: a sphere when the height is under the diameter.
btScalar CharacterCylinderPart(f32 radius, f32 height)
{
    return std::max(0.0f, height - 2.0f * radius);
}
} // namespace

qCBulletPhysicCharacter::qCBulletPhysicCharacter(f32 radius, f32 height, f32 stepHeight)
    : m_oCapsule(radius, CharacterCylinderPart(radius, height)),
      m_oController(&m_oGhost, &m_oCapsule, stepHeight),
      m_fHalfHeight(height * 0.5f)
{
    // The library controller turns the ghost from its own default up axis (z) to y when built: a
    // capsule left so would lie on its side and rest half sunk into the ground. Upright it starts.
    m_oGhost.setWorldTransform(btTransform::getIdentity());
    m_eKind = qSPhysicObjectKind::Other;
    TagPhysicObject(m_oGhost, this);
    m_oGhost.setCollisionShape(&m_oCapsule);
    m_oGhost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
}

qCBulletPhysicCharacter::~qCBulletPhysicCharacter() = default;

bool qCBulletPhysicCharacter::AttachToWorld(qIPhysicWorld* world)
{
    qIPhysicObject::AttachToWorld(world);
    if (btDiscreteDynamicsWorld* library = CharacterLibraryWorld(this))
    {
        TakeWorldFilter();
        // The world's pair filter applies the 64-bit group and mask.
        library->addCollisionObject(&m_oGhost, kGhostAllGroups, kGhostAllGroups);
        library->addAction(&m_oController);
    }
    return true;
}

void qCBulletPhysicCharacter::DetachFromWorld()
{
    if (btDiscreteDynamicsWorld* library = CharacterLibraryWorld(this))
    {
        library->removeAction(&m_oController);
        library->removeCollisionObject(&m_oGhost);
    }
}

void qCBulletPhysicCharacter::SetActive(bool active)
{
    qIPhysicObject::SetActive(active);
    m_oGhost.activate(active);
}

void qCBulletPhysicCharacter::SetGravity(f32 gravity)
{
    m_oController.setGravity(btVector3(0.0f, -gravity, 0.0f));
}

void qCBulletPhysicCharacter::SetFootPosition(const qCVec3& foot)
{
    m_oGhost.getWorldTransform().setOrigin(btVector3(foot.m_fX, foot.m_fY + m_fHalfHeight, foot.m_fZ));
}

qCVec3 qCBulletPhysicCharacter::GetFootPosition() const
{
    const btVector3& o = m_oGhost.getWorldTransform().getOrigin();
    return qCVec3(o.x(), o.y() - m_fHalfHeight, o.z());
}

void qCBulletPhysicCharacter::SetRotation(const qCQuaternion& rotation)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(rotation);
    m_oGhost.getWorldTransform().setBasis(ToBtTransform(m).getBasis());
}

void qCBulletPhysicCharacter::SetTransform(const qCMatrix4& transform)
{
    m_oGhost.setWorldTransform(ToBtTransform(transform));
}

void qCBulletPhysicCharacter::SetVelocityForTimeInterval(const qCVec3& velocity, f32 seconds)
{
    // The library's controller skips its whole step, gravity and jumps included, under a zero
    // velocity; a zero walk step keeps a standing character falling and jumping.
    const btVector3 v = ToBt(velocity);
    if (v.fuzzyZero() || !(seconds > 0.0f))
        m_oController.setWalkDirection(btVector3(0.0f, 0.0f, 0.0f));
    else
        m_oController.setVelocityForTimeInterval(v, seconds);
}

void qCBulletPhysicCharacter::Jump()
{
    if (m_oController.onGround())
        m_oController.jump();
    else
        m_oController.ForceJump();
}

btBroadphasePair* qCBulletPhysicCharacter::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
{
    if (m_pChained)
        m_pChained->addOverlappingPair(proxy0, proxy1);
    auto* object0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    if (object0 == &m_oGhost)
        m_oGhost.addOverlappingObjectInternal(proxy1, proxy0);
    else if (object1 == &m_oGhost)
        m_oGhost.addOverlappingObjectInternal(proxy0, proxy1);
    return nullptr;
}

void* qCBulletPhysicCharacter::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                                     btDispatcher* dispatcher)
{
    if (m_pChained)
        m_pChained->removeOverlappingPair(proxy0, proxy1, dispatcher);
    auto* object0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    auto* object1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    if (object0->getInternalType() == kLibraryGhostType)
        static_cast<btGhostObject*>(object0)->removeOverlappingObjectInternal(proxy1, dispatcher, proxy0);
    if (object1->getInternalType() == kLibraryGhostType)
        static_cast<btGhostObject*>(object1)->removeOverlappingObjectInternal(proxy0, dispatcher, proxy1);
    return nullptr;
}

Q_META_CLASS_REGISTER(qCBulletPhysicCharacter, qIPhysicCharacter, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { meta->SetLabel(qCTStringRef<qChar>("Bullet physic character")); })
