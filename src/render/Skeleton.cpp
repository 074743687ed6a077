#include "render/Skeleton.h"

#include "kernel/serialize/Serializer.h"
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
        UpdateShortName();
    return true;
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
