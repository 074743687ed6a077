// Spring-driven bones: an animation node component whose bone volumes are dynamic bodies joined
// by six-axis spring joints. Kinematic volumes follow the animation; the others are simulated,
// pulled by the springs, and their motion becomes the local transforms of their bones.
#pragma once

#include "animation/AnimNode.h"
#include "animation/EntityAnimNode.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/ControlPoint.h"
#include "maths/ExtentUnion.h"

class btGeneric6DofSpringConstraint;
class qI3dGraphNode;
class qIDynamicBody;
class qIPhysicWorld;

class qCBonePhysicVolumeSettings : public qISerializable
{
    Q_META_CLASS(qCBonePhysicVolumeSettings, 0x152DA2EAu)

public:
    qCBonePhysicVolumeSettings();
    // Kinematic, parent volume, bone name, shape, local matrix, mass, friction, damping; reading
    // also recomputes the inverse of the local matrix.
    bool Serialize(qISerializer& s) override;
    // "Volume {bone name}": what the parent-volume strings and the joints name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qCTString<qChar> GetLabel() const;
    void UpdateInverse();

    bool m_bKinematic = true;
    qCTString<qChar> m_sParentVolume;
    qCTString<qChar> m_sBoneName;
    qCExtentUnion m_oShape;
    qCMatrix4 m_mLocal;
    f32 m_fMass = 1.0f;
    f32 m_fFriction = 0.5f;
    f32 m_fDamping = 0.0f;
    // Not stored.
    qCMatrix4 m_mInverseLocal;
    const class qCEntityCpntPhysicSkeletonAnimSettings* m_pOwner = nullptr;
};

class qCBonePhysicConstraintSettings : public qISerializable
{
    Q_META_CLASS(qCBonePhysicConstraintSettings, 0x1536E9F3u)

public:
    static constexpr f32 kDefaultAngularUpper = -0.17453292f;

    bool Serialize(qISerializer& s) override;
    // "Constraints {A} / {B}".
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCTString<qChar> m_sVolumeA;
    qCTString<qChar> m_sVolumeB;
    qCVec3 m_v3LinearLower{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LinearUpper{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AngularLower{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AngularUpper{kDefaultAngularUpper, kDefaultAngularUpper, kDefaultAngularUpper};
    f32 m_fStiffness = 0.0f;
    f32 m_fDamping = 0.5f;
    const class qCEntityCpntPhysicSkeletonAnimSettings* m_pOwner = nullptr;
};

class qCEntityCpntPhysicSkeletonAnimSettings : public qIEntityCpntAnimNodeSettings
{
    Q_META_CLASS(qCEntityCpntPhysicSkeletonAnimSettings, 0x152D90D6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntPhysicSkeletonAnimSettings();
    ~qCEntityCpntPhysicSkeletonAnimSettings() override;
    qCEntityCpntPhysicSkeletonAnimSettings(const qCEntityCpntPhysicSkeletonAnimSettings&) = delete;
    qCEntityCpntPhysicSkeletonAnimSettings& operator=(const qCEntityCpntPhysicSkeletonAnimSettings&) = delete;

    // The node settings, filter, volumes, joints, gravity factor, then (1.1) four curves.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The base's, then every record learns its owner.
    void LoadResources(qCEntitySettings* owner) override;

    // Volume with that label; null when none.
    const qCBonePhysicVolumeSettings* FindVolume(const qCTString<qChar>& label) const;

    qCPhysicFilter m_oFilter;
    qCTVector<qCBonePhysicVolumeSettings*> m_vpVolumes;        // owned
    qCTVector<qCBonePhysicConstraintSettings*> m_vpConstraints; // owned
    f32 m_fGravityFactor = 1.0f;
    qCControlPointCurve m_aoCurves[4];
};

class qCEntityCpntPhysicSkeletonAnim : public qIEntityCpntAnimNode
{
    Q_META_CLASS(qCEntityCpntPhysicSkeletonAnim, 0x152D90DEu)

public:
    static constexpr i32 kPostPriority = 290;
    static constexpr i32 kLastPriority = 1000;
    static constexpr f32 kKinematicMass = 3.4028235e38f;

    struct SEntry
    {
        const qCBonePhysicVolumeSettings* m_pVolume = nullptr;
        qIDynamicBody* m_pBody = nullptr;
        // What the volume is bound to: a node, the bone of the pose (-1 for none) and the
        // attach point's own transform (a locator of the graphic object).
        qI3dGraphNode* m_pNode = nullptr;
        i32 m_iBone = -1;
        bool m_bHasExtra = false;
        qCMatrix4 m_mExtra;
        i32 m_iParent = -1;
    };

    qCEntityCpntPhysicSkeletonAnim() = default;
    qCEntityCpntPhysicSkeletonAnim(const qCEntityCpntPhysicSkeletonAnim& other) : qIEntityCpntAnimNode(other) {}
    ~qCEntityCpntPhysicSkeletonAnim() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void LastUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qIAnimNode* GetAnimNode() override { return &m_oNode; }
    void OnBlendIn() override;
    void OnBlendOut() override;

    // The node's update: the simulated bodies' poses become their bones' local transforms.
    void _OnNodeUpdate(qCAnimPhysicNode* node, const qSTime& time);
    // Entries [first, first + count) to their animated transforms.
    void PlaceBodies(u32 first, u32 count);
    void BuildJoints();

    const qCEntityCpntPhysicSkeletonAnimSettings* GetAnimSettings() const
    {
        return static_cast<const qCEntityCpntPhysicSkeletonAnimSettings*>(m_pSettings);
    }
    const qCTVector<SEntry>& GetEntries() const { return m_vEntries; }
    u32 GetKinematicCount() const { return m_uKinematicCount; }
    const qCAnimPhysicNode& GetNode() const { return m_oNode; }
    // Entry index of each pose record, in the node's entry order.
    const qCTVector<u32>& GetRecordEntries() const { return m_vRecordEntries; }
    u32 GetJointCount() const { return m_vpJoints.GetCount(); }
    bool AreJointsBuilt() const { return m_bJointsBuilt; }

private:
    void CreateEntries();
    void DestroyEntries();
    void DestroyJoints();
    void RefreshRecordsFromRest();
    qCVec3 GetGraphicScale() const;
    // The bone's current matrix in the graphic object's pose; identity without one.
    qCMatrix4 GetBonePoseMatrix(i32 bone) const;
    // A bone name binds to the graphic object's attach point of that name; an empty one to the
    // entity's node.
    void BindEntry(SEntry& entry, const qCBonePhysicVolumeSettings& volume) const;
    i32 FindEntry(const qCTString<qChar>& label) const;

    qCAnimPhysicNode m_oNode;
    qCTVector<SEntry> m_vEntries;
    u32 m_uKinematicStart = 0;
    u32 m_uKinematicCount = 0;
    qCTVector<u32> m_vRecordEntries;
    qIPhysicWorld* m_pWorld = nullptr;
    qCTVector<btGeneric6DofSpringConstraint*> m_vpJoints;
    bool m_bJointsBuilt = false;
    bool m_bPostRegistered = false;
    bool m_bLastRegistered = false;
};
