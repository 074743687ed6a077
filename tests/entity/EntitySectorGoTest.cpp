/*
 * Checks how sectors switch their spawners on and off, at once or spread over frames. Sectors and
 * spawners are added under a sector name before Start, and the tests then compare the number of
 * spawned entities with the sector's state and the context's pass count. A progressive request
 * opens a pass in the context, and the following frames work it off within the budget. The last
 * test needs no running scene: it edits stored records to see which values a sector refuses to
 * load.
 */
#include "SpawnerSceneTestSupport.h"

#include "serialisation/RecordingSerializerTestSupport.h"

#include <vector>

namespace
{
using EntitySectorGo = SpawnerScene;

TEST_F(EntitySectorGo, ImmediateChangesSwitchEverySpawner)
{
    EXPECT_EQ(qCEntitySectorGo::kTypeId, 0x0F77D292u);
    qCEntitySectorGo* sector = AddSector("S");
    std::vector<qCEntitySpawnerGo*> spawners = {AddSpawner("A", "S"), AddSpawner("B", "S")};
    Start();
    EXPECT_EQ(CountSpawned(spawners), 0u) << "a sector enters the game disabled";
    EXPECT_EQ(m_pContext->GetSectorCount(), 1u);
    // A script spawns whatever the sector says; the sector's next disabling despawns.
    spawners[0]->Sc_Spawn();
    EXPECT_EQ(CountSpawned(spawners), 1u);

    // With false as the second argument the switch happens within the call: both spawners are on
    // before any frame runs, and no pass is opened.
    sector->SetEnabled(true, false);
    EXPECT_EQ(CountSpawned(spawners), 2u);
    EXPECT_EQ(sector->GetState(), qCEntitySectorGo::State_Activated);
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 0u);

    // Enabled and fully activated: nothing happens, no pass starts.
    sector->SetEnabled(true, true);
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 0u);

    sector->SetEnabled(false, false);
    EXPECT_EQ(CountSpawned(spawners), 0u);
    EXPECT_EQ(sector->GetState(), qCEntitySectorGo::State_Deactivated);
    // The script call takes the progressive way, so a frame is needed before the spawners are on.
    sector->Sc_SetEnabled();
    Frame();
    EXPECT_EQ(CountSpawned(spawners), 2u);
    m_oScene.StopGame();
    EXPECT_FALSE(sector->IsEnabled()) << "the game stop disables the sector at once";
}

TEST_F(EntitySectorGo, ProgressivePassesSpendTheBudgetOneSpawnOrderAtATime)
{
    SetBudget(5);
    qCEntitySectorGo* sector = AddSector("S");
    std::vector<qCEntitySpawnerGo*> low;
    for (int i = 0; i < 10; ++i)
        low.push_back(AddSpawner(("L" + std::to_string(i)).c_str(), "S", 0));
    std::vector<qCEntitySpawnerGo*> high = {AddSpawner("H0", "S", 1), AddSpawner("H1", "S", 1)};
    Start();
    // H1 was added last within the highest order, so it stands in front of H0.
    ASSERT_EQ(sector->GetSpawners().GetFirst(), high[1]) << "descending order, newcomers first";

    sector->Sc_SetEnabled();
    EXPECT_EQ(CountSpawned(low) + CountSpawned(high), 0u);
    struct SFrame
    {
        u32 m_uHigh, m_uLow;
    };
    // The order-1 run ends its step on its own; the order-0 run then takes 5 a frame.
    const SFrame frames[] = {{2, 3}, {2, 8}, {2, 10}};
    // The budget of 5 covers 2 high and 3 low spawners in the first frame, 5 more low ones in the
    // second (8) and the remaining 2 in the third (10).
    for (const SFrame& expected : frames)
    {
        Frame();
        EXPECT_EQ(CountSpawned(high), expected.m_uHigh);
        EXPECT_EQ(CountSpawned(low), expected.m_uLow);
    }
    // The third frame needs just 2 of its 5, so the pass also ends in that frame.
    EXPECT_EQ(sector->GetState(), qCEntitySectorGo::State_Activated);
    EXPECT_TRUE(m_pContext->GetSectorsBeingEnabled().IsEmpty());

    // Disabling walks from the back: the order-0 spawners go first.
    sector->Sc_SetDisabled();
    Frame();
    // Five of the ten low spawners are off after one frame, which is the whole budget, so the high
    // ones are not reached yet.
    EXPECT_EQ(CountSpawned(low), 5u);
    EXPECT_EQ(CountSpawned(high), 2u);
}

TEST_F(EntitySectorGo, ABudgetOfZeroNeverFinishesAndAReverseRequestTurnsThePassAround)
{
    SetBudget(0);
    qCEntitySectorGo* sector = AddSector("S");
    std::vector<qCEntitySpawnerGo*> spawners = {AddSpawner("A", "S")};
    // This sector has no spawners, yet its request counts as a pass too, which makes two passes
    // below.
    AddSector("Empty")->Sc_SetEnabled();
    Start();
    sector->Sc_SetEnabled();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(sector->GetState(), qCEntitySectorGo::State_Activating);
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 2u);
    EXPECT_EQ(CountSpawned(spawners), 0u);

    sector->Sc_SetDisabled();
    // The running pass is turned around and not joined by a second one: the sector moves from one
    // list to the other and the count stays at 2.
    EXPECT_EQ(sector->GetState(), qCEntitySectorGo::State_Deactivating);
    EXPECT_TRUE(m_pContext->GetSectorsBeingDisabled().Contains(sector));
    EXPECT_FALSE(m_pContext->GetSectorsBeingEnabled().Contains(sector));
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 2u);

    // A budget again: an empty sector ends its pass on its first step.
    SetBudget(1);
    // One frame with a budget of 1 ends both passes, as no spawner of S was ever on and the other
    // sector has none.
    Frame();
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 0u);
}

TEST_F(EntitySectorGo, SuspendedSectorizationKeepsSpawnersRunning)
{
    qCEntitySectorGo* sector = AddSector("S");
    std::vector<qCEntitySpawnerGo*> spawners = {AddSpawner("A", "S")};
    Start();
    m_pContext->SetSectorizationRequest(true);
    EXPECT_EQ(CountSpawned(spawners), 1u) << "suspending enables every sector's spawners";

    sector->SetEnabled(true, false);
    // The sector itself may be disabled during the suspension, but its spawner stays on and the
    // request leaves no pass behind.
    sector->Sc_SetDisabled();
    Frame();
    EXPECT_FALSE(sector->IsEnabled());
    EXPECT_EQ(CountSpawned(spawners), 1u);
    EXPECT_EQ(m_pContext->GetSectorPassCount(), 0u) << "no pass is left to disable them later";

    m_pContext->SetSectorizationRequest(false);
    // Once the suspension ends the sector's own state counts again. It was disabled in the
    // meantime, so its spawner goes off at once.
    EXPECT_EQ(CountSpawned(spawners), 0u);
}

TEST_F(EntitySectorGo, OutOfRangeShapeOrImportanceFailsTheLoad)
{
    qCEntitySectorGo source;
    source.m_eShape = qCEntitySectorGo::Shape_Line;
    source.m_eImportance = 3;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    // The shape is the int just before the height (10); the importance is the last int.
    auto shapeRecord = [](CRecords& list) -> CRecord* {
        // Stopping one short of the end lets the loop look at the next record, and i + 1 < size
        // also holds off the wrap that size - 1 would give on an empty list.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i].m_cKind == 'I' && list[i + 1].m_cKind == 'F' && list[i + 1].m_fValue == 10.0f)
                return &list[i];
        return nullptr;
    };
    auto importanceRecord = [](CRecords& list) -> CRecord* {
        // The test comes before the decrement takes effect in the body, so the unsigned index
        // visits 0 last and an empty list is skipped.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].m_cKind == 'I')
                return &list[i];
        return nullptr;
    };
    struct SCase
    {
        bool m_bShape;
        i64 m_iWritten;
        bool m_bLoads;
    };
    // A shape of 1 loads and 2 fails; an importance of 4 loads, while 5 and -1 fail. A refused
    // value makes the whole load fail and is not clamped.
    const SCase cases[] = {{true, 1, true}, {true, 2, false}, {false, 4, true}, {false, 5, false}, {false, -1, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_iWritten);
        // Each case edits a fresh copy, so one changed value is the sole reason for its result.
        CRecords changed = records;
        CRecord* record = c.m_bShape ? shapeRecord(changed) : importanceRecord(changed);
        ASSERT_NE(record, nullptr);
        // Confirms that the record found holds the value stored above, 1 for the shape or 3 for
        // the importance, so that a changed layout stops the test here and does not lead to
        // editing another field.
        ASSERT_EQ(record->m_iValue, c.m_bShape ? 1 : 3);
        record->m_iValue = c.m_iWritten;
        qCEntitySectorGo read;
        CRecordingLoader loader(changed);
        EXPECT_EQ(loader.SerializeRoot(&read, "Root"), c.m_bLoads);
        if (c.m_bLoads)
        {
            EXPECT_EQ(c.m_bShape ? read.m_eShape : read.m_eImportance, static_cast<u32>(c.m_iWritten));
        }
    }
}
} // namespace
