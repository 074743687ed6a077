// Camera lines and the arena camera: the lines' constraint at segments, ends and corners, their
// stored form; the arena camera's layouts and upgrades, lens warnings, spring speed limit, dead
// zone and rail.
#include "app/SettingsTestSupport.h"
#include "game/cameras/TkCameraArena.h"
#include "game/cameras/TkCameraLimit.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
qCTkCameraLimitGo* MakeLine(std::initializer_list<qCVec3> points, f32 marginZ = 0.0f)
{
    auto* line = new qCTkCameraLimitGo();
    line->m_oLine.Clear();
    for (const qCVec3& p : points)
        line->m_oLine.AddPoint(p);
    line->m_fMarginPosZ = line->m_fMarginNegZ = marginZ;
    line->m_fMarginPosX = line->m_fMarginNegX = marginZ;
    line->UpdateBounds();
    return line;
}

struct SLineCase
{
    const char* m_pName;
    qCVec3 m_v3Point;
    bool m_bMoved;
    qCVec3 m_v3Result;
};
} // namespace

// The default line from (-1, 0, 0) to (1, 0, 0) allows -z.
TEST(TkCameraLimit, StraightLineMovesPointsOnItsForbiddenSide)
{
    EnsureMetaStarted();
    std::unique_ptr<qCTkCameraLimitGo> line(MakeLine({qCVec3(-1, 0, 0), qCVec3(1, 0, 0)}, 1.0f));
    qCVec3 normal;
    ASSERT_TRUE(line->GetSegmentNormal(0, normal));
    EXPECT_EQ(normal.m_fZ, -1.0f);
    const SLineCase cases[] = {
        {"forbidden side", qCVec3(0.0f, 2.0f, 0.5f), true, qCVec3(0.0f, 2.0f, 0.0f)},
        {"allowed side", qCVec3(0.0f, 0.0f, -0.5f), false, qCVec3(0.0f, 0.0f, -0.5f)},
        {"on the line", qCVec3(0.5f, 0.0f, 0.0f), true, qCVec3(0.5f, 0.0f, 0.0f)},
        {"beyond the last point", qCVec3(1.5f, 0.0f, 0.5f), false, qCVec3(1.5f, 0.0f, 0.5f)},
        {"outside the bounds", qCVec3(0.0f, 0.0f, 3.0f), false, qCVec3(0.0f, 0.0f, 3.0f)},
    };
    for (const SLineCase& c : cases)
    {
        qCVec3 p = c.m_v3Point;
        EXPECT_EQ(line->Constrain(p), c.m_bMoved) << c.m_pName;
        EXPECT_EQ(p, c.m_v3Result) << c.m_pName;
    }
    // With zero margins only points on z = 0 are tested.
    std::unique_ptr<qCTkCameraLimitGo> thin(MakeLine({qCVec3(-1, 0, 0), qCVec3(1, 0, 0)}));
    qCVec3 p(0.0f, 0.0f, 0.5f);
    EXPECT_FALSE(thin->Constrain(p));
}

// A corner that turns towards the forbidden side moves a point only when both segments refuse
// it; one turning towards the allowed side moves it when either does.
TEST(TkCameraLimit, CornersAndOverlappingLines)
{
    EnsureMetaStarted();
    // (-2, 0) -> (0, 0) -> (0, 2): the allowed side is -z on the first, +x on the second.
    std::unique_ptr<qCTkCameraLimitGo> turnsLeft(MakeLine({qCVec3(-2, 0, 0), qCVec3(0, 0, 0), qCVec3(0, 0, 2)}, 2.0f));
    // The same corner walked the other way allows the inside.
    std::unique_ptr<qCTkCameraLimitGo> turnsRight(MakeLine({qCVec3(0, 0, 2), qCVec3(0, 0, 0), qCVec3(-2, 0, 0)}, 2.0f));
    // Nearest the corner, outside the first segment only.
    const qCVec3 point(0.5f, 0.0f, -0.5f);
    qCVec3 a = point, b = point;
    const bool left = turnsLeft->Constrain(a);
    const bool right = turnsRight->Constrain(b);
    EXPECT_NE(left, right);
    EXPECT_EQ(left ? a : b, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(left ? b : a, point);
    // Two lines: the head acts first, the second sees its result.
    qCTVector<qCTkCameraLimitGo*> lines;
    std::unique_ptr<qCTkCameraLimitGo> first(MakeLine({qCVec3(-1, 0, 0), qCVec3(1, 0, 0)}, 1.0f));
    std::unique_ptr<qCTkCameraLimitGo> second(MakeLine({qCVec3(-1, 0, -0.5f), qCVec3(1, 0, -0.5f)}, 1.0f));
    lines.Append(first.get());
    lines.Append(second.get());
    qCVec3 p(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(TkConstrainByCameraLines(lines, p));
    EXPECT_EQ(p, qCVec3(0.0f, 0.0f, -0.5f));
    // One point: ignored.
    std::unique_ptr<qCTkCameraLimitGo> single(MakeLine({qCVec3(0, 0, 0)}, 5.0f));
    qCVec3 q(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(single->Constrain(q));
}

// Points move with the object; the stored form comes back; two equal points in a row are refused.
namespace
{
// The arrows and boxes drawn.
class CLimitDrawRecorder : public qCImRenderer
{
public:
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32, const qSImDrawParams&) override
    {
        m_vArrows.push_back({from, to});
    }
    void DrawBox(const qCBox3& box, const qCMatrix4&, const qSImDrawParams&) override { m_vBoxes.push_back(box); }
    std::vector<std::pair<qCVec3, qCVec3>> m_vArrows;
    std::vector<qCBox3> m_vBoxes;
};
} // namespace

// Selected, a line draws a unit arrow from each segment's middle toward its allowed side (none
// for a segment without horizontal extent) and its bounds; unselected without the flag, nothing.
TEST(TkCameraLimit, DebugDrawingShowsTheAllowedSidesAndTheBounds)
{
    EnsureMetaStarted();
    std::unique_ptr<qCTkCameraLimitGo> line(
        MakeLine({qCVec3(-1, 0, 0), qCVec3(1, 0, 0), qCVec3(1, 2, 0), qCVec3(1, 2, 2)}, 1.0f));
    CLimitDrawRecorder quiet;
    line->DebugDraw(&quiet, qSGoDebugDrawParams());
    EXPECT_TRUE(quiet.m_vArrows.empty() && quiet.m_vBoxes.empty());
    qSGoDebugDrawParams selected;
    selected.m_abRequests[0] = true;
    CLimitDrawRecorder drawn;
    line->DebugDraw(&drawn, selected);
    ASSERT_EQ(drawn.m_vArrows.size(), 2u);
    EXPECT_TRUE(drawn.m_vArrows[0].first == qCVec3(0, 0, 0));
    EXPECT_TRUE(drawn.m_vArrows[0].second == qCVec3(0, 0, -1));
    EXPECT_TRUE(drawn.m_vArrows[1].first == qCVec3(1, 2, 1));
    EXPECT_TRUE(drawn.m_vArrows[1].second == qCVec3(2, 2, 1));
    ASSERT_EQ(drawn.m_vBoxes.size(), 1u);
    EXPECT_TRUE(drawn.m_vBoxes[0].m_v3Min == line->m_oBounds.m_v3Min);
    EXPECT_TRUE(drawn.m_vBoxes[0].m_v3Max == line->m_oBounds.m_v3Max);
}

namespace
{
class CArenaDrawRecorder : public qCImRenderer
{
public:
    void DrawSphereCircles(const qCVec3& centre, f32 r, const qSImDrawParams&) override { m_vSpheres.push_back({centre, r}); }
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams&) override
    {
        m_vBoxes.push_back({min, max});
    }
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) override { ++m_uLines; }
    std::vector<std::pair<qCVec3, f32>> m_vSpheres;
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;
    u32 m_uLines = 0;
};
} // namespace

// Selected and active: the focus (small), the dead zone around its centre, the line from the
// focus while it trails the target, and the computed target, target and focus.
TEST(TkCameraArena, DebugDrawingShowsTheFocusTheDeadZoneAndTheTargets)
{
    EnsureMetaStarted();
    qCTkCameraArenaGo camera;
    qSGoDebugDrawParams selected;
    selected.m_abRequests[0] = true;
    CArenaDrawRecorder idle;
    camera.DebugDraw(&idle, selected);
    EXPECT_TRUE(idle.m_vSpheres.empty() && idle.m_vBoxes.empty()); // not active
    camera.m_bActive = true;
    camera.m_bDeadZone = true;
    camera.m_v3DeadZoneCentre = qCVec3(1.0f, 0.0f, 1.0f);
    camera.m_v3Focus = qCVec3(0.0f, 0.0f, 0.0f);
    camera.m_v3Target = qCVec3(1.0f, 0.0f, 0.0f);
    camera.m_v3ComputedTarget = qCVec3(2.0f, 0.0f, 0.0f);
    CArenaDrawRecorder drawn;
    camera.DebugDraw(&drawn, selected);
    ASSERT_EQ(drawn.m_vSpheres.size(), 4u);
    EXPECT_EQ(drawn.m_vSpheres[0].second, 0.05f);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(drawn.m_vSpheres[i].second, 0.1f);
    EXPECT_TRUE(drawn.m_vSpheres[1].first == camera.m_v3ComputedTarget);
    ASSERT_EQ(drawn.m_vBoxes.size(), 1u); // no rail: no rail dead zone
    EXPECT_TRUE(drawn.m_vBoxes[0].first == qCVec3(0.8f, 0.0f, 0.8f));
    EXPECT_TRUE(drawn.m_vBoxes[0].second == qCVec3(1.2f, 0.5f, 1.2f));
    EXPECT_EQ(drawn.m_uLines, 1u);
    CArenaDrawRecorder quiet;
    camera.DebugDraw(&quiet, qSGoDebugDrawParams()); // neither selected nor flagged
    EXPECT_TRUE(quiet.m_vSpheres.empty());
}

TEST(TkCameraLimit, MovesWithTheObjectAndLoadsDegenerateLines)
{
    EnsureMetaStarted();
    qCTkCameraLimitGo line;
    line.SetPosition(qCVec3(5.0f, 0.0f, 0.0f));
    line.SetRotation(qCQuaternion(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)));
    ASSERT_EQ(line.m_oLine.GetPointCount(), 2u);
    EXPECT_NEAR(line.m_oLine.m_v3Points[0].m_fX, 5.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(line.m_oLine.m_v3Points[0].m_fZ), 1.0f, 1e-5f);
    EXPECT_NEAR(line.m_oBounds.m_v3Min.m_fZ, -1.0f, 1e-5f);
    line.m_fMarginPosX = 0.25f;
    const std::string text = SaveToText(line);
    qCTkCameraLimitGo read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oLine.m_v3Points[1], line.m_oLine.m_v3Points[1]);
    EXPECT_EQ(read.m_fMarginPosX, 0.25f);
    qCTkCameraLimitGo degenerate;
    degenerate.SetName("SampleBadLine"_qs);
    degenerate.m_oLine.m_v3Points[1] = degenerate.m_oLine.m_v3Points[0];
    degenerate.m_fMarginPosZ = degenerate.m_fMarginNegZ = 1.0f;
    degenerate.SetPosition(qCVec3(0.0f, 0.0f, 0.0f)); // the bounds widened by the margins
    const std::string bad = SaveToText(degenerate);
    // Two equal points make a segment without extent: it loads, and never holds a point.
    qCTkCameraLimitGo taken;
    ASSERT_TRUE(LoadFromText(bad, taken));
    qCVec3 p(-1.0f, 0.0f, 0.5f);
    EXPECT_FALSE(taken.Constrain(p));
    EXPECT_EQ(p, qCVec3(-1.0f, 0.0f, 0.5f));
}

namespace
{
using Arena = qCTkCameraArenaGo;

std::string SaveArenaAt(Arena& camera, u32 minor)
{
    const qIMetaClass* classes[] = {Arena::GetStaticMetaClass()};
    const CMetaOlderVersions older(classes, 1, minor);
    return SaveToText(camera);
}

// A camera that follows the target offset (no scene, so no player).
void Place(Arena& camera, const qCVec3& target)
{
    camera.m_v3TargetOffset = target;
}

qCCamera Frame(Arena& camera, f32 dt)
{
    qCCamera out;
    camera.ComputeTarget();
    camera.Frame(dt, out, false);
    return out;
}
} // namespace

// Every layout reads back; the fields of later layouts keep their defaults and the upgrades of
// layouts up to 3 (near) and 4 (stored-only distance) apply.
TEST(TkCameraArena, EveryLayoutReadsBackWithItsUpgrades)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= Arena::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Arena written;
        written.m_fDistance = 8.0f;
        written.m_fPitch = 1.2f;
        written.m_fFov = 0.6f;
        written.m_fNear = 0.5f;
        written.m_fMaxFollowSpeed = 7.0f;
        written.m_eRailMode = 2;
        written.m_fUnusedDistance = 3.0f;
        written.m_bDeadZone = true;
        written.m_fFollowSpeedFactor = 2.0f;
        const std::string text = SaveArenaAt(written, minor);
        Arena read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        const Arena d;
        EXPECT_EQ(read.m_fDistance, 8.0f);
        EXPECT_TRUE(read.m_bDeadZone);
        EXPECT_EQ(read.m_fPitch, minor >= 1 ? 1.2f : d.m_fPitch);
        EXPECT_EQ(read.m_fFov, minor >= 2 ? 0.6f : d.m_fFov);
        EXPECT_EQ(read.m_fNear, minor >= 4 ? 0.5f : 0.3f);
        EXPECT_EQ(read.m_fMaxFollowSpeed, minor >= 3 ? 7.0f : d.m_fMaxFollowSpeed);
        EXPECT_EQ(read.m_eRailMode, minor >= 3 ? 2u : 0u);
        EXPECT_EQ(read.m_fUnusedDistance, minor >= 5 ? 3.0f : 0.0f);
        EXPECT_EQ(read.m_fFollowSpeedFactor, 1.15f);
    }
}

TEST(TkCameraArena, LensLimitsWarnAndChangeNothing)
{
    EnsureMetaStarted();
    Arena camera;
    EXPECT_TRUE(camera.CheckLensLimits().empty());
    camera.m_fFov = 60.0f / 57.29578f;
    camera.m_fNear = 0.5f;
    const std::vector<std::string> warnings = camera.CheckLensLimits();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("qCTkCameraTpsGo : the MAX FOV of a Camera Arena for the Tiklins game is 45 degrees "
                                "(current value : 6", 0),
              0u)
        << warnings[0];
    EXPECT_NE(warnings[1].find("MAX NEAR of a Camera Arena"), std::string::npos);
    EXPECT_EQ(camera.m_fNear, 0.5f);
}

// Nothing before the first activation; then the view looks down from the settings' direction.
TEST(TkCameraArena, ActivationSnapsAndTheViewLooksFromTheSettingsDirection)
{
    EnsureMetaStarted();
    Arena camera;
    camera.m_fPitch = 1.2f;
    camera.m_fDistance = 10.0f;
    Place(camera, qCVec3(2.0f, 0.0f, 3.0f));
    qCCamera untouched;
    untouched.SetEye(qCVec3(7.0f, 7.0f, 7.0f));
    camera.ComputeCamera(untouched);
    EXPECT_EQ(untouched.m_v3Eye, qCVec3(7.0f, 7.0f, 7.0f));
    camera.SetCameraActive(true);
    const qCCamera view = Frame(camera, 1.0f / 60.0f);
    EXPECT_LT((view.m_v3Target - qCVec3(2.0f, 0.0f, 3.0f)).GetNorm(), 1e-5f);
    EXPECT_NEAR(view.m_v3Eye.m_fY, 10.0f * std::sin(1.2f), 1e-4f);
    EXPECT_NEAR(view.m_fFov, 45.0f, 1e-3f);
    EXPECT_LT((camera.GetWorldPosition() - view.m_v3Eye).GetNorm(), 1e-6f);
}

// The focus moves at most the larger of the base speed and 1.15 times the target's own move; a
// zero step moves nothing; the dead zone holds the focus until the target pushes its face.
TEST(TkCameraArena, SpringSpeedLimitAndDeadZone)
{
    EnsureMetaStarted();
    Arena camera;
    camera.SetCameraActive(true);
    Place(camera, qCVec3(10.0f, 0.0f, 0.0f));
    Frame(camera, 1.0f / 60.0f);
    // The raw target jumped 10 m along the focus's move: 1.15 x 10 allows the whole spring step.
    const f32 moved = camera.m_v3Focus.m_fX;
    EXPECT_GT(moved, 5.0f / 60.0f);
    EXPECT_LE(moved, 11.5f + 1e-4f);
    // A still target far away: the base speed alone.
    const f32 before = camera.m_v3Focus.m_fX;
    Frame(camera, 0.0f);
    EXPECT_EQ(camera.m_v3Focus.m_fX, before);
    Frame(camera, 1.0f / 60.0f);
    EXPECT_NEAR(camera.m_v3Focus.m_fX - before, 5.0f / 60.0f, 1e-4f);

    Arena zoned;
    zoned.m_bDeadZone = true;
    zoned.SetCameraActive(true);
    Place(zoned, qCVec3(0.1f, 0.0f, 0.0f));
    Frame(zoned, 1.0f / 60.0f);
    EXPECT_EQ(zoned.m_v3DeadZoneCentre.m_fX, 0.0f);
    Place(zoned, qCVec3(0.3f, 0.0f, 0.0f));
    Frame(zoned, 1.0f / 60.0f);
    EXPECT_NEAR(zoned.m_v3DeadZoneCentre.m_fX, 0.1f, 1e-6f);
}

// A rail along x: the eye rides it where the search along +z through the focus meets it; with the
// speed limit the rail position advances 6 a second.
TEST(TkCameraArena, TheEyeRidesTheRail)
{
    EnsureMetaStarted();
    qCCurve3dGo rail;
    rail.m_oControlLine.Clear();
    rail.m_oControlLine.AddPoint(qCVec3(-20.0f, 8.0f, 10.0f));
    rail.m_oControlLine.AddPoint(qCVec3(20.0f, 8.0f, 10.0f));
    rail.RebuildSampledLine();
    Arena camera;
    camera.m_eRailMode = 2;
    camera.m_fRailAngle = 0.0f;
    camera.m_bRailOnControlPoints = false;
    camera.m_bRailMovesFocus = false;
    const qCVec3 normal = Arena::MeanNormal(rail.m_oControlLine);
    EXPECT_NEAR(normal.m_fZ, -1.0f, 1e-6f);
    camera.UseRail(&rail);
    Place(camera, qCVec3(3.0f, 0.0f, 0.0f));
    camera.SetCameraActive(true);
    const qCCamera view = Frame(camera, 1.0f / 60.0f);
    EXPECT_LT((view.m_v3Eye - qCVec3(3.0f, 8.0f, 10.0f)).GetNorm(), 1e-3f);
    EXPECT_NEAR(camera.m_fRailPosition, 23.0f, 1e-3f);
    camera.m_bRailSpeedLimit = true;
    camera.m_fRailPosition = 11.0f;
    Frame(camera, 1.0f / 60.0f);
    EXPECT_NEAR(camera.m_fRailPosition, 11.1f, 1e-4f);
    // A search that cannot point anywhere leaves the eye free.
    camera.m_eRailMode = 7;
    f32 position = 0.0f;
    qCVec3 point;
    EXPECT_FALSE(camera.FindRailPosition(qCVec3(3.0f, 0.0f, 0.0f), qCVec3(3.0f, 5.0f, 8.0f), position, point));
}

// A copy made by the meta class takes the settings and the transform; its rail pointer resolves
// through the copy and its run-time state (activation, focus, resolved rail) starts afresh.
TEST(TkCameraArena, ACopyTakesTheSettingsOwnsItsRailAndStartsAfresh)
{
    EnsureMetaStarted();
    qCCurve3dGo rail;
    Arena source;
    source.SetName("Arena 1"_qs);
    source.m_v3InitialPosition = qCVec3(4, 5, 6);
    source.m_fDistance = 12.0f;
    source.m_eRailMode = 2;
    source.m_v2GlobalPair2 = qCVec2(7.0f, 8.0f);
    source.m_oRail.SetPath("Rail"_qs);
    source.UseRail(&rail);
    source.m_bActive = true;
    source.m_fRailPosition = 5.0f;
    source.m_v3Focus = qCVec3(1, 1, 1);

    const qIMetaClass* meta = Arena::GetStaticMetaClass();
    alignas(Arena) unsigned char storage[sizeof(Arena)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<Arena*>(storage);
    EXPECT_EQ(copy->GetName(), "Arena 1"_qs);
    EXPECT_EQ(copy->m_v3InitialPosition.m_fY, 5.0f);
    EXPECT_EQ(copy->m_fDistance, 12.0f);
    EXPECT_EQ(copy->m_eRailMode, 2u);
    EXPECT_EQ(copy->m_v2GlobalPair2.m_fY, 8.0f);
    EXPECT_EQ(copy->m_oRail.GetPath(), "Rail"_qs);
    EXPECT_EQ(copy->m_oRail.GetOwner(), static_cast<qIGoPtrOwner*>(copy));
    EXPECT_EQ(copy->GetRail(), nullptr);
    EXPECT_FALSE(copy->m_bActive);
    EXPECT_EQ(copy->m_fRailPosition, 0.0f);
    EXPECT_EQ(copy->m_v3Focus.m_fX, 0.0f);
    copy->~Arena();
    EXPECT_EQ(source.m_oRail.GetOwner(), static_cast<qIGoPtrOwner*>(&source));
}

// A frame of 0.1 s springs in three steps of 1/30 s: the same as frames of 1/30 s, 1/30 s and the
// rest (the speed limit raised out of the way).
TEST(TkCameraArena, TheSpringStepsAtMostAThirtiethOfASecond)
{
    EnsureMetaStarted();
    const auto run = [](const std::vector<f32>& frames) {
        Arena camera;
        camera.m_fMaxFollowSpeed = 1000.0f;
        camera.SetCameraActive(true);
        Place(camera, qCVec3(3.0f, 0.0f, 0.0f));
        for (f32 dt : frames)
            Frame(camera, dt);
        return camera.m_v3Focus;
    };
    const qCVec3 once = run({0.1f});
    const qCVec3 thirds = run({1.0f / 30.0f, 1.0f / 30.0f, 0.1f - 2.0f / 30.0f});
    EXPECT_NEAR(once.m_fX, thirds.m_fX, 1e-5f);
    // One step of 0.1 s would land elsewhere: velocity 3 x 70 x 0.1, moved for 0.1 s.
    const f32 single = 3.0f * 70.0f * 0.1f * 0.1f;
    EXPECT_GT(std::fabs(once.m_fX - single), 0.05f);
}

namespace
{
void RecordMask(std::vector<u32>* out, u32 mask)
{
    out->push_back(mask);
}
} // namespace

// Each frame places the camera at the eye and turns it to the look, telling the world-transform
// listeners 7 after the position and 56 after the rotation.
TEST(TkCameraArena, EachFrameTellsTheWorldTransformListeners)
{
    EnsureMetaStarted();
    Arena camera;
    camera.SetCameraActive(true);
    Place(camera, qCVec3(2.0f, 0.0f, 3.0f));
    std::vector<u32> masks;
    camera.GetWorldTransformListeners().ConnectFunction<&RecordMask>(&masks);
    const qCCamera view = Frame(camera, 1.0f / 60.0f);
    EXPECT_EQ(masks, (std::vector<u32>{7u, 56u}));
    EXPECT_LT((camera.GetWorldPosition() - view.m_v3Eye).GetNorm(), 1e-6f);
    Frame(camera, 1.0f / 60.0f);
    EXPECT_EQ(masks, (std::vector<u32>{7u, 56u, 7u, 56u}));
}

// The check reports a rail path that names no object (a camera without a rail is not a fault);
// the editor sees the camera as an object without a transform.
TEST(TkCameraArena, TheCheckReportsARailThatIsNotFoundAndTheEditorMovesNothing)
{
    EnsureMetaStarted();
    Arena camera;
    qCCheckReport plain;
    camera.Check(0, plain);
    camera.m_oRail.SetPath("NoSuchRail"_qs);
    qCCheckReport report;
    camera.Check(0, report);
    ASSERT_EQ(report.GetEntryCount(), plain.GetEntryCount() + 1);
    const qSCheckReportEntry* entry = report.GetEntry(report.GetEntryCount() - 1);
    EXPECT_EQ(entry->m_uSeverity, u32(qSCheckSeverity::Warn));
    EXPECT_NE(std::string(entry->m_sMessage.CStr()).find("'NoSuchRail' not found"), std::string::npos)
        << entry->m_sMessage.CStr();
    bool move[3] = {true, true, true}, turn[3] = {true, true, true};
    camera.GetMoveAxes(move);
    camera.GetRotateAxes(turn);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FALSE(move[i] || turn[i]) << i;
    qCOBox3 box;
    camera.GetDebugBox(box);
    EXPECT_GT(box.m_b3Box.m_v3Min.m_fX, box.m_b3Box.m_v3Max.m_fX);
}

// The display flag reaches the line, which shows its points as editable handles.
TEST(TkCameraLimit, TheDisplayFlagShowsTheLinesPoints)
{
    EnsureMetaStarted();
    qCTkCameraLimitGo line;
    line.SetShowDebug(false);
    EXPECT_FALSE(line.GetShowDebug());
    EXPECT_FALSE(line.m_oLine.IsShown());
    line.SetShowDebug(true);
    EXPECT_TRUE(line.GetShowDebug());
    EXPECT_TRUE(line.m_oLine.IsShown());
}
