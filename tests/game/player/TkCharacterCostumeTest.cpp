// The player's look in the game's scene: the in-game settings dress characters 0 and 1 in their
// own bodies and costumes 1 and 5 in theirs (costume 3 has none). The visual follows the
// progression's current character and its costume when the skin select applies a set, when the
// current character changes and when a restore drops the second costume set.
#include "game/level_mechanics/TkVillageTestSupport.h"

#include "game/menus/TkSelectSkinMenuGs.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

#include <algorithm>
#include <memory>

namespace
{
class TkCharacterCostumeTest : public TkVillageFixture
{
protected:
    void SetUp() override
    {
        TkVillageFixture::SetUp();
        // The cases play the first character (a new game plays the second).
        Progression().SetCurrentCharacter(0);
        auto* inGame = m_oLevel.FindGo<qCTkInGameSettingsGo>("InGame"_qs);
        ASSERT_NE(inGame, nullptr);
        AddLook(*inGame->GetCharacterPointers()[0], "Char0");
        AddLook(*inGame->GetCharacterPointers()[1], "Char1");
        AddLook(*inGame->GetColourPointers()[1], "Costume1");
        AddLook(*inGame->GetColourPointers()[5], "Costume5");
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName("Player"_qs);
        auto* controller = new qCTkEntityCpntCharacterControllerSettings();
        TkName(*controller, "controller");
        controller->m_bInitiallyActive = true;
        spawner->GetSettings().AddCpntSettings(controller);
        m_oLevel.AddGameObject(spawner);
    }
    void AddLook(qCTkInGameSettingsGo::Pointer& pointer, const char* name)
    {
        pointer.SetPath(qCTString<qChar>((std::string("level:") + name).c_str()));
        auto* body = new qCEntitySettingsGo();
        body->SetName(qCTString<qChar>(name));
        body->m_uPoolSize = 2;
        auto* mark = new CTkMarkCpntSettings();
        TkName(*mark, name);
        body->GetSettings().AddCpntSettings(mark);
        m_oLevel.AddGameObject(body);
    }
    qCTkEntityCpntCharacterController* Player() const
    {
        qCEntity* entity = Entity("Player");
        return entity ? static_cast<qCTkEntityCpntCharacterController*>(
                            entity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass))
                      : nullptr;
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
};
} // namespace

TEST_F(TkCharacterCostumeTest, TheVisualFollowsTheCharacterAndItsCostume)
{
    Start();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(Scene().GetPlayer(), player);
    EXPECT_EQ(BodyOf(player), "Char0") << "costume 0: the character's own look";

    // The skin select's sets: each single change refreshes the look; the player wears character
    // 0's costume of the set.
    CLogCapture log;
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 1);
    EXPECT_EQ(BodyOf(player), "Costume1");
    EXPECT_EQ(player->GetCostume(), 1);
    EXPECT_TRUE(log.Contains("Player: character 0 in costume 1, its look re-applied"));
    qCEntity* dressed = player->GetVisualEntity();
    player->RefreshCharacterCostume();
    EXPECT_EQ(player->GetVisualEntity(), dressed) << "the same look is not spawned again";
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 2);
    EXPECT_EQ(BodyOf(player), "Costume5");
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 0);
    EXPECT_EQ(BodyOf(player), "Char0");

    // A character change takes that character's look and costume.
    Progression().SetCostume(1, 5);
    Progression().SetCurrentCharacter(1);
    EXPECT_EQ(BodyOf(player), "Costume5");
    EXPECT_EQ(player->GetCostumeCharacter(), 1);
    Progression().SetCostume(1, 0);
    player->RefreshCharacterCostume();
    EXPECT_EQ(BodyOf(player), "Char1");
    Progression().SetCurrentCharacter(0);
    EXPECT_EQ(BodyOf(player), "Char0");

    // A costume the settings do not fill leaves the character's own look, reported once.
    Progression().SetCostume(0, 3);
    player->RefreshCharacterCostume();
    Step(0.02f);
    EXPECT_EQ(BodyOf(player), "Char0");
    const auto reports = std::count_if(log.Lines().begin(), log.Lines().end(), [](const CLogCapture::SLine& line) {
        return line.m_eLevel == qSLogLevel::Warn &&
               line.m_sText.find("InGame: no visual for costume 3; character 0 wears its own look") != std::string::npos;
    });
    EXPECT_EQ(reports, 1) << log.Text();
}

// Entering the scene binds every named pointer: a look nobody has asked for yet (costume 5, no
// character wears it) is there through the getter, and an unnamed pointer gives none.
TEST_F(TkCharacterCostumeTest, EnteringTheSceneBindsEveryNamedLook)
{
    Start();
    auto* inGame = m_oLevel.FindGo<qCTkInGameSettingsGo>("InGame"_qs);
    ASSERT_NE(inGame, nullptr);
    qCEntitySettingsGo* costume5 = m_oLevel.FindGo<qCEntitySettingsGo>("Costume5"_qs);
    ASSERT_NE(costume5, nullptr);
    EXPECT_EQ(inGame->GetColourSettings(5), &costume5->GetSettings());
    EXPECT_TRUE(inGame->GetColourPointers()[5]->IsActive());
    EXPECT_EQ(inGame->GetColourSettings(2), nullptr);
    EXPECT_TRUE(inGame->GetColourPointers()[2]->IsActive());
}

// A colour set for a character refreshes the player's look at once: a costume stored without a
// refresh shows with it.
TEST_F(TkCharacterCostumeTest, AColourChangeRefreshesThePlayersLook)
{
    Start();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    Progression().SetCostume(0, 1);
    ASSERT_EQ(BodyOf(player), "Char0");
    Progression().SetCharacterColour(0, 2);
    EXPECT_EQ(Progression().GetCharacterColour(0), 2);
    EXPECT_EQ(BodyOf(player), "Costume1");
}

// A restore cannot keep the second set: every costume goes back to 0 and the player takes its own
// look again; a first costume of the first set is kept with its look.
TEST_F(TkCharacterCostumeTest, ResettingTheSecondSetReappliesTheLook)
{
    Start();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 2);
    ASSERT_EQ(BodyOf(player), "Costume5");
    EXPECT_TRUE(Progression().ResetSecondSetCostumes());
    EXPECT_EQ(BodyOf(player), "Char0");
    for (u32 c = 0; c < qCTkProgressionSceneContext::kPlayableCount; ++c)
        EXPECT_EQ(Progression().GetCostume(c), 0) << c;

    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 1);
    EXPECT_FALSE(Progression().ResetSecondSetCostumes());
    EXPECT_EQ(BodyOf(player), "Costume1");
    EXPECT_EQ(Progression().GetCostume(3), 4);
}

// A body named scene-wide in a level of its own: when that level leaves the scene, the in-game
// settings keep no pointer to it, and a body of the same name in the level that comes next is the
// one the player wears (a play level change that loads the player's level again).
TEST_F(TkCharacterCostumeTest, ABodyWhoseLevelLeftIsLookedUpAgain)
{
    auto* inGame = m_oLevel.FindGo<qCTkInGameSettingsGo>("InGame"_qs);
    ASSERT_NE(inGame, nullptr);
    inGame->GetCharacterPointers()[2]->SetPath("Far"_qs);
    const auto bodyLevel = [](const char* mark) {
        auto level = std::make_unique<qCGameLevel>();
        auto* body = new qCEntitySettingsGo();
        body->SetName("Far"_qs);
        body->m_uPoolSize = 2;
        auto* marker = new CTkMarkCpntSettings();
        TkName(*marker, mark);
        body->GetSettings().AddCpntSettings(marker);
        level->AddGameObject(body);
        return level;
    };
    std::unique_ptr<qCGameLevel> first = bodyLevel("FarA");
    Scene().AddLevel(first.get(), true);
    Start();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    Progression().SetCurrentCharacter(2);
    EXPECT_EQ(BodyOf(player), "FarA");

    Scene().RemoveLevel(first.get());
    Scene().NotifySceneChanged();
    EXPECT_EQ(inGame->GetCharacterPointers()[2]->GetTarget(), nullptr) << "the body left with its level";
    EXPECT_EQ(inGame->GetCharacterSettings(2), nullptr);

    std::unique_ptr<qCGameLevel> second = bodyLevel("FarB");
    Scene().AddLevel(second.get(), true);
    EXPECT_EQ(inGame->GetCharacterSettings(2), &second->FindGo<qCEntitySettingsGo>("Far"_qs)->GetSettings());
    player->RespawnVisual();
    Step(0.02f);
    EXPECT_EQ(BodyOf(player), "FarB");
    Scene().StopGame();
    Scene().RemoveLevel(second.get());
    Scene().RemoveLevel(&m_oLevel);
    m_bStarted = false;
}

// The visual the controller spawns on activation binds its animator to the body machine before the
// controller subscribes to it, so each state change reaches the animator first.
TEST_F(TkCharacterCostumeTest, TheSpawnedAnimatorHearsABodyStateChangeBeforeTheController)
{
    auto* spawner = m_oLevel.FindGo<qCEntitySpawnerGo>("Player"_qs);
    ASSERT_NE(spawner, nullptr);
    auto* machine = new qCEntityCpntEnhancedStateMachineSettings();
    TkName(*machine, "main");
    machine->m_bInitiallyActive = true;
    spawner->GetSettings().AddCpntSettings(machine);
    for (qIEntityCpntSettings* cpnt : spawner->GetSettings().GetOwnCpnts())
        if (auto* controller = dynamic_cast<qCTkEntityCpntCharacterControllerSettings*>(cpnt))
            TkPick(controller->m_oMainStateMachinePicker, "main");
    auto* body = m_oLevel.FindGo<qCEntitySettingsGo>("Char0"_qs);
    ASSERT_NE(body, nullptr);
    auto* animator = new qCTkEntityCpntCharacterAnimatorSettings();
    TkName(*animator, "anim");
    animator->m_bInitiallyActive = true;
    body->GetSettings().AddCpntSettings(animator);
    Start();
    qCTkEntityCpntCharacterController* player = Player();
    ASSERT_NE(player, nullptr);
    qCEntityCpntEnhancedStateMachine* main = player->GetMainStateMachine();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(player->GetAnimator(), nullptr);
    i32 animatorAt = -1, controllerAt = -1;
    for (u32 i = 0; i < main->m_oChangeBeginSignal.GetCount(); ++i)
    {
        if (main->m_oChangeBeginSignal[i].m_pObject == player->GetAnimator())
            animatorAt = i32(i);
        if (main->m_oChangeBeginSignal[i].m_pObject == player)
            controllerAt = i32(i);
    }
    ASSERT_GE(animatorAt, 0);
    ASSERT_GE(controllerAt, 0);
    EXPECT_LT(animatorAt, controllerAt);
}
