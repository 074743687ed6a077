#include "entity/EntityRenderSceneContext.h"

#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCEntityRenderSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

void qCEntityRenderSceneContext::RefreshAllShadows()
{
    if (!s_pRefreshShadows)
        return;
    for (qCEntityCpntShadowController* controller : m_vpShadowControllers)
        s_pRefreshShadows(controller);
}

qCEntityRenderSceneContext* GetRenderContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCEntityRenderSceneContext>(scene);
}
