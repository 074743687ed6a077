// The targetable's frame-by-frame handshake with the vacuum, the auto reload's refill after a
// pause, and the burst's ring.
#include "TkDrawRecorder.h"
#include "TkPlayerTestSupport.h"

#include "entity/EntitySettings.h"
#include "game_framework/GameLevel.h"

#include "game/player/TkAbilities.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkToolTargets.h"
#include "game/player/TkVacuum.h"

#include <cmath>

namespace
{
// Steps single components by hand to check how they react over frames: a targetable against the
// vacuum that targets it, an auto reload against its abilities manager, and a burst's ring and
// debug lines. The entity tests fill settings, name them and link them by picker, and then build
// the entity, so names and picks must be in place before Build. Post advances one component, which
// makes the order of calls between two components part of what is tested. The ring directions come
// from a static function and need no entity.
class TkToolTargetsTest : public TkPlayerEntityTest
{
protected:
    // Sets the elapsed time and nothing else. The scene clock in m_oHost stays where it is, so a
    // test that depends on the time since an event has to move that clock itself.
    static void Post(qIEntityCpnt* cpnt, f32 dt = 0.1f)
    {
        qSTime time;
        time.m_fElapsed = dt;
        cpnt->PostUpdate(time);
    }
};
} // namespace

TEST_F(TkToolTargetsTest, TheMarkerFollowsTheTargetingAndRestrictedTargetsNeedAKeyObject)
{
    qCTkEntityCpntVacuumSettings vacuum;
    qCTkEntityCpntTargetableSettings targetable;
    CTkMarkCpntSettings marker;
    qCTkEntityCpntAspirableSettings plain, key;
    CTkTraverserSettings finder;
    TkName(finder, "finder");
    TkPick(vacuum.m_oTargetTraverserPicker, "finder");
    TkName(vacuum, "vacuum");
    TkName(targetable, "target");
    TkName(marker, "marker");
    TkPick(targetable.m_oTargetCpnt, "marker");
    targetable.m_bRestricted = true;
    key.m_bKeyObject = true;
    Add(vacuum);
    Add(targetable);
    Add(marker);
    Add(finder);
    Build();
    auto* vac = Get<qCTkEntityCpntVacuum>("vacuum");
    auto* target = Get<qCTkEntityCpntTargetable>("target");
    qIEntityCpnt* mark = Get<qIEntityCpnt>("marker");
    vac->Activate();
    target->Activate();
    Get<CTkTraverserCpnt>("finder")->Find(target);
    qCTVector<qIEntityCpntSettings*> plainList, keyList;
    plainList.Append(&plain);
    keyList.Append(&key);
    auto plainObject = MakeEntity(plainList);
    auto keyObject = MakeEntity(keyList);
    auto* plainAsp = static_cast<qCTkEntityCpntAspirable*>(plainObject->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass));
    auto* keyAsp = static_cast<qCTkEntityCpntAspirable*>(keyObject->FindCpnt(qCTkEntityCpntAspirable::s_pMetaClass));
    vac->AddToInventory(plainAsp);
    Post(target);
    Post(vac);
    EXPECT_FALSE(mark->IsActive()); // restricted, no key object first
    vac->RemoveFromInventory(plainAsp);
    // With the plain object removed first, the key object is the sole entry, so the restricted
    // check cannot meet the plain one.
    vac->AddToInventory(keyAsp);
    Post(target);
    Post(vac);
    EXPECT_TRUE(mark->IsActive());
    // Targeting has to be renewed: once the traverser has lost the target, one round of target and
    // then vacuum is enough to switch the marker off.
    Get<CTkTraverserCpnt>("finder")->Clear();
    Post(target);
    Post(vac);
    EXPECT_FALSE(mark->IsActive());
    // An inactive targetable asks nothing more: a marker switched on stays on.
    target->Deactivate();
    target->SetTargeted();
    EXPECT_TRUE(mark->IsActive());
    // The two stored entities are locals and die before the fixture's entity, so the vacuum lets
    // go of them here.
    vac->ReleaseAll();
}

TEST_F(TkToolTargetsTest, AutoReloadRefillsAfterThePauseUpToTheCapacity)
{
    qCTkEntityCpntAbilitiesManagerSettings manager;
    qCTkEntityCpntAutoReloadSettings reload;
    TkName(manager, "manager");
    TkName(reload, "reload");
    TkPick(reload.m_oManager, "manager");
    Add(manager);
    Add(reload);
    Build();
    auto* mgr = Get<qCTkEntityCpntAbilitiesManager>("manager");
    auto* refill = Get<qCTkEntityCpntAutoReload>("reload");
    ASSERT_EQ(refill->GetManager(), mgr);
    mgr->Activate();
    refill->Activate();
    CTkValueLog& refilling = m_aoLogs[0];
    Listen(refill, qCTkEntityCpntAutoReload::kRefillingValueId, refilling);
    m_oHost.m_fSceneTime = 1.0f;
    mgr->ConsumeEnergy(50.0f); // 100 of 150, used at 1 s
    m_oHost.m_fSceneTime = 1.5f;
    Post(refill); // within the delay
    // Now 2 s after the use, so the delay is over, but the refill still waits for its start timer:
    // ten steps of 0.1 s use up that second and the tank stays at 100.
    m_oHost.m_fSceneTime = 3.0f;
    for (int i = 0; i < 10; ++i)
        Post(refill); // the start timer runs out first
    EXPECT_FLOAT_EQ(mgr->GetTankAmount(), 100.0f);
    // The eleventh step is the first to add energy: 7 in 0.1 s, a rate of 70 per second.
    Post(refill);
    EXPECT_NEAR(mgr->GetTankAmount(), 107.0f, 1e-4f);
    // Consuming nothing still counts as a use at the current scene time of 3 s, so the next step
    // adds nothing.
    mgr->ConsumeEnergy(0.0f); // a use resets the pause
    Post(refill);
    EXPECT_NEAR(mgr->GetTankAmount(), 107.0f, 1e-4f);
    m_oHost.m_fSceneTime = 5.0f;
    mgr->AddEnergy(42.5f); // 149.5
    // This step refills at once, without another ten steps of waiting. A full step would give
    // 149.5 + 7 = 156.5, which is held at the capacity of 150.
    Post(refill);
    EXPECT_FLOAT_EQ(mgr->GetTankAmount(), 150.0f);
    // The tank is already full, so this step ends the refill: the last two published values are 1
    // and then 0.
    Post(refill);
    EXPECT_EQ(refilling.m_vValues.back(), "0");
    EXPECT_EQ(refilling.m_vValues[refilling.m_vValues.size() - 2], "1");
}

TEST(TkBurstRing, EntitiesFaceOutwardAroundTheYAxisInTurn)
{
    const qCVec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    // Entry i lies i x 360 / 4 degrees around y, starting on x. For i = 1 that is 90 degrees,
    // giving (cos 90, 0, -sin 90) = (0, 0, -1).
    const qCVec3 expected[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (u32 i = 0; i < 4; ++i)
    {
        const qCVec3 d = qCTkEntityCpntBurst::RingDirection(i, 4, x, y);
        EXPECT_NEAR(d.m_fX, expected[i].m_fX, 1e-5f) << i;
        EXPECT_NEAR(d.m_fZ, expected[i].m_fZ, 1e-5f) << i;
    }
}

// Loaded settings find the ring's entity settings and unloaded ones let them go; the burst draws
// its locator's axes only while debug drawing is on.
TEST_F(TkToolTargetsTest, TheBurstsEntityFollowsItsSettingsResourcesAndItDrawsItsAxes)
{
    auto* ring = new qCEntitySettingsGo();
    ring->SetName("Ring"_qs);
    qCGameLevel& level = m_oScene.GetLevelSet().CreateEmptyLevel()->m_oLevel;
    level.AddGameObject(ring);
    qCTkEntityCpntBurstSettings burst;
    TkName(burst, "burst");
    burst.SetRelayGo(ring);
    // The last part of the path matches the name given to the ring above, which is how loading
    // finds it in the level.
    burst.m_oEntity.SetPath("level:Ring"_qs);
    burst.LoadResources(nullptr);
    EXPECT_EQ(burst.m_oEntity.GetTarget(), ring);
    burst.UnloadResources();
    EXPECT_EQ(burst.m_oEntity.GetTarget(), nullptr);
    EXPECT_FALSE(burst.m_oEntity.IsActive());

    burst.m_uCount = 0; // activation triggers a ring: none here
    Add(burst);
    Build();
    m_pEntity->SetPosition(qCVec3(1.0f, 2.0f, 3.0f), "test");
    // No frame runs here, so the node's transform is brought up to date by hand before the drawing
    // reads the locator.
    m_pEntity->GetNode().UpdateTransformNow();
    auto* cpnt = Get<qCTkEntityCpntBurst>("burst");
    CTkDrawRecorder drawn;
    cpnt->DebugDraw(&drawn, nullptr);
    EXPECT_TRUE(drawn.m_vLines.empty());
    // Changed after Build and still effective, because the component reads this settings object
    // and not a copy.
    burst.m_bDebugDraw = true;
    cpnt->DebugDraw(&drawn, nullptr);
    ASSERT_EQ(drawn.m_vLines.size(), 3u);
    // One unit along x, y and z from (1, 2, 3), in that order, matching the red, green and blue
    // below.
    const qCVec3 ends[3] = {{2.0f, 2.0f, 3.0f}, {1.0f, 3.0f, 3.0f}, {1.0f, 2.0f, 4.0f}};
    const qCColor colours[3] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(drawn.m_vLines[i].m_v3From.m_fX, 1.0f, 1e-5f) << i;
        EXPECT_NEAR(drawn.m_vLines[i].m_v3To.m_fX, ends[i].m_fX, 1e-5f) << i;
        EXPECT_NEAR(drawn.m_vLines[i].m_v3To.m_fY, ends[i].m_fY, 1e-5f) << i;
        EXPECT_NEAR(drawn.m_vLines[i].m_v3To.m_fZ, ends[i].m_fZ, 1e-5f) << i;
        EXPECT_EQ(drawn.m_vLines[i].m_oColor, colours[i]) << i;
    }
}
