// The occluders of one game scene: quad occluder objects and entity occluder components link their
// render occluder records into this context's list, and the occlusion cullers of the scene's
// pipelines read it every frame.
#pragma once

#include "game_framework/SceneContext.h"
#include "render/pipeline/culling/OcclusionCuller.h"

class qCOcclusionSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCOcclusionSceneContext, 0x0BE736D0u)

public:
    static constexpr u32 kDebugDrawFlag = 0x14E2D88Eu;

    qCOcclusionSceneContext() = default;
    // Occluders still linked leave the list (their records stay with their owners).
    ~qCOcclusionSceneContext() override = default;

    // Publishes this context on the scene and registers the "Occluders" debug-draw flag.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    qSRenderOccluderList& GetOccluderList() { return m_oOccluders; }
    const qSRenderOccluderList& GetOccluderList() const { return m_oOccluders; }
    void Link(qSRenderOccluder& occluder) { m_oOccluders.Link(occluder); }
    void Unlink(qSRenderOccluder& occluder) { m_oOccluders.Unlink(occluder); }

    // The scene's context, found by exact class; null for a null scene or none.
    static qCOcclusionSceneContext* Find(const qIGameScene* scene);
    // What a pipeline's occlusion cullers read for scene: its context's list, or null.
    static const qSRenderOccluderList* FindOccluderList(const qIGameScene* scene);

private:
    qSRenderOccluderList m_oOccluders;
};
