/*
 * Ties one game object to a bone in another object's skeleton. The installed finder turns a target
 * and a bone name into an index and a skeleton pointer, which Resolve and OnSceneChanged store and
 * Stop forgets. The getters read the pose through that stored pair on each call, and Apply
 * combines the result with the offsets and writes it to the attached object. The skeleton is not
 * owned, so scene changes have to reach OnSceneChanged before the pair is used again.
 */
#include "game_objects/GoBone.h"

#include "game_objects/DebugDrawColor.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"

namespace
{
qFnGoBoneFinder gBoneFinder = nullptr;

bool IsIdentity(const qCQuaternion& q)
{
    // The comparison is exact. (0, 0, 0, -1) describes the same rotation but answers false, which
    // only costs Apply a product it could have skipped.
    return q.m_fX == 0.0f && q.m_fY == 0.0f && q.m_fZ == 0.0f && q.m_fW == 1.0f;
}
} // namespace

// Plain records holding game-object pointers: made, never copied, through their meta classes.
Q_META_CLASS_REGISTER(qCGoBoneFollow, qCNullClass, MetaClassOption_ValueType | MetaClassOption_NoCopy,
                      &qCGoBoneFollow::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoBoneAttach, qCNullClass, MetaClassOption_ValueType | MetaClassOption_NoCopy,
                      &qCGoBoneAttach::_RegisterMembers)

bool SerializeVec3Floats(qISerializer& s, qCVec3& v)
{
    // The order is the stream order, and the first failure stops the chain, leaving the later
    // components as they were.
    return s.SerializeFloat(v.m_fX, "x") && s.SerializeFloat(v.m_fY, "y") && s.SerializeFloat(v.m_fZ, "z");
}

bool SerializeQuaternionFloats(qISerializer& s, qCQuaternion& q)
{
    return s.SerializeFloat(q.m_fX, "x") && s.SerializeFloat(q.m_fY, "y") && s.SerializeFloat(q.m_fZ, "z") &&
           s.SerializeFloat(q.m_fW, "w");
}

void SetGoBoneFinder(qFnGoBoneFinder finder)
{
    // Installing a finder does not search again for existing records; they keep what they hold
    // until their next Resolve or OnSceneChanged.
    gBoneFinder = finder;
}

qFnGoBoneFinder GetGoBoneFinder()
{
    return gBoneFinder;
}

// ---------------------------------------------------------------------------------------------
// qCGoBoneFollow

void qCGoBoneFollow::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Bone follow"_qs);
}

bool qCGoBoneFollow::Serialize(qISerializer& s)
{
    // The index and the skeleton are not stored, so a loaded record needs Resolve before it can
    // follow anything.
    return m_pTarget.Serialize(s) && s.SerializeString(m_sBoneName, "m_sBoneName");
}

i32 qCGoBoneFollow::FindBone(const qIGoBoneSource** skeleton) const
{
    *skeleton = nullptr;
    // Works on the target as it currently stands and does not resolve it; Resolve does that first.
    qCGameObject* target = m_pTarget.GetTarget();
    if (m_sBoneName.IsEmpty() || !target || !gBoneFinder)
        return -1;
    const qIGoBoneSource* found = nullptr;
    const i32 index = gBoneFinder(target, m_sBoneName, &found);
    // An index without a skeleton, or the reverse, counts as not found, so the two results are
    // either both usable or -1 and null.
    if (index < 0 || !found)
        return -1;
    *skeleton = found;
    return index;
}

void qCGoBoneFollow::Resolve()
{
    if (m_pTarget.Get(GoPtrReason_Other))
        m_iBoneIndex = FindBone(&m_pSkeleton);
}

void qCGoBoneFollow::Stop()
{
    // The bone name stays, so a later Resolve can look for the same bone again.
    m_pTarget.Unresolve();
    m_iBoneIndex = -1;
    m_pSkeleton = nullptr;
}

void qCGoBoneFollow::OnSceneChanged()
{
    // Taken before the pointer is looked up again, because afterwards it no longer tells whether
    // there was a target. The stored bone is kept without a new search only when the same target
    // remains and the index is not -1.
    qCGameObject* before = m_pTarget.GetTarget();
    const bool changed = m_pTarget._Reresolve();
    if (!m_pTarget.GetTarget())
    {
        // The skeleton was found on the lost target, so its pointer must not outlive that target
        // here.
        m_iBoneIndex = -1;
        m_pSkeleton = nullptr;
    }
    else if (changed || !before || m_iBoneIndex == -1)
        m_iBoneIndex = FindBone(&m_pSkeleton);
}

bool qCGoBoneFollow::BoneInPose() const
{
    // Checked on every read because the pose may hold fewer bones than the index expects: index 12
    // in a pose of 10 bones is refused. GetBonePoseMatrix requires an index below the count.
    return m_pSkeleton && m_iBoneIndex >= 0 && u32(m_iBoneIndex) < m_pSkeleton->GetBoneCount();
}

qCVec3 qCGoBoneFollow::GetBoneWorldPosition() const
{
    if (!BoneInPose())
        return qCVec3::Zero;
    return m_pSkeleton->GetWorldMatrix().TransformPoint(m_pSkeleton->GetBonePoseMatrix(u32(m_iBoneIndex)).GetTranslation());
}

bool qCGoBoneFollow::GetAttachMatrix(qCMatrix4& out, const qCVec3& positionOffset,
                                     const qCQuaternion& rotationOffset) const
{
    const qCGameObject* target = m_pTarget.GetTarget();
    if (!BoneInPose() || !target)
        return false;
    qCMatrix4 offset;
    offset.SetRotationFromQuaternion(rotationOffset);
    offset.SetTranslation(positionOffset);
    // Built from the target's rotation and position alone. Anything else in the skeleton's world
    // matrix, such as a scale, does not enter here, whereas GetBoneWorldPosition and GetBonePoint
    // go through that matrix.
    qCMatrix4 world;
    world.SetRotationFromQuaternion(target->GetWorldRotation());
    world.SetTranslation(target->GetWorldPosition());
    // The factors are listed with the last applied first: the offset acts in the bone's space,
    // then the pose, then the world.
    out.SetProduct3(world, m_pSkeleton->GetBonePoseMatrix(u32(m_iBoneIndex)), offset);
    return true;
}

bool qCGoBoneFollow::GetBoneMatrix(qCMatrix4& out) const
{
    return GetAttachMatrix(out, qCVec3::Zero, qCQuaternion());
}

// ---------------------------------------------------------------------------------------------
// qCGoBoneAttach

void qCGoBoneAttach::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Bone attach"_qs);
}

qCGoBoneAttach& qCGoBoneAttach::operator=(const qCGoBoneAttach& other)
{
    if (this == &other)
        return *this;
    // The base class cannot be copied, so its fields are taken over one by one with the others. A
    // field added to either class needs a line here or assignment loses it.
    m_pTarget.Assign(other.m_pTarget);
    m_pAttached.Assign(other.m_pAttached);
    m_sBoneName = other.m_sBoneName;
    // The found bone is copied without a new search; IsValid still requires this record's own
    // pointers to have targets.
    m_iBoneIndex = other.m_iBoneIndex;
    m_pSkeleton = other.m_pSkeleton;
    m_bFollowX = other.m_bFollowX;
    m_bFollowY = other.m_bFollowY;
    m_bFollowZ = other.m_bFollowZ;
    m_bFollowRotation = other.m_bFollowRotation;
    m_v3BoneOffsetPosition = other.m_v3BoneOffsetPosition;
    m_qBoneOffsetRotation = other.m_qBoneOffsetRotation;
    m_v3WorldOffsetPosition = other.m_v3WorldOffsetPosition;
    m_qWorldOffsetRotation = other.m_qWorldOffsetRotation;
    return *this;
}

bool qCGoBoneAttach::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    u32 version = kStreamVersion;
    // Files below minor 7 have no version field. Reading one would consume the start of the target
    // pointer, so those records count as version 0.
    if (saving || s.GetVersion().m_u16Minor >= 7)
    {
        if (!s.SerializeUInt(version, "Version"))
            return false;
    }
    else
        version = 0;
    if (!m_pTarget.Serialize(s) || !s.SerializeString(m_sBoneName, "m_sBoneName") || !m_pAttached.Serialize(s))
        return false;
    if (!saving && version <= 2)
    {
        // Old records hold a single flag with the opposite sense: true means the rotation does not
        // follow. All three axes followed in those versions.
        bool noRotation = false;
        if (!s.SerializeBool(noRotation, "m_bPositionOnly"))
            return false;
        m_bFollowX = m_bFollowY = m_bFollowZ = true;
        m_bFollowRotation = !noRotation;
    }
    // The fields build up by version. A version 1 record holds the old flag and the bone-space
    // position and then ends; offsets the file lacks keep the values the record already had.
    if (version >= 1 && !SerializeVec3Floats(s, m_v3BoneOffsetPosition))
        return false;
    if (version >= 2 && !SerializeQuaternionFloats(s, m_qBoneOffsetRotation))
        return false;
    if (version >= 3)
        return s.SerializeBool(m_bFollowX, "m_bFollowX") && s.SerializeBool(m_bFollowY, "m_bFollowY") &&
               s.SerializeBool(m_bFollowZ, "m_bFollowZ") && s.SerializeBool(m_bFollowRotation, "m_bFollowRotation") &&
               SerializeVec3Floats(s, m_v3WorldOffsetPosition) && SerializeQuaternionFloats(s, m_qWorldOffsetRotation);
    return true;
}

void qCGoBoneAttach::Resolve()
{
    qCGoBoneFollow::Resolve();
    // Called only to resolve the pointer; the returned object is not needed until Apply.
    m_pAttached.Get(GoPtrReason_Other);
}

void qCGoBoneAttach::Stop()
{
    qCGoBoneFollow::Stop();
    m_pAttached.Unresolve();
}

void qCGoBoneAttach::OnSceneChanged()
{
    qCGoBoneFollow::OnSceneChanged();
    m_pAttached._Reresolve();
}

void qCGoBoneAttach::SetOwner(qIGoPtrOwner* owner)
{
    m_pTarget.Reinit(owner);
    m_pAttached.Reinit(owner);
}

void qCGoBoneAttach::Clear()
{
    // Dropping a target tells the owner, so this has to happen before Reinit takes the owner away.
    // The bone name, the flags and the offsets remain.
    m_pTarget.Unresolve();
    m_pAttached.Unresolve();
    m_pTarget.Reinit(nullptr);
    m_pAttached.Reinit(nullptr);
    m_iBoneIndex = -1;
    m_pSkeleton = nullptr;
}

qCVec3 qCGoBoneAttach::GetBonePoint(const qCVec3& offset) const
{
    if (!BoneInPose())
        return qCVec3::Zero;
    // The offset is added in model space, so the bone's own rotation does not turn it: a bone at
    // (0, 2, 0) with offset (1, 0, 0) gives (1, 2, 0) however the bone is turned. GetBoneTransform
    // does turn its offset with the bone.
    const qCVec3 local = m_pSkeleton->GetBonePoseMatrix(u32(m_iBoneIndex)).GetTranslation() + offset;
    return m_pSkeleton->GetWorldMatrix().TransformPoint(local);
}

qCMatrix4 qCGoBoneAttach::GetBoneTransform(const qCVec3& positionOffset, const qCQuaternion& rotationOffset) const
{
    // GetAttachMatrix leaves out alone when it fails, so this starting value is what the caller
    // then receives.
    qCMatrix4 out = qCMatrix4::Identity;
    GetAttachMatrix(out, positionOffset, rotationOffset);
    return out;
}

qCVec3 qCGoBoneAttach::FollowedPosition(const qCVec3& target, const qCGameObject& attached) const
{
    if (m_bFollowX && m_bFollowY && m_bFollowZ)
        return target;
    // With only Y switched off, a target of (5, 6, 7) and a current position of (1, 2, 3) give (5,
    // 2, 7).
    const qCVec3 current = attached.GetWorldPosition();
    return qCVec3(m_bFollowX ? target.m_fX : current.m_fX, m_bFollowY ? target.m_fY : current.m_fY,
                  m_bFollowZ ? target.m_fZ : current.m_fZ);
}

void qCGoBoneAttach::Apply()
{
    // Only the attached object is tested here. Callers check IsValid first, since without a bone
    // the position would come out as the world offset alone.
    qCGameObject* attached = m_pAttached.GetTarget();
    if (!attached)
        return;
    if (m_bFollowRotation)
    {
        const qCMatrix4 m = GetBoneTransform(m_v3BoneOffsetPosition, m_qBoneOffsetRotation);
        // Added after the full transform, so neither the bone nor the target turns this offset.
        const qCVec3 position = m.GetTranslation() + m_v3WorldOffsetPosition;
        qCQuaternion rotation;
        rotation.SetFromRotationRows(m.GetRow(0), m.GetRow(1), m.GetRow(2));
        if (!IsIdentity(m_qWorldOffsetRotation))
        {
            // The world offset applies after the bone's rotation.
            qCQuaternion combined;
            combined.SetProduct(rotation, m_qWorldOffsetRotation);
            rotation = combined;
        }
        attached->SetWorldPositionAndNotify(FollowedPosition(position, *attached));
        attached->SetWorldRotationAndNotify(rotation);
        return;
    }
    // Without rotation only the two position offsets count; both rotation offsets are ignored and
    // the attached object keeps its own rotation.
    const qCVec3 position = GetBonePoint(m_v3BoneOffsetPosition) + m_v3WorldOffsetPosition;
    attached->SetWorldPositionAndNotify(FollowedPosition(position, *attached));
}

void qCGoBoneAttach::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) const
{
    // IsValid has to precede the IsActive calls, as it establishes that both targets are non-null.
    if (!renderer || !IsValid() || !m_pAttached.GetTarget()->IsActive() || !m_pTarget.GetTarget()->IsActive())
        return;
    const qCVec3 line[2] = {m_pAttached.GetTarget()->GetWorldPosition(), GetBoneWorldPosition()};
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = GetDebugDrawColor(params);
    draw.m_v3CullPosition = line[0];
    renderer->DrawLineStrip(qSImPointView{2, line}, draw);
}
