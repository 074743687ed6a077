// The skeleton a skinned geometry carries: bones with their names, hierarchy and bind pose, stored
// inside geometry files. This is the stored and queried part that geometries and meshes need; the
// animation code builds poses and skinning on it.
#pragma once

#include "kernel/color/Color.h"
#include "maths/BoneTransform.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "resources/Library.h"

class qCAnimation;
class qCAnimationTrack;
class qCSkeleton;
class qCImRenderer;
struct qSImDrawParams;
struct qSSkinBoneMap;
struct qSTriangleMesh;
struct qSVertex;

class qCBone : public qISerializable
{
    Q_META_CLASS(qCBone, 5652u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kNoParent = 0xFFFFFFFFu;

    // Name, skin name, the inverse, model and local bind matrices (16 "value[]" floats each), the
    // parent index, then (from minor version 1) the scale-compensate flag.
    bool Serialize(qISerializer& s) override;
    // The bone's name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    void SetName(const qCTStringRef<>& name);
    // The offset just after the last ':' of the name (0 without one).
    void UpdateShortName();
    qCTStringRef<> GetShortName() const;
    bool IsRoot() const { return m_uParent == kNoParent; }
    // The parent bone, or null for a root (or a bone not held by a skeleton).
    const qCBone* GetParent() const;
    // Whether bone is on this bone's parent chain.
    bool IsDescendantOf(const qCBone& bone) const;
    // Stores the matrix and its decomposition.
    void SetLocalBind(const qCMatrix4& m);
    void SetModelBind(const qCMatrix4& m) { m_mModelBind = m; }
    // Inverse of the model bind matrix (a copy of it when that has no inverse).
    void ComputeInverseBind();
    // From the model bind matrices of this bone and its parent.
    void ComputeLocalBind();
    // The product of the local bind matrices up to the root.
    void ComputeModelBind();
    // The track sampled at time; the decomposed local bind pose when the track has no key.
    void SampleLocalTransform(const qCAnimationTrack& track, f32 time, bool loop, qSBoneTransform& out) const;
    // The sampled transform's matrix; the local bind matrix itself when the track has no key.
    void SampleLocalMatrix(const qCAnimationTrack& track, f32 time, bool loop, qCMatrix4& out) const;

    qCTString<> m_sName;
    qCTString<> m_sSkinName;
    // Set by the skeleton that holds the bone; not stored.
    qCSkeleton* m_pOwner = nullptr;
    u32 m_uParent = kNoParent;
    bool m_bScaleCompensate = false;
    u32 m_uShortNameOffset = 0;
    qSBoneTransform m_oLocalBindTransform;
    qCMatrix4 m_mLocalBind;
    qCMatrix4 m_mInverseBind;
    qCMatrix4 m_mModelBind;
};
// No pointer into itself: the owner is the skeleton.
template <>
struct qSIsRelocatable<qCBone> : std::true_type
{
};

class qCSkeleton : public qIResource
{
    Q_META_CLASS(qCSkeleton, 5655u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCSkeleton() = default;
    ~qCSkeleton() override = default;

    // The bone vector, then (from minor version 1) the box; older data get the box computed. The
    // owners, hierarchy order and parent table are rebuilt after reading. A parent index not below
    // the bone count or a parent cycle is refused, naming the stream, and the bones are dropped.
    bool Serialize(qISerializer& s) override;
    // Destroys the bones and clears the loaded state.
    void Reset() override;
    // A skeleton file of its own: object text (".skel.ot").
    bool Load() override;

    u32 GetBoneCount() const { return m_vBones.GetCount(); }
    // The first bone matching name: the full name when name holds ':', else the short name; -1
    // for an empty name or none.
    i32 FindBoneIndex(const qCTStringRef<>& name) const;
    // The first root bone; -1 when none.
    i32 GetRootBoneIndex() const;
    // Appends a default bone named name, owned by this skeleton.
    qCBone& AddBone(const qCTStringRef<>& name);
    // Clears the modified flag and rebuilds the hierarchy order, the parent table and the box.
    void Finalize();
    void SetModified() { m_uModified = 1; }
    // Roots first in bone order, then each bone's children as one group, depth first; bones that
    // no root reaches (a parent outside the skeleton or a cycle) are left out.
    void BuildHierarchy();
    // Around the model bind positions; all zero without bones.
    void ComputeBox();
    // Whether every parent index names a bone and every bone reaches a root.
    bool HasValidHierarchy() const;
    // One model bind matrix per bone.
    void InitWorldPose(struct qSWorldPose& out) const;
    // A temporary evaluation node (loop on, no root motion) sampled at time (the animation code
    // builds these).
    static void SampleLocalPose(const qCTResourcePtr<qCSkeleton>& skeleton, const qCTResourcePtr<qCAnimation>& animation,
                                f32 time, struct qSLocalPose& out);
    // The same turned into a world pose; out is untouched when the local pose is empty.
    static void SampleWorldPose(const qCTResourcePtr<qCSkeleton>& skeleton, const qCTResourcePtr<qCAnimation>& animation,
                                f32 time, struct qSWorldPose& out);

    // Tool operations. Lines from each bone's parent (the origin for a root) to the bone, an axis
    // cross at the bone and its name at the line's middle, all under m.
    void DrawBindPose(qCImRenderer& renderer, const qCMatrix4& m, const qCColor& colour) const;
    // The same with the caller's draw parameters.
    void DrawBindPose(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const;
    // The same from world matrices; stops at the first bone whose parent has no matrix.
    void DrawWorldPose(qCImRenderer& renderer, const qCTVector<qCMatrix4>& matrices, const qCMatrix4& m,
                       const qCColor& colour) const;
    // Each root then its descendants depth first, children in bone order, each name after the
    // indent repeated once per ancestor.
    void ListBoneTree(qCTVector<qCTString<>>& out, const qCTStringRef<>& indent) const;
    // Skins the part's vertices (position and normal) with the pose through the part's "skinning"
    // layer; out gets the part's vertices first. False, out unskinned, without a readable layer.
    // An influence whose bone the map or the pose lacks adds nothing.
    bool SkinVertices(const qSTriangleMesh& part, qCTVector<qSVertex>& out, const struct qSWorldPose& pose,
                      const qSSkinBoneMap& map) const;

    u8 m_uModified = 0;
    qCTVector<u32> m_vHierarchyOrder;
    qCTVector<u32> m_vParents;
    qCTVector<qCBone> m_vBones;
    qCBox3 m_oBox;
};

// The model-space pose of a skeleton: one matrix per bone in skeleton order.
struct qSWorldPose
{
    qCTVector<qCMatrix4> m_vMatrices;
    qCMatrix4 m_mRootMotion;
    // Around the bone positions; empty (inverted) until computed.
    qCBox3 m_oBox = qCBox3::Empty;
};

// Which skeleton bone each bone named by a mesh part is, and back.
struct qSSkinBoneMap
{
    static constexpr u32 kUnset = 0xFFFFFFFFu;
    qCTVector<u32> m_vSkeletonBoneOfMeshBone;
    qCTVector<u32> m_vMeshBoneOfSkeletonBone;

    // Matches each mesh bone name (after its first ':') to a skeleton bone's skin name; false when
    // some mesh bone finds none (its entry stays unset).
    bool Build(const qCTVector<qCTString<>>& meshBoneNames, const qCSkeleton& skeleton);
};
// Two vectors, no pointer into itself.
template <>
struct qSIsRelocatable<qSSkinBoneMap> : std::true_type
{
};

using qCSkeletonPtr = qCTResourcePtr<qCSkeleton>;

qCTLibrary<qCSkeleton>& GetSkeletonLibrary();
// A new unnamed skeleton of the library (dynamic path, default load flags).
qCSkeletonPtr CreateDynamicSkeleton();
