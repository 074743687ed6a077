/*
 * Makes a scene's occluder list reachable through the scene itself: Attach stores the context's
 * pointer in the scene, Detach takes it out, and FindOccluderList follows it to the list. A scene
 * holds one such pointer, so the context attached last is the one read.
 */
#include "game_framework/OcclusionSceneContext.h"

#include "game_framework/GameScene.h"
#include "maths/DebugDrawFlags.h"
#include "meta/MetaClass.h"

namespace
{
void FillOcclusionSceneContext(qIMetaClass* meta)
{
    meta->SetLabel("Occlusion scene context"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCOcclusionSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillOcclusionSceneContext)

void qCOcclusionSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (scene)
        scene->SetOcclusionSceneContext(this);
    // A label read back from stored debug settings is kept.
    qIDebugDrawFlags::RegisterOnce(kDebugDrawFlag, "Occluders"_qs, "Editor\\Icon\\icon_occluder_32.png"_qs);
}

void qCOcclusionSceneContext::Detach(qIGameScene* scene)
{
    // Another context may have taken the slot since; clearing it unchecked would cut that one's
    // occluders off.
    if (scene && scene->GetOcclusionSceneContext() == this)
        scene->SetOcclusionSceneContext(nullptr);
    qIGameSceneContext::Detach(scene);
}

qCOcclusionSceneContext* qCOcclusionSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCOcclusionSceneContext>(scene);
}

const qSRenderOccluderList* qCOcclusionSceneContext::FindOccluderList(const qIGameScene* scene)
{
    const qCOcclusionSceneContext* context = scene ? scene->GetOcclusionSceneContext() : nullptr;
    return context ? &context->m_oOccluders : nullptr;
}
