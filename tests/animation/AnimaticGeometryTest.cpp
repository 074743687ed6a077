#include "animation/AnimaticGeometry.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(AnimaticGeometry, RoundTripsWithItsPlayerAndReadsTheOldName)
{
    EnsureMetaStarted();
    const auto fill = [](qCAnimaticGeometryGoCpt& c) {
        c.m_oPlayer.SetGroupCount(1);
        c.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_sName = "Idle"_qs;
        c.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_vpAlternates[0]->m_oAnimation.Set("Animations"_qs,
                                                                                             "Idle.anim.ot"_qs);
    };
    ExpectByteIdenticalRoundTrips<qCAnimaticGeometryGoCpt>(fill);

    qCAnimaticGeometryGoCpt source;
    fill(source);
    std::string text = SaveAsText(source);
    const std::string current = "qCAnimaticGeometryGoCpt[9192](1.1)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, current.size(), "qCGoCptGeometryAnm[9192](1.1)");
    qCAnimaticGeometryGoCpt read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    ASSERT_EQ(read.m_oPlayer.m_oAnimaticSet.m_vpInternalGroups.GetCount(), 1u);
    EXPECT_EQ(read.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_sName, "Idle"_qs);
    EXPECT_EQ(read.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_pSet, &read.m_oPlayer.m_oAnimaticSet);
}
} // namespace
