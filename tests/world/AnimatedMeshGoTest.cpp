#include "world/AnimatedMeshGo.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(AnimatedMeshGoState, RoundTripsAndOldFilesKeepSpeedOne)
{
    EnsureMetaStarted();
    const auto fill = [](qCAnimatedMeshGoState& state) {
        state.m_bVisible = false;
        state.m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
        state.m_fCurAnimTime = 1.25f;
        state.m_fCurAnimSpeed = 0.5f;
        state.m_bHilightActive = true;
    };
    ExpectByteIdenticalRoundTrips<qCAnimatedMeshGoState>(fill);

    qCAnimatedMeshGoState source;
    fill(source);
    const std::string text = SaveAsText(source);
    qCAnimatedMeshGoState read;
    ASSERT_TRUE(LoadFromText(read, text));
    EXPECT_EQ(read.m_rrAnim, source.m_rrAnim);
    EXPECT_EQ(read.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(read.m_fCurAnimSpeed, 0.5f);
    EXPECT_TRUE(read.m_bHilightActive);

    // Version 1.0: no speed stored.
    std::string old = Replaced(text, "qCAnimatedMeshGoState[47116](1.1)", "qCAnimatedMeshGoState[47116](1.0)");
    old = Replaced(old, "f|m_fCurAnimSpeed=0.5\n", "");
    ASSERT_NE(old, text);
    qCAnimatedMeshGoState fromOld;
    ASSERT_TRUE(LoadFromText(fromOld, old)) << old;
    EXPECT_EQ(fromOld.m_fCurAnimTime, 1.25f);
    EXPECT_EQ(fromOld.m_fCurAnimSpeed, 1.0f);
}
} // namespace
