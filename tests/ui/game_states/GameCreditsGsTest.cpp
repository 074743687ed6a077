#include "ui/game_states/GameCreditsGs.h"

#include "app/Scheduler.h"
#include "meta/MetaTestSupport.h"
#include "ui/GameCredits.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A credits window made in code: a 100 pixels high moving frame at y 50 whose line frame sits at
// y 20, and a back button; the fade takes half a second.
class CCodeCreditsGs : public qCGameCreditsGs
{
public:
    explicit CCodeCreditsGs(qCUIWindow* parent) : m_pParent(parent) {}
    void BuildWindows() override
    {
        qCUIWindow* window = m_pParent->AddWindow();
        window->SetFadeTime(0.5f);
        qCUIWindow* moving = window->AddWindow();
        moving->SetName(qCTString<>("MOVING_FRAME"));
        moving->SetPosition(0, 50);
        moving->SetSize(200, 100);
        qCUIWindow* lines = moving->AddWindow();
        lines->SetName(qCTString<>("LINE_FRAME"));
        lines->SetPosition(0, 20);
        m_oHolder.Attach(nullptr, window);
        AdoptWindow(window);
    }

private:
    qCUIWindow* m_pParent;
};

qSTime Step(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}
} // namespace

TEST(GameCreditsGs, LineTemplatesMatchTheFirstKeyHeldByTheKindUnlessExcluded)
{
    EnsureMetaStarted();
    qCGameCreditsGs state;
    for (u32 kind : {u32(qSGameCreditsLineType::BigTitle), u32(qSGameCreditsLineType::Title), u32(qSGameCreditsLineType::Name)})
        state.AddLineTemplate(kind, qSResourcePath(qCTStringRef<>("Ui"), qCTStringRef<>(qSGameCreditsLineType::GetName(kind))));
    state.AddExcludedKind(qCTString<>("Secret"));
    struct SCase
    {
        const char* kind;
        const char* found; // null: none
    };
    const SCase cases[] = {{"BigTitle", "BigTitle"}, {"Title", "Title"}, {"Name", "Name"}, {"SubTitle2", "Title"},
                           {"Secret_Name", nullptr}, {"Other", nullptr}, {"", nullptr}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const qCGameCreditsGs::SLineTemplate* found = state.FindLineTemplate(qCTString<>(c.kind));
        EXPECT_EQ(found ? found->m_sKind : qCTString<>("(none)"), qCTString<>(c.found ? c.found : "(none)"));
    }

    state.SetSpeeds(40.0f, qCGameCreditsGs::kUnsetSpeed, qCGameCreditsGs::kUnsetSpeed);
    EXPECT_EQ(state.GetFastSpeed(), 120.0f);
    EXPECT_EQ(state.GetSlowSpeed(), -80.0f);
    state.SetSpeeds(40.0f, 100.0f, 5.0f);
    EXPECT_EQ(state.GetFastSpeed(), 100.0f);
    EXPECT_EQ(state.GetSlowSpeed(), 5.0f);
}

// The frame waits for the fade-in, moves up at 50 pixels a second until it has moved by its own
// height (line frame's y, no lines), then the window fades out and the state closes.
TEST(GameCreditsGs, TheFrameScrollsByItsHeightThenTheStateFadesOutAndCloses)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(640, 360);
    manager.Init();
    // A line no template knows gets no window and no space.
    qCGameCredits credits;
    credits.m_vpLines.Append(new qCGameCreditsLine());
    credits.m_vpLines[0]->m_sKind = qCTString<>("Unknown");
    CCodeCreditsGs state(desktop);
    state.Setup(nullptr, nullptr, &credits);
    state.Enter(Step(0.0f));
    state.SetActive(Step(0.0f), true);
    ASSERT_NE(state.GetMovingFrame(), nullptr);
    EXPECT_EQ(state.GetMovingFrame()->GetRect().m_iHeight, 20) << "no line windows: the line frame's y";
    EXPECT_EQ(state.GetLineWindowCount(), 0u);
    EXPECT_TRUE(state.IsScrolling());

    state.PostUpdate(Step(0.5f)); // the fade-in
    EXPECT_EQ(state.GetMovingFrame()->GetRect().m_iY, 50);
    state.PostUpdate(Step(0.1f));
    EXPECT_EQ(state.GetMovingFrame()->GetRect().m_iY, 45);
    state.PostUpdate(Step(0.1f));
    EXPECT_EQ(state.GetMovingFrame()->GetRect().m_iY, 40);
    EXPECT_TRUE(state.IsScrolling());
    state.PostUpdate(Step(0.1f));
    state.PostUpdate(Step(0.1f));
    EXPECT_EQ(state.GetMovingFrame()->GetRect().m_iY, 30) << "clamped at start minus height";
    EXPECT_TRUE(state.IsExiting());
    EXPECT_FALSE(state.IsClosing());
    state.PostUpdate(Step(0.5f));
    EXPECT_TRUE(state.IsClosing());
    state.Leave(Step(0.0f));
    EXPECT_EQ(state.GetWindow(), nullptr);
}

TEST(GameCreditsGs, BackingOutFadesOutAtOnce)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(640, 360);
    manager.Init();
    CCodeCreditsGs state(desktop);
    state.Enter(Step(0.0f));
    state.SetActive(Step(0.0f), true);
    state.OnBackPressed();
    EXPECT_TRUE(state.IsExiting());
    state.PostUpdate(Step(0.6f));
    EXPECT_TRUE(state.IsClosing());
    state.Leave(Step(0.0f));
}
