/*
 * Checks the black bars and fading pictures of a cinematic in three ways: opacity and bar height
 * as plain computations, windows placed on a UI desktop, and fields saved to text and loaded back.
 * The window tests share a fixture with the UI manager, desktop, scene and cinematic. They hand a
 * new bloc to the cinematic with AddBloc, then call OnStart, OnUpdate and OnStop themselves with
 * made-up times. The bars find their parent window through the cinematic's scene, so that pointer
 * must be set before OnStart. The storage test edits the saved text to imitate lower version
 * numbers.
 */
#include "ui/cine/ScreenOverlayCineBlocs.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Sets the total time only, which stands for the time since the bloc began; the tests step a bloc
// by passing such values directly, with no clock running.
qSTime OverlayAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

TEST(ScreenOverlayCineBlocsTest, TheBarsLeaveThePictureAtTheirAspect)
{
    struct SCase
    {
        i32 m_iWidth, m_iHeight;
        f32 m_fAspect;
        i32 m_iBar;
    };
    // The picture's height is width / aspect and each bar takes half of what is left, cut to a
    // whole pixel: 1920 / 2.35 is about 817, and (1080 - 817) / 2 gives 131. At 2560 wide the
    // picture would need about 1089 rows, more than the 1080 there are, so the bar is 0 rather
    // than negative. An empty screen gives 0 too.
    for (const SCase& c : {SCase{1920, 1080, 2.35f, 131}, SCase{2560, 1080, 2.35f, 0}, SCase{320, 180, 2.35f, 22},
                           SCase{1920, 1080, 16.0f / 9.0f, 0}, SCase{0, 0, 2.35f, 0}})
        EXPECT_EQ(qCCineBlocBlackBars::ComputeBarHeight(c.m_iWidth, c.m_iHeight, c.m_fAspect), c.m_iBar)
            << c.m_iWidth << "x" << c.m_iHeight;

    qCCineBlocBlackBars bars;
    // The defaults are a 5 second span with half a second of fade at either end, so 0.25 s is
    // halfway in and 4.75 s halfway out.
    for (const auto& [t, opacity] : {std::pair{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {4.5f, 1.0f}, {4.75f, 0.5f},
                                     {5.0f, 0.0f}})
        EXPECT_FLOAT_EQ(bars.GetOpacityAt(t), opacity) << t;
    // With no fade the bars are opaque at both exact ends of the span, and the display curve still
    // has its four points.
    bars.SetFadeDuration(0.0f);
    EXPECT_EQ(bars.GetOpacityAt(0.0f), 1.0f);
    EXPECT_EQ(bars.GetOpacityAt(5.0f), 1.0f);
    qCTVector<qCVec2> points;
    bars.GetDisplayCurve(points);
    EXPECT_EQ(points.GetCount(), 4u);
}

TEST(ScreenOverlayCineBlocsTest, PicturesFadeAlongTheirCurves)
{
    qCPictureCineBlocFadeIn in;
    qCPictureCineBlocFadeOut out;
    qCPictureCineBlocFadeOutIn outIn;
    in.SetDuration(2.0f);
    out.SetDuration(2.0f);
    // The hold shortens the ramp to 2.0 - 0.5 = 1.5 s. "in" holds first, so at 1.25 s it is (1.25
    // - 0.5) / 1.5 = 0.5 through its fall; "out" holds last, rising to 1 at 1.5 s and staying
    // there.
    in.m_fHoldDuration = out.m_fHoldDuration = 0.5f;
    outIn.SetDuration(2.0f);
    struct SCase
    {
        const char* m_pWhat;
        f32 m_fT, m_fOpacity;
    };
    const SCase cases[] = {{"in", 0.25f, 1.0f},    {"in", 1.25f, 0.5f},    {"in", 2.0f, 0.0f},
                           {"out", 0.0f, 0.0f},    {"out", 0.75f, 0.5f},   {"out", 1.5f, 1.0f},
                           {"out", 2.0f, 1.0f},    {"outIn", 0.0f, 0.0f},  {"outIn", 1.0f, 1.0f},
                           {"outIn", 2.0f, 0.0f}};
    for (const SCase& c : cases)
    {
        // Made a std::string so that the comparisons below look at the text and not at pointer
        // values.
        const std::string what = c.m_pWhat;
        const f32 opacity = what == "in" ? in.GetOpacityAt(c.m_fT)
                            : what == "out" ? out.GetOpacityAt(c.m_fT)
                                            : outIn.GetOpacityAt(c.m_fT);
        EXPECT_FLOAT_EQ(opacity, c.m_fOpacity) << what << " " << c.m_fT;
    }
    in.m_fHoldDuration = 2.0f;
    EXPECT_EQ(in.GetOpacityAt(1.9f), 1.0f) << "a hold as long as the span keeps it opaque";
    // A longer span leaves the one-second ramps as they are and adds an opaque stretch between
    // them, here from 1 s to 2 s.
    outIn.SetDuration(3.0f);
    EXPECT_FLOAT_EQ(outIn.GetOpacityAt(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(outIn.GetOpacityAt(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(outIn.GetOpacityAt(2.5f), 0.5f);

    qCTVector<qCVec2> points;
    outIn.GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 4u);
    // The display curve runs opposite to the opacity: y is 0 where the picture is opaque. Point 2
    // is therefore the end of the opaque stretch, at 2 s.
    EXPECT_EQ(points[2], qCVec2(2.0f, 0.0f));
    // The list is reused, and the count below has to cover the second curve alone.
    points.Clear();
    out.GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 3u);
    EXPECT_EQ(points[1], qCVec2(1.5f, 0.0f));
}

// A 1920 x 1080 desktop as the UI root and a cinematic in a scene.
class ScreenOverlayPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetMargins(0, 0);
        m_pDesktop->SetSize(1920, 1080);
        m_oManager.Init();
        m_pDesktop->AddWindow();
        qIGameState::SetUiDesktop(m_pDesktop, m_pDesktop);
        m_oCinematic.m_pScene = &m_oScene;
    }
    void TearDown() override
    {
        // The blocs go first, while the desktop that may still hold their windows is registered as
        // the UI desktop.
        m_oCinematic.ClearBlocs();
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }

    // Members are destroyed in reverse order: the cinematic goes before the scene it points to,
    // and the manager that made the desktop goes last.
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCGameScene m_oScene;
    qCCinematic m_oCinematic;
};

TEST_F(ScreenOverlayPlayTest, BarsAreMadeAtTheStartSizedBehindTheRestAndGoneAtTheStop)
{
    qCRecordingRenderModuleScope module;
    // The bars draw with the module's default black texture, so the defaults have to exist before
    // OnStart.
    module->CreateDefaultResources();
    auto* bars = new qCCineBlocBlackBars;
    m_oCinematic.AddBloc(bars);
    // Counted beforehand because the desktop already has a window from SetUp; the bars must add
    // exactly two children and later take them away again.
    const u32 before = m_pDesktop->GetChildCount();
    bars->OnStart(OverlayAt(0.0f));
    ASSERT_NE(bars->m_pTopBar, nullptr);
    ASSERT_NE(bars->m_pBottomBar, nullptr);
    // Pictures of the render module's black texture, in their own colour.
    const qCTexturePtr& black = module->GetDefaults()->m_apColorTextures[qCRenderDefaults::Black];
    for (qCUIWindow* bar : {bars->m_pTopBar, bars->m_pBottomBar})
    {
        auto* picture = dynamic_cast<qCUIPicture*>(bar);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->m_oTexture.Get(), black.Get());
        EXPECT_EQ(picture->m_cColor, (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
    }
    EXPECT_EQ(m_pDesktop->GetChildCount(), before + 2);
    EXPECT_EQ(bars->m_pTopBar->GetOpacity(), 0.0f);
    // 2 s lies in the opaque stretch between the fades. The size, position and order checked below
    // are read after this update.
    bars->OnUpdate(OverlayAt(2.0f));
    EXPECT_EQ(bars->m_pTopBar->GetRect().m_iHeight, 131);
    EXPECT_EQ(bars->m_pTopBar->GetRect().m_iWidth, 1920);
    EXPECT_EQ(bars->m_pTopBar->GetRect().m_iY, 0);
    EXPECT_EQ(bars->m_pBottomBar->GetRect().m_iY, 1080 - 131);
    EXPECT_EQ(m_pDesktop->GetFirstChild(), bars->m_pTopBar) << "drawn under every other window";
    EXPECT_EQ(bars->m_pTopBar->GetNext(), bars->m_pBottomBar);
    EXPECT_EQ(bars->m_pTopBar->GetOpacity(), 1.0f);
    // A parent with margins of 10: the height from its full 1920 x 1080, (1080 - 817) / 2, and
    // the width of its client area.
    m_pDesktop->SetMargins(10, 10);
    bars->OnUpdate(OverlayAt(2.0f));
    EXPECT_EQ(bars->m_pTopBar->GetRect().m_iHeight, 131);
    EXPECT_EQ(bars->m_pTopBar->GetRect().m_iWidth, 1900);
    m_pDesktop->SetMargins(0, 0);
    bars->OnStop(OverlayAt(5.0f));
    EXPECT_EQ(bars->m_pTopBar, nullptr);
    EXPECT_EQ(m_pDesktop->GetChildCount(), before);

    // Without a scene there is no parent: nothing is shown.
    m_oCinematic.m_pScene = nullptr;
    bars->OnStart(OverlayAt(0.0f));
    bars->OnUpdate(OverlayAt(1.0f));
    EXPECT_EQ(bars->m_pTopBar, nullptr);
    bars->OnStop(OverlayAt(5.0f));
}

// A scene that names a UI layer gets the bars under the game UI desktop's window of that layer.
TEST_F(ScreenOverlayPlayTest, BarsGoUnderTheLayerTheirSceneNames)
{
    class CLayerScene : public qCGameScene
    {
    public:
        u32 GetUiLayer() const override { return 7; }
    };
    EXPECT_EQ(m_oScene.GetUiLayer(), 0x80000000u);
    qCGameUiDesktop* game = qCGameUiDesktop::Create(m_pDesktop);
    ASSERT_NE(game, nullptr);
    qCUIWindow* layer = game->AddLayer(7, "Cine");
    CLayerScene scene;
    m_oCinematic.m_pScene = &scene;
    auto* bars = new qCCineBlocBlackBars;
    m_oCinematic.AddBloc(bars);
    bars->OnStart(OverlayAt(0.0f));
    ASSERT_NE(bars->m_pTopBar, nullptr);
    EXPECT_EQ(bars->m_pTopBar->GetParent(), layer);
    EXPECT_EQ(bars->m_pBottomBar->GetParent(), layer);
    bars->OnStop(OverlayAt(5.0f));
    // The local scene dies at the end of this body, before TearDown clears the blocs, so the
    // cinematic is pointed back at the fixture's scene, which outlives it.
    m_oCinematic.m_pScene = &m_oScene;
    // Deleted by the test, and only after OnStop has taken the bars out of the layer.
    delete game;
}

TEST_F(ScreenOverlayPlayTest, APictureWithoutATextureShowsNothing)
{
    auto* fade = new qCPictureCineBlocFadeOut;
    m_oCinematic.AddBloc(fade);
    m_oCinematic.Activate();
    fade->OnStart(OverlayAt(0.0f));
    fade->OnUpdate(OverlayAt(0.5f));
    EXPECT_EQ(fade->GetWindow(), nullptr);
    fade->OnStop(OverlayAt(1.0f));
    m_oCinematic.Deactivate();
}

TEST(ScreenOverlayStoredTest, OlderVersionsKeepTheirDefaults)
{
    EnsureMetaStarted();
    qCCineBlocBlackBars bars;
    // These values differ from the defaults, so a default found after loading shows that the field
    // was not taken from the text.
    bars.m_bBehindAllWindows = false;
    bars.m_fFadeDurationOut = 0.25f;
    bars.m_fAspectRatio = 2.0f;
    const std::string saved = SaveToText(bars);
    const std::string version = "qCCineBlocBlackBars[120420961](1.2)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    std::string old = saved;
    ASSERT_TRUE(ReplaceOnce(old, version, "qCCineBlocBlackBars[120420961](1.0)"));
    // The two fields must stand next to each other in exactly this form. With them gone, loading
    // has to leave the defaults, true and 0.5, while the aspect ratio still comes from the text.
    ASSERT_TRUE(ReplaceOnce(old, "b|m_bBehindAllWindows=0\nf|m_fFadeDurationOut=0.25\n", "")) << old;
    qCCineBlocBlackBars back;
    ASSERT_TRUE(LoadFromText(old, back)) << old;
    EXPECT_TRUE(back.m_bBehindAllWindows);
    EXPECT_EQ(back.m_fFadeDurationOut, 0.5f);
    EXPECT_EQ(back.m_fAspectRatio, 2.0f);

    qCPictureCineBlocFadeOutIn picture;
    picture.m_fHoldDuration = 0.5f;
    picture.m_oColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    picture.m_bUseLayer = true;
    picture.m_iLayer = 3;
    picture.m_fFadeInDuration = 0.75f;
    const std::string pictureText = SaveToText(picture);
    const std::string pictureVersion = "qIPictureDurationCineBloc[20520190](1.3)";
    ASSERT_NE(pictureText.find(pictureVersion), std::string::npos) << pictureText;
    {
        qCPictureCineBlocFadeOutIn copy;
        ASSERT_TRUE(LoadFromText(pictureText, copy));
        // Saving the loaded bloc again and comparing the texts covers every stored field at once.
        EXPECT_EQ(SaveToText(copy), pictureText);
        qCPictureCineBlocFadeOutIn byCopy(copy);
        EXPECT_EQ(byCopy.m_iLayer, 3);
        EXPECT_EQ(byCopy.GetWindow(), nullptr);
    }
    // The stored run in order: hold duration, four colour components, the layer switch and the
    // layer number. Its fields have no names in the text, so order alone tells them apart.
    const std::string fields = "f|=0.5\nf|=0\nf|=0\nf|=0\nf|=1\nb|=1\ni|=3\n";
    ASSERT_NE(pictureText.find(fields), std::string::npos) << pictureText;
    // Each case pairs a minor version with the fields such a text holds: 1.2 has the hold and the
    // colour but no layer, 1.0 has none of them. Version number and body must change together,
    // since the unnamed fields are read by position.
    for (const auto& [minor, body] : {std::pair<u32, std::string>{2, "f|=0.5\nf|=0\nf|=0\nf|=0\nf|=1\n"}, {0, ""}})
    {
        std::string text = pictureText;
        ASSERT_TRUE(ReplaceOnce(text, pictureVersion,
                                "qIPictureDurationCineBloc[20520190](1." + std::to_string(minor) + ")"));
        ASSERT_TRUE(ReplaceOnce(text, fields, body));
        qCPictureCineBlocFadeOutIn back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_FALSE(back.m_bUseLayer);
        EXPECT_EQ(back.m_iLayer, -1);
        EXPECT_EQ(back.m_fHoldDuration, minor >= 1 ? 0.5f : 0.0f);
        EXPECT_EQ(back.m_oColor.m_fR, minor >= 2 ? 0.0f : 1.0f) << "white before 1.2";
        // This field is stored outside the replaced run, so it has to load under either version.
        EXPECT_EQ(back.m_fFadeInDuration, 0.75f);
    }
}
} // namespace
