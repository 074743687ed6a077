// Records that let a game object follow a bone of another object's animated skeleton.
// qCGoBoneFollow names the bone (the object carrying the skeleton and the bone's name) and keeps
// what resolving found; qCGoBoneAttach adds the object to move, which position axes and whether
// the rotation follow, and offsets in the bone's space and in world space. The embedding object
// calls Apply once per frame while the record is valid.
//
// Skeletons live in the animation layer: it installs the bone finder (SetGoBoneFinder). Until one
// is installed no bone is found, so the records stay invalid and nothing is moved.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Matrix.h"

class qCImRenderer;
struct qSGoDebugDrawParams;

// A skeleton as the bone records see it: the current pose (the bind pose when none is set) and
// the world matrix of the object that shows it.
class qIGoBoneSource
{
public:
    virtual ~qIGoBoneSource() = default;
    virtual u32 GetBoneCount() const = 0;
    // The bone's matrix in model space, index below GetBoneCount.
    virtual qCMatrix4 GetBonePoseMatrix(u32 index) const = 0;
    virtual qCMatrix4 GetWorldMatrix() const = 0;
};

// Looks the bone up on target's components: its index and skeleton, or -1 (skeleton untouched).
using qFnGoBoneFinder = i32 (*)(qCGameObject* target, const qCTStringRef<qChar>& boneName,
                                const qIGoBoneSource** skeleton);
void SetGoBoneFinder(qFnGoBoneFinder finder);
qFnGoBoneFinder GetGoBoneFinder();

// The three floats of a vector and the four of a quaternion, in order.
bool SerializeVec3Floats(qISerializer& s, qCVec3& v);
bool SerializeQuaternionFloats(qISerializer& s, qCQuaternion& q);

class qCGoBoneFollow
{
    Q_META_VALUE_CLASS(qCGoBoneFollow, 0x07283F24u)

public:
    qCGoBoneFollow() = default;
    qCGoBoneFollow(const qCGoBoneFollow&) = delete;
    qCGoBoneFollow& operator=(const qCGoBoneFollow&) = delete;

    // The target pointer, then the bone name; both must succeed.
    bool Serialize(qISerializer& s);

    // The bone's index and skeleton on the current target, or -1 and none.
    i32 FindBone(const qIGoBoneSource** skeleton) const;
    // The target resolves; with one, the bone is looked up.
    void Resolve();
    // The target is dropped (owner told), the bone forgotten.
    void Stop();
    // The target is looked up again; the bone is searched again when the target changed or the
    // bone was not found.
    void OnSceneChanged();
    bool IsValid() const { return m_pTarget.GetTarget() && m_pSkeleton && m_iBoneIndex != -1; }
    // The bone's position in its pose, in world space; the zero point when the bone is out of the
    // pose (or not found).
    qCVec3 GetBoneWorldPosition() const;
    // out = offset x bone x target: the offset transform first, then the bone's pose matrix, then
    // the target object's world rotation and position. Out of the pose (or without a target) out
    // is left alone and false returned.
    bool GetAttachMatrix(qCMatrix4& out, const qCVec3& positionOffset, const qCQuaternion& rotationOffset) const;
    // As GetAttachMatrix without an offset.
    bool GetBoneMatrix(qCMatrix4& out) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pTarget;
    qCTString<qChar> m_sBoneName;
    i32 m_iBoneIndex = -1;
    const qIGoBoneSource* m_pSkeleton = nullptr; // not owned

protected:
    bool BoneInPose() const;
};

class qCGoBoneAttach : public qCGoBoneFollow
{
    Q_META_VALUE_CLASS(qCGoBoneAttach, 0x07283F25u)

public:
    static constexpr u32 kStreamVersion = 3;

    qCGoBoneAttach() = default;
    // Both pointers take the other's paths; name, bone, flags and offsets are copied.
    qCGoBoneAttach& operator=(const qCGoBoneAttach& other);

    // Record version (u32, files of object format 1.7 and later), target, bone name, attached
    // pointer; then by version: the legacy rotation flag (0-2), the bone-space position (1+), the
    // bone-space rotation (2+), the four flags and the world offsets (3).
    bool Serialize(qISerializer& s);

    void Resolve();
    void Stop();
    void OnSceneChanged();
    bool IsValid() const { return qCGoBoneFollow::IsValid() && m_pAttached.GetTarget(); }
    // Both pointers are bound to the embedding object.
    void SetOwner(qIGoPtrOwner* owner);
    // Both pointers lose target, owner and path.
    void Clear();

    // (bone position + offset) in world space; the zero point out of the pose.
    qCVec3 GetBonePoint(const qCVec3& offset) const;
    // The offset transform, then the bone's pose, then the target's world transform; the identity
    // out of the pose.
    qCMatrix4 GetBoneTransform(const qCVec3& positionOffset, const qCQuaternion& rotationOffset) const;
    // Moves the attached object onto the bone; owners call it only when IsValid.
    void Apply();
    // When valid and both objects are active: a line from the attached object to the bone, in the
    // caller's colour.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pAttached;
    bool m_bFollowX = true;
    bool m_bFollowY = true;
    bool m_bFollowZ = true;
    bool m_bFollowRotation = true;
    qCVec3 m_v3BoneOffsetPosition;
    qCQuaternion m_qBoneOffsetRotation;
    qCVec3 m_v3WorldOffsetPosition;
    qCQuaternion m_qWorldOffsetRotation;

private:
    // The followed axes of target; the others keep the attached object's current position.
    qCVec3 FollowedPosition(const qCVec3& target, const qCGameObject& attached) const;
};
