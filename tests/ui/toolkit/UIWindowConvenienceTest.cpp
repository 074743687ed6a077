/*
 * Checks the small helpers around windows: size and alignment arithmetic, typed search, fade
 * shortcuts, child factories, update callbacks, the easing function and the contrast of the tool
 * colours. Tests that need a root use the fixture's 800 x 600 desktop, while pure arithmetic runs
 * on detached windows. Frames pass only through manager.Update, so callback counts and fade ends
 * follow from the steps given. Scheme colours are shared by the whole process, so the test that
 * changes them puts them back.
 */
#include "app/ColorSchemeSettings.h"
#include "kernel/color/ColorConvert.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UITreeView.h"
#include "ui/toolkit/UIEasing.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
struct UiConvenienceFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;

    void SetUp() override
    {
        // The meta system has to run before the typed searches and the factories are used.
        EnsureMetaStarted();
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(800, 600);
        manager.Init();
    }
};
} // namespace

TEST(UiWindowConvenience, PreferredSizeCentreAndMargins)
{
    const struct
    {
        // The inner size is the larger of minimum and content, then cut to the maximum if that is
        // above 0. So {40, 30, 35} gives 40, then 35: the maximum wins over the minimum. 0 and -1
        // both mean no limit.
        i32 minimum, content, maximum, inner;
    } cases[] = {{10, 30, 20, 20}, {10, 30, 0, 30}, {40, 30, 0, 40}, {40, 30, 35, 35}, {0, 0, -1, 0}};
    for (const auto& c : cases)
    {
        qCUIWindow window;
        window.SetMargins(3, 7);
        EXPECT_EQ(window.m_iMarginLeft, 3);
        EXPECT_EQ(window.m_iMarginRight, 3);
        EXPECT_EQ(window.m_iMarginTop, 7);
        EXPECT_EQ(window.m_iMarginBottom, 7);
        window.m_iMinWidth = window.m_iMinHeight = c.minimum;
        window.m_iContentWidth = window.m_iContentHeight = c.content;
        window.m_iMaxWidth = window.m_iMaxHeight = c.maximum;
        EXPECT_EQ(window.GetInnerPreferredSize().m_iX, c.inner) << c.minimum << " " << c.content << " " << c.maximum;
        // The outer size adds both margins of an axis: 3 + 3 = 6 across and 7 + 7 = 14 down.
        EXPECT_EQ(window.GetOuterPreferredSize().m_iX, c.inner + 6);
        EXPECT_EQ(window.GetOuterPreferredSize().m_iY, c.inner + 14);
    }
    {
        // The preferred size keeps a larger current size on an axis without auto sizing (minimum 10,
        // content 30, maximum 20 inside a 100 x 50 window): 100 x 50, not the outer 26 x 34.
        qCUIWindow window;
        window.SetMargins(3, 7);
        window.SetFlag(qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight, false);
        window.SetSize(100, 50);
        window.m_iMinWidth = window.m_iMinHeight = 10;
        window.m_iContentWidth = window.m_iContentHeight = 30;
        window.m_iMaxWidth = window.m_iMaxHeight = 20;
        EXPECT_EQ(window.GetPreferredSize(), (qSUIPoint{100, 50}));
        // Now the current size is the smaller one: max(10, 30) = 30 is cut to 20, and 20 beats 5.
        window.SetSize(5, 5);
        EXPECT_EQ(window.GetPreferredSize(), (qSUIPoint{20, 20})) << "raised to the limited content, no margins";
    }
    qCUIWindow window;
    // A new window is 5 x 5, and integer division puts its centre at 5 / 2 = 2.
    EXPECT_EQ(window.GetCenter().m_iX, 2);
    EXPECT_EQ(window.GetCenter().m_iY, 2);
    window.SetPosition(10, 20);
    window.SetX(30);
    window.SetY(40);
    window.SetSize(qSUIPoint{7, 9});
    EXPECT_EQ(window.GetX(), 30);
    EXPECT_EQ(window.GetPosition().m_iY, 40);
    // The right edge is x plus width, 30 + 7 = 37; the vertical centre is 40 + 9 / 2 = 44, rounded
    // down.
    EXPECT_EQ(window.GetRight(), 37);
    EXPECT_EQ(window.GetCenter().m_iY, 44);
}

// The outer window is met first and has the wanted name but not the wanted class, so the search
// must go on into its children instead of giving up at the first name match.
TEST_F(UiConvenienceFixture, TypedDescendantSearchSkipsOtherClassesOfTheName)
{
    qCUIWindow* plain = desktop->AddWindow();
    plain->SetName("Title");
    qCUILabel* inner = plain->AddLabel("inner");
    inner->SetName("Title");
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Title"), inner);
    EXPECT_EQ(desktop->FindDescendantOf<qCUIWindow>("Title"), plain);
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Other"), nullptr);
    // Now a window named "Title" still exists, but none of the label class, so the typed search
    // has to return null and not the plain window.
    inner->SetName("Caption");
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Title"), nullptr);
}

TEST_F(UiConvenienceFixture, ShowShortcutsFadeOrApplyAtOnce)
{
    qCUIWindow* window = desktop->AddWindow();
    window->SetFadeTime(1.0f);
    window->SetOpacity(0.5f);
    EXPECT_EQ(window->GetOpacity(), 0.5f);
    // Visibility flips at the call, while the alpha needs the fade time to follow; no Update runs
    // in this test, so a started fade stays unfinished until a Now call ends it.
    window->FadeOut();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->IsFading());
    // The window already counts as hidden here, yet the call must still cut the running fade short
    // and drop the alpha to 0.
    window->SetVisibleNow(false);
    EXPECT_FALSE(window->IsFading());
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    window->FadeIn();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsFading());
    window->ShowNow();
    EXPECT_FALSE(window->IsFading());
    // Fully shown means the window's opacity, 0.5 here, and not 1.
    EXPECT_EQ(window->GetAlpha(), 0.5f);
    window->SetVisible(false);
    EXPECT_TRUE(window->IsFading());
    // Needs more than 32 bits, so storage that cuts the value to 32 bits would fail the
    // comparison.
    const u64 value = 0x1234567890ull;
    window->SetUserValue(value);
    EXPECT_EQ(window->GetUserValue(), value);
}

TEST_F(UiConvenienceFixture, CreatedLayoutWindowHasNoMarginsAndNoParent)
{
    // The factory returns a window without a parent, so the caller owns it; the unique_ptr holds
    // it for the whole test.
    std::unique_ptr<qCUILayoutWindow> window(qCUIWindow::CreateLayoutWindow());
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(window->m_iMarginLeft + window->m_iMarginTop + window->m_iMarginRight + window->m_iMarginBottom, 0);
    desktop->AddChild(window.get());
    EXPECT_EQ(window->GetParent(), desktop);
    // Undoes the parent link before the unique_ptr frees the window, so the desktop is not left
    // with a child it does not own.
    desktop->RemoveChild(window.get());
}

TEST(UiEasing, EaseInRangeRunsFromLowToHighAndClamps)
{
    const struct
    {
        // The middle value is 1 - cos(45 degrees) = 0.29289, and in 10..20 it becomes 10 + 10 *
        // 0.29289 = 12.92893. An empty range (7..7) and a reversed one (2..1) both return the low
        // end, so no division by a zero width shows up.
        f32 x, low, high, expected;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 0.0f},   {1.0f, 0.0f, 1.0f, 1.0f},    {0.5f, 0.0f, 1.0f, 0.29289322f},
        {-3.0f, 0.0f, 1.0f, 0.0f},  {5.0f, 0.0f, 1.0f, 1.0f},    {-0.5f, 0.0f, 1.0f, 0.0f},
        {15.0f, 10.0f, 20.0f, 12.928932f}, {7.0f, 7.0f, 7.0f, 7.0f}, {1.5f, 2.0f, 1.0f, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseInRange(c.x, c.low, c.high), c.expected, 1e-5f) << c.x << " in " << c.low << ".." << c.high;
    // Flat at the start: the first step is far smaller than the last.
    EXPECT_LT(EaseInRange(0.01f, 0.0f, 1.0f), (1.0f - EaseInRange(0.99f, 0.0f, 1.0f)) * 0.1f);
}

// Points compare as their two coordinates here.
static bool operator==(const qSUIPoint& a, const qSUIPoint& b)
{
    return a.m_iX == b.m_iX && a.m_iY == b.m_iY;
}

namespace
{
// Keeps the window and a copy of the point of each query, so the test can look at them after the
// event object is gone.
struct SPointQueries
{
    std::vector<std::pair<qCUIWindow*, qSUIPoint>> m_vSeen;
    void On(qSUIPointQueryEvent& event) { m_vSeen.emplace_back(event.m_pWindow, event.m_oPoint); }
};

// Counts calls and ignores the frame time; the tests compare the count with the number of manager
// updates.
struct SUpdateCount
{
    u32 m_uCount = 0;
    void On(f32) { ++m_uCount; }
};
} // namespace

TEST_F(UiConvenienceFixture, EdgesAspectCornersAndFactories)
{
    qCUIWindow* parent = desktop->AddWindow();
    parent->SetPosition(10, 20);
    parent->SetSize(200, 100);
    // Order is left, top, right, bottom. The sides differ on purpose, so that a mixed-up margin
    // changes a result below.
    parent->SetMargins(5, 4, 6, 8);
    qCUIWindow* child = parent->AddWindow();
    child->SetSize(40, 30);
    child->m_iAnchorLeft = 1;
    child->m_iAnchorTop = 2;
    child->m_iAnchorRight = 3;
    child->m_iAnchorBottom = 7;
    // Each edge alone moves one axis: parent margin plus the anchor distance.
    child->SetPosition(50, 50);
    child->AlignLeft();
    EXPECT_EQ(child->GetPosition(), (qSUIPoint{6, 50}));
    child->AlignTop();
    EXPECT_EQ(child->GetPosition(), (qSUIPoint{6, 6}));
    child->AlignRight();
    // Far edges count back from the parent's size: 200 - 40 - 6 - 3 = 151 across, and below 100 -
    // 30 - 8 - 7 = 55 down.
    EXPECT_EQ(child->GetPosition(), (qSUIPoint{200 - 40 - 6 - 3, 6}));
    child->AlignBottom();
    EXPECT_EQ(child->GetPosition(), (qSUIPoint{151, 100 - 30 - 8 - 7}));

    // The parent's client area is 189 x 88: a 4:3 window fills its height and is centred.
    child->SetSize(40, 30);
    // The full width of 189 would need a height of 189 * 30 / 40 = 141, more than the 88 there is.
    // So the height decides, and the width is 88 * 40 / 30 = 117, rounded down.
    child->FitOwnAspect();
    EXPECT_EQ(child->m_iHeight, 88);
    EXPECT_EQ(child->m_iWidth, 117);
    EXPECT_EQ(child->GetPosition(), (qSUIPoint{(189 - 117) / 2, 0}));

    child->SetMargins(2, 3, 0, 0);
    // The new margins of 2 and 3 move the client origin; the far corner is then measured from that
    // origin by the window's whole 117 x 88 size.
    const qSUIPoint origin = child->GetClientOriginInRoot();
    EXPECT_EQ(child->GetClientFarCornerInRoot(), (qSUIPoint{origin.m_iX + 117, origin.m_iY + 88}));

    SPointQueries queries;
    child->OnPointQuery({3, 4}); // no delegate: nothing happens
    child->m_dPointQuery = decltype(child->m_dPointQuery)::FromMember<&SPointQueries::On>(&queries);
    child->OnPointQuery({3, 4});
    ASSERT_EQ(queries.m_vSeen.size(), 1u);
    EXPECT_EQ(queries.m_vSeen[0].first, child);
    EXPECT_EQ(queries.m_vSeen[0].second, (qSUIPoint{3, 4}));

    // The layouters are shared instances, so comparing addresses is enough to tell which kind a
    // window got.
    EXPECT_EQ(parent->AddVerticalLayoutWindow()->GetLayouter(), &qCUILayouterVertMini::Instance());
    EXPECT_EQ(parent->AddHorizontalLayoutWindow()->GetLayouter(), &qCUILayouterHorzMini::Instance());
    qCUIPictureButton* plain = parent->AddPictureButton(qCTString<>());
    EXPECT_EQ(plain->GetParent(), parent);
    EXPECT_FALSE(plain->m_oPicture);
}

TEST_F(UiConvenienceFixture, PicturesAndPictureButtonsTakeTheSizeOfALoadedTexture)
{
    qCUIWindow* parent = desktop->AddWindow();
    const struct
    {
        // A size is taken only from a loaded texture whose width and height are both usable. In
        // the last row a width of 0 also rejects the good height of 24, so no half-set minimum
        // remains.
        u32 m_uLoaded, m_uWidth, m_uHeight;
        i32 m_iMinWidth, m_iMinHeight; // 0: the picture keeps its own size
    } cases[] = {
        {1, 48, 24, 48, 24},
        {0, 48, 24, 0, 0},
        {0, qCTexture::kNoSize, qCTexture::kNoSize, 0, 0},
        {1, 0, 24, 0, 0},
    };
    for (const auto& c : cases)
    {
        qCTexture texture;
        texture.m_uLoaded = c.m_uLoaded;
        texture.m_uWidth = c.m_uWidth;
        texture.m_uHeight = c.m_uHeight;
        qCUIPicture* picture = parent->AddPicture(qCTexturePtr(&texture));
        qCUIPictureButton* button = parent->AddPictureButton(qCTexturePtr(&texture));
        EXPECT_EQ(picture->GetParent(), parent);
        EXPECT_EQ(picture->m_oTexture.Get(), &texture);
        EXPECT_EQ(picture->m_iMinWidth, c.m_iMinWidth) << c.m_uWidth << " loaded " << c.m_uLoaded;
        EXPECT_EQ(picture->m_iMinHeight, c.m_iMinHeight);
        if (c.m_iMinWidth)
        {
            EXPECT_EQ(picture->m_iWidth, 48);
            EXPECT_EQ(picture->m_iHeight, 24);
            EXPECT_EQ(button->m_iMinWidth, 48);
            EXPECT_EQ(button->m_iMinHeight, 24);
        }
        else
            EXPECT_EQ(button->m_iMinWidth, 0) << "no size from a texture without one";
        // The texture is a local of this loop pass, but picture and button stay under the parent.
        // Both references have to go before the pass ends, or the windows would point at a
        // destroyed texture.
        picture->m_oTexture.Release();
        button->m_oPicture.Release();
    }
    EXPECT_FALSE(parent->AddPicture()->m_oTexture);
}

TEST_F(UiConvenienceFixture, AddUpdateCallsTheMemberEveryFrameUntilRemoved)
{
    qCUIWindow* window = desktop->AddWindow();
    SUpdateCount count;
    const auto member = qCTDelegate<void(f32)>::FromMember<&SUpdateCount::On>(&count);
    // Callbacks live in the root's list. A window without a root has nowhere to join, and
    // AddUpdate reports that by returning false.
    qCUIWindow loose;
    EXPECT_FALSE(loose.AddUpdate(member)) << "no root, no list";
    ASSERT_TRUE(window->AddUpdate(member));
    EXPECT_TRUE(window->HasState(qCUIWindow::State_Updating));
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_EQ(count.m_uCount, 2u);
    window->RemoveUpdate(member);
    // The state goes with the callback; the third frame below must leave the count at 2.
    EXPECT_FALSE(window->HasState(qCUIWindow::State_Updating));
    manager.Update(0.1f);
    EXPECT_EQ(count.m_uCount, 2u);
}

// A window's own update and its fade share the root's list but not their entries: the fade runs
// beside the update, and taking the update away leaves the fade's entry to the fade.
TEST_F(UiConvenienceFixture, AWindowsOwnUpdateAndItsFadeKeepTheirOwnEntries)
{
    SUpdateCount count;
    const auto member = qCTDelegate<void(f32)>::FromMember<&SUpdateCount::On>(&count);
    qCUIWindow* window = desktop->AddWindow();
    ASSERT_TRUE(window->AddUpdate(member));
    window->m_fFadeTime = 0.5f;
    window->Show(false, false);
    EXPECT_TRUE(window->IsFadeUpdateJoined());
    // Ten steps of 0.1 s make 1 s, twice the fade time, so the fade ends halfway and the callback
    // still gets all ten calls.
    for (int i = 0; i < 10; ++i)
        manager.Update(0.1f);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.0f);
    EXPECT_FALSE(window->IsFadeUpdateJoined()) << "the fade ended";
    EXPECT_TRUE(window->HasState(qCUIWindow::State_Updating)) << "the own update stays";
    EXPECT_EQ(count.m_uCount, 10u);
    window->RemoveUpdate(member);

    // Fading out over 5 s, an update comes and goes, then the window is deleted: the fade's entry
    // leaves with it (a freed window left in the list is a use after free under the sanitizer).
    qCUIWindow* fading = desktop->AddWindow();
    fading->m_fFadeTime = 5.0f;
    fading->Show(false, false);
    ASSERT_TRUE(fading->AddUpdate(member));
    fading->RemoveUpdate(member);
    EXPECT_FALSE(fading->HasState(qCUIWindow::State_Updating));
    EXPECT_TRUE(fading->IsFadeUpdateJoined()) << "still fading";
    // Taken while the fade is the window's one remaining entry, so the deletion must lower the
    // count by exactly one.
    const u32 entries = desktop->m_vUpdates.GetCount();
    fading->CloseAndDelete();
    EXPECT_EQ(desktop->m_vUpdates.GetCount(), entries - 1);
    manager.Update(0.1f);
    // The callback was removed from the second window before a frame ran, so the count is still
    // the first window's ten.
    EXPECT_EQ(count.m_uCount, 10u);
}

namespace
{
// The contrast ratio of two colours by their relative luminance (sRGB channels made linear).
f32 Contrast(const qCColor& a, const qCColor& b)
{
    // Alpha is ignored: both colours count as opaque.
    const auto luminance = [](const qCColor& c) {
        // The sRGB curve is a straight line for dark values and a power curve above 0.04045, so a
        // plain power function would misjudge dark backgrounds.
        const auto linear = [](f32 v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(c.m_fR) + 0.7152f * linear(c.m_fG) + 0.0722f * linear(c.m_fB);
    };
    const f32 la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps black
    // from dividing by zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
} // namespace

// The tool windows' text on every background of the tool scheme: frames, categories, edit fields,
// selections and the tool panels (the tooltip colour) keep a contrast of 4.5 at least.
TEST_F(UiConvenienceFixture, ToolTextIsReadableOnEveryToolBackground)
{
    // The scheme is global, so all 28 colours are saved here and written back at the end. The
    // checks between are EXPECT and not ASSERT, since an early return would leave the changed
    // scheme to later tests.
    qCColor saved[28];
    for (u32 i = 0; i < 28; ++i)
        saved[i] = GetSchemeColor(i);
    // Has to come before the controls are made: the table below reads their text colours right
    // after creation.
    qCColorSchemeSettings().Apply();
    qCUIWindow* panel = desktop->AddWindow();
    const struct
    {
        const char* name;
        qCColor text;
    } texts[] = {
        {"label", panel->AddLabel("Row")->m_cTextColor},
        {"check box", panel->AddCheckBox("Tick")->m_cTextColor},
        {"edit", panel->AddEdit()->m_cTextColor},
        {"tree view", panel->AddTreeViewChild()->m_cTextColor},
        {"caption", GetSchemeColor(17)},
    };
    for (const auto& t : texts)
        for (u32 background : {0u, 2u, 3u, 4u, 13u, 26u})
            EXPECT_GE(Contrast(t.text, GetSchemeColor(background)), 4.5f)
                << t.name << " on " << GetSchemeColorName(background);
    for (u32 i = 0; i < 28; ++i)
        SetSchemeColor(i, saved[i]);
}
