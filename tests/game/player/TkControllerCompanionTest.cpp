// The second player's companion in the game's own scene: the player's controller spawns it beside
// the player when the input context takes a second player, and lets it go when that player quits.
#include "game/level_mechanics/TkVillageTestSupport.h"

#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"

namespace
{
class TkControllerCompanionTest : public TkVillageFixture
{
protected:
    // The player at (2, 0, 3), its companion settings "Bug" (a ladybug controller).
    void StartWithPlayer()
    {
        auto* bug = new qCEntitySettingsGo();
        bug->SetName("Bug"_qs);
        bug->m_uPoolSize = 1;
        auto* ladybug = new qCTkEntityCpntLadybugControllerSettings();
        TkName(*ladybug, "bug");
        bug->GetSettings().AddCpntSettings(ladybug);
        m_oLevel.AddGameObject(bug);
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName("Player"_qs);
        spawner->SetPosition(qCVec3(2.0f, 0.0f, 3.0f));
        auto* controller = new qCTkEntityCpntCharacterControllerSettings();
        TkName(*controller, "player");
        controller->m_bInitiallyActive = true;
        controller->m_oCompanionSettingsGo.SetPath("level:Bug"_qs);
        spawner->GetSettings().AddCpntSettings(controller);
        m_oLevel.AddGameObject(spawner);
        Start();
    }
    qCTkEntityCpntCharacterController* Player() const
    {
        qCEntity* entity = Entity("Player");
        return entity ? static_cast<qCTkEntityCpntCharacterController*>(
                            entity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
                      : nullptr;
    }
};
} // namespace

TEST_F(TkControllerCompanionTest, TheSecondPlayerJoiningSpawnsTheCompanionBesideThePlayerAndQuittingEndsIt)
{
    StartWithPlayer();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsActive());
    EXPECT_EQ(player->GetCompanionEntity(), nullptr);
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    ASSERT_NE(input, nullptr);
    input->Player2Join();
    qCEntity* companion = player->GetCompanionEntity();
    ASSERT_NE(companion, nullptr);
    ASSERT_NE(player->GetCompanion(), nullptr);
    EXPECT_EQ(player->GetCompanion()->GetEntity(), companion);
    // One metre along the player's side and one up.
    const qCVec3 at = companion->GetPosition();
    EXPECT_NEAR(at.m_fX, 3.0f, 1e-5f);
    EXPECT_NEAR(at.m_fY, 1.0f, 1e-5f);
    EXPECT_NEAR(at.m_fZ, 3.0f, 1e-5f);
    input->Player2Join();
    EXPECT_EQ(player->GetCompanionEntity(), companion) << "one companion at a time";
    Step(0.02f);
    input->Player2Quit();
    EXPECT_EQ(player->GetCompanionEntity(), nullptr);
    EXPECT_EQ(player->GetCompanion(), nullptr);
    Step(0.02f);
    // A second player already there when the player starts gets a companion at once.
    input->Player2Join();
    player->Deactivate();
    EXPECT_EQ(player->GetCompanionEntity(), nullptr);
    player->Activate();
    EXPECT_NE(player->GetCompanionEntity(), nullptr);
    Step(0.02f);
}

// The infinite-flight cheat's colour step reaches the current save slot's record at once.
TEST_F(TkControllerCompanionTest, TheCycledSprayColourIsWrittenIntoTheCurrentSlot)
{
    StartWithPlayer();
    qCTkProgressionSceneContext* progression = Scene().GetProgressionSceneContext();
    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(progression, nullptr);
    ASSERT_NE(saves, nullptr);
    qCTkPlayerSaveData* slot = saves->GetSaveData(saves->GetCurrentSlot());
    ASSERT_NE(slot, nullptr);
    progression->SetCurrentColour(4);
    qCTkEntityCpntCharacterController::CycleSprayColour(*progression);
    EXPECT_EQ(progression->GetCurrentColour(), 0u);
    qCTkEntityCpntCharacterController::CycleSprayColour(*progression);
    EXPECT_EQ(progression->GetCurrentColour(), 1u);
    EXPECT_TRUE(progression->IsSprayColourUnlocked(1));
    EXPECT_EQ(slot->m_oPlayerProgression.m_uSprayColor, 1u);
}
