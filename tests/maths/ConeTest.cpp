/*
 * Exercises the cone value types through exact float comparisons and small tables of cases.
 * Construction stores its arguments untouched, while Ui_SetAt normalises the axis, so the two ways
 * of giving an axis differ for a vector that is not of unit length. The stored form of a truncated
 * cone takes two calls, Serialize and then SerializeApexRadius, on a tape without labels, so reads
 * must follow the write order. The box test is checked against a sphere around the cone, so a hit
 * means only that the box may touch the cone itself.
 */
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/Scalar.h"

#include "maths/ValueTapeTestSupport.h"
#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

TEST(Cone, ConstructionKeepsValuesAsGiven)
{
    const qCCone zero;
    ExpectVec3Eq(qCVec3(), zero.m_v3Apex);
    ExpectVec3Eq(qCVec3(), zero.m_v3At);
    EXPECT_EQ(zero.m_fHeight, 0.0f);
    EXPECT_EQ(zero.m_fHalfAngle, 0.0f);

    // The axis is not normalised by the constructor.
    const qCCone cone({1, 2, 3}, {0, 3, 4}, 5.0f, 0.25f);
    // This axis has length 5; normalising it would give (0, 0.6, 0.8).
    ExpectVec3Eq(qCVec3(0, 3, 4), cone.m_v3At);
    EXPECT_EQ(cone.m_fHeight, 5.0f);
    EXPECT_EQ(cone.m_fHalfAngle, 0.25f);

    const qCTruncatedCone truncated({1, 2, 3}, {0, 1, 0}, 0.5f, 10.0f, 0.3f);
    EXPECT_EQ(truncated.m_fApexRadius, 0.5f);
    EXPECT_EQ(truncated.m_fHeight, 10.0f);
    EXPECT_EQ(truncated.m_fHalfAngle, 0.3f);
    ExpectVec3Eq(qCVec3(1, 2, 3), truncated.m_v3Apex);
    EXPECT_EQ(qCTruncatedCone().m_fApexRadius, 0.0f);

    // Type ids go through the virtual table, also from a copy held as its base.
    const std::unique_ptr<qCCone> held = std::make_unique<qCTruncatedCone>(truncated);
    EXPECT_EQ(held->GetTypeId(), 0x10DFBB1Du);
    EXPECT_EQ(cone.GetTypeId(), 0x3A3u);
    // The cast is valid because held was made as a qCTruncatedCone; the radius shows that the copy
    // was not sliced to its base.
    EXPECT_EQ(static_cast<const qCTruncatedCone&>(*held).m_fApexRadius, 0.5f);

    const qCCylinder cylinder({1, 2, 3}, 4.0f, 5.0f, -6.0f);
    EXPECT_EQ(cylinder.m_fRadius, 4.0f);
    EXPECT_EQ(cylinder.m_fTop, 5.0f);
    EXPECT_EQ(cylinder.m_fBottom, -6.0f);
    EXPECT_EQ(qCCylinder::kTypeId, 0x377u);
}

TEST(Cone, BaseDisc)
{
    const qCCone cone({1, 0, 0}, {0, 0, -1}, 3.0f, 0.5f);
    EXPECT_EQ(cone.GetBaseRadius(), std::tan(0.5f) * 3.0f);
    qCVec3 centre;
    EXPECT_EQ(cone.GetBaseCenter(&centre), &centre);
    // Apex plus axis times height: (1, 0, 0) + 3 * (0, 0, -1).
    ExpectVec3Eq(qCVec3(1, 0, -3), centre);
    // Degenerate cones are valid data.
    EXPECT_EQ(qCCone({}, {0, 1, 0}, 0.0f, 0.5f).GetBaseRadius(), 0.0f);
    EXPECT_EQ(qCCone({}, {0, 1, 0}, 2.0f, 0.0f).GetBaseRadius(), 0.0f);
    // The bit pattern pins the constant to one exact f32.
    EXPECT_EQ(qCCone::kMaxHalfAngle, std::bit_cast<f32>(0x3FBC430Eu));
}

TEST(Cone, SetAtNormalisesOrKeepsTheAxis)
{
    struct Case
    {
        qCVec3 in;
        qCVec3 expected;
    };
    // Differs from each normalised result below, so a rejected input cannot pass for an accepted
    // one.
    const qCVec3 keep(0, 0, -1);
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 1}},
        {{0, 2, 0}, {0, 1, 0}},
        {{3, 0, 4}, {3.0f / 5.0f, 0, 4.0f / 5.0f}},
        {{0, 0, 0}, keep},
        {{0.0017f, 0, 0}, keep}, // squared length 2.89e-6
        {{0.0018f, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A new cone for each case keeps an axis accepted earlier from standing in for the kept
        // one.
        qCCone cone({}, keep, 1.0f, 0.1f);
        cone.Ui_SetAt(c.in);
        ExpectVec3Eq(c.expected, cone.Ui_GetAt());
    }
    // The threshold is on the squared length: pin it within a float step either side.
    for (f32 x = std::nextafter(std::sqrt(3e-6f), 0.0f), n = 0; n < 3; x = std::nextafter(x, 1.0f), ++n)
    {
        qCCone cone({}, keep, 1.0f, 0.1f);
        cone.Ui_SetAt({x, 0, 0});
        // Repeats the strict comparison in f32, so the setter must agree even where the square of
        // the rounded root lands on either side of 3e-6.
        ExpectVec3Eq(x * x > 3e-6f ? qCVec3(1, 0, 0) : keep, cone.m_v3At);
    }
}

TEST(Cone, SerializeWritesUnlabelledFloatsAndStopsAtFailure)
{
    qCTruncatedCone cone({1, 2, 3}, {0, 0, 1}, 0.25f, 7.0f, 0.5f);
    CValueTape tape;
    ASSERT_TRUE(cone.Serialize(tape));
    ASSERT_TRUE(cone.SerializeApexRadius(tape));
    // Serialize gives items 0 to 7, ending with height and half angle; SerializeApexRadius adds
    // item 8.
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3, 0, 0, 1, 7, 0.5f, 0.25f}));
    for (const std::string& label : tape.Labels())
        EXPECT_EQ(label, "");

    qCTruncatedCone loaded;
    tape.Rewind();
    ASSERT_TRUE(loaded.Serialize(tape));
    ASSERT_TRUE(loaded.SerializeApexRadius(tape));
    ExpectVec3Eq(cone.m_v3Apex, loaded.m_v3Apex);
    ExpectVec3Eq(cone.m_v3At, loaded.m_v3At);
    EXPECT_EQ(loaded.m_fHeight, 7.0f);
    EXPECT_EQ(loaded.m_fHalfAngle, 0.5f);
    EXPECT_EQ(loaded.m_fApexRadius, 0.25f);

    // Item 0 is the apex x, 4 the axis y and 7 the half angle: the first, a middle and the last
    // write.
    for (int failAt : {0, 4, 7})
    {
        CValueTape failing;
        failing.m_iFailAt = failAt;
        EXPECT_FALSE(cone.Serialize(failing)) << failAt;
        // Nothing may be written after the failed item.
        EXPECT_EQ(failing.Floats().size(), size_t(failAt));
    }
    CValueTape failing;
    failing.m_iFailAt = 0;
    EXPECT_FALSE(cone.SerializeApexRadius(failing));
}

TEST(Cone, IntersectsBoxBoundUsesTheSphereThroughApexAndRim)
{
    // Height 2, half angle pi/6: the sphere has centre (0, 4/3, 0) and radius 4/3.
    const qCVec3 apex(0, 0, 0);
    const qCVec3 up(0, 1, 0);
    const f32 h = kPi / 6.0f;
    struct Case
    {
        qCBox3 box;
        bool expected;
    };
    // A box hits when its point nearest the centre is within 4/3: starting at y = 2.6 it is 1.267
    // away, while ending at y = -0.01 it is 1.343 away.
    const Case cases[] = {
        {{1.3f, 1.2f, -0.1f, 2.0f, 1.4f, 0.1f}, true},    // beside the cone, inside the sphere
        {{1.36f, 1.2f, -0.1f, 2.0f, 1.4f, 0.1f}, false},  // just past the sphere's side
        {{-0.1f, 2.6f, -0.1f, 0.1f, 3.0f, 0.1f}, true},   // beyond the base, inside the sphere
        {{-0.1f, 2.7f, -0.1f, 0.1f, 3.0f, 0.1f}, false},  // above the sphere's top at 8/3
        {{-0.1f, -1.0f, -0.1f, 0.1f, -0.01f, 0.1f}, false}, // behind the apex
        {{-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f}, true},  // encloses everything
    };
    for (const Case& c : cases)
        EXPECT_EQ(qCCone::IntersectsBoxBound(c.box, apex, up, 2.0f, h), c.expected)
            << c.box.m_v3Min.m_fX << "," << c.box.m_v3Min.m_fY;

    // The radius equals height / (2 cos^2(halfAngle)); a zero half angle gives the height.
    const qCVec3 side(1, 0, 0);
    const f32 r = 3.0f / (2.0f * std::cos(0.4f) * std::cos(0.4f));
    // The sphere passes through the apex at the origin, so along the axis it ends at 2r, about
    // 3.536.
    EXPECT_TRUE(qCCone::IntersectsBoxBound({2 * r - 1e-3f, -0.1f, -0.1f, 9, 0.1f, 0.1f}, apex, side, 3.0f, 0.4f));
    EXPECT_FALSE(qCCone::IntersectsBoxBound({2 * r + 1e-3f, -0.1f, -0.1f, 9, 0.1f, 0.1f}, apex, side, 3.0f, 0.4f));
    // The formula would give radius 1.5 and an end at x = 3; using the height as radius moves the
    // end to 6.
    EXPECT_TRUE(qCCone::IntersectsBoxBound({5.99f, -0.1f, -0.1f, 9, 0.1f, 0.1f}, apex, side, 3.0f, 0.0f));
    EXPECT_FALSE(qCCone::IntersectsBoxBound({6.01f, -0.1f, -0.1f, 9, 0.1f, 0.1f}, apex, side, 3.0f, 0.0f));
}
