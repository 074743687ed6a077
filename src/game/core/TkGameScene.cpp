#include "game/core/TkGameScene.h"

#include "cameras/CameraSceneContext.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/Checkpoint.h"
#include "game_framework/OcclusionSceneContext.h"
#include "game_framework/physics/PhysicModule.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "world/WeatherSceneContext.h"

Q_META_CLASS_REGISTER(qCTkGameScene, qCGameScene, MetaClassOption_NoCopy, nullptr)

// The engine's scene deletes the contexts after its levels have left: objects leaving with them
// may still reach for the entity context.
qCTkGameScene::~qCTkGameScene()
{
    m_pEntitySceneContext = nullptr;
    m_pCheckpointSceneContext = nullptr;
}

void qCTkGameScene::CreateContexts()
{
    if (m_pEntitySceneContext)
        return;
    // Physics before the entities: their components reach the world through the scene.
    if (qIPhysicModule* physics = qIPhysicModule::GetCurrent())
        AddContext(physics->CreateSceneContext());
    m_pEntitySceneContext = CreateContext<qCEntitySceneContext>();
    CreateContext<qCGlobalEntityValueSceneContext>();
    CreateContext<qCEntityRenderSceneContext>();
    CreateContext<qCCameraSceneContext>();
    // Quad occluders and occluder components link into it; the pipelines' cullers read it.
    CreateContext<qCOcclusionSceneContext>();
    // The level's weather settings push their wind into it; grass and particles read it.
    CreateContext<qCWeatherSceneContext>();
    m_pCheckpointSceneContext = CreateContext<qCCheckpointSceneContext>();
    m_pCheckpointSceneContext->GetCurrentChangedListeners().ConnectMember<&qCTkGameScene::_OnCheckpointChanged>(this);
    m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
}

void qCTkGameScene::_OnCheckpointChanged(qCEntityCpntCheckpoint* checkpoint)
{
    m_pCheckpointSceneContext->GetCurrentCheckpointName(m_sCheckpointName);
    if (checkpoint)
        qLogInfo("checkpoint: '%s' is current", m_sCheckpointName.CStr());
    else
        qLogInfo("checkpoint: none is current");
}

void qCTkGameScene::DestroyContexts()
{
    if (m_pCheckpointSceneContext)
    {
        m_pCheckpointSceneContext->GetCurrentChangedListeners().RemoveMember<&qCTkGameScene::_OnCheckpointChanged>(this);
        RemoveContext(m_pCheckpointSceneContext);
        delete m_pCheckpointSceneContext;
        m_pCheckpointSceneContext = nullptr;
    }
    if (m_pEntitySceneContext)
    {
        RemoveContext(m_pEntitySceneContext);
        delete m_pEntitySceneContext;
        m_pEntitySceneContext = nullptr;
    }
    qCGameScene::DestroyContexts();
}
