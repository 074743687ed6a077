#include "app/EngineModule.h"
#include "app/EngineTestSupport.h"
#include "render/RenderCommand.h"
#include "render/gl/GlRenderWindow.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct KeyWindow : qCUIWindow
{
    std::vector<u32> keys;
    void OnKey(qSUIKeyEvent& event) override { keys.push_back(event.m_uKeyCode); }
};


// The engine's key pass asks for each key's transition; key 30 went down this frame.
bool KeyThirtyPressed(u32 key, bool& outPressed)
{
    outPressed = true;
    return key == 30;
}

void RecordDrop(std::vector<std::string>* drops, const qSDroppedFile& drop)
{
    drops->push_back(std::to_string(drop.m_iX) + "," + std::to_string(drop.m_iY) + " " + drop.m_pPath);
}

struct ToolUiEngineTest : ::testing::Test
{
    qSEngineTestGuard guard;
    qCTestEngine engine;

    void SetUp() override
    {
        engine.SetInstance();
        StartToolUi();
    }
    void TearDown() override { StopToolUi(); }
};
} // namespace

TEST_F(ToolUiEngineTest, TheDesktopTakesTheEnginesCursorAndKeysAndTheStopUndoesIt)
{
    qCUIManager* manager = GetToolUiManager();
    qCUIDesktop* desktop = GetToolUiDesktop();
    ASSERT_TRUE(manager && desktop);
    EXPECT_EQ(GetUIManager(), manager);
    EXPECT_EQ(engine.GetUiDesktop(), desktop);
    // The skin and font wait for a started render module.
    EXPECT_FALSE(manager->IsInitialised());
    // A second start changes nothing.
    StartToolUi();
    EXPECT_EQ(GetToolUiManager(), manager);

    // The main window is made with the desktop, which follows its client size each frame.
    qIRenderWindow* main = engine.CreateWindow(engine.GetUiDesktop(), 640, 480, false, ""_qs, true, 0);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetUiDesktop(), desktop);
    UpdateToolUi(main, 0.016f);
    EXPECT_EQ(desktop->GetRect().m_iWidth, 640);
    EXPECT_EQ(desktop->GetRect().m_iHeight, 480);

    auto* window = new KeyWindow();
    desktop->AddChild(window);
    window->SetPosition(100, 100);
    window->SetSize(50, 50);

    // The engine's cursor call: a left press over the window hovers and focuses it.
    const qSEngineInputCalls& calls = GetEngineInputCalls();
    ASSERT_NE(calls.m_pSendUiCursor, nullptr);
    calls.m_pSendUiCursor(desktop, 120, 120, 1, 0, 0);
    EXPECT_EQ(manager->GetHover(), window);
    EXPECT_EQ(manager->GetFocus(), window);
    calls.m_pSendUiCursor(desktop, 120, 120, 0, 0, 0);
    // Another desktop than ours is left alone.
    calls.m_pSendUiCursor(reinterpret_cast<qCUIDesktop*>(&engine), 10, 10, 1, 0, 0);
    EXPECT_EQ(manager->GetFocus(), window);

    // The engine's key pass reaches the focus window.
    qSEngineInputCalls withKeys = calls;
    withKeys.m_pGetKeyTransition = &KeyThirtyPressed;
    SetEngineInputCalls(&withKeys);
    engine.UpdateUiInput();
    EXPECT_EQ(window->keys, std::vector<u32>{30});

    // A window queued for deletion goes in the frame's update.
    manager->QueueForDeletion(window);
    UpdateToolUi(main, 0.016f);
    EXPECT_TRUE(manager->GetDeletionQueue().IsEmpty());
    EXPECT_EQ(manager->GetFocus(), nullptr);

    engine.DestroyWindow(main);
    StopToolUi();
    EXPECT_EQ(GetToolUiManager(), nullptr);
    EXPECT_EQ(GetUIManager(), nullptr);
    EXPECT_EQ(engine.GetUiDesktop(), nullptr);
    EXPECT_EQ(GetEngineInputCalls().m_pSendUiCursor, nullptr);
    EXPECT_EQ(GetEngineInputCalls().m_pSendUiKeyTransition, nullptr);
}


TEST_F(ToolUiEngineTest, ADroppedFileReachesTheElementAtThePointAndTheMouseHoldIsReported)
{
    qCUIDesktop* desktop = GetToolUiDesktop();
    ASSERT_NE(desktop, nullptr);
    desktop->SetSize(640, 480);
    auto* window = new qCUIWindow();
    desktop->AddChild(window);
    window->SetPosition(100, 100);
    window->SetSize(50, 50);
    std::vector<std::string> drops;
    window->m_dFileDrop = qCTDelegate<void(const qSDroppedFile&)>::FromFunction<&RecordDrop>(&drops);

    const qSEngineInputCalls& calls = GetEngineInputCalls();
    ASSERT_NE(calls.m_pSendUiFileDrop, nullptr);
    qSDroppedFile drop;
    drop.m_iX = 120;
    drop.m_iY = 140;
    drop.m_pPath = "/tmp/a.ot";
    calls.m_pSendUiFileDrop(desktop, 120, 120, drop);
    // Outside the window the desktop itself takes it.
    calls.m_pSendUiFileDrop(desktop, 20, 20, drop);
    EXPECT_EQ(drops, (std::vector<std::string>{"120,140 /tmp/a.ot"}));

    // A window holding the capture has taken the mouse.
    ASSERT_NE(calls.m_pIsUiMouseTaken, nullptr);
    EXPECT_FALSE(calls.m_pIsUiMouseTaken());
    GetToolUiManager()->SetCapture(window);
    EXPECT_TRUE(calls.m_pIsUiMouseTaken());
    GetToolUiManager()->ReleaseCapture();
}

TEST(ToolUiEngine, TheEnginesStartMakesTheDesktopAndItsTeardownShutsItsWindows)
{
    qSEngineTestGuard guard;
    qCTestEngine engine;
    engine.SetInstance();
    InstallToolUi();
    ASSERT_NE(GetToolUiManager(), nullptr);
    EXPECT_EQ(GetToolUiDesktop(), nullptr) << "no desktop before the engine asks";
    const qSEngineServiceCalls& calls = GetEngineServiceCalls();
    ASSERT_TRUE(calls.m_pCreateUiDesktop && calls.m_pShutUiDesktopWindows);

    qCUIDesktop* desktop = calls.m_pCreateUiDesktop(&engine);
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(GetToolUiDesktop(), desktop);
    EXPECT_EQ(engine.GetUiDesktop(), desktop);

    // The teardown shuts the desktop's windows.
    auto* window = new qCUIWindow();
    desktop->AddChild(window);
    calls.m_pShutUiDesktopWindows(desktop);
    GetToolUiManager()->Update(0.0f);
    EXPECT_EQ(desktop->GetFirstChild(), nullptr);
    StopToolUi();
    EXPECT_EQ(engine.GetUiDesktop(), nullptr);
    EXPECT_EQ(GetEngineServiceCalls().m_pCreateUiDesktop, nullptr);
}

TEST(ToolUiEngine, TheEnginesTeardownDeletesTheDesktopAfterTheMainWindowBeforeTheModulesExit)
{
    // At its exit, a module sees how many windows the engine destroyed and how many desktops are left.
    struct ExitWatch : qIEngineModule
    {
        const qCTestEngine* m_pEngine = nullptr;
        std::string m_sSeen;
        void Exit() override
        {
            m_sSeen = "destroyed " + std::to_string(m_pEngine->m_uDestroyed) + ", desktops " +
                      std::to_string(GetToolUiManager() ? GetToolUiManager()->GetDesktopCount() : 99u);
        }
        const char* GetName() const override { return "Exit watch"; }
    };
    qSEngineTestGuard guard;
    qCTestResourceRoot root;
    qCTestEngine engine;
    engine.SetInstance();
    ExitWatch watch;
    watch.m_pEngine = &engine;
    InstallToolUi();
    engine.Start();
    qCUIDesktop* desktop = GetToolUiDesktop();
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(engine.GetMainWindow(), nullptr);
    EXPECT_EQ(engine.GetMainWindow()->GetUiDesktop(), desktop);
    EXPECT_EQ(GetToolUiManager()->GetDesktopCount(), 1u);

    engine.Stop(true);
    engine.Teardown();
    EXPECT_EQ(watch.m_sSeen, "destroyed 1, desktops 0");
    EXPECT_EQ(GetToolUiDesktop(), nullptr);
    EXPECT_EQ(engine.GetUiDesktop(), nullptr);
    // The manager itself goes at the tool UI's stop.
    EXPECT_NE(GetToolUiManager(), nullptr);
    StopToolUi();
    EXPECT_EQ(GetEngineServiceCalls().m_pDeleteUiDesktop, nullptr);
}

TEST_F(ToolUiEngineTest, DesktopViewportsRecordTheDesktopsWindowsOnlyWhileTheToolUiRuns)
{
    qCUIDesktop* desktop = GetToolUiDesktop();
    ASSERT_NE(desktop, nullptr);
    GetToolUiManager()->Init();
    desktop->SetSize(64, 48);
    qCRenderViewportDesktop viewport;
    viewport.m_pDesktop = desktop;
    qCRenderCommandBuffer buffer;
    viewport.RecordUi(buffer);
    ASSERT_GT(buffer.GetCount(), 2u);
    EXPECT_NE(dynamic_cast<const qCBeginUIRenderCommand*>(buffer.GetCommand(0)), nullptr);
    EXPECT_NE(dynamic_cast<const qCEndUIRenderCommand*>(buffer.GetCommand(buffer.GetCount() - 1)), nullptr);
    // Headless the quads have no texture to draw with; the desktop's clip shows it was drawn.
    EXPECT_NE(dynamic_cast<const qCEnable2dClippingCommand*>(buffer.GetCommand(1)), nullptr);

    StopToolUi();
    buffer.Reset();
    viewport.RecordUi(buffer);
    EXPECT_EQ(buffer.GetCount(), 2u) << "only the frame once the tool UI stopped";
}
