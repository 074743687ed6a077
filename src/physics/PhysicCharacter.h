// The built-in walking character: the library's kinematic character controller on a
// pair-caching ghost object that carries an upright capsule.
#pragma once

#include "physics/BulletObjects.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCallback.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

// The library controller, with the few members the character reads and writes directly.
class qCBulletKinematicCharacterController : public btKinematicCharacterController
{
public:
    // The explicit up vector makes y the controller's vertical axis, along which it steps, falls
    // and jumps.
    qCBulletKinematicCharacterController(btPairCachingGhostObject* ghost, btConvexShape* shape, btScalar stepHeight)
        : btKinematicCharacterController(ghost, shape, stepHeight, btVector3(0.0f, 1.0f, 0.0f))
    {
    }

    // The base keeps gravity as a magnitude: SetGravity(9.8) passes (0, -9.8, 0) and this reads
    // back 9.8.
    btScalar GetGravityScalar() const { return m_gravity; }
    btScalar GetMaxJumpHeight() const { return m_maxJumpHeight; }
    btScalar GetVerticalVelocity() const { return m_verticalVelocity; }
    // Starts a jump whatever the ground says.
    void ForceJump()
    {
        // Replaces the vertical velocity instead of adding to it: falling at 6 with a jump speed
        // of 5 becomes rising at 5.
        m_verticalVelocity = m_jumpSpeed;
        m_wasJumping = true;
    }
};

class qCBulletPhysicCharacter : public qIPhysicCharacter, public btOverlappingPairCallback, public qSBulletHeapObject
{
    Q_META_CLASS(qCBulletPhysicCharacter, 21545619u)

public:
    // These defaults give a cylinder part of 2 - 2 * 0.5 = 1 and a half height of 1.
    qCBulletPhysicCharacter() : qCBulletPhysicCharacter(0.5f, 2.0f, 0.2f) {}
    qCBulletPhysicCharacter(f32 radius, f32 height, f32 stepHeight);
    ~qCBulletPhysicCharacter() override;

    bool AttachToWorld(qIPhysicWorld* world) override;
    void DetachFromWorld() override;
    void SetActive(bool active) override;

    f32 GetFallSpeed() const override { return m_oController.getFallSpeed(); }
    void SetFallSpeed(f32 speed) override { m_oController.setFallSpeed(speed); }
    f32 GetMaxJumpHeight() const override { return m_oController.GetMaxJumpHeight(); }
    void SetMaxJumpHeight(f32 height) override { m_oController.setMaxJumpHeight(height); }
    void SetJumpSpeed(f32 speed) override { m_oController.setJumpSpeed(speed); }
    f32 GetGravity() const override { return m_oController.GetGravityScalar(); }
    void SetGravity(f32 gravity) override;
    f32 GetHalfHeight() const override { return m_fHalfHeight; }
    f32 GetMaxSlope() const override { return m_oController.getMaxSlope(); }
    void SetMaxSlope(f32 radians) override { m_oController.setMaxSlope(radians); }
    void SetFootPosition(const qCVec3& foot) override;
    qCVec3 GetFootPosition() const override;
    void SetRotation(const qCQuaternion& rotation) override;
    // Places the capsule's centre, unlike SetFootPosition: at y 5 with a half height of 1, the
    // foot is at y 4.
    void SetTransform(const qCMatrix4& transform) override;
    void SetVelocityForTimeInterval(const qCVec3& velocity, f32 seconds) override;
    // Jumps in mid-air as well, through ForceJump; a caller that wants jumps only from the ground
    // tests IsOnGround first.
    void Jump() override;
    bool IsOnGround() const override { return m_oController.onGround(); }

    // Overlap bookkeeping when installed as a pair cache's ghost-pair callback.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
    // Does nothing, but the callback interface requires it.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    // The chained callback is not owned; it is called before this object's own bookkeeping, and
    // null ends the chain.
    void SetChainedPairCallback(btOverlappingPairCallback* chained) { m_pChained = chained; }

    btPairCachingGhostObject& GetGhost() { return m_oGhost; }
    const btCapsuleShape& GetCapsule() const { return m_oCapsule; }
    qCBulletKinematicCharacterController& GetController() { return m_oController; }

private:
    // The ghost and the capsule must stay declared before the controller, whose constructor
    // receives their addresses: members are built in declaration order and destroyed in reverse.
    btPairCachingGhostObject m_oGhost;
    btCapsuleShape m_oCapsule;
    qCBulletKinematicCharacterController m_oController;
    btOverlappingPairCallback* m_pChained = nullptr;
    // Half the height given to the constructor, caps included; it converts between the capsule's
    // centre and the foot.
    f32 m_fHalfHeight = 0.0f;
};
