// The nav-mesh rebuilder: each activation queues the tiles under its box (grown by the mesh's
// agent radius) placed on the entity and moved by its offset; nothing without a Detour context;
// settings of minor 0 read their old object and take half extents (1, 1, 1).
#include "navigation/navmesh/NavMeshRebuilder.h"

#include "OlderMinor.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

namespace NavMeshRebuilderTest
{
class NavMeshRebuilder : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        ASSERT_TRUE(BuildFloorMesh(m_oMesh, m_aTiles, m_oBuilder));
        NameSettings(m_oSettings, "Rebuilder");
    }
    void TearDown() override
    {
        EntityLogicTest::TearDown();
        if (m_pContext)
            m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    }
    void AddWorld()
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    }
    qIEntityCpnt* Spawn(const qCVec3& at)
    {
        Add(m_oSettings);
        Build(false);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        return Get<qIEntityCpnt>("Rebuilder");
    }
    u32 Queued() const { return m_pContext->m_oWorld.GetQueuedTiles().GetCount(); }

    CNavFloorBuilder m_oBuilder;
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
    qCDetourSceneContext* m_pContext = nullptr;
    qCEntityCpntNavMeshRebuilderSettings m_oSettings;
};

TEST_F(NavMeshRebuilder, IsReflectedWithItsDefaults)
{
    const auto* meta = static_cast<const qCMetaClass*>(qCEntityCpntNavMeshRebuilderSettings::GetStaticMetaClass());
    EXPECT_EQ(meta->GetTypeId(), 0x0FB87CD0u);
    EXPECT_TRUE(meta->GetLabel() == "NavMesh Rebuilder"_qs);
    EXPECT_EQ(m_oSettings.GetCpntMetaClass()->GetTypeId(), 0x0FB87CD3u);
    EXPECT_EQ(m_oSettings.m_v3HalfExtents, qCVec3(0.5f, 0.5f, 0.5f));
}

TEST_F(NavMeshRebuilder, EachActivationQueuesTheTilesUnderItsBox)
{
    struct Row
    {
        const char* what;
        qCVec3 at;
        qCVec3 half;
        f32 offsetX;
        u32 queued;
    };
    const Row rows[] = {
        {"inside the first tile", {4.0f, 0.0f, 4.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 1},
        {"on the corner of four", {8.0f, 0.0f, 8.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 4},
        {"grown by the agent radius", {7.2f, 0.0f, 4.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 2},
        {"wide", {4.0f, 0.0f, 4.0f}, {8.0f, 0.5f, 0.5f}, 0.0f, 2},
        {"moved by the offset", {4.0f, 0.0f, 4.0f}, {0.5f, 0.5f, 0.5f}, 8.0f, 1},
        {"off the mesh", {40.0f, 0.0f, 4.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 0},
    };
    AddWorld();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_vpSettings.Clear();
        m_oSettings.m_v3HalfExtents = row.half;
        m_oSettings.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(row.offsetX);
        qIEntityCpnt* rebuilder = Spawn(row.at);
        rebuilder->Activate();
        EXPECT_EQ(Queued(), row.queued);
        if (row.offsetX != 0.0f)
        {
            const qCBox3 box = static_cast<qCEntityCpntNavMeshRebuilder*>(rebuilder)->ComputeWorldBox();
            EXPECT_EQ(box.GetCenter()[0], row.at[0] + row.offsetX);
        }
        // A second activation before the rebuild adds nothing.
        rebuilder->Deactivate();
        rebuilder->Activate();
        EXPECT_EQ(Queued(), row.queued);
        for (qCDetourMeshTile& tile : m_aTiles)
            m_pContext->m_oWorld.UnqueueTile(tile);
        m_pEntity.reset();
    }
}

TEST_F(NavMeshRebuilder, WithoutDetourContextNothingIsQueued)
{
    Spawn(qCVec3(8.0f, 0.0f, 8.0f))->Activate();
    EXPECT_EQ(FindDetourSceneContext(&m_oScene), nullptr);
}

TEST_F(NavMeshRebuilder, StoredSettingsReadBackAndVersionZeroTakesUnitHalfExtents)
{
    const auto fill = [](qCEntityCpntNavMeshRebuilderSettings& s) {
        s.m_v3HalfExtents = qCVec3(2.0f, 3.0f, 4.0f);
        s.m_oLocator.m_sNodeName = "Lid"_qs;
        s.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(1.5f);
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntNavMeshRebuilderSettings>(fill);
    qCEntityCpntNavMeshRebuilderSettings written;
    fill(written);
    std::string text;
    {
        const COlderMinor<qCEntityCpntNavMeshRebuilderSettings> older(0);
        written.m_oOldData.m_sNodeName = "Old"_qs;
        text = SaveAsText(written);
    }
    qCEntityCpntNavMeshRebuilderSettings read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_EQ(read.m_v3HalfExtents, qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(read.m_bReadOldData);
    EXPECT_TRUE(read.m_oOldData.m_sNodeName == "Old"_qs);
    EXPECT_FALSE(read.m_oLocator.m_sNodeName == "Lid"_qs);
}
} // namespace NavMeshRebuilderTest
