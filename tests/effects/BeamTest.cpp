// Beam bounds: the points' box grown by half the largest size, the inverted box of a beam without
// points, and the object's box taking the union only when it changed.
#include "effects/Beam.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <utility>

namespace
{
// Points given as {position, size}.
qSBeam Beam(std::initializer_list<std::pair<qCVec3, f32>> points)
{
    qSBeam beam;
    for (const auto& [position, size] : points)
    {
        qCBeamPoint point;
        point.m_v3Position = position;
        point.m_fSize = size;
        beam.m_vPoints.Append(point);
    }
    return beam;
}

void ExpectBox(const qCBox3& box, f32 minX, f32 minY, f32 minZ, f32 maxX, f32 maxY, f32 maxZ)
{
    EXPECT_EQ(box.m_v3Min, qCVec3(minX, minY, minZ));
    EXPECT_EQ(box.m_v3Max, qCVec3(maxX, maxY, maxZ));
}
} // namespace

TEST(BeamBounds, ThePointsBoxGrowsByHalfTheLargestSize)
{
    qSBeam beam = Beam({{qCVec3(0, 0, 0), 2.0f}, {qCVec3(10, 0, 0), 4.0f}});
    UpdateBeamBounds(beam);
    ExpectBox(beam.m_oBox, -2, -2, -2, 12, 2, 2);

    // Sizes never pull the growth below 0.
    qSBeam flat = Beam({{qCVec3(1, 2, 3), 0.0f}, {qCVec3(-1, 5, 0), -3.0f}});
    UpdateBeamBounds(flat);
    ExpectBox(flat.m_oBox, -1, 2, 0, 1, 5, 3);
}

TEST(BeamBounds, ABeamWithoutPointsKeepsTheInvertedBox)
{
    qSBeam beam;
    beam.m_oBox.Set(0, 0, 0, 1, 1, 1);
    UpdateBeamBounds(beam);
    ExpectBox(beam.m_oBox, FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    EXPECT_EQ(FLT_MAX, 3.4028235e38f);
}

TEST(BeamBounds, TheObjectBoxUnitesTheBeamsAndChangesOnlyWhenItDiffers)
{
    qSBeam beams[3] = {Beam({{qCVec3(0, 0, 0), 2.0f}}), Beam({}), Beam({{qCVec3(5, 5, 5), 0.0f}})};
    qCBox3 box(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(UpdateBeamObjectBounds(beams, 3, box));
    ExpectBox(box, -1, -1, -1, 5, 5, 5);
    EXPECT_FALSE(UpdateBeamObjectBounds(beams, 3, box));

    // No beam at all: the inverted box.
    EXPECT_TRUE(UpdateBeamObjectBounds(nullptr, 0, box));
    ExpectBox(box, FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
}
