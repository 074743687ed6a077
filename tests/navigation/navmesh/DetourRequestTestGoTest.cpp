// The request test object: its path round the wall of the walled floor, the walk and its loop, the
// check that recomputes, the cases without a usable mesh, its drawing and its stored forms.
#include "navigation/navmesh/DetourRequestTestGo.h"

#include "game_framework/GameLevel.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "navigation/movement/WalledFloorTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DetourRequestTestGoTest
{
class CRecorder : public qCImRenderer
{
public:
    struct SArrow
    {
        qCVec3 m_v3From, m_v3To;
        qCColor m_oColour;
    };
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32, const qSImDrawParams& params) override
    {
        m_vArrows.push_back({from, to, params.m_oColor});
    }
    void DrawText3d(const qCTString<>& text, const qCVec3&, f32, const qSImDrawParams&) override
    {
        m_vTexts.push_back(text.CStr());
    }
    void DrawPolyline(const qSImPointView&, bool, const qSImDrawParams& params) override
    {
        ++m_iLines;
        m_oLineTransform = params.m_m4Transform;
    }
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back(box);
        m_vBoxColours.push_back(params.m_oColor);
    }
    std::vector<SArrow> m_vArrows;
    std::vector<qSImBoxDesc> m_vBoxes;
    std::vector<qCColor> m_vBoxColours;
    qCMatrix4 m_oLineTransform;
    std::vector<std::string> m_vTexts;
    int m_iLines = 0;
};

qSTime Frame(f32 seconds)
{
    qSTime time;
    time.Advance(seconds);
    return time;
}

// The walled floor in a scene's world and a test object from (4, 0, 4) to (12, 0, 4), on the
// other side of the wall.
class RequestTestGo : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oFloor.Build(m_oScene);
        m_oFloor.m_pContext->m_oWorld.AddNavMesh(m_oFloor.m_oMesh);
        m_pGo = new qCDetourRequestTestGo();
        m_pGo->SetStartPosition(qCVec3(4.0f, 0.0f, 4.0f));
        m_pGo->SetEndPosition(qCVec3(12.0f, 0.0f, 4.0f));
        m_pGo->m_fWalkSpeed = 2.0f;
        m_oLevel.AddGameObject(m_pGo);
    }
    void TearDown() override
    {
        m_oScene.RemoveLevel(&m_oLevel);
        m_oFloor.Leave();
    }
    void Enter() { m_oScene.AddLevel(&m_oLevel, true); }

    qCGameScene m_oScene;
    CWalledFloor m_oFloor;
    qCGameLevel m_oLevel;
    qCDetourRequestTestGo* m_pGo = nullptr;
};

TEST_F(RequestTestGo, ReflectedWithItsScriptRefresh)
{
    const auto* meta = static_cast<const qCMetaClass*>(qCDetourRequestTestGo::GetStaticMetaClass());
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x4CBEC1D3u);
    EXPECT_EQ(meta->GetBaseClass(), qCPosRotGo::GetStaticMetaClass());
    EXPECT_TRUE(meta->GetLabel() == "Detour Request test"_qs);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 9u);
    qCTVector<qIMetaMethod*> methods;
    meta->CollectMethods(methods, false);
    ASSERT_EQ(methods.GetCount(), 1u);
    EXPECT_TRUE(methods[0]->GetName() == "Sc_Refresh"_qs);
    EXPECT_EQ(methods[0]->GetId(), 0x00534246u);
    qCDetourRequestTestGo fresh;
    EXPECT_EQ(fresh.GetStartPosition(), qCVec3(-4.85f, 1.2f, -0.05f));
    EXPECT_EQ(fresh.GetEndPosition(), qCVec3(-0.9f, 1.2f, 3.8f));
    EXPECT_EQ(fresh.GetWalker(), fresh.GetStartPosition());
    EXPECT_EQ(fresh.m_oIncludeFlags.m_u8Flags, 63u);
}

TEST_F(RequestTestGo, FindsThePathRoundTheWallAndWalksItInALoop)
{
    Enter();
    const qCDetourRequest& request = m_pGo->GetRequest();
    ASSERT_EQ(request.GetStatus(), qSDetourRequestStatus::PathFound);
    ASSERT_GE(request.GetPointCount(), 3u);
    for (u32 i = 1; i + 1 < request.GetPointCount(); ++i)
        EXPECT_GT(request.GetPoint(i).m_fZ, 11.9f) << i; // round the wall's far end
    const f32 length = request.GetPathLength();

    m_pGo->Execute(Frame(1.0f));
    EXPECT_FLOAT_EQ(m_pGo->GetWalkedDistance(), 2.0f);
    EXPECT_GT(m_pGo->GetWalker().m_fZ, 4.5f); // on the first leg, towards the gap
    // The check matched: the walk goes on.
    m_pGo->Execute(Frame(1.0f));
    EXPECT_FLOAT_EQ(m_pGo->GetWalkedDistance(), 4.0f);
    // Past the end the walker starts again at the path's start.
    m_pGo->Execute(Frame(length / 2.0f));
    EXPECT_EQ(m_pGo->GetWalkedDistance(), 0.0f);
    EXPECT_LT(m_pGo->GetWalker().GetDistance(request.GetFirstPoint()), 0.01f);

    m_pGo->Sc_Refresh();
    EXPECT_EQ(m_pGo->GetWalkedDistance(), 0.0f);
}

TEST_F(RequestTestGo, TheCheckRecomputesFromTheWalker)
{
    Enter();
    m_pGo->Execute(Frame(1.0f));
    const qCVec3 walker = m_pGo->GetWalker();
    // From now on every computation starts at the walker: the check's path no longer matches the
    // walked one at the walked distance, and the path is computed again from there.
    m_pGo->m_bStartFromWalker = true;
    m_pGo->Execute(Frame(0.0f));
    EXPECT_EQ(m_pGo->GetWalkedDistance(), 0.0f);
    EXPECT_LT(m_pGo->GetRequest().GetFirstPoint().GetDistance(walker), 0.3f);
}

TEST_F(RequestTestGo, WithoutAReadyMeshTheRequestWaitsUnavailable)
{
    m_oFloor.m_oMesh.m_bGridReady = false;
    Enter();
    EXPECT_EQ(m_pGo->GetRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);
    CRecorder drawn;
    m_pGo->DebugDraw(&drawn, qSGoDebugDrawParams());
    // The walker's arrow, then the red start-to-end arrow of a request without points.
    ASSERT_EQ(drawn.m_vArrows.size(), 2u);
    EXPECT_EQ(drawn.m_vArrows[1].m_v3From, qCVec3(4.0f, 0.0f, 4.0f));
    EXPECT_EQ(drawn.m_vArrows[1].m_oColour, qSDetourRequestStatus::GetColour(qSDetourRequestStatus::NotAvailable));
    const qCVec3 walker = m_pGo->GetWalker();
    m_pGo->Execute(Frame(1.0f));
    EXPECT_EQ(m_pGo->GetWalker(), walker);
    EXPECT_EQ(m_pGo->GetRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);

    // Once the grid is ready the check finds a path the walk does not have: it refreshes.
    m_oFloor.m_oMesh.m_bGridReady = true;
    m_pGo->Execute(Frame(1.0f));
    EXPECT_EQ(m_pGo->GetRequest().GetStatus(), qSDetourRequestStatus::PathFound);

    // No mesh under the start at all.
    m_pGo->SetStartPosition(qCVec3(40.0f, 0.0f, 40.0f));
    EXPECT_EQ(m_pGo->GetRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);
}

TEST_F(RequestTestGo, PointsFollowTheHandleAndExtentsStayPositive)
{
    m_pGo->SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pGo->GetStartPosition(), qCVec3(5.0f, 0.0f, 4.0f));
    EXPECT_EQ(m_pGo->GetEndPosition(), qCVec3(13.0f, 0.0f, 4.0f));
    EXPECT_EQ(m_pGo->GetPosition(), qCVec3(1.0f, 0.0f, 0.0f));
    m_pGo->SwapStartAndEnd();
    EXPECT_EQ(m_pGo->GetStartPosition(), qCVec3(13.0f, 0.0f, 4.0f));
    m_pGo->SetStartHalfExtents(qCVec3(2.0f, -1.0f, 2.0f));
    EXPECT_EQ(m_pGo->GetStartHalfExtents(), qCVec3(1.0f, 1.0f, 1.0f));
    m_pGo->SetEndHalfExtents(qCVec3(0.0f, 3.0f, 0.5f));
    EXPECT_EQ(m_pGo->GetEndHalfExtents(), qCVec3(0.0f, 3.0f, 0.5f));
}

TEST_F(RequestTestGo, DrawsStatusNamesAndPolygonInfo)
{
    Enter();
    m_pGo->m_bDrawStatusTexts = true;
    m_pGo->m_bShowStartPolyInfo = true;
    m_pGo->m_bShowEndPolyInfo = true;
    CRecorder drawn;
    m_pGo->DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.m_vTexts.size(), 9u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drawn.m_vTexts[i], "PathFound");
    EXPECT_EQ(drawn.m_vTexts[3], std::to_string(m_pGo->GetRequest().GetPolys()[0]));
    EXPECT_EQ(drawn.m_vTexts[4].rfind("Tile Index: ", 0), 0u);
    EXPECT_EQ(drawn.m_vTexts[5].rfind("Poly Index in tile : ", 0), 0u);
    EXPECT_EQ(drawn.m_iLines, 1); // the path
    EXPECT_EQ(drawn.m_vArrows.size(), 1u); // the walker's only: the path is drawn instead

    // The path takes the view's draw parameters; the search boxes are box records of size 0.25
    // without corner marks.
    qSGoDebugDrawParams view;
    view.m_oDrawParams.m_m4Transform.m_af[3][1] = 5.0f;
    CRecorder placed;
    m_pGo->DebugDraw(&placed, view);
    EXPECT_EQ(placed.m_oLineTransform.m_af[3][1], 5.0f);
    ASSERT_EQ(placed.m_vBoxes.size(), 2u);
    EXPECT_EQ(placed.m_vBoxes[0].m_v3Min, qCVec3(3.0f, -1.0f, 3.0f));
    EXPECT_EQ(placed.m_vBoxes[1].m_v3Max, qCVec3(13.0f, 1.0f, 5.0f));
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(placed.m_vBoxes[i].m_fSize, 0.25f);
        EXPECT_EQ(placed.m_vBoxes[i].m_uFlag, 0u);
        EXPECT_EQ(placed.m_vBoxColours[i], qCColor(1.0f, 1.0f, 0.0f, 1.0f));
    }
}

TEST_F(RequestTestGo, StoredFormsOfEveryMinor)
{
    ExpectByteIdenticalRoundTrips<qCDetourRequestTestGo>([](qCDetourRequestTestGo& go) {
        go.m_bDrawStatusTexts = true;
        go.m_bResample = true;
        go.m_afAreaCosts[4] = 3.0f;
        go.m_oExcludeFlags.Set(4);
        go.m_fWalkSpeed = 1.5f;
        go.m_pMeshGo.SetPath("level:Mesh"_qs);
    });
    // Data of 1.0: only the points, speed, walker, the boxes switch and the mesh pointer.
    qCDetourRequestTestGo old;
    old.m_bDrawSearchBoxes = false;
    old.m_bDrawStatusTexts = true;
    old.m_afAreaCosts[0] = 5.0f;
    old.SetStartHalfExtents(qCVec3(3.0f, 3.0f, 3.0f));
    std::string bytes;
    {
        COlderMinor<qCDetourRequestTestGo> older(0);
        bytes = SaveAsBinary(old);
    }
    qCDetourRequestTestGo loaded;
    ASSERT_TRUE(LoadFromBinary(loaded, bytes));
    EXPECT_FALSE(loaded.m_bDrawSearchBoxes);
    EXPECT_FALSE(loaded.m_bDrawStatusTexts);
    EXPECT_EQ(loaded.m_afAreaCosts[0], 1.0f);
    EXPECT_EQ(loaded.GetStartHalfExtents(), qCVec3(1.0f, 1.0f, 1.0f));
}
} // namespace DetourRequestTestGoTest
