#include "animation/AnimGraphic3dObject.h"

#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qCAnimGraphic3dObject, qCGraphic3dObject, MetaClassOption_NoCopy, nullptr)

namespace
{
using AnimTreeStep = qCTArrayScheduleStep<qCAnimGraphic3dObject, &qCAnimGraphic3dObject::_UpdateInternalAnimTree>;
}

qCAnimGraphic3dObject::~qCAnimGraphic3dObject()
{
    // Detached first by its owner or node; a step entry must never outlive the object.
    if (m_pStepGraph)
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kAnimTreePriority, kTypeId});
}

void qCAnimGraphic3dObject::OnEnterSceneGraph(qCSceneGraph* graph)
{
    qCGraphic3dObject::OnEnterSceneGraph(graph);
    if (!m_pStepGraph)
    {
        graph->GetLocalSteps().AddToArrayStep<AnimTreeStep>(this, GetAnimTreeStepKey());
        m_pStepGraph = graph;
    }
}

void qCAnimGraphic3dObject::OnLeaveSceneGraph()
{
    if (m_pStepGraph)
    {
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kAnimTreePriority, kTypeId});
        m_pStepGraph = nullptr;
    }
    qCGraphic3dObject::OnLeaveSceneGraph();
}

void qCAnimGraphic3dObject::_UpdateInternalAnimTree(const qSTime&)
{
    ++m_uAnimTreeRuns;
}

void qCAnimGraphic3dObject::Render(qIRenderCollector& collector)
{
    const qCTVector<qCMatrix4>& pose = m_pCurrentPose ? *m_pCurrentPose : m_vDefaultPose;
    if (pose.IsEmpty())
    {
        qCGraphic3dObject::Render(collector);
        return;
    }
    qCGraphic3dObject::Render(collector, this, pose.GetData(), nullptr);
}

bool qCAnimGraphic3dObject::GetPoseBoneMatrix(i32 bone, qCMatrix4& out) const
{
    const qCTVector<qCMatrix4>& pose = m_pCurrentPose ? *m_pCurrentPose : m_vDefaultPose;
    if (bone < 0 || u32(bone) >= pose.GetCount())
        return false;
    out = pose[u32(bone)];
    return true;
}
