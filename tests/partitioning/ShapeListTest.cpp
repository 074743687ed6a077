/*
 * Tests the 3d shape list, the shape kinds it holds and the half circles of the base renderer. The
 * tests fill a list through its Add methods, then copy it, bound it, or draw it into a recording
 * renderer whose vectors show which calls arrived and under which transforms. Failing value tapes
 * drive the shapes' serialization, and the last test looks the shape classes up by name in the
 * meta system. That lookup is why the fixture starts the meta system before the tests run.
 */
#include "partitioning/ShapeList.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/ValueTapeTestSupport.h"
#include "maths/Plane.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
class ShapeListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Walks the list from its first entry, so the result also shows the list's order and not just its
// content.
std::vector<u32> Kinds(const qC3dShapeList& list)
{
    std::vector<u32> out;
    for (const qI3dShape* s : list)
        out.push_back(s->GetShapeKind());
    return out;
}

// Records what the base renderer is asked to draw.
class CRecordingRenderer : public qCImRenderer
{
public:
    std::vector<std::vector<qCVec3>> m_vStrips;
    // Runs parallel to m_vKinds: Record pushes one entry to both, so index i in either vector
    // belongs to the same draw call.
    std::vector<qCMatrix4> m_vTransforms;
    std::vector<u32> m_vKinds;
    // Filled by DrawBoxMinMax alone. A box that arrives through DrawBox leaves its kind and
    // transform but no entry here, which lets a test tell the two paths apart.
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;

    void DrawLineStrip(const qSImPointView& points, const qSImDrawParams&) override
    {
        // Copies the points out of the view, which refers to them by pointer and count, so the
        // strip can be checked after the draw call has returned.
        m_vStrips.emplace_back(points.m_pPoints, points.m_pPoints + points.m_uCount);
    }
    void DrawBox(const qSImBoxDesc&, const qSImDrawParams& p) override { Record(qCBox3::kTypeId, p); }
    // A box in a frame m is drawn under P x m.
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& p) override
    {
        m_vBoxes.emplace_back(min, max);
        qSImDrawParams combined = p;
        // Points are row vectors here, so P x m applies the parameters' transform first and the
        // box's frame second. Recording the product makes boxes comparable with the other kinds,
        // which arrive with their transform already in the parameters.
        combined.m_m4Transform.SetProduct(m, p.m_m4Transform);
        Record(qCBox3::kTypeId, combined);
    }
    void DrawSphere(const qSImSphere&, const qSImDrawParams& p) override { Record(qCSphere::kTypeId, p); }
    void DrawCylinder(const qSImCylinder&, const qSImDrawParams& p) override { Record(qCCylinder::kTypeId, p); }
    void DrawTriangleMesh(const qSTriangleMesh&, const qSImDrawParams& p) override
    {
        Record(qCMesh3dShape::kShapeKind, p);
    }

private:
    void Record(u32 kind, const qSImDrawParams& p)
    {
        m_vKinds.push_back(kind);
        m_vTransforms.push_back(p.m_m4Transform);
    }
};

qCMatrix4 Translation(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    // The translation sits in the last row, as row vectors need. The other elements stay as the
    // default constructor leaves them.
    m.m_af[3][0] = x;
    m.m_af[3][1] = y;
    m.m_af[3][2] = z;
    return m;
}
} // namespace

TEST_F(ShapeListTest, NewestShapeFirstAndCopiesKeepOrder)
{
    qC3dShapeList list;
    list.AddSphereShape()->m_oSphere.SetRadius(2.0f);
    list.AddBoxShape(qCBox3(0, 0, 0, 1, 1, 1));
    // The sphere went in first and the box second, so the walk meets the box first.
    EXPECT_EQ(Kinds(list), (std::vector<u32>{qCBox3::kTypeId, qCSphere::kTypeId}));

    qSTriangleMesh mesh;
    mesh.AddTriangle(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(0, 0, 1));
    qCMesh3dShape* m = list.AddMeshShape(Translation(5, 0, 0), mesh);
    m->m_sName = qCTString<qChar>("named");
    list.AddCylinderShape();
    list.AddBoxShape();
    list.AddMeshShape();
    // From the front the list now reads box, mesh, box, cylinder, named mesh, box, sphere.
    list.AddBoxShape(Translation(0, 1, 0), qCBox3(0, 0, 0, 2, 2, 2));
    ASSERT_EQ(list.GetCount(), 7u);

    qC3dShapeList copy;
    copy.AddSphereShape(); // emptied first
    copy.CopyFrom(list);
    EXPECT_EQ(Kinds(copy), Kinds(list));
    // The copies are new objects with the same volumes and transforms, names included (the
    // binary form carries them).
    qI3dShape* fifth = copy.GetFirst();
    // Four steps from the first entry reach the fifth, which is the named mesh if the copy kept
    // the order.
    for (int i = 0; i < 4; ++i)
        fifth = qC3dShapeList::Next(fifth);
    ASSERT_EQ(fifth->GetShapeKind(), qCMesh3dShape::kShapeKind);
    auto* meshCopy = static_cast<qCMesh3dShape*>(fifth);
    EXPECT_NE(meshCopy, m);
    EXPECT_EQ(meshCopy->m_oMesh.GetNbTriangles(), 1u);
    EXPECT_EQ(meshCopy->m_m4Transform.m_af[3][0], 5.0f);
    EXPECT_EQ(meshCopy->m_sName, "named"_qs);
    // The last entry is the oldest one, the sphere whose radius was set to 2.
    EXPECT_EQ(static_cast<qCSphere3dShape*>(copy.GetLast())->m_oSphere.m_fRadius, 2.0f);
    EXPECT_TRUE(copy.Contains(copy.GetLast()));

    // The C++ copy of a shape leaves the name out.
    const qCMesh3dShape plain(*m);
    EXPECT_TRUE(plain.m_sName.IsEmpty());
    EXPECT_EQ(plain.m_oMesh.GetNbTriangles(), 1u);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    // Clearing the source leaves the copy's count alone, since the two lists share no shape
    // objects.
    EXPECT_EQ(copy.GetCount(), 7u);
}

TEST_F(ShapeListTest, BoundsAndDrawBroadcasts)
{
    qC3dShapeList list;
    list.AddSphereShape()->m_oSphere = qCSphere(qCVec3(0, 0, 0), 1.0f);
    list.AddBoxShape(Translation(10, 0, 0), qCBox3(0, 0, 0, 1, 2, 1));
    list.AddMeshShape(); // empty mesh: adds nothing to a box
    qCBox3 box = qCBox3::Empty;
    list.ExtendBoundsCoarse(box);
    // The sphere spans -1 to 1 on each axis and the moved box spans (10, 0, 0) to (11, 2, 1). The
    // union takes its minimum from the sphere and its x and y maximum from the box.
    EXPECT_EQ(box.m_v3Min, qCVec3(-1, -1, -1));
    EXPECT_EQ(box.m_v3Max, qCVec3(11, 2, 1));

    // A sphere centred on the axis grows the radius to exactly its own.
    qC3dShapeList one;
    one.AddSphereShape()->m_oSphere = qCSphere(qCVec3(0, 3, 0), 1.5f);
    qCCylinder upright;
    one.ExtendBounds(upright);
    EXPECT_EQ(upright.m_fRadius, 1.5f);
    // The centre's height plus the radius: 3 + 1.5.
    EXPECT_EQ(upright.m_fTop, 4.5f);

    CRecordingRenderer renderer;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_m4Transform = Translation(0, 0, 100);
    list.Draw(renderer, Translation(0, 7, 0), params);
    // Drawing follows the list order, newest first. The empty mesh still reaches the renderer,
    // although it added nothing to the bounds.
    ASSERT_EQ(renderer.m_vKinds, (std::vector<u32>{qCMesh3dShape::kShapeKind, qCBox3::kTypeId, qCSphere::kTypeId}));
    // The box is drawn under its own transform, then the world's, then the parameters'.
    EXPECT_EQ(renderer.m_vTransforms[1].TransformPoint(qCVec3(0, 0, 0)), qCVec3(10, 7, 100));
}

TEST_F(ShapeListTest, HalfCirclePointsByRadiusAndCulling)
{
    CRecordingRenderer renderer;
    const qSImDrawParams& params = qSImDrawParams::GetDefault();
    struct SCase
    {
        f32 m_fRadius;
        size_t m_uPoints;
    };
    // The counts fit 24 segments plus one for each full 10 units of radius, capped at 48, with one
    // more point than segments. Radius 9.99 gives 24 segments and 25 points, 10 gives 25 and 26,
    // 239 gives 24 + 23 = 47 and 48, and 240 reaches the cap with 49 points, as does 1000.
    for (const SCase& c : {SCase{5, 25}, SCase{9.99f, 25}, SCase{10, 26}, SCase{239, 48}, SCase{240, 49}, SCase{1000, 49}})
    {
        renderer.m_vStrips.clear();
        // The axes have lengths 3 and 2 on purpose: the end points must still lie one radius from
        // the centre, so the axes give directions and not sizes.
        renderer.DrawHalfCircle(qCVec3(1, 0, 0), c.m_fRadius, qCVec3(0, 0, 3), qCVec3(0, 2, 0), params);
        ASSERT_EQ(renderer.m_vStrips.size(), 1u);
        const auto& strip = renderer.m_vStrips[0];
        EXPECT_EQ(strip.size(), c.m_uPoints) << c.m_fRadius;
        // From centre + V' through centre + U' to centre - V'.
        const f32 r = c.m_fRadius, eps = r * 1e-5f;
        EXPECT_NEAR(strip.front().m_fY, r, eps);
        EXPECT_NEAR(strip.back().m_fY, -r, eps);
        if (strip.size() % 2) // an even segment count has its middle point on U'
        {
            EXPECT_NEAR(strip[strip.size() / 2].m_fZ, r, eps);
        }
        EXPECT_NEAR(strip[0].m_fX, 1.0f, eps);
    }

    // The half circles count into the immediate renderer's per-frame counters.
    const u32 calls = gImPrimitivesSubmitted, culled = gImPrimitivesCulled;
    renderer.m_vStrips.clear();
    renderer.DrawHalfCircle(qCVec3(), 0.0f, qCVec3(1, 0, 0), qCVec3(0, 1, 0), params);
    renderer.DrawHalfCircle(qCVec3(), NAN, qCVec3(1, 0, 0), qCVec3(0, 1, 0), params);
    EXPECT_TRUE(renderer.m_vStrips.empty());
    // A zero or NaN radius emits no strip but still counts as submitted, and it doesn't count as
    // culled. The counters are globals, so the test compares them with the values read beforehand.
    EXPECT_EQ(gImPrimitivesSubmitted, calls + 2);
    EXPECT_EQ(gImPrimitivesCulled, culled);

    // Culling: one plane x = 0 whose outside is x > 0; the sphere around the cull position decides.
    qCVec4 plane(1, 0, 0, 0);
    renderer.m_oCullPlanes = qSPlaneList{&plane, 1};
    renderer.m_bCulling = true;
    qSImDrawParams far = params;
    // With radius 5 the sphere around x = 50 spans 45 to 55, wholly outside the plane. The half
    // circle itself is centred on the plane, so a test of its own position would not reject it.
    far.m_v3CullPosition = qCVec3(50, 0, 0);
    renderer.DrawHalfCircle(qCVec3(), 5.0f, qCVec3(1, 0, 0), qCVec3(0, 1, 0), far);
    EXPECT_TRUE(renderer.m_vStrips.empty());
    EXPECT_EQ(gImPrimitivesSubmitted, calls + 3);
    EXPECT_EQ(gImPrimitivesCulled, culled + 1);
    // The same half circle passes once its cull position lies on the inner side.
    far.m_v3CullPosition = qCVec3(-50, 0, 0);
    renderer.DrawHalfCircle(qCVec3(), 5.0f, qCVec3(1, 0, 0), qCVec3(0, 1, 0), far);
    EXPECT_EQ(renderer.m_vStrips.size(), 1u);
}

TEST_F(ShapeListTest, SerializerFailureStopsAtItsFloatAndLeavesTheName)
{
    qCSphere3dShape sphere(Translation(1, 2, 3), qCSphere(qCVec3(0, 0, 0), 1.0f));
    qCCylinder3dShape cylinder;
    qCBox3dShape box(qCBox3(0, 0, 0, 1, 1, 1));
    qCMesh3dShape mesh;
    for (qI3dShape* shape : std::initializer_list<qI3dShape*>{&sphere, &cylinder, &box, &mesh})
    {
        SCOPED_TRACE(shape->GetShapeKind());
        CValueTape saved;
        // Operations count from zero: 0 to 3 succeed and leave four labels, number 4 fails, and
        // m_iOps ends at 5 because the failing one is counted too.
        saved.m_iFailAt = 4;
        EXPECT_FALSE(shape->Serialize(saved));
        EXPECT_EQ(saved.m_iOps, 5) << "nothing after the failing float";
        EXPECT_EQ(saved.Labels(), std::vector<std::string>(4, "value[]"));

        CValueTape tape;
        for (u32 i = 0; i < 16; ++i)
            tape.PushFloat(f32(i));
        tape.Rewind();
        tape.m_iFailAt = 4;
        // Set right before loading, so a load that carried on past the failing float to the name
        // would be noticed.
        shape->m_sName = "kept"_qs;
        EXPECT_FALSE(shape->Serialize(tape));
        EXPECT_EQ(tape.m_iOps, 5);
        EXPECT_EQ(shape->m_sName, "kept"_qs);
    }
}

TEST_F(ShapeListTest, EveryKindDrawsUnderTheParametersThenItsFrame)
{
    qC3dShapeList list;
    list.AddSphereShape()->m_m4Transform = Translation(1, 0, 0);
    list.AddCylinderShape()->m_m4Transform = Translation(1, 0, 0);
    list.AddBoxShape(Translation(1, 0, 0), qCBox3(0, 0, 0, 1, 1, 1));
    list.AddMeshShape()->m_m4Transform = Translation(1, 0, 0);
    CRecordingRenderer renderer;
    qSImDrawParams params;
    params.m_m4Transform.SetRow(0, qCVec3(2, 0, 0)); // P doubles x before the shape's frame moves it
    list.Draw(renderer, Translation(0, 10, 0), params);
    ASSERT_EQ(renderer.m_vTransforms.size(), 4u);
    // The point (1, 0, 0) is doubled to x = 2, then moved by the shape's 1 to x = 3 and by the
    // world's 10 in y. Moving before doubling would give x = 4, so this check fixes the order,
    // which translations alone can't show.
    for (const qCMatrix4& m : renderer.m_vTransforms)
        EXPECT_EQ(m.TransformPoint(qCVec3(1, 0, 0)), qCVec3(3, 10, 0));
    // The box goes through the box-in-a-frame call; an inverted box draws nothing.
    ASSERT_EQ(renderer.m_vBoxes.size(), 1u);
    EXPECT_EQ(renderer.m_vBoxes[0].second, qCVec3(1, 1, 1));
    // The minimum x of 1 lies above the maximum x of 0, so the transform count must stay at the
    // four draws made before.
    qCBox3dShape inverted(qCBox3(1, 0, 0, 0, 1, 1));
    inverted.Draw(qCMatrix4(), &renderer, params);
    EXPECT_EQ(renderer.m_vTransforms.size(), 4u);

    // A copied shape keeps its frame and volume, not its name.
    qCCylinder3dShape named(Translation(0, 1, 0), qCCylinder(qCVec3(), 2.0f, 1.0f, -1.0f));
    named.m_sName = "named"_qs;
    const qCCylinder3dShape copy(named);
    EXPECT_TRUE(copy.m_sName.IsEmpty());
    EXPECT_EQ(copy.m_oCylinder.m_fRadius, 2.0f);
    // The cylinder grows the upright bounds by its frame.
    qCCylinder upright;
    copy.ExpandUprightCylinder(upright);
    // The frame lifts the cylinder by 1, so its top goes from 1 to 2 and its bottom from -1 to 0.
    EXPECT_EQ(upright.m_fTop, 2.0f);
    EXPECT_EQ(upright.m_fBottom, 0.0f);
    // The radius is that of the corner (2, 2) of the square around the cylinder, sqrt(8) or about
    // 2.83, and so is larger than the cylinder's own 2. A sphere on the axis, by contrast, adds
    // exactly its own radius.
    EXPECT_NEAR(upright.m_fRadius, 2.0f * std::sqrt(2.0f), 1e-5f);
}

TEST_F(ShapeListTest, TheBaseIsAbstractAndTheBoxReportsItsKind)
{
    qIMetaClass* base = FindMetaClassByName("qI3dShape");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetTypeId(), 8620u);
    // The base class is registered and can be found by name, but asking it for an instance yields
    // null.
    EXPECT_EQ(base->CreateInstance(), nullptr);
    // The type id names the class in the meta system, while the kind is what GetShapeKind returns.
    // They are separate numbers, written out here so that a change to either one fails the test.
    const struct
    {
        const char* m_pName;
        u32 m_uTypeId;
        u32 m_uKind;
    } cases[] = {{"qCBox3dShape", 8660, 42244338}, {"qCSphere3dShape", 8630, 1882830},
                 {"qCCylinder3dShape", 8650, 887}, {"qCMesh3dShape", 8640, 48514439}};
    for (const auto& c : cases)
    {
        qIMetaClass* meta = FindMetaClassByName(c.m_pName);
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(meta->GetTypeId(), c.m_uTypeId);
        EXPECT_EQ(meta->GetBaseClass(), base);
        auto* shape = static_cast<qI3dShape*>(meta->CreateInstance());
        ASSERT_NE(shape, nullptr) << c.m_pName;
        EXPECT_EQ(shape->GetShapeKind(), c.m_uKind);
        // An instance made by the meta class is given back to that same meta class.
        meta->DeleteInstance(shape);
    }
}
