// The village sample in the game's scene: four ordinary villagers, two teleported onto the square's
// spots and two walking the lane; close villagers talking; the quest started then failed by the
// timers; the fight asked for.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game/combat/TkPatrolPath.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/level_mechanics/TkPnjManager.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{
// Loads the village sample level from disk, runs it in the game's scene for about four seconds of
// game time, and checks the state along the way. The first update is enough to place the
// villagers, so the placement checks come before the long loop. The loop then records two passing
// events, the quest being active and the first conversation, which the checks after it use.
class TkVillageSample : public TkRootStateFixture
{
};
} // namespace

TEST_F(TkVillageSample, VillagersArePlacedAndTheQuestFails)
{
    const std::string file = SampleDataFile("Levels\\Game\\Sample_Village.level.ot");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, file.c_str(), nullptr, nullptr));
    auto* village = level.FindGo<qCEntitySpawnerGo>("SampleVillageManager"_qs);
    auto* square = level.FindGo<qCEntitySpawnerGo>("SampleVillageSquare"_qs);
    auto* lane = level.FindGo<qCEntitySpawnerGo>("SampleVillageLane"_qs);
    auto* quest = level.FindGo<qCEntitySpawnerGo>("SampleVillageQuest"_qs);
    ASSERT_TRUE(village && square && lane && quest);
    Scene().AddLevel(&level, true);
    Scene().StartGame();
    qSTime time;
    time.Advance(0.05f);
    // The first update brings time to 0.05 s; the entities and their components are looked up
    // after it.
    Scene().Update(time);
    ASSERT_NE(village->GetEntity(), nullptr);
    auto* manager = static_cast<qCTkEntityCpntPnjManager*>(
        village->GetEntity()->FindCpnt(qCTkEntityCpntPnjManager::s_pMetaClass));
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetPnjs().GetCount(), 4u);
    for (qCTkEntityCpntPnjController* npc : manager->GetPnjs())
        EXPECT_EQ(npc->GetCharacterType(), 14u) << "nothing unlocked in a fresh game";
    EXPECT_TRUE(manager->IsPlaced());
    // Of the four villagers none is left over: the square's occupants and the lane's two followers
    // account for them.
    EXPECT_TRUE(manager->GetUnplacedPnjs().IsEmpty());
    auto* point = static_cast<qCTkEntityCpntPnjInterestPoint*>(
        square->GetEntity()->FindCpnt(qCTkEntityCpntPnjInterestPoint::s_pMetaClass));
    ASSERT_NE(point, nullptr);
    for (qCTkEntityCpntPnjController* occupant : point->GetOccupants())
        EXPECT_NE(occupant, nullptr);
    auto* path = static_cast<qCTkEntityCpntPatrolPath*>(lane->GetEntity()->FindCpnt(qCTkEntityCpntPatrolPath::s_pMetaClass));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetFollowers().GetCount(), 2u);

    auto* controller = static_cast<qCTkEntityCpntQuestController*>(
        quest->GetEntity()->FindCpnt(qCTkEntityCpntQuestController::s_pMetaClass));
    ASSERT_NE(controller, nullptr);
    bool started = false;
    // Negative means that no conversation has been seen yet, so the loop records the first one and
    // later ones don't overwrite it.
    f32 talkedAt = -1.0f;
    // Eighty steps of 0.05 s take the clock from 0.05 s to 4.05 s.
    for (int frame = 0; frame < 80; ++frame)
    {
        time.Advance(0.05f);
        Scene().Update(time);
        // The quest starts and ends within the loop, so its activity is latched here; looking at
        // the controller afterwards would find it inactive.
        started = started || controller->IsActive();
        if (talkedAt < 0.0f && Scene().GetDialogSceneContext()->GetConversationCount() > 0)
            talkedAt = 0.05f * f32(frame + 2);
    }
    EXPECT_TRUE(started);
    // Two close villagers talk once the dialog item's condition turns true (1.6 s), within its
    // interval; another pair may follow.
    EXPECT_GE(talkedAt, 1.6f);
    EXPECT_LE(talkedAt, 1.8f);
    ASSERT_GE(Scene().GetDialogSceneContext()->GetConversationCount(), 1u);
    // Each villager talks with one other only.
    std::set<const qCEntity*> speakers;
    for (u32 i = 0; i < Scene().GetDialogSceneContext()->GetConversationCount(); ++i)
    {
        const qCTkDialogSceneContext::SConversation& talk = Scene().GetDialogSceneContext()->GetConversation(i);
        // Inserting an entity that is already in the set returns false, so a villager found in two
        // conversations, or on both sides of one, fails the test.
        EXPECT_TRUE(speakers.insert(talk.m_pFirst->GetEntity()).second);
        EXPECT_TRUE(speakers.insert(talk.m_pSecond->GetEntity()).second);
    }
    // Inactive without being completed, after having been started, is how a failed quest shows.
    EXPECT_FALSE(controller->IsActive()) << "failed";
    EXPECT_FALSE(controller->IsCompleted());
    EXPECT_EQ(Scene().GetWorldStateSceneContext()->GetPlayState(), qCTkWorldStateSceneContext::PlayState_Fight);
    // The level is a local object, so the scene has to stop and let go of it before the function
    // ends.
    Scene().StopGame();
    Scene().RemoveLevel(&level);
}
