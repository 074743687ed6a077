#include "render/Skeleton.h"

#include <cmath>

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"

namespace
{
void FillBone(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCBone::kVersionMajor, qCBone::kVersionMinor);
}

void FillSkeleton(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Skeleton"_qs);
    metaClass->SetVersion(qCSkeleton::kVersionMajor, qCSkeleton::kVersionMinor);
}

qCTLibrary<qCSkeleton> gSkeletonLibrary;

bool SerializeMatrix(qISerializer& s, qCMatrix4& m)
{
    f32* values = m.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return true;
}

} // namespace

Q_META_CLASS_REGISTER(qCBone, qISerializable, MetaClassOption_None, &FillBone)
Q_META_CLASS_REGISTER(qCSkeleton, qIResource, MetaClassOption_NoCopy, &FillSkeleton)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCSkeleton>)

qCTLibrary<qCSkeleton>& GetSkeletonLibrary()
{
    return gSkeletonLibrary;
}

qCSkeletonPtr CreateDynamicSkeleton()
{
    qCSkeletonPtr skeleton;
    GetSkeletonLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, skeleton);
    return skeleton;
}

// ---- qCBone

bool qCBone::Serialize(qISerializer& s)
{
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeString(m_sName, nullptr) || !s.SerializeString(m_sSkinName, nullptr) ||
        !SerializeMatrix(s, m_mInverseBind) || !SerializeMatrix(s, m_mModelBind) || !SerializeMatrix(s, m_mLocalBind) ||
        !s.SerializeUInt(m_uParent, nullptr))
        return false;
    if (version >= 1 && !s.SerializeBool(m_bScaleCompensate, nullptr))
        return false;
    if (!s.IsSaving())
    {
        UpdateShortName();
        m_oLocalBindTransform.SetFromMatrix(m_mLocalBind);
    }
    return true;
}

const qCBone* qCBone::GetParent() const
{
    if (IsRoot() || !m_pOwner || m_uParent >= m_pOwner->GetBoneCount())
        return nullptr;
    return &m_pOwner->m_vBones[m_uParent];
}

bool qCBone::IsDescendantOf(const qCBone& bone) const
{
    // Bounded by the bone count so that a cycle built in code cannot loop forever.
    u32 steps = m_pOwner ? m_pOwner->GetBoneCount() : 0;
    for (const qCBone* p = GetParent(); p && steps; p = p->GetParent(), --steps)
        if (p == &bone)
            return true;
    return false;
}

void qCBone::SetLocalBind(const qCMatrix4& m)
{
    m_mLocalBind = m;
    m_oLocalBindTransform.SetFromMatrix(m);
}

void qCBone::ComputeInverseBind()
{
    const f32 det = m_mModelBind.GetDeterminant();
    if (std::fabs(det) <= 1e-9f)
        m_mInverseBind = m_mModelBind;
    else
        m_mInverseBind.SetInverse(m_mModelBind, det);
}

void qCBone::ComputeLocalBind()
{
    const qCBone* parent = GetParent();
    if (!parent)
        m_mLocalBind = m_mModelBind;
    else
    {
        qCMatrix4 parentInverse = parent->m_mModelBind;
        const f32 det = parent->m_mModelBind.GetDeterminant();
        if (std::fabs(det) > 1e-9f)
            parentInverse.SetInverse(parent->m_mModelBind, det);
        m_mLocalBind.SetProduct(parentInverse, m_mModelBind); // model bind x parent inverse
    }
    m_oLocalBindTransform.SetFromMatrix(m_mLocalBind);
}

void qCBone::ComputeModelBind()
{
    qCMatrix4 m = m_mLocalBind;
    u32 steps = m_pOwner ? m_pOwner->GetBoneCount() : 0;
    for (const qCBone* p = GetParent(); p && steps; p = p->GetParent(), --steps)
    {
        qCMatrix4 next;
        next.SetProduct(p->m_mLocalBind, m); // m x parent local
        m = next;
    }
    m_mModelBind = m;
}

void qCBone::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_sName;
}

void qCBone::SetName(const qCTStringRef<>& name)
{
    m_sName = name;
    UpdateShortName();
}

void qCBone::UpdateShortName()
{
    m_uShortNameOffset = u32(m_sName.LastIndexOf(':') + 1);
}

qCTStringRef<> qCBone::GetShortName() const
{
    const u32 start = m_uShortNameOffset <= m_sName.GetLength() ? m_uShortNameOffset : m_sName.GetLength();
    return qCTStringRef<>(m_sName.GetData() + start, m_sName.GetLength() - start);
}

// ---- qCSkeleton

bool qCSkeleton::Serialize(qISerializer& s)
{
    if (!qIResource::Serialize(s))
        return false;
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!SerializeVector(s, m_vBones))
        return false;
    if (!s.IsSaving() && !HasValidHierarchy())
    {
        qCTString<qChar> stream;
        s.GetStreamName(stream);
        qLogError("Skeleton %s: a bone's parent is outside the skeleton or in a parent cycle; refused",
                  stream.CStr());
        m_vBones.Clear();
        m_vHierarchyOrder.Clear();
        m_vParents.Clear();
        return false;
    }
    if (s.IsSaving() || version >= 1)
    {
        if (!::Serialize(s, m_oBox))
            return false;
    }
    if (!s.IsSaving())
    {
        if (version < 1)
            ComputeBox();
        for (qCBone& bone : m_vBones)
            bone.m_pOwner = this;
        BuildHierarchy();
    }
    return true;
}

void qCSkeleton::Reset()
{
    m_vBones.Clear();
    m_vHierarchyOrder.Clear();
    m_vParents.Clear();
    m_oBox = qCBox3();
    qIResource::Reset();
}

i32 qCSkeleton::FindBoneIndex(const qCTStringRef<>& name) const
{
    if (name.IsEmpty())
        return -1;
    const bool full = name.IndexOf(':') >= 0;
    for (u32 i = 0; i < m_vBones.GetCount(); ++i)
    {
        const qCBone& bone = m_vBones[i];
        if (full ? qCTStringRef<>(bone.m_sName) == name : bone.GetShortName() == name)
            return i32(i);
    }
    return -1;
}

i32 qCSkeleton::GetRootBoneIndex() const
{
    for (u32 i = 0; i < m_vBones.GetCount(); ++i)
        if (m_vBones[i].IsRoot())
            return i32(i);
    return -1;
}

qCBone& qCSkeleton::AddBone(const qCTStringRef<>& name)
{
    qCBone& bone = *m_vBones.AppendDefault();
    bone.m_pOwner = this;
    bone.SetName(name);
    return bone;
}

void qCSkeleton::Finalize()
{
    m_uModified = 0;
    for (qCBone& bone : m_vBones)
        bone.m_pOwner = this;
    BuildHierarchy();
    ComputeBox();
}

void qCSkeleton::BuildHierarchy()
{
    const u32 n = m_vBones.GetCount();
    m_vHierarchyOrder.Clear();
    m_vParents.Clear();
    m_vHierarchyOrder.Reserve(n);
    m_vParents.Reserve(n);

    // Children of each bone in bone order, as ranges of one array (parents outside the skeleton
    // have none listed).
    qCTVector<u32> first;
    qCTVector<u32> children;
    first.Resize(n + 1);
    for (u32 i = 0; i <= n; ++i)
        first[i] = 0;
    for (const qCBone& bone : m_vBones)
        if (bone.m_uParent < n)
            ++first[bone.m_uParent + 1];
    for (u32 i = 0; i < n; ++i)
        first[i + 1] += first[i];
    children.Resize(first[n]);
    qCTVector<u32> next;
    next.Resize(n);
    for (u32 i = 0; i < n; ++i)
        next[i] = first[i];
    for (u32 i = 0; i < n; ++i)
        if (const u32 p = m_vBones[i].m_uParent; p < n)
            children[next[p]++] = i;

    for (u32 i = 0; i < n; ++i)
        if (m_vBones[i].IsRoot())
            m_vHierarchyOrder.Append(i);
    const u32 rootCount = m_vHierarchyOrder.GetCount();

    // Expanding a bone appends its children as one group, then expands each child in turn; an
    // explicit stack keeps deep chains off the call stack.
    struct Frame
    {
        u32 m_uBone;
        u32 m_uNext;
    };
    qCTVector<Frame> stack;
    for (u32 r = 0; r < rootCount; ++r)
    {
        const u32 root = m_vHierarchyOrder[r];
        for (u32 c = first[root]; c < first[root + 1]; ++c)
            m_vHierarchyOrder.Append(children[c]);
        stack.Append(Frame{root, first[root]});
        while (!stack.IsEmpty())
        {
            Frame& top = stack[stack.GetCount() - 1];
            if (top.m_uNext == first[top.m_uBone + 1])
            {
                stack.Shrink(stack.GetCount() - 1);
                continue;
            }
            const u32 child = children[top.m_uNext++];
            for (u32 c = first[child]; c < first[child + 1]; ++c)
                m_vHierarchyOrder.Append(children[c]);
            stack.Append(Frame{child, first[child]});
        }
    }
    for (const qCBone& bone : m_vBones)
        m_vParents.Append(bone.m_uParent);
}

void qCSkeleton::ComputeBox()
{
    if (m_vBones.IsEmpty())
    {
        m_oBox = qCBox3();
        return;
    }
    m_oBox = qCBox3::Empty;
    for (const qCBone& bone : m_vBones)
        m_oBox.ExtendByPoint(bone.m_mModelBind.GetTranslation());
}

bool qCSkeleton::HasValidHierarchy() const
{
    const u32 n = m_vBones.GetCount();
    // 0 unseen, 1 on the walk being made, 2 known to reach a root.
    qCTVector<u8> state;
    state.Resize(n);
    for (u32 i = 0; i < n; ++i)
        state[i] = 0;
    for (u32 i = 0; i < n; ++i)
    {
        u32 b = i;
        while (state[b] == 0)
        {
            state[b] = 1;
            const u32 p = m_vBones[b].m_uParent;
            if (p == qCBone::kNoParent)
                break;
            if (p >= n || state[p] == 1)
                return false;
            b = p;
        }
        // Everything walked from i reaches a root.
        for (u32 c = i; state[c] == 1; c = m_vBones[c].m_uParent)
        {
            state[c] = 2;
            if (m_vBones[c].m_uParent == qCBone::kNoParent)
                break;
        }
    }
    return true;
}

void qCSkeleton::InitWorldPose(qSWorldPose& out) const
{
    out.m_vMatrices.Resize(m_vBones.GetCount());
    for (u32 i = 0; i < m_vBones.GetCount(); ++i)
        out.m_vMatrices[i] = m_vBones[i].m_mModelBind;
}

namespace
{
// The part after the first ':' (empty when ':' ends the name).
qCTStringRef<> AfterFirstColon(const qCTStringRef<>& name)
{
    const i32 at = name.IndexOf(':');
    if (at < 0)
        return name;
    return qCTStringRef<>(name.GetData() + at + 1, name.GetLength() - u32(at) - 1);
}
} // namespace

bool qSSkinBoneMap::Build(const qCTVector<qCTString<>>& meshBoneNames, const qCSkeleton& skeleton)
{
    m_vSkeletonBoneOfMeshBone.Clear();
    m_vMeshBoneOfSkeletonBone.Clear();
    const u32 n = skeleton.GetBoneCount();
    m_vMeshBoneOfSkeletonBone.Resize(n);
    for (u32 i = 0; i < n; ++i)
        m_vMeshBoneOfSkeletonBone[i] = kUnset;
    bool all = true;
    for (u32 i = 0; i < meshBoneNames.GetCount(); ++i)
    {
        m_vSkeletonBoneOfMeshBone.Append(kUnset);
        const qCTStringRef<> wanted = AfterFirstColon(qCTStringRef<>(meshBoneNames[i]));
        bool found = false;
        for (u32 k = 0; k < n && !found; ++k)
        {
            const u32 b = (i + k) % n;
            if (AfterFirstColon(qCTStringRef<>(skeleton.m_vBones[b].m_sSkinName)) == wanted)
            {
                m_vSkeletonBoneOfMeshBone[i] = b;
                m_vMeshBoneOfSkeletonBone[b] = i;
                found = true;
            }
        }
        all = all && found;
    }
    return all;
}
