/*
 * Checks the window that holds a game's UI: how it sizes its main area, letterboxes it between two
 * bands, stacks named layers in it and places windows over world points. The fixture supplies a
 * 1920 by 1080 root window, and a test creates the desktop under it, either directly through
 * Create or through a game object and a test engine. Tests then resize the root or the desktop, or
 * send cursor events through the manager, and compare the resulting rectangles, visibility and
 * counters. The UI desktop of the game states and the game instance are static, so the tests put
 * both back when they end.
 */
#include "ui/game_states/GameUiDesktop.h"

#include "app/EngineTestSupport.h"
#include "game_framework/Game.h"
#include "game_framework/GameState.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Vector.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

namespace
{
struct GameUiDesktopTest : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* root = nullptr;

    // The meta system starts before any window exists; one test also looks the desktop's class up
    // by name. The root gets its size here because the tests' expected rectangles start from 1920
    // by 1080.
    void SetUp() override
    {
        EnsureMetaStarted();
        root = manager.CreateDesktop(nullptr, "Main");
        root->SetSize(1920, 1080);
        manager.Init();
    }
    // Creating a game desktop also sets the root as the game states' UI desktop. That pointer is
    // static while the root goes with the fixture, so it is cleared before the manager member is
    // destroyed.
    void TearDown() override { qIGameState::SetUiDesktop(nullptr, nullptr); }
};

// Bound to the counter's address when connected, so the counter must outlive the listener's last
// call.
void CountResize(u32* count, qCGameUiDesktop*)
{
    ++*count;
}

// Positions are relative to the parent: a layer filling a main area that starts at y 96 still
// reports y 0.
qSUIRect Rect(const qCUIWindow* window)
{
    return window->GetRect();
}

// Counts only events with a button down, so the release that ends a click adds nothing and one
// click gives one count.
void CountPress(u32* count, qSUIMouseEvent& event)
{
    if (event.m_oState.AnyPressed())
        ++*count;
}
} // namespace

namespace
{
// The smallest game that can be instantiated; it names no root state because the test only makes
// its desktop.
class CDesktopGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};
} // namespace

// The engine's game makes its game UI desktop as a child of the UI root's first window, at (0, 0)
// over that window's client area, its auto-size flags cleared and anchored on all four sides.
TEST_F(GameUiDesktopTest, TheEnginesGameMakesItsDesktopUnderTheUiRootsFirstWindow)
{
    qSEngineTestGuard guard;
    // Kept so that the static instance can be restored after the inner block, when the local game
    // no longer exists.
    qIGame* const before = qIGame::GetInstance();
    {
        qCTestEngine engine;
        CDesktopGame game;
        // No UI root: nothing is made.
        game.CreateUiDesktop(nullptr);
        EXPECT_EQ(game.GetUiDesktopWindow(), nullptr);
        EXPECT_EQ(game.GetMainWindow(), nullptr);

        engine.SetUiDesktop(root);
        // Four different margins, so that a mixed-up side changes a result: the client area is
        // 1920 - 3 - 5 = 1912 wide and 1080 - 4 - 6 = 1070 high. They are set before the desktop
        // is made because it takes its size from that area.
        root->SetMargins(3, 4, 5, 6);
        root->SetFlag(qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight, true);
        // Counted before the desktop exists, so the check at the end shows that two calls added
        // one child.
        const u32 children = root->GetChildCount();
        game.CreateUiDesktop(nullptr);
        EXPECT_EQ(game.GetUiRoot(), root);
        EXPECT_EQ(game.GetMainWindow(), root);
        auto* desktop = dynamic_cast<qCGameUiDesktop*>(game.GetUiDesktopWindow());
        ASSERT_NE(desktop, nullptr);
        EXPECT_EQ(desktop->GetParent(), root);
        EXPECT_EQ(desktop->m_iX, 0);
        EXPECT_EQ(desktop->m_iY, 0);
        EXPECT_EQ(desktop->m_iWidth, 1920 - 3 - 5);
        EXPECT_EQ(desktop->m_iHeight, 1080 - 4 - 6);
        EXPECT_FALSE(desktop->HasFlag(0x01));
        EXPECT_FALSE(desktop->HasFlag(0x02));
        EXPECT_EQ(desktop->m_uAnchor, 15u);

        // A second call keeps it.
        game.CreateUiDesktop(nullptr);
        EXPECT_EQ(game.GetUiDesktopWindow(), desktop);
        // The heights the entity cameras correct their field of view with: the root's, and the
        // desktop's letterboxed main area.
        desktop->LayoutDesktop(1024, 768);
        // The layout was given its size directly and the root was not resized, so the two heights
        // differ: the root keeps 1080, the main area gets 1024 * 9 / 16 = 576.
        EXPECT_EQ(game.GetToolUiRootHeight(), 1080);
        EXPECT_EQ(game.GetUiDesktopViewHeight(), 576);
        EXPECT_EQ(root->GetChildCount(), children + 1);
        // The root belongs to the fixture, so the engine lets go of it before the engine and game
        // are destroyed.
        engine.SetUiDesktop(nullptr);
    }
    *qIGame::GetInstanceAddress() = before;
}

// 4:3, 16:10, 16:9 and 21:9 windows: bands only when taller than 16:9, the bottom one a pixel
// taller, and the layers following the main area.
TEST_F(GameUiDesktopTest, LetterboxesTheMainAreaAndItsLayersBetweenTwoBands)
{
    // The bottom band's numbers are compared only when bands is true; the other cases leave them
    // 0.
    struct SCase
    {
        i32 w, h;
        qSUIRect main;
        bool bands;
        i32 bottomY, bottomH;
        f32 aspect;
    };
    // For 1680 by 1050 the main area is 1680 * 9 / 16 = 945 high, which leaves 105. Half of that,
    // 52.5, rounds up to a top band of 53, the bottom band starts at 53 + 945 = 998, and its
    // height is the top one's plus 1, 54. Windows wider than 16:9 keep their full size and their
    // own aspect.
    const SCase cases[] = {
        {1024, 768, {0, 96, 1024, 576}, true, 672, 97, 16.0f / 9.0f},
        {1920, 1200, {0, 60, 1920, 1080}, true, 1140, 61, 16.0f / 9.0f},
        {1680, 1050, {0, 53, 1680, 945}, true, 998, 54, 16.0f / 9.0f},
        {1920, 1080, {0, 0, 1920, 1080}, false, 0, 0, 16.0f / 9.0f},
        {2560, 1080, {0, 0, 2560, 1080}, false, 0, 0, 2560.0f / 1080.0f},
    };
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(qIGameState::GetUiDesktop(), root);
    EXPECT_EQ(desktop->GetParent(), root);
    qCUIWindow* menu = desktop->AddLayer(0x137A982Eu, "Menu");
    ASSERT_NE(menu, nullptr);
    // The desktop follows the window it fills.
    EXPECT_EQ(Rect(desktop), (qSUIRect{0, 0, 1920, 1080}));
    // Brings the desktop to the first case's size before the listener is connected, so the five
    // cases below cause only four resize calls.
    root->SetSize(1024, 768);
    EXPECT_EQ(Rect(desktop), (qSUIRect{0, 0, 1024, 768}));
    EXPECT_EQ(Rect(menu), (qSUIRect{0, 0, 1024, 576}));
    u32 resizes = 0;
    desktop->m_vDesktopResizeListeners.ConnectFunction<&CountResize>(&resizes);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CLogCapture log;
        desktop->SetSize(c.w, c.h);
        EXPECT_TRUE(log.Lines().empty()) << "a layout reports nothing: " << log.Text();
        EXPECT_EQ(Rect(desktop->GetMainWindow()), c.main);
        EXPECT_EQ(desktop->GetMainRect(), c.main);
        EXPECT_FLOAT_EQ(desktop->GetEffectiveAspect(), c.aspect);
        EXPECT_EQ(desktop->GetTopBar()->IsVisible(), c.bands);
        EXPECT_EQ(desktop->GetBottomBar()->IsVisible(), c.bands);
        if (c.bands)
        {
            EXPECT_EQ(Rect(desktop->GetTopBar()), (qSUIRect{0, 0, c.w, c.main.m_iY}));
            EXPECT_EQ(Rect(desktop->GetBottomBar()), (qSUIRect{0, c.bottomY, c.w, c.bottomH}));
        }
        EXPECT_EQ(Rect(menu), (qSUIRect{0, 0, c.main.m_iWidth, c.main.m_iHeight}));
    }
    EXPECT_EQ(resizes, 4u) << "the first case's size was already there";
    desktop->SetSize(2560, 1080);
    EXPECT_EQ(resizes, 4u) << "no change, no call";
}

TEST_F(GameUiDesktopTest, TheBandsArePicturesOfTheRenderModulesBlackTexture)
{
    qCRecordingRenderModuleScope module;
    // The default textures must exist before the desktop is created, since its bands are expected
    // to share the module's own black texture, compared by pointer.
    module->CreateDefaultResources();
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    ASSERT_NE(desktop, nullptr);
    const qCTexturePtr& black = module->GetDefaults()->m_apColorTextures[qCRenderDefaults::Black];
    for (qCUIPicture* band : {desktop->GetTopBar(), desktop->GetBottomBar()})
    {
        EXPECT_EQ(band->GetParent(), desktop);
        EXPECT_EQ(band->m_oTexture.Get(), black.Get());
        EXPECT_EQ(band->m_cColor, (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
        // Opaque, so that menus over the main area and the bands beside it cover the 3D view.
        EXPECT_TRUE(band->DrawsOpaqueClient());
    }
    // At the fixture's 16:9 size the bands are hidden; a 4:3 root brings them out.
    root->SetSize(1024, 768);
    EXPECT_TRUE(desktop->GetTopBar()->IsVisible());
    // Deleted by hand because the bands hold textures of a render module that ends with this
    // function, while the root's children would otherwise live until the fixture goes.
    delete desktop;
}

TEST_F(GameUiDesktopTest, FindsLayersByIdAndFallsBackToTheMainArea)
{
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    const struct
    {
        u32 id;
        const char* name;
    } layers[] = {{0x14D1AF4Du, "GameUi"}, {0x137A982Du, "Hud"}, {0x137A982Eu, "Menu"}};
    // All layers are added before any is looked up, so a later one that disturbed an earlier entry
    // would show.
    for (const auto& l : layers)
        ASSERT_NE(desktop->AddLayer(l.id, l.name), nullptr);
    for (const auto& l : layers)
    {
        qCUIWindow* layer = desktop->GetLayer(l.id);
        EXPECT_STREQ(layer->GetName().CStr(), l.name);
        EXPECT_EQ(layer->GetParent(), desktop->GetMainWindow());
    }
    ASSERT_EQ(desktop->GetLayerNames().GetCount(), 3u);
    // A pointer comparison: the desktop does not copy the name, so callers must pass strings that
    // outlive it, such as literals.
    EXPECT_EQ(desktop->GetLayerNames()[2].m_pName, layers[2].name) << "the caller's string is kept";
    // An unknown id gives the main window, not null.
    EXPECT_EQ(desktop->GetLayer(0x12345678u), desktop->GetMainWindow());
    EXPECT_STREQ(desktop->GetMainWindow()->GetText().CStr(), "GameDesktop MainLayer");
    // Shown at once from a current opacity of 0: the layers and their screens draw at full opacity.
    EXPECT_EQ(desktop->GetMainWindow()->GetOpacity(), 1.0f);
    EXPECT_EQ(desktop->GetLayer(0x137A982Du)->GetGlobalAlpha(), 1.0f);

    // An id added again: the map holds the new layer, the names list both.
    qCUIWindow* again = desktop->AddLayer(0x137A982Du, "Again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(desktop->GetLayer(0x137A982Du), again);
    EXPECT_EQ(desktop->GetLayerNames().GetCount(), 4u);

    const qIMetaClass* meta = FindMetaClassByName("qCGameUiDesktop");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 262019776u);
}

// A menu's window under the game's later layers (messages, the saving notice) takes the pointer
// wherever those layers show nothing; a window shown in a later layer takes it over the menu.
TEST_F(GameUiDesktopTest, LayersTakeThePointerOnlyOverTheirShownWindows)
{
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    // Layers added later lie in front, so the menu goes in first and has two layers above it.
    qCUIWindow* menu = desktop->AddLayer(0x137A982Eu, "Menu");
    qCUIWindow* message = desktop->AddLayer(0x137A982Fu, "MessageBox");
    ASSERT_NE(desktop->AddLayer(0x137A9831u, "NowSaving"), nullptr);
    auto* button = new qCUIWindow();
    menu->AddChild(button);
    button->SetPosition(100, 900);
    button->SetSize(200, 60);
    button->Show(true, true);
    u32 buttonPresses = 0;
    button->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&CountPress>(&buttonPresses);

    // A press, then a release at the same point, so that each click starts with the button up. At
    // 1920 by 1080 the main area begins at (0, 0), so root and layer coordinates agree: (150, 920)
    // lies in the button, which spans x 100 to 300 and y 900 to 960.
    const auto click = [&](i32 x, i32 y) {
        manager.SendCursor(root, x, y, 1, 0, 0);
        manager.SendCursor(root, x, y, 0, 0, 0);
    };
    click(150, 920);
    EXPECT_EQ(buttonPresses, 1u) << "the empty layers above the menu let the click through";

    auto* box = new qCUIWindow();
    message->AddChild(box);
    box->SetPosition(0, 800);
    // Spans the full width from y 800 to 1080, so it covers the whole button.
    box->SetSize(1920, 280);
    box->Show(true, true);
    u32 boxPresses = 0;
    box->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&CountPress>(&boxPresses);
    click(150, 920);
    EXPECT_EQ(boxPresses, 1u);
    EXPECT_EQ(buttonPresses, 1u) << "a shown message covers the menu";
    box->Show(false, true);
    click(150, 920);
    EXPECT_EQ(buttonPresses, 2u) << "a hidden window takes no pointer";
}

TEST_F(GameUiDesktopTest, PlacesAWindowOverAPointAsItsOwnNormalisedPositionWithoutACamera)
{
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    qCUIWindow* layer = desktop->AddLayer(1, "GameUi");
    qCUIWindow* tag = layer->AddWindow();
    tag->SetSize(100, 40);
    qCCamera camera;
    // Eye and target coincide, so the camera has no viewing direction and the point's own x and y
    // serve as the normalised position.
    camera.SetEye(qCVec3(1.0f, 2.0f, 3.0f));
    camera.SetTarget(qCVec3(1.0f, 2.0f, 3.0f));
    // The window is centred on the point, hence the subtraction of half its size, 50 and 20. The y
    // axis is flipped: -0.5 lands below the middle, at 810.
    desktop->PlaceWindowAtWorldPoint(tag, qCVec3(0.5f, -0.5f, 0.0f), camera, 0.0f, 0.0f);
    // x: 960 * 1.5 - 50; y: 540 + 270 - 20.
    EXPECT_EQ(tag->m_iX, 1390);
    EXPECT_EQ(tag->m_iY, 790);
}
