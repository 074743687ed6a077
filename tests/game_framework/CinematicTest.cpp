#include "game_framework/Cinematic.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/StickTimeBloc.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// A bloc that writes what the player tells it into a shared journal: "A+" start, "A=0.5" update
// at a local time, "A~" leave span, "A-" stop, "A!" skipped.
std::string g_sJournal;

class CJournalBloc : public qIDurationCineBloc
{
public:
    CJournalBloc(const char* name, f32 start, f32 duration, bool ignoredOnSkip = false)
        : qIDurationCineBloc(duration), m_sName(name), m_bIgnoredOnSkip(ignoredOnSkip)
    {
        m_fStartTime = start;
    }
    qICineBloc* Clone() const override { return new CJournalBloc(*this); }
    void OnStart() override
    {
        qIDurationCineBloc::OnStart();
        g_sJournal += m_sName + "+ ";
    }
    void OnStop() override
    {
        qIDurationCineBloc::OnStop();
        g_sJournal += m_sName + "- ";
    }
    void OnUpdate(f32 time) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "=%g ", double(time));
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
        g_sJournal.clear();
        m_oCinematic.m_fDuration = 4.0f;
        m_oCinematic.AddBloc(new CJournalBloc("A", 0.0f, 1.0f));
        m_oCinematic.AddBloc(new CJournalBloc("B", 1.5f, 0.5f));
        m_oCinematic.AddBloc(new CJournalBloc("C", 2.5f, 1.0f));
        m_oPlayer().m_vEndListeners.Append({this, &CinematicPlayerTest::OnEnd});
    }
    qCCinematicPlayer& m_oPlayer() { return m_oCinematic.GetPlayer(); }
    static void OnEnd(void*, qCCinematicPlayer*) { g_sJournal += "end "; }
    std::string Take()
    {
        std::string taken;
        taken.swap(g_sJournal);
        return taken;
    }

    qCCinematic m_oCinematic;
};

TEST_F(CinematicPlayerTest, AStuckPlayerHoldsItsTimeStartsNothingAndStopsLeftBlocsWhenUnstuck)
{
    qCCinematicPlayer& player = m_oPlayer();
    player.Play(false, 0.0f, true);
    EXPECT_EQ(Take(), "A+ A=0 ");
    player.Stick();
    player.Advance(0.5f);
    EXPECT_EQ(player.m_fCurTime, 0.0f) << "a stuck player advances by 0";
    EXPECT_EQ(Take(), "A=0 ");

    // Moved on by hand while stuck: A leaves its span but is not stopped, B does not start.
    player.Update(1.6f);
    EXPECT_EQ(Take(), "A=1 A~ ");
    player.Update(0.1f);
    EXPECT_EQ(Take(), "A=1 A~ ");
    player.Unstick();
    player.Advance(0.1f);
    EXPECT_EQ(Take(), "A=1 A~ A- B+ B=0.3 ");

    // Paused: nothing moves; resumed, the time goes on.
    player.Pause();
    player.Advance(1.0f);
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
        player.SkipTo(c.to);
        EXPECT_TRUE(player.IsSkipPending());
        player.Update(0.0f);
        EXPECT_FALSE(player.IsSkipPending());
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
    EXPECT_EQ(Take(), "") << "B's span holds the time";
    player.SkipTo(3.0f);
    player.Update(0.0f);
    EXPECT_EQ(Take(), "C+ C=0.5 ");
}
} // namespace
