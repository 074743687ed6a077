/*
 * Stores a bone hierarchy with its bind pose, checks it on reading, and serves name lookup, debug
 * drawing and vertex skinning from it. Bones refer to their parent by index into m_vBones and
 * reach it through m_pOwner, so the owner must be set before any walk up the chain. The hierarchy
 * order, parent table and box are derived data: Serialize rebuilds or reads them on loading, while
 * bones added in code need Finalize once their parents and model binds are set. Skinning joins a
 * world pose, the inverse binds and a qSSkinBoneMap built beforehand from the mesh's bone names.
 */
#include "render/Skeleton.h"

#include <cmath>

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "meta/Serializable.h"
#include "maths/ImRenderer.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"
#include "resources/ResourceDatabase.h"

namespace
{
// The version registered here is the one that Serialize compares on reading. A new stored field
// needs a higher minor version and a check like the one for m_bScaleCompensate, or older data
// would be read out of step.
void FillBone(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCBone::kVersionMajor, qCBone::kVersionMinor);
}

void FillSkeleton(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Skeleton"_qs);
    metaClass->SetVersion(qCSkeleton::kVersionMajor, qCSkeleton::kVersionMinor);
    metaClass->AddFileFilter("*.skel.ot"_qs);
}

qCTLibrary<qCSkeleton> gSkeletonLibrary;

// The sixteen floats go in GetData order, which is therefore part of the stored format. A failure
// stops at once and leaves the values read so far in m.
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

// The new skeleton is filled with AddBone, then completed by Finalize.
qCSkeletonPtr CreateDynamicSkeleton()
{
    qCSkeletonPtr skeleton;
    GetSkeletonLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, skeleton);
    return skeleton;
}

// ---- qCBone

bool qCBone::Serialize(qISerializer& s)
{
    // Saving uses the current layout; reading follows the version recorded in the stream, so data
    // of minor version 0 skips the flag and leaves m_bScaleCompensate as it was.
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeString(m_sName, nullptr) || !s.SerializeString(m_sSkinName, nullptr) ||
        !SerializeMatrix(s, m_mInverseBind) || !SerializeMatrix(s, m_mModelBind) || !SerializeMatrix(s, m_mLocalBind) ||
        !s.SerializeUInt(m_uParent, nullptr))
        return false;
    if (version >= 1 && !s.SerializeBool(m_bScaleCompensate, nullptr))
        return false;
    // The short name offset and the decomposed transform are not stored, so they are derived again
    // from the name and matrix just read.
    if (!s.IsSaving())
    {
        UpdateShortName();
        m_oLocalBindTransform.SetFromMatrix(m_mLocalBind);
    }
    return true;
}

// The result points into the owner's bone vector, so it must not be kept while bones are added or
// cleared.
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
    // The walk starts at the parent, so in a valid hierarchy a bone does not count as its own
    // descendant.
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
    // The test is on the determinant, which shrinks with the cube of a uniform scale: a scale of
    // 0.0005 gives 1.25e-10 and already counts as having no inverse.
    if (std::fabs(det) <= 1e-9f)
        m_mInverseBind = m_mModelBind;
    else
        m_mInverseBind.SetInverse(m_mModelBind, det);
}

// Reads only model binds, so bones can be processed in any order once those are set. With
// unrotated, unscaled bones, a parent at x = 2 and this bone at x = 5 give a local x of 3.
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

// Multiplies the local binds of the ancestors instead of using their model binds, so it does not
// matter whether the parents were computed first. The inverse bind is left alone and needs
// ComputeInverseBind afterwards.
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
    // In "rig:arm:hand" the last ':' is at 7, so the offset is 8 and the short name "hand".
    // Without a ':' the index is -1 and the offset 0, which keeps the whole name.
    m_uShortNameOffset = u32(m_sName.LastIndexOf(':') + 1);
}

qCTStringRef<> qCBone::GetShortName() const
{
    // m_sName can be assigned without SetName, leaving an old offset. Clamping keeps the view
    // inside the text: offset 8 on a name of 3 characters gives an empty short name.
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
    // A parent outside the skeleton would be read past the bones, and bones in a parent cycle
    // would be left out of every pose: such a file is refused with its name, not loaded broken.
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
        // Data of minor version 0 holds no box, so it is computed from the model binds.
        if (version < 1)
            ComputeBox();
        // The owner is not stored, and without it GetParent returns null for every bone.
        for (qCBone& bone : m_vBones)
            bone.m_pOwner = this;
        BuildHierarchy();
    }
    return true;
}

bool qCSkeleton::Load()
{
    qCTString<> path;
    GetReadPath(path);
    if (path.IsEmpty())
        return false;
    if (LoadObjectFromFile(this, path, false))
        return true;
    // A failed read can leave some bones behind, so the bones and both tables are emptied together
    // to keep their sizes in step.
    qLogError("Skeleton %s cannot be read; it stays empty", path.CStr());
    m_vBones.Clear();
    m_vHierarchyOrder.Clear();
    m_vParents.Clear();
    return false;
}

void qCSkeleton::Reset()
{
    m_vBones.Clear();
    m_vHierarchyOrder.Clear();
    m_vParents.Clear();
    m_oBox = qCBox3();
    qIResource::Reset();
}

// Linear search in which the first match wins. With bones "a:hand" and "b:hand", looking up "hand"
// returns 0 and "b:hand" returns 1.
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

// The hierarchy order, parent table and box do not include the new bone until Finalize runs. The
// returned reference points into m_vBones, so finish with it before adding another bone.
qCBone& qCSkeleton::AddBone(const qCTStringRef<>& name)
{
    qCBone& bone = *m_vBones.AppendDefault();
    bone.m_pOwner = this;
    bone.SetName(name);
    return bone;
}

// Sets the owners again, which also covers bones put into m_vBones without AddBone.
void qCSkeleton::Finalize()
{
    m_uModified = 0;
    for (qCBone& bone : m_vBones)
        bone.m_pOwner = this;
    BuildHierarchy();
    ComputeBox();
}

// With parents {none, 0, 0, 2, 1}, first becomes {0, 2, 3, 4, 4, 4} and children {1, 2, 4, 3},
// giving the order 0, 1, 2, 4, 3. A parent comes before its children, so one pass over the order
// can build on parent results.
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
    // Counts go one slot too high so that the running sum below turns first[b] into the start and
    // first[b + 1] into the end of b's range. Roots are not counted, since kNoParent is not below
    // n.
    for (const qCBone& bone : m_vBones)
        if (bone.m_uParent < n)
            ++first[bone.m_uParent + 1];
    for (u32 i = 0; i < n; ++i)
        first[i + 1] += first[i];
    children.Resize(first[n]);
    // Write positions are a separate copy because first must keep the range bounds for the
    // expansion below.
    qCTVector<u32> next;
    next.Resize(n);
    for (u32 i = 0; i < n; ++i)
        next[i] = first[i];
    // Going through the bones in ascending order keeps each group of children in bone order.
    for (u32 i = 0; i < n; ++i)
        if (const u32 p = m_vBones[i].m_uParent; p < n)
            children[next[p]++] = i;

    for (u32 i = 0; i < n; ++i)
        if (m_vBones[i].IsRoot())
            m_vHierarchyOrder.Append(i);
    // Taken now because the same vector grows with children below, and those must not be expanded
    // as roots.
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
            // This reference is invalid once the stack grows, so the child is read and m_uNext
            // advanced before the Append at the end of the loop.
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
    // Copied as stored, so roots hold kNoParent here as well.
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
    // The empty box is inverted, so the first point sets both of its corners. Without bones it
    // would stay inverted, hence the early return above.
    m_oBox = qCBox3::Empty;
    for (const qCBone& bone : m_vBones)
        m_oBox.ExtendByPoint(bone.m_mModelBind.GetTranslation());
}

// Follows parents upward and marks the path. With parents {1, 2, none}, the walk from 0 settles
// all three bones and the later ones are skipped; with {1, 0} it comes back to 0 while that is
// still marked 1, which is a cycle. No bone is walked twice, so long chains stay cheap.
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
            // The range test has to come first, because state[p] is only valid for p below n. A
            // bone that is its own parent fails here too, being already marked 1.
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

// Fills only the matrices; the root motion and box of out keep their values.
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
    // Cuts at the first ':', unlike GetShortName, which cuts at the last: "a:b:c" gives "b:c" here
    // and "c" there.
    const i32 at = name.IndexOf(':');
    if (at < 0)
        return name;
    return qCTStringRef<>(name.GetData() + at + 1, name.GetLength() - u32(at) - 1);
}
} // namespace

// Both tables are rebuilt from nothing, so a map can be reused for another mesh or skeleton. An
// empty list of mesh bones returns true.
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
            // The search starts at the mesh bone's own index and wraps, so lists in the same order
            // match at the first comparison. With 3 skeleton bones, mesh bone 2 tries 2, 0, 1.
            // Among equal skin names, the first one met this way wins.
            const u32 b = (i + k) % n;
            if (AfterFirstColon(qCTStringRef<>(skeleton.m_vBones[b].m_sSkinName)) == wanted)
            {
                m_vSkeletonBoneOfMeshBone[i] = b;
                // When several mesh bones match the same skeleton bone, the last of them stays in
                // this reverse table.
                m_vMeshBoneOfSkeletonBone[b] = i;
                found = true;
            }
        }
        all = all && found;
    }
    return all;
}

// ---- Tool operations

namespace
{
constexpr f32 kAxisLength = 0.1f;
constexpr f32 kNameSize = 1.0f;

// The line from the parent's position (the origin for a root) to the bone's, its axes and name.
void DrawBone(qCImRenderer& renderer, const qCBone& bone, const qCMatrix4& world, const qCVec3& parentPosition,
              const qCMatrix4& m, const qSImDrawParams& params)
{
    // Both positions are in the skeleton's space, so m is applied to each before drawing.
    const qCVec3 position = m.TransformPoint(world.GetTranslation());
    const qCVec3 from = m.TransformPoint(parentPosition);
    renderer.DrawLine(from, position, params);
    qCMatrix4 axes;
    axes.SetProduct(m, world);
    renderer.DrawAxes(axes, kAxisLength, 0.0f, params);
    renderer.DrawText3d(bone.m_sName, (from + position) * 0.5f, kNameSize, params);
}
} // namespace

void qCSkeleton::DrawBindPose(qCImRenderer& renderer, const qCMatrix4& m, const qCColor& colour) const
{
    DrawBindPose(renderer, m, qSImDrawParams(qSImDrawParams::GetDefault(), colour));
}

void qCSkeleton::DrawBindPose(qCImRenderer& renderer, const qCMatrix4& m, const qSImDrawParams& params) const
{
    for (const qCBone& bone : m_vBones)
    {
        // False for a root as well, since kNoParent is never below the bone count; the line then
        // starts at the origin.
        const bool parent = bone.m_uParent < m_vBones.GetCount();
        const qCVec3 from = parent ? m_vBones[bone.m_uParent].m_mModelBind.GetTranslation() : qCVec3(0.0f, 0.0f, 0.0f);
        DrawBone(renderer, bone, bone.m_mModelBind, from, m, params);
    }
}

void qCSkeleton::DrawWorldPose(qCImRenderer& renderer, const qCTVector<qCMatrix4>& matrices, const qCMatrix4& m,
                               const qCColor& colour) const
{
    const qSImDrawParams params(qSImDrawParams::GetDefault(), colour);
    // Bones without a matrix, or matrices without a bone, are ignored.
    const u32 n = matrices.GetCount() < m_vBones.GetCount() ? matrices.GetCount() : m_vBones.GetCount();
    for (u32 i = 0; i < n; ++i)
    {
        const qCBone& bone = m_vBones[i];
        // The parent is checked against the matrices because that is the array indexed below. With
        // 2 matrices, a bone whose parent is 2 ends the drawing, and later bones are not drawn
        // either.
        if (!bone.IsRoot() && bone.m_uParent >= matrices.GetCount())
            return;
        const qCVec3 from = bone.IsRoot() ? qCVec3(0.0f, 0.0f, 0.0f) : matrices[bone.m_uParent].GetTranslation();
        DrawBone(renderer, bone, matrices[i], from, m, params);
    }
}

// Lines are added to what out already holds. With parents {none, 0, 0, 1} and indent "-", bones
// come out as 0, -1, --3, -2. Each listed bone scans all bones for children, so the cost grows
// with the square of the count.
void qCSkeleton::ListBoneTree(qCTVector<qCTString<>>& out, const qCTStringRef<>& indent) const
{
    // An explicit stack: a long chain of bones must not exhaust the call stack. Each entry is a
    // bone and its depth; children are pushed in reverse so they come out in bone order.
    struct qSEntry
    {
        u32 m_uBone;
        u32 m_uDepth;
    };
    const u32 n = m_vBones.GetCount();
    qCTVector<qSEntry> stack;
    for (u32 root = 0; root < n; ++root)
    {
        if (!m_vBones[root].IsRoot())
            continue;
        stack.Append({root, 0});
        while (!stack.IsEmpty())
        {
            // Copied, not referenced, because the entry is removed from the stack before its bone
            // and depth are used.
            const qSEntry entry = stack[stack.GetCount() - 1];
            stack.Resize(stack.GetCount() - 1);
            qCTString<> line;
            for (u32 d = 0; d < entry.m_uDepth; ++d)
                line.Append(indent);
            line.Append(m_vBones[entry.m_uBone].m_sName);
            out.Append(line);
            // A bone that is its own parent is a root of nothing (and never reached).
            for (u32 child = n; child-- > 0;)
                if (m_vBones[child].m_uParent == entry.m_uBone && child != entry.m_uBone && entry.m_uDepth < n)
                    stack.Append({child, entry.m_uDepth + 1});
        }
    }
}

bool qCSkeleton::SkinVertices(const qSTriangleMesh& part, qCTVector<qSVertex>& out, const qSWorldPose& pose,
                              const qSSkinBoneMap& map) const
{
    const u32 vertexCount = part.m_vVertices.GetCount();
    out.Resize(vertexCount);
    // Copying whole vertices first keeps the fields that skinning does not write, and leaves
    // usable bind pose vertices when the layer is refused below.
    for (u32 v = 0; v < vertexCount; ++v)
        out[v] = part.m_vVertices[v];
    const qIVertexLayer* layer = part.FindVertexLayer(kVertexLayerSkinning);
    // The layer data is cast to qSSkinningWeights8 and indexed by vertex, so a different element
    // size or count would read the wrong memory.
    if (!layer || layer->GetElementSize() != sizeof(qSSkinningWeights8) || layer->GetCount() != vertexCount)
        return false;

    const u32 boneCount = pose.m_vMatrices.GetCount() < m_vBones.GetCount() ? pose.m_vMatrices.GetCount()
                                                                               : m_vBones.GetCount();
    qCTVector<qCMatrix4> skinning;
    skinning.Resize(boneCount);
    // The inverse bind takes a vertex from the bind pose into the bone's space, and the pose
    // matrix takes it back out. With the pose equal to the bind pose, an invertible bone gives the
    // identity and moves nothing.
    for (u32 b = 0; b < boneCount; ++b)
        skinning[b].SetProduct(pose.m_vMatrices[b], m_vBones[b].m_mInverseBind);

    const auto* weights = static_cast<const qSSkinningWeights8*>(layer->GetData());
    for (u32 v = 0; v < vertexCount; ++v)
    {
        const qSVertex& in = part.m_vVertices[v];
        qCVec3 position(0.0f, 0.0f, 0.0f);
        qCVec3 normal(0.0f, 0.0f, 0.0f);
        for (u32 k = 0; k < 4; ++k)
        {
            const f32 w = weights[v].m_afWeights[k];
            const u32 meshBone = weights[v].m_auBones[k];
            if (w == 0.0f || meshBone >= map.m_vSkeletonBoneOfMeshBone.GetCount())
                continue;
            const u32 bone = map.m_vSkeletonBoneOfMeshBone[meshBone];
            // This also catches mesh bones that the map left unset, since kUnset is never below
            // boneCount.
            if (bone >= boneCount)
                continue;
            // Weights are applied as stored: 0.75 on a bone that puts the vertex at x = 4 and 0.25
            // on one that puts it at x = 8 give x = 5. The normal goes through TransformDirection,
            // as bone translation must not shift it.
            position += skinning[bone].TransformPoint(in.m_v3Position) * w;
            normal += skinning[bone].TransformDirection(in.m_v3Normal) * w;
        }
        out[v].m_v3Position = position;
        out[v].m_v3Normal = normal;
    }
    return true;
}
