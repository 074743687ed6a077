/*
 * Ties one Bullet world to a game scene: forwards debug drawing to it, empties it on destruction,
 * registers the context class and looks up a scene's context by type.
 */
#include "physics/BulletSceneContext.h"

#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "meta/MetaClass.h"

qCBulletSceneContext::~qCBulletSceneContext()
{
    // Runs before m_oWorld's own destructor, while the world is still complete.
    m_oWorld.DestroyRemainingObjects();
}

void qCBulletSceneContext::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context)
{
    m_oWorld.DebugDraw(renderer, context.m_oDrawParams);
}

namespace
{
void FillContextClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("Bullet scene context"));
}
} // namespace

Q_META_CLASS_REGISTER(qCBulletSceneContext, qIPhysicSceneContext, MetaClassOption_NoCopy, &FillContextClass)

qCBulletSceneContext* qCBulletSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCBulletSceneContext>(scene);
}
