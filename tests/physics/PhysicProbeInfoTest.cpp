/*
 * Checks what freshly constructed ground, wall and ceiling probe results hold, and that resetting
 * a ceiling result moves the current hit into the previous one and puts the current one back to
 * its defaults.
 */
#include "physics/PhysicProbeInfo.h"

#include <gtest/gtest.h>

namespace
{
TEST(PhysicProbeInfo, DefaultsAndTheCeilingReset)
{
    const qCEntityCpntPhysicGroundInfo ground;
    EXPECT_FALSE(ground.m_bFound);
    // The largest finite f32, so a measured distance always compares as nearer than a result that
    // found nothing.
    EXPECT_EQ(ground.m_fDistance, 3.4028235e38f);
    EXPECT_EQ(ground.m_v3Normal, qCVec3(0, 1, 0));
    EXPECT_EQ(ground.m_oFilter.m_iPresetId, -1);
    const qCEntityCpntPhysicWallInfo wall;
    EXPECT_EQ(wall.m_v3Normal, qCVec3(1, 0, 0));
    EXPECT_EQ(wall.m_v3Direction, qCVec3(1, 0, 0));

    qCEntityCpntPhysicCeilingInfo ceiling;
    EXPECT_EQ(ceiling.m_oCurrent.m_v3Direction, qCVec3(0, -1, 0));
    EXPECT_EQ(ceiling.m_oPrevious.m_v3Direction, qCVec3(0, -1, 0));
    ceiling.m_oCurrent.m_bFound = true;
    ceiling.m_oCurrent.m_v3Direction = qCVec3(0, 1, 0);
    ceiling.m_oCurrent.m_oFilter = qCPhysicFilter(-1, 4, 8);
    ceiling.m_oCurrent.m_bFlag = true;
    // Taken while the current hit is still filled in; the resets below change the original, and
    // the copy must not follow.
    const qCEntityCpntPhysicCeilingInfo copy = ceiling;
    ceiling.Reset();
    EXPECT_TRUE(ceiling.m_oPrevious.m_bFound) << "the last hit is kept as the previous one";
    EXPECT_EQ(ceiling.m_oPrevious.m_v3Direction, qCVec3(0, 1, 0));
    EXPECT_EQ(ceiling.m_oPrevious.m_oFilter.m_uMask, 8u);
    EXPECT_FALSE(ceiling.m_oCurrent.m_bFound);
    EXPECT_EQ(ceiling.m_oCurrent.m_v3Direction, qCVec3(0, -1, 0));
    ceiling.Reset();
    EXPECT_FALSE(ceiling.m_oPrevious.m_bFound) << "two resets leave both at their defaults";
    EXPECT_EQ(ceiling.m_oPrevious.m_v3Direction, qCVec3(0, -1, 0));
    EXPECT_TRUE(copy.m_oCurrent.m_bFlag) << "copies take every field";
}
} // namespace
