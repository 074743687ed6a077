/*
 * Checks that qCGoStateBuffer owns the states in its slots and keeps slot positions across a
 * binary file and a save image. A small registered state counts its live instances, so a leak
 * shows as a count above zero once the buffers have left their scope. States are made through
 * Door, written from one buffer and read into another, whose slots are then compared.
 */
#include "game_objects/GoState.h"

#include "game_framework/SavesManager.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

namespace
{
int gLiveStates = 0;
} // namespace

class qCTestDoorState : public qIGoState
{
    Q_META_CLASS(qCTestDoorState, 0x7E5C3240u)

public:
    qCTestDoorState() { ++gLiveStates; }
    ~qCTestDoorState() override { --gLiveStates; }
    u32 m_uOpen = 0;
    bool Serialize(qISerializer& s) override { return qIGoState::Serialize(s) && s.SerializeUInt(m_uOpen, "Open"); }
};

Q_META_CLASS_REGISTER(qCTestDoorState, qIGoState, MetaClassOption_None, nullptr)

namespace
{
class GoStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

qCTestDoorState* Door(u32 open)
{
    auto* s = new qCTestDoorState;
    s->m_uOpen = open;
    return s;
}

TEST_F(GoStateTest, BufferKeepsPositionsThroughAFileAndOwnsItsStates)
{
    {
        qCGoStateBuffer buffer;
        buffer.m_vpGoStates.Append(Door(1));
        buffer.m_vpGoStates.Append(nullptr);
        buffer.m_vpGoStates.Append(Door(3));
        qCTVector<u8> bytes;
        ASSERT_TRUE(SaveObjectToBinaryBuffer(&buffer, bytes));

        qCGoStateBuffer loaded;
        loaded.m_vpGoStates.Append(Door(9)); // replaced, not leaked
        ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
        ASSERT_EQ(loaded.m_vpGoStates.GetCount(), 3u);
        EXPECT_EQ(static_cast<qCTestDoorState*>(loaded.m_vpGoStates[0])->m_uOpen, 1u);
        EXPECT_EQ(loaded.m_vpGoStates[1], nullptr);
        EXPECT_EQ(static_cast<qCTestDoorState*>(loaded.m_vpGoStates[2])->m_uOpen, 3u);
        // Two doors in buffer and two in loaded make 4: the null slots add none, and the Door(9)
        // that loaded held before the load must already be gone.
        EXPECT_EQ(gLiveStates, 4);
    }
    EXPECT_EQ(gLiveStates, 0);
}

TEST_F(GoStateTest, AStateNamedTwiceInAFileGetsOneOwner)
{
    qCTVector<u8> bytes;
    {
        qCGoStateBuffer buffer;
        qCTestDoorState* shared = Door(5);
        buffer.m_vpGoStates.Append(shared);
        buffer.m_vpGoStates.Append(shared);
        ASSERT_TRUE(SaveObjectToBinaryBuffer(&buffer, bytes));
        // The buffer deletes what its slots point to, so one of the two equal pointers is cleared
        // before the scope ends; otherwise the door would be deleted twice.
        buffer.m_vpGoStates[1] = nullptr;
    }
    {
        qCGoStateBuffer loaded;
        ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
        ASSERT_EQ(loaded.m_vpGoStates.GetCount(), 2u);
        EXPECT_NE(loaded.m_vpGoStates[0], nullptr);
        // The first slot takes the state and the repeat loads as null, which leaves the destructor
        // one pointer to delete.
        EXPECT_EQ(loaded.m_vpGoStates[1], nullptr);
    }
    EXPECT_EQ(gLiveStates, 0);
}

TEST_F(GoStateTest, SaveImagesMayCreateObjectStatesWithoutDeclaringThem)
{
    qCGoStateBuffer buffer;
    buffer.m_vpGoStates.Append(Door(2));
    qCMemoryBinaryStream image;
    ASSERT_TRUE(WriteSaveImage(&buffer, image));
    qCGoStateBuffer loaded;
    EXPECT_EQ(LoadSaveImageSafely(&loaded, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr, "t"),
              SaveResult_Ok);
    ASSERT_EQ(loaded.m_vpGoStates.GetCount(), 1u);
    EXPECT_EQ(static_cast<qCTestDoorState*>(loaded.m_vpGoStates[0])->m_uOpen, 2u);
}
} // namespace
