// Culling a spatial partition: the frustum culler's visit against a brute-force count, and the
// occlusion culler's volumes, scores and limits.
#include "render/pipeline/culling/OcclusionCuller.h"

#include "render/RenderSettings.h"

#include "game_objects/DebugDrawTestSupport.h"
#include "maths/Frustum.h"
#include "maths/PartitioningInterfaces.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "kernel/system/LogTestSupport.h"
#include "render/ViewUtils.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A camera at the origin looking down -Z: view, frustum and view direction (third view row).
struct SView
{
    qCMatrix4 m_mView;
    qSFrustumPlaneList m_oFrustum;
    qCVec3 m_vEye{0.0f, 0.0f, 0.0f};

    // The order is fixed: the planes come from the product of projection and view, so the view
    // must be set first. Taken from that product, the planes are in world space, like the boxes
    // tested against them.
    explicit SView(const qCVec3& eye = qCVec3(0.0f, 0.0f, 0.0f), const qCVec3& target = qCVec3(0.0f, 0.0f, -1.0f))
        : m_vEye(eye)
    {
        SetLookAt(m_mView, eye, target, qCVec3(0.0f, 1.0f, 0.0f));
        qCMatrix4 projection, viewProjection;
        projection.SetPerspective(1.2f, 1.0f, 0.5f, 500.0f);
        viewProjection.SetProduct(projection, m_mView);
        ExtractFrustumPlanes(m_oFrustum.m_av4Storage, viewProjection);
    }
    // The near and far distances repeat those of the projection above, 0.5 and 500, and the two
    // places must be changed together.
    void Prepare(qIRenderCuller& culler) const { culler.Prepare(m_mView, m_oFrustum, m_vEye, 0.5f, 500.0f, false); }
};

// A quad occluder facing +Z at z, spanning [-h, h] on x and y.
void MakeQuad(qSRenderOccluder& occluder, f32 z, f32 h, u32 shape = RenderOccluderShape_Quad)
{
    occluder.m_eShape = shape;
    occluder.m_fQuadHalfWidth = h;
    occluder.m_fQuadTop = h;
    occluder.m_fQuadBottom = -h;
    occluder.m_mTransform = qCMatrix4::Identity;
    occluder.m_mTransform.SetTranslation(qCVec3(0.0f, 0.0f, z));
    // The world box is stored apart from the transform and does not follow it. A test that moves
    // an occluder has to set both, or the culler would work with two different places.
    occluder.m_oWorldBox = qCBox3(-h, -h, z - 0.01f, h, h, z + 0.01f);
}

// Supplies a list that the test fills by hand. There is no partition to visit here, so the tests
// call Prepare and then ask about single boxes, spheres or cones.
class CListCuller : public qIOccludersRenderCuller
{
public:
    const qSRenderOccluderList* GetOccluderList() const override { return &m_oList; }
    bool VisitVisible(qIPartitioning*, qIPartitioningTraverser*, qSPartitioningVisitor*) override { return false; }
    qSRenderOccluderList m_oList;
};

// A cube around c, with h as half its edge.
qCBox3 Box(const qCVec3& c, f32 h)
{
    return qCBox3(c.m_fX - h, c.m_fY - h, c.m_fZ - h, c.m_fX + h, c.m_fY + h, c.m_fZ + h);
}
} // namespace

TEST(PartitionCulling, OctreeVisitMatchesBruteForceAndAnOccluderHidesABox)
{
    qCBasicOctree tree;
    // Centres reach 150 and half sizes 3.5, so every box fits within these bounds.
    tree.SetBounds(qCBox3(-200, -200, -200, 200, 200, 200));
    qIPartitioningTraverser* traverser = tree.CreateTraverser();
    std::vector<qCBox3> boxes;
    // A small generator with a fixed seed gives the same number sequence on each run. The state
    // wraps at 32 bits, and the 15 bits used give a value from 0 to 1 inclusive.
    u32 state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return f32((state >> 16) & 0x7FFF) / 32767.0f;
    };
    for (u32 i = 0; i < 1000; ++i)
    {
        const qCVec3 c(next() * 300.0f - 150.0f, next() * 300.0f - 150.0f, next() * 300.0f - 150.0f);
        boxes.push_back(Box(c, 0.5f + next() * 3.0f));
        qIPartitioningAgent* agent = tree.CreateAgent();
        // Numbering starts at 1, so no agent carries a null user pointer.
        agent->m_pUser = reinterpret_cast<void*>(uintptr_t(i + 1));
        agent->SetBox(boxes.back());
        tree.AddAgent(agent);
    }
    // The agents were only added so far. The tree is updated before it is visited.
    tree.Update();
    const SView view;
    qCFrustumRenderCuller culler;
    view.Prepare(culler);
    // The reference count asks the same culler about each box in turn, so any difference from the
    // visit comes from the tree skipping or repeating agents.
    u32 expected = 0;
    for (const qCBox3& box : boxes)
        expected += culler.IsBoxCulled(box) ? 0 : 1;
    std::vector<u32> seen;
    qSPartitioningVisitor visitor;
    visitor.m_pContext = &seen;
    // The callback is a plain function pointer and cannot capture, so the result list travels
    // through m_pContext.
    visitor.m_pfnCallback = [](void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent) {
        static_cast<std::vector<u32>*>(context)->push_back(u32(uintptr_t(agent->m_pUser)));
    };
    ASSERT_TRUE(culler.VisitVisible(&tree, traverser, &visitor));
    // These two limits keep the comparison meaningful: a view that saw nearly nothing or
    // everything would match even with a broken visit.
    EXPECT_GT(expected, 10u);
    EXPECT_LT(expected, 1000u);
    EXPECT_EQ(seen.size(), expected);
    // Filed with the results: the count a change of the octree or the box test would move.
    ::testing::Test::RecordProperty("BruteForceVisible", int(expected));

    // A quad occluder in front of one box hides it, and the box beside it stays.
    CListCuller occlusion;
    qSRenderOccluder quad;
    MakeQuad(quad, -10.0f, 2.0f);
    occlusion.m_oList.Link(quad);
    view.Prepare(occlusion);
    // Volumes are built in Prepare from the linked occluders, so linking has to come first.
    ASSERT_EQ(occlusion.GetVolumes().size(), 1u);
    // Seen from the origin, a quad of half size 2 at distance 10 hides x and y up to 8 at distance
    // 40. The box reaching to 1 is inside, the one centred at 20 is not.
    EXPECT_TRUE(occlusion.IsBoxCulled(Box(qCVec3(0, 0, -40), 1.0f)));
    EXPECT_FALSE(occlusion.IsBoxCulled(Box(qCVec3(20, 0, -40), 1.0f)));
    EXPECT_FALSE(occlusion.IsBoxCulled(Box(qCVec3(0, 0, -5), 1.0f))) << "in front of the occluder";
    EXPECT_TRUE(occlusion.IsSphereCulled(qCVec3(0, 0, -40), 1.0f));
    // The centre is hidden but the radius 30 goes far beyond the hidden half width of 8, so the
    // sphere must stay.
    EXPECT_FALSE(occlusion.IsSphereCulled(qCVec3(0, 0, -40), 30.0f));
    EXPECT_TRUE(occlusion.IsConeCulled(qCVec3(0, 0, -40), qCVec3(0, 0, -1), 5.0f, 0.1f));

    // Destroying an agent shortens the list, so the first one is taken again each time. Stepping
    // through by index would skip agents.
    while (tree.GetAgentCount())
        tree.DestroyAgent(tree.GetAllAgents()[0]);
    // The traverser belongs to the tree and is destroyed through it, while the tree still exists.
    tree.DestroyTraverser(traverser);
}

TEST(OcclusionCuller, ShapesFlagsAndWindows)
{
    const SView view;
    const qCBox3 behind = Box(qCVec3(0, 0, -40), 0.5f);
    // An occluder takes part if the culler does not need the camera flag or if the occluder has it
    // set. The two "flag off" rows differ only in what the culler needs.
    struct SCase
    {
        const char* m_pWhat;
        u32 m_uShape;
        bool m_bCameraFlag;
        bool m_bNeedsCamera;
        bool m_bCulls;
    } cases[] = {
        {"quad", RenderOccluderShape_Quad, true, true, true},
        {"cylinder", RenderOccluderShape_Cylinder, true, true, true},
        {"plane with window never occludes", RenderOccluderShape_PlaneWithWindow, true, true, false},
        {"camera flag off, camera culler", RenderOccluderShape_Quad, false, true, false},
        {"camera flag off, own culler", RenderOccluderShape_Quad, false, false, true},
        // The box is seen through the window.
        {"quad with window", RenderOccluderShape_QuadWithWindow, true, true, false},
    };
    for (const SCase& c : cases)
    {
        // The culler is declared before the occluder, so the occluder is destroyed first and takes
        // itself out of a list that still exists.
        CListCuller culler;
        culler.SetNeedsCameraFlag(c.m_bNeedsCamera);
        qSRenderOccluder occluder;
        MakeQuad(occluder, -10.0f, 2.0f, c.m_uShape);
        // The cylinder's measures are filled for every row, so only the shape changes between
        // them. Radius 2 and height -2 to 2 give it the same outline as the quad.
        occluder.m_fCylinderRadius = 2.0f;
        occluder.m_fCylinderTop = 2.0f;
        occluder.m_fCylinderBottom = -2.0f;
        occluder.m_bOccludesCamera = c.m_bCameraFlag;
        culler.m_oList.Link(occluder);
        view.Prepare(culler);
        EXPECT_EQ(culler.IsBoxCulled(behind), c.m_bCulls) << c.m_pWhat;
    }
    // A window of no size builds no window planes: the quad with window culls nothing.
    CListCuller culler;
    qSRenderOccluder occluder;
    MakeQuad(occluder, -10.0f, 2.0f, RenderOccluderShape_QuadWithWindow);
    occluder.m_fWindowLeft = occluder.m_fWindowRight = occluder.m_fWindowTop = occluder.m_fWindowBottom = 0.0f;
    culler.m_oList.Link(occluder);
    view.Prepare(culler);
    // The volume is still built and counted. It just hides nothing, since there are no window
    // planes to say which part is solid.
    ASSERT_EQ(culler.GetVolumes().size(), 1u);
    EXPECT_FALSE(culler.IsBoxCulled(behind));
    // Half width times half height over the distance: 2 x 2 / 10 = 0.4. An empty window takes
    // nothing away from it.
    EXPECT_FLOAT_EQ(culler.GetVolumes()[0].m_fScore, 2.0f * 2.0f / 10.0f) << "score not reduced";
}

TEST(OcclusionCuller, ScoresLimitsAndCoveredOccluders)
{
    const SView view;
    // Edge-on: score 0, dropped once a minimum score is set.
    {
        CListCuller culler;
        // The limit must be above 0, or a score of exactly 0 would not be under it.
        culler.m_fMinScore = 0.001f;
        qSRenderOccluder edgeOn;
        MakeQuad(edgeOn, -10.0f, 2.0f);
        // The x and z axes are swapped, so the quad lies in the plane x = 0, which passes through
        // the eye. It has no visible area from there.
        edgeOn.m_mTransform = qCMatrix4(qCVec3(0, 0, 1), qCVec3(0, 1, 0), qCVec3(1, 0, 0), qCVec3(0, 0, -10));
        edgeOn.m_oWorldBox = qCBox3(-0.01f, -2, -12, 0.01f, 2, -8);
        culler.m_oList.Link(edgeOn);
        view.Prepare(culler);
        EXPECT_TRUE(culler.GetVolumes().empty());
    }
    // The eye at the occluder's centre: the largest score (no frustum to leave it out).
    {
        qSRenderOccluder atEye;
        MakeQuad(atEye, 0.0f, 2.0f);
        qSOcclusionVolume volume;
        // With no planes to test against, the occluder cannot be rejected for lying outside the
        // view.
        const qSPlaneList none{nullptr, 0};
        ASSERT_TRUE(BuildOcclusionVolume(atEye, none, qCVec3(0, 0, 0), qCVec3(0, 0, 1), false, volume));
        // The distance to the eye is 0, so no finite quotient exists, and the score is the largest
        // finite float instead.
        EXPECT_EQ(volume.m_fScore, 3.4028235e38f);
    }
    // A full list keeps the earlier of two equal scores; a smaller occluder hidden behind a
    // bigger one is dropped, and a bigger one in front removes a kept smaller one.
    {
        CListCuller culler;
        // Room for one volume, and two occluders that mirror each other at x -5 and 5, so their
        // scores are equal and only the order can decide.
        culler.m_uMaxVolumes = 1;
        qSRenderOccluder a, b;
        MakeQuad(a, -10.0f, 2.0f);
        a.m_mTransform.SetTranslation(qCVec3(-5.0f, 0.0f, -10.0f));
        a.m_oWorldBox = qCBox3(-7, -2, -10.01f, -3, 2, -9.99f);
        MakeQuad(b, -10.0f, 2.0f);
        b.m_mTransform.SetTranslation(qCVec3(5.0f, 0.0f, -10.0f));
        b.m_oWorldBox = qCBox3(3, -2, -10.01f, 7, 2, -9.99f);
        culler.m_oList.Link(b);
        culler.m_oList.Link(a); // a is met first (head)
        view.Prepare(culler);
        ASSERT_EQ(culler.GetVolumes().size(), 1u);
        // The minimum x of -7 belongs to a. Had the later, equal one replaced it, this would be 3.
        EXPECT_EQ(culler.GetVolumes()[0].m_oBox.m_v3Min.m_fX, -7.0f);
    }
    {
        CListCuller culler;
        qSRenderOccluder big, small;
        MakeQuad(big, -10.0f, 4.0f);
        MakeQuad(small, -20.0f, 1.0f);
        // Linking puts an occluder at the head, so big is met first. At distance 20 it hides up to
        // 8 on each side, and small, reaching only to 1, is dropped on arrival.
        culler.m_oList.Link(small);
        culler.m_oList.Link(big);
        view.Prepare(culler);
        EXPECT_EQ(culler.GetVolumes().size(), 1u) << "the small one behind is dropped";
        // Both are taken out and linked the other way round, so small is now met first and kept
        // until big arrives.
        culler.m_oList.Unlink(big);
        culler.m_oList.Unlink(small);
        culler.m_oList.Link(big);
        culler.m_oList.Link(small);
        view.Prepare(culler);
        ASSERT_EQ(culler.GetVolumes().size(), 1u) << "the big one in front removes the kept small one";
        // A maximum x of 4 is the big one's box. The small one's would be 1.
        EXPECT_EQ(culler.GetVolumes()[0].m_oBox.m_v3Max.m_fX, 4.0f);
    }
}

TEST(OcclusionCuller, TheRenderSectionGivesTheLimits)
{
    qCApplicationSettings saved(qGlApplicationSettings);
    // Only the lists of ids and pointers are emptied. The sections themselves must survive,
    // because they are put back at the end.
    qGlApplicationSettings.m_vuSectionIds.Clear();
    qGlApplicationSettings.m_vpSections.Clear();
    auto* section = new qCRenderApplicationSettingsSection;
    qGlApplicationSettings.AddSection(qCRenderApplicationSettingsSection::kTypeId, section);
    struct qSCase
    {
        u32 m_uMax;
        f32 m_fMinScore;
        f32 m_fMaxDistance;
        // Traced through the rows: a limit of 1 leaves one of the two, a minimum score of 1 is
        // above both scores of about 0.1, and a maximum distance of 5 is nearer than both quads.
        size_t m_uKept;
    };
    // Two quads 10 away, each with a score of about 0.1; the defaults (30, 0.01, 1000) keep both.
    const qSCase cases[] = {{30, 0.01f, 1000.0f, 2}, {1, 0.01f, 1000.0f, 1}, {30, 1.0f, 1000.0f, 0}, {30, 0.01f, 5.0f, 0}};
    for (const qSCase& c : cases)
    {
        // The culler takes its limits from these fields whatever their names suggest:
        // m_uCameraAngle is the most volumes kept, m_fNearDistance the lowest score and
        // m_fFarDistance the largest distance. They are set before the culler is made and
        // prepared.
        section->m_uCameraAngle = c.m_uMax;
        section->m_fNearDistance = c.m_fMinScore;
        section->m_fFarDistance = c.m_fMaxDistance;
        CListCuller culler;
        qSRenderOccluder a, b;
        MakeQuad(a, -10.0f, 1.0f);
        a.m_mTransform.SetTranslation(qCVec3(-3.0f, 0.0f, -10.0f));
        a.m_oWorldBox = qCBox3(-4, -1, -10.01f, -2, 1, -9.99f);
        MakeQuad(b, -10.0f, 1.0f);
        b.m_mTransform.SetTranslation(qCVec3(3.0f, 0.0f, -10.0f));
        b.m_oWorldBox = qCBox3(2, -1, -10.01f, 4, 1, -9.99f);
        culler.m_oList.Link(a);
        culler.m_oList.Link(b);
        SView().Prepare(culler);
        EXPECT_EQ(culler.GetVolumes().size(), c.m_uKept) << c.m_uMax << " " << c.m_fMinScore << " " << c.m_fMaxDistance;
        culler.m_oList.Unlink(a);
        culler.m_oList.Unlink(b);
    }
    // This must run before the saved lists return. It deletes whatever the settings hold, which at
    // this point is only the section added above.
    qGlApplicationSettings.DeleteAllSections();
    qGlApplicationSettings.m_vuSectionIds = saved.m_vuSectionIds;
    qGlApplicationSettings.m_vpSections = saved.m_vpSections;
}

TEST(OcclusionCuller, OccluderListLinksAndUnlinks)
{
    qSRenderOccluderList list, other;
    qSRenderOccluder a, b;
    list.Link(a);
    list.Link(b);
    EXPECT_EQ(list.m_uCount, 2u);
    // Link puts the newest at the head, which also fixes the order in which a culler meets the
    // occluders.
    EXPECT_EQ(list.m_pFirst, &b);
    // An occluder is in one list at a time, so linking it elsewhere takes it out of the first list
    // without an explicit Unlink.
    other.Link(a);
    EXPECT_EQ(list.m_uCount, 1u);
    EXPECT_EQ(other.m_pFirst, &a);
    {
        qSRenderOccluder gone;
        list.Link(gone);
        EXPECT_EQ(list.m_uCount, 2u);
    }
    EXPECT_EQ(list.m_uCount, 1u) << "a destroyed occluder leaves its list";
    // With a moved away and the destroyed head gone, b stands alone and must be the last as well
    // as the first.
    EXPECT_EQ(list.m_pLast, &b);
}

// The four stored shapes read back; any other value (-1 as a signed word) fails the owner's read,
// with a warning.
TEST(OccluderShapeData, ValuesAboveThreeFailTheRead)
{
    // Both stored forms are tried, since 0xFFFFFFFF is -1 when it is written as a signed word.
    for (bool asSigned : {false, true})
    for (u32 stored : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(testing::Message() << stored << (asSigned ? " signed" : " unsigned"));
        CRecords records;
        CRecordingSaver saver(records);
        u32 value = stored;
        // Saving does not check the range: even 4 is written, so the loader below really gets a
        // bad value to refuse.
        ASSERT_TRUE(SerializeRenderOccluderShape(saver, value, "m_eShape", asSigned));
        ASSERT_EQ(records.back().m_cKind, asSigned ? 'I' : 'U');
        CRecordingLoader loader(records);
        // The target starts as a valid shape that differs from the refused values, so a failed
        // read can be seen to leave it alone.
        u32 shape = RenderOccluderShape_Cylinder;
        CLogCapture log;
        const bool read = SerializeRenderOccluderShape(loader, shape, "m_eShape", asSigned);
        EXPECT_EQ(read, stored <= 3u);
        EXPECT_EQ(shape, read ? stored : u32(RenderOccluderShape_Cylinder)) << "a refused value is not kept";
        EXPECT_EQ(log.Contains("is not one of the four shapes", qSLogLevel::Warn), !read) << log.Text();
    }
    EXPECT_STREQ(GetRenderOccluderShapeName(3), "Plane with window");
    EXPECT_STREQ(GetRenderOccluderShapeName(4), "");
}

// The reflected enumeration of the shapes and the abstract culler every occlusion culler reports.
TEST(OccluderShapeData, ReflectedShapesAndCuller)
{
    EnsureMetaStarted();
    const auto* shapes = static_cast<const qCEnumMetaClass*>(qSTMetaEnum<qSRenderOccluderShape>::s_pMetaClass);
    ASSERT_NE(shapes, nullptr);
    EXPECT_STREQ(shapes->GetName().CStr(), "qSRenderOccluderShape");
    EXPECT_STREQ(shapes->GetLabel().CStr(), "Occluder shape");
    ASSERT_EQ(shapes->GetValueCount(), 4u);
    // The reflected names must match the name function value by value, in the same order.
    for (u32 shape = 0; shape < 4; ++shape)
        EXPECT_STREQ(shapes->GetValueAt(shape)->GetName().CStr(), GetRenderOccluderShapeName(shape));
    const qCOcclusionRenderCuller culler;
    const qIMetaClass* meta = culler.GetMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x13A8F7F9u);
    EXPECT_TRUE(meta->IsAbstract());
    // The class can be constructed directly in C++, as above, but its reflected class counts as
    // abstract and makes no instance.
    EXPECT_EQ(meta->CreateInstance(), nullptr);
}

namespace
{
// The base recorder already collects boxes and lines. This adds the cylinders, with the parameters
// each was drawn with.
class COccluderRecorder : public CImRecorder
{
public:
    void DrawCylinder(const qSImCylinder& cylinder, const qSImDrawParams& params) override
    {
        m_vCylinders.push_back({cylinder, params});
    }
    std::vector<std::pair<qSImCylinder, qSImDrawParams>> m_vCylinders;
};
} // namespace

TEST(OccluderDebugDrawing, EachShapeInItsFrameFilledThenWired)
{
    const qCColor orange(1.0f, 0.5f, 0.0f, 1.0f);
    const qCColor green(0.0f, 0.75f, 0.0f, 1.0f);
    // The expected numbers of draw calls: a body counts twice, once filled and once as wires, and
    // an outline is one line.
    struct SCase
    {
        u32 m_eShape;
        bool m_bRequested;
        size_t m_uBoxes, m_uCylinders, m_uOutlines;
        qCColor m_oColor;
    };
    const SCase cases[] = {
        {RenderOccluderShape_Quad, false, 2, 0, 0, orange},
        {RenderOccluderShape_QuadWithWindow, true, 2, 0, 1, orange},
        {RenderOccluderShape_Cylinder, false, 0, 2, 0, orange},
        // Never hides anything: green whatever the owner asks, and no window outline.
        {RenderOccluderShape_PlaneWithWindow, true, 2, 0, 0, green},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_eShape);
        qSRenderOccluder occluder;
        occluder.m_eShape = c.m_eShape;
        occluder.m_fQuadHalfWidth = 2.0f;
        occluder.m_fQuadTop = 1.0f;
        // Top and bottom are unequal on purpose, so that a flipped or centred quad would fail the
        // box check.
        occluder.m_fQuadBottom = -3.0f;
        occluder.m_fCylinderRadius = 0.5f;
        occluder.m_fCylinderTop = 4.0f;
        occluder.m_fCylinderBottom = 0.0f;
        occluder.m_mTransform.SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
        COccluderRecorder recorder;
        DrawRenderOccluder(recorder, occluder, orange, c.m_bRequested);
        ASSERT_EQ(recorder.m_vBoxes.size(), c.m_uBoxes);
        ASSERT_EQ(recorder.m_vCylinders.size(), c.m_uCylinders);
        ASSERT_EQ(recorder.m_vLines.size(), c.m_uOutlines);
        // Each row draws either boxes or cylinders, so just one of the two loops fills this list
        // and both kinds share the checks below.
        std::vector<qSImDrawParams> passes;
        for (const auto& box : recorder.m_vBoxes)
        {
            // The quad is 0.02 thick, placed by the transform once.
            EXPECT_EQ(box.m_oBox.m_v3Min, qCVec3(-2.0f, -3.0f, -0.01f));
            EXPECT_EQ(box.m_oBox.m_v3Max, qCVec3(2.0f, 1.0f, 0.01f));
            passes.push_back(box.m_oParams);
        }
        for (const auto& [cylinder, params] : recorder.m_vCylinders)
        {
            EXPECT_EQ(cylinder.m_fRadius, 0.5f);
            EXPECT_EQ(cylinder.m_fTop, 4.0f);
            EXPECT_EQ(cylinder.m_fBottom, 0.0f);
            passes.push_back(params);
        }
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(passes[0].m_bWireframe, 0) << "filled first";
        EXPECT_TRUE(passes[0].m_bAlphaBlend);
        EXPECT_FALSE(passes[0].m_bDepthWrite);
        // The fill is see-through at a quarter alpha and writes no depth, so it does not cover
        // what is drawn after it.
        EXPECT_EQ(passes[0].m_oColor.m_fA, 0.25f);
        EXPECT_EQ(passes[1].m_bWireframe, 1);
        EXPECT_EQ(passes[1].m_oColor, c.m_oColor);
        EXPECT_EQ(passes[1].m_bDepthTest, !c.m_bRequested) << "a requested occluder shows through the scene";
        // The move by 5 is in the transform only. The boxes above stay around the local origin, so
        // the offset is not applied twice.
        for (const qSImDrawParams& pass : passes)
            EXPECT_EQ(pass.m_m4Transform.GetTranslation(), qCVec3(5.0f, 0.0f, 0.0f));
        if (c.m_uOutlines)
        {
            // The window's default corners, in world space, closed.
            const std::vector<qCVec3>& points = recorder.m_vLines[0].m_vPoints;
            // Four corners and the first one again to close the loop.
            ASSERT_EQ(points.size(), 5u);
            // The corners are sums such as 5 - 0.3, which floats do not hold exactly, so they are
            // compared with a small tolerance.
            const auto near = [](const qCVec3& a, const qCVec3& b) {
                return std::fabs(a.m_fX - b.m_fX) < 1e-5f && std::fabs(a.m_fY - b.m_fY) < 1e-5f &&
                       std::fabs(a.m_fZ - b.m_fZ) < 1e-5f;
            };
            // The outline is already in world space: a corner at x -0.3 moves with the transform
            // to 5 - 0.3 = 4.7, and the opposite one to 5.3.
            EXPECT_TRUE(near(points[0], qCVec3(4.7f, 0.3f, 0.0f)));
            EXPECT_TRUE(near(points[2], qCVec3(5.3f, -0.3f, 0.0f)));
            EXPECT_EQ(points[4], points[0]);
        }
    }
}
