// World state setters in the game's scene: each active setter holds one request, overlapping
// setters resolve by the world state's priority, and a play state outside 0 to 4 is refused.
#include "game/level_mechanics/TkVillageTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkWorldStateSetter.h"
#include "meta/MetaTestSupport.h"

namespace
{
using World = qCTkWorldStateSceneContext;

class TkWorldStateSetterTest : public TkVillageFixture
{
protected:
    void AddSetter(const char* name, i32 state)
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName(qCTStringRef<qChar>(name));
        auto* settings = new qCTkEntityCpntWorldStateSetterSettings();
        TkName(*settings, "setter");
        settings->m_iPlayState = state;
        spawner->GetSettings().AddCpntSettings(settings);
        m_oLevel.AddGameObject(spawner);
    }
    qIEntityCpnt* Setter(const char* name) const
    {
        return Entity(name)->FindCpnt(qCTkEntityCpntWorldStateSetter::s_pMetaClass);
    }
};
} // namespace

TEST_F(TkWorldStateSetterTest, OverlappingSettersHoldOneRequestEach)
{
    AddSetter("Fight", World::PlayState_Fight);
    AddSetter("Arena", World::PlayState_Arena);
    AddSetter("OtherFight", World::PlayState_Fight);
    Start();
    World& world = *Scene().GetWorldStateSceneContext();
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Exploration);
    Setter("Fight")->Activate();
    Setter("OtherFight")->Activate();
    EXPECT_EQ(world.GetCounter(World::PlayState_Fight), 2u);
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Fight);
    Setter("Arena")->Activate();
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Arena) << "the arena comes first";
    Setter("Arena")->Deactivate();
    Setter("Fight")->Deactivate();
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Fight) << "the other fight still asks";
    Setter("OtherFight")->Deactivate();
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Exploration);
    EXPECT_EQ(world.GetCounter(World::PlayState_Fight), 0u);
}

// A setter whose links go while it still holds its request (its deactivation never came) gives
// the request back, so the world state does not stay in its play state for good.
TEST_F(TkWorldStateSetterTest, ASetterUnresolvedWhileActiveGivesItsRequestBack)
{
    AddSetter("Fight", World::PlayState_Fight);
    Start();
    World& world = *Scene().GetWorldStateSceneContext();
    qIEntityCpnt* setter = Setter("Fight");
    setter->Activate();
    ASSERT_EQ(world.GetPlayState(), World::PlayState_Fight);
    setter->UnresolveLinks();
    EXPECT_EQ(world.GetCounter(World::PlayState_Fight), 0u);
    EXPECT_EQ(world.GetPlayState(), World::PlayState_Exploration);
    setter->Deactivate();
    EXPECT_EQ(world.GetCounter(World::PlayState_Fight), 0u) << "released once";
    setter->ResolveLinks();
}

TEST(TkWorldStateSetterSettings, PlayStatesOutsideTheFiveAreRefused)
{
    EnsureMetaStarted();
    for (i32 state : {-1, 0, 4, 5})
    {
        qCTkEntityCpntWorldStateSetterSettings written;
        written.m_iPlayState = state;
        qCTkEntityCpntWorldStateSetterSettings read;
        const bool ok = LoadFromText(SaveToText(written), read);
        EXPECT_EQ(ok, state >= 0 && state <= 4) << state;
        if (ok)
        {
            EXPECT_EQ(read.m_iPlayState, state);
        }
    }
}
