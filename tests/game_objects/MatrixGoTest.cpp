/*
 * Checks the two transforms of a placed object, a stored one and a run-time one. SetPosition() and
 * SetRotation() bring the run-time one along, the world setters change it alone, and
 * ResetCurrentTransform() puts it back to the stored one.
 */
#include "game_objects/MatrixGo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CPlacedThing : public qCDynMatrixGo
{
};

TEST(MatrixGoTest, RotationReplacesTheScaleAndKeepsTheTranslation)
{
    CPlacedThing thing;
    EXPECT_EQ(thing.GetPosition(), qCVec3(0, 0, 0));
    EXPECT_EQ(thing.GetRotation(), qCQuaternion(0, 0, 0, 1));
    EXPECT_EQ(thing.GetMatrix(), qCMatrix4::Identity);

    qCMatrix4 scaled(qCVec3(2, 0, 0), qCVec3(0, 2, 0), qCVec3(0, 0, 2), qCVec3(1, 2, 3));
    thing.SetMatrix(scaled);
    const f32 h = std::sqrt(0.5f);
    // A turn of 90 degrees about Y, which takes +X to -Z. Row 0 goes from (2, 0, 0) to (0, 0, -1):
    // its length is 1 again.
    thing.SetRotation(qCQuaternion(0, h, 0, h));
    EXPECT_NEAR(thing.GetMatrix().GetRow(0).Dot(thing.GetMatrix().GetRow(0)), 1.0f, 1e-6f) << "a pure rotation";
    EXPECT_NEAR(thing.GetMatrix().GetRow(0).m_fZ, -1.0f, 1e-6f);
    EXPECT_EQ(thing.GetPosition(), qCVec3(1, 2, 3));
}

TEST(MatrixGoTest, TheRunTimeTransformReturnsToTheStoredOne)
{
    CPlacedThing thing;
    thing.SetPosition(qCVec3(1, 0, 0));
    EXPECT_EQ(thing.GetWorldPosition(), qCVec3(1, 0, 0)) << "both matrices";
    thing.SetWorldPosition(qCVec3(5, 5, 5));
    EXPECT_EQ(thing.GetPosition(), qCVec3(1, 0, 0));
    thing.SetRotation(qCQuaternion(0, 0, 0, 1));
    EXPECT_EQ(thing.GetWorldPosition(), qCVec3(1, 0, 0)) << "the rotation copies the whole stored matrix";

    thing.SetWorldPosition(qCVec3(5, 5, 5));
    const f32 h = std::sqrt(0.5f);
    thing.SetWorldRotation(qCQuaternion(h, 0, 0, h));
    EXPECT_EQ(thing.GetWorldRotation(), qCQuaternion(h, 0, 0, h));
    thing.ResetCurrentTransform();
    EXPECT_EQ(thing.GetWorldPosition(), qCVec3(1, 0, 0));
    EXPECT_EQ(thing.GetWorldRotation(), qCQuaternion(0, 0, 0, 1));
}
} // namespace
