/*
 * Pins down how the stored fields of qCGoStateStaticMesh depend on the file version. One test
 * gives the loader an older minor version together with just the records that version holds, and
 * checks which members keep their defaults. The other saves a changed state at the current
 * version, loads it into a fresh object, then tries a shortened record list that has to fail.
 */
#include "game_objects/GoStateStaticMesh.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class StaticMeshState : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(StaticMeshState, OlderVersionsHoldFewerFields)
{
    struct SCase
    {
        u16 m_uMinor;
        CRecords m_vBody;
        u32 m_uIllum;
    };
    // Minor 0 stops after one flag, so the tri-state stays Default; minor 1 adds a U record whose
    // 1 reads back as True.
    const SCase cases[] = {
        {0, {MakeRecordU('B', 0)}, qCTriBool::Default},
        {1, {MakeRecordU('B', 0), MakeRecordU('U', 1)}, qCTriBool::True},
    };
    for (const SCase& c : cases)
    {
        CRecords records{MakeRecordU('N', 0)};
        records.insert(records.end(), c.m_vBody.begin(), c.m_vBody.end());
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCGoStateStaticMesh::kTypeId] = {1, c.m_uMinor};
        qCGoStateStaticMesh state;
        ASSERT_TRUE(loader.SerializeRoot(&state, "Root")) << c.m_uMinor;
        EXPECT_FALSE(state.m_bVisible) << c.m_uMinor;
        EXPECT_EQ(state.m_bSelfIllumActivated.m_uState, c.m_uIllum) << c.m_uMinor;
        EXPECT_FALSE(state.m_bSaveRuntimePosition) << c.m_uMinor;
    }
}

TEST_F(StaticMeshState, CurrentVersionRoundTripsAndFailsWhenCut)
{
    qCGoStateStaticMesh state;
    state.m_bSelfIllumActivated = qCTriBool(qCTriBool::False);
    state.m_bSaveRuntimeOrientation = true;
    state.m_qRuntimeOrientation = qCQuaternion(0.0f, 0.0f, 1.0f, 0.0f);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&state, "Root"));
    qCGoStateStaticMesh back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.m_bSelfIllumActivated.m_uState, u32(qCTriBool::False));
    EXPECT_TRUE(back.m_bSaveRuntimeOrientation);
    EXPECT_EQ(back.m_qRuntimeOrientation.m_fZ, 1.0f);

    // With the last record gone the load runs out of data, and that has to be reported as a
    // failure instead of passing with a default.
    CRecords cut(records.begin(), records.end() - 1);
    CRecordingLoader cutLoader(cut);
    qCGoStateStaticMesh partial;
    EXPECT_FALSE(cutLoader.SerializeRoot(&partial, "Root"));
}
} // namespace
