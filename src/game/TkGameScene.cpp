#include "game/TkGameScene.h"

#include "entity/EntityRenderSceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkGameScene, qCGameScene, MetaClassOption_NoCopy, nullptr)

qCTkGameScene::qCTkGameScene()
{
    CreateContexts();
}

void qCTkGameScene::CreateContexts()
{
    CreateContext<qCGlobalEntityValueSceneContext>();
    CreateContext<qCEntityRenderSceneContext>();
}
