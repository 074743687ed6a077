// The game's own game calls: each call's effect on the scene and its contexts, the refusal of a
// record without game or scene, the members stored from later class versions, and the achievement
// table the progress call reads.
#include "game/core/TkGameCalls.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkPlayGs.h"
#include "game/screens/TkHudSettings.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs game calls directly on a test scene and checks what they change there: level, progression
// flags, achievements, pause state and queued notifications. Run attaches a call to the fixture's
// signal, fills the argument record and executes it, so a test only creates the call, sets its
// members and looks at the scene afterwards. Storage is tested apart from that, by saving a call
// to a list of records, altering the list or the version noted for the class, and loading it into
// a fresh call. State builds up in the scene within a test, so the order of runs matters.
class TkGameCallsTest : public TkRootStateFixture
{
protected:
    // Attaches call to the test's signal (which owns it) and runs it with the game and the scene.
    template <class C>
    C* Run(C* call, bool withGame = true)
    {
        // A call that already has a signal is not added again, which lets a test run the same
        // object several times, with other member values or with and without the game.
        if (!call->GetSignal())
            m_oSignal.AddCall(call, true);
        // The scene is given even when the game is left out, so the refusal tests show that a
        // scene alone is not enough.
        qSGameCallArgs args;
        args.m_pGame = withGame ? &m_oGame : nullptr;
        args.m_pScene = &Scene();
        call->Run(args);
        return call;
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }

    // Keeps the calls alive until the fixture goes, which is why the tests create them with new
    // and never delete them.
    qCGameCallSignal m_oSignal{nullptr};
};

// Saves call, drops its last dropLast records (the members newer than 1.0) and reads the rest back
// into out as a file that recorded the class at version 1.0.
template <class C>
bool ReadAsVersionZero(C& call, C& out, size_t dropLast)
{
    // Works only while newer members are saved after the older ones: cutting from the end then
    // leaves the records of a 1.0 file. For a change level call, dropLast 1 removes the level and
    // keeps the resource and the spawner path.
    CRecords records;
    CRecordingSaver saver(records);
    if (!saver.SerializeRoot(&call, "Root"))
        return false;
    records.resize(records.size() - dropLast);
    CRecordingLoader loader(records);
    // Without this entry the loader would not know the data is old and would look for the records
    // that were just cut off.
    loader.m_FileVersions[C::kTypeId] = {1, 0};
    return loader.SerializeRoot(&out, "Root");
}
} // namespace

TEST_F(TkGameCallsTest, ChangeLevelRequestsTheLevelOnceAndASave)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(5).m_oLevelRef.Set("Levels"_qs, "Game\\Castle.level.ot"_qs);
    Scene().SetRootSettings(&settings);
    Push();
    // Two separate calls with the same target stand for two triggers hit in one frame. The level
    // is looked up in the root settings, so entry 5 has to be filled before either runs.
    auto* first = new qCTkChangeLevelGameCall();
    first->m_oLevelToMove = qSTkLevel::EType(5);
    auto* second = new qCTkChangeLevelGameCall();
    second->m_oLevelToMove = qSTkLevel::EType(5);
    // Read before the first run and compared after the second, so neither run may leave a
    // different previous level behind.
    const u32 previous = Scene().GetPreviousLevel();

    Run(first);
    EXPECT_EQ(Scene().GetCurrentLevel(), 5u);
    EXPECT_TRUE(Scene().IsSaveRequested()) << "reason 0, level changing";
    // Fired in the same frame, the second finds its level current and stops.
    Run(second);
    EXPECT_EQ(Scene().GetPreviousLevel(), previous) << "no second level change";
    // The settings object is a local variable, so the scene must let go of it before the test
    // ends. The checks above do not abort the test, so this line is reached even when one of them
    // fails.
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkGameCallsTest, ARecordWithoutGameIsRefusedAndLoggedNamingTheCall)
{
    CLogCapture log;
    // Run returns the call, and the same object is run again below: a refusal must leave it
    // usable. No ability is set, so the default, 0, is the one acquired.
    auto* call = Run(new qCTkAcquireAbilityGameCall(), false);
    EXPECT_TRUE(log.Contains({"qCTkAcquireAbilityGameCall", "refused"}));
    EXPECT_FALSE(Progression().IsAbilityAcquired(0));
    // With the game, the same call acts, and names the ability the first time only.
    Run(call);
    EXPECT_TRUE(Progression().IsAbilityAcquired(0));
    EXPECT_TRUE(log.Contains("Game: ability \"Spray\" acquired")) << log.Text();
    // The message of the first acquisition would still match "acquired", so the log is emptied
    // before the repeat run.
    log.Clear();
    Run(call);
    EXPECT_FALSE(log.Contains("acquired")) << log.Text();
}

TEST_F(TkGameCallsTest, ProgressionCallsChangeTheirFlags)
{
    struct Case
    {
        const char* m_pName;
        // A factory instead of a finished call: the object is created just before its run and goes
        // straight to the signal that owns it.
        std::function<qIGameCall*()> m_fnMake;
        std::function<bool(qCTkGameScene&)> m_fnDone;
    };
    // The cases share one scene and run in this order. Giving the tiklinizer back proves something
    // only because the case before it took it away, so keep that pair together and in sequence.
    // Calls made without setting a member test their defaults, such as character 1 for the
    // character change.
    const Case cases[] = {
        {"ability 2",
         [] {
             auto* c = new qCTkAcquireAbilityGameCall();
             c->m_eAbilityToAcquire = qSTkAbilities::Sprint;
             return c;
         },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsAbilityAcquired(2); }},
        {"district 3",
         [] {
             auto* c = new qCTkUnlockVillageDistrictGameCall();
             c->m_eDistrictToUnlock = qSTkVillageDistricts::District4;
             return c;
         },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsVillageDistrictUnlocked(3); }},
        {"tiklinizer taken", [] { return new qCTkLoseTiklinizerGameCall(); },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsTiklinizerLost(); }},
        {"tiklinizer given back",
         [] {
             auto* c = new qCTkLoseTiklinizerGameCall();
             c->m_bGiveBack = true;
             return c;
         },
         [](qCTkGameScene& s) { return !s.GetProgressionSceneContext()->IsTiklinizerLost(); }},
        {"fast travel blocked", [] { return new qCTkBlockFastTravelGameCall(); },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsFastTravelBlocked(); }},
        {"character 2 unlocked",
         [] {
             auto* c = new qCTkUnlockPlayableCharacterGameCall();
             c->m_eCharacter = 2;
             return c;
         },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsCharacterUnlocked(2); }},
        {"first ferrin", [] { return new qCTkEncounterFirstFerrinGameCall(); },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsFirstFerrinEncountered(); }},
        {"character changed", [] { return new qCTkChangePlayerCharacterGameCall(); },
         [](qCTkGameScene& s) {
             // The call has to move the current and the selected character together; a change to
             // just one of them fails the case.
             return s.GetProgressionSceneContext()->GetCurrentCharacter() == 1 &&
                    s.GetProgressionSceneContext()->GetSelectedCharacter() == 1;
         }},
        {"npc 14 unlocked (index 10)", [] { return new qCTkUnlockPNJGameCall(); },
         [](qCTkGameScene& s) { return s.GetProgressionSceneContext()->IsNpcUnlocked(14); }},
        {"upgrade 7 available and enabled",
         [] {
             auto* c = new qCTkUpgradeAvailableGameCall();
             c->m_eUpgrade = 7;
             return c;
         },
         [](qCTkGameScene& s) {
             // One run sets two separate flags, and both are checked because an upgrade can be
             // available without being enabled as far as the context's interface goes.
             return s.GetProgressionSceneContext()->IsUpgradeAvailable(7) &&
                    s.GetProgressionSceneContext()->IsUpgradeEnabled(7);
         }},
        {"tinkwell not present, cutscene",
         [] {
             auto* c = new qCTkChangeTinkwellPNJGameCall();
             // Clearing this member does not clear a flag: the check below expects world state
             // flags 3 and 4 both to be set after the run.
             c->m_bPresent = false;
             c->m_bCutscene = true;
             return c;
         },
         [](qCTkGameScene& s) {
             return s.GetWorldStateSceneContext()->GetFlag(4) && s.GetWorldStateSceneContext()->GetFlag(3);
         }},
        {"inputs but the camera's disabled", [] { return new qCTkDisableAllInputsExceptCameraGameCall(); },
         [](qCTkGameScene& s) { return s.GetInputSceneContext()->IsCameraOnly(); }},
    };
    for (const Case& c : cases)
    {
        Run(c.m_fnMake());
        // The case name goes into the message because the loop would otherwise report the same
        // line for each failure.
        EXPECT_TRUE(c.m_fnDone(Scene())) << c.m_pName;
    }
}

TEST_F(TkGameCallsTest, ATravelPointOnlyRaisesTheHighestLevelVisited)
{
    Progression().SetHighestLevelVisited(6);
    auto* call = new qCTkUnlockTravelPointGameCall();
    // 4 lies below the highest level visited and 6 equals it, so neither may change it or request
    // a save. These come before level 9 because the test never clears a save request; after a
    // successful raise the checks for false would be meaningless.
    for (u32 level : {4u, 6u})
    {
        call->m_eNewMaxLevelCanTravel = qSTkLevel::EType(level);
        Run(call);
        EXPECT_EQ(Progression().GetHighestLevelVisited(), 6) << level;
        EXPECT_FALSE(Scene().IsSaveRequested()) << level;
    }
    call->m_eNewMaxLevelCanTravel = qSTkLevel::EType(9);
    Run(call);
    EXPECT_EQ(Progression().GetHighestLevelVisited(), 9);
    EXPECT_TRUE(Scene().IsSaveRequested());
}

TEST_F(TkGameCallsTest, AchievementsFollowTheirKind)
{
    const qSTkAchievementInfo* unlock = qSTkAchievement::GetInfo(8);
    ASSERT_NE(unlock, nullptr);
    EXPECT_STREQ(unlock->m_pKey, "ACH_FINISH_CHAPTER_5");
    EXPECT_EQ(unlock->m_auPair[0], 1u);
    EXPECT_EQ(unlock->m_auPair[1], 10u);
    // The id is the index plus one, as a number and as text: index 8 has id 9 and index 27 has
    // "28". Code that mixes up index and id is therefore off by one achievement.
    EXPECT_EQ(unlock->m_uId, 9u);
    EXPECT_STREQ(unlock->m_pIdText, "9");
    const qSTkAchievementInfo* counter = qSTkAchievement::GetInfo(10);
    EXPECT_EQ(counter->m_uKind, u32(qSTkAchievement::KindCounter));
    EXPECT_EQ(counter->m_uTarget, 100u);
    EXPECT_STREQ(qSTkAchievement::GetInfo(27)->m_pIdText, "28");
    // 27 is the last index; one past it gives null rather than an entry, so callers can test the
    // pointer.
    EXPECT_EQ(qSTkAchievement::GetInfo(28), nullptr);

    auto* call = new qCTkProgressAchievementGameCall();
    // No achievement is set, so the default, 4, is used, and a single run is enough to reach it.
    Run(call);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(4)) << "the default, chapter 1";
    call->m_eAchievement = 10;
    // The counter kind adds up instead: two runs give 2 of the target of 100. The same call object
    // is used, which shows that the count is kept in the scene and not in the call.
    Run(call);
    Run(call);
    EXPECT_FLOAT_EQ(Scene().GetAchievementValue(10, -1.0f), 2.0f) << "one count per run";
}

TEST_F(TkGameCallsTest, MembersOfLaterVersionsKeepTheirDefaultsInOlderData)
{
    EnsureMetaStarted();
    // Change level: 1.0 has no level; the resource and spawner path are still read.
    qCTkChangeLevelGameCall level;
    level.m_oLevelResource.Set("Levels"_qs, "Game\\Swamp.level.ot"_qs);
    level.m_oSpawnerGo.SetPath("level:Spawner"_qs);
    // Differs from the default of 3, so reading back 3 proves that the member was not taken from
    // the data.
    level.m_oLevelToMove = qSTkLevel::EType(9);
    qCTkChangeLevelGameCall levelBack;
    ASSERT_TRUE(ReadAsVersionZero(level, levelBack, 1));
    EXPECT_EQ(u32(levelBack.m_oLevelToMove), 3u);
    EXPECT_EQ(levelBack.m_oLevelResource.GetName(), qCTString<>("Game\\Swamp.level.ot"));
    EXPECT_EQ(levelBack.m_oSpawnerGo.GetPath(), qCTString<qChar>("level:Spawner"));

    // Tinkwell: 1.0 has no present flag, which stays true.
    qCTkChangeTinkwellPNJGameCall tinkwell;
    // Stored as false and expected back as true: the dropped record is the last one saved, and the
    // reader has to fall back to the default instead of treating a missing flag as false.
    tinkwell.m_bPresent = false;
    tinkwell.m_bCutscene = true;
    qCTkChangeTinkwellPNJGameCall tinkwellBack;
    ASSERT_TRUE(ReadAsVersionZero(tinkwell, tinkwellBack, 1));
    EXPECT_TRUE(tinkwellBack.m_bCutscene);
    EXPECT_TRUE(tinkwellBack.m_bPresent);

    // Acquire ability: 1.0 carries one more bool, consumed so nothing is left over.
    qCTkAcquireAbilityGameCall ability;
    ability.m_eAbilityToAcquire = qSTkAbilities::Vacuum;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&ability, "Root"));
    // The old layout is longer here, not shorter, so the helper that cuts records cannot be used.
    // The record is appended after the ability because that is where a 1.0 reader expects it.
    CRecord extra;
    extra.m_cKind = 'B';
    records.push_back(extra);
    CRecordingLoader loader(records);
    loader.m_FileVersions[qCTkAcquireAbilityGameCall::kTypeId] = {1, 0};
    qCTkAcquireAbilityGameCall abilityBack;
    ASSERT_TRUE(loader.SerializeRoot(&abilityBack, "Root"));
    EXPECT_EQ(abilityBack.m_eAbilityToAcquire, qSTkAbilities::Vacuum);
}

TEST_F(TkGameCallsTest, AnAchievementAbove27FailsTheRead)
{
    EnsureMetaStarted();
    // The first value above the range and one below it. Saving does not check the range, so both
    // reach the loader, which must refuse them.
    for (i32 stored : {28, -1})
    {
        qCTkProgressAchievementGameCall call;
        call.m_eAchievement = stored;
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&call, "Root"));
        CRecordingLoader loader(records);
        // A fresh call holds the default, 4, which neither stored value matches, so a partial
        // write would show.
        qCTkProgressAchievementGameCall back;
        CLogCapture log;
        EXPECT_FALSE(loader.SerializeRoot(&back, "Root")) << stored;
        EXPECT_EQ(back.m_eAchievement, 4) << "left unchanged";
        EXPECT_TRUE(log.Contains("qCTkProgressAchievementGameCall"));
    }
}

TEST_F(TkGameCallsTest, ThePauseMenuCallNeedsAPlayState)
{
    Push();
    CLogCapture log;
    Run(new qCTkOpenPauseMenuGameCall());
    EXPECT_FALSE(log.Contains("qCTkOpenPauseMenuGameCall")) << "no play state: nothing, quietly";
    // The one state is the root from Push; a count of 2 would mean that a pause menu was opened
    // with nothing to cover.
    EXPECT_EQ(m_oGame.GetStateStack().GetCount(), 1u) << "nothing pushed";
}

TEST_F(TkGameCallsTest, ThePauseMenuCallOpensItsPageOverThePlayStateOnly)
{
    Push();
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    m_pRoot->PushChild(play);
    // Searches the stack afresh at each use, since the answer changes between the checks.
    const auto pauses = [&] {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkGamePauseGs::GetStaticMetaClass());
    };
    auto* call = new qCTkOpenPauseMenuGameCall();
    call->m_ePauseMenuToOpen = qSTkGamePauseSubMenus::MenuFastTravel;
    // The same call is tried first with pausing forbidden and then allowed, so the flag is the
    // only difference between the two results.
    Scene().SetPauseAllowed(false);
    Run(call);
    EXPECT_EQ(pauses(), nullptr) << "the level forbids pausing";
    Scene().SetPauseAllowed(true);
    Run(call);
    // The search already filters by the pause state's meta class, which makes the static cast
    // valid. A null result stays null and is caught by the assert.
    auto* pause = static_cast<qCTkGamePauseGs*>(pauses());
    ASSERT_NE(pause, nullptr);
    // Being the child of the play state is what places the menu over it; the index below is the
    // page chosen through the call's member.
    EXPECT_EQ(play->GetChild(), pause);
    EXPECT_EQ(pause->GetCurrentIndex(), 1u);
    EXPECT_TRUE(Scene().IsPaused());
    // A second call while the pause covers the play state does nothing.
    const u32 count = m_oGame.GetStateStack().GetCount();
    Run(call);
    EXPECT_EQ(m_oGame.GetStateStack().GetCount(), count);
}

TEST_F(TkGameCallsTest, TheNotificationCallQueuesItsTextOnTheHudUnlessSkipped)
{
    Push();
    auto* call = new qCTkNotificationGameCall();
    call->m_oItem.m_sText = "A door opened somewhere";
    // Matched by OnExitScene at the end of the test. The count is taken after this line, so
    // whatever entering the scene does to the queue is left out of the comparison.
    call->OnEnterScene();
    const u32 before = Scene().GetHud().GetQueuedNotificationCount();
    Run(call);
    EXPECT_EQ(Scene().GetHud().GetQueuedNotificationCount(), before + 1);
    call->m_oItem.m_bDisabled = true;
    Run(call);
    EXPECT_EQ(Scene().GetHud().GetQueuedNotificationCount(), before + 1) << "flagged to be skipped";

    // A record without the game: refused, naming the call.
    CLogCapture log;
    // The skip flag has to be cleared first. Otherwise the queue would stay the same because of
    // the flag, and the check would say nothing about the missing game.
    call->m_oItem.m_bDisabled = false;
    Run(call, false);
    EXPECT_TRUE(log.Contains({"qCTkNotificationGameCall", "refused"}));
    EXPECT_EQ(Scene().GetHud().GetQueuedNotificationCount(), before + 1);
    call->OnExitScene();
}
