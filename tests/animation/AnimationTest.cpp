/*
 * Exercises keyframe tracks and the animations made of them: sampling, storing, editing, reducing,
 * finding and appending. Many cases start from ThreeKeys, whose x is ten times the key time, so an
 * expected x tells which time was really sampled. SampledX returns that x for one sample, and
 * Replace damages saved text for the loading test. The fixture starts the reflection once for the
 * suite, and each test builds its own tracks.
 */
#include "animation/Animation.h"

#include "animation/Pose.h"
#include "render/Skeleton.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class AnimationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Makes a key pose at x, turned by angle radians about the y axis.
qSBoneTransform At(f32 x, f32 angle = 0.0f)
{
    qSBoneTransform t;
    t.m_v3Translation = {x, 0.0f, 0.0f};
    t.m_qRotation.SetFromAxisAngle(angle, {0, 1, 0});
    return t;
}

// Keys at 0, 1 and 2 s moving x through 0, 10 and 20.
qCAnimationTrack ThreeKeys()
{
    qCAnimationTrack track;
    track.SetName("ns:Spine"_qs);
    // The rotation grows by 0.5 radians per key, so halfway between the first two keys it is 0.25.
    for (u32 i = 0; i < 3; ++i)
        track.AddKey(f32(i), At(10.0f * f32(i), 0.5f * f32(i)));
    return track;
}

f32 SampledX(const qCAnimationTrack& track, f32 t, bool loop)
{
    qSBoneTransform out;
    // An empty track would fail this expectation, so the test of one calls Sample directly.
    EXPECT_TRUE(track.Sample(t, out, loop));
    return out.m_v3Translation.m_fX;
}

// Replaces the first occurrence. A pattern that is not found is reported, because otherwise the
// text would be passed on undamaged.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST_F(AnimationTest, SamplingHandlesKeyEdgesAndWraps)
{
    const qCAnimationTrack track = ThreeKeys();
    struct Case
    {
        f32 time;
        bool loop;
        f32 x;
    };
    // Looping takes 2.5 back to 0.5, giving 5, while 4.0 lands on the end of the period and gives
    // 20, not 0. A time before the first key holds that key even when looping: -1 gives 0,
    // although WrapTime turns -1 into 1, where x would be 10.
    const Case cases[] = {
        {0.5f, false, 5.0f}, {2.0f, false, 20.0f}, {7.0f, false, 20.0f}, {2.5f, true, 5.0f},
        {4.0f, true, 20.0f}, {-1.0f, true, 0.0f},  {0.0f, false, 0.0f},  {1.0f, false, 10.0f},
        {1e30f, true, 20.0f}, // a far time still wraps (to the period's end here), without hanging
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SampledX(track, c.time, c.loop), c.x, 1e-4f) << c.time << (c.loop ? " loop" : "");

    // The 99 is a marker: sampling an empty track returns false and must leave the output as it
    // was.
    qSBoneTransform out = At(99);
    qCAnimationTrack empty;
    EXPECT_FALSE(empty.Sample(1.0f, out, true));
    EXPECT_EQ(out.m_v3Translation.m_fX, 99.0f);

    qCAnimationTrack single;
    single.AddKey(0.5f, At(3));
    // Two keys at the same time form a segment of zero length, where interpolating would divide by
    // zero. The first key is expected, before, near and after that time.
    qCAnimationTrack zeroLength;
    zeroLength.AddKey(0.0f, At(1));
    zeroLength.AddKey(0.0f, At(2));
    for (f32 t : {-1.0f, 0.25f, 9.0f})
    {
        EXPECT_EQ(SampledX(single, t, true), 3.0f);
        EXPECT_EQ(SampledX(zeroLength, t, false), 1.0f);
    }

    // Halfway rotation of both interpolations lies between the keys.
    qCAnimationTrack rotating = ThreeKeys();
    for (bool nlerp : {false, true})
    {
        // Halfway between two rotations, spherical and normalised linear interpolation agree, so
        // one expected angle of 0.25 serves both settings.
        rotating.m_bNormalizedInterpolation = nlerp;
        rotating.Sample(0.5f, out, false);
        EXPECT_NEAR(qCQuaternion::AngleTo(out.m_qRotation, At(0, 0.25f).m_qRotation), 0.0f, 2e-3f);
    }
}

// A bone samples its track, and falls back on its bind pose where the track has no key: the
// decomposed transform, or the local bind matrix itself.
TEST_F(AnimationTest, ABoneSamplesItsTrackOrItsBindPose)
{
    qCBone bone;
    // The two bind forms differ, with x 7 in the transform and 5 in the matrix, so a result tells
    // which of them was used.
    bone.m_oLocalBindTransform = At(7.0f);
    bone.m_mLocalBind = qCMatrix4::Identity;
    bone.m_mLocalBind.m_af[3][0] = 5.0f;
    const qCAnimationTrack track = ThreeKeys();
    const qCAnimationTrack empty;

    qSBoneTransform out;
    bone.SampleLocalTransform(track, 0.5f, false, out);
    EXPECT_NEAR(out.m_v3Translation.m_fX, 5.0f, 1e-4f);
    bone.SampleLocalTransform(track, 2.5f, true, out);
    EXPECT_NEAR(out.m_v3Translation.m_fX, 5.0f, 1e-4f);
    bone.SampleLocalTransform(empty, 0.5f, false, out);
    EXPECT_EQ(out.m_v3Translation.m_fX, 7.0f);

    qCMatrix4 m;
    bone.SampleLocalMatrix(track, 1.0f, false, m);
    EXPECT_NEAR(m.m_af[3][0], 10.0f, 1e-4f);
    bone.SampleLocalMatrix(empty, 1.0f, false, m);
    // The matrix comes back as stored, not rebuilt from the transform, whose x is 7.
    EXPECT_EQ(m, bone.m_mLocalBind);
}

TEST_F(AnimationTest, StoredFormsRoundTripPlainAndQuantised)
{
    qCAnimation animation;
    animation.m_sLabel = "walk"_qs;
    qCAnimationTrack& track = animation.AddTrack("rig:Hip"_qs, true);
    // The assignment replaces the name as well, so the short name checked below is "Spine" and not
    // "Hip".
    track = ThreeKeys();
    track.m_vKeys[1].m_v3Scale = {2, 2, 2};
    track.m_vKeys[2].m_qRotation.SetFromAxisAngle(kPi, {0, 0, 1}); // stored as -pi
    animation.SetDuration(2.0f);
    animation.m_oBox = qCBox3(0, 0, 0, 20, 0, 0);

    qCAnimation plain;
    ASSERT_TRUE(BinaryRoundTrip(animation, plain));
    ASSERT_EQ(plain.GetTrackCount(), 1u);
    // The plain form keeps the scale of 2; the quantised form below gives 1 for the same key.
    EXPECT_EQ(plain.GetTrack(0).m_vKeys[1].m_v3Scale, qCVec3(2, 2, 2));
    EXPECT_EQ(plain.GetTrack(0).m_vTimes[2], 2.0f);
    EXPECT_EQ(plain.GetTrack(0).GetShortName(), "Spine"_qs);
    EXPECT_EQ(plain.GetDuration(), 2.0f);
    EXPECT_EQ(plain.m_oBox, animation.m_oBox);
    EXPECT_STREQ(plain.m_sLabel.CStr(), "walk");

    animation.SetStorageMode(qCAnimationTrack::kStorageF2A2);
    for (bool text : {false, true})
    {
        qCAnimation quantised;
        if (text)
            ASSERT_TRUE(LoadFromText(quantised, SaveAsText(animation)));
        else
            ASSERT_TRUE(BinaryRoundTrip(animation, quantised));
        const qCAnimationTrack& q = quantised.GetTrack(0);
        ASSERT_EQ(q.GetKeyCount(), 3u);
        EXPECT_EQ(q.m_uStorageMode, qCAnimationTrack::kStorageF2A2);
        EXPECT_EQ(q.m_vTimes[0], 0.0f);
        EXPECT_NEAR(q.m_vTimes[2], 2.0f, 1e-6f);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(q.m_vKeys[i].m_v3Translation.m_fX, track.m_vKeys[i].m_v3Translation.m_fX, 1e-3f);
            // Either sign of the quaternion is the same rotation (an angle of pi is stored as -pi).
            EXPECT_NEAR(std::fabs(q.m_vKeys[i].m_qRotation.Dot(track.m_vKeys[i].m_qRotation)), 1.0f, 1e-4f);
            EXPECT_EQ(q.m_vKeys[i].m_v3Scale, qCVec3(1, 1, 1)); // scale is not stored
        }
    }
}

// Found by fuzzing the animation reader: a key translation that is not a number was coded by an
// out-of-range conversion.
TEST_F(AnimationTest, QuantisingKeepsKeysThatAreNotNumbers)
{
    qCAnimation animation;
    qCAnimationTrack& track = animation.AddTrack("Hip"_qs, false);
    // NaN has no place in a value range, and the next two keys lie near the f32 limits, so that
    // their span of 6.8e38 overflows.
    track.AddKey(0.0f, At(std::nanf("")));
    track.AddKey(1.0f, At(3.4e38f));
    track.AddKey(2.0f, At(-3.4e38f));
    animation.SetStorageMode(qCAnimationTrack::kStorageF2A2);
    qCAnimation loaded;
    ASSERT_TRUE(BinaryRoundTrip(animation, loaded));
    // The translations are not compared: the load has to succeed with all three keys and the last
    // time intact.
    ASSERT_EQ(loaded.GetTrack(0).GetKeyCount(), 3u);
    EXPECT_EQ(loaded.GetTrack(0).m_vTimes[2], 2.0f);
}

TEST_F(AnimationTest, DamagedTracksAreRefusedWithNothingKept)
{
    qCAnimation animation;
    animation.AddTrack("Hip"_qs, false) = ThreeKeys();
    // The assignment above also brought in the name from ThreeKeys; this puts "Hip" back.
    animation.GetTrack(0).SetName("Hip"_qs);
    animation.GetTrack(0).m_vTimes[1] = 1.25f;
    // Saved before the storage mode changes, so that the two texts hold the same keys in both
    // forms.
    const std::string plain = SaveAsText(animation);
    animation.SetStorageMode(qCAnimationTrack::kStorageF2A2);
    const std::string quantised = SaveAsText(animation);

    struct Case
    {
        const char* what;
        std::string text;
    };
    // The first case makes the times 0, 2.5, 2. The other two change the stored 3 to 1000001 and
    // to 2 and leave the rest as written for three keys.
    const Case cases[] = {
        {"decreasing times", Replace(plain, "f|Vector[1]=1.25", "f|Vector[1]=2.5")},
        {"too many keys", Replace(quantised, "u|(null)=3\n", "u|(null)=1000001\n")},
        {"short key block", Replace(quantised, "u|(null)=3\n", "u|(null)=2\n")},
    };
    for (const Case& c : cases)
    {
        qCAnimation loaded;
        EXPECT_FALSE(LoadFromText(loaded, c.text)) << c.what << "\n" << c.text;
        // One bad track refuses the whole animation, and no track read before the fault may
        // remain.
        EXPECT_EQ(loaded.GetTrackCount(), 0u) << c.what;
    }
    // The unedited text loads, so the plain refusal above comes from the edit and not from the
    // format.
    qCAnimation fine;
    EXPECT_TRUE(LoadFromText(fine, plain)) << plain;
}

TEST_F(AnimationTest, EditingAndReduction)
{
    qCAnimationTrack track = ThreeKeys();
    // Looping adds or subtracts the last key time (2) until the time lies in [0, 2].
    for (const auto& [time, wrapped] : {std::pair{5.0f, 1.0f}, {4.0f, 2.0f}, {6.0f, 2.0f}, {2.0f, 2.0f},
                                        {-1.0f, 1.0f}, {-2.0f, 0.0f}, {-4.5f, 1.5f}})
        EXPECT_EQ(track.WrapTime(time, true), wrapped) << time;
    // Near 1e30 neighbouring f32 values lie far more than 2 apart, so subtracting 2 again and
    // again would change nothing and the loop would not end. The range alone is checked.
    const f32 far = track.WrapTime(1e30f, true);
    EXPECT_TRUE(far >= 0.0f && far <= 2.0f) << far;
    EXPECT_EQ(track.WrapTime(5.0f, false), 2.0f);
    // The key goes between 1 and 2, at index 2. The next time, 1.501, is 0.001 away and within the
    // tolerance of 0.01, so it overwrites this pose.
    track.InsertKey(1.5f, At(15), 0.01f);
    track.InsertKey(1.501f, At(16), 0.01f); // replaces, time kept
    ASSERT_EQ(track.GetKeyCount(), 4u);
    EXPECT_EQ(track.m_vTimes[2], 1.5f);
    EXPECT_EQ(track.m_vKeys[2].m_v3Translation.m_fX, 16.0f);
    EXPECT_TRUE(track.RemoveKey(1.5f, 0.0f));
    // The times are now 0, 1, 2. Dropping the first key also shifts the rest to start at 0, so 1
    // and 2 become 0 and 1.
    EXPECT_TRUE(track.DropFirstKey());
    EXPECT_EQ(track.m_vTimes[0], 0.0f);
    EXPECT_EQ(track.m_vTimes[1], 1.0f);
    // Two keys are left, and the call refuses to go below that.
    EXPECT_FALSE(track.DropFirstKey());

    // Interior keys equal in position and rotation go; a key that moves stays.
    qCAnimationTrack still;
    // The key count before the call serves as the time, giving times 0 to 4.
    for (f32 x : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f})
        still.AddKey(f32(still.GetKeyCount()), At(x));
    qCAnimationTrack kept = still;
    // With both tolerances at 0 even key 1, which equals its neighbours, stays.
    kept.ReduceKeys(0.0f, 0.0f);
    EXPECT_EQ(kept.GetKeyCount(), 5u);
    kept.ReduceKeys(0.0f, 0.01f);
    EXPECT_EQ(kept.GetKeyCount(), 4u); // key 1 only: keys 2 and 3 differ in position
    // A position tolerance of 2 covers the step of 1, so all three interior keys go and the two
    // ends stay.
    still.ReduceKeys(2.0f, 0.01f);
    EXPECT_EQ(still.GetKeyCount(), 2u);
}

TEST_F(AnimationTest, TracksAreFoundByFullOrShortNameAndAppended)
{
    qCAnimation a;
    a.AddTrack("ns:Spine"_qs, false).AddKey(0.0f, At(0));
    a.GetTrack(0).AddKey(1.0f, At(1));
    a.SetDuration(1.0f);
    EXPECT_EQ(a.FindTrack("ns:Spine"_qs), 0);
    EXPECT_EQ(a.FindTrack("Spine"_qs), -1);
    // The prefix is ignored on both sides, so "other:Spine" finds "ns:Spine", while FindTrack
    // wants the full name. A name with nothing after the colon finds no track.
    EXPECT_EQ(a.FindTrackByShortName("other:Spine"_qs), 0);
    EXPECT_EQ(a.FindTrackByShortName("ns:"_qs), -1);

    qCAnimation b;
    b.CopyFrom(a);
    EXPECT_EQ(b.GetDuration(), 1.0f);
    // The keys of b move by the duration of a, from 0 and 1 to 1 and 2.
    a.Append(b);
    EXPECT_EQ(a.GetDuration(), 2.0f);
    ASSERT_EQ(a.GetTrack(0).GetKeyCount(), 3u); // the key at 0 is skipped
    EXPECT_EQ(a.GetTrack(0).m_vTimes[2], 2.0f);
    qCTString<> info;
    a.GetInfo(info);
    EXPECT_STREQ(info.CStr(), "1Tr x 2s");
}

// The key segment of a time by binary search, the duration, looping by whole periods, and a track
// whose times outnumber its keys (or the reverse) sampling the keys that have a time.
TEST_F(AnimationTest, KeySegmentsDurationAndUnevenCounts)
{
    qCAnimationTrack track;
    for (u32 i = 0; i < 6; ++i)
        track.AddKey(f32(i), At(10.0f * f32(i)));
    // A time on a key belongs to the segment starting there: 2.99 gives 2 and 3.0 gives 3. From
    // the last key on, the result is the last index, 5, which has no following key to blend with.
    const struct
    {
        f32 m_fTime;
        u32 m_uSegment;
    } segments[] = {{0.0f, 0}, {0.5f, 0}, {1.0f, 1}, {2.99f, 2}, {3.0f, 3}, {4.5f, 4}, {5.0f, 5}, {9.0f, 5}};
    for (const auto& c : segments)
        EXPECT_EQ(track.FindKeySegment(c.m_fTime), c.m_uSegment) << "t " << c.m_fTime;
    EXPECT_EQ(track.GetDuration(), 5.0f);
    EXPECT_EQ(qCAnimationTrack().GetDuration(), 0.0f);
    // An empty track also gives 0, although it has no key 0, so a caller must check the key count
    // itself.
    EXPECT_EQ(qCAnimationTrack().FindKeySegment(1.0f), 0u);

    const qCAnimationTrack three = ThreeKeys();
    EXPECT_NEAR(SampledX(three, 5.0f, true), 10.0f, 1e-4f) << "5 s of a 2 s loop samples 1 s";
    EXPECT_NEAR(SampledX(three, 1.5f, false), 15.0f, 1e-4f);

    // With times 0 to 3 but three keys, 2.5 holds the third key.
    qCAnimationTrack moreTimes = ThreeKeys();
    moreTimes.m_vTimes.Append(3.0f);
    EXPECT_NEAR(SampledX(moreTimes, 2.5f, false), 20.0f, 1e-4f) << "the fourth time has no key";
    qCAnimationTrack moreKeys = ThreeKeys();
    *moreKeys.m_vKeys.AppendDefault() = At(99.0f);
    EXPECT_NEAR(SampledX(moreKeys, 2.5f, false), 20.0f, 1e-4f) << "the fourth key has no time";
}
