// The HUD without its screen and with the scene that owns it: visibility and its published value,
// the start and stop road, the life display's rise and fall, and the clamping and turning of a
// window pinned to a point outside its area; notifications one at a time and the level titles by
// chapter.
#include "game/hud/TkHud.h"

#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkEnums.h"
#include "game/hud/TkHudMessageBox.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"
#include "ui/LocalText.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/elements/ElementAnim.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
class TkHudSceneTest : public TkRootStateFixture
{
protected:
    qCGlobalEntityValue* HudValue()
    {
        qCGlobalEntityValueSceneContext* values = Scene().GetGlobalValueSceneContext();
        return values ? values->FindValue(i32(qCTkHud::kIsHudVisibleValue)) : nullptr;
    }
    // The HUD started again on the sample screen.
    ::testing::AssertionResult StartOnSampleScreen()
    {
        m_oGame.RegisterUiLayers();
        if (::testing::AssertionResult loaded = LoadSampleScreen(Scene(), "InGame\\HUD.level.ot"); !loaded)
            return loaded;
        qCTkHud& hud = Scene().GetHud();
        hud.Stop();
        hud.Start(&m_oGame, &Scene());
        return hud.IsUiLoaded() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the HUD is not loaded";
    }
};

void CountCall(u32* count, const qCEntityValueUnionArg&)
{
    ++*count;
}
} // namespace

TEST_F(TkHudSceneTest, StartedWithoutTheMenusTheHudShowsAndPublishesOnlyChanges)
{
    Push();
    qCTkHud& hud = Scene().GetHud();
    ASSERT_TRUE(hud.IsInitialised());
    // No UI desktop here: nothing is loaded, and every operation copes.
    EXPECT_FALSE(hud.IsUiLoaded());
    EXPECT_EQ(hud.FindWindow("TOP"), nullptr);
    EXPECT_TRUE(hud.IsVisible());
    qCGlobalEntityValue* value = HudValue();
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->m_oValue.GetBool());
    u32 calls = 0;
    value->m_vListeners.Append(qCEntityValueListener::FromFunction<&CountCall>(&calls));
    CLogCapture log;
    hud.SetVisible(false, true);
    hud.SetVisible(false, false);
    EXPECT_EQ(calls, 1u);
    EXPECT_FALSE(value->m_oValue.GetBool());
    EXPECT_TRUE(log.Contains("HUD hidden"));
    hud.SetVisible(true, false);
    EXPECT_EQ(calls, 2u);
    value->m_vListeners.Clear();
    // Stopping twice is harmless, and a new start works again.
    hud.Stop();
    hud.Stop();
    EXPECT_FALSE(hud.IsInitialised());
    hud.Start(Scene().GetGame(), &Scene());
    EXPECT_TRUE(hud.IsInitialised());
    EXPECT_FALSE(hud.IsUiLoaded());
}

// With the developer flag, C held and H pressed shows or hides the HUD, C held and V pressed
// switches the view's camera and flashes the developer feedback; without it, or without C, the
// keys do nothing.
TEST_F(TkHudSceneTest, TheDeveloperKeysAnswerOnlyWithTheDeveloperFlag)
{
    Push();
    m_oGame.RegisterUiLayers();
    ASSERT_TRUE(LoadSampleScreen(Scene(), "InGame\\HudMessageBoxUiDesc.level.ot"));
    qCTkHudMessageBox& box = Scene().GetMessageBox();
    box.Init(&Scene(), &m_oGame, true);
    qCUIWindow* feedback = box.GetFeedbackCheat();
    ASSERT_NE(feedback, nullptr);
    qCTkHud& hud = Scene().GetHud();
    ASSERT_TRUE(hud.IsVisible());
    CTestInputServices input(nullptr);
    const u32 c = qSInputKeyCode::A + 2, h = qSInputKeyCode::A + 7, v = qSInputKeyCode::A + 21;
    const auto frame = [&](bool developer, bool modifier, u32 key) {
        for (qSInputKeyState& state : input.m_aKeys)
            state = qSInputKeyState();
        if (modifier)
            input.m_aKeys[c].m_uFlags |= qSInputKeyState::kDown;
        input.m_aKeys[key].m_uFlags |= qSInputKeyState::kDown | qSInputKeyState::kJustPressed;
        qIRenderWindowMgr::SetDeveloperFlag(developer);
        hud.Update(0.02f);
        qIRenderWindowMgr::SetDeveloperFlag(false);
    };
    struct SCase
    {
        bool m_bDeveloper, m_bModifier;
        u32 m_uKey;
        bool m_bVisible, m_bSecondCamera, m_bFeedback;
    };
    const SCase cases[] = {
        {false, true, h, true, false, false}, {false, true, v, true, false, false}, {true, false, h, true, false, false},
        {true, false, v, true, false, false}, {true, true, h, false, false, false}, {true, true, h, true, false, false},
        {true, true, v, true, true, true},
    };
    for (const SCase& k : cases)
    {
        frame(k.m_bDeveloper, k.m_bModifier, k.m_uKey);
        const std::string what = std::string(k.m_bDeveloper ? "flag" : "no flag") + (k.m_bModifier ? ", C + " : ", ") +
                                 (k.m_uKey == h ? "H" : "V");
        EXPECT_EQ(hud.IsVisible(), k.m_bVisible) << what;
        EXPECT_EQ(m_oGame.IsFreeCameraFirstView(), k.m_bSecondCamera) << what;
        EXPECT_EQ(feedback->IsVisible(), k.m_bFeedback) << what;
    }
    EXPECT_FLOAT_EQ(box.GetDisplayTime(), 0.0f) << "its counter starts again";
    // Back to the game camera; the feedback still hides after its 0.2 s.
    box.UpdateCheatFeedback(0.3f, false);
    EXPECT_FALSE(feedback->IsVisible());
    frame(true, true, v);
    EXPECT_FALSE(m_oGame.IsFreeCameraFirstView());
    EXPECT_TRUE(feedback->IsVisible());
    box.Reset();
}

TEST_F(TkHudSceneTest, LifeRisesAboutAPointAFrameAndFallsAtOnce)
{
    qCTkHud hud;
    hud.Start(nullptr, nullptr);
    hud.SetVisible(true, true);
    hud.SetLife(5, 6);
    EXPECT_EQ(hud.GetHeartCount(), 3u);
    u32 frames = 0;
    while (hud.GetShownLife() < 5 && frames < 20)
    {
        hud.Update(0.02f);
        ++frames;
        EXPECT_LE(hud.GetShownLife(), frames * 2) << frames;
    }
    EXPECT_EQ(hud.GetShownLife(), 5u);
    EXPECT_GE(frames, 3u);
    hud.SetLife(1, 6);
    hud.Update(0.02f);
    EXPECT_EQ(hud.GetShownLife(), 1u);
    // While hidden the display waits.
    hud.SetVisible(false, true);
    hud.SetLife(4, 8);
    EXPECT_EQ(hud.GetHeartCount(), 4u);
    hud.Update(0.02f);
    EXPECT_EQ(hud.GetShownLife(), 1u);
    hud.Stop();
}

TEST(TkHud, APointOutsideTheAreaIsClampedOntoItsEdgeAndPointedAt)
{
    constexpr f32 kPi = 3.141592f;
    struct SCase
    {
        f32 m_fX, m_fY;
        bool m_bInside;
        f32 m_fClampedX, m_fClampedY;
        f32 m_fRotation;
    } cases[] = {
        // Area 200 x 100, centre (100, 50).
        {150.0f, 50.0f, true, 150.0f, 50.0f, kPi / 2.0f - kPi},
        {400.0f, 50.0f, false, 200.0f, 50.0f, kPi / 2.0f - kPi},
        {100.0f, 300.0f, false, 100.0f, 100.0f, std::acos(-1.0f) - kPi},
        // Up and to the left: the top edge comes first on the line from the centre.
        {0.0f, -50.0f, false, 50.0f, 0.0f, -kPi / 4.0f - kPi},
        {-100.0f, 50.0f, false, 0.0f, 50.0f, -kPi / 2.0f - kPi},
        // On the edge is not inside.
        {0.0f, 50.0f, false, 0.0f, 50.0f, -kPi / 2.0f - kPi},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_fX) + "," + std::to_string(c.m_fY));
        f32 x = c.m_fX, y = c.m_fY, rotation = 7.0f;
        EXPECT_EQ(qCTkHud::ClampToArea(x, y, 200.0f, 100.0f, true, true, rotation), c.m_bInside);
        EXPECT_NEAR(x, c.m_fClampedX, 1e-3f);
        EXPECT_NEAR(y, c.m_fClampedY, 1e-3f);
        EXPECT_NEAR(rotation, c.m_fRotation, 1e-4f);
        // Without clamping the point stays and nothing turns without rotation.
        f32 x2 = c.m_fX, y2 = c.m_fY, unturned = 7.0f;
        EXPECT_EQ(qCTkHud::ClampToArea(x2, y2, 200.0f, 100.0f, false, false, unturned), c.m_bInside);
        EXPECT_EQ(x2, c.m_fX);
        EXPECT_EQ(unturned, 7.0f);
    }
}

TEST(TkHud, NotificationsShowOneAtATimeForTheSettingsTime)
{
    EnsureMetaStarted();
    qCTkHudSettingsGo settings;
    settings.m_fHudDurationH = 0.1f;
    settings.m_aUpgradeNotifications[18].m_sText = "Health 3"_qs;
    qCTkHud hud;
    hud.Start(nullptr, nullptr);
    hud.SetVisible(true, true);
    // Without settings the groups give nothing.
    hud.PostUpgradeNotification(18);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), 0u);
    hud.SetSettings(&settings);
    qCTkNotificationItemDesc first, disabled;
    first.m_sText = "First"_qs;
    disabled.m_sText = "Never"_qs;
    disabled.m_bDisabled = true;
    hud.QueueNotification(first);
    hud.QueueNotification(disabled);
    hud.PostUpgradeNotification(18);
    hud.PostLevelCleanNotification(15);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), 2u);
    CLogCapture log;
    hud.Update(0.02f);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), 1u);
    EXPECT_NEAR(hud.GetNotificationTime(), 0.08f, 1e-6f);
    EXPECT_TRUE(log.Contains("HUD: notification \"First\""));
    EXPECT_FALSE(log.Contains("Health 3"));
    for (u32 i = 0; i < 4; ++i)
        hud.Update(0.02f);
    EXPECT_FALSE(log.Contains("Health 3"));
    hud.Update(0.02f);
    hud.Update(0.02f);
    EXPECT_TRUE(log.Contains("HUD: notification \"Health 3\""));
    EXPECT_EQ(hud.GetQueuedNotificationCount(), 0u);
    hud.SetSettings(nullptr);
    hud.Stop();
}

TEST(TkHud, LevelTitlesByChapter)
{
    struct SCase
    {
        u32 m_uLevel;
        bool m_bShown, m_bVillage;
    } cases[] = {{1, true, true}, {4, true, false}, {0, true, false}, {15, false, false}, {22, false, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uLevel);
        qCTkHud hud;
        hud.Start(nullptr, nullptr);
        hud.SetVisible(true, true);
        hud.ShowLevelTitle(c.m_uLevel);
        EXPECT_EQ(hud.IsChapterTitlePending(), c.m_bShown);
        EXPECT_EQ(hud.IsLevelTitlePending(), c.m_bShown && !c.m_bVillage);
        EXPECT_EQ(hud.IsVillageTitle(), c.m_bVillage);
        hud.Update(0.5f);
        // Shown for their times (3 s each without settings); the level title's counts from the
        // frame it shows.
        EXPECT_FALSE(hud.IsChapterTitlePending());
        EXPECT_FALSE(hud.IsLevelTitlePending());
        EXPECT_EQ(hud.GetChapterTitleTime(), c.m_bShown ? 3.0f : 0.0f);
        EXPECT_EQ(hud.GetLevelTitleTime(), c.m_bShown && !c.m_bVillage ? 2.5f : 0.0f);
        hud.Update(0.5f);
        EXPECT_EQ(hud.GetChapterTitleTime(), c.m_bShown ? 2.5f : 0.0f);
        hud.Stop();
    }
}

TEST(TkHud, TheNotificationCallKeepsItsItem)
{
    EnsureMetaStarted();
    qCTkNotificationGameCall call;
    call.m_oItem.m_sText = "Found"_qs;
    call.m_oItem.m_bDisabled = true;
    qCTkNotificationGameCall read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(call)));
    EXPECT_EQ(read.m_oItem.m_sText, "Found"_qs);
    EXPECT_TRUE(read.m_oItem.m_bDisabled);
    EXPECT_EQ(qCTkNotificationGameCall::GetStaticMetaClass()->GetLabel(), "Tiklins Notification Game Call"_qs);
}

TEST(TkHud, TheIrisClosesFromTwiceItsSizeToItsEndScale)
{
    struct SCase
    {
        f32 m_fDistance, m_fEnd;
    } ends[] = {{1.0f, 1.08f}, {0.0f, 1.08f}, {7.5f, 1.06f}, {14.0f, 1.04f}, {40.0f, 1.04f}};
    for (const SCase& c : ends)
        EXPECT_NEAR(qCTkHud::IrisEndScale(c.m_fDistance), c.m_fEnd, 1e-6f) << c.m_fDistance;
    EXPECT_FLOAT_EQ(qCTkHud::IrisScale(5.0f, 5.0f, 1.08f), 2.0f);
    EXPECT_FLOAT_EQ(qCTkHud::IrisScale(2.5f, 5.0f, 1.08f), 1.54f);
    EXPECT_FLOAT_EQ(qCTkHud::IrisScale(-0.2f, 5.0f, 1.08f), 1.08f);
    EXPECT_FLOAT_EQ(qCTkHud::IrisScale(3.0f, 0.0f, 1.04f), 1.04f);
}

TEST(TkHud, ADeathShowsTheFrameAtOnceInADeadZoneOrWithoutAPlayerOnScreen)
{
    struct SCase
    {
        f32 m_fTime;
        bool m_bActive, m_bDeadZone, m_bShown;
    } cases[] = {{4.0f, true, true, true}, {4.0f, true, false, true}, {-0.3f, true, false, true},
                 {4.0f, false, true, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_fTime) + (c.m_bDeadZone ? " dead zone" : ""));
        qCTkHud hud;
        hud.Start(nullptr, nullptr);
        hud.DeathScreenUpdate(c.m_fTime, c.m_bActive, c.m_bDeadZone);
        EXPECT_EQ(hud.IsDeathFrameShown(), c.m_bShown);
        // The respawn hides it and starts the next death afresh.
        hud.DeathScreenUpdate(0.0f, false, false);
        EXPECT_FALSE(hud.IsDeathFrameShown());
        EXPECT_FLOAT_EQ(hud.GetIrisEndScale(), 1.08f);
        hud.Stop();
    }
}

namespace
{
qSTkHudMessage Quest(const char* title, bool completed = false)
{
    qSTkHudMessage m;
    m.m_bValid = m.m_bQuest = true;
    m.m_sQuestTitle = qCTString<>(title);
    m.m_bCompleted = completed;
    return m;
}

qSTkHudMessage Objective(const char* text, u32 count, u32 target, bool urgent, bool completed = false)
{
    qSTkHudMessage m;
    m.m_bValid = true;
    m.m_sObjectiveDescription = qCTString<>(text);
    m.m_uCount = count;
    m.m_uTarget = target;
    m.m_bUrgent = urgent;
    m.m_bCompleted = completed;
    return m;
}
} // namespace

TEST(TkHud, QuestMessagesShowInTurnAndUrgentOnesAtOnce)
{
    EnsureMetaStarted();
    qCTkHudSettingsGo settings;
    settings.m_fNewQuestShowDuration = 1.0f;
    settings.m_fHudDurationA = 2.0f;
    qCTkHud hud;
    hud.Start(nullptr, nullptr);
    hud.SetVisible(true, true);
    hud.SetSettings(&settings);
    hud.QueueMessage(Quest("First"));
    hud.QueueMessage(Quest("Second"));
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sQuestTitle, "First"_qs);
    EXPECT_EQ(hud.GetMessageTime(), 1.0f);
    // The second waits for the first's display time.
    for (u32 i = 0; i < 9; ++i)
        hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sQuestTitle, "First"_qs);
    hud.Update(0.1f);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sQuestTitle, "Second"_qs);
    // An urgent objective takes the panel at once, as does a completed one queued behind.
    hud.QueueMessage(Objective("Three of five", 3, 5, true));
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sObjectiveDescription, "Three of five"_qs);
    EXPECT_EQ(hud.GetMessageTime(), 2.0f);
    hud.QueueMessage(Objective("Done", 5, 5, false, true));
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sObjectiveDescription, "Done"_qs);
    hud.SetSettings(nullptr);
    hud.Stop();
}

TEST(TkHud, ASuspendedPanelGivesItsMessageBackAndRecallNeedsOne)
{
    qCTkHud hud;
    hud.Start(nullptr, nullptr);
    hud.SetVisible(true, true);
    hud.RecallQuestPanel();
    EXPECT_EQ(hud.GetRecallTime(), 0.0f);
    hud.QueueMessage(Quest("Kept"));
    hud.Update(0.1f);
    ASSERT_TRUE(hud.GetCurrentMessage().m_bValid);
    hud.SuspendQuestPanel(true);
    EXPECT_FALSE(hud.GetCurrentMessage().m_bValid);
    EXPECT_EQ(hud.GetQueuedMessageCount(), 1u);
    hud.Update(0.1f);
    EXPECT_FALSE(hud.GetCurrentMessage().m_bValid);
    hud.SuspendQuestPanel(false);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetCurrentMessage().m_sQuestTitle, "Kept"_qs);
    EXPECT_EQ(hud.GetQueuedMessageCount(), 0u);
    // While the message still shows, a recall keeps the recall time as it is.
    hud.RecallQuestPanel();
    EXPECT_EQ(hud.GetRecallTime(), 0.0f);
    hud.Stop();
}

TEST(TkHud, SpeakersAndRadioLinesFromTheLineIdentifier)
{
    struct SCase
    {
        const char* m_pId;
        const char* m_pSpeaker;
        bool m_bRadio;
    } cases[] = {{"CS_01_02_A_B_SPC_03", "SPC", false}, {"TW_01_02_A_B_GEN4_03", "GEN4", true},
                 {"CS_01_02_A_B_NIBL_TW", "NIBL", true}, {"CS_01_02", "", false}, {"A_B_C_D_E_", "", false}};
    qCTkHud hud;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pId);
        EXPECT_EQ(qCTkHud::SpeakerKeyOf(qCTString<>(c.m_pId)), qCTString<>(c.m_pSpeaker));
        EXPECT_EQ(hud.IsRadioLine(qCTString<>(c.m_pId)), c.m_bRadio);
    }
    // Without a screen the lines change no window but the last speaker is still followed.
    hud.ShowSubtitleLine(qCTString<>("CS_01_02_A_B_SPC_03"), qCTString<>("Hello"));
    EXPECT_EQ(hud.GetLastSpeaker(), "SPC"_qs);
    hud.HideDialogueFrames();
    EXPECT_EQ(hud.GetLastSpeaker(), ""_qs);
}

TEST_F(TkHudSceneTest, TheTankOpacitiesFollowTheSprayAndTheShowTimes)
{
    Push();
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    hud.SetAmmo(10.0f, 5.0f);
    EXPECT_FLOAT_EQ(hud.GetAmmoRatio(), 0.5f);
    hud.Update(0.1f);
    // Without the spray ability nothing shows.
    EXPECT_EQ(hud.GetAmmoChangeOpacity(), 0.0f);
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    progression->AcquireAbility(qSTkAbilities::Spray, true);
    hud.RestartAmmoShowTimer();
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(hud.GetAmmoOpacity(), 0.8f);
    EXPECT_FLOAT_EQ(hud.GetAmmoChangeOpacity(), 0.8f);
    // After the 3 s show time the opacity fades by the frame time.
    for (u32 i = 0; i < 31; ++i)
        hud.Update(0.1f);
    hud.Update(0.1f);
    EXPECT_LT(hud.GetAmmoOpacity(), 0.8f);
    hud.SetAmmoAlwaysShown(true);
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(hud.GetAmmoOpacity(), 0.8f);
    // A finished reload fills the tank; a capacity of 0 reads as empty.
    hud.SetReload(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(hud.GetAmmoRatio(), 1.0f);
    hud.SetAmmo(0.0f, 3.0f);
    EXPECT_FLOAT_EQ(hud.GetAmmoRatio(), 0.0f);
    // The hard currency without a current level keeps its maximum.
    hud.RefreshHardCurrencyForLevel();
    EXPECT_EQ(hud.GetHardCurrencyMax(), 0u);
    hud.SetHardCurrency(2);
    EXPECT_FLOAT_EQ(hud.GetHardCurrencyTime(), 3.0f);
    hud.ShowJumpChain(3);
    EXPECT_FLOAT_EQ(hud.GetPerfectJumpTime(), 3.0f);
    hud.HideJumpChain();
    EXPECT_EQ(hud.GetPerfectJumpTime(), 0.0f);
}

TEST(TkHud, UiEffectsWithoutAScreenDoNothing)
{
    qCTkHud hud;
    hud.Start(nullptr, nullptr);
    for (u32 i = 0; i <= qCTkHud::kUiEffectCount; ++i)
    {
        EXPECT_EQ(hud.GetUiEffectWindow(i), nullptr) << i;
        hud.PlayUiEffect(i);
    }
    qCTkHud::PlayUiEffectWindow(nullptr, true);
    qCTkHud::StopUiEffectWindow(nullptr);
    hud.Stop();
}

namespace
{
// The frame's visibility changes, each with whether it was at once.
struct SShowChanges
{
    std::vector<std::pair<bool, bool>> m_vChanges;
    static bool OnShow(SShowChanges* self, qSUIWindowEvent& event, bool immediate)
    {
        self->m_vChanges.emplace_back(event.m_bVisible, immediate);
        return event.m_bVisible;
    }
};
} // namespace

// On the sample screen a message's frame fades out once its display time and linger are over; a
// cutscene takes both frames away at once.
TEST_F(TkHudSceneTest, OnTheSampleScreenAMessagesFrameFadesOutAfterItsLinger)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    qCTkHudSettingsGo settings;
    settings.m_fNewQuestShowDuration = 1.0f;
    settings.m_fHudDurationC = 0.5f;
    hud.SetSettings(&settings);
    qCUIWindow* frame = hud.FindWindow("QUEST_META_FRAME");
    ASSERT_NE(frame, nullptr);
    SShowChanges shows;
    frame->m_dShow = qCTDelegate<bool(qSUIWindowEvent&, bool)>::FromFunction<&SShowChanges::OnShow>(&shows);
    hud.QueueMessage(Quest("Linger"));
    hud.Update(0.25f);
    ASSERT_TRUE(frame->IsVisible());
    for (u32 i = 0; i < 4; ++i)
        hud.Update(0.25f);
    EXPECT_TRUE(frame->IsVisible()) << "the display time over, the linger half gone";
    hud.Update(0.25f);
    EXPECT_FALSE(frame->IsVisible());
    hud.RecallQuestPanel();
    ASSERT_TRUE(frame->IsVisible());
    hud.SuspendQuestPanel(true);
    EXPECT_FALSE(frame->IsVisible());
    // Shown, faded out, recalled, taken away at once: {visible, at once}.
    EXPECT_EQ(shows.m_vChanges,
              (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}, {true, false}, {false, true}}));
    frame->m_dShow = {};
    hud.SuspendQuestPanel(false);
    hud.SetSettings(nullptr);
    hud.Stop();
}

// On the sample screen the first player's tutorial shows beside an objective on show once its
// frame has settled, without waiting for the message's time.
TEST_F(TkHudSceneTest, OnTheSampleScreenATutorialShowsBesideASettledObjective)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    qCTkHudSettingsGo settings;
    settings.m_fHudDurationA = 5.0f;
    hud.SetSettings(&settings);
    qCUIWindow* objective = hud.FindWindow("OBJECTIF_FRAME");
    qCUIWindow* tutorial = hud.FindWindow("TUTORIAL_FRAME");
    ASSERT_NE(objective, nullptr);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_FALSE(tutorial->IsVisible());
    objective->m_fFadeTime = 0.0f;
    hud.QueueMessage(Objective("One of three", 1, 3, false));
    hud.SetTutorialPending(0, true);
    hud.Update(0.1f);
    ASSERT_TRUE(objective->IsVisible());
    EXPECT_GT(hud.GetMessageTime(), 0.0f);
    EXPECT_TRUE(tutorial->IsVisible());
    hud.SetTutorialPending(0, false);
    hud.SetSettings(nullptr);
    hud.Stop();
}

// On the sample screen: the perfect-jump counter shows its combo until the settings' time runs out,
// and the death screen takes the chosen game-over text, the prompt and the named character's picture
// (the unknown one for a key the screen has no picture for).
TEST_F(TkHudSceneTest, OnTheSampleScreenTheComboAndTheGameOverTextShow)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    qCUIWindow* frame = hud.FindWindow("PERFECT_JUMP_FRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsVisible());
    hud.ShowPerfectJump(3);
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_EQ(frame->FindDescendant("COUNTER"_qs)->GetText(), "x3"_qs);
    EXPECT_FLOAT_EQ(hud.GetPerfectJumpTime(), 3.0f) << "the settings' default";
    for (u32 i = 0; i < 31; ++i)
        hud.Update(0.1f);
    EXPECT_EQ(hud.GetPerfectJumpTime(), 0.0f);

    qCLocalText text;
    for (const char* id : {"Hint_VILL_SPC_1", "Hint_A_NOBODY"})
    {
        text.m_vIds.Append(qCTString<>(id));
        text.m_vRaws.Append(qCTString<>(id));
        text.m_vTranslations.Append(qCTString<>(id) + " said"_qs);
    }
    qCTVector<u32> hints;
    hints.Append(0);
    hints.Append(1);
    qCUIWindow* death = hud.FindWindow("DEATH_SCREEN_FRAME");
    ASSERT_NE(death, nullptr);
    const auto* picture = static_cast<const qCUIPicture*>(death->FindDescendant("DEATH_PICTURE"_qs));
    auto* spc = static_cast<qCUIPicture*>(hud.FindWindow("TIKLIN_ICON_SPC"));
    auto* unknown = static_cast<qCUIPicture*>(hud.FindWindow("TIKLIN_ICON_UNKNOWN"));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(spc, nullptr);
    ASSERT_NE(unknown, nullptr);
    // No renderer loads the pictures here: two textures of the test's own tell them apart.
    qCTexture spcTexture, unknownTexture;
    spc->SetTexture(qCTexturePtr(&spcTexture));
    unknown->SetTexture(qCTexturePtr(&unknownTexture));
    hud.ShowGameOverText(&text, hints, 2, "Respawn now"_qs);
    EXPECT_EQ(death->FindDescendant("LABEL_GAME_OVER"_qs)->GetText(), "Hint_VILL_SPC_1 said"_qs);
    EXPECT_EQ(death->FindDescendant("LABEL"_qs)->GetText(), "Respawn now"_qs);
    EXPECT_EQ(picture->m_oTexture.Get(), spc->m_oTexture.Get());
    hud.ShowGameOverText(&text, hints, 1, "Respawn now"_qs);
    EXPECT_EQ(death->FindDescendant("LABEL_GAME_OVER"_qs)->GetText(), "Hint_A_NOBODY said"_qs);
    EXPECT_EQ(picture->m_oTexture.Get(), unknown->m_oTexture.Get());
    for (qCUIPicture* held : {spc, unknown, const_cast<qCUIPicture*>(picture)})
        held->SetTexture(qCTexturePtr());
    hud.Stop();
}

// The perfect-jump counter stays over the player while its frame shows, also once its time ran out
// (the frame fades out then).
TEST_F(TkHudSceneTest, ThePerfectJumpCounterFollowsThePlayerWhileItsFrameShows)
{
    m_oGame.RegisterUiLayers();
    // Without a camera a world point's x and y are its place on screen, from the area's centre.
    m_oGame.GetGameUiDesktop()->SetSize(320, 180);
    ASSERT_EQ(m_oGame.GetGameUiDesktop()->GetMainWindow()->m_iWidth, 320);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "InGame\\HUD.level.ot"));
    qCTkHud& hud = Scene().GetHud();
    hud.Stop();
    hud.Start(&m_oGame, &Scene());
    ASSERT_TRUE(hud.IsUiLoaded());
    hud.SetVisible(true, true);
    qCTkEntityCpntCharacterControllerSettings playerSettings;
    TkName(playerSettings, "player");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&playerSettings);
    CTkPlayerHost host;
    qCEntity player(&Scene());
    player.SetSceneHost(&host);
    player.Build(list);
    player.EnterScene();
    auto* controller =
        static_cast<qCTkEntityCpntCharacterController*>(player.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    Scene().RegisterPlayer(controller);
    ASSERT_EQ(Scene().GetPlayerEntity(), &player);
    qCUIWindow* frame = hud.FindWindow("PERFECT_JUMP_FRAME");
    ASSERT_NE(frame, nullptr);
    qCUIWindow* counter = frame->FindDescendant("COUNTER"_qs);
    ASSERT_NE(counter, nullptr);
    hud.ShowPerfectJump(2);
    while (hud.GetPerfectJumpTime() > 0.0f)
        hud.Update(0.1f);
    // The time is out; the frame is still on screen, as while its fade-out runs.
    frame->Show(true, true);
    const i32 before = counter->GetX();
    player.SetPosition(qCVec3(0.5f, 0.0f, 0.0f), "test");
    hud.Update(0.001f);
    EXPECT_NE(counter->GetX(), before) << "the counter stayed where the player was";
    Scene().UnregisterPlayer(controller);
    player.LeaveScene();
    hud.Stop();
}

// Hiding by kind keeps only the box of that kind; the grimoire's always goes.
TEST_F(TkHudSceneTest, HidingByKindKeepsOnlyThatKindsBox)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    const char* const boxes[] = {"SUBTITLES_FRAME", "TALKIE_WALKIE_FRAME", "MONOLOGUE_FRAME", "GRIMOIRE_FRAME"};
    const struct
    {
        i32 m_iKind;
        bool m_abKept[4];
    } cases[] = {{0, {true, false, false, false}},
                 {2, {false, true, false, false}},
                 {4, {false, false, true, false}},
                 {3, {false, false, false, false}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iKind);
        for (const char* name : boxes)
        {
            qCUIWindow* box = hud.FindWindow(name);
            ASSERT_NE(box, nullptr) << name;
            box->Show(true, true);
        }
        hud.HideDialogueKinds(c.m_iKind);
        for (u32 i = 0; i < 4; ++i)
        {
            const qCUIWindow* box = hud.FindWindow(boxes[i]);
            EXPECT_EQ(box->IsVisible() && !box->IsFading(), c.m_abKept[i]) << boxes[i];
        }
    }
    hud.Stop();
}

// On the sample screen a cutscene's line goes with its box: the box hidden while the cutscene frame
// stays (a line of another kind follows), its line is no longer drawn on the scene either.
TEST_F(TkHudSceneTest, OnTheSampleScreenASubtitleGoesWithItsBox)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    qCUIWindow* cutscene = hud.FindWindow("CUTSCENE_FRAME");
    qCUIWindow* box = hud.FindWindow("SUBTITLES_FRAME");
    ASSERT_TRUE(cutscene && box);
    cutscene->Show(true, true);
    hud.ShowSubtitleLine("CUT_SAMPLE_Q01_L01_X_BRWN"_qs, "A line of the cutscene"_qs);
    qCUIWindow* line = cutscene->FindDescendant("SUBTITLES_TEXT"_qs);
    ASSERT_NE(line, nullptr);
    for (u32 i = 0; i < 8; ++i)
        hud.Update(0.25f);
    ASSERT_TRUE(line->IsVisibleInTree());
    hud.HideSubtitles();
    for (u32 i = 0; i < 8; ++i)
        hud.Update(0.25f);
    EXPECT_TRUE(cutscene->IsVisibleInTree());
    EXPECT_FALSE(box->IsVisibleInTree());
    EXPECT_FALSE(line->IsVisibleInTree()) << "the line stands on the scene without its box";
    hud.Stop();
}

TEST_F(TkHudSceneTest, DialogueFramesHideOneByOneAndTheNextMarkerPlaysInAShownCutscene)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    qCUIWindow* dialogues = hud.FindWindow("DIALOGUES_ROOT");
    qCUIWindow* cutscene = hud.FindWindow("CUTSCENE_FRAME");
    qCUIWindow* subtitles = hud.FindWindow("SUBTITLES_FRAME");
    ASSERT_TRUE(dialogues && cutscene && subtitles);
    // The sample screen's boxes and markers, each shown first.
    const auto shown = [](qCUIWindow* parent, const char* name) {
        qCUIWindow* window = parent ? parent->FindDescendant(qCTString<>(name)) : nullptr;
        if (window)
            window->Show(true, true);
        return window;
    };
    qCUIWindow* grimoire = shown(dialogues, "GRIMOIRE_FRAME");
    qCUIWindow* talkie = shown(dialogues, "TALKIE_WALKIE_FRAME");
    qCUIWindow* monologue = shown(dialogues, "MONOLOGUE_FRAME");
    qCUIWindow* monologueNext = shown(monologue, "NEXT_DIAL");
    qCUIWindow* next = shown(cutscene, "NEXT_DIAL");
    ASSERT_TRUE(grimoire && talkie && monologue && monologueNext && next) << "missing from the sample screen";
    ASSERT_NE(next, monologueNext);
    subtitles->Show(true, true);
    hud.HideGrimoire();
    hud.HideTalkieWalkie();
    hud.HideSubtitles();
    hud.ShowMonologueNext(false);
    for (qCUIWindow* hidden : {grimoire, talkie, subtitles, monologueNext})
        EXPECT_FALSE(hidden->IsVisible() && !hidden->IsFading()) << hidden->GetName().CStr();
    EXPECT_TRUE(monologue->IsVisible());
    EXPECT_TRUE(next->IsVisible());

    qC2dElementAnim anim;
    anim.m_sName = "DialogueNextIcon"_qs;
    qC2dElementAnimMgr::Get().AddAnim(&anim);
    CLogCapture log;
    cutscene->Show(false, true);
    hud.PlayNextDialogueIcon();
    EXPECT_FALSE(log.Contains("plays \"DialogueNextIcon\"")) << "the cutscene frame is hidden";
    cutscene->Show(true, true);
    hud.PlayNextDialogueIcon();
    EXPECT_TRUE(log.Contains("UI: \"NEXT_DIAL\" plays \"DialogueNextIcon\"")) << log.Text();
    next->StopAnim();
    qC2dElementAnimMgr::Get().RemoveAnim(&anim);

    // The debug lines show only with the developer features.
    qCUIWindow* debug = hud.FindWindow("DEBUG_GAME");
    ASSERT_NE(debug, nullptr);
    qCUIWindow* line1 = debug->FindDescendant("DEBUG_TEXT_1"_qs);
    qCUIWindow* line2 = debug->FindDescendant("DEBUG_TEXT_2"_qs);
    ASSERT_TRUE(line1 && line2);
    hud.ShowDebugTexts("one"_qs, "two"_qs);
    EXPECT_FALSE(debug->IsVisible());
    qCTkGameScene::SetDeveloperFeatures(true);
    hud.ShowDebugTexts("one"_qs, "two"_qs);
    qCTkGameScene::SetDeveloperFeatures(false);
    EXPECT_TRUE(debug->IsVisible());
    EXPECT_EQ(line1->GetText(), "one"_qs);
    EXPECT_EQ(line2->GetText(), "two"_qs);
    hud.Stop();
}

// One corruption zone's counter at a time: counts and timer reach the screen for the tracked
// controller alone, and another controller's untracking leaves the frame up. The arena frame
// follows the world state's play state.
TEST_F(TkHudSceneTest, TheObjectiveCounterFollowsItsControllerAndTheArenaFrameThePlayState)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    hud.SetVisible(true, true);
    qCUIWindow* frame = hud.FindWindow("GPE_OBJECTIF_FRAME");
    ASSERT_NE(frame, nullptr);
    qCUIWindow* current = frame->FindDescendant("CURRENT_COUNT"_qs);
    qCUIWindow* max = frame->FindDescendant("MAX_COUNT"_qs);
    auto* gauge = dynamic_cast<qCUIGauge*>(frame->FindDescendant("TIMER_GAUGE"_qs));
    ASSERT_TRUE(current && max && gauge);
    EXPECT_FALSE(frame->IsVisible()) << "hidden until a zone counts down";
    // Stand-ins: the HUD only compares controllers.
    const int zones[2] = {};
    const auto* a = reinterpret_cast<const qCTkEntityCpntCorruptionController*>(&zones[0]);
    const auto* b = reinterpret_cast<const qCTkEntityCpntCorruptionController*>(&zones[1]);
    CLogCapture log;
    hud.TrackObjectiveCounter(a, true);
    EXPECT_TRUE(log.Contains("HUD: objective counter shown"));
    EXPECT_TRUE(frame->IsVisible());
    hud.SetObjectiveCount(a, 1, 3);
    hud.SetObjectiveCount(b, 7, 9);
    EXPECT_EQ(current->GetText(), "1"_qs);
    EXPECT_EQ(max->GetText(), "3"_qs);
    hud.SetObjectiveTimer(a, 1.0f, 4.0f, true);
    EXPECT_FLOAT_EQ(gauge->m_fPrimaryFill, 0.25f);
    hud.SetObjectiveTimer(a, 1.0f, 4.0f, false);
    EXPECT_FLOAT_EQ(gauge->m_fPrimaryFill, 0.75f);
    hud.SetObjectiveTimer(b, 4.0f, 4.0f, true);
    EXPECT_FLOAT_EQ(gauge->m_fPrimaryFill, 0.75f);
    hud.TrackObjectiveCounter(b, false);
    EXPECT_EQ(hud.GetTrackedController(), a);
    EXPECT_TRUE(frame->IsVisible());
    hud.TrackObjectiveCounter(a, false);
    EXPECT_EQ(hud.GetTrackedController(), nullptr);
    EXPECT_FALSE(frame->IsVisible() && !frame->IsFading()) << "hiding with its fade";
    EXPECT_TRUE(log.Contains("HUD: objective counter hidden"));
    hud.SetObjectiveCount(a, 2, 3);
    EXPECT_EQ(current->GetText(), "1"_qs) << "an untracked controller writes nothing";

    qCUIWindow* arena = hud.FindWindow("ARENA_FRAME");
    ASSERT_NE(arena, nullptr);
    qCTkWorldStateSceneContext* world = Scene().GetWorldStateSceneContext();
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(arena->IsVisible());
    world->RequestPlayState(qCTkWorldStateSceneContext::PlayState_Arena);
    ASSERT_EQ(world->GetPlayState(), u32(qCTkWorldStateSceneContext::PlayState_Arena));
    EXPECT_TRUE(arena->IsVisible());
    world->ReleasePlayState(qCTkWorldStateSceneContext::PlayState_Arena);
    EXPECT_NE(world->GetPlayState(), u32(qCTkWorldStateSceneContext::PlayState_Arena));
    EXPECT_FALSE(arena->IsVisible() && !arena->IsFading());
    // The wave and enemy counts are written as they come, a negative one too.
    auto* wave = dynamic_cast<qCUILabel*>(arena->FindDescendant("WAVE_COUNT"_qs));
    auto* enemies = dynamic_cast<qCUILabel*>(arena->FindDescendant("ENEMY_COUNT"_qs));
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(enemies, nullptr);
    const struct
    {
        i32 m_iWave, m_iRemaining, m_iTotal;
        const char* m_pWave;
        const char* m_pEnemies;
    } counts[] = {{3, 4, 12, "3", "4 / 12"}, {-2, -1, 5, "-2", "-1 / 5"}};
    for (const auto& c : counts)
    {
        hud.SetWaveNumber(c.m_iWave);
        hud.SetEnemyCount(c.m_iRemaining, c.m_iTotal);
        EXPECT_STREQ(wave->GetText().CStr(), c.m_pWave);
        EXPECT_STREQ(enemies->GetText().CStr(), c.m_pEnemies);
    }
    // Stopped, the HUD hears the world state no more.
    hud.Stop();
    world->RequestPlayState(qCTkWorldStateSceneContext::PlayState_Arena);
    world->ReleasePlayState(qCTkWorldStateSceneContext::PlayState_Arena);
}

// A delayed window animation waits for its window to be still, plays once with the show/hide fade
// lasting the entry's time, and is cleared when that time has run out; no entry without a window.
TEST_F(TkHudSceneTest, ADelayedWindowAnimationPlaysOnceItsWindowIsStillAndClearsAtItsEnd)
{
    ASSERT_TRUE(StartOnSampleScreen());
    qCTkHud& hud = Scene().GetHud();
    qCUIWindow* frame = hud.FindWindow("TUTORIAL_FRAME");
    ASSERT_NE(frame, nullptr);
    qC2dElementAnim slide;
    slide.m_fDuration = 2.0f;
    slide.m_sName = "Slide";
    qC2dElementAnimMgr::Get().AddAnim(&slide);
    hud.AddDelayedWindowAnim(nullptr, "Slide"_qs, 1.0f);
    hud.AddDelayedWindowAnim(frame, "Slide"_qs, 0.5f);
    ASSERT_EQ(hud.GetDelayedWindowAnimCount(), 1u);
    qC2dElementAnim other;
    other.m_fDuration = 2.0f;
    frame->SetFadeTime(1.0f);
    frame->PlayAnim(&other, true);
    hud.UpdateDelayedWindowAnims(0.125f);
    EXPECT_EQ(frame->GetAnim(), &other) << "an animating window is not still";
    EXPECT_FLOAT_EQ(frame->GetFadeTime(), 1.0f);
    EXPECT_FLOAT_EQ(hud.GetDelayedAnimTime(0), 0.375f);
    frame->StopAnim();
    hud.UpdateDelayedWindowAnims(0.125f);
    EXPECT_EQ(frame->GetAnim(), &slide);
    EXPECT_FLOAT_EQ(frame->GetFadeTime(), 0.375f);
    EXPECT_FLOAT_EQ(hud.GetDelayedAnimTime(0), 0.25f);
    hud.UpdateDelayedWindowAnims(0.25f);
    EXPECT_EQ(hud.GetDelayedAnimWindow(0), nullptr);
    EXPECT_TRUE(hud.GetDelayedAnimName(0).IsEmpty());
    EXPECT_EQ(hud.GetDelayedAnimTime(0), 0.0f);
    hud.ClearDelayedWindowAnims();
    EXPECT_EQ(hud.GetDelayedWindowAnimCount(), 0u);
    frame->StopAnim();
    qC2dElementAnimMgr::Get().RemoveAnim(&slide);
    hud.Stop();
}

// On a 1920 x 1200 window the iris projects for the whole window, then moves into its 1920 x 1080
// parent (the letterboxed main area, 60 pixels down): clip y 0.5 lands at 240, not 270.
TEST_F(TkHudSceneTest, TheIrisProjectsForTheMainWindowThenMovesIntoItsParent)
{
    m_oGame.RegisterUiLayers();
    qCGameUiDesktop* desktop = m_oGame.GetGameUiDesktop();
    ASSERT_NE(desktop, nullptr);
    desktop->SetSize(1920, 1200);
    ASSERT_TRUE(StartOnSampleScreen());
    ASSERT_EQ(desktop->GetMainRect().m_iHeight, 1080);
    const qCUInt2 size = Scene().GetHud().GetIrisViewSize();
    EXPECT_EQ(size.m_uX, 1920u);
    EXPECT_EQ(size.m_uY, 1200u);

    qCUIWindow parent;
    parent.SetSize(1920, 1080);
    f32 x = 0.0f, y = 0.0f;
    // The identity projects (0, 0.5, 0.5) to clip (0, 0.5, 0.5, 1): depth 0.75.
    EXPECT_TRUE(qCTkHud::IrisScreenPoint(qCVec3(0.0f, 0.5f, 0.5f), qCMatrix4::Identity, 1920.0f, 1200.0f, &parent, x, y));
    EXPECT_FLOAT_EQ(x, 960.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    EXPECT_TRUE(qCTkHud::IrisScreenPoint(qCVec3(0.0f, 0.5f, 0.5f), qCMatrix4::Identity, 1920.0f, 1200.0f, nullptr, x, y));
    EXPECT_FLOAT_EQ(y, 300.0f);
    // Above the parent's top once moved into it; too near.
    EXPECT_FALSE(qCTkHud::IrisScreenPoint(qCVec3(0.0f, 0.95f, 0.5f), qCMatrix4::Identity, 1920.0f, 1200.0f, &parent, x, y));
    EXPECT_FALSE(qCTkHud::IrisScreenPoint(qCVec3(0.0f, 0.0f, 0.1f), qCMatrix4::Identity, 1920.0f, 1200.0f, &parent, x, y));
}
