// The flags find tester: its reflection and stored forms, the search on its mesh, the query cell
// it draws and the labels.
#include "navigation/navmesh/DetourFlagsFindTestGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/navigation/DetourFlags.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/maths/MathsReflection.h"
#include "meta/Variant.h"
#include "navigation/movement/WalledFloorTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/OlderMinor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DetourFlagsFindTestGoTest
{
// Keeps what a debug draw asks for instead of drawing it, so a test can check boxes, colours and
// texts afterwards. Entries are only added, in call order, so a test that draws twice takes a new
// recorder for the second draw.
class CRecorder : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams& params) override
    {
        // The matrix is dropped: these boxes are kept as given, in the coordinates of the caller.
        m_vBoxes.push_back(qCBox3(min, max));
        m_vColours.push_back(params.m_oColor);
    }
    // The cell and the search box come as box records.
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        // The box and its colour are added together, so index n in both vectors belongs to the
        // same draw.
        m_vRecords.push_back(box);
        m_vRecordColours.push_back(params.m_oColor);
    }
    void DrawText3d(const qCTString<>& text, const qCVec3&, f32, const qSImDrawParams& params) override
    {
        m_vTexts.push_back(text.CStr());
        m_vTextColours.push_back(params.m_oColor);
    }
    void DrawPolyline(const qSImPointView&, bool, const qSImDrawParams&) override { ++m_iPolys; }
    std::vector<qCBox3> m_vBoxes;
    std::vector<qCColor> m_vColours;
    std::vector<qSImBoxDesc> m_vRecords;
    std::vector<qCColor> m_vRecordColours;
    std::vector<qCColor> m_vTextColours;
    std::vector<std::string> m_vTexts;
    // Polylines are only counted; their points are not kept, so a test can tell that an outline
    // was drawn but not where.
    int m_iPolys = 0;
};

TEST(FlagsFindTestGo, ReflectedAndStoredAtEveryMinor)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(qCDetourFlagsFindTestGo::GetStaticMetaClass());
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x4CBEC1E7u);
    EXPECT_TRUE(meta->GetLabel() == "Detour flags find tester"_qs);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 2u);
    struct SMember
    {
        const char* m_pName;
        u32 m_uId;
        const char* m_pLabel;
    };
    // The rows stand in the order in which the class lists its attributes, since the loop below
    // walks both in step. A null label means that the label of that member is not compared.
    const SMember members[] = {{"m_pMeshGo", 0x00D2A18Du, "Nav. mesh"},
                               {"m_v3HalfExtent", 0x00D2A190u, "Radius"},
                               {"m_u8Flags", 0x00D2A18Fu, "Flags"},
                               {"m_bWDrawPolyWireframe", 0x00D2A18Eu, nullptr}};
    u32 i = 0;
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
    {
        // Stops before reading past the table if the class has a fifth attribute; the count after
        // the loop catches a missing one.
        ASSERT_LT(i, 4u);
        EXPECT_TRUE(attribute->GetName() == qCTStringRef<qChar>(members[i].m_pName)) << i;
        EXPECT_EQ(attribute->GetId(), members[i].m_uId) << i;
        if (members[i].m_pLabel)
        {
            EXPECT_TRUE(attribute->GetLabel() == qCTStringRef<qChar>(members[i].m_pLabel)) << i;
        }
        ++i;
    }
    EXPECT_EQ(i, 4u);
    // This id is not in the table above, so it has to be found as a property besides the four
    // listed attributes.
    EXPECT_NE(meta->FindPropertyById(0x0B9479FAu, false), nullptr);

    // The radius is kept only with every component above 0.
    qCDetourFlagsFindTestGo go;
    const auto* radius = meta->FindFieldById<qIMetaField>(0x00D2A190u, false);
    ASSERT_NE(radius, nullptr);
    // Both writes go to the same object. After (2, 0.5, 1) is kept, (2, 0, 1) must leave (0, 0,
    // 0), not the earlier value and not a vector with only Y cleared. The write still reports
    // success when the value is replaced.
    for (const qCVec3& written : {qCVec3(2.0f, 0.5f, 1.0f), qCVec3(2.0f, 0.0f, 1.0f)})
    {
        qCVariant given;
        given.Assign(written);
        ASSERT_TRUE(radius->SetValueConstrained(&go, given));
        // Only Y differs between the two inputs, so testing Y is enough to choose the expected
        // value.
        EXPECT_EQ(go.m_v3HalfExtent, written.m_fY > 0.0f ? written : qCVec3(0.0f, 0.0f, 0.0f));
    }

    ExpectByteIdenticalRoundTrips<qCDetourFlagsFindTestGo>([](qCDetourFlagsFindTestGo& tester) {
        tester.m_u8Flags = 5;
        tester.m_v3HalfExtent = qCVec3(1.0f, 2.0f, 3.0f);
        tester.m_bWDrawPolyWireframe = false;
        tester.m_pMeshGo.SetPath("level:Mesh"_qs);
    });
    // 1.0 stored one radius and no wireframe switch.
    qCDetourFlagsFindTestGo old;
    // Three different components show which one the old form keeps: X, as 2.5 comes back on every
    // axis while 7 and 9 are lost.
    old.m_v3HalfExtent = qCVec3(2.5f, 7.0f, 9.0f);
    old.m_bWDrawPolyWireframe = false;
    std::string bytes;
    {
        // The older minor applies only inside these braces, so the save is written in the old form
        // and the load below runs under the current version.
        COlderMinor<qCDetourFlagsFindTestGo> older(0);
        bytes = SaveAsBinary(old);
    }
    qCDetourFlagsFindTestGo loaded;
    ASSERT_TRUE(LoadFromBinary(loaded, bytes));
    EXPECT_EQ(loaded.m_v3HalfExtent, qCVec3(2.5f, 2.5f, 2.5f));
    // False was set before saving, so true here shows that the switch was not in the bytes and the
    // loaded object kept its own value.
    EXPECT_TRUE(loaded.m_bWDrawPolyWireframe);
}

TEST(FlagsFindTestGo, TheQueryCellIsOddWideAndClampedToTheTile)
{
    const qCBox3 tile(0.0f, -2.0f, 0.0f, 8.0f, 4.0f, 8.0f);
    struct SCase
    {
        qCVec3 m_v3Pos;
        u16 m_aLo[3];
        u16 m_aHi[3];
    };
    // Each axis is measured from the tile's minimum in cells of 0.25, then the low end goes down
    // to an even number and the high end up to an odd one. X = 1.3 gives 5.2, so 4 and 7; X = 1.6
    // gives 6.4, so 6 and 7; Y = 0 lies 2 above the bottom, so 8 and 9.
    const SCase cases[] = {
        {qCVec3(1.3f, 0.0f, 2.6f), {4, 8, 10}, {7, 9, 11}},
        {qCVec3(1.6f, 0.1f, 2.0f), {6, 8, 8}, {7, 9, 9}},
        // Outside the tile box: on its boundary.
        {qCVec3(-5.0f, 9.0f, 20.0f), {0, 24, 32}, {1, 25, 33}},
    };
    for (const SCase& c : cases)
    {
        u16 lo[3], hi[3];
        qCDetourFlagsFindTestGo::ComputeQueryCell(c.m_v3Pos, tile, 0.25f, lo, hi);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(lo[i], c.m_aLo[i]) << c.m_v3Pos.m_fX << " axis " << i;
            EXPECT_EQ(hi[i], c.m_aHi[i]) << c.m_v3Pos.m_fX << " axis " << i;
            // An even low end and an odd high end can't be equal, so even a single point spans at
            // least one cell on each axis.
            EXPECT_EQ(lo[i] % 2, 0);
            EXPECT_EQ(hi[i] % 2, 1);
        }
    }
}

// The walled floor's mesh held by a mesh object "Floor" in a scene, and a tester at (4, 0, 4).
class FlagsFindTester : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oFloor.Build(m_oScene);
        // Build has to come first, as it sets up the context used here. The mesh is in the world
        // before the level with the tester enters the scene.
        m_oFloor.m_pContext->m_oWorld.AddNavMesh(m_oFloor.m_oMesh);
        m_pGo = new qCDetourFlagsFindTestGo();
        m_pGo->SetPosition(qCVec3(4.0f, 0.0f, 4.0f));
        m_oLevel.AddGameObject(m_pGo);
        m_oScene.AddLevel(&m_oLevel, true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the tester's level leaves while the floor's mesh is still
        // there, then the floor leaves.
        m_oScene.RemoveLevel(&m_oLevel);
        m_oFloor.Leave();
    }

    // Declared first and so destroyed last, after the floor and the level that were entered in it.
    qCGameScene m_oScene;
    CWalledFloor m_oFloor;
    qCGameLevel m_oLevel;
    qCDetourFlagsFindTestGo* m_pGo = nullptr;
};

TEST_F(FlagsFindTester, FindsAPolygonWithItsFlagsAndLabelsIt)
{
    qSGoDebugDrawParams labels;
    // This request turns on the result's texts; the last draw of this test leaves it off and
    // expects none.
    labels.m_abRequests[0] = true;
    {
        // No flags searched: nothing passes; red box and "<not found>".
        CRecorder drawn;
        m_pGo->DebugDraw(&drawn, labels);
        EXPECT_FALSE(m_pGo->IsFound());
        ASSERT_EQ(drawn.m_vRecords.size(), 1u); // no mesh link: no query cell
        EXPECT_EQ(drawn.m_vRecordColours[0], qCColor(1.0f, 0.0f, 0.0f, 1.0f));
        // The position less the half extent: 4 - 1, 0 - 1 and 4 - 1, so a new tester searches 1 to
        // each side on every axis.
        EXPECT_EQ(drawn.m_vRecords[0].m_v3Min, qCVec3(3.0f, -1.0f, 3.0f));
        EXPECT_EQ(drawn.m_vRecords[0].m_fSize, 0.25f);
        EXPECT_EQ(drawn.m_vRecords[0].m_uFlag, 1u) << "not found: the second value set";
        EXPECT_EQ(drawn.m_vTexts, (std::vector<std::string>{"<not found>", "0"}));
    }
    // Bits 0 and 2, which is why the expected label below joins the names of flags 0 and 2.
    m_pGo->m_u8Flags = 0x05;
    CRecorder drawn;
    m_pGo->DebugDraw(&drawn, labels);
    ASSERT_TRUE(m_pGo->IsFound());
    EXPECT_NE(m_pGo->Ui_GetPolyRef(), 0u);
    const qCDetourFlagsMgr& manager = qCDetourFlagsMgr::GetInstance();
    const std::string names = std::string(manager.GetFlagName(0).CStr()) + " | " + manager.GetFlagName(2).CStr();
    EXPECT_EQ(drawn.m_vTexts, (std::vector<std::string>{names, std::to_string(m_pGo->Ui_GetPolyRef())}));
    // The expected colour comes from a flag set with the same bits, so the test holds whatever
    // colours the flags are given.
    qCDetourFlagSet flags;
    flags.Set(0x05);
    ASSERT_EQ(drawn.m_vRecords.size(), 1u);
    EXPECT_EQ(drawn.m_vRecordColours[0], flags.GetColour());
    EXPECT_EQ(drawn.m_vRecords[0].m_uFlag, 0u);
    EXPECT_GT(drawn.m_iPolys, 0);
    // The labels take the view's draw parameters.
    labels.m_oDrawParams.m_oColor = qCColor(0.5f, 0.25f, 1.0f, 1.0f);
    // A second, different colour: a label that took its colour from here instead of from the draw
    // parameters would fail the check below.
    labels.m_uColor = 0xFF00FF00u;
    CRecorder tinted;
    m_pGo->DebugDraw(&tinted, labels);
    ASSERT_EQ(tinted.m_vTextColours.size(), 2u);
    EXPECT_EQ(tinted.m_vTextColours[1], qCColor(0.5f, 0.25f, 1.0f, 1.0f));

    // Without labels asked, no texts; far from any mesh, not found.
    m_pGo->SetPosition(qCVec3(40.0f, 0.0f, 40.0f));
    CRecorder away;
    m_pGo->DebugDraw(&away, qSGoDebugDrawParams());
    // The draw before this one found a polygon, so each draw has to reset the result and not keep
    // the last hit.
    EXPECT_FALSE(m_pGo->IsFound());
    EXPECT_TRUE(away.m_vTexts.empty());
}

TEST_F(FlagsFindTester, WithItsMeshLinkItDrawsTheQueryCellAndItsCoordinates)
{
    // A mesh object of the level holding a mesh of its own, built like the floor.
    auto* meshGo = new qCBasicDetourNavMeshByTilesGo();
    meshGo->SetName("Floor"_qs);
    // The tiles belong to this test and not to the mesh object, so they must be taken out of its
    // grid before the test ends.
    qCDetourMeshTile tiles[4];
    CNavFloorBuilder builder;
    ASSERT_TRUE(BuildFloorMesh(meshGo->GetMesh(), tiles, builder));
    // The level leaves and enters again so that the mesh object and the link are in place when the
    // tester enters. The path's last part has to match the name given to the mesh object.
    m_oScene.RemoveLevel(&m_oLevel);
    m_oLevel.AddGameObject(meshGo);
    m_pGo->m_pMeshGo.SetPath("level:Floor"_qs);
    m_pGo->m_u8Flags = 0x3F;
    m_oScene.AddLevel(&m_oLevel, true);
    CRecorder drawn;
    m_pGo->DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_TRUE(m_pGo->IsFound());
    // The cell and the search box as records, then the polygon's vertex boxes. The tile box is the
    // last tile of the 3 x 3 scan round the point's cell, (1, 1): the point is clamped to its near
    // corner.
    ASSERT_EQ(drawn.m_vRecords.size(), 2u);
    EXPECT_GE(drawn.m_vBoxes.size(), 1u);
    const qSImBoxDesc& cell = drawn.m_vRecords[0];
    // X and Z are clamped to the tile's near corner at 8, which gives cells 0 to 1. Y = 0 gives
    // cells 8 to 9, and 9 cells of 0.25 ending at 0.25 put the tile's bottom at -2.
    EXPECT_EQ(cell.m_v3Min, qCVec3(8.0f, 0.0f, 8.0f));
    EXPECT_EQ(cell.m_v3Max, qCVec3(8.25f, 0.25f, 8.25f));
    EXPECT_EQ(cell.m_fSize, 0.25f);
    EXPECT_EQ(cell.m_uFlag, 0u);
    EXPECT_EQ(drawn.m_vRecordColours[0], qCColor(1.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_FALSE(drawn.m_vTexts.empty());
    // The text gives the high ends of the cell on X, Y and Z. It is drawn although no labels were
    // asked for, so it doesn't depend on that request.
    EXPECT_EQ(drawn.m_vTexts[0], "1 | 9 | 1");
    for (qCDetourMeshTile& tile : tiles)
        meshGo->GetMesh().UnregisterTileFromGrid(tile);
    qCOBox3 box;
    m_pGo->m_v3HalfExtent = qCVec3(1.0f, 2.0f, 3.0f);
    // The half extent stays local to the box and the position goes into the transform, so the two
    // are checked apart.
    m_pGo->GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, 4.0f));
}
} // namespace DetourFlagsFindTestGoTest
