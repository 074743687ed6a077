// The game's entity sector in a running game scene: entering across the outline, leaving beyond
// the margin, heights ignored, the height map of the "_HM" level shown and hidden with the
// sector (whoever switches it), the outline moving with the object, and the stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/level_mechanics/TkEntitySector.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/player/states/TkUseDoorState.h"
#include "world/BasicHeightMapGo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Counts the requests instead of revealing tiles.
class CTkCountingHeightMap : public qCBasicHeightMapGo
{
public:
    // The base class is not called, so the count is the only effect. The same holds for the hiding
    // below.
    bool RevealTilesInside(const qCLine3d&) override
    {
        ++m_iShown;
        return true;
    }
    bool HideTilesInside(const qCLine3d&) override
    {
        ++m_iHidden;
        return true;
    }
    int m_iShown = 0;
    int m_iHidden = 0;
};

// A height map of a class of its own: not the class the sector looks for.
class CTkOtherHeightMap : public CTkCountingHeightMap
{
public:
    // Only the type id differs; the class still derives from the counting map, so a lookup that
    // accepted derived classes would wrongly pick it.
    u32 GetTypeId() const override { return 0x7E57A5ECu; }
};

// Build creates the sector, its optional height map level and a separate player entity, then
// starts the game. After that the tests mostly move the player and run frames, and read the
// sector's state. The player entity is owned by the fixture and not by a spawner, so it has to be
// registered with the scene and taken out again by hand.
class TkEntitySectorTest : public SpawnerSceneOf<qCTkGameScene>
{
protected:
    void TearDown() override
    {
        // The order matters: the player is unregistered while its component still exists, then the
        // entity is destroyed, and only then does the scene it was made for go down.
        if (m_pPlayer)
            m_oScene.UnregisterPlayer(Player());
        m_pPlayer.reset();
        SpawnerSceneOf<qCTkGameScene>::TearDown();
    }
    // A sector over the square (0, 0)-(10, 10), margin 2, holding the spawner "house"; the
    // player entity stands at the origin of nothing until moved.
    // With otherClassFirst, the "_HM" level holds a height map of another class before it.
    void Build(bool heightMap = false, bool otherClassFirst = false)
    {
        m_pSector = new qCTkEntitySectorGo;
        m_pSector->SetName("Zone"_qs);
        m_pSector->m_eShape = qCEntitySectorGo::Shape_Line;
        // The same square goes into the activation outline, which decides when the player enters,
        // and into the sector's own polygon.
        for (const qCVec3& p : {qCVec3(0, 0, 0), qCVec3(10, 0, 0), qCVec3(10, 0, 10), qCVec3(0, 0, 10)})
        {
            m_pSector->m_oActivationOutline.AddPoint(p);
            m_pSector->m_oPolygon.AddPoint(p);
        }
        m_pSector->m_fExitMargin = 2.0f;
        Add(m_pSector);
        AddSpawner("house", "Zone");
        if (heightMap)
        {
            // The height map level is found by name: "Zone_Base_Base" has to lead to "Zone_HM_HM"
            // in the same folder. Both paths are set before the start, as the tiles are hidden at
            // game start.
            m_pLevel->m_oPath.Set("Levels\\Test\\"_qs, "Zone_Base_Base.level.ot"_qs);
            m_pHmLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
            m_pHmLevel->m_oPath.Set("Levels\\Test\\"_qs, "Zone_HM_HM.level.ot"_qs);
            // Added ahead of the right map, so that a search taking the first height map of any
            // kind would find this one.
            if (otherClassFirst)
                m_pHmLevel->m_oLevel.AddGameObject(m_pOtherHeightMap = new CTkOtherHeightMap);
            m_pHeightMap = new CTkCountingHeightMap;
            m_pHmLevel->m_oLevel.AddGameObject(m_pHeightMap);
        }
        TkName(m_oPlayerController, "player");
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oPlayerController);
        m_pPlayer = std::make_unique<qCEntity>(&m_oScene);
        m_pPlayer->SetSceneHost(&m_oHost);
        m_pPlayer->Build(settings);
        // Far outside the square and its margin, so every test begins with the player out of the
        // sector.
        m_pPlayer->SetPosition(qCVec3(-50.0f, 0.0f, -50.0f), "test");
        Start();
        m_oScene.RegisterPlayer(Player());
    }
    qCTkEntityCpntCharacterController* Player() const
    {
        return static_cast<qCTkEntityCpntCharacterController*>(
            m_pPlayer->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    }
    // Moves the player and runs exactly one frame, so the sector must have switched by the end of
    // that frame. The result is whether it is enabled.
    bool At(f32 x, f32 y, f32 z)
    {
        m_pPlayer->SetPosition(qCVec3(x, y, z), "test");
        Frame();
        return m_pSector->IsEnabled();
    }

    qCTkEntitySectorGo* m_pSector = nullptr;
    qCLevelRecord* m_pHmLevel = nullptr;
    CTkCountingHeightMap* m_pHeightMap = nullptr;
    CTkOtherHeightMap* m_pOtherHeightMap = nullptr;
    qCTkEntityCpntCharacterControllerSettings m_oPlayerController;
    CTkPlayerHost m_oHost;
    std::unique_ptr<qCEntity> m_pPlayer;
};
} // namespace

TEST_F(TkEntitySectorTest, EnteringNeedsTheOutlineAndLeavingTheMargin)
{
    Build();
    EXPECT_FALSE(m_pSector->IsEnabled());
    // The steps build on one another, since the sector's answer depends on the state the previous
    // step left. The square ends at 10 and the margin reaches 12: x = 11 does not enter from
    // outside, x = 11.5 does not leave from inside, and 12.5 does. After that 10.5 is within the
    // margin but no longer enough.
    struct
    {
        f32 x, y, z;
        bool inside;
        const char* why;
    } steps[] = {
        {11.0f, 0.0f, 5.0f, false, "within the margin, from outside"},
        {5.0f, 500.0f, 5.0f, true, "over the outline, however high"},
        {11.5f, 0.0f, 5.0f, true, "within the margin, from inside"},
        {5.0f, 0.0f, 11.9f, true, "within the margin along z"},
        {12.5f, 0.0f, 5.0f, false, "beyond the margin"},
        {10.5f, 0.0f, 5.0f, false, "back within the margin, from outside"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(At(step.x, step.y, step.z), step.inside) << step.why;
}

TEST_F(TkEntitySectorTest, TheSceneWaitsUntilTheSectorFollowsThePlayer)
{
    Build();
    EXPECT_TRUE(m_oScene.AreSectorsSettled());
    m_pPlayer->SetPosition(qCVec3(5.0f, 0.0f, 5.0f), "test");
    // No frame has run since the move, so the pending change is worked out from the player's
    // position at the time of asking.
    EXPECT_TRUE(m_pSector->HasPendingChange());
    EXPECT_FALSE(m_oScene.AreSectorsSettled()) << "the player crossed in, the sector has not followed";
    // The limit of 100 frames makes a sector that never settles fail the checks below instead of
    // hanging the test.
    for (i32 i = 0; i < 100 && !m_oScene.AreSectorsSettled(); ++i)
        Frame();
    EXPECT_TRUE(m_oScene.AreSectorsSettled());
    EXPECT_TRUE(m_pSector->IsEnabled());
    EXPECT_FALSE(m_pSector->IsPassRunning());

    // Without a player nothing is pending, wherever the last one stood.
    m_pPlayer->SetPosition(qCVec3(50.0f, 0.0f, 50.0f), "test");
    // The sector is still enabled while its player stands at 50, well past the margin, so there is
    // a change to wait for until the player is unregistered.
    EXPECT_FALSE(m_oScene.AreSectorsSettled());
    m_oScene.UnregisterPlayer(Player());
    EXPECT_FALSE(m_pSector->HasPendingChange());
    EXPECT_TRUE(m_oScene.AreSectorsSettled());
    // Registered again because TearDown unregisters the player.
    m_oScene.RegisterPlayer(Player());
}

// A walker through a fading door waits behind the fade until the sector the player crossed into
// has followed, then walks out; the scene's readiness says the same.
TEST_F(TkEntitySectorTest, TheDoorWalkOutWaitsUntilTheSectorsSettle)
{
    Build();
    qCTkEntityCpntEnhancedStateUseDoorSettings state;
    CTkMarkCpntSettings gate;
    TkName(state, "door state");
    TkName(gate, "gate");
    // The state may be entered only while the gate component is active, so the gate is activated
    // before CanEnter is asked.
    state.m_oEntryCondition.SetSource("gate"_qs, i32(qIEntityCpnt::kActiveValueId));
    qCTkEntityCpntTeleportDoorControllerSettings doors[2];
    std::unique_ptr<qCEntity> entities[2];
    for (u32 i = 0; i < 2; ++i)
    {
        TkName(doors[i], "door");
        doors[i].m_v3DoorPoint = qCVec3(0.0f, 0.0f, 1.0f);
        doors[i].m_v3ExitPoint = qCVec3(0.0f, 0.0f, -1.0f);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&doors[i]);
        entities[i] = std::make_unique<qCEntity>(&m_oScene);
        entities[i]->SetSceneHost(&m_oHost);
        entities[i]->Build(list);
        // The doors stand at x = 30 and x = 50, both clear of the square and its margin. The
        // walker is not the registered player either, so only the move of the player below can
        // unsettle the sector.
        entities[i]->SetPosition(qCVec3(30.0f + 20.0f * f32(i), 0.0f, 30.0f), "test");
        entities[i]->EnterScene();
    }
    auto door = [&](u32 i) {
        return static_cast<qCTkEntityCpntTeleportDoorController*>(
            entities[i]->FindCpnt(qCTkEntityCpntTeleportDoorController::s_pMetaClass));
    };
    // The partners are linked both ways, once both entities have been built.
    door(0)->SetPartner(door(1));
    door(1)->SetPartner(door(0));
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&state);
    list.Append(&gate);
    // Declared after the settings and the doors, so it is destroyed before them.
    qCEntity walker(&m_oScene);
    walker.SetSceneHost(&m_oHost);
    walker.Build(list);
    walker.SetPosition(qCVec3(30.0f, 0.0f, 28.0f), "test");
    walker.EnterScene();
    const u32 stateId = qCHashId("door state"_qs).GetId(), gateId = qCHashId("gate"_qs).GetId();
    auto* use = static_cast<qCTkEntityCpntEnhancedStateUseDoor*>(walker.FindCpntByName(&stateId));
    walker.FindCpntByName(&gateId)->Activate();
    use->SetDoor(door(0));
    ASSERT_TRUE(use->CanEnter());
    use->Activate();

    qSTime time;
    // Drives the state directly, in steps of 1/60 s, without running a scene frame. The sector
    // therefore stands still while the walker's time passes, which lets the test hold the scene
    // unsettled for as long as it likes. A result of 0 means the state goes on, 1 that it has
    // ended.
    auto step = [&]() {
        time.Advance(1.0f / 60.0f);
        return use->UpdateState(time);
    };
    // At most 200 steps, about 3.3 s, to reach the teleport; the assert after the loop catches a
    // walker that never gets there.
    for (u32 i = 0; i < 200 && !use->IsTeleported(); ++i)
        ASSERT_EQ(step(), 0);
    ASSERT_TRUE(use->IsTeleported());
    // The player crosses into the sector; the sector has not followed yet.
    m_pPlayer->SetPosition(qCVec3(5.0f, 0.0f, 5.0f), "test");
    EXPECT_FALSE(m_oScene.AreSectorsReady());
    // Taken right after the teleport, to show later that the walker has not moved from this spot
    // while waiting.
    const qCVec3 arrived = walker.GetPosition();
    // 120 steps are 2 s of the state's time. Each must return 0, since the walker may not finish
    // while the sector lags behind.
    for (u32 i = 0; i < 120; ++i)
        ASSERT_EQ(step(), 0);
    EXPECT_TRUE(use->IsFadeShown()) << "past the fade-in delay, still waiting";
    EXPECT_LT((walker.GetPosition() - arrived).GetSquaredNorm(), 1e-12f);
    // Now only the scene runs and the state is not stepped, so the sector catches up while the
    // walker still stands behind the fade.
    for (i32 i = 0; i < 100 && !m_oScene.AreSectorsReady(); ++i)
        Frame();
    ASSERT_TRUE(m_oScene.AreSectorsReady());
    bool ended = false;
    for (u32 i = 0; i < 200 && !ended; ++i)
        ended = step() == 1;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(use->IsFadeShown());
    // The state is ended and the walker leaves the scene before the locals it was built from go
    // out of scope.
    use->Deactivate();
    walker.LeaveScene();
}

TEST_F(TkEntitySectorTest, TheHeightMapOfTheHmLevelFollowsTheSector)
{
    Build(true);
    EXPECT_EQ(m_pSector->GetHeightMap(), m_pHeightMap) << "every _Base became _HM";
    // The count starts at 1 and not 0, and the later counts of hidden tiles in these tests build
    // on it.
    EXPECT_EQ(m_pHeightMap->m_iHidden, 1) << "hidden at game start";
    EXPECT_FALSE(m_pSector->AreTilesShown());
    At(5.0f, 0.0f, 5.0f);
    EXPECT_EQ(m_pHeightMap->m_iShown, 1);
    EXPECT_TRUE(m_pSector->AreTilesShown());
    At(50.0f, 0.0f, 5.0f);
    EXPECT_EQ(m_pHeightMap->m_iHidden, 2);
    // The name is also checked with text between the two parts, so replacing only the last "_Base"
    // or only a doubled one would fail.
    EXPECT_EQ(qCTkEntitySectorGo::HeightMapLevelName("A_Base_B_Base"_qs), "A_HM_B_HM"_qs);
}

// The tiles follow the engine sector whoever switches it: a script waking the sector shows them,
// putting it back to sleep hides them, and so does the game stop.
TEST_F(TkEntitySectorTest, TheTilesFollowScriptsAndTheGameStop)
{
    Build(true);
    ASSERT_EQ(m_pHeightMap->m_iHidden, 1);
    // The player stays far outside and no frame is run here, so the tiles must follow the switch
    // itself and not the player's position or the next step.
    m_pSector->Sc_SetEnabled();
    EXPECT_TRUE(m_pSector->IsEnabled());
    EXPECT_EQ(m_pHeightMap->m_iShown, 1);
    EXPECT_TRUE(m_pSector->AreTilesShown());
    m_pSector->Sc_SetDisabled();
    EXPECT_EQ(m_pHeightMap->m_iHidden, 2);
    EXPECT_FALSE(m_pSector->AreTilesShown());

    At(5.0f, 0.0f, 5.0f);
    ASSERT_TRUE(m_pSector->AreTilesShown());
    // The player is still inside the square, so the hiding comes from the stop and not from the
    // player leaving.
    m_oScene.StopGame();
    EXPECT_FALSE(m_pSector->IsEnabled());
    EXPECT_EQ(m_pHeightMap->m_iHidden, 3) << "the game stop puts the sector to sleep";
    EXPECT_FALSE(m_pSector->AreTilesShown());
}

TEST_F(TkEntitySectorTest, TheHeightMapIsTheFirstObjectOfItsExactClass)
{
    Build(true, true);
    EXPECT_EQ(m_pSector->GetHeightMap(), m_pHeightMap) << "an object of a derived class is passed over";
    // Not even the hiding at game start may reach the other map.
    EXPECT_EQ(m_pOtherHeightMap->m_iHidden, 0);
}

// Each sector carries its own step in the scene's scaled list, at priority 5001.
TEST_F(TkEntitySectorTest, EachSectorHasItsOwnSceneStep)
{
    auto* other = new qCTkEntitySectorGo;
    other->SetName("Other"_qs);
    // Added before Build, which starts the game, so both sectors are in the level from the start.
    Add(other);
    Build();
    // Counts by priority alone, so one step shared by both sectors would give 1 and fail.
    u32 steps = 0;
    for (const qIScheduleStep* step : m_oScene.GetScaledSteps().GetSteps())
        steps += step->GetPriority() == 5001 ? 1 : 0;
    EXPECT_EQ(steps, 2u);
    EXPECT_TRUE(At(5.0f, 0.0f, 5.0f));
    EXPECT_FALSE(other->IsEnabled()) << "an empty outline holds no one";
}

TEST_F(TkEntitySectorTest, MovingTheSectorCarriesItsOutline)
{
    Build();
    // The outline was given as 0 to 10 along x, and after the move it covers 100 to 110. The old
    // spot at x = 5 must no longer count as inside, while 105 must.
    m_pSector->SetPosition(qCVec3(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(At(5.0f, 0.0f, 5.0f));
    EXPECT_TRUE(At(105.0f, 0.0f, 5.0f));
}

TEST(TkEntitySectorStored, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntitySectorGo::kVersionMinor; ++minor)
    {
        qCTkEntitySectorGo written;
        written.m_oActivationOutline.AddPoint(qCVec3(1.0f, 2.0f, 3.0f));
        written.m_fActivationHeight = 4.0f;
        written.m_fExitMargin = 5.0f;
        // False is the opposite of the default, so the loop can tell a stored flag from one left
        // at its default.
        written.m_bDriveHeightMap = false;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntitySectorGo::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntitySectorGo read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_EQ(read.m_oActivationOutline.GetPointCount(), 1u);
        EXPECT_EQ(read.m_fActivationHeight, 4.0f);
        // Minors before 4 do not hold the margin, so the written 5 is lost and the default of 10
        // remains.
        EXPECT_EQ(read.m_fExitMargin, minor >= 4 ? 5.0f : 10.0f) << minor;
        // The comparison looks reversed because false was written: minors 0 to 4 lack the flag and
        // read the default true, and from minor 5 on the stored false comes back.
        EXPECT_EQ(read.m_bDriveHeightMap, minor < 5) << minor;
    }
}
