// The graphic object of skinned geometry: it draws with the bone matrices of its current pose (its
// own default pose while it points to none) and runs its animation tree once per frame in its
// scene graph's local steps, before the trails. The animation tree itself comes with the
// animation system; until then the step only counts its runs.
#pragma once

#include "app/Scheduler.h"
#include "render/scenegraph/Graphic3dObject.h"

class qCAnimGraphic3dObject : public qCGraphic3dObject
{
    Q_META_CLASS(qCAnimGraphic3dObject, 0x1600)

public:
    static constexpr i32 kAnimTreePriority = 2000;
    static qSArrayScheduleStepKey GetAnimTreeStepKey() { return {kAnimTreePriority, kTypeId, false, 1}; }

    qCAnimGraphic3dObject() = default;
    ~qCAnimGraphic3dObject() override;

    void Render(qIRenderCollector& collector) override;
    void OnEnterSceneGraph(qCSceneGraph* graph) override;
    void OnLeaveSceneGraph() override;

    // From the current pose, or the default pose while it points to none.
    bool GetPoseBoneMatrix(i32 bone, qCMatrix4& out) const override;

    void _UpdateInternalAnimTree(const qSTime& time);
    u32 GetAnimTreeRuns() const { return m_uAnimTreeRuns; }

    // The skeleton (not owned) and the pose drawn: three rows of four floats per bone.
    const void* m_pSkeleton = nullptr;
    const qCTVector<qCMatrix4>* m_pCurrentPose = nullptr;
    qCTVector<qCMatrix4> m_vDefaultPose;

private:
    qCSceneGraph* m_pStepGraph = nullptr;
    u32 m_uAnimTreeRuns = 0;
};
