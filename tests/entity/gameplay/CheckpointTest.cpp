// Checkpoints in a running scene: availability by level, the activation event, pending requests,
// duplicates, teleporting, and the settings' stored forms.
#include "../SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/Checkpoint.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs checkpoints in a scene filled by spawner objects and follows the scene context that knows
// which checkpoint is current and which is pending. AddCheckpoint prepares a spawner, Start brings
// the entities to life, and a test then loads or unloads level keys, sends the activation event or
// calls the context directly. The fixture serves the context's delegates: it supplies level keys
// and records level requests and changes of the current checkpoint. The context and the tests
// build their keys with the same function, so a key loaded by a test matches the one the context
// looks for.
qSLevelKey CheckpointLevelKey(u32 index)
{
    qSLevelKey key;
    key.m_sFirst = qCTString<qChar>(("Level" + std::to_string(index)).c_str());
    key.m_uFlag = 0;
    return key;
}

class CheckpointScene : public SpawnerScene
{
protected:
    void SetUp() override
    {
        SpawnerScene::SetUp();
        // Created before Start, so that checkpoints find the context when they activate. Without
        // one their activation ends at once, as the test on the base fixture further down shows.
        m_pCheckpoints = m_oScene.CreateContext<qCCheckpointSceneContext>();
        m_pCheckpoints->m_oLevelKeySource =
            qCCheckpointSceneContext::LevelKeySource::FromFunction<&CheckpointScene::KeyOf>(this);
        m_pCheckpoints->m_oLevelRequest =
            qCCheckpointSceneContext::LevelRequest::FromFunction<&CheckpointScene::OnLevelRequest>(this);
        m_pCheckpoints->GetCurrentChangedListeners().Connect(
            qCCheckpointSceneContext::CurrentChangedListeners::Delegate::FromFunction<&CheckpointScene::OnCurrent>(
                this));
    }
    static void KeyOf(CheckpointScene*, qSLevelKey& out, u32 index) { out = CheckpointLevelKey(index); }
    // Only records the index. No level is loaded in answer, so a request stays pending until the
    // test adds a level key itself.
    static void OnLevelRequest(CheckpointScene* self, u32 index) { self->m_vuRequests.push_back(index); }
    static void OnCurrent(CheckpointScene* self, qCEntityCpntCheckpoint* checkpoint)
    {
        self->m_vpCurrents.push_back(checkpoint);
    }
    static void OnReactivated(CheckpointScene* self, qCEntityCpntCheckpoint*) { ++self->m_iReactivated; }
    static u32 Two(CheckpointScene*) { return 2; }

    // A spawner object named name whose entity holds a checkpoint of level (with its available,
    // current and teleport components).
    qCEntitySpawnerGo* AddCheckpoint(const char* name, i32 level, const qCVec3& position = qCVec3(0.0f, 0.0f, 0.0f))
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        spawner->SetPosition(position);
        auto* settings = new qCEntityCpntCheckpointSettings;
        settings->m_oName.SetNameString("Checkpoint"_qs);
        settings->m_iLevelIndex = level;
        // These three names have to match the journal components added below. The checkpoint picks
        // its parts by name, and IsActive looks them up the same way.
        settings->m_oAvailableCpntPicker.m_oMainId.SetNameString("Available"_qs);
        settings->m_oCurrentCpntPicker.m_oMainId.SetNameString("Current"_qs);
        settings->m_oTeleportCpntPicker.m_oMainId.SetNameString("Teleport"_qs);
        // Added before the other parts, so the checkpoint settings stay at index 0 of the
        // spawner's own components, where a later test fetches them.
        spawner->GetSettings().AddCpntSettings(settings);
        for (const char* part : {"Available", "Current", "Teleport"})
            spawner->GetSettings().AddCpntSettings(new CJournalCpntSettings(part));
        Add(spawner);
        return spawner;
    }
    // Gives null while the spawner has no entity, so tests call it after Start. The checkpoint
    // belongs to that entity.
    static qCEntityCpntCheckpoint* CheckpointOf(qCEntitySpawnerGo* spawner)
    {
        return spawner->GetEntity() ? static_cast<qCEntityCpntCheckpoint*>(spawner->GetEntity()->FindCpnt(
                                          qCEntityCpntCheckpoint::GetStaticMetaClass()))
                                    : nullptr;
    }
    // A part that is not found also reads as inactive, so a false result alone does not prove that
    // the part exists. The lookup takes the name's hash id by address, hence the local variable.
    // The spawner must already have its entity.
    static bool IsActive(qCEntitySpawnerGo* spawner, const char* part)
    {
        const qCHashId id{qCTString<qChar>(part)};
        const u32 nameId = id.GetId();
        const qIEntityCpnt* cpnt = spawner->GetEntity()->FindCpnt(CJournalCpnt::GetStaticMetaClass(), &nameId);
        return cpnt && cpnt->IsActive();
    }
    static void Send(qCEntitySpawnerGo* spawner, const char* name)
    {
        spawner->GetEntity()->PostNamedEvent(qCGameNamedEvent(qCTString<qChar>(name)));
    }
    std::string CurrentName() const
    {
        qCTString<qChar> name;
        m_pCheckpoints->GetCurrentCheckpointName(name);
        return name.CStr();
    }

    qCCheckpointSceneContext* m_pCheckpoints = nullptr;
    std::vector<u32> m_vuRequests;
    std::vector<qCEntityCpntCheckpoint*> m_vpCurrents;
    int m_iReactivated = 0;
};

TEST_F(CheckpointScene, AvailabilityFollowsTheLevelAndTheEventMakesItCurrent)
{
    qCEntitySpawnerGo* a = AddCheckpoint("A", qCEntityCpntCheckpointSettings::kNoLevel);
    qCEntitySpawnerGo* b = AddCheckpoint("B", 1);
    Start();
    qCEntityCpntCheckpoint* checkpointA = CheckpointOf(a);
    qCEntityCpntCheckpoint* checkpointB = CheckpointOf(b);
    ASSERT_NE(checkpointA, nullptr);
    ASSERT_NE(checkpointB, nullptr);
    // B is listed although its level is out: the list follows the activation of the component, not
    // its availability.
    EXPECT_EQ(m_pCheckpoints->GetCheckpoints().GetCount(), 2u);
    EXPECT_TRUE(checkpointA->IsAvailable()) << "no level: always available";
    EXPECT_TRUE(IsActive(a, "Available"));
    EXPECT_FALSE(checkpointB->IsAvailable());
    EXPECT_FALSE(IsActive(b, "Available"));
    EXPECT_EQ(CurrentName(), "NO_CHECKPOINT_ERROR");

    // Unavailable: the event does nothing; other names never do.
    Send(b, "ACTIVATE_CHECKPOINT");
    Send(a, "ACTIVATE_CHECKPOINTS");
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), nullptr);

    // Adding the key is enough: availability and the Available part follow at once, with no step
    // in between.
    m_oScene.AddLoadedLevelKey(CheckpointLevelKey(1));
    EXPECT_TRUE(checkpointB->IsAvailable());
    EXPECT_TRUE(IsActive(b, "Available"));
    Send(b, "ACTIVATE_CHECKPOINT");
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), checkpointB);
    EXPECT_TRUE(IsActive(b, "Current"));
    EXPECT_EQ(CurrentName(), "B");

    // Again: still current, the reactivated listeners are told.
    checkpointB->m_vReactivatedListeners.Connect(
        qCEntityCpntCheckpoint::ReactivatedListeners::Delegate::FromFunction<&CheckpointScene::OnReactivated>(this));
    Send(b, "ACTIVATE_CHECKPOINT");
    EXPECT_EQ(m_iReactivated, 1);
    // A repeated event reaches the reactivated listeners but not the current-changed ones, so B is
    // recorded once.
    EXPECT_EQ(m_vpCurrents, std::vector<qCEntityCpntCheckpoint*>{checkpointB});

    // A takes over; B loses its current component.
    Send(a, "ACTIVATE_CHECKPOINT");
    EXPECT_TRUE(checkpointA->IsCurrent());
    EXPECT_FALSE(checkpointB->IsCurrent());
    EXPECT_FALSE(IsActive(b, "Current"));
    // Makes B current again, so that the unloading below hits the current checkpoint.
    Send(b, "ACTIVATE_CHECKPOINT");

    // Unloading the current checkpoint's level leaves no current checkpoint.
    m_vpCurrents.clear();
    m_oScene.RemoveLoadedLevelKey(CheckpointLevelKey(1));
    EXPECT_FALSE(checkpointB->IsAvailable());
    EXPECT_FALSE(IsActive(b, "Available"));
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), nullptr);
    EXPECT_EQ(m_vpCurrents, std::vector<qCEntityCpntCheckpoint*>{nullptr});
    EXPECT_EQ(CurrentName(), "NO_CHECKPOINT_ERROR");
}

// A scene change re-resolves the settings' pointers, and their checkpoints re-evaluate.
TEST_F(CheckpointScene, ASceneChangeReevaluatesAvailability)
{
    qCEntitySpawnerGo* b = AddCheckpoint("B", 1);
    Start();
    qCEntityCpntCheckpoint* checkpoint = CheckpointOf(b);
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_FALSE(checkpoint->IsAvailable());
    auto* settings = static_cast<qCEntityCpntCheckpointSettings*>(b->GetSettings().GetOwnCpnts()[0]);
    // Written straight into the settings the living checkpoint uses. A plain write notifies
    // nobody, so the availability lags until the scene change.
    settings->m_iLevelIndex = qCEntityCpntCheckpointSettings::kNoLevel;
    EXPECT_FALSE(checkpoint->IsAvailable()) << "nothing told it yet";
    m_oScene.NotifySceneChanged();
    EXPECT_TRUE(checkpoint->IsAvailable());
    EXPECT_TRUE(IsActive(b, "Available"));
}

TEST_F(CheckpointScene, RequestsWaitForTheirLevel)
{
    qCEntitySpawnerGo* a = AddCheckpoint("A", qCEntityCpntCheckpointSettings::kNoLevel);
    qCEntitySpawnerGo* b = AddCheckpoint("B", 2);
    Start();
    qCEntityCpntCheckpoint* checkpointA = CheckpointOf(a);
    qCEntityCpntCheckpoint* checkpointB = CheckpointOf(b);

    m_pCheckpoints->RequestCheckpoint(checkpointA);
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), checkpointA) << "available: at once";
    EXPECT_TRUE(m_vuRequests.empty());

    // B's level is out, so the request is kept as pending and level 2 is asked for. A stays
    // current until the switch is made.
    m_pCheckpoints->RequestCheckpoint(m_pCheckpoints->FindCheckpoint("B"_qs));
    EXPECT_EQ(m_pCheckpoints->GetPendingCheckpoint(), checkpointB);
    EXPECT_EQ(m_vuRequests, std::vector<u32>{2u});
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), checkpointA);

    // An unrelated level change commits it as well (its own level loaded).
    m_oScene.AddLoadedLevelKey(CheckpointLevelKey(2));
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), checkpointB);
    EXPECT_EQ(m_pCheckpoints->GetPendingCheckpoint(), nullptr);
    EXPECT_TRUE(IsActive(b, "Current"));
    EXPECT_FALSE(IsActive(a, "Current"));

    // Pending the current one: nothing changes, the mark is cleared.
    m_vpCurrents.clear();
    m_pCheckpoints->SetCurrentCheckpoint(checkpointB);
    // Removing level 2 leaves no current checkpoint. The request for A then takes effect at once,
    // while the one for B has to wait because its level is out.
    m_oScene.RemoveLoadedLevelKey(CheckpointLevelKey(2));
    m_pCheckpoints->RequestCheckpoint(checkpointA);
    m_pCheckpoints->RequestCheckpoint(checkpointB);
    // Level 3 belongs to neither checkpoint, yet adding it commits the pending one: the commit
    // follows the level change and does not ask whether B's own level is loaded.
    m_oScene.AddLoadedLevelKey(CheckpointLevelKey(3));
    EXPECT_EQ(m_pCheckpoints->GetPendingCheckpoint(), nullptr);
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), checkpointB) << "committed though its level is still out";
}

TEST_F(CheckpointScene, ADeactivatedCheckpointIsNeitherCurrentNorPending)
{
    // Neither level 5 nor level 6 is loaded at first, so a request for C can only leave it
    // pending.
    qCEntitySpawnerGo* b = AddCheckpoint("B", 5);
    qCEntitySpawnerGo* c = AddCheckpoint("C", 6);
    Start();
    // Made current directly, without being available.
    m_pCheckpoints->SetCurrentCheckpoint(CheckpointOf(b));
    m_pCheckpoints->RequestCheckpoint(CheckpointOf(c));
    ASSERT_EQ(m_pCheckpoints->GetPendingCheckpoint(), CheckpointOf(c));
    CheckpointOf(b)->Deactivate();
    CheckpointOf(c)->Deactivate();
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), nullptr);
    EXPECT_EQ(m_pCheckpoints->GetPendingCheckpoint(), nullptr);
    EXPECT_TRUE(m_pCheckpoints->GetCheckpoints().IsEmpty());
    // This is C's own level and would have committed it while pending. After the deactivation it
    // must have no effect.
    m_oScene.AddLoadedLevelKey(CheckpointLevelKey(6));
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), nullptr);
}

TEST_F(CheckpointScene, DuplicatesAreReportedAndTheNewestIsFound)
{
    std::vector<qCEntitySpawnerGo*> same;
    for (int i = 0; i < 3; ++i)
        same.push_back(AddCheckpoint("Twin", qCEntityCpntCheckpointSettings::kNoLevel));
    AddCheckpoint("Single", qCEntityCpntCheckpointSettings::kNoLevel);
    Start();
    qCCheckReport report;
    m_pCheckpoints->Check(0, report);
    u32 errors = 0;
    // Only this exact message is counted, so other entries in the report do not disturb the
    // result. The three twins give three such entries.
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        if (std::string(report.GetEntry(i)->m_sMessage.CStr()) == "Two checkpoint bear the name Twin")
            ++errors;
    EXPECT_EQ(errors, 3u);
    // The first of the list, the most recently activated.
    qCEntityCpntCheckpoint* newest = nullptr;
    // The twins share one name and can only be told apart by pointer. The first match in list
    // order is kept, and FindCheckpoint has to return that same pointer.
    for (qCEntityCpntCheckpoint* checkpoint : m_pCheckpoints->GetCheckpoints())
    {
        qCTString<qChar> name;
        checkpoint->GetName(name);
        if (!newest && name == "Twin"_qs)
            newest = checkpoint;
    }
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(m_pCheckpoints->FindCheckpoint("Twin"_qs), newest);
    EXPECT_EQ(m_pCheckpoints->FindCheckpoint("twin"_qs), nullptr) << "names match with case";
}

TEST_F(CheckpointScene, TeleportPutsTheEntityAtTheCurrentCheckpoint)
{
    qCEntitySpawnerGo* a = AddCheckpoint("A", qCEntityCpntCheckpointSettings::kNoLevel, qCVec3(5.0f, 1.0f, 0.0f));
    // The player carries no checkpoint and starts at x = 0, so 0 means it has not been moved and 5
    // means it took the checkpoint's place.
    qCEntitySpawnerGo* player = AddSpawner("Player");
    Start();
    qCEntity* entity = player->GetEntity();
    ASSERT_NE(entity, nullptr);
    m_pCheckpoints->TeleportToCurrentCheckpoint(entity);
    EXPECT_EQ(entity->GetPosition().m_fX, 0.0f) << "no current checkpoint: nothing";

    m_pCheckpoints->SetCurrentCheckpoint(CheckpointOf(a));
    m_pCheckpoints->TeleportToCurrentCheckpoint(entity);
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fX, 5.0f);
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fY, 1.0f);
    EXPECT_TRUE(IsActive(a, "Teleport"));
}

TEST_F(CheckpointScene, AMovingCheckpointActivatesWhereItIsNowAndTakesThePlayerThere)
{
    qCEntitySpawnerGo* moving = AddCheckpoint("Raft", qCEntityCpntCheckpointSettings::kNoLevel, qCVec3(5.0f, 1.0f, 0.0f));
    qCEntitySpawnerGo* placed = AddCheckpoint("Pier", 1);
    qCEntitySpawnerGo* player = AddSpawner("Player");
    // Loaded so that Pier's level is in. Its refusal below then comes from having a level at all,
    // not from that level being out.
    m_oScene.AddLoadedLevelKey(CheckpointLevelKey(1));
    Start();
    qCEntityCpntCheckpoint* raft = CheckpointOf(moving);
    qCEntityCpntCheckpoint* pier = CheckpointOf(placed);
    qCEntity* entity = player->GetEntity();
    ASSERT_TRUE(raft && pier && entity);
    EXPECT_TRUE(raft->IsMoving());
    EXPECT_FALSE(pier->IsMoving());
    raft->m_vReactivatedListeners.Connect(
        qCEntityCpntCheckpoint::ReactivatedListeners::Delegate::FromFunction<&CheckpointScene::OnReactivated>(this));

    // No player taken yet: current, nobody moved.
    EXPECT_TRUE(m_pCheckpoints->ActivateMovingCheckpoint(raft));
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), raft);
    EXPECT_TRUE(IsActive(moving, "Current"));
    EXPECT_EQ(entity->GetPosition().m_fX, 0.0f);
    EXPECT_EQ(m_iReactivated, 0);

    // It has moved since: the player goes to where it is now, the checkpoint tells it was activated again.
    moving->GetEntity()->Teleport(qCVec3(9.0f, 2.0f, -3.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    // From here on the context has an entity to move. The first activation had none, which is why
    // the player stayed at x = 0.
    m_pCheckpoints->TakePlayerEntity(entity);
    EXPECT_TRUE(m_pCheckpoints->ActivateMovingCheckpoint(raft));
    EXPECT_EQ(m_iReactivated, 1);
    EXPECT_EQ(m_vpCurrents, std::vector<qCEntityCpntCheckpoint*>{raft}) << "still current: no change told";
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fX, 9.0f);
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fY, 2.0f);
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fZ, -3.0f);
    EXPECT_TRUE(IsActive(moving, "Teleport"));

    // A checkpoint of a level, or none, is refused and changes nothing.
    EXPECT_FALSE(m_pCheckpoints->ActivateMovingCheckpoint(pier));
    EXPECT_FALSE(m_pCheckpoints->ActivateMovingCheckpoint(nullptr));
    EXPECT_EQ(m_pCheckpoints->GetCurrentCheckpoint(), raft);

    // Let go, the player stays where it is.
    m_pCheckpoints->TakePlayerEntity(nullptr);
    // The raft goes on to x = 1, so a player still at 9 shows that it is no longer taken along.
    moving->GetEntity()->Teleport(qCVec3(1.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(m_pCheckpoints->ActivateMovingCheckpoint(raft));
    EXPECT_FLOAT_EQ(entity->GetPosition().m_fX, 9.0f);
}

TEST_F(CheckpointScene, TheLevelListStartsWithNone)
{
    qCTVector<qCTString<qChar>> names;
    qCTVector<i32> indices;
    // Made directly, outside the scene and with no delegates bound, to show what the context
    // answers on its own.
    qCCheckpointSceneContext bare;
    bare.GetLevelChoices(names, indices);
    ASSERT_EQ(names.GetCount(), 1u) << "no level delegates: only <None>";
    EXPECT_STREQ(names[0].CStr(), "<None>");
    EXPECT_EQ(indices[0], qCEntityCpntCheckpointSettings::kNoLevel);
    EXPECT_EQ(bare.GetLevelKey(3), qSLevelKey()) << "the empty key";

    m_pCheckpoints->m_oLevelCountSource = qCCheckpointSceneContext::LevelCountSource::FromFunction<&CheckpointScene::Two>(this);
    m_pCheckpoints->GetLevelChoices(names, indices);
    // These are <None> and levels 0 and 1. The vectors still held one entry from the call above,
    // so a count of 3 rather than 4 shows that they are refilled, not extended. A level's place in
    // the list is its index plus 1: place 2 holds index 1.
    ASSERT_EQ(names.GetCount(), 3u);
    EXPECT_STREQ(names[2].CStr(), "") << "no name source: empty names";
    EXPECT_EQ(indices[2], 1);
    EXPECT_EQ(m_pCheckpoints->GetLevelKey(qCEntityCpntCheckpointSettings::kNoLevel), qSLevelKey());
    // The key source is asked for index 4 although the level count is 2, so the count does not
    // limit which keys can be had.
    EXPECT_EQ(m_pCheckpoints->GetLevelKey(4), CheckpointLevelKey(4));
}

// Uses the base fixture, where no checkpoint context is created. The component gives up by itself:
// after Start it exists, but is neither active nor linked.
TEST_F(SpawnerScene, CheckpointWithoutAContextEndsItsActivation)
{
    auto* spawner = new qCEntitySpawnerGo;
    spawner->SetName("Lonely"_qs);
    spawner->GetSettings().AddCpntSettings(new qCEntityCpntCheckpointSettings);
    Add(spawner);
    Start();
    auto* checkpoint = static_cast<qCEntityCpntCheckpoint*>(
        spawner->GetEntity()->FindCpnt(qCEntityCpntCheckpoint::GetStaticMetaClass()));
    ASSERT_NE(checkpoint, nullptr);
    EXPECT_FALSE(checkpoint->IsActive());
    EXPECT_FALSE(checkpoint->IsLinked());
}

TEST(CheckpointSettings, StoredFormAndOlderLayouts)
{
    // This test has no fixture to start the meta system, so it does so itself before it saves or
    // loads.
    EnsureMetaStarted();
    qCEntityCpntCheckpointSettings settings;
    // Any value but kNoLevel would show a lost field; this one also fixes the stored line i|=7
    // that is cut out below.
    settings.m_iLevelIndex = 7;
    settings.m_oTeleportCpntPicker.m_oMainId.SetNameString("Tele"_qs);
    const std::string text = SaveToText(settings);
    qCEntityCpntCheckpointSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_iLevelIndex, 7);
    EXPECT_EQ(read.m_oTeleportCpntPicker.m_oMainId.GetId(), settings.m_oTeleportCpntPicker.m_oMainId.GetId());
    EXPECT_EQ(read.GetOrderPriority(), 1000);

    // Minor 3: no level index and no teleport picker; the level stays "<None>".
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntCheckpointSettings", "1.3")) << older;
    ASSERT_TRUE(ReplaceOnce(older, "i|=7\n", "")) << older;
    // The teleport picker is the last object of the settings.
    const size_t teleport = older.rfind("\n=C");
    ASSERT_NE(teleport, std::string::npos) << older;
    const size_t end = older.find("}\n", teleport);
    // The cut starts after the line break that was found and ends behind the closing brace and its
    // own line break. With teleport = 100 and end = 140 it starts at 101 and takes 142 - 101 = 41
    // characters. The break at 100 stays, so the line before remains complete.
    older.erase(teleport + 1, end + 2 - (teleport + 1));
    qCEntityCpntCheckpointSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_EQ(old.m_iLevelIndex, qCEntityCpntCheckpointSettings::kNoLevel);
}
} // namespace
