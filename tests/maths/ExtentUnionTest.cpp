/*
 * Checks one extent type that holds a box, sphere, cylinder, cone or capsule and picks its
 * behaviour by m_uKind. The tests cover containment, signed distance, clamping, growing, scaling,
 * bounds, segment hits, random points and serialization, mostly with sizes chosen so that the
 * results can be worked out by hand. Not every kind takes part in every operation. Where a kind is
 * left out, the output is filled with marker values first, so the test can show that nothing was
 * written.
 */
#include "maths/Box.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "maths/Scalar.h"
#include "MathsTestSupport.h"
#include "ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a cone through SetCone on a default extent. The apex sits at y = -halfHeight and the cone
// opens upward, so the radius at height y is (y + halfHeight) * tan(halfAngle).
qCExtentUnion MakeCone(f32 halfAngle, f32 halfHeight)
{
    qCExtentUnion e;
    e.SetCone(halfAngle, halfHeight);
    return e;
}
} // namespace

TEST(ExtentUnion, ContainmentPerKind)
{
    // A default extent is a box with half size 1 on each axis.
    const qCExtentUnion box;
    EXPECT_TRUE(box.Contains({0.99f, 0, 0}));
    EXPECT_FALSE(box.Contains({1, 0, 0})); // strict faces
    EXPECT_TRUE(box.ContainsGrown({1, 0, 0}, 0.01f));
    EXPECT_FALSE(box.ContainsGrown({0.99f, 0, 0}, -0.01f));

    // A sphere leaves the box half size at zero, and its surface counts as inside, unlike the
    // faces of the box.
    const qCExtentUnion sphere = qCExtentUnion::MakeSphere(2.0f);
    EXPECT_EQ(sphere.m_v3BoxHalfSize, qCVec3(0, 0, 0));
    EXPECT_TRUE(sphere.Contains({2, 0, 0})); // inclusive
    EXPECT_FALSE(sphere.Contains({2, 0.01f, 0}));
    // 2 - 5 is clamped to radius 0, and because the test is inclusive the centre is still
    // contained while (0.1, 0, 0) is not.
    EXPECT_FALSE(sphere.ContainsGrown({0.1f, 0, 0}, -5.0f)); // clamped radius 0
    EXPECT_TRUE(sphere.ContainsGrown({0, 0, 0}, -5.0f));

    const qCExtentUnion cylinder = qCExtentUnion::MakeCylinder(1.0f, 2.0f);
    // On the rim in both senses: 0.6² + 0.8² = 1 is the squared radius and y = 2 is the half
    // height. The next point has 0.64 + 0.64 = 1.28 and falls outside.
    EXPECT_TRUE(cylinder.Contains({0.6f, 2, 0.8f}));
    EXPECT_FALSE(cylinder.Contains({0.8f, 0, 0.8f}));
    EXPECT_TRUE(cylinder.ContainsGrown({0, 2.4f, 0}, 0.5f));

    // With a 45 degree half angle and half height 1, the radius at the top is (1 + 1) * 1 = 2, so
    // x = 1.9 at y = 1 is inside.
    const qCExtentUnion cone = MakeCone(kPi / 4.0f, 1.0f);
    EXPECT_TRUE(cone.Contains({0, -1, 0})); // the apex
    EXPECT_TRUE(cone.Contains({1.9f, 1, 0}));
    EXPECT_FALSE(cone.Contains({0, 1.01f, 0}));
    EXPECT_TRUE(cone.ContainsGrown({0, 1.05f, 0}, 0.1f));

    // Containment is not answered for capsules: even the centre is reported outside, grown or not.
    const qCExtentUnion capsule = qCExtentUnion::MakeCapsule(1.0f, 2.0f);
    EXPECT_FALSE(capsule.Contains({0, 0, 0}));
    EXPECT_FALSE(capsule.ContainsGrown({0, 0, 0}, 1.0f));

    // A world point through an orthonormal frame.
    const qCMatrix4 m({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 0, 0});
    // Relative to the frame's origin the first point is (2, 0, 0.4). The frame swaps x and z, so
    // it lies 0.4 along local x and 2 along local z, within 0.5 and 3. The second lies 2 along
    // local x and is outside.
    const qCExtentUnion slab(qCVec3(0.5f, 1, 3));
    EXPECT_TRUE(slab.ContainsWorldPoint({12, 0, 0.4f}, m));
    EXPECT_FALSE(slab.ContainsWorldPoint({10, 0, 2}, m));
}

TEST(ExtentUnion, SignedDistancesAndClamps)
{
    // Distances are positive inside and negative outside, and n receives the outward normal of the
    // nearest surface.
    qCVec3 n;
    const qCExtentUnion box;
    EXPECT_FLOAT_EQ(box.GetSignedDistance({0.9f, 0, 0}, &n), 1.0f - 0.9f);
    ExpectVec3Eq({1, 0, 0}, n);
    EXPECT_EQ(box.GetSignedDistance({0, 0, 0}, &n), 1.0f);
    ExpectVec3Eq({1, 0, 0}, n); // x wins the tie
    EXPECT_EQ(box.GetSignedDistance({0, -0.5f, 0.5f}, &n), 0.5f);
    ExpectVec3Eq({0, -1, 0}, n); // y before z
    EXPECT_EQ(box.GetSignedDistance({-0.0f, 0, 0}, &n), 1.0f);
    ExpectVec3Eq({1, 0, 0}, n); // -0 counts as +

    const qCExtentUnion sphere = qCExtentUnion::MakeSphere(2.0f);
    // The centre gives no direction to normalize, so the normal falls back to +y.
    EXPECT_EQ(sphere.GetSignedDistance({0, 0, 0}, &n), 2.0f);
    ExpectVec3Eq({0, 1, 0}, n);
    EXPECT_EQ(sphere.GetSignedDistance({0, 0, 3}, &n), -1.0f);
    ExpectVec3Eq({0, 0, 1}, n);

    // The nearer of cap and side decides. At y = -0.5 the cap is 0.5 away and the side 2; at x =
    // 1.5 the side is 0.5 away and the cap 1.
    const qCExtentUnion cylinder = qCExtentUnion::MakeCylinder(2.0f, 1.0f);
    EXPECT_EQ(cylinder.GetSignedDistance({0, -0.5f, 0}, &n), 0.5f);
    ExpectVec3Eq({0, -1, 0}, n);
    EXPECT_EQ(cylinder.GetSignedDistance({1.5f, 0, 0}, &n), 0.5f);
    ExpectVec3Eq({1, 0, 0}, n);
    EXPECT_EQ(qCExtentUnion::MakeCylinder(0.5f, 3.0f).GetSignedDistance({0, 0, 0}, &n), 0.5f);
    ExpectVec3Eq({1, 0, 0}, n); // on the axis

    // The apex is at y = -1, so a point at y = -2 is 1 outside it.
    EXPECT_EQ(MakeCone(kPi / 4.0f, 1.0f).GetSignedDistance({0, -2, 0}, &n), -1.0f);
    ExpectVec3Eq({0, -1, 0}, n);
    // The marker shows that a capsule returns 0 and leaves the normal unwritten.
    n.Set(9, 9, 9);
    EXPECT_EQ(qCExtentUnion::MakeCapsule(1.0f, 1.0f).GetSignedDistance({0, 0, 0}, &n), 0.0f);
    ExpectVec3Eq({9, 9, 9}, n);

    qCVec3 out;
    box.ClampPoint(&out, {5, -0.5f, -5});
    ExpectVec3Eq({1, -0.5f, -1}, out);
    box.ClampPointGrown(&out, {5, 0, 0}, -2.0f); // every size clamped at 0
    ExpectVec3Eq({0, 0, 0}, out);
    sphere.ClampPoint(&out, {0, 4, 0});
    ExpectVec3Eq({0, 2, 0}, out);
    // A zero radius must yield the centre.
    qCExtentUnion::MakeSphere(0.0f).ClampPoint(&out, {0, 4, 0});
    ExpectVec3Eq({0, 0, 0}, out);
    // Only the radial part is scaled: (3, 4) has length 5, so 2 / 5 of it gives (1.2, 1.6), while
    // y is clamped to 1 separately.
    cylinder.ClampPoint(&out, {3, 5, 4});
    ExpectNear({1.2f, 1, 1.6f}, out);
    // A cone does not write the output point, so callers must not rely on it being set.
    out.Set(7, 7, 7);
    MakeCone(0.5f, 1.0f).ClampPoint(&out, {3, 5, 4});
    ExpectVec3Eq({7, 7, 7}, out);
}

TEST(ExtentUnion, GrowScaleBoundsAndSegments)
{
    // Grow changes the stored size, with the radius held at 0 or above. A cone keeps its size.
    qCExtentUnion sphere = qCExtentUnion::MakeSphere(2.0f);
    sphere.Grow(-5.0f);
    EXPECT_EQ(sphere.m_fSphereRadius, 0.0f);
    qCExtentUnion cone = MakeCone(kPi / 4.0f, 1.0f);
    cone.Grow(3.0f);
    EXPECT_EQ(cone.m_fConeHalfHeight, 1.0f);
    qCExtentUnion capsule = qCExtentUnion::MakeCapsule(1.0f, 2.0f);
    // The height is measured end to end, so it grows by twice the amount: 2 + 2 * 0.5 = 3. The
    // radius grows once.
    capsule.Grow(0.5f);
    EXPECT_EQ(capsule.m_fCapsuleHeight, 3.0f);
    EXPECT_EQ(capsule.m_fCapsuleRadius, 1.5f);
    EXPECT_EQ(capsule.GetHalfHeight(), 1.5f);

    // The top radius stays 2 while the full height becomes 4, so the new half angle is atan(2 / 4)
    // = 0.4636.
    cone.Scale({1, 2, 1});
    EXPECT_FLOAT_EQ(cone.m_fConeHalfHeight, 2.0f);
    EXPECT_NEAR(cone.m_fConeHalfAngle, 0.4636476f, 1e-6f);
    sphere.SetSphere(1.0f);
    sphere.Scale({1, 0.5f, 1.25f});
    // The factors differ from 1 by 0, 0.5 and 0.25. The largest difference is added whatever its
    // sign, giving 1 + 0.5.
    EXPECT_EQ(sphere.m_fSphereRadius, 1.5f); // the largest change, outward
    qCExtentUnion cylinder = qCExtentUnion::MakeCylinder(1.0f, 1.0f);
    // The radius takes whichever of x and z is further from 1, here 3 against 0.5. The half height
    // follows y alone.
    cylinder.Scale({3, 2, 0.5f}); // x changes most
    EXPECT_EQ(cylinder.m_fCylinderRadius, 3.0f);
    EXPECT_EQ(cylinder.m_fCylinderHalfHeight, 2.0f);

    qCBox3 b;
    qCExtentUnion().GetLocalBounds(&b);
    EXPECT_EQ(b, qCBox3(-1, -1, -1, 1, 1, 1));
    // The bounds use the radius at the top, 2 * tan(45°) = 2, on x.
    MakeCone(kPi / 4.0f, 1.0f).GetLocalBounds(&b);
    EXPECT_NEAR(b.m_v3Max.m_fX, 2.0f, 1e-6f);
    EXPECT_EQ(b.m_v3Min.m_fY, -1.0f);
    qCExtentUnion::MakeCapsule(1.0f, 2.0f).GetLocalBounds(&b);
    EXPECT_EQ(b, qCBox3(-1, -2, -1, 1, 2, 1));

    // The union keeps what was there; a negative half size is ordered first.
    qCBox3 acc(0, 0, 0, 5, 5, 5);
    qCExtentUnion(qCVec3(-1, 1, 1)).AddLocalBounds(&acc);
    EXPECT_EQ(acc, qCBox3(-1, -1, -1, 5, 5, 5));
    qCMatrix4 m;
    m.SetRotationEuler({0, 0.7f, 0});
    m.SetTranslation({10, 0, 0});
    qCBox3 world = qCBox3::Empty;
    qCExtentUnion::MakeSphere(2.0f).AddWorldBounds(&world, m); // rotation ignored
    EXPECT_EQ(world, qCBox3(8, -2, -2, 12, 2, 2));

    qCVec3 hit;
    ASSERT_TRUE(qCExtentUnion().IntersectSegment({-5, 0, 0}, {5, 0, 0}, &hit));
    ExpectVec3Eq({-1, 0, 0}, hit);
    ASSERT_TRUE(qCExtentUnion::MakeSphere(1.0f).IntersectSegment({-5, 0, 0}, {5, 0, 0}, &hit));
    ExpectNear({-1, 0, 0}, hit);
    ASSERT_TRUE(qCExtentUnion::MakeSphere(1.0f).IntersectSegment({0.5f, 0, 0}, {5, 0, 0}, &hit));
    ExpectNear({1, 0, 0}, hit); // from inside: the exit is nearer
    // Segments are not tested against cylinders: this one runs through the middle and still
    // reports no hit.
    EXPECT_FALSE(qCExtentUnion::MakeCylinder(1.0f, 1.0f).IntersectSegment({-5, 0, 0}, {5, 0, 0}, &hit));
}

TEST(ExtentUnion, SeededRandomPoints)
{
    // Seed 0: s1 = 2531011, whose draw is 38 / 32767, gives z first.
    qCExtentUnion box(qCVec3(1, 1, 1));
    u32 seed = 0;
    qCVec3 p;
    box.GetRandomPoint(&p, &seed);
    // The draw is mapped from 0..1 to -1..1 and then scaled by the half size, which is 1 here.
    EXPECT_FLOAT_EQ(p.m_fZ, 38.0f * kRandomUnitScale * 2.0f - 1.0f);
    // A box point uses exactly three draws, one per axis. Changing that number would shift every
    // later value taken from the same seed.
    u32 stepped = 0;
    RandomStep(stepped);
    RandomStep(stepped);
    RandomStep(stepped);
    EXPECT_EQ(seed, stepped);

    const qCExtentUnion kinds[3] = {qCExtentUnion(qCVec3(1, 2, 3)), qCExtentUnion::MakeSphere(2.0f),
                                    qCExtentUnion::MakeCylinder(1.0f, 2.0f)};
    for (const qCExtentUnion& e : kinds)
    {
        // Equal seeds must give equal points, and the caller's seed must move on.
        u32 a = 77, b = 77;
        qCVec3 pa, pb;
        e.GetRandomPoint(&pa, &a);
        e.GetRandomPoint(&pb, &b);
        ExpectVec3Eq(pa, pb);
        EXPECT_NE(a, 77u); // advanced
        u32 s = 1;
        for (int i = 0; i < 100; ++i)
        {
            e.GetRandomPoint(&p, &s);
            // The small growth absorbs rounding and lets a point lie exactly on a box face, which
            // the plain strict test would reject.
            EXPECT_TRUE(e.ContainsGrown(p, 1e-4f)) << e.m_uKind;
        }
    }
    // Growing: a negative amount beyond a half size collapses that axis.
    seed = 9;
    // The x half size 0.5 - 1 is clamped to 0, so x is exactly 0, while y keeps a range of 3 - 1 =
    // 2.
    box.SetBox({0.5f, 3, 3});
    box.GetRandomPointGrown(&p, &seed, -1.0f);
    EXPECT_EQ(p.m_fX, 0.0f);
    EXPECT_LE(std::fabs(p.m_fY), 2.0f);
    qCExtentUnion::MakeSphere(2.0f).GetRandomPointGrown(&p, &seed, -3.0f);
    ExpectVec3Eq({0, 0, 0}, p);
    qCExtentUnion(qCVec3(0, 0, 0)).GetRandomPoint(&p, &seed);
    ExpectVec3Eq({0, 0, 0}, p);

    // Cone and capsule: nothing written, the seed kept.
    const qCExtentUnion others[2] = {MakeCone(0.5f, 1.0f), qCExtentUnion::MakeCapsule(1.0f, 1.0f)};
    for (const qCExtentUnion& e : others)
    {
        seed = 5;
        p.Set(7, 7, 7);
        e.GetRandomPoint(&p, &seed);
        e.GetRandomPointGrown(&p, &seed, 1.0f);
        EXPECT_EQ(seed, 5u);
        ExpectVec3Eq({7, 7, 7}, p);
    }
}

TEST(ExtentUnion, SerializeByKindAndVersion)
{
    // Pairs an extent with the labels expected on the tape: version, kind, then only the values of
    // that kind.
    struct SCase
    {
        qCExtentUnion extent;
        std::vector<std::string> labels;
    };
    const SCase cases[] = {
        {qCExtentUnion(qCVec3(1, 2, 3)), {"", "", "", "", ""}},
        {qCExtentUnion::MakeSphere(2.0f), {"", "", "Sphere radius"}},
        {qCExtentUnion::MakeCylinder(1.0f, 2.0f), {"", "", "Cylinder radius", "Cylinder half height"}},
        {MakeCone(0.5f, 1.5f), {"", "", "Cone half angle", "Cone half height"}},
        {qCExtentUnion::MakeCapsule(0.5f, 4.0f), {"", "", "Capsule radius", "Capsule height"}},
    };
    for (const SCase& c : cases)
    {
        CValueTape tape;
        qCExtentUnion stored = c.extent;
        ASSERT_TRUE(stored.Serialize(tape));
        EXPECT_EQ(tape.Labels(), c.labels);
        EXPECT_EQ(tape.m_aItems[0].m_uBits, 2u); // version
        // The same Serialize call writes on a fresh tape and reads after Rewind. Saving the loaded
        // copy again and comparing bits checks each stored value without naming the fields of each
        // kind.
        tape.Rewind();
        qCExtentUnion back;
        ASSERT_TRUE(back.Serialize(tape));
        EXPECT_EQ(back.m_uKind, c.extent.m_uKind);
        CValueTape again;
        ASSERT_TRUE(back.Serialize(again));
        for (size_t i = 0; i < tape.m_aItems.size(); ++i)
            EXPECT_EQ(again.m_aItems[i].m_uBits, tape.m_aItems[i].m_uBits) << c.extent.m_uKind << " " << i;
    }

    // Files before object format 1.6 have no version: a capsule's floats are not there, and the
    // sizes of old files are made positive.
    CValueTape old;
    old.m_Version = {1, 5};
    old.PushInt(qEExtentKind_Capsule);
    old.Rewind();
    // SetSphere changes the kind but leaves the capsule sizes in place, so the radius of 3 seen
    // after loading shows that the load did not touch it.
    qCExtentUnion capsule = qCExtentUnion::MakeCapsule(3.0f, 4.0f);
    capsule.SetSphere(1.0f);
    ASSERT_TRUE(capsule.Serialize(old));
    EXPECT_EQ(capsule.m_uKind, u32(qEExtentKind_Capsule));
    EXPECT_EQ(capsule.m_fCapsuleRadius, 3.0f);
    CValueTape oldBox;
    oldBox.m_Version = {1, 5};
    oldBox.PushInt(qEExtentKind_Box);
    oldBox.PushFloat(-1.0f);
    oldBox.PushFloat(2.0f);
    oldBox.PushFloat(-3.0f);
    oldBox.Rewind();
    qCExtentUnion box;
    ASSERT_TRUE(box.Serialize(oldBox));
    EXPECT_EQ(box.m_v3BoxHalfSize, qCVec3(1, 2, 3));

    // A kind outside 0-4 is stored as read and written back as it was; it reads and writes the
    // capsule's floats, has the capsule's bounds and half height, and contains no point.
    for (const i32 odd : {5, -1})
    {
        CValueTape stored;
        stored.PushUInt(2);
        stored.PushInt(odd);
        stored.PushFloat(1.0f);
        stored.PushFloat(2.0f);
        stored.Rewind();
        // Starting as a sphere makes sure the odd kind comes from the tape. For -1 it is held as
        // the unsigned value with the same bits.
        qCExtentUnion e = qCExtentUnion::MakeSphere(1.0f);
        ASSERT_TRUE(e.Serialize(stored)) << odd;
        EXPECT_EQ(e.m_uKind, u32(odd));
        EXPECT_EQ(e.m_fCapsuleRadius, 1.0f);
        EXPECT_EQ(e.m_fCapsuleHeight, 2.0f);
        EXPECT_FALSE(e.Contains(qCVec3(0, 0, 0)));
        EXPECT_EQ(e.GetHalfHeight(), 1.0f);
        qCBox3 bounds;
        e.GetLocalBounds(&bounds);
        EXPECT_EQ(bounds.m_v3Min, qCVec3(-1, -2, -1));
        EXPECT_EQ(bounds.m_v3Max, qCVec3(1, 2, 1));
        CValueTape again;
        ASSERT_TRUE(e.Serialize(again));
        EXPECT_EQ(again.Labels(), (std::vector<std::string>{"", "", "Capsule radius", "Capsule height"}));
        ASSERT_EQ(again.m_aItems.size(), stored.m_aItems.size());
        for (size_t i = 0; i < stored.m_aItems.size(); ++i)
            EXPECT_EQ(again.m_aItems[i].m_uBits, stored.m_aItems[i].m_uBits) << odd << " " << i;
    }

    // A failure part way keeps what was read.
    CValueTape partial;
    // The tape ends after the radius, so reading the half height fails.
    partial.PushUInt(2);
    partial.PushInt(qEExtentKind_Cylinder);
    partial.PushFloat(7.0f);
    partial.Rewind();
    qCExtentUnion cut;
    EXPECT_FALSE(cut.Serialize(partial));
    EXPECT_EQ(cut.m_fCylinderRadius, 7.0f);

    EXPECT_STREQ(qCExtentUnion::GetKindName(qEExtentKind_Cone), "Cone");
    EXPECT_STREQ(qCExtentUnion::GetKindName(9), "");
}

TEST(ExtentUnion, BoxUnderATransform)
{
    qCMatrix4 m;
    m.SetRotationEuler(qCVec3(0.0f, 0.0f, 1.5707963f)); // a quarter turn about z
    m.SetTranslation(qCVec3(10.0f, 0.0f, -1.0f));
    // The turned half sizes are (1, 2, 0.5) around (10, 0, -1), giving x 9 to 11, y -2 to 2 and z
    // -1.5 to -0.5.
    const qCBox3 box = qCExtentUnion(qCVec3(2.0f, 1.0f, 0.5f)).GetBox(m);
    // x and y half sizes swap under the turn.
    EXPECT_NEAR(box.m_v3Min.m_fX, 9.0f, 1e-5f);
    EXPECT_NEAR(box.m_v3Max.m_fX, 11.0f, 1e-5f);
    EXPECT_NEAR(box.m_v3Min.m_fY, -2.0f, 1e-5f);
    EXPECT_NEAR(box.m_v3Max.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(box.m_v3Min.m_fZ, -1.5f, 1e-6f);
    EXPECT_NEAR(box.m_v3Max.m_fZ, -0.5f, 1e-6f);
    // A sphere's box ignores the rotation.
    const qCBox3 sphere = qCExtentUnion::MakeSphere(3.0f).GetBox(m);
    // Exact comparison works because only the translation is used: (10, 0, -1) plus and minus 3.
    EXPECT_EQ(sphere.m_v3Min, qCVec3(7.0f, -3.0f, -4.0f));
    EXPECT_EQ(sphere.m_v3Max, qCVec3(13.0f, 3.0f, 2.0f));
}
