/*
 * Keeps a scene's occluder quadtree up to date through a step on the scene's scaled steps, and
 * passes occluder changes on to listeners. Attach binds and adds that step and Detach unlinks it;
 * in between, UpdateOccluders runs from it. The bounds are held both in m_oBounds and in the
 * quadtree, so they are set together.
 */
#include "entity/LosSceneContext.h"

#include "game_framework/GameScene.h"
#include "maths/DebugDrawFlags.h"
#include "meta/MetaClass.h"

namespace
{
void FillLosSceneContext(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Line of sight scene context"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCLosSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillLosSceneContext)

qCLosSceneContext::qCLosSceneContext()
{
    m_oOccluders.SetBounds(m_oBounds);
}

void qCLosSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    qIDebugDrawFlags::RegisterOnce(kDebugDrawFlagId, "Line Of Sight"_qs, "Editor\\Icon\\16-eye-opened.png"_qs);
    m_oStep.SetPriority(kStepPriority);
    m_oStep.BindMember<&qCLosSceneContext::UpdateOccluders>(this);
    scene->GetScaledSteps().AddStep(&m_oStep);
}

void qCLosSceneContext::Detach(qIGameScene* scene)
{
    if (GetScene() != scene)
        return;
    scene->GetScaledSteps().UnlinkStep(&m_oStep);
    qIGameSceneContext::Detach(scene);
}

void qCLosSceneContext::SetBounds(const qCVec4& rect)
{
    // The rectangle's third and fourth components are the far x and z: (-50, -20, 50, 80) becomes
    // x -50 to 50, y -1 to 1, z -20 to 80.
    m_oBounds = qCBox3(rect.m_fX, -1.0f, rect.m_fY, rect.m_fZ, 1.0f, rect.m_fW);
    m_oOccluders.SetBounds(m_oBounds);
}

void qCLosSceneContext::AddOccluderListener(void* context, OccluderListener listener)
{
    if (listener)
        m_vListeners.Append(OccluderListenerEntry{context, listener});
}

void qCLosSceneContext::RemoveOccluderListener(void* context, OccluderListener listener)
{
    // Context and function must both match, and one entry goes per call: a pair added twice must
    // be removed twice.
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        if (m_vListeners[i].m_pContext == context && m_vListeners[i].m_pfnCall == listener)
        {
            m_vListeners.RemoveAt(i);
            return;
        }
}

void qCLosSceneContext::NotifyOccluderChanged(qC2dEdgeMeshInstance* occluder)
{
    // A listener may leave while told.
    const qCTVector<OccluderListenerEntry> listeners = m_vListeners;
    // A listener removed during this round is still called from the copy, so its context must
    // outlive the round; one added now waits for the next change.
    for (const OccluderListenerEntry& entry : listeners)
        entry.m_pfnCall(entry.m_pContext, occluder);
}

void qCLosSceneContext::UpdateOccluders(const qSTime&)
{
    m_oOccluders.Update();
}

qCLosSceneContext* FindLosSceneContext(const qIGameScene* scene)
{
    return FindSceneContextOfKind<qCLosSceneContext>(scene);
}
