/*
 * Plays cinematic timelines and checks which calls their blocs get, with which times and in what
 * order. Two test blocs write down those calls, one into a journal shared by its instances and one
 * into a log of its own. Tests move the player by hand: Play sets a start time, Update moves by a
 * step, and SkipTo only notes a target that the next Update carries out. Other tests cover reading
 * blocs stored by older versions, scaling, copying, ordering and removing blocs, and the curves
 * and labels of a bloc.
 */
#include "game_framework/Cinematic.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/StickTimeBloc.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A bloc that writes what the player tells it into a shared journal: "A+" start, "A=0.5" update
// at a local time, "A~" leave span, "A-" stop, "A!" skipped.
std::string g_sJournal;

// The journal is shared so that the order of calls across several blocs can be checked, which a
// log in each bloc would not show.
class CJournalBloc : public qIDurationCineBloc
{
public:
    CJournalBloc(const char* name, f32 start, f32 duration, bool ignoredOnSkip = false)
        : qIDurationCineBloc(duration), m_sName(name), m_bIgnoredOnSkip(ignoredOnSkip)
    {
        m_fStartTime = start;
    }
    void OnStart(const qSTime& time) override
    {
        qIDurationCineBloc::OnStart(time);
        g_sJournal += m_sName + "+ ";
    }
    void OnStop(const qSTime& time) override
    {
        qIDurationCineBloc::OnStop(time);
        g_sJournal += m_sName + "- ";
    }
    void OnUpdate(const qSTime& time) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "=%g ", double(time.m_fTotal));
        g_sJournal += m_sName + text;
    }
    void OnLeaveSpan() override { g_sJournal += m_sName + "~ "; }
    bool IsIgnoredOnSkip() const override { return m_bIgnoredOnSkip; }
    void OnSkipped() override { g_sJournal += m_sName + "! "; }

    std::string m_sName;
    bool m_bIgnoredOnSkip;
};

// A timeline of 4 s: A [0, 1], B [1.5, 2], C [2.5, 3.5].
class CinematicPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is global and outlives each test, so text left by an earlier one must go.
        g_sJournal.clear();
        m_oCinematic.m_fDuration = 4.0f;
        m_oCinematic.AddBloc(new CJournalBloc("A", 0.0f, 1.0f));
        m_oCinematic.AddBloc(new CJournalBloc("B", 1.5f, 0.5f));
        m_oCinematic.AddBloc(new CJournalBloc("C", 2.5f, 1.0f));
        m_oPlayer().m_vEndListeners.Append({this, &CinematicPlayerTest::OnEnd});
    }
    qCCinematicPlayer& m_oPlayer() { return m_oCinematic.GetPlayer(); }
    // Runs when playback reaches the end; the stop made while restoring a state does not write it.
    static void OnEnd(void*, qCCinematicPlayer*) { g_sJournal += "end "; }
    // Empties the journal as it returns it, so each check sees only the calls since the last one.
    std::string Take()
    {
        std::string taken;
        taken.swap(g_sJournal);
        return taken;
    }

    qCCinematic m_oCinematic;
};

TEST_F(CinematicPlayerTest, AStepOfWholeTurnsLoopsThroughTheLastTurnAgain)
{
    // 12 s round a 4 s timeline: the first turn, then the 8 s left come down to one full turn from 0.
    m_oPlayer().Play(true, 0.0f, true);
    Take();
    m_oPlayer().Update(12.0f);
    const std::string journal = Take();
    size_t starts = 0;
    for (size_t at = journal.find("B+"); at != std::string::npos; at = journal.find("B+", at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u) << journal;
    EXPECT_TRUE(m_oPlayer().m_bIsPlaying);
    EXPECT_EQ(m_oPlayer().m_fCurTime, 0.0f);
}

TEST_F(CinematicPlayerTest, AStuckPlayerHoldsItsTimeStartsNothingAndStopsLeftBlocsWhenUnstuck)
{
    qCCinematicPlayer& player = m_oPlayer();
    player.Play(false, 0.0f, true);
    EXPECT_EQ(Take(), "A+ A=0 ");
    player.Stick();
    // Advance moves a stuck player by 0 but still updates the blocs at that time; Update, used
    // further down, moves by its step even when stuck.
    player.Advance(0.5f);
    EXPECT_EQ(player.m_fCurTime, 0.0f) << "a stuck player advances by 0";
    EXPECT_EQ(Take(), "A=0 ");

    // Moved on by hand while stuck: A leaves its span but is not stopped, B does not start.
    player.Update(1.6f);
    // The time is 1.6 s, but A's local time is held at its length of 1. B's span already holds 1.6
    // s, and being stuck keeps it from starting.
    EXPECT_EQ(Take(), "A=1 A~ ");
    player.Update(0.1f);
    EXPECT_EQ(Take(), "A=1 A~ ");
    player.Unstick();
    player.Advance(0.1f);
    // 0 + 1.6 + 0.1 + 0.1 = 1.8 s, which is 0.3 into B. A's delayed stop comes before B's start.
    EXPECT_EQ(Take(), "A=1 A~ A- B+ B=0.3 ");

    // Paused: nothing moves; resumed, the time goes on.
    player.Pause();
    player.Advance(1.0f);
    // Unlike a stuck player, a paused one does not update its blocs at all.
    EXPECT_EQ(Take(), "");
    player.Resume();
    player.Advance(0.1f);
    EXPECT_FLOAT_EQ(player.m_fCurTime, 1.9f);

    // A stop resets the time and unsticks.
    player.Stick();
    player.Stop();
    EXPECT_EQ(player.m_fCurTime, 0.0f);
    EXPECT_FALSE(player.m_bIsStuck);
}

TEST_F(CinematicPlayerTest, ASkipStartsAndStopsThePassedBlocsInTimeOrder)
{
    qCCinematicPlayer& player = m_oPlayer();
    struct Case
    {
        f32 from;
        f32 to;
        const char* journal;
        f32 timeAfter;
        bool playingAfter;
    };
    // Each journal begins with the update's own bloc walk, which runs before the skip.
    const Case cases[] = {
        // Past the end: A stops at its end, B and C start and stop, playback ends at 0.
        {0.5f, 10.0f, "A=0.5 A=1 A- A! B+ B=0.5 B- B! C+ C=1 C- C! end ", 0.0f, false},
        // Into C: B passes, C is left playing at its local time.
        {1.2f, 3.0f, "B+ B=0.5 B- B! C+ C=0.5 ", 3.0f, true},
        // Backwards: dropped.
        {3.0f, 1.0f, "C=0.5 ", 3.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.journal);
        player.Play(false, c.from, true);
        Take();
        // SkipTo only marks the skip. The Update with step 0 carries it out without adding playing
        // time, so after the first walk the journal shows the skip alone.
        player.SkipTo(c.to);
        EXPECT_TRUE(player.IsSkipPending());
        player.Update(0.0f);
        EXPECT_FALSE(player.IsSkipPending());
        // In the second case 3 s is 0.5 into C, which is started and updated but gets neither a
        // stop nor the skipped call, since the skip ends inside it. In the third, the target of 1
        // s lies before 3 s, so the time stays and only the pending mark goes.
        EXPECT_EQ(Take(), c.journal);
        EXPECT_FLOAT_EQ(player.m_fCurTime, c.timeAfter);
        EXPECT_EQ(player.m_bIsPlaying, c.playingAfter);
        player.Stop();
        Take();
    }
}

TEST_F(CinematicPlayerTest, ABlocIgnoredOnSkipsIsNotStartedByThem)
{
    qCCinematicPlayer& player = m_oPlayer();
    static_cast<CJournalBloc*>(m_oCinematic.m_vpBlocs[2])->m_bIgnoredOnSkip = true;
    player.Play(false, 1.2f, true);
    Take();
    player.SkipTo(3.0f);
    player.Update(0.0f);
    EXPECT_EQ(Take(), "B+ B=0.5 B- B! ");
    player.Advance(0.1f);
    // 3 s plus 0.1 s is 0.6 s into C, so its first update does not begin at 0.
    EXPECT_EQ(Take(), "C+ C=0.6 ") << "the next update starts it inside its span";
}

TEST_F(CinematicPlayerTest, RestoringAStateStopsFirstAndLeavesThePausedFlag)
{
    qCCinematicPlayer& player = m_oPlayer();
    player.Play(false, 0.5f, true);
    Take();

    qSCinematicPlayState saved;
    saved.m_bIsPlaying = true;
    saved.m_bIsPaused = true;
    saved.m_bIsLooping = true;
    saved.m_bIsStuck = true;
    saved.m_fCurTime = 1.75f;
    player.RestoreState(saved);
    // 1.75 s lies in B's span, yet restoring this stuck state starts no bloc: the journal holds
    // only the stop of A.
    EXPECT_EQ(Take(), "A- ") << "the playing blocs stop first";
    EXPECT_TRUE(player.m_bIsPlaying);
    EXPECT_FALSE(player.m_bIsPaused) << "the saved paused flag is not applied";
    EXPECT_TRUE(player.m_bIsLooping);
    EXPECT_TRUE(player.m_bIsStuck);
    EXPECT_EQ(player.m_fCurTime, 1.75f);
    const qSCinematicPlayState state = player.GetState();
    EXPECT_EQ(state.m_fCurTime, 1.75f);
    EXPECT_TRUE(state.m_bIsStuck);

    // A stopped state keeps the player stopped but takes its looping and stuck flags.
    qSCinematicPlayState stopped;
    stopped.m_bIsLooping = true;
    player.RestoreState(stopped);
    EXPECT_FALSE(player.m_bIsPlaying);
    EXPECT_TRUE(player.m_bIsLooping);
    EXPECT_FALSE(player.m_bIsStuck);
    EXPECT_EQ(player.m_fCurTime, 0.0f);
}
} // namespace

namespace
{
// The bloc part as each stored version holds it: the start time always, the enabled flag from
// 1.1, the name in 1.2 and 1.3 unless the data are cooked and from 1.4 always, the row key from
// 1.3. What a version lacks keeps its default.
TEST(CineBlocTest, TheBlocPartReadsEveryStoredVersion)
{
    EnsureMetaStarted();
    qCStickTimeBloc bloc;
    bloc.m_fStartTime = 1.5f;
    bloc.m_bEnabled = false;
    bloc.m_sBlocName = "end"_qs;
    bloc.m_uRowKey = 7;
    const std::string saved = SaveToText(bloc);
    const std::string body = "f|=1.5\nb|=0\ns|=end\nu|=7\n";
    // The replacements below rest on this exact text and version; checking them first makes a
    // change of format fail here with the text shown.
    ASSERT_NE(saved.find(body), std::string::npos) << saved;
    ASSERT_NE(saved.find("qICineBloc[20520188](1.4)"), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pVersion;
        const char* m_pBody;
        bool m_bCooked;
        bool m_bEnabled;
        const char* m_pName;
        u32 m_uRowKey;
    };
    // The bloc was saved disabled, but (1.0) holds no flag, so it comes back enabled. In the
    // cooked (1.3) case the key follows the flag directly; a reader that still expected a name
    // there would be out of step with the data.
    for (const SCase& c : {SCase{"(1.0)", "f|=1.5\n", false, true, "", 0},
                           SCase{"(1.1)", "f|=1.5\nb|=0\n", false, false, "", 0},
                           SCase{"(1.2)", "f|=1.5\nb|=0\ns|=end\n", false, false, "end", 0},
                           SCase{"(1.2)", "f|=1.5\nb|=0\n", true, false, "", 0},
                           SCase{"(1.3)", "f|=1.5\nb|=0\ns|=end\nu|=7\n", false, false, "end", 7},
                           SCase{"(1.3)", "f|=1.5\nb|=0\nu|=7\n", true, false, "", 7},
                           SCase{"(1.4)", "f|=1.5\nb|=0\ns|=end\nu|=7\n", true, false, "end", 7}})
    {
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, "qICineBloc[20520188](1.4)", std::string("qICineBloc[20520188]") + c.m_pVersion));
        ASSERT_TRUE(ReplaceOnce(text, body, c.m_pBody));
        if (c.m_bCooked)
        {
            ASSERT_TRUE(ReplaceOnce(text, "//FLAGS=0\n", "//FLAGS=1\n//FLAG:Cooked=1\n")) << text;
        }
        qCStickTimeBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_fStartTime, 1.5f) << text;
        EXPECT_EQ(back.m_bEnabled, c.m_bEnabled) << text;
        EXPECT_STREQ(back.m_sBlocName.CStr(), c.m_pName) << text;
        EXPECT_EQ(back.m_uRowKey, c.m_uRowKey) << text;
    }
}

TEST_F(CinematicPlayerTest, ADisabledBlocIsNeitherPlayedNorSkipped)
{
    m_oCinematic.m_vpBlocs[1]->m_bEnabled = false;
    qCCinematicPlayer& player = m_oPlayer();
    player.Play(false, 1.2f, true);
    player.Advance(0.5f);
    // 1.2 s lies between A and B and 1.7 s inside B, so only the disabled flag keeps the journal
    // empty.
    EXPECT_EQ(Take(), "") << "B's span holds the time";
    player.SkipTo(3.0f);
    player.Update(0.0f);
    EXPECT_EQ(Take(), "C+ C=0.5 ");
}
} // namespace

namespace
{
// Writes every call with its time pair: "+e/t" start, "=e/t" update, "-e/t" stop.
class CPairBloc : public qIDurationCineBloc
{
public:
    CPairBloc(f32 start, f32 duration) : qIDurationCineBloc(duration) { m_fStartTime = start; }
    void OnStart(const qSTime& time) override
    {
        qIDurationCineBloc::OnStart(time);
        Write('+', time);
    }
    void OnStop(const qSTime& time) override
    {
        qIDurationCineBloc::OnStop(time);
        Write('-', time);
    }
    void OnUpdate(const qSTime& time) override
    {
        Write('=', time);
        // Used to call Stop from inside a walk over the blocs, where the player has to put it off
        // until the walk is done.
        if (m_pStopOnUpdate)
            m_pStopOnUpdate->Stop();
    }
    // The first number is the time advanced inside the span, the second the time since the bloc's
    // start; a Stop on the player fills them differently.
    void Write(char what, const qSTime& time)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "%c%g/%g ", what, double(time.m_fElapsed), double(time.m_fTotal));
        m_sLog += text;
    }
    std::string Take()
    {
        std::string taken;
        taken.swap(m_sLog);
        return taken;
    }

    std::string m_sLog;
    qCCinematicPlayer* m_pStopOnUpdate = nullptr;
};

// A 4 s timeline holding one bloc over [1, 2].
TEST(CinematicTimePairTest, BlocsGetTheTimeAdvancedInsideTheirSpanAndTheirLocalTime)
{
    struct SCase
    {
        const char* m_pName;
        f32 m_fFrom;
        f32 m_fStep;
        bool m_bStuck;
        bool m_bSkip; // SkipTo(from + step) instead of moving by step
        const char* m_pLog;
        f32 m_fTimeAfter;
    };
    // In "across", 0.5 to 2.5 s passes the whole span, so a single step brings the start, an
    // update of 1 s and the stop. In "entering", only 0.25 of the 0.75 s falls inside the span.
    // Skips advance by 0, so the first number is 0 while the local time still jumps; "skip to the
    // end" shows the usual update at 0.2 before the skip, and ending puts the time at 0.
    const SCase cases[] = {
        {"inside", 1.2f, 0.3f, false, false, "=0.3/0.5 ", 1.5f},
        {"across", 0.5f, 2.0f, false, false, "+1/1 =1/1 -1/1 ", 2.5f},
        {"entering", 0.5f, 0.75f, false, false, "+0.25/0.25 =0.25/0.25 ", 1.25f},
        {"stuck before the span", 0.5f, 0.75f, true, false, "", 1.25f},
        {"skip into the bloc", 0.5f, 1.0f, false, true, "+0/0 =0/0.5 ", 1.5f},
        {"skip to the end", 1.2f, 10.0f, false, true, "=0/0.2 =0/1 -0/1 ", 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCCinematic cinematic;
        cinematic.SetDuration(4.0f);
        auto* bloc = new CPairBloc(1.0f, 1.0f);
        cinematic.AddBloc(bloc);
        qCCinematicPlayer& player = cinematic.GetPlayer();
        player.Play(false, c.m_fFrom, true);
        // Two cases begin at 1.2 s, inside the span, so Play has already written a start that is
        // not under test.
        bloc->Take();
        if (c.m_bStuck)
            player.Stick();
        if (c.m_bSkip)
        {
            player.SkipTo(c.m_fFrom + c.m_fStep);
            player.Update(0.0f);
        }
        else
            player.Update(c.m_fStep);
        EXPECT_EQ(bloc->Take(), c.m_pLog);
        EXPECT_FLOAT_EQ(player.m_fCurTime, c.m_fTimeAfter);
    }
}

TEST(CinematicTimePairTest, AStopGivesTheCinematicTimeAndAStopFromABlocWaitsForTheUpdateToEnd)
{
    qCCinematic cinematic;
    cinematic.SetDuration(4.0f);
    auto* first = new CPairBloc(1.0f, 1.0f);
    auto* second = new CPairBloc(1.0f, 2.0f);
    cinematic.AddBloc(first);
    cinematic.AddBloc(second);
    qCCinematicPlayer& player = cinematic.GetPlayer();
    player.Play(false, 1.5f, true);
    first->Take();
    second->Take();
    player.Stop();
    // A stop of the player gives the cinematic's time and 0, not the time inside the bloc, which
    // would be 0.5.
    EXPECT_EQ(first->Take(), "-1.5/0 ");
    EXPECT_EQ(player.m_fCurTime, 0.0f);

    // The first bloc stops the player from its update: the second still gets its update, then
    // both stop at the end of that update, at the time reached.
    player.Play(false, 1.5f, true);
    first->Take();
    second->Take();
    // Set only after Play, since Play already updates a bloc whose span holds the start time and
    // would trigger the stop too early.
    first->m_pStopOnUpdate = &player;
    player.Update(0.25f);
    EXPECT_EQ(first->Take(), "=0.25/0.75 -1.75/0 ");
    EXPECT_EQ(second->Take(), "=0.25/0.75 -1.75/0 ");
    EXPECT_FALSE(player.m_bIsPlaying);
    EXPECT_EQ(player.m_fCurTime, 0.0f);
}

TEST(CinematicTimePairTest, ALoopWrapsTheOverflowInOneStep)
{
    struct SCase
    {
        f32 m_fDuration;
        f32 m_fStep;
        f32 m_fTimeAfter;
    };
    // 2.5 times round a 4 s timeline ends at 2 s; a tiny timeline and a huge step end at once.
    for (const SCase& c : {SCase{4.0f, 10.0f, 2.0f}, SCase{4.0f, 4.5f, 0.5f}, SCase{1e-6f, 1000.0f, -1.0f}})
    {
        qCCinematic cinematic;
        cinematic.SetDuration(c.m_fDuration);
        qCCinematicPlayer& player = cinematic.GetPlayer();
        player.Play(true, 0.0f, true);
        player.Update(c.m_fStep);
        EXPECT_TRUE(player.m_bIsPlaying);
        // -1 means that no exact time is expected: in floats, 1000 s over 1e-6 s leaves a
        // remainder too inexact to name, so only the upper bound below is checked.
        if (c.m_fTimeAfter >= 0.0f)
        {
            EXPECT_NEAR(player.m_fCurTime, c.m_fTimeAfter, 1e-5f);
        }
        EXPECT_LE(player.m_fCurTime, c.m_fDuration);
    }
    // A timeline of negative length cannot wrap: it ends instead of wrapping for ever.
    qCCinematic broken;
    broken.SetDuration(-1.0f);
    broken.GetPlayer().Play(true, 0.0f, true);
    EXPECT_FALSE(broken.GetPlayer().m_bIsPlaying);
}

TEST(CinematicTimePairTest, AStepThatIsNotANumberIsRefused)
{
    CLogCapture log;
    qCCinematic cinematic;
    qCCinematicPlayer& player = cinematic.GetPlayer();
    player.Play(false, 1.0f, true);
    // NaN added to the time would stay there, and ordered comparisons with it are false, so later
    // span checks could not be relied on. Infinity is refused in the same way.
    player.Update(std::nanf(""));
    player.Update(INFINITY);
    EXPECT_EQ(player.m_fCurTime, 1.0f);
    EXPECT_TRUE(player.m_bIsPlaying);
    EXPECT_TRUE(log.Contains({"not a number"}, qSLogLevel::Warn));
}

TEST(CinematicEditingTest, ScalingMovesStartsAndDurationsAndRefusesWhatCannotScale)
{
    EnsureMetaStarted();
    qCCinematic cinematic;
    cinematic.SetDuration(4.0f);
    auto* ramp = new qCBasicFloatRampCineBloc;
    ramp->m_fStartTime = 1.0f;
    ramp->SetDuration(2.0f);
    auto* stick = new qCStickTimeBloc;
    stick->m_fStartTime = 3.0f;
    cinematic.AddBloc(ramp);
    cinematic.AddBloc(stick);
    // The factor is 8 / 4 = 2: starts go from 1 to 2 and from 3 to 6, the span from 2 to 4. The
    // stick bloc has no span, so only its start moves.
    ASSERT_TRUE(cinematic.ScaleDuration(8.0f));
    EXPECT_EQ(cinematic.GetDuration(), 8.0f);
    EXPECT_EQ(ramp->m_fStartTime, 2.0f);
    EXPECT_EQ(ramp->GetDuration(), 4.0f);
    EXPECT_EQ(stick->m_fStartTime, 6.0f);
    EXPECT_EQ(stick->GetDuration(), 0.0f);

    // A playing timeline keeps its time: at 6 s of a timeline halved to 4 s the next update ends it.
    cinematic.GetPlayer().Play(false, 6.0f, false);
    ASSERT_TRUE(cinematic.ScaleDuration(4.0f));
    EXPECT_EQ(cinematic.GetPlayer().m_fCurTime, 6.0f);
    cinematic.GetPlayer().Update(0.1f);
    EXPECT_FALSE(cinematic.GetPlayer().m_bIsPlaying);
    cinematic.GetPlayer().Stop();

    // Scaled to 0, every start and span goes to 0; from 0 nothing can scale.
    CLogCapture log;
    EXPECT_FALSE(cinematic.ScaleDuration(std::nanf("")));
    ASSERT_TRUE(cinematic.ScaleDuration(0.0f));
    EXPECT_EQ(ramp->m_fStartTime, 0.0f);
    EXPECT_EQ(stick->m_fStartTime, 0.0f);
    EXPECT_EQ(cinematic.GetDuration(), 0.0f);
    // The old duration is 0, so there is no factor that could bring the starts back.
    EXPECT_FALSE(cinematic.ScaleDuration(2.0f));
    EXPECT_EQ(ramp->m_fStartTime, 0.0f);
    // One line for each refusal, NaN and scaling from 0; the accepted scaling to 0 logs nothing.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(CinematicEditingTest, CopyingDuplicatesEachBlocAndLeavesOutOneThatCannotBe)
{
    EnsureMetaStarted();
    qCCinematic source;
    source.SetDuration(3.0f);
    source.m_bFollowing = true;
    auto* stick = new qCStickTimeBloc;
    stick->m_fStartTime = 1.25f;
    stick->m_sBlocName = "wait"_qs;
    stick->m_uRowKey = 2;
    source.AddBloc(stick);
    source.AddBloc(new CPairBloc(0.5f, 1.0f)); // no class of its own: cannot be duplicated
    auto* ramp = new qCBasicFloatRampCineBloc;
    ramp->SetDuration(2.5f);
    source.AddBloc(ramp);

    CLogCapture log;
    qCCinematic copy;
    // The copy starts with a bloc of its own to show that copying replaces the list: with it kept,
    // the count below would be 3.
    copy.AddBloc(new qCStickTimeBloc);
    copy.CopyFrom(source);
    ASSERT_EQ(copy.m_vpBlocs.GetCount(), 2u);
    EXPECT_TRUE(log.Contains({"could not be copied"}, qSLogLevel::Warn));
    EXPECT_EQ(copy.GetDuration(), 3.0f);
    EXPECT_TRUE(copy.m_bFollowing);
    const qICineBloc* first = copy.m_vpBlocs[0];
    EXPECT_NE(first, stick);
    EXPECT_EQ(first->GetTypeId(), qCStickTimeBloc::kTypeId);
    EXPECT_EQ(first->m_fStartTime, 1.25f);
    EXPECT_STREQ(first->m_sBlocName.CStr(), "wait");
    EXPECT_EQ(first->m_uRowKey, 2u);
    EXPECT_EQ(first->GetCinematic(), &copy);
    // The ramp was third in the source and is second here, because the bloc left out leaves no
    // gap.
    EXPECT_EQ(copy.m_vpBlocs[1]->GetDuration(), 2.5f);
    EXPECT_EQ(copy.CountBlocsOfType(qCBasicFloatRampCineBloc::kTypeId), 1u);
}

TEST(CinematicEditingTest, RowsOrderTheBlocsAndARemovedBlocIsStoppedAndHandedBack)
{
    qCCinematic cinematic;
    cinematic.SetDuration(4.0f);
    auto* late = new CPairBloc(2.0f, 1.0f);
    auto* early = new CPairBloc(0.0f, 1.0f);
    cinematic.AddBloc(late);
    cinematic.AddBloc(early);
    cinematic.Activate();
    auto* third = new CPairBloc(1.0f, 1.0f);
    cinematic.AddBloc(third); // an active cinematic sorts
    EXPECT_TRUE(third->IsActive());
    // All three are in row 0, so start times decide: 0, 1, 2, though they were added as 2, 0, 1.
    ASSERT_EQ(cinematic.m_vpBlocs[0], early);
    EXPECT_EQ(cinematic.m_vpBlocs[1], third);
    EXPECT_EQ(cinematic.GetMaxRowKey(), 0u);

    cinematic.MoveBlocToNextRow(early);
    // Rows come before start times: in row 1, early goes last although it starts first.
    EXPECT_EQ(cinematic.m_vpBlocs[2], early);
    EXPECT_EQ(cinematic.GetMaxRowKey(), 1u);
    cinematic.MoveBlocToPreviousRow(early);
    cinematic.MoveBlocToPreviousRow(early); // row 0 stays
    EXPECT_EQ(early->m_uRowKey, 0u);
    EXPECT_EQ(cinematic.m_vpBlocs[0], early);

    cinematic.GetPlayer().Play(false, 0.5f, true);
    early->Take();
    ASSERT_TRUE(cinematic.RemoveBloc(early));
    // Removing a playing bloc stops it with 0/0, where stopping the player would give the
    // cinematic's time first.
    EXPECT_EQ(early->Take(), "-0/0 ");
    EXPECT_FALSE(early->IsActive());
    EXPECT_EQ(early->GetCinematic(), &cinematic);
    EXPECT_EQ(cinematic.m_vpBlocs.GetCount(), 2u);
    EXPECT_FALSE(cinematic.RemoveBloc(early));
    // Once removed, the bloc is the caller's to delete; those still in the cinematic are not
    // deleted here.
    delete early;
}

TEST(CineBlocTest, CurvesLabelsAndPointersOfTheBase)
{
    EnsureMetaStarted();
    qCBasicFloatRampCineBloc ramp;
    ramp.SetDuration(2.0f);
    qCTVector<qCVec2> points;
    ramp.GetDisplayCurve(points);
    ASSERT_EQ(points.GetCount(), 2u);
    EXPECT_EQ(points[0].m_fX, 0.0f);
    EXPECT_EQ(points[0].m_fY, 0.0f);
    EXPECT_EQ(points[1].m_fX, 2.0f);
    EXPECT_EQ(points[1].m_fY, 1.0f);

    // The fade trapezoid is exactly four points, whatever the list held.
    for (u32 before : {0u, 6u})
    {
        qCTVector<qCVec2> fade;
        for (u32 i = 0; i < before; ++i)
            fade.Append(qCVec2(9.0f, 9.0f));
        // The curve rises for 0.5 s, stays level until 2 - 0.25 = 1.75 s, then falls to 0 at 2 s.
        // The six points of 9 would show up if the call added to the list or overwrote only its
        // start.
        ramp.BuildFadeDisplayCurve(fade, 0.5f, 0.25f);
        ASSERT_EQ(fade.GetCount(), 4u);
        const f32 expected[4][2] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.75f, 1.0f}, {2.0f, 0.0f}};
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(fade[i].m_fX, expected[i][0]);
            EXPECT_EQ(fade[i].m_fY, expected[i][1]);
        }
    }

    qCTString<qChar> label;
    ramp.GetLabel(label);
    // With no name set, the label falls back to the text of the bloc type. The same string is used
    // again below, so a label must replace what it holds.
    EXPECT_STREQ(label.CStr(), "Basic Float ramp");
    ramp.m_sBlocName = "MOVE_ANIM"_qs;
    ramp.GetLabel(label);
    EXPECT_STREQ(label.CStr(), "MOVE_ANIM");

    // Without a level "level:" finds nothing; "sib:" never resolves for blocs.
    qCCinematic cinematic;
    ramp.SetCinematic(&cinematic);
    EXPECT_EQ(ramp.FindGo("door"_qs, "level"_qs), nullptr);
    EXPECT_EQ(ramp.FindGo("door"_qs, "sib"_qs), nullptr);
    EXPECT_EQ(ramp.FindGo("door"_qs, "scene"_qs), nullptr);
    // The cinematic is declared after the ramp and so destroyed first; without this the ramp would
    // hold a dangling pointer during its own destruction.
    ramp.SetCinematic(nullptr);
}

TEST(CineBlocTest, AnOldBlocRecordOfTheFirstVersionReadsAsTheBlocBase)
{
    EnsureMetaStarted();
    qCStickTimeBloc bloc;
    bloc.m_fStartTime = 1.5f;
    const std::string saved = SaveToText(bloc);
    const std::string body = "f|=1.5\nb|=1\ns|=\nu|=0\n";
    for (const char* version : {"(1.0)", "(1.1)"})
    {
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, "qICineBloc[20520188](1.4)", std::string("qCCineBloc[20520188]") + version));
        // The body is cut to what each version holds, so the (1.1) case fails over its name at
        // that version and not because of surplus fields.
        ASSERT_TRUE(ReplaceOnce(text, body, std::string(version) == "(1.0)" ? "f|=1.5\n" : "f|=1.5\nb|=1\n"));
        qCStickTimeBloc back;
        const bool loaded = LoadFromText(text, back);
        if (std::string(version) == "(1.0)")
        {
            ASSERT_TRUE(loaded) << text;
            EXPECT_EQ(back.m_fStartTime, 1.5f);
            EXPECT_TRUE(back.m_bEnabled);
        }
        else
            EXPECT_FALSE(loaded) << "the old name at another version stays unknown";
    }
}
} // namespace
