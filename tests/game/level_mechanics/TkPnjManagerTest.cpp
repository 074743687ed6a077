// The villager manager in the game's scene: types drawn among those the progression unlocked
// (named ones once each, the ordinary villager as often as needed), villagers handed to interest
// points then patrol paths, types taken back when the progression changes, everything despawned on
// deactivation, the spawn loop ending when nothing can be spawned, dialogs between close villagers
// and the stored layouts.
#include "TkVillageTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/DrawnSpawnableTestSupport.h"
#include "entity/SpawnData.h"
#include "game/combat/TkPatrolPath.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/level_mechanics/TkPnjManager.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"

#include <map>

namespace
{
using Manager = qCTkEntityCpntPnjManager;

// Counts the debug drawing it is asked for.
class CTkDrawnCpnt : public qIEntityCpnt
{
    Q_META_CLASS(CTkDrawnCpnt, 0x7F1401F1u)

public:
    void DebugDraw(qCImRenderer*, const qSEntityDebugDrawParams*) override { ++s_iDrawn; }
    static inline int s_iDrawn = 0;
};

class CTkDrawnCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTkDrawnCpntSettings, 0x7F1401F2u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkDrawnCpnt::s_pMetaClass; }
};
} // namespace

Q_META_CLASS_REGISTER(CTkDrawnCpnt, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkDrawnCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

namespace
{

class TkPnjManagerTest : public TkVillageFixture
{
protected:
    void SetUp() override
    {
        TkVillageFixture::SetUp();
        // The dialog timers start at a random part of their interval: a draw under the first step
        // ran out at once, so a test's result depended on what ran before it.
        qSRand(1);
        auto* villager = new qCEntitySettingsGo();
        villager->SetName("Villager"_qs);
        villager->m_uPoolSize = 6;
        auto* controller = new qCTkEntityCpntPnjControllerSettings();
        TkName(*controller, "controller");
        controller->m_bInitiallyActive = true;
        villager->GetSettings().AddCpntSettings(controller);
        m_oLevel.AddGameObject(villager);
        m_pVillager = villager;
    }
    // Every villager speaks.
    void AddDialogActors()
    {
        auto* actor = new qCTkEntityCpntDialogActorSettings();
        TkName(*actor, "actor");
        actor->m_bInitiallyActive = true;
        m_pVillager->GetSettings().AddCpntSettings(actor);
    }
    static qCTkDialogItem* AddItem(qCTkEntityCpntPnjManagerSettings* manager, f32 interval, f32 probability = 1.0f,
                                   bool condition = true, i32 first = -1, i32 second = -1)
    {
        auto* item = new qCTkDialogItem();
        item->m_oValuePicker.m_oDefault = qCEntityValueUnion(condition);
        item->m_iFirstSpeakerType = first;
        item->m_iSecondSpeakerType = second;
        item->m_fInterval = interval;
        item->m_fProbability = probability;
        auto* sentence = new qCTkSentenceItem();
        sentence->m_fDuration = 100.0f;
        item->m_voSentences.Append(sentence);
        manager->m_vpDialogItems.Append(item);
        return item;
    }
    static qCTkEntityCpntDialogActor* ActorOf(const qCTkEntityCpntPnjController* npc)
    {
        return static_cast<qCTkEntityCpntDialogActor*>(
            npc->GetEntity()->FindCpnt(qCTkEntityCpntDialogActor::s_pMetaClass));
    }
    u32 Conversations() { return Scene().GetDialogSceneContext()->GetConversationCount(); }
    // The manager "Manager" at (0, 0, 5), spawning count villagers of "Villager" (or of source).
    qCTkEntityCpntPnjManagerSettings* AddManager(i32 count, const char* source = "level:Villager")
    {
        auto* spawner = new qCEntitySpawnerGo();
        spawner->SetName("Manager"_qs);
        spawner->SetPosition(qCVec3(0.0f, 0.0f, 5.0f));
        auto* manager = new qCTkEntityCpntPnjManagerSettings();
        TkName(*manager, "manager");
        manager->m_bInitiallyActive = true;
        manager->m_oPnjSettings.SetPath(qCTString<qChar>(source));
        manager->m_oPnjCountPicker.m_oDefault.SetInt(count);
        spawner->GetSettings().AddCpntSettings(manager);
        m_oLevel.AddGameObject(spawner);
        return manager;
    }
    Manager* GetManager() const { return static_cast<Manager*>(Entity("Manager")->FindCpnt(Manager::s_pMetaClass)); }
    std::map<u32, int> Types() const
    {
        std::map<u32, int> types;
        for (qCTkEntityCpntPnjController* npc : GetManager()->GetPnjs())
            ++types[npc->GetCharacterType()];
        return types;
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }

    qCEntitySettingsGo* m_pVillager = nullptr;
};
} // namespace

// Nothing unlocked: only ordinary villagers. Two named villagers unlocked (and the village form of
// the character played): each named one at most once, never the played one's form; when the player
// takes another character, that character's village form becomes an ordinary villager.
TEST_F(TkPnjManagerTest, TypesFollowTheProgression)
{
    struct Case
    {
        std::initializer_list<u32> m_oUnlocked;
        u32 m_uPlayed;
    } cases[] = {{{}, 0}, {{5, 16, 15}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_oUnlocked.size());
        for (u32 type = 4; type < 20; ++type)
            Progression().SetNpcUnlocked(i32(type), false);
        for (u32 type : c.m_oUnlocked)
            Progression().SetNpcUnlocked(i32(type), true);
        Progression().SetCurrentCharacter(c.m_uPlayed);
        EXPECT_TRUE(Manager::IsCharacterAvailable(14, &Progression()));
        EXPECT_FALSE(Manager::IsCharacterAvailable(15, &Progression())) << "the form of the character played";
        EXPECT_FALSE(Manager::IsCharacterAvailable(19, &Progression()));
        EXPECT_FALSE(Manager::IsCharacterAvailable(2, &Progression()));
    }
    AddDialogActors();
    AddManager(5);
    Start();
    ASSERT_NE(GetManager(), nullptr);
    std::map<u32, int> types = Types();
    EXPECT_EQ(GetManager()->GetPnjs().GetCount(), 5u);
    EXPECT_LE(types[5], 1);
    EXPECT_LE(types[16], 1);
    EXPECT_EQ(types[15], 0);
    EXPECT_EQ(types[5] + types[16] + types[14], 5);

    // The body follows the type: type 14 spawns its body at once, through the manager's draw.
    for (qCTkEntityCpntPnjController* npc : GetManager()->GetPnjs())
    {
        if (npc->GetCharacterType() == 14)
        {
            EXPECT_EQ(BodyOf(npc), "Body14");
        }
    }
    // Playing character 1 takes type 16 away at the next update, and its villager leaves any
    // dialog; the others keep theirs.
    qCTkEntityCpntPnjController* form = nullptr;
    for (qCTkEntityCpntPnjController* npc : GetManager()->GetPnjs())
    {
        ActorOf(npc)->SetDialogState(1);
        if (npc->GetCharacterType() == 16)
            form = npc;
    }
    if (!form)
    {
        // The draw left type 16 out: the first ordinary villager stands in for it.
        for (qCTkEntityCpntPnjController* npc : GetManager()->GetPnjs())
            if (!form && npc->GetCharacterType() == 14)
                form = npc;
        ASSERT_NE(form, nullptr);
        form->SetCharacterType(16);
    }
    Progression().SetCurrentCharacter(1);
    Step(0.02f);
    for (qCTkEntityCpntPnjController* npc : GetManager()->GetPnjs())
        EXPECT_EQ(ActorOf(npc)->GetDialogState(), npc == form ? 0 : 1);
    types = Types();
    EXPECT_EQ(types[16], 0);
    EXPECT_EQ(types[14] + types[5], 5);

    // Deactivated: every villager despawned.
    GetManager()->Deactivate();
    EXPECT_TRUE(GetManager()->GetPnjs().IsEmpty());
    EXPECT_EQ(Scene().GetPnjControllers().GetCount(), 0u);
}

// The first update hands the villagers to the interest point (teleported onto its spots), then
// to the patrol path (up to its capacity); the rest stay unplaced at the manager.
TEST_F(TkPnjManagerTest, TheFirstUpdateDistributesTheVillagers)
{
    qCTkEntityCpntPnjManagerSettings* manager = AddManager(5);
    auto* pointSpawner = new qCEntitySpawnerGo();
    pointSpawner->SetName("Point"_qs);
    pointSpawner->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    auto* point = new qCTkEntityCpntPnjInterestPointSettings();
    point->m_bInitiallyActive = true;
    for (f32 x : {1.0f, -1.0f})
    {
        auto* spot = new qCTkPnjSpot();
        spot->m_v3Position = qCVec3(x, 0.0f, 0.0f);
        spot->m_bMandatory = true;
        point->AddSpot(spot);
    }
    pointSpawner->GetSettings().AddCpntSettings(point);
    m_oLevel.AddGameObject(pointSpawner);
    auto* pathSpawner = new qCEntitySpawnerGo();
    pathSpawner->SetName("Path"_qs);
    auto* path = new qCTkEntityCpntPatrolPathSettings();
    path->m_bInitiallyActive = true;
    path->m_bFedByNpcManager = true;
    for (const qCVec3& at : {qCVec3(-10.0f, 0.0f, 0.0f), qCVec3(-10.0f, 0.0f, 6.0f)})
    {
        auto* p = new qCTkPathPoint();
        p->m_v3Position = at;
        path->AddPoint(p);
    }
    pathSpawner->GetSettings().AddCpntSettings(path);
    m_oLevel.AddGameObject(pathSpawner);
    manager->m_oInterestPointSpawners.Append("level:Point"_qs);
    manager->m_oPatrolPathSpawners.Append("level:Path"_qs);
    manager->m_oPatrolPathSpawners.Append("level:Nowhere"_qs);
    Start();
    Manager* m = GetManager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInterestPoints().GetCount(), 1u);
    ASSERT_EQ(m->GetPatrolPaths().GetCount(), 1u);
    EXPECT_TRUE(m->IsPlaced());
    auto* interest = m->GetInterestPoints()[0];
    ASSERT_NE(interest->GetOccupants()[0], nullptr);
    ASSERT_NE(interest->GetOccupants()[1], nullptr);
    EXPECT_NEAR(interest->GetOccupants()[0]->GetEntity()->GetPosition().m_fX, 11.0f, 1e-4f);
    EXPECT_EQ(m->GetPatrolPaths()[0]->GetFollowers().GetCount(), 2u) << "the path's capacity";
    EXPECT_EQ(m->GetUnplacedPnjs().GetCount(), 1u);
    EXPECT_EQ(m->GetUnplacedPnjs()[0]->GetEntity()->GetPosition().m_fZ, 5.0f) << "left at the manager";

    // Deactivated: the villagers leave, and with them the interest point's occupants.
    m->Deactivate();
    EXPECT_EQ(interest->GetOccupants()[0], nullptr);
    EXPECT_EQ(interest->GetOccupants()[1], nullptr);
}

// The villagers' settings object leaving its scene has the manager hand its villagers back first;
// the manager's debug drawing goes to the debug slot of each spawnable its spawner holds, which a
// villager (a plain entity) leaves empty: the villagers' components are not drawn through it.
TEST_F(TkPnjManagerTest, TheVillagersGoWithTheirSettingsAndDrawThroughTheirSpawnableSlot)
{
    auto* drawn = new CTkDrawnCpntSettings();
    TkName(*drawn, "drawn");
    drawn->m_bInitiallyActive = true;
    m_pVillager->GetSettings().AddCpntSettings(drawn);
    AddManager(3);
    Start();
    Manager* m = GetManager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetPnjs().GetCount(), 3u);
    CDrawnSpawnableSettings counted;
    ASSERT_NE(m->GetSpawner().Spawn(counted, qCSpawnData()), nullptr);
    CTkDrawnCpnt::s_iDrawn = 0;
    m->DebugDraw(nullptr, nullptr);
    EXPECT_EQ(counted.m_iDraws, 1);
    EXPECT_EQ(CTkDrawnCpnt::s_iDrawn, 0);

    m_pVillager->GetReleaseListeners().Invoke();
    EXPECT_TRUE(m->GetPnjs().IsEmpty());
    EXPECT_TRUE(m->GetUnplacedPnjs().IsEmpty());
    EXPECT_EQ(Scene().GetPnjControllers().GetCount(), 0u);
    m->DebugDraw(nullptr, nullptr);
    EXPECT_EQ(counted.m_iDraws, 1) << "nothing is held any more";

    // Unbound, the manager leaves the list.
    m->Deactivate();
    m->UnbindPersistentData();
    EXPECT_TRUE(m_pVillager->GetReleaseListeners().IsEmpty());
    m->BindPersistentData();
}

// Nothing to spawn from: the loop ends instead of waiting for a count it cannot reach, and says
// nothing of it.
TEST_F(TkPnjManagerTest, TheSpawnLoopEndsWhenNothingCanBeSpawned)
{
    AddManager(4, "level:Missing");
    CLogCapture log;
    Start();
    ASSERT_NE(GetManager(), nullptr);
    EXPECT_TRUE(GetManager()->GetPnjs().IsEmpty());
    EXPECT_TRUE(GetManager()->IsActive());
    EXPECT_FALSE(log.Contains("villagers spawned")) << log.Text();
}

// A negative count asks for no villager: read as unsigned it would ask for four billion of them.
TEST_F(TkPnjManagerTest, ANegativeCountSpawnsNoVillager)
{
    AddManager(-1);
    Start();
    ASSERT_NE(GetManager(), nullptr);
    EXPECT_TRUE(GetManager()->GetPnjs().IsEmpty());
    EXPECT_TRUE(GetManager()->IsActive());
}

namespace
{
struct DialogCase
{
    const char* m_pName;
    i32 m_iCount;
    f32 m_fDistance;
    f32 m_fProbability;
    bool m_bCondition;
    u32 m_uConversations;
    f32 m_fTimer;
};
class TkPnjDialogTest : public TkPnjManagerTest, public ::testing::WithParamInterface<DialogCase>
{
};
class TkPnjDialogOrderTest : public TkPnjManagerTest, public ::testing::WithParamInterface<bool>
{
};
} // namespace

// One dialog item of interval 10 once its first timer ran out: a dialog starts between two close
// villagers and the item waits its interval; without a pair (too far, a single villager, who never
// talks to himself) it retries after half a second; a false condition or a failed chance waits the
// whole interval.
TEST_P(TkPnjDialogTest, ADialogItemStartsAConversationBetweenCloseVillagers)
{
    const DialogCase& c = GetParam();
    AddDialogActors();
    qCTkEntityCpntPnjManagerSettings* manager = AddManager(c.m_iCount);
    manager->m_fDialogDistance = c.m_fDistance;
    AddItem(manager, 10.0f, c.m_fProbability, c.m_bCondition);
    Start();
    Manager* m = GetManager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetDialogTimers().GetCount(), 1u);
    EXPECT_LT(m->GetDialogTimers()[0], 10.0f) << "a random part of the interval first";
    Step(10.0f);
    ASSERT_EQ(Conversations(), c.m_uConversations);
    EXPECT_FLOAT_EQ(m->GetDialogTimers()[0], c.m_fTimer);
    if (c.m_uConversations == 1)
    {
        const qCTkDialogSceneContext::SConversation& talk = Scene().GetDialogSceneContext()->GetConversation(0);
        EXPECT_NE(talk.m_pFirst, talk.m_pSecond);
        EXPECT_EQ(talk.m_pFirst->GetDialogState(), 1);
        EXPECT_EQ(talk.m_pSecond->GetDialogState(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TkPnjDialogTest,
                         ::testing::Values(DialogCase{"close pair", 2, 3.5f, 1.0f, true, 1, 10.0f},
                                           DialogCase{"too far", 2, 0.0f, 1.0f, true, 0, 0.5f},
                                           DialogCase{"alone", 1, 3.5f, 1.0f, true, 0, 0.5f},
                                           DialogCase{"condition false", 2, 3.5f, 1.0f, false, 0, 10.0f},
                                           DialogCase{"no chance", 2, 3.5f, 0.0f, true, 0, 10.0f}));

// The conversation goes to the dialog context the scene finds by its exact class, the newest one
// added, not to the one the game scene made for itself.
TEST_F(TkPnjManagerTest, ADialogStartsInTheNewestDialogContextOfTheScene)
{
    AddDialogActors();
    qCTkEntityCpntPnjManagerSettings* manager = AddManager(2);
    manager->m_fDialogDistance = 3.5f;
    AddItem(manager, 10.0f);
    qCTkDialogSceneContext* own = Scene().GetDialogSceneContext();
    ASSERT_NE(own, nullptr);
    auto* newest = Scene().CreateContext<qCTkDialogSceneContext>();
    Start();
    Step(10.0f);
    EXPECT_EQ(newest->GetConversationCount(), 1u);
    EXPECT_EQ(own->GetConversationCount(), 0u);
}

// Two items coming up in the same update: one that finds no pair after another started a dialog
// waits its whole interval; before any dialog started, it retries after half a second.
TEST_P(TkPnjDialogOrderTest, AnItemWithoutPairWaitsItsIntervalOnceAnotherStartedADialog)
{
    const bool startingFirst = GetParam();
    AddDialogActors();
    qCTkEntityCpntPnjManagerSettings* manager = AddManager(2);
    // Nobody is of type 4: that item never finds a pair.
    if (startingFirst)
        AddItem(manager, 10.0f);
    AddItem(manager, 15.0f, 1.0f, true, 4);
    if (!startingFirst)
        AddItem(manager, 10.0f);
    Start();
    Step(20.0f);
    const qCTVector<f32>& timers = GetManager()->GetDialogTimers();
    ASSERT_EQ(timers.GetCount(), 2u);
    EXPECT_EQ(Conversations(), 1u);
    EXPECT_FLOAT_EQ(timers[startingFirst ? 0 : 1], 10.0f);
    EXPECT_FLOAT_EQ(timers[startingFirst ? 1 : 0], startingFirst ? 15.0f : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Orders, TkPnjDialogOrderTest, ::testing::Bool());

// Layout 1.0 holds no dialog items and keeps the distance 3.5; 1.2 keeps its distance.
TEST(TkPnjManagerSettings, StoredByMinorVersion)
{
    EnsureMetaStarted();
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        qCTkEntityCpntPnjManagerSettings written;
        written.m_oInterestPointSpawners.Append("level:Point"_qs);
        written.m_oPatrolPathSpawners.Append("level:Path"_qs);
        written.m_oPnjSettings.SetPath("level:Villager"_qs);
        written.m_oPnjCountPicker.m_oDefault.SetInt(4);
        written.m_fDialogDistance = 6.0f;
        written.m_vpDialogItems.Append(new qCTkDialogItem());
        written.m_vpDialogItems[0]->m_fInterval = 30.0f;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntPnjManagerSettings::GetStaticMetaClass()};
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntPnjManagerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oInterestPointSpawners.GetCount(), 1u);
        EXPECT_EQ(read.m_oPatrolPathSpawners.GetCount(), 1u);
        EXPECT_EQ(read.m_oPnjSettings.GetPath(), "level:Villager"_qs);
        EXPECT_EQ(read.m_oPnjCountPicker.m_oDefault.GetInt(), 4);
        ASSERT_EQ(read.m_vpDialogItems.GetCount(), minor >= 1 ? 1u : 0u);
        if (minor >= 1)
        {
            EXPECT_EQ(read.m_vpDialogItems[0]->m_fInterval, 30.0f);
        }
        EXPECT_EQ(read.m_fDialogDistance, minor >= 2 ? 6.0f : 3.5f);
    }
}
