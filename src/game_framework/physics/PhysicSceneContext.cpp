/*
 * Ties a physics world to a game scene while the context is attached. Attach publishes both in the
 * scene and links a scheduler step, the scene's scaled update then drives the world through that
 * step, and Detach takes it all back. The world is fetched through GetWorld on each call and not
 * stored here, so start, stop and step do nothing while there is none.
 */
#include "game_framework/physics/PhysicSceneContext.h"

#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/DebugDrawFlags.h"

void qIPhysicSceneContext::Attach(qIGameScene* scene)
{
    qIPhysicWorld* world = GetWorld();
    if (!world)
    {
        qLogError("Physic scene context: no physics world; the context is not attached to the scene");
        return;
    }
    qIGameSceneContext::Attach(scene);
    scene->SetPhysicSceneContext(this);
    scene->SetPhysicWorld(world);

    if (qCDebugDrawFlagsMgr* flags = qCDebugDrawFlagsMgr::GetInstance())
    {
        // A flag found without a label is registered again to receive its label and icon; a
        // labelled one is left as it is.
        const qCDebugDrawFlag* flag = flags->FindFlag(kTypeId);
        if (!flag || flag->m_sLabel.IsEmpty())
            flags->RegisterFlag(kTypeId, qCTStringRef<qChar>("Physic"), qCTStringRef<qChar>("Editor\\Icon\\icon_colmesh.png"));
    }

    m_oStep.SetPriority(kStepPriority);
    m_oStep.BindMember<&qIPhysicSceneContext::StepWorld>(this);
    scene->GetScaledSteps().AddStep(&m_oStep);
}

void qIPhysicSceneContext::Detach(qIGameScene* scene)
{
    if (GetScene() != scene)
        return;
    // The step was linked by address and calls back into this context, so it must be unlinked
    // before the context goes away.
    scene->GetScaledSteps().UnlinkStep(&m_oStep);
    scene->SetPhysicWorld(nullptr);
    scene->SetPhysicSceneContext(nullptr);
    qIGameSceneContext::Detach(scene);
}

void qIPhysicSceneContext::OnSceneStart()
{
    if (qIPhysicWorld* world = GetWorld())
        world->OnSceneStart();
}

void qIPhysicSceneContext::OnSceneStop()
{
    if (qIPhysicWorld* world = GetWorld())
        world->OnSceneStop();
}

void qIPhysicSceneContext::StepWorld(const qSTime& time)
{
    // The world decides whether it steps (its enabled flag, sub-steps).
    if (qIPhysicWorld* world = GetWorld())
        world->Step(&time.m_fElapsed);
}

qIPhysicWorld* FindPhysicWorld(const qIGameScene* scene)
{
    return scene ? scene->GetPhysicWorld() : nullptr;
}

namespace
{
void FillContextClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("Physic scene context"));
}
} // namespace

Q_META_CLASS_REGISTER(qIPhysicSceneContext, qIGameSceneContext, MetaClassOption_Abstract, &FillContextClass)
