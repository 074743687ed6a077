// A walking character's body for a game object: either the built-in kinematic character or a
// dynamic capsule whose ground contact the component tracks each frame. The owner sets the walking
// velocity and facing, reads the foot position, asks for ground and makes it jump.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GoComponent.h"
#include "maths/Quaternion.h"

class qCScheduler;
struct qSTime;

class qCPhysicCharacterGoCpt : public qCGoComponent
{
    Q_META_CLASS(qCPhysicCharacterGoCpt, 0x1671C45u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr i32 kCapsuleStepPriority = 40;
    // A capsule counts as grounded for this long after it left the ground.
    static constexpr f32 kGroundForgiveness = 0.1f;

    qCPhysicCharacterGoCpt() = default;
    ~qCPhysicCharacterGoCpt() override;

    bool Serialize(qISerializer& s) override;
    // A stored "qCGoCptCharacter" loads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // Creates the body (unless switched off) 10 units above the owner.
    void OnGameStart() override;
    void OnGameStop() override;

    void SetRotation(const qCQuaternion& rotation);
    // The capsule keeps its vertical speed.
    void SetMoveVelocity(const qCVec3& velocity, f32 dt);
    void SetFootPosition(const qCVec3& foot);
    qCVec3 GetFootPosition() const;
    void Jump(f32 dt, f32 factor);
    bool IsOnGround() const;
    void SetBodyActive(bool active);
    void SetGravityEnabled(bool enabled);
    bool IsGravityEnabled() const { return m_bGravityEnabled; }
    // Takes effect at the next game start.
    void SetCreateOnStart(bool create) { m_bCreateOnStart = create; }
    qIPhysicObject* GetPhysicObject() const;
    qIPhysicCharacter* GetCharacter() const { return m_pCharacter; }
    qIDynamicCapsule* GetCapsule() const { return m_pCapsule; }
    f32 GetAirTime() const { return m_fAirTime; }
    f32 GetWidth() const { return m_fWidth; }
    f32 GetHeight() const { return m_fHeight; }
    const qCPhysicFilter& GetCollisionFilter() const { return m_oFilter; }
    void SetCollisionFilter(const qCPhysicFilter& filter) { m_oFilter = filter; }

    // The per-frame ground tracking of a capsule body.
    void _GameUpdateCapsuleBody(const qSTime& time);

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fWidth = 0.4f;
    f32 m_fHeight = 1.8f;
    f32 m_fGravity = 29.4f;
    f32 m_fMaxSlope = 0.7853982f;
    f32 m_fFallSpeed = 0.4f;
    f32 m_fStepHeight = 1.0f;
    f32 m_fJumpUpSpeed = 5.0f;
    f32 m_fJumpForceForward = 5.0f; // edited, never read
    bool m_bUseBuiltInCharacter = true;

private:
    void DestroyBody();

    qCPhysicFilter m_oFilter{-1, 0x2, ~u64(0)};
    bool m_bGravityEnabled = true;
    bool m_bCreateOnStart = true;
    qIPhysicCharacter* m_pCharacter = nullptr;
    qIDynamicCapsule* m_pCapsule = nullptr;
    f32 m_fAirTime = 0.0f;
    qCScheduler* m_pCapsuleSteps = nullptr; // the scene list the capsule update joined
};
