// Small records other subsystems hand around: the depth fog colour, the quadtree settings copy and
// a new merged-mesh part.
#include "game/core/TkFogSettings.h"
#include "partitioning/QuadTreeSettings.h"
#include "world/MergedMeshPart.h"

#include <gtest/gtest.h>

// The colour is changed through a local variable, and a second read of the settings must still
// give 0.1 for red.
TEST(SmallRecordsTest, FogColourIsACopy)
{
    qCTkDepthFogSettings fog;
    fog.m_oFogColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    qCColor colour = fog.GetFogColor();
    EXPECT_EQ(colour, qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    colour.m_fR = 1.0f;
    EXPECT_EQ(fog.GetFogColor().m_fR, 0.1f);
}

TEST(SmallRecordsTest, QuadTreeSettingsCopyOwnsItsVector)
{
    qSQuadTreeSettings source;
    source.m_auWords[2] = 0x1122334455667788ull;
    source.m_auValues[0] = 7;
    source.m_auValues[4] = 9;
    source.m_vValues.Append(3);
    source.m_vValues.Append(4);
    qSQuadTreeSettings copy;
    // The copy starts with 99 in its vector, so a count of 2 after copying shows that the old
    // values are replaced, not appended to.
    copy.m_vValues.Append(99);
    CopyQuadTreeSettings(copy, source);
    EXPECT_EQ(copy.m_auWords[2], 0x1122334455667788ull);
    EXPECT_EQ(copy.m_auValues[0], 7u);
    EXPECT_EQ(copy.m_auValues[4], 9u);
    ASSERT_EQ(copy.m_vValues.GetCount(), 2u);
    EXPECT_NE(copy.m_vValues.GetData(), source.m_vValues.GetData());
    // With separate buffers, writing 5 into the source leaves the copy's first value at 3.
    source.m_vValues[0] = 5;
    EXPECT_EQ(copy.m_vValues[0], 3u);
    // Copying onto itself must keep both values; emptying the target before reading the source
    // would lose them.
    CopyQuadTreeSettings(copy, copy);
    EXPECT_EQ(copy.m_vValues.GetCount(), 2u);
}

TEST(SmallRecordsTest, ANewMergedMeshPartIsEmptyWithTheIdentity)
{
    // Without an initialiser here, the values checked come from the type's own default
    // construction.
    const qSMergedMeshPart part;
    EXPECT_TRUE(part.m_sName.IsEmpty() && part.m_sSource.IsEmpty());
    EXPECT_TRUE(part.m_oPair.first.IsEmpty() && part.m_oPair.second.IsEmpty());
    EXPECT_EQ(part.m_pMesh, nullptr);
    EXPECT_EQ(part.m_m4Transform, qCMatrix4::Identity);
}
