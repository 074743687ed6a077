#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIEasing.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct UiConvenienceFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;

    void SetUp() override
    {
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
        EXPECT_EQ(window.GetOuterPreferredSize().m_iX, c.inner + 6);
        EXPECT_EQ(window.GetOuterPreferredSize().m_iY, c.inner + 14);
    }
    qCUIWindow window;
    EXPECT_EQ(window.GetCenter().m_iX, 2);
    EXPECT_EQ(window.GetCenter().m_iY, 2);
    window.SetPosition(10, 20);
    window.SetX(30);
    window.SetY(40);
    window.SetSize(qSUIPoint{7, 9});
    EXPECT_EQ(window.GetX(), 30);
    EXPECT_EQ(window.GetPosition().m_iY, 40);
    EXPECT_EQ(window.GetRight(), 37);
    EXPECT_EQ(window.GetCenter().m_iY, 44);
}

TEST_F(UiConvenienceFixture, TypedDescendantSearchSkipsOtherClassesOfTheName)
{
    qCUIWindow* plain = desktop->AddWindow();
    plain->SetName("Title");
    qCUILabel* inner = plain->AddLabel("inner");
    inner->SetName("Title");
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Title"), inner);
    EXPECT_EQ(desktop->FindDescendantOf<qCUIWindow>("Title"), plain);
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Other"), nullptr);
    inner->SetName("Caption");
    EXPECT_EQ(desktop->FindDescendantOf<qCUILabel>("Title"), nullptr);
}

TEST_F(UiConvenienceFixture, ShowShortcutsFadeOrApplyAtOnce)
{
    qCUIWindow* window = desktop->AddWindow();
    window->SetFadeTime(1.0f);
    window->SetOpacity(0.5f);
    EXPECT_EQ(window->GetOpacity(), 0.5f);
    window->FadeOut();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->IsFading());
    window->SetVisibleNow(false);
    EXPECT_FALSE(window->IsFading());
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    window->FadeIn();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsFading());
    window->ShowNow();
    EXPECT_FALSE(window->IsFading());
    EXPECT_EQ(window->GetAlpha(), 0.5f);
    window->SetVisible(false);
    EXPECT_TRUE(window->IsFading());
    const u64 value = 0x1234567890ull;
    window->SetUserValue(value);
    EXPECT_EQ(window->GetUserValue(), value);
}

TEST_F(UiConvenienceFixture, CreatedLayoutWindowHasNoMarginsAndNoParent)
{
    std::unique_ptr<qCUILayoutWindow> window(qCUIWindow::CreateLayoutWindow());
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(window->m_iMarginLeft + window->m_iMarginTop + window->m_iMarginRight + window->m_iMarginBottom, 0);
    desktop->AddChild(window.get());
    EXPECT_EQ(window->GetParent(), desktop);
    desktop->RemoveChild(window.get());
}

TEST(UiEasing, EaseInRangeRunsFromLowToHighAndClamps)
{
    const struct
    {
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
