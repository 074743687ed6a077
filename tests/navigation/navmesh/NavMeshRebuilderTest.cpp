// The nav-mesh rebuilder: each activation queues the tiles under its box (grown by the mesh's
// agent radius) placed on the entity and moved by its offset; nothing without a Detour context;
// settings of minor 0 read their old object and take half extents (1, 1, 1).
#include "navigation/navmesh/NavMeshRebuilder.h"

#include "OlderMinor.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace NavMeshRebuilderTest
{
// Adds nothing to its base but a class identity of its own, which is what the exact-class test
// below turns on.
class CDerivedDetourContext : public qCDetourSceneContext
{
    Q_META_CLASS(CDerivedDetourContext, 0x7E5C33A2u)
};
} // namespace NavMeshRebuilderTest

Q_META_CLASS_REGISTER(NavMeshRebuilderTest::CDerivedDetourContext, qCDetourSceneContext, MetaClassOption_NoCopy,
                      nullptr)

namespace NavMeshRebuilderTest
{
// The mesh and its four tiles are built for each test, but the scene holds no Detour context until
// a test calls AddWorld, so the case without one can be tested as well.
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
        // The mesh belongs to this fixture and is destroyed before the inherited scene, so the
        // world has to let go of it here. Tests that never called AddWorld leave m_pContext null
        // and have nothing to undo.
        if (m_pContext)
            m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    }
    void AddWorld()
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->m_oWorld.AddNavMesh(m_oMesh);
    }
    // The position is set before the entity enters the scene. The component comes back without an
    // Activate call, which is left to the test.
    qIEntityCpnt* Spawn(const qCVec3& at)
    {
        Add(m_oSettings);
        Build(false);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        return Get<qIEntityCpnt>("Rebuilder");
    }
    // Reads through m_pContext, so it is valid only after AddWorld.
    u32 Queued() const { return m_pContext->m_oWorld.GetQueuedTiles().GetCount(); }

    // Members are destroyed in reverse order: the tiles go before the mesh they were built into,
    // and the builder goes after both.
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
    // The settings and the component they describe are two classes, each with a type id of its
    // own.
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
    // The tiles meet at 8 on both axes. At x = 7.2 the box ends at 7.7, so only the agent radius
    // can carry it over the edge. The wide box spans x from -4 to 12 and takes both tiles of its
    // row; the part off the mesh adds nothing.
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
        // Spawn adds m_oSettings again for each row, so the list left by the row before is emptied
        // first.
        m_vpSettings.Clear();
        m_oSettings.m_v3HalfExtents = row.half;
        // Written for each row, zero included; otherwise the offset of 8 would carry over into the
        // row after it.
        m_oSettings.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(row.offsetX);
        qIEntityCpnt* rebuilder = Spawn(row.at);
        rebuilder->Activate();
        EXPECT_EQ(Queued(), row.queued);
        // The offset moves the box from x = 4 to 12, out of the first tile and into the second.
        // Both give a count of 1, so the count alone cannot show the move and the box centre is
        // checked too.
        if (row.offsetX != 0.0f)
        {
            const qCBox3 box = static_cast<qCEntityCpntNavMeshRebuilder*>(rebuilder)->ComputeWorldBox();
            EXPECT_EQ(box.GetCenter()[0], row.at[0] + row.offsetX);
        }
        // A second activation before the rebuild adds nothing.
        rebuilder->Deactivate();
        rebuilder->Activate();
        EXPECT_EQ(Queued(), row.queued);
        // The queue belongs to the world and outlives the entity, so tiles left in it would be
        // counted in the next row.
        for (qCDetourMeshTile& tile : m_aTiles)
            m_pContext->m_oWorld.UnqueueTile(tile);
        m_pEntity.reset();
    }
}

TEST_F(NavMeshRebuilder, WithoutDetourContextNothingIsQueued)
{
    // With a context this spot would queue four tiles. Queued() cannot be used here because
    // m_pContext is null; the test shows that activation copes and creates no context.
    Spawn(qCVec3(8.0f, 0.0f, 8.0f))->Activate();
    EXPECT_EQ(FindDetourSceneContext(&m_oScene), nullptr);
}

TEST_F(NavMeshRebuilder, StoredSettingsReadBackAndVersionZeroTakesUnitHalfExtents)
{
    const auto fill = [](qCEntityCpntNavMeshRebuilderSettings& s) {
        // Differs from the default of 0.5 and from the 1 that version zero yields, so neither can
        // pass for a value read back.
        s.m_v3HalfExtents = qCVec3(2.0f, 3.0f, 4.0f);
        s.m_oLocator.m_sNodeName = "Lid"_qs;
        s.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(1.5f);
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntNavMeshRebuilderSettings>(fill);
    qCEntityCpntNavMeshRebuilderSettings written;
    fill(written);
    std::string text;
    {
        // Minor 0 is registered only within these braces. The current version is back before the
        // text is loaded, so the load meets older data with today's class.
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

// Only a Detour context of exactly its own class serves the rebuilder: a derived one is not asked.
TEST_F(NavMeshRebuilder, ADerivedDetourContextIsNotUsed)
{
    auto* derived = m_oScene.CreateContext<CDerivedDetourContext>();
    derived->m_oWorld.AddNavMesh(m_oMesh);
    Spawn(qCVec3(8.0f, 0.0f, 8.0f))->Activate();
    EXPECT_EQ(derived->m_oWorld.GetQueuedTiles().GetCount(), 0u);
    // This context is not in m_pContext, so TearDown would not take the mesh out of it.
    derived->m_oWorld.RemoveNavMesh(m_oMesh);
}

class CBoxRecorder : public qCImRenderer
{
public:
    // The matrix is not kept, so a recorded box shows the coordinates it was passed with, before
    // any placement.
    void DrawBox(const qCBox3& box, const qCMatrix4&, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back(box);
        m_vParams.push_back(params);
    }
    void DrawAxes(const qCMatrix4&, f32 length, f32, const qSImDrawParams&) override { m_fAxes = length; }
    std::vector<qCBox3> m_vBoxes;
    std::vector<qSImDrawParams> m_vParams;
    f32 m_fAxes = 0.0f;
};

// Drawn on its settings' flag: axes 1 long, the box in the view's colour 2 wide; the world box too
// when the view asks for it.
TEST_F(NavMeshRebuilder, DrawsItsBoxInTheViewsColour)
{
    m_oSettings.m_bDebugDraw = true;
    qIEntityCpnt* rebuilder = Spawn(qCVec3(4.0f, 0.0f, 4.0f));
    qSEntityDebugDrawParams params;
    params.m_cColor = qCColor(0.1f, 0.2f, 0.3f, 1.0f);
    CBoxRecorder plain;
    rebuilder->DebugDraw(&plain, &params);
    ASSERT_EQ(plain.m_vBoxes.size(), 1u);
    EXPECT_EQ(plain.m_fAxes, 1.0f);
    // The first box is in local space, the half extents about the origin; the entity's place at
    // (4, 0, 4) does not show in it.
    EXPECT_EQ(plain.m_vBoxes[0], qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(plain.m_vParams[0].m_oColor, qCColor(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(plain.m_vParams[0].m_fSize, 2.0f);
    params.m_abViewFlags[0] = true;
    CBoxRecorder selected;
    rebuilder->DebugDraw(&selected, &params);
    ASSERT_EQ(selected.m_vBoxes.size(), 2u);
    // The second box is in world space: 4 - 0.5 = 3.5 to 4 + 0.5 = 4.5. It lacks the agent radius
    // that is added when tiles are queued.
    EXPECT_EQ(selected.m_vBoxes[1], qCBox3(3.5f, -0.5f, 3.5f, 4.5f, 0.5f, 4.5f));
}
} // namespace NavMeshRebuilderTest
