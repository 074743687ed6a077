#include "game/TkGameScene.h"

#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkGameScene, qCGameScene, MetaClassOption_NoCopy, nullptr)

// The engine's scene deletes the contexts after its levels have left: objects leaving with them
// may still reach for the entity context.
qCTkGameScene::~qCTkGameScene()
{
    m_pEntitySceneContext = nullptr;
}

void qCTkGameScene::CreateContexts()
{
    if (m_pEntitySceneContext)
        return;
    m_pEntitySceneContext = CreateContext<qCEntitySceneContext>();
    CreateContext<qCGlobalEntityValueSceneContext>();
    CreateContext<qCEntityRenderSceneContext>();
}

void qCTkGameScene::DestroyContexts()
{
    if (m_pEntitySceneContext)
    {
        RemoveContext(m_pEntitySceneContext);
        delete m_pEntitySceneContext;
        m_pEntitySceneContext = nullptr;
    }
    qCGameScene::DestroyContexts();
}
