// The greet state: both greetings needed, the player near, the cooldown after each greet (shortened
// by at most its spread), an early end when the greeting is switched off, the dialog actors (a busy
// one does not greet; the greeter points at the player's while greeting); the celebration's timer.
#include "TkPlayerTestSupport.h"

#include "game/cutscenes/TkDialogActor.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkGreetStates.h"

namespace
{
class TkGreetTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oGreet, "greet");
        TkName(m_oWave, "wave");
        TkName(m_oBow, "bow");
        TkPick(m_oGreet.m_oGreetCpntPicker, "wave");
        TkPick(m_oGreet.m_oStage3GreetCpntPicker, "bow");
        Add(m_oGreet);
        Add(m_oWave);
        Add(m_oBow);
        TkName(m_oActor, "actor");
        Add(m_oActor);
        Build();
        // The player: a controller on an entity of its own, with a dialog actor, in the scene's
        // player slot.
        qCTVector<qIEntityCpntSettings*> player;
        player.Append(&m_oPlayerActor);
        m_pPlayerEntity = MakeEntity(player);
        m_oPlayer.Init(m_pPlayerEntity.get());
        qSTkSceneSlots::SetPlayer(&m_oScene, &m_oPlayer);
    }
    void TearDown() override
    {
        qSTkSceneSlots::ClearPlayer(&m_oScene, &m_oPlayer);
        TkPlayerEntityTest::TearDown();
    }
    qCTkEntityCpntEnhancedStateGreet* Greet() const { return Get<qCTkEntityCpntEnhancedStateGreet>("greet"); }
    bool Run(u32 steps)
    {
        qSTime time;
        for (u32 i = 0; i < steps; ++i)
        {
            time.Advance(1.0f / 60.0f);
            m_oHost.m_fSceneTime += 1.0f / 60.0f;
            if (Greet()->UpdateState(time) == 1)
                return true;
        }
        return false;
    }

    qCTkEntityCpntEnhancedStateGreetSettings m_oGreet;
    CTkMarkCpntSettings m_oWave, m_oBow;
    qCTkEntityCpntDialogActorSettings m_oActor, m_oPlayerActor;
    std::unique_ptr<qCEntity> m_pPlayerEntity;
    qCTkEntityCpntCharacterController m_oPlayer;
};
} // namespace

TEST_F(TkGreetTest, GreetsANearPlayerThenWaitsOutItsCooldown)
{
    m_pPlayerEntity->SetPosition(qCVec3(0.0f, 0.0f, 3.5f), "test");
    EXPECT_FALSE(Greet()->CanEnter()) << "too far";
    m_pPlayerEntity->SetPosition(qCVec3(0.0f, 0.0f, 2.5f), "test");
    ASSERT_TRUE(Greet()->CanEnter()) << "the first greet comes at once";
    Greet()->Activate();
    EXPECT_TRUE(Get<qIEntityCpnt>("wave")->IsActive());
    EXPECT_GE(Greet()->GetRemaining(), 1.0f);
    EXPECT_LE(Greet()->GetRemaining(), 2.0f);
    EXPECT_TRUE(Run(130));
    const f32 ended = m_oHost.m_fSceneTime;
    Greet()->Deactivate();
    EXPECT_FALSE(Get<qIEntityCpnt>("wave")->IsActive());
    EXPECT_LE(Greet()->GetLastGreetTime(), ended);
    EXPECT_GE(Greet()->GetLastGreetTime(), ended - 25.0f);
    EXPECT_FALSE(Greet()->CanEnter()) << "cooling down";
    m_oHost.m_fSceneTime = ended + 180.5f;
    EXPECT_TRUE(Greet()->CanEnter());
    // Switched off by someone else: the greeting ends on the next step.
    Greet()->Activate();
    Get<qIEntityCpnt>("wave")->Deactivate();
    EXPECT_TRUE(Run(1));
    Greet()->Deactivate();
}

TEST_F(TkGreetTest, ABusyActorDoesNotGreetAndAGreeterPointsAtThePlayersActor)
{
    auto* own = Get<qCTkEntityCpntDialogActor>("actor");
    auto* players = static_cast<qCTkEntityCpntDialogActor*>(
        m_pPlayerEntity->FindCpnt(qCTkEntityCpntDialogActor::s_pMetaClass));
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(Greet()->GetDialogActor(), own) << "the entity's dialog actor, found when bound";
    m_pPlayerEntity->SetPosition(qCVec3(0.0f, 0.0f, 2.5f), "test");
    own->SetBusy(true);
    EXPECT_FALSE(Greet()->CanEnter()) << "busy";
    own->SetBusy(false);
    ASSERT_TRUE(Greet()->CanEnter());
    EXPECT_EQ(own->GetGreetTarget(), nullptr);
    Greet()->Activate();
    EXPECT_EQ(own->GetGreetTarget(), players);
    EXPECT_TRUE(Run(130));
    Greet()->Deactivate();
    EXPECT_EQ(own->GetGreetTarget(), nullptr);
    // Unbound, the state forgets the actor.
    Greet()->UnbindPersistentData();
    EXPECT_EQ(Greet()->GetDialogActor(), nullptr);
}

TEST_F(TkGreetTest, NeedsBothGreetingsLinked)
{
    m_pEntity.reset();
    m_oGreet.m_oStage3GreetCpntPicker.m_oMainId.SetNameString(qCTString<qChar>("nothing"));
    Build();
    m_pPlayerEntity->SetPosition(qCVec3(0.0f, 0.0f, 1.0f), "test");
    EXPECT_FALSE(Greet()->CanEnter());
}

TEST(TkCelebration, RunsItsDurationOnce)
{
    EnsureMetaStarted();
    qCTkEntityCpntEnhancedStateCelebrationSettings settings;
    qCTkEntityCpntEnhancedStateCelebration state;
    state.SetSettings(&settings);
    // Without a game scene there is no collectible to take.
    EXPECT_FALSE(state.CanEnter());
    state.OnActivate();
    EXPECT_EQ(state.GetRemaining(), 2.5f);
    qSTime time;
    int steps = 0;
    while (steps < 1000)
    {
        time.Advance(0.1f);
        ++steps;
        if (state.UpdateState(time) == 1)
            break;
    }
    EXPECT_EQ(steps, 26);
}
