// The HUD on its sample screen hears the scene's quest signals: quests and objectives running
// through their course queue the messages the quest panel shows, by the objectives' display flags
// and the quest's completion notice; a HUD without its screen, or stopped, hears nothing. The
// message box is reflected.
#include "game/core/TkGameSceneTestSupport.h"
#include "game/hud/TkHud.h"
#include "game/hud/TkHudMessageBox.h"
#include "game/quests/TkQuestTestSupport.h"

#include "meta/MetaRegistry.h"
#include "ui/LocalText.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// One queued message as "quest|objective count/target [urgent] [completed]".
std::string HudMessageText(const qSTkHudMessage& m)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s %u/%u%s%s", m.m_bQuest ? "quest" : "objective", m.m_uCount, m.m_uTarget,
                  m.m_bUrgent ? " urgent" : "", m.m_bCompleted ? " completed" : "");
    return text;
}

std::string HudQueue(const qCTkHud& hud)
{
    std::string out;
    for (u32 i = 0; i < hud.GetQueuedMessageCount(); ++i)
        out += (out.empty() ? "" : ", ") + HudMessageText(hud.GetQueuedMessage(i));
    return out;
}
} // namespace

TEST_F(TkQuestTest, TheHudQueuesQuestAndObjectiveMessagesFromTheQuestSignals)
{
    qCTkHud& hud = m_oScene.GetHud();
    // Without its screen the HUD hears no quest.
    hud.Start(nullptr, &m_oScene);
    CTkQuest early("Early");
    early.Objective("x", 1);
    early.Build(m_oScene, m_oHost);
    early.Cpnt()->Activate();
    EXPECT_EQ(hud.GetQueuedMessageCount(), 0u) << "no screen loaded";
    hud.Stop();

    qCTkGame game;
    game.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(m_oScene, "InGame\\HUD.level.ot"));
    hud.Start(&game, &m_oScene);
    ASSERT_TRUE(hud.IsUiLoaded());
    CTkQuest quest("Main");
    quest.Objective("collect", 3);
    // The second objective keeps to its quest's texts.
    quest.Objective("return", 1).m_bShowObjectiveTexts = false;
    quest.Build(m_oScene, m_oHost);
    CTkQuest quiet("Quiet");
    quiet.m_oSettings.m_bNotifyCompletion = false;
    qCTkEntityCpntQuestObjectiveSettings& silent = quiet.Objective("silent", 1);
    silent.m_bShowObjectiveTextsOnCompletion = false;
    quiet.Build(m_oScene, m_oHost);

    // A quest's start is queued like any message, at the end and not urgent.
    quest.Cpnt()->Activate();
    EXPECT_EQ(HudQueue(hud), "quest 0/0, objective 0/3");
    quest.Obj(0)->AddProgress(2);
    EXPECT_EQ(HudQueue(hud), "quest 0/0, objective 0/3, objective 2/3 urgent");
    // The progress that reaches the target reports before the completion: only the completion
    // queues; the next objective shows its quest.
    quest.Obj(0)->AddProgress(1);
    const std::string main = "quest 0/0, objective 0/3, objective 2/3 urgent, objective 3/3 completed, quest 0/0";
    EXPECT_EQ(HudQueue(hud), main);
    // An objective keeping to its quest's texts shows the quest on its progress and adds nothing
    // once completed; the quest's completion comes last, and the messages before it stay.
    quest.Obj(1)->AddProgress(1);
    EXPECT_EQ(HudQueue(hud), main + ", quest 0/0, quest 0/0 completed");
    ASSERT_TRUE(quest.Cpnt()->IsCompleted());

    // Another quest's start waits behind the first one's messages.
    quiet.Cpnt()->Activate();
    EXPECT_EQ(HudQueue(hud), main + ", quest 0/0, quest 0/0 completed, quest 0/0, objective 0/1")
        << "the quest and its objective";
    // Completed without its own texts on completion: the quest's message instead, and no notice
    // of the quest's completion.
    quiet.Obj(0)->AddProgress(1);
    ASSERT_TRUE(quiet.Cpnt()->IsCompleted());
    EXPECT_EQ(HudQueue(hud), main + ", quest 0/0, quest 0/0 completed, quest 0/0, objective 0/1, quest 0/0");
    const u32 before = hud.GetQueuedMessageCount();

    // A message pushed for an objective that shows its texts; none for one that does not.
    hud.PushObjectiveMessage(quest.Obj(1));
    hud.PushObjectiveMessage(quest.Obj(0));
    EXPECT_EQ(HudMessageText(hud.GetQueuedMessage(hud.GetQueuedMessageCount() - 1)), "objective 3/3 completed");
    EXPECT_EQ(hud.GetQueuedMessageCount(), before + 1);

    // Stopping empties the queue with the screen.
    hud.Stop();
    CTkQuest late("Late");
    late.Objective("x", 2);
    late.Build(m_oScene, m_oHost);
    late.Cpnt()->Activate();
    EXPECT_EQ(hud.GetQueuedMessageCount(), 0u) << "a stopped HUD hears no quest";
}

// The panel on the quest being played: a quest that starts while another's messages are on show and
// queued waits behind them, first in first out; an urgent progress replaces the message on show
// without its display time.
TEST_F(TkQuestTest, TheQuestPanelShowsTheQuestsMessagesInTheOrderTheyCame)
{
    qCTkHud& hud = m_oScene.GetHud();
    qCTkGame game;
    game.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(m_oScene, "InGame\\HUD.level.ot"));
    hud.Start(&game, &m_oScene);
    ASSERT_TRUE(hud.IsUiLoaded());
    hud.SetVisible(true, true);
    const auto run = [&hud](f32 seconds) {
        for (f32 t = 0.0f; t < seconds - 0.001f; t += 0.1f)
            hud.Update(0.1f);
    };
    CTkQuest errand("Errand");
    errand.Objective("parcels", 3);
    errand.Build(m_oScene, m_oHost);
    CTkQuest yard("Yard");
    yard.Objective("tokens", 2);
    yard.Build(m_oScene, m_oHost);

    errand.Cpnt()->Activate();
    errand.Obj(0)->AddProgress(1);
    run(0.1f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "quest 0/0");
    EXPECT_EQ(HudQueue(hud), "objective 0/3, objective 1/3 urgent");

    yard.Cpnt()->Activate();
    run(0.1f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "quest 0/0") << "the errand's start stays on show";
    EXPECT_EQ(HudQueue(hud), "objective 0/3, objective 1/3 urgent, quest 0/0, objective 0/2")
        << "the yard's start waits at the end, and nothing of the errand is dropped";
    run(4.8f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "quest 0/0");
    run(0.2f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "objective 0/3");
    run(0.1f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "objective 1/3 urgent") << "urgent: at once";
    EXPECT_EQ(HudQueue(hud), "quest 0/0, objective 0/2");
    run(4.8f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "objective 1/3 urgent");
    run(0.3f);
    EXPECT_EQ(HudMessageText(hud.GetCurrentMessage()), "quest 0/0") << "the yard's start, after the display time";
    EXPECT_EQ(HudQueue(hud), "objective 0/2");
    hud.Stop();
}

TEST(TkHudMessageBox, IsReflectedUnderItsOwnTypeId)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassById(0x13F9526Cu);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta, qCTkHudMessageBox::GetStaticMetaClass());
    EXPECT_EQ(FindMetaClassByName("qCTkHudMessageBox"), meta);
}

TEST(TkHud, TheGameOverTextIsTheChoiceAmongTheLevelsHints)
{
    qCLocalText text;
    for (const char* id : {"Hint_VILL_SPC_1", "Hint_FOR_BRWN", "Hint_A_GEN_2", "Last"})
    {
        text.m_vIds.Append(qCTString<>(id));
        text.m_vRaws.Append(qCTString<>(id));
        text.m_vTranslations.Append(qCTString<>(id));
    }
    qCTVector<u32> hints;
    qCTkHud hud;
    hud.ShowGameOverText(&text, hints, 5, "Respawn"_qs);
    EXPECT_TRUE(hud.GetGameOverTextId().IsEmpty()) << "no hints: nothing chosen";
    hints.Append(0);
    hints.Append(2);
    struct SCase
    {
        u32 m_uChoice;
        const char* m_pId;
    };
    for (const SCase& c : {SCase{0, "Hint_VILL_SPC_1"}, SCase{3, "Hint_A_GEN_2"}, SCase{4, "Hint_VILL_SPC_1"}})
    {
        hud.ShowGameOverText(&text, hints, c.m_uChoice, "Respawn"_qs);
        EXPECT_EQ(hud.GetGameOverTextId(), qCTString<>(c.m_pId)) << c.m_uChoice;
    }
    // A hint past the text's sentences is passed over.
    hints.Clear();
    hints.Append(9);
    hud.ShowGameOverText(&text, hints, 0, "Respawn"_qs);
    EXPECT_EQ(hud.GetGameOverTextId(), "Hint_VILL_SPC_1"_qs);
}
