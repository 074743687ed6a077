#include "ui/game_states/GameCreditsGs.h"

#include "app/Scheduler.h"
#include "meta/MetaTestSupport.h"
#include "ui/GameCredits.h"
#include "ui/game_states/GameCreditsTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UiFontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
        qCUIWindow* window = MakeCodeCreditsWindow(m_pParent, 20);
        m_oHolder.Attach(nullptr, window);
        if (m_bTooltip)
        {
            window->ShowTooltipText({5, 5}, "Hint");
            m_bTooltipShown = window->IsTooltipShowing();
        }
        AdoptWindow(window);
    }
    using qCGameCreditsGs::FitLineLabel;
    bool m_bTooltip = false;
    bool m_bTooltipShown = false;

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

// A line's label takes the height of its text wrapped to its width, and the line window grows with
// it: three words of 50 pixels in 60 make three lines of 16.
TEST(GameCreditsGs, ALineLabelTakesItsWrappedTextHeight)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(640, 360);
    qCFont font;
    MakeTestUiFont(font);
    qCUIWindow* line = desktop->AddWindow();
    line->SetSize(300, 30);
    auto* label = new qCUILabel();
    line->AddChild(label);
    label->SetName(qCTString<>("LABEL"));
    label->SetFont(qCFontPtr(&font));
    label->SetSize(60, 16);
    CCodeCreditsGs::FitLineLabel(*line, qCTString<>("Hello Hello Hello"));
    EXPECT_EQ(label->GetText(), qCTString<>("Hello Hello Hello"));
    EXPECT_EQ(label->GetRect().m_iHeight, 48);
    EXPECT_EQ(line->GetRect().m_iHeight, 62) << "30 grown by 32";
    CCodeCreditsGs::FitLineLabel(*line, qCTString<>("Hello"));
    EXPECT_EQ(label->GetRect().m_iHeight, 16);
    EXPECT_EQ(line->GetRect().m_iHeight, 30);
    line->CloseAndDelete();
}

// Every phase set tells the listeners, also one that keeps the phase; building hides the window at
// once, taking the tooltip it showed with it.
TEST(GameCreditsGs, PhaseSetsTellTheListenersAndBuildingDropsTheWindowsTooltip)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(640, 360);
    manager.Init();
    qCFont font;
    MakeTestUiFont(font);
    desktop->SetFont(qCFontPtr(&font));
    CCodeCreditsGs state(desktop);
    state.m_bTooltip = true;
    struct SLog
    {
        void OnPhase(qCGameCreditsGs::PhaseObject::State, qCGameCreditsGs::PhaseObject::State next)
        {
            m_vNext.push_back(next);
        }
        std::vector<qCGameCreditsGs::PhaseObject::State> m_vNext;
    } log;
    state.GetPhaseListeners().ConnectMember<&SLog::OnPhase>(&log);
    state.Enter(Step(0.0f));
    ASSERT_NE(state.GetWindow(), nullptr);
    ASSERT_TRUE(state.m_bTooltipShown);
    EXPECT_FALSE(state.GetWindow()->IsTooltipShowing());
    state.SetActive(Step(0.0f), true);
    state.OnBackPressed();
    state.OnBackPressed();
    using State = qCGameCreditsGs::PhaseObject::State;
    EXPECT_EQ(log.m_vNext, (std::vector<State>{&qCGameCreditsGs::Scroll, &qCGameCreditsGs::Exit, &qCGameCreditsGs::Exit}));
    state.Leave(Step(0.0f));
    desktop->SetFont(qCFontPtr());
}
