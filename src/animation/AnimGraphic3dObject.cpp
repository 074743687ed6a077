/*
 * Keeps a skinned object's world pose, bone maps and local box up to date and hands them to
 * drawing. Entering a scene graph puts the object in the graph's local steps; a run then advances
 * the tree, turns its output into world matrices and refits the box, unless an external pose is
 * set. Drawing, bone queries and the box all read the pose through GetCurrentWorldPose, so they
 * follow the same source. A geometry with a skeleton has to be set before the tree's output can
 * show, because matrices are built only with a skeleton.
 */
#include "animation/AnimGraphic3dObject.h"

#include "animation/Pose.h"
#include "partitioning/TriangleMesh.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "render/scenegraph/SceneGraph.h"

#include <cfloat>

Q_META_CLASS_REGISTER(qCAnimGraphic3dObject, qCGraphic3dObject, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { meta->SetLabel("Anim 3d object"_qs); })

namespace
{
using AnimTreeStep = qCTArrayScheduleStep<qCAnimGraphic3dObject, &qCAnimGraphic3dObject::_UpdateInternalAnimTree>;

// A box is invalid when its minimum lies above its maximum on some axis. A single point passes; a
// NaN corner fails, because a comparison with NaN is false.
bool IsValidBox(const qCBox3& b)
{
    return b.m_v3Min.m_fX <= b.m_v3Max.m_fX && b.m_v3Min.m_fY <= b.m_v3Max.m_fY && b.m_v3Min.m_fZ <= b.m_v3Max.m_fZ;
}

f32 ClampToFloat(f32 v)
{
    return v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : v);
}
} // namespace

qCAnimGraphic3dObject::~qCAnimGraphic3dObject()
{
    // Detached first by its owner or node; a step entry must never outlive the object.
    Unregister();
}

void qCAnimGraphic3dObject::Register()
{
    // Without a graph this does nothing; entering one registers the object then.
    if (m_bRegistered || !m_pStepGraph)
        return;
    m_pStepGraph->GetLocalSteps().AddToArrayStep<AnimTreeStep>(this, GetAnimTreeStepKey());
    m_bRegistered = true;
}

void qCAnimGraphic3dObject::Unregister()
{
    if (!m_bRegistered)
        return;
    if (m_pStepGraph)
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kAnimTreePriority, kTypeId});
    m_bRegistered = false;
}

void qCAnimGraphic3dObject::OnEnterSceneGraph(qCSceneGraph* graph)
{
    qCGraphic3dObject::OnEnterSceneGraph(graph);
    if (!m_bRegistered)
    {
        m_pStepGraph = graph;
        Register();
    }
}

void qCAnimGraphic3dObject::OnLeaveSceneGraph()
{
    // Unregister needs the graph pointer to remove the step entry, so it runs before the pointer
    // is cleared.
    Unregister();
    m_pStepGraph = nullptr;
    qCGraphic3dObject::OnLeaveSceneGraph();
}

void qCAnimGraphic3dObject::TakeExternalPose(const qSLocalPose& local, qSWorldPose& storage)
{
    if (!m_pSkeleton)
        return;
    ComputeBoneWorldMatrices(local, storage, *m_pSkeleton);
    // Only the address is kept, so storage must live until another pose or null is set.
    SetExternalWorldPose(&storage);
}

void qCAnimGraphic3dObject::SetExternalWorldPose(const qSWorldPose* pose)
{
    m_pExternalWorldPose = pose;
    // This happens for null too, so going back to a running tree takes two calls: null here, then
    // UseInternalTree, which does not clear the pointer itself.
    Unregister();
    UpdateLocalBoxFromGeometry();
}

void qCAnimGraphic3dObject::UseInternalTree()
{
    Register();
    UpdateLocalBoxFromGeometry();
}

void qCAnimGraphic3dObject::PlayAnimation(const qCAnimationPtr& animation, f32 blendTime, bool loop)
{
    const qSAnimPlayRequest request(loop, qSRootMotion::None, 0.0f, 1.0f, qSAnimPlayRequest::kNoEvent);
    m_oAnimTree.Play(qSAnimPlayRequest(request, animation), blendTime);
}

void qCAnimGraphic3dObject::PlayAnimationNow(const qCAnimationPtr& animation)
{
    PlayAnimation(animation, 0.0f, true);
}

qCMatrix4 qCAnimGraphic3dObject::GetRootBoneMatrix() const
{
    const qSWorldPose& pose = GetCurrentWorldPose();
    const i32 root = m_pSkeleton ? m_pSkeleton->GetRootBoneIndex() : -1;
    // An external pose can hold fewer matrices than the skeleton has bones, so the index is
    // checked against the pose.
    if (root < 0 || u32(root) >= pose.m_vMatrices.GetCount())
        return qCMatrix4::Identity;
    return pose.m_vMatrices[u32(root)];
}

qCMatrix4 qCAnimGraphic3dObject::GetWorldMatrix() const
{
    const qI3dGraphNode* node = GetNode();
    return node ? node->GetWorldMatrix() : qCMatrix4::Identity;
}

i32 qCAnimGraphic3dObject::FindPoseBone(const qCTStringRef<>& name, const qIGoBoneSource** source) const
{
    const i32 bone = m_pSkeleton ? m_pSkeleton->FindBoneIndex(name) : -1;
    if (bone < 0 || u32(bone) >= GetBoneCount())
        return -1;
    if (source)
        *source = this;
    return bone;
}

void qCAnimGraphic3dObject::SetGeometry(const qCGeometryPtr& geometry)
{
    if (!geometry)
        return;
    qCGraphic3dObject::SetGeometry(geometry);
    // The tree gets its skeleton together with the object, so both work on the same bones.
    if (!m_pSkeleton)
    {
        m_pSkeleton = geometry->m_pSkeleton;
        m_oAnimTree.SetSkeleton(m_pSkeleton);
        if (m_pSkeleton)
            m_pSkeleton->InitWorldPose(m_oWorldPose);
    }
    if (!m_pSkeleton)
        return;
    const qCTVector<qCMeshPtr>& parts = geometry->m_vMeshes;
    // A geometry without parts keeps the old maps, but its margin (none) still counts.
    if (!parts.IsEmpty())
    {
        m_vBoneMaps.Clear();
        m_vBoneMaps.Resize(parts.GetCount());
    }
    f32 margin = 0.0f;
    // A part without a mesh still gets a map, built from no names, so that map i belongs to part
    // i.
    static const qCTVector<qCTString<>> s_NoNames;
    for (u32 i = 0; i < parts.GetCount(); ++i)
    {
        const qCMeshBuffer* buffer = parts[i] ? parts[i]->m_pMeshBuffer.Get() : nullptr;
        const qCTVector<qSTriangleMesh*>* meshes = buffer ? &buffer->m_oMeshSet.m_vMeshes : nullptr;
        const qSTriangleMesh* first = meshes && !meshes->IsEmpty() ? (*meshes)[0] : nullptr;
        // A part naming bones the skeleton lacks keeps an incomplete map; nothing is reported.
        m_vBoneMaps[i].Build(first ? first->m_vNames : s_NoNames, *m_pSkeleton);
        // The largest value of the parts wins: 0.2, 0.5 and 0.3 give 0.5. Starting from 0 keeps
        // negative ones out.
        if (buffer && buffer->m_fAux > margin)
            margin = buffer->m_fAux;
    }
    m_fBoundsMargin = margin;
}

void qCAnimGraphic3dObject::ClearGeometry()
{
    qCGraphic3dObject::ClearGeometry();
    if (m_pSkeleton)
    {
        m_fBoundsMargin = 0.0f;
        m_pSkeleton = qCSkeletonPtr();
    }
}

void qCAnimGraphic3dObject::UpdateLocalBoxFromGeometry()
{
    const qCBox3& pose = GetCurrentWorldPose().m_oBox;
    qCBox3 box = qCBox3::Empty;
    // The margin widens the pose's box on each side: 0 to 2 with a margin of 0.5 becomes -0.5 to
    // 2.5.
    if (m_fBoundsMargin > 0.0f)
    {
        const qCVec3 m(m_fBoundsMargin, m_fBoundsMargin, m_fBoundsMargin);
        box = qCBox3(pose.m_v3Min - m, pose.m_v3Max + m);
    }
    else if (IsValidBox(pose) && m_pGeometry)
    {
        const qCBox3& g = m_pGeometry->m_oBounds;
        const qCVec3 size = g.m_v3Max - g.m_v3Min;
        // s becomes the longest edge of the geometry's box. For geometry from (-1, 0, -1) to (1,
        // 4, 1), s is 4 and the centre c is (0, 2, 0), so a pose spanning 0 to 3 in Y gives 0 - 4
        // + 2 = -2 up to 3 + 4 + 2 = 9.
        f32 s = size.m_fX > size.m_fY ? size.m_fX : size.m_fY;
        s = size.m_fZ > s ? size.m_fZ : s;
        const qCVec3 c = (g.m_v3Min + g.m_v3Max) * 0.5f;
        box.m_v3Min = qCVec3(ClampToFloat(pose.m_v3Min.m_fX - s + c.m_fX), ClampToFloat(pose.m_v3Min.m_fY - s + c.m_fY),
                             ClampToFloat(pose.m_v3Min.m_fZ - s + c.m_fZ));
        box.m_v3Max = qCVec3(ClampToFloat(pose.m_v3Max.m_fX + s + c.m_fX), ClampToFloat(pose.m_v3Max.m_fY + s + c.m_fY),
                             ClampToFloat(pose.m_v3Max.m_fZ + s + c.m_fZ));
    }
    else if (!IsValidBox(pose) && m_pGeometry)
        box = m_pGeometry->m_oBounds;
    // With neither a margin nor a geometry the box is still Empty here.
    SetLocalBox(box);
}

void qCAnimGraphic3dObject::_UpdateInternalAnimTree(const qSTime& time)
{
    ++m_uAnimTreeRuns;
    if (!(time.m_fElapsed > 0.0f))
        return;
    // Entering a graph registers the object even while an external pose is set; the tree then
    // stands still and only the box follows the pose.
    if (m_pExternalWorldPose)
    {
        UpdateLocalBoxFromGeometry();
        return;
    }
    if (!m_oAnimTree.GetCurrentAnimation())
    {
        if (m_pSkeleton)
            m_pSkeleton->InitWorldPose(m_oWorldPose);
        return;
    }
    i32 wraps = 0;
    // Advance comes first in the condition, so the tree is advanced even without a node or
    // skeleton and only the matrices are skipped. The wrap count is not used here.
    if (m_oAnimTree.Advance(time, wraps) && GetNode() && m_pSkeleton)
    {
        ComputeBoneWorldMatrices(m_oAnimTree.GetOutput(), m_oWorldPose, *m_pSkeleton);
        UpdateLocalBoxFromGeometry();
    }
}

void qCAnimGraphic3dObject::Render(qIRenderCollector& collector)
{
    // Each part's record carries the pose, its bone map (one map per part, in part order, as the
    // base steps through them) and the skeleton.
    static_assert(sizeof(qSSkinBoneMap) == 48, "the base steps 48 bytes per part");
    // The base takes one map per part, so an array of another length would pair parts with wrong
    // maps or be read past its end. Counts can differ because a geometry without parts leaves the
    // older maps in place.
    const bool mapsMatch = m_pGeometry && m_vBoneMaps.GetCount() == m_pGeometry->m_vMeshes.GetCount();
    qCGraphic3dObject::Render(collector, &GetCurrentWorldPose(), mapsMatch ? m_vBoneMaps.GetData() : nullptr,
                              m_pSkeleton.Get());
}

bool qCAnimGraphic3dObject::GetPoseBoneMatrix(i32 bone, qCMatrix4& out) const
{
    const qCTVector<qCMatrix4>& pose = GetCurrentWorldPose().m_vMatrices;
    if (bone < 0 || u32(bone) >= pose.GetCount())
        return false;
    out = pose[u32(bone)];
    return true;
}
