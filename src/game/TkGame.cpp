#include "game/TkGame.h"

#include "game/TkGameScene.h"
#include "game/TkRootGs.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

void qCTkGame::Start()
{
    qIGame::Start();
    InitUserProfiles();
}

qIMetaClass* qCTkGame::GetSceneClass() const
{
    return qCTkGameScene::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRootStateClass() const
{
    return qCTkRootGs::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRenderPipelineClass() const
{
    // The game's own pipeline once the render pipeline exists; the engine's until then.
    if (qIMetaClass* meta = FindMetaClassByName("qCTkRenderPipeline", false))
        return meta;
    return qIGame::GetRenderPipelineClass();
}

Q_META_CLASS_REGISTER(qCTkGame, qIGame, MetaClassOption_NoCopy, nullptr)
