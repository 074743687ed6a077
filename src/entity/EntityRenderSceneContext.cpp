/*
 * Has the shadows of a scene's registered controllers drawn again, either through an installed
 * function or by refreshing the cascades directly.
 */
#include "entity/EntityRenderSceneContext.h"

#include "entity/graphics/EntityCpntShadowController.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCEntityRenderSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

void qCEntityRenderSceneContext::RefreshAllShadows()
{
    // An installed function receives every entry, null ones included; the default skips null and
    // controllers that are not cascaded.
    for (qIEntityCpntShadowController* controller : m_vpShadowControllers)
        if (s_pRefreshShadows)
            s_pRefreshShadows(controller);
        else if (controller && controller->GetMetaClass()->IsKindOf(qCEntityCpntCascadedShadowController::s_pMetaClass))
            static_cast<qCEntityCpntCascadedShadowController*>(controller)->GetManager().RefreshAll();
}

qCEntityRenderSceneContext* GetRenderContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCEntityRenderSceneContext>(scene);
}
