/*
 * Checks the label that a statistics collector shows while its scene runs: the window it sits in,
 * its text after a frame, and its removal on stop. The game holds a stack of states, and each
 * state says through GetSceneUiWindow whether a scene is its own. Starting the scene creates the
 * label in the owner's window, and stopping it takes the label out again.
 */
#include "ui/tools/StatisticsLabel.h"

#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

namespace
{
class CLabelTestGame : public qIGame
{
public:
    // There is no root state to create; the test pushes its own states.
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

// A state owning one scene, with its own UI window.
class COwnerState : public qIGameState
{
public:
    COwnerState(const qCGameScene* scene, qCUIWindow* window) : m_pScene(scene), m_pWindow(window) {}
    // Null means that the scene is not this state's, which lets a search over the states tell the
    // owner from the rest.
    qCUIWindow* GetSceneUiWindow(const qCGameScene* scene) const override
    {
        return scene == m_pScene ? m_pWindow : nullptr;
    }
    const qCGameScene* m_pScene;
    qCUIWindow* m_pWindow;
};

u32 CountChildren(const qCUIWindow& window)
{
    return window.GetChildCount();
}
} // namespace

// The collector's readout is a tool label in the window of the state owning its scene, from the
// tool UI's own factory; it leaves that window when the game stops.
TEST(StatisticsLabel, TheCollectorsLabelSitsInTheWindowOfTheStateOwningItsScene)
{
    EnsureMetaStarted();
    // The setter returns the factory it replaces, so setting null and then putting the result back
    // reads the installed factory without a lasting change.
    const qFnCreateStatisticsLabel installed = SetStatisticsLabelFactory(nullptr);
    SetStatisticsLabelFactory(installed);
    EXPECT_EQ(installed, &CreateStatisticsToolLabel);

    // The global game pointer is saved here and written back after the local game is destroyed, so
    // later tests do not find a pointer to a dead object.
    qIGame* before = qIGame::GetInstance();
    {
        CLabelTestGame game;
        qCUIWindow ownerWindow;
        qCUIWindow otherWindow;
        qCGameScene scene;
        qCGameScene otherScene;
        scene.SetGame(&game);
        game.PushState(qSTime{}, new COwnerState(&otherScene, &otherWindow));
        // The owner is pushed between two other states, so taking simply the first or the last
        // state would give the wrong window.
        game.PushState(qSTime{}, new COwnerState(&scene, &ownerWindow));
        game.PushState(qSTime{}, new COwnerState(nullptr, nullptr));

        qCGameLevel level;
        auto* collector = new qCStatisticsCollectGo();
        level.AddGameObject(collector);
        scene.AddLevel(&level, false);
        scene.StartGame();
        auto* readout = static_cast<qCStatisticsToolLabel*>(collector->GetLabel());
        ASSERT_NE(readout, nullptr);
        ASSERT_NE(readout->GetLabel(), nullptr);
        EXPECT_EQ(readout->GetLabel()->GetParent(), &ownerWindow);
        EXPECT_EQ(CountChildren(ownerWindow), 1u);
        EXPECT_EQ(CountChildren(otherWindow), 0u);

        const bool flags[2] = {false, false};
        qSTime time;
        time.m_fElapsed = 0.1f;
        scene.Frame(time, flags);
        EXPECT_EQ(readout->GetLabel()->GetText(), qCTString<>("0K tri - 0 inst - 'Triangles' mode"));

        scene.StopGame();
        EXPECT_EQ(collector->GetLabel(), nullptr);
        EXPECT_EQ(CountChildren(ownerWindow), 0u);

        // A scene no state owns gets no label.
        EXPECT_EQ(CreateStatisticsToolLabel(&otherScene), nullptr);
        // The states hold pointers to the local windows and scenes, and the game is destroyed
        // after those locals, so the states are popped while the pointers are still good.
        game.PopAllStates(qSTime{});
        // The level is declared after the scene and so is destroyed first; it has to leave the
        // scene before that.
        scene.RemoveLevel(&level);
    }
    *qIGame::GetInstanceAddress() = before;
}
