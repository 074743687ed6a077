// The line-of-sight component: the visible polygon with no occluder, behind a wall, with shared,
// far and viewer corners, the event mode's recomputes and the every-frame mode, and the stored
// forms.
#include "navigation/los/LineOfSight.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/LosSceneContext.h"
#include "meta/RegisteredClassTestSupport.h"
#include "navigation/los/LosOccluder.h"
#include "partitioning/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
class LineOfSightCpnt : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pLos = m_oScene.CreateContext<qCLosSceneContext>();
        NameSettings(m_oSight, "Sight");
    }
    void TearDown() override
    {
        m_vpOccluders.clear();
        EntityLogicTest::TearDown();
    }
    // The watcher at the origin with radius r.
    qCEntityCpntLineOfSight* Watch(f32 r)
    {
        m_oSight.m_oRadius.m_oDefault.SetFloat(r);
        Add(m_oSight);
        Build();
        auto* sight = Get<qCEntityCpntLineOfSight>("Sight");
        sight->Activate();
        return sight;
    }
    // An active occluder entity from settings made here, at a ground point.
    qCEntity* Occluder(const qCVec2& at, qCEntityCpntLosOccluderSettings* settings)
    {
        m_vpOccluderSettings.emplace_back(settings);
        NameSettings(*settings, "Wall");
        settings->BuildShape();
        auto entity = std::make_unique<qCEntity>(&m_oScene);
        entity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(settings);
        entity->Build(list);
        entity->SetPositionRaw(qCVec3(at.m_fX, 0.0f, at.m_fY), "");
        entity->EnterScene();
        entity->FindCpnt(qCEntityCpntLosOccluder::s_pMetaClass)->Activate();
        m_vpOccluders.push_back(std::move(entity));
        return m_vpOccluders.back().get();
    }
    qCEntity* Box(const qCVec2& at, const qCVec2& size)
    {
        auto* settings = new qCEntityCpntLosOccluderSettings();
        settings->m_eShape = qSLosOccluderShape::Rectangle;
        settings->m_v2RectangleSize = size;
        return Occluder(at, settings);
    }
    qCEntity* Line(const qCVec2& a, const qCVec2& b)
    {
        auto* settings = new qCEntityCpntLosOccluderSettings();
        settings->m_eShape = qSLosOccluderShape::FreeShape;
        settings->m_bClosed = false;
        settings->m_vPoints.Append(a);
        settings->m_vPoints.Append(b);
        return Occluder(qCVec2(0.0f, 0.0f), settings);
    }
    static bool Has(const qCTVector<qCVec2>& points, f32 x, f32 z, f32 tolerance = 1e-4f)
    {
        for (const qCVec2& p : points)
            if (std::fabs(p.m_fX - x) < tolerance && std::fabs(p.m_fY - z) < tolerance)
                return true;
        return false;
    }
    static void ExpectSortedByDecreasingAngle(const qCTVector<qCVec2>& points)
    {
        for (u32 i = 1; i < points.GetCount(); ++i)
            EXPECT_GE(std::atan2(points[i - 1].m_fY, points[i - 1].m_fX), std::atan2(points[i].m_fY, points[i].m_fX))
                << i;
    }

    qCLosSceneContext* m_pLos = nullptr;
    qCEntityCpntLineOfSightSettings m_oSight;
    std::vector<std::unique_ptr<qCEntityCpntLosOccluderSettings>> m_vpOccluderSettings;
    std::vector<std::unique_ptr<qCEntity>> m_vpOccluders;
};
} // namespace

// Nothing in range: the four frame corners, by decreasing angle, and a fan of four triangles
// around a centre vertex, built although the material is empty.
TEST_F(LineOfSightCpnt, NoOccluderGivesTheWholeSquare)
{
    Box(qCVec2(30.0f, 0.0f), qCVec2(2.0f, 2.0f)); // farther than r from the point
    const qCEntityCpntLineOfSight* sight = Watch(5.0f);
    const qCTVector<qCVec2>& polygon = sight->GetVisiblePolygon();
    ASSERT_EQ(polygon.GetCount(), 4u);
    const f32 expected[4][2] = {{-5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, -5.0f}, {-5.0f, -5.0f}};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(polygon[i].m_fX, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(polygon[i].m_fY, expected[i][1], 1e-4f) << i;
    }
    EXPECT_EQ(sight->GetOccluders().GetCount(), 0u);
    const qSTriangleMesh* mesh = sight->GetMesh().GetTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_vVertices.GetCount(), 5u);
    EXPECT_EQ(mesh->m_vTriangles.GetCount(), 4u);
    EXPECT_TRUE(sight->GetMesh().GetNode()->IsEnabled());
}

// A wall 4 wide at z = 5: its near corners are seen (the corner and the free side ray's end), its
// far corners are hidden behind its face (one point on the central ray, at the face).
TEST_F(LineOfSightCpnt, WallCornersSeenAndHidden)
{
    Box(qCVec2(0.0f, 5.0f), qCVec2(4.0f, 0.2f));
    for (const bool quadTree : {false, true})
    {
        SCOPED_TRACE(quadTree ? "quad-tree rays" : "collected occluders");
        m_vpSettings.Clear();
        m_pEntity.reset();
        m_oSight.m_bQuadTreeRays = quadTree;
        const qCEntityCpntLineOfSight* sight = Watch(10.0f);
        const qCTVector<qCVec2>& polygon = sight->GetVisiblePolygon();
        EXPECT_EQ(sight->GetCorners().GetCount(), 4u);
        ASSERT_EQ(polygon.GetCount(), 2u + 2u + 1u + 1u + 4u);
        EXPECT_TRUE(Has(polygon, 2.0f, 4.9f));
        EXPECT_TRUE(Has(polygon, -2.0f, 4.9f));
        EXPECT_FALSE(Has(polygon, 2.0f, 5.1f, 1e-2f));
        // The far corner's direction stops at the near face.
        const f32 hiddenX = 2.0f * 4.9f / 5.1f;
        EXPECT_TRUE(Has(polygon, hiddenX, 4.9f, 1e-3f));
        EXPECT_TRUE(Has(polygon, 10.0f, 10.0f));
        // Nothing straight ahead reaches past the wall.
        for (const qCVec2& p : polygon)
        {
            if (std::fabs(p.m_fX) < 1.9f && p.m_fY > 0.0f)
            {
                EXPECT_LE(p.m_fY, 4.9f + 1e-3f) << p.m_fX;
            }
        }
        ExpectSortedByDecreasingAngle(polygon);
    }
}

// Two boxes sharing two corners: merged they are cast once, unmerged twice. A corner at the
// viewing point adds nothing; a corner past r·√2 keeps its own distance.
TEST_F(LineOfSightCpnt, SharedViewerAndFarCorners)
{
    Box(qCVec2(0.0f, 5.0f), qCVec2(2.0f, 2.0f));
    Box(qCVec2(2.0f, 5.0f), qCVec2(2.0f, 2.0f));
    for (const bool merge : {true, false})
    {
        m_vpSettings.Clear();
        m_pEntity.reset();
        m_oSight.m_bMergeCorners = merge;
        const qCEntityCpntLineOfSight* sight = Watch(10.0f);
        EXPECT_EQ(sight->GetCorners().GetCount(), merge ? 6u : 8u);
        u32 shared = 0;
        for (const qCVec2& p : sight->GetVisiblePolygon())
            shared += std::fabs(p.m_fX - 1.0f) < 1e-5f && std::fabs(p.m_fY - 4.0f) < 1e-5f ? 1u : 0u;
        EXPECT_EQ(shared, merge ? 1u : 2u);
    }
    m_vpOccluders.clear();

    // A line from the viewing point along +x: its first corner is skipped.
    Line(qCVec2(0.0f, 0.0f), qCVec2(6.0f, 0.0f));
    m_vpSettings.Clear();
    m_pEntity.reset();
    const qCEntityCpntLineOfSight* sight = Watch(5.0f);
    EXPECT_EQ(sight->GetCorners().GetCount(), 2u);
    EXPECT_EQ(sight->GetVisiblePolygon().GetCount(), 1u + 4u);
    for (const qCVec2& p : sight->GetVisiblePolygon())
        EXPECT_TRUE(std::isfinite(p.m_fX) && std::isfinite(p.m_fY));
    m_vpOccluders.clear();

    // A long thin wall beside the point: its ends are 10 away, beyond r·√2 = 2.83.
    Box(qCVec2(1.5f, 0.0f), qCVec2(0.2f, 20.0f));
    m_vpSettings.Clear();
    m_pEntity.reset();
    sight = Watch(2.0f);
    EXPECT_TRUE(Has(sight->GetVisiblePolygon(), 1.4f, 10.0f, 1e-3f));
    EXPECT_TRUE(Has(sight->GetVisiblePolygon(), 1.4f, -10.0f, 1e-3f));
}

// Event mode: an occluder coming or going recomputes only when its box is within r; a move alone
// changes nothing until the next recompute (a teleport). Every-frame mode recomputes each frame.
TEST_F(LineOfSightCpnt, EventAndEveryFrameRecomputes)
{
    qCEntityCpntLineOfSight* sight = Watch(5.0f);
    const u32 start = sight->GetUpdateCount();
    qCEntity* far = Box(qCVec2(20.0f, 0.0f), qCVec2(2.0f, 2.0f));
    EXPECT_EQ(sight->GetUpdateCount(), start);
    qCEntity* near = Box(qCVec2(0.0f, 3.0f), qCVec2(2.0f, 0.2f));
    EXPECT_EQ(sight->GetUpdateCount(), start + 1);
    EXPECT_EQ(sight->GetVisiblePolygon().GetCount(), 10u);
    near->SetPosition(qCVec3(30.0f, 0.0f, 0.0f), "");
    EXPECT_EQ(sight->GetUpdateCount(), start + 1);
    EXPECT_EQ(sight->GetVisiblePolygon().GetCount(), 10u); // the old area stays
    m_pEntity->Teleport(qCVec3(0.0f, 0.0f, 0.0f), qCQuaternion());
    EXPECT_EQ(sight->GetUpdateCount(), start + 2);
    EXPECT_EQ(sight->GetVisiblePolygon().GetCount(), 4u);
    (void)far;
    m_oHost.RunPhase(EntityPhase_Last, 0.1f);
    EXPECT_EQ(sight->GetUpdateCount(), start + 2);
    sight->Deactivate();
    EXPECT_FALSE(sight->GetMesh().GetNode()->IsEnabled());
    Box(qCVec2(0.0f, 2.0f), qCVec2(1.0f, 1.0f)); // no longer listening
    EXPECT_EQ(sight->GetUpdateCount(), start + 2);

    m_vpSettings.Clear();
    m_pEntity.reset();
    m_oSight.m_bUpdateEveryFrame = true;
    sight = Watch(5.0f);
    const u32 before = sight->GetUpdateCount();
    m_oHost.RunPhase(EntityPhase_Last, 0.1f);
    m_oHost.RunPhase(EntityPhase_Last, 0.1f);
    EXPECT_EQ(sight->GetUpdateCount(), before + 2);
    sight->Deactivate();
    m_oHost.RunPhase(EntityPhase_Last, 0.1f);
    EXPECT_EQ(sight->GetUpdateCount(), before + 2);
}

TEST(LineOfSightSettings, StoredFormsPerMinorVersion)
{
    EnsureMetaStarted();
    const qSExpectedClass rows[] = {
        {"qCEntityCpntLineOfSightSettings", 0x0FB7207Du, "qIEntityCpntSettings", {1, 8}, "Line of sight"},
        {"qCEntityCpntLineOfSight", 0x0FB7207Fu, "qIEntityCpnt", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntLineOfSightSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= qCEntityCpntLineOfSightSettings::kVersionMinor; ++minor)
    {
        qCEntityCpntLineOfSightSettings written;
        written.m_bQuadTreeRays = true;
        written.m_bBoxPreTest = false;
        written.m_bMergeCorners = false;
        written.m_bUpdateEveryFrame = true;
        written.m_fSideRayAngle = 0.25f;
        written.m_oRadius.m_oDefault.SetFloat(3.0f);
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, qCEntityCpntLineOfSightSettings::kVersionMinor);
        qCEntityCpntLineOfSightSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor << text;
        EXPECT_EQ(read.m_bQuadTreeRays, minor >= 3) << minor;
        EXPECT_EQ(read.m_bBoxPreTest, minor < 8) << minor;
        EXPECT_EQ(read.m_bMergeCorners, minor < 8) << minor;
        EXPECT_EQ(read.m_bUpdateEveryFrame, minor >= 4) << minor;
        EXPECT_EQ(read.m_fSideRayAngle, minor >= 1 ? 0.25f : 0.0001f) << minor;
        EXPECT_EQ(read.m_oRadius.m_oDefault.GetFloat(), minor >= 5 ? 3.0f : 10.0f) << minor;
    }
}
