/*
 * Checks how cinematic elements place, size, fade and store the window they show. The placement
 * and text tests share one path: an element is added to a cinematic, its fields are set, OnStart
 * builds the window from them and OnStop takes it away, so fields must be set before OnStart or be
 * followed by a rebuild. The windows land in a desktop registered through qIGameState, which the
 * fixture sets up and withdraws around each of its tests. The storage test builds no window and
 * works on saved text, edited to look like earlier versions.
 */
#include "ui/cine/TwoDimCineBlocs.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "../toolkit/GlyphQuadDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Sets the total time only. The tests pass 0 for the start of an element and 2 for its end.
qSTime ElementAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

// An element whose window is a plain window of a fixed size.
class CBoxElement : public qICineBloc2dElement
{
public:
    qCUIWindow* CreateWindow(qCUIWindow* parent) override
    {
        qCUIWindow* window = parent->AddWindow();
        // Automatic sizing goes off first so that the size set below is the one the element starts
        // from.
        window->SetAutoWidth(false);
        window->SetAutoHeight(false);
        window->SetSize(m_iWidth, m_iHeight);
        return window;
    }
    i32 m_iWidth = 100;
    i32 m_iHeight = 50;
};

// A 1000 x 500 desktop as the UI root and a cinematic in a scene.
class TwoDimCineBlocsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetMargins(0, 0);
        m_pDesktop->SetSize(1000, 500);
        m_oManager.Init();
        qIGameState::SetUiDesktop(m_pDesktop, m_pDesktop);
        m_oCinematic.m_pScene = &m_oScene;
    }
    // Runs before the members are destroyed, so the blocs go while the desktop still exists. The
    // desktop is then withdrawn from qIGameState, which would otherwise keep a pointer to it after
    // m_oManager is gone.
    void TearDown() override
    {
        m_oCinematic.ClearBlocs();
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }
    template <class T>
    T* Add()
    {
        // The tests never delete the bloc; they leave it to the cinematic until ClearBlocs.
        auto* bloc = new T;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    // Members are destroyed in reverse order, so the scene outlives the cinematic that points to
    // it, and the manager outlives both.
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCGameScene m_oScene;
    qCCinematic m_oCinematic;
};

TEST_F(TwoDimCineBlocsTest, TheWindowIsPlacedByItsAnchorsAndSizedByItsRatios)
{
    struct SCase
    {
        // One value serves both axes of both anchors: 0 is left or top, 1 the middle, 2 right or
        // bottom. The window's anchor point is laid on the parent's, so 1 gives x = 500 - 50 = 450
        // and 2 gives x = 1000 - 100 = 900.
        u32 m_uAnchor;
        // The position is a share of the parent's size, 0.5 * 1000 = 500 across. A ratio of 0
        // leaves the size alone; otherwise it sets one side and the other follows: width 0.5 *
        // 1000 = 500 makes the height 50 * 500 / 100 = 250.
        f32 m_fPos, m_fWidthRatio, m_fHeightRatio;
        qSUIRect m_rExpected;
    };
    const SCase cases[] = {
        {0, 0.5f, 0.0f, 0.0f, {500, 250, 100, 50}},    // the top-left corner at the centre
        {1, 0.0f, 0.0f, 0.0f, {450, 225, 100, 50}},    // centred
        {2, 0.0f, 0.0f, 0.0f, {900, 450, 100, 50}},    // bottom-right in the corner
        {0, 0.0f, 0.5f, 0.0f, {0, 0, 500, 250}},       // half as wide, the aspect kept
        {0, 0.0f, 0.0f, 0.2f, {0, 0, 200, 100}},       // a fifth as high
    };
    for (const SCase& c : cases)
    {
        auto* element = Add<CBoxElement>();
        element->m_eParentAnchorX = element->m_eParentAnchorY = c.m_uAnchor;
        element->m_eWindowAnchorX = element->m_eWindowAnchorY = c.m_uAnchor;
        element->m_fPosX = element->m_fPosY = c.m_fPos;
        element->m_fWidthRatio = c.m_fWidthRatio;
        element->m_fHeightRatio = c.m_fHeightRatio;
        element->OnStart(ElementAt(0.0f));
        ASSERT_NE(element->GetWindow(), nullptr);
        const qSUIRect r = element->GetWindow()->GetRect();
        EXPECT_EQ(r.m_iX, c.m_rExpected.m_iX) << c.m_uAnchor << " " << c.m_fWidthRatio;
        EXPECT_EQ(r.m_iY, c.m_rExpected.m_iY) << c.m_uAnchor << " " << c.m_fWidthRatio;
        EXPECT_EQ(r.m_iWidth, c.m_rExpected.m_iWidth) << c.m_uAnchor << " " << c.m_fWidthRatio;
        EXPECT_EQ(r.m_iHeight, c.m_rExpected.m_iHeight) << c.m_uAnchor << " " << c.m_fWidthRatio;
        element->OnStop(ElementAt(2.0f));
        EXPECT_EQ(element->GetWindow(), nullptr);
    }

    // Wider than the parent, centred: fitted to the parent's width at x 0, unless asked not to.
    auto* wide = Add<CBoxElement>();
    // Fitting cuts 1400 to 1000, so centring gives x = 500 - 500 = 0. Without it the window keeps
    // its width and starts at 500 - 700 = -200.
    wide->m_iWidth = 1400;
    wide->m_eParentAnchorX = wide->m_eWindowAnchorX = 1;
    wide->m_fPosX = 0.0f;
    wide->OnStart(ElementAt(0.0f));
    EXPECT_EQ(wide->GetWindow()->GetRect().m_iX, 0);
    EXPECT_EQ(wide->GetWindow()->GetRect().m_iWidth, 1000);
    wide->OnStop(ElementAt(2.0f));
    wide->m_bFitToParent = false;
    // A stopped element can be started again, and the new window follows the changed flag.
    wide->OnStart(ElementAt(0.0f));
    EXPECT_EQ(wide->GetWindow()->GetRect().m_iX, -200);
    wide->OnStop(ElementAt(2.0f));

    // A window without height stays without height when a width ratio scales it.
    auto* flat = Add<CBoxElement>();
    flat->m_iHeight = 0;
    flat->m_fPosX = flat->m_fPosY = 0.0f;
    flat->m_fWidthRatio = 0.5f;
    flat->OnStart(ElementAt(0.0f));
    EXPECT_EQ(flat->GetWindow()->GetRect().m_iWidth, 500);
    EXPECT_EQ(flat->GetWindow()->GetRect().m_iHeight, 0);
    flat->OnStop(ElementAt(2.0f));
}

TEST_F(TwoDimCineBlocsTest, ACinematicWithoutASceneShowsItsWindowInTheRoot)
{
    qCCinematic unplaced;
    auto* element = new CBoxElement;
    unplaced.AddBloc(element);
    element->OnStart(ElementAt(0.0f));
    ASSERT_NE(element->GetWindow(), nullptr);
    EXPECT_EQ(element->GetWindow()->GetParent(), m_pDesktop);
    // Nothing has set a position yet, so this is the default: 0.5 of the root's 1000.
    EXPECT_EQ(element->GetWindow()->GetRect().m_iX, 500);
    element->m_fPosX = 0.0f;
    // The window already exists, so the new position is applied by building it again.
    element->RecreateWindow();
    ASSERT_NE(element->GetWindow(), nullptr) << "rebuilt in the root as well";
    EXPECT_EQ(element->GetWindow()->GetRect().m_iX, 0);
    element->OnStop(ElementAt(2.0f));
    // TearDown clears m_oCinematic only, so this local cinematic is cleared here.
    unplaced.ClearBlocs();
}

TEST_F(TwoDimCineBlocsTest, ItFadesInAndOutAtTheEndsOfItsSpan)
{
    auto* element = Add<CBoxElement>();
    // The default fade takes 0.5 of a span of 2: at 0.25 the opacity is 0.25 / 0.5 = 0.5, and at
    // 1.75 it is (2 - 1.75) / 0.5 = 0.5.
    for (const auto& [t, opacity] : {std::pair{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {1.5f, 1.0f}, {1.75f, 0.5f},
                                     {2.0f, 0.0f}})
        EXPECT_FLOAT_EQ(element->GetOpacityAt(t), opacity) << t;
    element->OnStart(ElementAt(0.0f));
    // OnUpdate carries the computed opacity over to the window.
    element->OnUpdate(ElementAt(0.25f));
    EXPECT_FLOAT_EQ(element->GetWindow()->GetOpacity(), 0.5f);
    element->OnStop(ElementAt(2.0f));

    qCTVector<qCVec2> points;
    element->GetDisplayCurve(points);
    EXPECT_EQ(points.GetCount(), 4u);
    element->m_fFadeDuration = 0.0f;
    EXPECT_EQ(element->GetOpacityAt(0.0f), 1.0f);
    EXPECT_EQ(element->GetOpacityAt(2.5f), 1.0f) << "no fade divides nothing";
    points.Clear();
    // A point put in beforehand shows that, without a fade, the curve is neither emptied nor added
    // to.
    points.Append(qCVec2(9.0f, 9.0f));
    element->GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 1u) << "left as it was";
}

TEST(TwoDimCinePictureTest, ItIsLabelledByItsTextureFileName)
{
    // This test has no fixture to start the meta system for it.
    EnsureMetaStarted();
    qCCineBloc2dPicture picture;
    picture.m_rrTexture.Set("Ui"_qs, "Cine\\Title.png"_qs);
    qCTString<qChar> label;
    picture.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Cine\\Title.png");
}

TEST_F(TwoDimCineBlocsTest, ATextShrinksToFitAndClampsItsScale)
{
    auto* text = Add<qCCineBloc2dText>();
    text->m_sText = "Far beyond the hills"_qs;
    qCTString<qChar> label;
    text->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Far beyond the hills");
    // The scale is held between 0.001 and 1000 when it reaches the label, so 0 still gives a tiny
    // positive scale.
    for (const auto& [scale, used] : {std::pair{5000.0f, 1000.0f}, {0.0f, 0.001f}, {2.0f, 2.0f}})
    {
        text->m_fTextScale = scale;
        // Fitting is off so that OnStart shows the clamp alone; the shrinking is then called by
        // hand.
        text->m_bFitToParent = false;
        text->OnStart(ElementAt(0.0f));
        auto* window = static_cast<qCUILabel*>(text->GetWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_FLOAT_EQ(window->m_fTextScale, used) << scale;
        EXPECT_EQ(window->m_iAlignH, 1);
        // Shrinking scales the text by the parent's share of the label's width.
        window->SetAutoWidth(false);
        window->SetWidth(2000);
        text->ShrinkToWidth(1000, 500);
        // The share is applied to the element's own scale and clamped afterwards: 5000 * 0.5 =
        // 2500 gives 1000. Starting from the label's clamped 1000 would give 500.
        EXPECT_FLOAT_EQ(window->m_fTextScale, std::clamp(0.5f * scale, 0.001f, 1000.0f)) << scale;
        EXPECT_EQ(text->m_fTextScale, scale) << "its own scale is kept";
        text->OnStop(ElementAt(2.0f));
    }
}

TEST(TwoDimCineBlocsStoredTest, AnElementOfOneZeroStoredItsCentre)
{
    EnsureMetaStarted();
    qCCineBloc2dText text;
    text.m_sText = "Hello"_qs;
    text.m_fWidthRatio = 0.25f;
    text.m_eWindowAnchorX = 2;
    text.m_bFitToParent = false;
    // Several fields differ from their defaults, so a value that was not stored, or not read back,
    // shows up below.
    const std::string saved = SaveToText(text);
    const std::string version = "qICineBloc2dElement[38834579](1.2)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    {
        qCCineBloc2dText back;
        ASSERT_TRUE(LoadFromText(saved, back));
        EXPECT_EQ(SaveToText(back), saved);
    }
    // These lines must match the order in which the element writes its fields: 0.25 is the width
    // ratio, 2 the window's horizontal anchor and the last 0 the fit flag.
    const std::string fields = "f|=0.25\nf|=0\nu|=0\nu|=0\nu|=2\nu|=0\nb|=0\n";
    ASSERT_NE(saved.find(fields), std::string::npos) << saved;
    std::string old = saved;
    // The version and the fields change together, since a reader told 1.0 does not expect these
    // lines.
    ASSERT_TRUE(ReplaceOnce(old, version, "qICineBloc2dElement[38834579](1.0)"));
    ASSERT_TRUE(ReplaceOnce(old, fields, ""));
    qCCineBloc2dText back;
    ASSERT_TRUE(LoadFromText(old, back)) << old;
    // An element of 1.0 comes back anchored by its middle, with no offset when it stood at the
    // centre. The fields it lacks take their defaults, not the 0.25 and false saved above.
    EXPECT_EQ(back.m_fPosX, 0.0f);
    EXPECT_EQ(back.m_fPosY, 0.0f);
    EXPECT_EQ(back.m_eParentAnchorX, 1u);
    EXPECT_EQ(back.m_eWindowAnchorY, 1u);
    EXPECT_TRUE(back.m_bFitToParent);
    EXPECT_EQ(back.m_fWidthRatio, 0.0f);

    // The text's own versions: no localised text before 1.1, no font before 1.2.
    std::string textOld = saved;
    // Only the text's version is lowered; the base element stays at 1.2 and keeps its fields.
    ASSERT_TRUE(ReplaceOnce(textOld, "qCCineBloc2dText[38834598](1.2)", "qCCineBloc2dText[38834598](1.0)"));
    const size_t colour = textOld.find("s|m_sText=Hello\n");
    ASSERT_NE(colour, std::string::npos) << textOld;
    // Searching from the text's line skips any earlier match. Five lines of five characters make
    // 25, so end falls just after the last of them.
    const size_t end = textOld.find("f|=1\nf|=1\nf|=1\nf|=1\nf|=1\n", colour) + 25;
    // The cut also drops the closing brace, so it is put back.
    textOld = textOld.substr(0, end) + "}\n";
    qCCineBloc2dText fromOld;
    ASSERT_TRUE(LoadFromText(textOld, fromOld)) << textOld;
    EXPECT_STREQ(fromOld.m_sText.CStr(), "Hello");
    EXPECT_TRUE(fromOld.m_rrLocalText.IsEmpty());
}
} // namespace
// The label measures its text again at each change of font or scale, so the window takes the size
// of the text as drawn: glyphs of 8 on a line of 16, at scale 2, "AB" is 32 x 32.
TEST_F(TwoDimCineBlocsTest, TheTextWindowTakesTheSizeOfItsScaledText)
{
    // Built on the first run and never deleted, so the font outlives each desktop and label that
    // uses it.
    static qCFont* s_pFont = [] {
        auto* font = new qCFont();
        MakeGlyphTableFont(*font, 128, 7.0f, [](u32) { return 8.0f; });
        return font;
    }();
    m_pDesktop->SetFont(qCFontPtr(s_pFont));
    auto* text = Add<qCCineBloc2dText>();
    text->m_sText = "AB"_qs;
    text->m_bFitToParent = false;
    // Two glyphs of 8 are as wide as one line of 16 is high, so one number serves for both sides.
    for (const auto& [scale, size] : {std::pair{1.0f, 16}, {2.0f, 32}})
    {
        text->m_fTextScale = scale;
        text->OnStart(ElementAt(0.0f));
        ASSERT_NE(text->GetWindow(), nullptr);
        EXPECT_EQ(text->GetWindow()->m_iWidth, size) << scale;
        EXPECT_EQ(text->GetWindow()->m_iHeight, size) << scale;
        text->OnStop(ElementAt(2.0f));
    }
    m_pDesktop->SetFont(qCFontPtr());
}
