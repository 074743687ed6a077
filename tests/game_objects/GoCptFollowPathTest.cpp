/*
 * Exercises two components, one that moves a point along a path and one that holds a target
 * pointer, an extent and a transform. The path tests step the component by seconds and compare the
 * distance or point reached, directly or through an owner's GameUpdate. The detector tests read
 * back what it reports to a check report or draws into a recording renderer. Both components are
 * also saved to records and loaded into a fresh object, whose values must differ from the defaults
 * for the comparison to mean anything.
 */
#include "game_framework/CheckReport.h"
#include "game_objects/GoCptDetect.h"
#include "game_objects/GoCptFollowPath.h"
#include "game_objects/PosRotGo.h"
#include "maths/ImRenderer.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class FollowAndDetect : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    template <class T>
    static CRecords Save(T& object)
    {
        CRecords records;
        CRecordingSaver saver(records);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After
        // a failure the caller still gets the records written so far.
        EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
        return records;
    }
};

// The tolerance of 1e-4 fits expected points written with five decimals, such as 0.29289.
void ExpectNear(const qCVec3& actual, const qCVec3& expected, const std::string& where)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-4f) << where;
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-4f) << where;
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-4f) << where;
}

// The default path leads from (0,0,0) over (1,0,0) to (0,1,0), so it is 1 + 1.41421 long, and the
// default speed covers 2 units a second. After 1 s the distance is 2: the first leg plus 1 unit of
// the diagonal, giving x = 1 - 0.70711 and y = 0.70711.
TEST_F(FollowAndDetect, FollowPathWalksTheDefaultPathBackAndForth)
{
    qCGoCptFollowPath follow;
    follow.OnEnterScene();
    EXPECT_NEAR(follow.GetPathLength(), 1.0f + std::sqrt(2.0f), 1e-5f);
    follow.Advance(0.5f);
    ExpectNear(follow.GetCurrentPoint(), qCVec3(1.0f, 0.0f, 0.0f), "after 0.5 s");
    follow.Advance(0.5f);
    ExpectNear(follow.GetCurrentPoint(), qCVec3(0.29289f, 0.70711f, 0.0f), "after 1 s");
    // Reaching the end turns; the overshoot of that frame is dropped.
    follow.Advance(0.3f);
    ExpectNear(follow.GetCurrentPoint(), qCVec3(0.0f, 1.0f, 0.0f), "at the end");
    EXPECT_EQ(follow.GetDirection(), -1);
    // Half the length in seconds at 2 units a second is exactly one full way back.
    follow.Advance(follow.GetPathLength() / 2.0f);
    ExpectNear(follow.GetCurrentPoint(), qCVec3(0.0f, 0.0f, 0.0f), "back at the start");
    follow.Advance(0.1f);
    EXPECT_EQ(follow.GetDirection(), 1) << "turns at the start too";
}

// With speed 1 the two steps add up to 2.3 on a path of length 2. Looping wraps that to 0.3, while
// without looping it stops at 2.0 whatever the ping-pong setting says. The path runs along x from
// the origin, so the x coordinate must equal the distance.
TEST_F(FollowAndDetect, FollowPathModes)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bLoop;
        bool m_bPingPong;
        f32 m_fSpeed;
        f32 m_fFirst;  // seconds of the first step
        f32 m_fSecond; // seconds of the second step
        f32 m_fDistance;
    };
    // A straight path of length 2: (0,0,0) to (2,0,0).
    const SCase cases[] = {
        {"loop wraps past the end", true, false, 1.0f, 1.9f, 0.4f, 0.3f},
        {"no loop stops at the end", false, false, 1.0f, 1.9f, 0.4f, 2.0f},
        {"no loop ignores ping-pong", false, true, 1.0f, 1.9f, 0.4f, 2.0f},
        {"speed 0 stays", true, true, 0.0f, 1.0f, 1.0f, 0.0f},
        {"a NaN speed stays at the start", true, false, NAN, 1.0f, 1.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        qCGoCptFollowPath follow;
        // A new component already has a default path, which must go before the test's own points
        // are added. UpdateLength follows the last point, since wrapping and stopping depend on
        // the length.
        follow.m_oPath.Clear();
        follow.m_oPath.AddPoint(qCVec3(0.0f, 0.0f, 0.0f));
        follow.m_oPath.AddPoint(qCVec3(2.0f, 0.0f, 0.0f));
        follow.m_oPath.UpdateLength();
        follow.SetLoop(c.m_bLoop);
        follow.SetPingPong(c.m_bPingPong);
        follow.SetSpeed(c.m_fSpeed);
        follow.OnEnterScene();
        follow.Advance(c.m_fFirst);
        follow.Advance(c.m_fSecond);
        EXPECT_NEAR(follow.GetDistance(), c.m_fDistance, 1e-5f) << c.m_pName;
        EXPECT_NEAR(follow.GetCurrentPoint().m_fX, c.m_fDistance, 1e-5f) << c.m_pName;
    }
}

TEST_F(FollowAndDetect, FollowPathUpdatesThroughItsOwnerAndStreams)
{
    qCDynPosRotGo owner;
    qCGoCptFollowPath follow;
    owner.AddComponent(&follow, "path"_qs);
    owner.OnEnterScene();
    EXPECT_EQ(owner.GetFirstUpdatedComponent(), &follow);
    // A quarter of a second at the default 2 units a second gives x = 0.5.
    owner.GameUpdate(qSTime{0.25f, 0.25f});
    ExpectNear(follow.GetCurrentPoint(), qCVec3(0.5f, 0.0f, 0.0f), "one frame");
    owner.OnExitScene();

    follow.SetSpeed(7.5f);
    follow.SetPingPong(false);
    // Becomes the fourth point, after the three of the default path.
    follow.m_oPath.AddPoint(qCVec3(0.0f, 0.0f, 4.0f));
    follow.m_oPath.UpdateLength();
    const CRecords records = Save(follow);
    qCGoCptFollowPath back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.GetSpeed(), 7.5f);
    EXPECT_FALSE(back.GetPingPong());
    // Looping was left at its default, so the speed, the ping-pong flag and the added point are
    // what tell loaded data from a fresh object.
    EXPECT_TRUE(back.GetLoop());
    EXPECT_EQ(back.m_oPath.GetPointCount(), 4u);
    EXPECT_EQ(back.m_oPath.GetLastPoint(), qCVec3(0.0f, 0.0f, 4.0f));
}

TEST_F(FollowAndDetect, SpeedIsConstrainedThroughReflection)
{
    const qIMetaClass* meta = qCGoCptFollowPath::GetStaticMetaClass();
    EXPECT_STREQ(meta->GetLabel().CStr(), "Follow path component");
    qCGoCptFollowPath follow;
    // Pairs of written and stored value: the property limits speeds to the range 0 to 100, so 150
    // is stored as 100 and -3 as 0, while 12.5 passes unchanged.
    const std::pair<f32, f32> cases[] = {{150.0f, 100.0f}, {-3.0f, 0.0f}, {12.5f, 12.5f}};
    for (const auto& [written, stored] : cases)
    {
        qCVariant value;
        value.Assign(written);
        SetMetaPropertyValueByName(&follow, meta, "GetSpeed/SetSpeed"_qs, value);
        EXPECT_EQ(follow.GetSpeed(), stored) << written;
    }
    const qIMetaField* loop = FindMetaFieldByName(meta, "GetLoop/SetLoop"_qs);
    ASSERT_NE(loop, nullptr);
    // The id is pinned as a number, so a change to it shows up here.
    EXPECT_EQ(loop->GetId(), 0x0133D682u);
    EXPECT_STREQ(loop->GetLabel().CStr(), "Loop");
}

// Pass 0 examines the target first and the transform second, so the last message in the scaled
// case is the one about the transform. That case counts 2 warnings because "level:x" does not
// resolve either.
TEST_F(FollowAndDetect, DetectChecksItsTargetAndTransform)
{
    qCDynPosRotGo owner;
    qCGoCptDetect detect;
    owner.AddComponent(&detect, "detect"_qs);
    struct SCase
    {
        const char* m_pName;
        const char* m_pPath;
        f32 m_fScale;
        u32 m_uPass;
        u32 m_uWarnings;
        const char* m_pLast;
    };
    const SCase cases[] = {
        {"empty path and identity", "", 1.0f, 0, 1, "Detector has unknown target: Pointer (Game object): '' is empty"},
        {"row scaled by 2", "level:x", 2.0f, 0, 2, "Transform is not orthonormal"},
        {"other passes say nothing", "", 2.0f, 2, 0, nullptr},
    };
    for (const SCase& c : cases)
    {
        // The same component serves all cases, so path and matrix are set anew before the scale
        // goes in.
        detect.m_pTarget.SetPath(qCTStringRef<qChar>(c.m_pPath));
        detect.m_mTransform = qCMatrix4::Identity;
        detect.m_mTransform.m_af[1][1] = c.m_fScale;
        qCCheckReport report;
        detect.Check(c.m_uPass, report);
        EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), c.m_uWarnings) << c.m_pName;
        // The count check above does not end the test on failure, so an empty report must be kept
        // from reaching the index GetEntryCount() - 1.
        if (c.m_pLast && report.GetEntryCount() > 0)
        {
            EXPECT_STREQ(report.GetEntry(report.GetEntryCount() - 1)->m_sMessage.CStr(), c.m_pLast) << c.m_pName;
            // The warning names the owner as its subject, not the component.
            EXPECT_EQ(report.GetEntry(report.GetEntryCount() - 1)->m_pSubject, static_cast<const qIBase*>(&owner));
        }
    }
}

// Notes the shapes it is asked to draw.
class qCShapeRecorder : public qCImRenderer
{
public:
    // Keeps the latest box and parameters only; the counters tell whether and how often a shape
    // arrived.
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        m_oBox = box;
        m_oParams = params;
        ++m_uBoxes;
    }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        m_fRadius = sphere.m_fRadius;
        m_oParams = params;
        ++m_uSpheres;
    }
    qSImBoxDesc m_oBox;
    qSImDrawParams m_oParams;
    f32 m_fRadius = 0.0f;
    u32 m_uBoxes = 0;
    u32 m_uSpheres = 0;
};

TEST_F(FollowAndDetect, DetectDrawsItsExtentWhereItsTransformPlacesIt)
{
    qCDynPosRotGo owner;
    qCGoCptDetect detect;
    owner.AddComponent(&detect, "detect"_qs);
    detect.m_oExtent = qCExtentUnion(qCVec3(1.0f, 2.0f, 3.0f));
    detect.m_mTransform.SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
    qCShapeRecorder renderer;
    qSGoDebugDrawParams params;
    params.m_uColor = 0xFF00FF00u;
    owner.DebugDraw(&renderer, params);
    ASSERT_EQ(renderer.m_uBoxes, 1u) << "the owner passes debug drawing on to its components";
    EXPECT_EQ(renderer.m_oBox.m_v3Max, qCVec3(1.0f, 2.0f, 3.0f));
    // The box itself stays around the origin, and its placement travels in the draw parameters.
    EXPECT_EQ(renderer.m_oParams.m_m4Transform.GetTranslation(), qCVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer.m_oParams.m_oColor.m_fG, 1.0f);
    EXPECT_EQ(renderer.m_oParams.m_oColor.m_fR, 0.0f);

    detect.m_oExtent = qCExtentUnion::MakeSphere(2.5f);
    detect.DebugDraw(&renderer, params);
    EXPECT_EQ(renderer.m_uSpheres, 1u);
    EXPECT_EQ(renderer.m_fRadius, 2.5f);
    // A missing renderer must be tolerated; the call returning is the whole check.
    detect.DebugDraw(nullptr, params);
}

TEST_F(FollowAndDetect, DetectStreamsPointerExtentAndTransform)
{
    qCGoCptDetect detect;
    detect.m_pTarget.SetPath("scene:hero"_qs);
    detect.m_oExtent = qCExtentUnion::MakeSphere(3.0f);
    detect.m_mTransform.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    const CRecords records = Save(detect);
    // Counts the matrix elements in the stream: 4 rows of 4 give 16 records.
    u32 values = 0;
    for (const CRecord& r : records)
        values += r.m_sLabel == "value[]" ? 1u : 0u;
    EXPECT_EQ(values, 16u);
    qCGoCptDetect back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_STREQ(back.m_pTarget.GetPath().CStr(), "scene:hero");
    EXPECT_EQ(back.m_mTransform.GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    // The extents are compared by what they measure at one point. The inequality below proves that
    // a default extent would give another distance there, so the match cannot come from a load
    // that left it alone.
    EXPECT_EQ(back.m_oExtent.GetSignedDistance(qCVec3(5.0f, 0.0f, 0.0f)),
              detect.m_oExtent.GetSignedDistance(qCVec3(5.0f, 0.0f, 0.0f)))
        << "the sphere came back";
    EXPECT_NE(back.m_oExtent.GetSignedDistance(qCVec3(5.0f, 0.0f, 0.0f)),
              qCExtentUnion().GetSignedDistance(qCVec3(5.0f, 0.0f, 0.0f)));
    // The loaded pointer must belong to the component holding it, not to the one that was saved.
    EXPECT_EQ(back.m_pTarget.GetOwner(), static_cast<qIGoPtrOwner*>(&back));

    // Cut short, the stream fails.
    CRecords cut(records.begin(), records.end() - 3);
    qCGoCptDetect partial;
    CRecordingLoader cutLoader(cut);
    EXPECT_FALSE(cutLoader.SerializeRoot(&partial, "Root"));
}
} // namespace
