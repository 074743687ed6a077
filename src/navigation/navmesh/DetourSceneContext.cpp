/*
 * Ties the navigation world's rebuild work to the life of a scene. Attaching puts one step into
 * the scene's scaled steps, detaching takes it out, and each run of that step collects a finished
 * rebuild before starting the next. The started flag carries the state between runs: it is false
 * for the first step after a stop and true from then on.
 */
#include "navigation/navmesh/DetourSceneContext.h"

#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "maths/DebugDrawFlags.h"

Q_META_CLASS_REGISTER(qCDetourSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
// An id that is already registered keeps its first label and icon, so further scenes can attach
// without registering it twice.
void RegisterOnce(qIDebugDrawFlags& flags, u32 id, const qCTStringRef<qChar>& label, const qCTStringRef<qChar>& icon)
{
    if (!flags.IsFlagRegistered(id))
        flags.RegisterFlag(id, label, icon);
}
} // namespace

qCDetourSceneContext* FindDetourSceneContext(const qIGameScene* scene)
{
    return FindSceneContextOfKind<qCDetourSceneContext>(scene);
}

qCDetourSceneContext* FindDetourSceneContextOfSameType(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCDetourSceneContext>(scene);
}

qCDetourSceneContext::qCDetourSceneContext()
{
    m_oEnvironmentStep.BindMember<&qCDetourSceneContext::UpdateEnvironment>(this);
}

void qCDetourSceneContext::Check(u32 pass, qCCheckReport& report)
{
    m_oWorld.CheckAreaMarks(pass, report);
}

void qCDetourSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance())
    {
        RegisterOnce(*flags, kEnvironmentFlagId, "Path finding environment"_qs,
                     "Editor\\Icon\\icon_pathfind_mesh_64.png"_qs);
        RegisterOnce(*flags, kPathFindersFlagId, "Path finders"_qs, "Editor\\Icon\\icon_pathfind_64.png"_qs);
    }
    m_oEnvironmentStep.SetPriority(kStepPriority);
    if (scene)
        scene->GetScaledSteps().AddStep(&m_oEnvironmentStep);
}

void qCDetourSceneContext::Detach(qIGameScene* scene)
{
    // The step is a member of this object, so the scheduler must let go of it before the context
    // can be destroyed.
    if (scene)
        scene->GetScaledSteps().UnlinkStep(&m_oEnvironmentStep);
    qIGameSceneContext::Detach(scene);
}

void qCDetourSceneContext::OnSceneStop()
{
    m_bStarted = false;
    m_oWorld.DiscardRebuild();
}

void qCDetourSceneContext::UpdateEnvironment(const qSTime&)
{
    m_oWorld.CollectRebuild();
    m_oWorld.StartRebuild(m_bStarted);
    m_bStarted = true;
}
