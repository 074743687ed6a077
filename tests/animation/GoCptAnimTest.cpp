#include "animation/GoCptAnim.h"

#include "game_objects/GameObject.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class PolylineRecorder : public qCImRenderer
{
public:
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams&) override
    {
        lines.emplace_back(points.m_pPoints, points.m_pPoints + points.m_uCount);
    }
    std::vector<std::vector<qCVec3>> lines;
};

TEST(GoCptAnim, ComponentsRoundTripWithoutTheEditedLoopFlag)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCGoCptAnimDic>([](qCGoCptAnimDic& c) {
        c.AddEntry("Walk"_qs).m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        c.AddEntry("Idle"_qs);
    });
    ExpectByteIdenticalRoundTrips<qCGoCptAnimTrack>(
        [](qCGoCptAnimTrack& c) { c.m_rAnimation.Set("Animations"_qs, "Path.anim.ot"_qs); });

    qCGoCptAnimTrack looping;
    looping.m_bLoop = true;
    qCGoCptAnimTrack read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(looping)));
    EXPECT_FALSE(read.m_bLoop);

    qCGoCptAnimDic dictionary;
    dictionary.AddEntry("Walk"_qs);
    EXPECT_EQ(dictionary.FindAnimation("Walk"_qs).Get(), nullptr);
    EXPECT_TRUE(dictionary.m_oAnimDic.Contains("Walk"_qs));
}

TEST(GoCptAnim, TrackDrawsThePathOfASingleTrackOnly)
{
    EnsureMetaStarted();
    qCAnimation animation;
    qCAnimationTrack& track = animation.AddTrack("Path"_qs, false);
    for (u32 k = 0; k < 3; ++k)
    {
        qSBoneTransform key;
        key.m_v3Translation = {f32(k), 0, f32(2 * k)};
        track.AddKey(f32(k), key);
    }
    qCGoCptAnimTrack component;
    component.m_rAnimation.GetPointer() = qCAnimationPtr(&animation);
    PolylineRecorder one;
    component.DebugDraw(&one, {});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0], (std::vector<qCVec3>{{0, 0, 0}, {1, 0, 2}, {2, 0, 4}}));

    animation.AddTrack("Other"_qs, false);
    PolylineRecorder two;
    component.DebugDraw(&two, {});
    EXPECT_TRUE(two.lines.empty());
    component.m_rAnimation.Release();
}
} // namespace
