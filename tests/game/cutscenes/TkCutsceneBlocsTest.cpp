// The skip bloc (its key only while it plays, a press skipping to its end) and the vibration bloc
// (a clamped request on pads 0 and 1 for its span, none for another target, its stored fields).
#include "game/cutscenes/TkCutsceneBlocs.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/Cinematic.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The elapsed time is 0.1 whatever the total, so successive calls do not add up to a real clock;
// the tests steer by the total alone.
qSTime At(f32 total)
{
    qSTime time;
    time.m_fTotal = total;
    time.m_fElapsed = 0.1f;
    return time;
}

TEST(TkSkipCineBlocTest, APressWhileTheBlocPlaysSkipsToItsEnd)
{
    EnsureMetaStarted();
    qCCinematic cinematic;
    auto* bloc = new qCTkSkipCineBloc();
    bloc->m_fStartTime = 2.0f;
    bloc->SetDuration(3.0f);
    // The bloc is on the heap because it is handed to the cinematic, whose player then receives
    // the skip. The vibration blocs further down are locals, so they are only linked through
    // SetCinematic and never added.
    cinematic.AddBloc(bloc);
    EXPECT_FALSE(bloc->GetSkipAction().IsRegistered());
    bloc->OnStart(At(2.0f));
    EXPECT_TRUE(bloc->GetSkipAction().IsRegistered());
    EXPECT_EQ(bloc->GetSkipAction().GetKeyCode(), qCTkSkipCineBloc::kSkipKeyCode);
    // No press: no skip.
    bloc->GetSkipAction().Update(At(2.5f));
    bloc->OnUpdate(At(2.5f));
    EXPECT_FALSE(cinematic.GetPlayer().IsSkipPending());
    // The order counts: the press is requested, the action's update takes it up, and only then
    // does the bloc's update turn it into a pending skip. The round before ran the same two
    // updates without a request.
    bloc->GetSkipAction().RequestSimulatedPress();
    bloc->GetSkipAction().Update(At(3.0f));
    bloc->OnUpdate(At(3.0f));
    EXPECT_TRUE(cinematic.GetPlayer().IsSkipPending());
    bloc->OnStop(At(5.0f));
    EXPECT_FALSE(bloc->GetSkipAction().IsRegistered());
}

TEST(TkVibrationCineBlocTest, PadsVibrateAtAClampedIntensityForTheSpanOnly)
{
    EnsureMetaStarted();
    qCTkGameScene scene;
    scene.CreateContexts();
    qCTkInputSceneContext* input = scene.GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    qCCinematic cinematic;
    // The bloc knows only its cinematic, so this pointer is its way to the scene's input context,
    // where the requests are counted.
    cinematic.m_pScene = &scene;
    struct SCase
    {
        i32 m_iTarget;
        f32 m_fIntensity;
        u32 m_uRequests;
        f32 m_fPlayed;
    };
    // 1.7 is clamped to 1 and -0.5 to 0, yet the latter still makes a request; 0.4 passes
    // unchanged. Target 2 makes none, so its played value is not looked at.
    for (const SCase& c : {SCase{0, 1.7f, 1, 1.0f}, SCase{1, -0.5f, 1, 0.0f}, SCase{1, 0.4f, 1, 0.4f}, SCase{2, 1.0f, 0, 0.0f}})
    {
        qCTkVibrationCineBloc bloc;
        bloc.SetCinematic(&cinematic);
        bloc.m_iTarget = c.m_iTarget;
        bloc.m_fIntensity = c.m_fIntensity;
        bloc.OnStart(At(0.0f));
        EXPECT_EQ(input->GetVibrationCount(), c.m_uRequests) << c.m_iTarget;
        if (bloc.GetRequest())
        {
            EXPECT_FLOAT_EQ(bloc.GetRequest()->m_fIntensity, c.m_fPlayed);
            EXPECT_EQ(bloc.GetRequest()->m_uMotor, 2u);
            EXPECT_EQ(bloc.GetRequest()->m_fDuration, -1.0f);
        }
        // The input context is shared by all rounds, so the request has to be gone before the next
        // one counts from zero.
        bloc.OnStop(At(1.0f));
        EXPECT_EQ(input->GetVibrationCount(), 0u);
    }

    // 0.25 and 2 have exact binary forms, so they can be compared for equality after the trip
    // through text.
    qCTkVibrationCineBloc stored;
    stored.m_iTarget = 1;
    stored.m_iMotors = 0;
    stored.m_fIntensity = 0.25f;
    stored.SetDuration(2.0f);
    const std::string saved = SaveToText(stored);
    qCTkVibrationCineBloc back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    EXPECT_EQ(back.m_iTarget, 1);
    EXPECT_EQ(back.m_iMotors, 0);
    EXPECT_EQ(back.m_fIntensity, 0.25f);
    EXPECT_EQ(back.GetDuration(), 2.0f);
}
} // namespace

#include "game/cutscenes/TkCinematicPlayAnim.h"

namespace
{
TEST(TkCinematicPlayAnimStoredTest, OldFilesKeepTheDefaultsAndAnimationsPastTheirListFailTheRead)
{
    EnsureMetaStarted();
    qCTkEntityCpntCinematicPlayAnimSettings settings;
    // 59 here and 13 for the top animation are the highest values that load; the last loop raises
    // each by one and expects a refusal.
    settings.m_eMainAnim = 59;
    settings.m_bPlayTop = true;
    settings.m_eTopAnim = 13;
    settings.m_oTopOptions.m_fSpeed = 2.0f;
    const std::string saved = SaveToText(settings);
    qCTkEntityCpntCinematicPlayAnimSettings back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    EXPECT_EQ(back.m_eMainAnim, 59u);
    EXPECT_EQ(back.m_eTopAnim, 13u);
    EXPECT_TRUE(back.m_bPlayTop);
    EXPECT_EQ(back.m_oTopOptions.m_fSpeed, 2.0f);

    const std::string record = "qCTkEntityCpntCinematicPlayAnimSettings[337512318](1.";
    ASSERT_NE(saved.find(record + "1)"), std::string::npos) << saved;
    // 1.0 holds nothing of its own: "Idle" on the main layer, nothing on top, no target.
    std::string v10 = saved;
    // The record text ends in "(1.", so the character right after it is the minor digit, which
    // goes from 1 to 0.
    v10[v10.find(record) + record.size()] = '0';
    const std::string baseEnd = "f|(null)=1\n";
    const size_t own = v10.find(baseEnd);
    ASSERT_NE(own, std::string::npos) << saved;
    // Keeps everything up to the end of the first "f|(null)=1" line and closes the object again,
    // which drops all that this class stores itself.
    v10 = v10.substr(0, own + baseEnd.size()) + "}\n";
    qCTkEntityCpntCinematicPlayAnimSettings old;
    ASSERT_TRUE(LoadFromText(v10, old)) << v10;
    EXPECT_EQ(old.m_eMainAnim, qCTkEntityCpntCinematicPlayAnimSettings::kIdle);
    EXPECT_TRUE(old.m_bPlayMain);
    EXPECT_FALSE(old.m_bPlayTop);

    for (const char* anim : {"u|=60\n", "u|=14\n"})
    {
        std::string text = saved;
        // Character 3 is the first digit of the number: '6' picks the main animation's line,
        // otherwise the top one's. Stored and new line are both 6 characters long, so the
        // replacement shifts nothing.
        const char* stored = anim[3] == '6' ? "u|=59\n" : "u|=13\n";
        ASSERT_NE(text.find(stored), std::string::npos) << text;
        text.replace(text.find(stored), 6, anim);
        qCTkEntityCpntCinematicPlayAnimSettings bad;
        // The text differs from the one that loaded above in this number alone, so the refusal
        // comes from the value.
        EXPECT_FALSE(LoadFromText(text, bad)) << anim;
    }
}
} // namespace
