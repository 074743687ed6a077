// The physic skeleton (ragdoll): the bones of an entity's skinned mesh whose names occur in the
// shape names of a collision mesh become rigid bodies joined by cone-twist joints, and while the
// component is active the bodies pose those bones through the graphic component's world-pose
// hook. The bodies and joints are the library's own objects, added straight to the scene's world.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/Matrix.h"
#include "physics/CollisionMesh.h"

class btConeTwistConstraint;
class btRigidBody;
class qCBulletWorld;
class qCEntityCpnt3dGraphicObject;
class qCSkeleton;
class qI3dShape;
struct qSAnimWorldPose;

class qCEntityCpntPhysicSkeletonBoneSettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntPhysicSkeletonBoneSettings, 0x14279BC4u)

public:
    // Has collider, is root, the offset (16 "value[]" floats), the mass.
    bool Serialize(qISerializer& s) override;

    bool m_bHasCollider = false;
    bool m_bIsRoot = false;
    // The bone's rest matrix in its collider's frame.
    qCMatrix4 m_mOffset;
    f32 m_fMass = 0.0f;
    // Set while the records are built; not stored.
    const qI3dShape* m_pCollider = nullptr;
};
template <>
struct qSIsRelocatable<qCEntityCpntPhysicSkeletonBoneSettings> : std::true_type
{
};

class qCEntityCpntPhysicSkeletonConstraintSettings : public qISerializable
{
    Q_META_CLASS(qCEntityCpntPhysicSkeletonConstraintSettings, 0x14279C28u)

public:
    // Parent and child bone, frame A, the three spans, the softness divisor (frame B is rebuilt).
    bool Serialize(qISerializer& s) override;

    u32 m_uParentBone = 0;
    u32 m_uChildBone = 0;
    qCMatrix4 m_mFrameA;
    qCMatrix4 m_mFrameB; // not stored
    f32 m_fSwingSpan1 = 0.0f;
    f32 m_fSwingSpan2 = 0.0f;
    f32 m_fTwistSpan = 0.0f;
    f32 m_fSoftnessDivisor = 1.0f;
};
template <>
struct qSIsRelocatable<qCEntityCpntPhysicSkeletonConstraintSettings> : std::true_type
{
};

class qCEntityCpntPhysicSkeletonSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPhysicSkeletonSettings, 0x14279B60u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;
    static constexpr f32 kDefaultSwingSpan1 = 25.0f;
    static constexpr f32 kDefaultSwingSpan2 = 90.0f;
    static constexpr f32 kDefaultTwistSpan = 90.0f;

    qCEntityCpntPhysicSkeletonSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The base's, then the bone and joint records from the mesh's shapes and the skeleton.
    void LoadResources(qCEntitySettings* owner) override;
    // The built records stay.
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    // Matches bones to shapes; leaves everything as it was when the mesh, the graphic settings or
    // the skeleton is missing.
    void _BuildRecords(qCEntitySettings* owner);
    // The same from a mesh's shapes and a skeleton.
    void BuildRecords(const qCCollisionMesh& mesh, const qCSkeleton& skeleton);
    bool IsBuilt() const { return m_bBuilt; }
    u32 GetMissingColliderCount() const { return m_uMissingColliders; }

    qCTResourceRef<qCCollisionMesh> m_oCollisionMesh;
    qCEntityCpntPicker m_oGraphicObject{this};
    f32 m_fReserved = 1.0f;
    f32 m_fBoneMass = 1.0f;
    f32 m_fDamping = 0.0f;
    f32 m_fJointSoftnessDivisor = 100.0f;
    qCPhysicFilter m_oFilter;
    f32 m_fGravityFactor = 0.0f;
    f32 m_fFriction = 1.0f;
    qCTVector<qCEntityCpntPhysicSkeletonBoneSettings> m_vBones;
    qCTVector<qCEntityCpntPhysicSkeletonConstraintSettings> m_vJoints;

    // Not stored.
    f32 m_fSwingSpan1 = kDefaultSwingSpan1;
    f32 m_fSwingSpan2 = kDefaultSwingSpan2;
    f32 m_fTwistSpan = kDefaultTwistSpan;

private:
    bool m_bBuilt = false;
    u32 m_uMissingColliders = 0;
};

class qCEntityCpntPhysicSkeleton : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPhysicSkeleton, 0x13F402EDu)

public:
    qCEntityCpntPhysicSkeleton() = default;
    qCEntityCpntPhysicSkeleton(const qCEntityCpntPhysicSkeleton& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntPhysicSkeleton() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Never registered: normal running poses the bones through the world-pose hook.
    void PreUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Built settings and a picked graphic component: bodies, joints, then the hook. Without a
    // graphic component nothing is made (the bodies' start needs its world matrix).
    void OnActivate() override;
    void OnDeactivate() override;

    // The hook: bones with a body take the body's pose, the others keep the animation's.
    void _ApplyPose(qSAnimWorldPose& pose);

    const qCEntityCpntPhysicSkeletonSettings* GetSkeletonSettings() const
    {
        return static_cast<const qCEntityCpntPhysicSkeletonSettings*>(m_pSettings);
    }
    qCEntityCpnt3dGraphicObject* GetGraphicCpnt() const { return m_pGraphic; }
    // One slot per bone record, null for a bone without collider.
    const qCTVector<btRigidBody*>& GetBodies() const { return m_vpBodies; }
    const qCTVector<btConeTwistConstraint*>& GetJoints() const { return m_vpJoints; }

private:
    void _CreateBodies(qCBulletWorld& world);
    void _CreateConstraints(qCBulletWorld& world);
    void _DestroyConstraints();
    void _DestroyBodies();
    qCVec3 GetEntityScale() const;
    qCMatrix4 GetGraphicWorldMatrix() const;

    qCEntityCpnt3dGraphicObject* m_pGraphic = nullptr;
    qCBulletWorld* m_pWorld = nullptr;
    qCTVector<btRigidBody*> m_vpBodies;
    qCTVector<btConeTwistConstraint*> m_vpJoints;
    bool m_bHooked = false;
};
