#include "game/TkRootGs.h"

#include "game/TkElementsScreenGs.h"
#include "game/TkEngineMenusGs.h"
#include "game/TkTestScreenGs.h"
#include "game/core/TkGame.h"
#include "app/CommandLine.h"
#include "game_framework/Game.h"
#include "game_framework/LevelManager.h"
#include "game_framework/OcclusionSceneContext.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "render/pipeline/RenderPipeline.h"
#include "samples/EngineMenusSampleGo.h"
#include "samples/UiElementsSampleGo.h"
#include "samples/UiSampleGo.h"

#include <cstring>

qCTkRootGs::qCTkRootGs()
{
    s_pInstance = this;
    m_oScene.SetSceneName("Tk Root Settings"_qs);
    m_oScene.CreateContexts();
}

qCTkRootGs::~qCTkRootGs()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

qCRenderPipeline* qCTkRootGs::MainPipeline() const
{
    const auto* game = dynamic_cast<const qCTkGame*>(GetGame());
    return game ? game->GetMainPipeline() : nullptr;
}

void* qCTkRootGs::RequestRootLevel()
{
    const qSResourcePath path{qCTStringRef<>(kRootLevelArchive), qCTStringRef<>(kRootLevelPath)};
    qCLevelManager& levels = m_oScene.GetLevelManager();
    qCLevelRecord* record = nullptr;
    if (!levels.LoadLevel(path, &record, true) || !record)
    {
        qLogWarn("%s\\%s: the game runs without its root level", kRootLevelArchive, kRootLevelPath);
        return nullptr;
    }
    // "-withlevel=Archive\Name": one more level beside the root's (a sample kept out of the
    // default set, since it acts on the whole view).
    if (const char* extra = FindArgumentValue(qSApplicationArgs::GetInstance(), "-withlevel="))
    {
        const char* split = std::strchr(extra, '\\');
        qCLevelRecord* added = nullptr;
        if (!split || split == extra ||
            !levels.LoadLevel(qSResourcePath{qCTStringRef<qChar>(extra, u32(split - extra)),
                                             qCTStringRef<qChar>(split + 1, u32(std::strlen(split + 1)))},
                              &added, true))
            qLogWarn("-withlevel=%s: no such level (Archive\\Name)", extra);
    }
    qCTString<qChar> set;
    for (const qCLevelRecord* loaded : levels.GetRecords())
    {
        if (!set.IsEmpty())
            set.Append(", "_qs);
        set.Append(loaded->m_oPath.GetFolder());
        set.AppendChar('\\');
        set.Append(loaded->m_oPath.GetName());
    }
    qLogInfo("%s: root level set: %s", m_oScene.GetSceneName().CStr(), set.CStr());
    return record;
}

void qCTkRootGs::UnloadLevels()
{
    // Last loaded first.
    qCLevelManager& levels = m_oScene.GetLevelManager();
    while (!levels.GetLoadedPaths().IsEmpty())
    {
        const u32 count = levels.GetLoadedPaths().GetCount();
        const qSResourcePath path = levels.GetLoadedPaths()[count - 1];
        levels.UnloadLevel(path);
        if (levels.GetLoadedPaths().GetCount() == count)
            break;
    }
    levels.UnloadAll();
}

void qCTkRootGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    m_uFrames = 0;
    m_bStartLevelRequested = false;
    m_oTimedScreenshots.ReadSwitch(qSApplicationArgs::GetInstance());
    m_oLoggedTimes.ReadSwitch(qSApplicationArgs::GetInstance());
    m_oScene.SetGame(GetGame());
    m_oScene.InstallScenePartitions();
    m_oScene.TimedStartGame();
    m_pRootLevel = RequestRootLevel();
    // Until the menus come, a root level marked as the UI sample's shows its test screen.
    if (m_pRootLevel && static_cast<qCLevelRecord*>(m_pRootLevel)->m_oLevel.FindGoOfClass(qCUiSampleGo::kTypeId))
        PushChild(new qCTkTestScreenGs());
    else if (m_pRootLevel && static_cast<qCLevelRecord*>(m_pRootLevel)->m_oLevel.FindGoOfClass(qCUiElementsSampleGo::kTypeId))
        PushChild(new qCTkElementsScreenGs());
    // The engine-menus sample's mark: the engine's start-up road and menus run above the root.
    else if (m_pRootLevel &&
             static_cast<qCLevelRecord*>(m_pRootLevel)->m_oLevel.FindGoOfClass(qCEngineMenusSampleGo::kTypeId))
    {
        auto* menus = new qCTkEngineMenusRootGs();
        menus->SetScene(&m_oScene);
        PushChild(menus);
    }
}

void qCTkRootGs::OnUncovering(const qSTime&)
{
    // The engine menus' root closing (its main menu quit) ends the game.
    if (GetChild() && GetChild()->GetMetaClass() == qCTkEngineMenusRootGs::GetStaticMetaClass())
        MarkClosing();
}

void qCTkRootGs::Leave(const qSTime& time)
{
    qLogInfo("%s: the root state ran %u frames", m_oScene.GetSceneName().CStr(), m_uFrames);
    m_pRootLevel = nullptr;
    m_oDebugView.Detach();
    m_oScenePass.Detach();
    if (qCRenderPipeline* pipeline = MainPipeline(); pipeline && pipeline == m_pScenePipeline)
    {
        pipeline->SetScene(0, nullptr);
        pipeline->SetOccluderList(nullptr);
    }
    m_pScenePipeline = nullptr;
    m_oScene.TimedStopGame();
    UnloadLevels();
    qIGameState::Leave(time);
}

void qCTkRootGs::PostUpdate(const qSTime& time)
{
    qIGameState::PostUpdate(time);
    GetSavesManager().Update(time);
    ++m_uFrames;
    // The render module comes with the first window: the debug view joins it once it is there.
    if (!m_oDebugView.IsAttached())
        m_oDebugView.Attach(qIRenderModule::GetInstance(), m_oScene);
    // The main view's pipeline draws the scene once the game has made it; until then the window's
    // scene pass draws its objects under the debug view's camera, before its shapes.
    qCRenderPipeline* pipeline = MainPipeline();
    if (pipeline && pipeline != m_pScenePipeline)
    {
        m_oScenePass.Detach();
        pipeline->SetScene(0, &m_oScene.GetSceneGraph());
        // The scene's quad occluders hide what stands behind them from the pipeline's culler.
        pipeline->SetOccluderList(qCOcclusionSceneContext::FindOccluderList(&m_oScene));
        m_pScenePipeline = pipeline;
    }
    if (qIGame* game = GetGame(); game && pipeline)
        m_oDebugView.SetCamera(game->IsFreeCameraFirstView() ? &game->GetFreeCamera() : &game->GetGameCamera());
    else
        m_oDebugView.SetCamera(nullptr);
    if (!pipeline && !m_oScenePass.IsAttached() && qIRenderModule::HasInstance())
    {
        m_oScenePass.SetCamera(qCTkDebugView::kEye, qCTkDebugView::kTarget, qCTkDebugView::kFieldOfView,
                               qCTkDebugView::kNear, qCTkDebugView::kFar);
        m_oScenePass.Attach(qIRenderModule::GetInstance(), &m_oScene.GetSceneGraph());
    }
    m_oDebugView.Update(time.m_fElapsed);
    if (m_pRootLevel)
    {
        const bool flags[2] = {false, false};
        m_oScene.Frame(time, flags);
        m_oTimedScreenshots.Update(m_oScene.GetSceneTime().m_fTotal, m_oScene.GetSceneName().CStr());
        // After the frame's own lines: a test waiting for the time has them all.
        m_oLoggedTimes.Update(m_oScene.GetSceneTime().m_fTotal, m_oScene.GetSceneName().CStr());
        // Until the menus and the play state come, the root asks for the first play level once the
        // root settings have entered the scene.
        if (!m_bStartLevelRequested && m_oScene.GetRootSettings())
        {
            m_bStartLevelRequested = true;
            m_oScene.RequestLevel(0);
        }
    }
}

Q_META_CLASS_REGISTER(qCTkRootGs, qIGameState, MetaClassOption_NoCopy, nullptr)
