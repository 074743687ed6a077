/*
 * Runs a cinematic object inside a scene and level with hand-fed time, and checks how scripts,
 * scene rules, named events, saved states and moves act on its playback. The fixture builds the
 * object with a one second timeline; a test sets its flags, calls Enter to start the game, then
 * calls Advance, which moves the clock and updates the scene once. Many checks compare two things
 * that can differ for a while: whether the player is playing, and whether the update step still
 * holds the component. The last test needs no scene: it saves to text, rewrites that text into
 * older versions and loads it back.
 */
#include "cinematics/CinematicGo.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_framework/StickTimeBloc.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A bloc over [0.5, 1] that notes its starts and stops and the moves it is given.
class CMarkBloc : public qIDurationCineBloc
{
public:
    // The span ends exactly where the one second timeline from SetUp ends, so a play that runs off
    // the end has to stop this bloc as well.
    CMarkBloc() : qIDurationCineBloc(0.5f) { m_fStartTime = 0.5f; }
    void OnStart(const qSTime& time) override
    {
        qIDurationCineBloc::OnStart(time);
        m_sLog += "+";
    }
    void OnStop(const qSTime& time) override
    {
        qIDurationCineBloc::OnStop(time);
        m_sLog += "-";
    }
    void MoveBy(const qCVec3& delta) override { m_v3Moved = m_v3Moved + delta; }

    // Gains one plus per start and one minus per stop, in order, so a log of "+-" also rules out a
    // repeated start.
    std::string m_sLog;
    qCVec3 m_v3Moved{0.0f, 0.0f, 0.0f};
};

// A bloc at 0 that stops its player as it starts.
class CStopAtStartBloc : public qIDurationCineBloc
{
public:
    // With no length and a start at 0, the bloc starts within the play call itself, so its Stop
    // lands before Sc_PlayCinematic has returned.
    CStopAtStartBloc() : qIDurationCineBloc(0.0f) {}
    void OnStart(const qSTime& time) override
    {
        qIDurationCineBloc::OnStart(time);
        m_pCinematic->GetPlayer().Stop();
    }
};

// A scene that can refuse cinematics.
class CCineScene : public qCGameScene
{
public:
    bool MayPlayCinematic() const override { return m_bMayPlay; }
    // Read at each query, so a test can refuse one play and allow the next in the same scene.
    bool m_bMayPlay = true;
};

// Holds the scene, the level and one cinematic object with a CMarkBloc on it. The object and bloc
// pointers are kept for access only; the fixture never deletes them.
class CinematicGoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pGo = new qCCinematicGo;
        m_pGo->SetName("Cine"_qs);
        qCCinematic& cinematic = m_pGo->GetCinematic();
        cinematic.SetDuration(1.0f);
        m_pBloc = new CMarkBloc;
        cinematic.AddBloc(m_pBloc);
        // The level is filled but not yet in the scene; that is left to Enter, so a test can still
        // change what the game start will read.
        m_oLevel.AddGameObject(m_pGo);
    }
    void TearDown() override
    {
        // The level is declared after the scene and so destroyed before it; taking it out here
        // keeps the scene from holding a destroyed level. A level that never entered is not
        // removed.
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    // Settings that act at game start, such as m_bPlayOnStart, must be set before this call.
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
        m_oScene.StartGame();
    }
    void Advance(f32 elapsed)
    {
        // The clock moves before the update so that the scene sees the new time. One call is one
        // update, however long the elapsed time.
        m_oTime.Advance(elapsed);
        m_oScene.Update(m_oTime);
    }
    // Counts the objects in the cinematic update step. A step that does not exist gives 0, as
    // dynamic_cast turns null into null, so 0 means either no step or an empty one.
    u32 StepMembers()
    {
        auto* step = dynamic_cast<qIArrayScheduleStep*>(
            m_oScene.GetScaledSteps().FindStep(qCGoCptCinematic::kStepPriority, qCGoCptCinematic::kTypeId));
        return step ? step->GetObjectCount() : 0;
    }
    qCGoCptCinematic& Component() { return m_pGo->GetComponent(); }

    CCineScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    qCCinematicGo* m_pGo = nullptr;
    CMarkBloc* m_pBloc = nullptr;
    bool m_bEntered = false;
};

TEST_F(CinematicGoTest, ScriptsPlayOnceAtATimeAndTheStepHoldsTheComponentWhilePlaying)
{
    Component().m_bPlayOnlyOnce = true;
    Enter();
    EXPECT_EQ(m_pGo->GetCinematic().m_pScene, &m_oScene);
    EXPECT_EQ(m_pGo->GetCinematic().m_pLevel, &m_oLevel);
    // Before any play the script call reports -1, which cannot be mistaken for a timeline position
    // of 0.
    EXPECT_EQ(m_pGo->Sc_GetCinematicCurrentTime(), -1.0f);
    EXPECT_FALSE(m_pGo->Sc_HasEverPlayed());

    m_pGo->Sc_PlayCinematic();
    Advance(0.25f);
    m_pGo->Sc_PlayCinematic(); // playing: nothing
    // The second play call neither restarts nor adds time: the position is still the 0.25 of the
    // single update.
    EXPECT_FLOAT_EQ(m_pGo->Sc_GetCinematicCurrentTime(), 0.25f);
    EXPECT_EQ(StepMembers(), 1u);
    // 0.25 + 0.5 = 0.75 lies between the bloc's start at 0.5 and its end at 1, so it has started
    // but not stopped.
    Advance(0.5f);
    EXPECT_EQ(m_pBloc->m_sLog, "+");
    m_pGo->Sc_Pause();
    Advance(0.5f);
    EXPECT_FLOAT_EQ(m_pGo->Sc_GetCinematicCurrentTime(), 0.75f) << "paused";
    m_pGo->GetComponent().GetPlayer().Resume();
    // From the held 0.75 this would reach 1.25, past the end at 1, so both the bloc and the play
    // finish.
    Advance(0.5f);
    EXPECT_EQ(m_pBloc->m_sLog, "+-");
    EXPECT_FALSE(m_pGo->Sc_IsPlayingCinematic());
    Advance(0.1f);
    EXPECT_EQ(StepMembers(), 0u) << "the step lets go once playback ended";
    EXPECT_FALSE(Component().IsInUpdateStep());

    m_pGo->Sc_PlayCinematic(); // played once already
    EXPECT_FALSE(m_pGo->Sc_IsPlayingCinematic());
    // Stopping and starting the game forgets the play.
    m_oScene.StopGame();
    m_oScene.StartGame();
    // m_bPlayOnlyOnce is still set, so this play can begin only because the restart cleared the
    // record of the first one.
    m_pGo->Sc_PlayCinematicLoop();
    EXPECT_TRUE(m_pGo->Sc_IsPlayingCinematic());
    EXPECT_TRUE(Component().GetPlayer().m_bIsLooping);
    m_pGo->Sc_StopCinematic();
    // An explicit stop takes the component out at once, with no further update needed.
    EXPECT_FALSE(Component().IsInUpdateStep());
}

TEST_F(CinematicGoTest, ASceneThatRefusesCinematicsKeepsTheTimelineStill)
{
    Enter();
    m_oScene.m_bMayPlay = false;
    m_pGo->Sc_PlayCinematic();
    EXPECT_FALSE(m_pGo->Sc_IsPlayingCinematic());
    // A refused play must not count as one, or a play-once cinematic would be used up without
    // having been seen.
    EXPECT_FALSE(m_pGo->Sc_HasEverPlayed());
    EXPECT_EQ(StepMembers(), 0u);
    m_oScene.m_bMayPlay = true;
    m_pGo->Sc_PlayCinematic();
    EXPECT_TRUE(m_pGo->Sc_IsPlayingCinematic());
    m_pGo->Sc_StopCinematic();
}

TEST_F(CinematicGoTest, APlayEndedAtOnceLeavesTheStepAtItsNextRun)
{
    Enter();
    m_pGo->GetCinematic().AddBloc(new CStopAtStartBloc);
    m_pGo->Sc_PlayCinematic();
    EXPECT_FALSE(m_pGo->Sc_IsPlayingCinematic());
    EXPECT_TRUE(m_pGo->Sc_HasEverPlayed());
    // The play is over, yet the component has joined the step. Leaving takes two updates: the
    // first clears the component's own flag, the second brings the step's count from 1 to 0.
    EXPECT_TRUE(Component().IsInUpdateStep());
    EXPECT_EQ(StepMembers(), 1u);
    Advance(0.1f);
    EXPECT_FALSE(Component().IsInUpdateStep());
    Advance(0.1f);
    EXPECT_EQ(StepMembers(), 0u);
}

TEST_F(CinematicGoTest, PlayOnStartAndNamedEventsReachTheTimeline)
{
    Component().m_bPlayOnStart = true;
    auto* stick = new qCStickTimeBloc;
    stick->m_fStartTime = 0.2f;
    stick->m_sBlocName = "go"_qs;
    m_pGo->GetCinematic().AddBloc(stick);
    Enter();
    EXPECT_TRUE(m_pGo->Sc_IsPlayingCinematic());
    // The first update passes the stick at 0.2; after the second the player must still be held
    // there instead of running on to 0.6.
    Advance(0.3f);
    Advance(0.3f);
    EXPECT_TRUE(Component().GetPlayer().m_bIsStuck);
    // The event carries the same name as the stick's m_sBlocName, which is what releases the
    // player.
    m_pGo->OnNamedEvent(qCGameNamedEvent("go"_qs));
    Advance(0.3f);
    EXPECT_FALSE(Component().GetPlayer().m_bIsStuck);
    EXPECT_GT(m_pGo->Sc_GetCinematicCurrentTime(), 0.3f);
}

TEST_F(CinematicGoTest, TheSavedStateRestoresThePlayOnlyWhenAskedTo)
{
    Enter();
    struct SCase
    {
        // Row one saves the play state, so loading goes back to 0.25. Row two does not, so loading
        // leaves the running play at 0.75. Row three allows a single play, and loading a state
        // that has already played stops it at 0.
        bool m_bSavePlayState;
        bool m_bPlayOnlyOnce;
        bool m_bPlayingAfter;
        f32 m_fTimeAfter;
    };
    // Saved while playing at 0.25 s, restored while playing at 0.75 s.
    for (const SCase& c : {SCase{true, false, true, 0.25f}, SCase{false, false, true, 0.75f},
                           SCase{false, true, false, 0.0f}})
    {
        Component().m_bSavePlayState = c.m_bSavePlayState;
        Component().m_bPlayOnlyOnce = c.m_bPlayOnlyOnce;
        // Restarting the game forgets earlier plays; without it the play-once row could not start,
        // as the rows before it have played.
        m_oScene.StopGame();
        m_oScene.StartGame();
        m_pGo->Sc_PlayCinematic();
        Advance(0.25f);
        qCCinematicGoState state;
        m_pGo->SaveState(&state);
        EXPECT_TRUE(state.m_oState.m_bHasEverPlayed);
        // Without m_bSavePlayState the time keeps the lowest finite float as its unset mark, while
        // m_bHasEverPlayed is saved in every row.
        EXPECT_EQ(state.m_oState.m_fCurTime, c.m_bSavePlayState ? 0.25f : -3.4028235e38f);
        // 0.25 + 0.5 = 0.75 stays short of the one second end, so the state is loaded over a play
        // still running.
        Advance(0.5f);
        m_pGo->LoadState(&state);
        EXPECT_EQ(m_pGo->Sc_IsPlayingCinematic(), c.m_bPlayingAfter);
        EXPECT_EQ(Component().IsInUpdateStep(), c.m_bPlayingAfter);
        EXPECT_FLOAT_EQ(Component().GetPlayer().m_fCurTime, c.m_fTimeAfter);
    }
    // A saved stopped state leaves the step.
    Component().m_bSavePlayState = true;
    qCCinematicGoState stopped;
    m_pGo->LoadState(&stopped);
    EXPECT_FALSE(m_pGo->Sc_IsPlayingCinematic());
    EXPECT_FALSE(Component().IsInUpdateStep());
}

TEST_F(CinematicGoTest, MovingTheObjectMovesTheBlocsAndTheTimelinePlace)
{
    m_pGo->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    Enter();
    EXPECT_EQ(m_pGo->GetCinematic().m_mTransform.GetTranslation().m_fY, 2.0f);
    m_pGo->SetPosition(qCVec3(2.0f, 2.0f, 0.0f));
    // CMarkBloc sums the moves: (1, 2, 3) from the first placing and (1, 0, -3) from the second
    // give (2, 2, 0). The first came before Enter, so blocs follow even outside a scene.
    EXPECT_EQ(m_pBloc->m_v3Moved.m_fX, 2.0f);
    EXPECT_EQ(m_pBloc->m_v3Moved.m_fZ, 0.0f) << "both moves add up";
}

TEST_F(CinematicGoTest, TheSaveCheckWarnsOfSettingsThatCannotTakeEffect)
{
    Enter();
    struct SCase
    {
        // Saving the play state brings one warning, and play only once on top of it a second. The
        // same two flags give none in pass 0, and with both off pass 2 is silent.
        bool m_bSavePlayState;
        bool m_bPlayOnlyOnce;
        u32 m_uPass;
        u32 m_uWarnings;
    };
    for (const SCase& c : {SCase{true, true, 2, 2}, SCase{true, false, 2, 1}, SCase{true, true, 0, 0},
                           SCase{false, false, 2, 0}})
    {
        Component().m_bSavePlayState = c.m_bSavePlayState;
        Component().m_bPlayOnlyOnce = c.m_bPlayOnlyOnce;
        // A new report per row keeps the counts from adding up.
        qCCheckReport report;
        Component().Check(c.m_uPass, report);
        EXPECT_EQ(report.GetEntryCount(), c.m_uWarnings);
    }
}

TEST(CinematicGoStoredTest, TheComponentAndTheStateReadEveryStoredVersion)
{
    EnsureMetaStarted();
    qCGoCptCinematic component;
    component.m_bPlayOnStart = true;
    component.m_bLoopOnStart = true;
    // Differs from play on start on purpose: a version that stores this flag must give back false,
    // while one that derives it from play on start gives true.
    component.m_bPlayOnlyOnce = false;
    component.m_bSavePlayState = true;
    component.GetCinematic().SetDuration(2.5f);
    const std::string saved = SaveToText(component);
    const std::string chain = "*Class5=qCGoCptCinematic[23534660](1.7)<[194963452]\n"
                              "*Class6=qITransformedGoCpt[194963452](1.1)<[3845428]\n";
    const std::string fields = "b|m_bTransformed=0\nm_oCinematic=C4\n{\nu|Vector.Length=0\nf|=2.5\nb|=0\n}\n"
                               "b|m_bPlayOnStart=1\nb|m_bLoopOnStart=1\nb|m_bPlayOnlyOnce=0\nb|m_bSavePlayState=1\n";
    // Both pieces must be found word for word before the rows below replace them, so a change in
    // the saved form fails here and prints the text.
    ASSERT_NE(saved.find(chain), std::string::npos) << saved;
    ASSERT_NE(saved.find(fields), std::string::npos) << saved;
    struct SCase
    {
        // Each row gives a minor version, the fields that version stores and the values expected
        // after loading. Version 0 stores none, so the duration is the default 5. Version 2 stores
        // play on start as 1 but no play-once flag, so that one is expected true; version 4 stores
        // it as 0, and it stays false.
        u32 m_uMinor;
        const char* m_pFields;
        f32 m_fDuration;
        bool m_bPlayOnStart, m_bLoopOnStart, m_bPlayOnlyOnce, m_bSavePlayState;
    };
    // Before 1.6 the stored chain names the plain component as parent; before 1.4 play only once
    // follows play on start.
    const SCase cases[] = {
        {0, "", 5.0f, false, false, false, false},
        {1, "m_oCinematic=C4\n{\nu|Vector.Length=0\nf|=2.5\nb|=0\n}\n", 2.5f, false, false, false, false},
        {2, "m_oCinematic=C4\n{\nu|Vector.Length=0\nf|=2.5\nb|=0\n}\nb|m_bPlayOnStart=1\n", 2.5f, true, false, true,
         false},
        {4, "m_oCinematic=C4\n{\nu|Vector.Length=0\nf|=2.5\nb|=0\n}\nb|m_bPlayOnStart=1\nb|m_bLoopOnStart=1\n"
            "b|m_bPlayOnlyOnce=0\n",
         2.5f, true, true, false, false},
        {6, fields.c_str(), 2.5f, true, true, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uMinor);
        // Every row edits its own copy, so the replacements always start from the current form.
        std::string text = saved;
        if (c.m_uMinor < 6)
        {
            // Two class lines become one, with the component naming its older parent directly; the
            // class count must then drop from 7 to 6 to agree.
            ASSERT_TRUE(ReplaceOnce(text, chain, "*Class5=qCGoCptCinematic[23534660](1." + std::to_string(c.m_uMinor) +
                                                     ")<[3845428]\n"));
            ASSERT_TRUE(ReplaceOnce(text, "*Classes=7", "*Classes=6"));
        }
        else
            ASSERT_TRUE(ReplaceOnce(text, "(1.7)<[194963452]", "(1.6)<[194963452]"));
        ASSERT_TRUE(ReplaceOnce(text, fields, c.m_pFields));
        // A fresh component per row, so a field missing from the text shows its default and not
        // the value of the row before.
        qCGoCptCinematic back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.GetCinematic().GetDuration(), c.m_fDuration);
        EXPECT_EQ(back.m_bPlayOnStart, c.m_bPlayOnStart);
        EXPECT_EQ(back.m_bLoopOnStart, c.m_bLoopOnStart);
        EXPECT_EQ(back.m_bPlayOnlyOnce, c.m_bPlayOnlyOnce);
        EXPECT_EQ(back.m_bSavePlayState, c.m_bSavePlayState);
    }

    qCCinematicGoState state;
    // The time stands fifth in this list but last in the stored text, so the order here cannot be
    // read off the text. All values differ from the defaults checked below, so a field that is not
    // read shows up.
    state.m_oState = {true, true, true, true, 1.5f, true};
    const std::string stateText = SaveToText(state);
    const std::string stateFields = "b|m_oState.m_bHasEverPlayed=1\nb|m_oState.m_bIsPlaying=1\nb|m_oState.m_bIsPaused=1\n"
                                    "b|m_oState.m_bIsLooping=1\nb|m_oState.m_bIsStuck=1\nf|m_oState.m_fCurTime=1.5\n";
    ASSERT_NE(stateText.find(stateFields), std::string::npos) << stateText;
    for (u32 minor : {0u, 1u, 2u})
    {
        std::string text = stateText;
        // For minor 2 the replacement equals what it replaces, so that row reads the current form
        // unchanged.
        ASSERT_TRUE(ReplaceOnce(text, "qCCinematicGoState[124884949](1.2)",
                                "qCCinematicGoState[124884949](1." + std::to_string(minor) + ")"));
        std::string body = stateFields;
        if (minor == 0)
            body = "b|m_oState.m_bHasEverPlayed=1\n";
        else if (minor == 1)
        {
            // Version 1 stores everything but the paused flag; version 0 above keeps only whether
            // it has ever played.
            ASSERT_TRUE(ReplaceOnce(body, "b|m_oState.m_bIsPaused=1\n", ""));
        }
        ASSERT_TRUE(ReplaceOnce(text, stateFields, body));
        qCCinematicGoState back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_TRUE(back.m_oState.m_bHasEverPlayed);
        // Each flag is true only from the version that first stores it. With version 0 the time is
        // absent too and stays at the lowest finite float.
        EXPECT_EQ(back.m_oState.m_bIsPlaying, minor >= 1);
        EXPECT_EQ(back.m_oState.m_bIsPaused, minor >= 2);
        EXPECT_EQ(back.m_oState.m_bIsStuck, minor >= 1);
        EXPECT_EQ(back.m_oState.m_fCurTime, minor >= 1 ? 1.5f : -3.4028235e38f);
    }
}
} // namespace
