/*
 * Drives a cinematic component through a host entity and checks that playback, event delivery and
 * phase registration start and end with its activation. SetUp fills a settings object with a short
 * timeline; once a test calls Build, the component plays its own copy, and the helpers read that
 * copy, not the settings. Time moves when a test runs a phase with an elapsed time, so it has to
 * be the phase the component registered for. The last test edits saved text to imitate older
 * versions of the settings.
 */
#include "cinematics/EntityCpntCinematic.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/StickTimeBloc.h"

#include <string>

namespace
{
// An entity whose "Cine" component plays a 2 s timeline holding a stick-time bloc named "go" at
// 1 s and a ramp over [0, 0.5].
class EntityCpntCinematicTest : public EntityLogicTest
{
protected:
    // Build is left to the tests, because a setting such as m_bUpdateUnscaled has to be in place
    // before the component is made from the settings.
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oCine, "Cine");
        m_oCine.m_oCinematic.SetDuration(2.0f);
        auto* stick = new qCStickTimeBloc;
        stick->m_fStartTime = 1.0f;
        stick->m_sBlocName = "go"_qs;
        m_oCine.m_oCinematic.AddBloc(stick);
        auto* ramp = new qCBasicFloatRampCineBloc;
        ramp->SetDuration(0.5f);
        m_oCine.m_oCinematic.AddBloc(ramp);
        Add(m_oCine);
    }
    qCEntityCpntCinematic* Cine() const { return Get<qCEntityCpntCinematic>("Cine"); }
    qCCinematicPlayer& Player() const { return Cine()->GetCinematic().GetPlayer(); }
    // Searches the playing copy and returns the first bloc with that type id, or null. Callers use
    // the result unchecked, so the timeline must hold such a bloc.
    qICineBloc* Find(u32 typeId) const
    {
        for (qICineBloc* bloc : Cine()->GetCinematic().m_vpBlocs)
            if (bloc->GetTypeId() == typeId)
                return bloc;
        return nullptr;
    }
    qCStickTimeBloc* Stick() const { return static_cast<qCStickTimeBloc*>(Find(qCStickTimeBloc::kTypeId)); }
    void Run(f32 elapsed, EEntityPhase phase = EntityPhase_PostUpdate) { m_oHost.RunPhase(phase, elapsed); }

    qCEntityCpntCinematicSettings m_oCine;
};

TEST_F(EntityCpntCinematicTest, TheCopyPlaysFromZeroAndEndsExactlyAtItsEnd)
{
    Build();
    qCEntityCpntCinematic* cine = Cine();
    qCCinematic& instance = cine->GetCinematic();
    ASSERT_EQ(instance.m_vpBlocs.GetCount(), 2u);
    EXPECT_NE(instance.m_vpBlocs[0], m_oCine.m_oCinematic.m_vpBlocs[0]) << "its own blocs";
    EXPECT_EQ(instance.m_pEventReceiver, cine);
    EXPECT_EQ(instance.FindOwnerOfKind(qIEntityCpnt::GetStaticMetaClass()), cine);

    cine->Activate();
    EXPECT_TRUE(Player().m_bIsPlaying);
    EXPECT_TRUE(Find(qCBasicFloatRampCineBloc::kTypeId)->IsPlaying()) << "the span holding 0 starts at once";
    EXPECT_TRUE(cine->IsPhaseRegistered(EntityPhase_PostUpdate));
    // The step is not cut back to the bloc at 1 s: the player sticks at 1.2 s, which is why 0.6 s
    // more after the event gives 1.8 s.
    Run(1.2f);
    EXPECT_TRUE(Player().m_bIsStuck);
    Post("go");
    Run(0.6f);
    EXPECT_FLOAT_EQ(Player().m_fCurTime, 1.8f);

    // Paused: no move, still active.
    Player().Pause();
    Run(0.5f);
    EXPECT_FLOAT_EQ(Player().m_fCurTime, 1.8f);
    EXPECT_TRUE(cine->IsActive());
    Player().Resume();

    // 0.5 s at 1.8 s moves 0.2 s, to the end: the component deactivates on that tick.
    Run(0.5f);
    EXPECT_FALSE(Player().m_bIsPlaying);
    EXPECT_FALSE(cine->IsActive());
    EXPECT_FALSE(cine->IsPhaseRegistered(EntityPhase_PostUpdate));
}

TEST_F(EntityCpntCinematicTest, ActivatingAgainRestartsAndEventsStopWithTheComponent)
{
    m_oCine.m_bUpdateUnscaled = true;
    Build();
    qCEntityCpntCinematic* cine = Cine();
    cine->Activate();
    EXPECT_TRUE(cine->IsPhaseRegistered(EntityPhase_Unscaled));
    Run(0.7f, EntityPhase_Unscaled);
    EXPECT_FLOAT_EQ(Player().m_fCurTime, 0.7f);
    cine->StartPlayback();
    EXPECT_EQ(Player().m_fCurTime, 0.0f);

    cine->Deactivate();
    EXPECT_FALSE(cine->IsPhaseRegistered(EntityPhase_Unscaled));
    Post("go");
    EXPECT_FALSE(Stick()->IsReleased()) << "no events after deactivation";
    cine->Activate();
    // No update runs after this activation, so the event releases the bloc before playback has
    // reached it at 1 s.
    Post("go");
    EXPECT_TRUE(Stick()->IsReleased());
}

TEST(EntityCpntCinematicStoredTest, OlderSettingsKeepTheLaterFlagsOff)
{
    EnsureMetaStarted();
    qCEntityCpntCinematicSettings settings;
    settings.m_bUpdateUnscaled = true;
    settings.m_bLoop = true;
    const std::string saved = SaveToText(settings);
    // Both flags are saved as true and without names, so order alone tells the two lines apart;
    // the brace ties the match to the end of an object.
    const std::string flags = "b|=1\nb|=1\n}";
    ASSERT_NE(saved.find("qCEntityCpntCinematicSettings[289226561](1.3)"), std::string::npos) << saved;
    ASSERT_NE(saved.rfind(flags), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pVersion;
        const char* m_pFlags;
        bool m_bUnscaled;
        bool m_bLoop;
    };
    // The version in the text decides how many flags are read: at 1.2 the single line goes to
    // m_bUpdateUnscaled and m_bLoop stays false, while 1.0 and 1.1 carry neither.
    for (const SCase& c : {SCase{"(1.0)", "}", false, false}, SCase{"(1.1)", "}", false, false},
                           SCase{"(1.2)", "b|=1\n}", true, false}, SCase{"(1.3)", "b|=1\nb|=1\n}", true, true}})
    {
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, "qCEntityCpntCinematicSettings[289226561](1.3)",
                                std::string("qCEntityCpntCinematicSettings[289226561]") + c.m_pVersion));
        text.replace(text.rfind(flags), flags.size(), c.m_pFlags);
        qCEntityCpntCinematicSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_bUpdateUnscaled, c.m_bUnscaled) << c.m_pVersion;
        EXPECT_EQ(back.m_bLoop, c.m_bLoop) << c.m_pVersion;
    }
}
} // namespace
