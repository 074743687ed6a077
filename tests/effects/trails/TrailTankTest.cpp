// Trails and their heads: how emit points fix and slide points, drop the oldest at the limit,
// release trails that fade out and are reused once empty; boxes, and what a stored tank keeps.
#include "effects/trails/RopeTrail3dObject.h"
#include "effects/trails/TrailRenderers.h"
#include "effects/trails/TrailGraphic3dObject.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Trail = qCTrailTank::_qCTrail;

qSTime TankFrame(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}

void MoveHead(qCTrailGraphic3dObject::_qCEmitPoint& head, f32 x)
{
    head.m_oPoint.m_v3Position = qCVec3(x, 0.0f, 0.0f);
    head.SetStartIfUnset(head.m_oPoint.m_v3Position);
    head.AddPoint();
}

TEST(TrailEmitPoint, FixesAPointOnlyBeyondTheSegmentLengthAndDropsTheOldestAtTheLimit)
{
    qCTrailGraphic3dObject object;
    qCTrailGraphic3dObject::_qCEmitPoint* head = object.CreateEmitPoint(2.0f, 0.5f);
    head->m_fMinSegmentLength = 1.0f;
    head->m_uMaxPoints = 4;
    Trail& trail = *head->m_pTrail;
    EXPECT_EQ(trail.m_fLifetime, 2.0f);
    EXPECT_EQ(trail.m_fDamping, 0.5f);

    // The first feed: the start and the head, one spline between them.
    head->m_v3PreviousPosition = qCVec3(-1.0f, 0.0f, 0.0f);
    MoveHead(*head, 0.0f);
    ASSERT_EQ(trail.m_oPoints.GetCount(), 2u);
    EXPECT_EQ(trail.m_oPoints[0].m_v3Position.m_fX, -1.0f);
    EXPECT_EQ(trail.m_oPoints[0].m_fLife, 2.0f);
    EXPECT_EQ(trail.m_oSplines.GetCount(), 1u);

    // Exactly the segment length from the last fixed point (the start): the head slides.
    MoveHead(*head, 0.0f);
    EXPECT_EQ(trail.m_oPoints.GetCount(), 2u);
    // Farther: a new head, the old one stays fixed.
    MoveHead(*head, 0.5f);
    ASSERT_EQ(trail.m_oPoints.GetCount(), 3u);
    EXPECT_EQ(trail.m_oPoints[1].m_v3Position.m_fX, 0.0f);
    EXPECT_EQ(trail.m_oPoints[2].m_v3Position.m_fX, 0.5f);
    MoveHead(*head, 2.0f);
    EXPECT_EQ(trail.m_oPoints.GetCount(), 4u);
    EXPECT_EQ(trail.m_oSplines.GetCount(), 3u);
    // At the limit the oldest goes; points and splines keep their counts.
    MoveHead(*head, 4.0f);
    ASSERT_EQ(trail.m_oPoints.GetCount(), 4u);
    EXPECT_EQ(trail.m_oSplines.GetCount(), 3u);
    EXPECT_EQ(trail.m_oPoints[0].m_v3Position.m_fX, 0.0f);
    EXPECT_EQ(trail.m_oPoints[3].m_v3Position.m_fX, 4.0f);
}

TEST(TrailEmitPoint, ReleasedTrailsFadeOutAndAreReusedOnceEmpty)
{
    qCTrailGraphic3dObject object;
    qCTrailGraphic3dObject::_qCEmitPoint* head = object.CreateEmitPoint(1.0f, 1.0f);
    head->m_fMinSegmentLength = 0.1f;
    Trail* first = head->m_pTrail;
    MoveHead(*head, 0.0f);
    MoveHead(*head, 0.05f);
    first->m_bUvByDistance = true;
    first->m_fAlpha = 0.25f;
    object.UpdateNodeCallback(TankFrame(0.5f));
    EXPECT_EQ(first->m_fAge, 0.5f);

    // Releasing feeds the head once more (here it slides), ages the trail backwards and frees the head.
    head->m_oPoint.m_v3Position = qCVec3(0.08f, 0.0f, 0.0f);
    object.ReleaseEmitPoint(head);
    EXPECT_TRUE(object.m_vpEmitPoints.IsEmpty());
    EXPECT_EQ(first->m_fAge, -1.0f);
    EXPECT_EQ(object.m_oTank.m_oReleasedTrails.GetCount(), 1u);
    ASSERT_EQ(first->m_oPoints.GetCount(), 2u);
    EXPECT_EQ(first->m_oPoints[1].m_v3Position.m_fX, 0.08f);
    EXPECT_EQ(first->m_oBounds.m_v3Max.m_fX, 0.08f + 0.5f);

    // A released trail with points is not handed out again.
    qCTrailGraphic3dObject::_qCEmitPoint* other = object.CreateEmitPoint(1.0f, 1.0f);
    EXPECT_NE(other->m_pTrail, first);
    EXPECT_EQ(object.m_oTank.m_vpTrails.GetCount(), 2u);
    object.ReleaseEmitPoint(other);

    // Its last two points die together: it empties instead of keeping one point.
    object.UpdateNodeCallback(TankFrame(1.0f));
    EXPECT_TRUE(first->m_oPoints.IsEmpty());
    EXPECT_TRUE(first->m_oSplines.IsEmpty());
    EXPECT_EQ(first->m_fAge, -2.0f);

    // The next head takes it back with lifetime, damping and age reset; its other state stays.
    // (First to the head of the released list, before the other empty trail.)
    qCTNodeList<Trail>::Unlink(first);
    object.m_oTank.m_oReleasedTrails.Prepend(first);
    qCTrailGraphic3dObject::_qCEmitPoint* again = object.CreateEmitPoint(3.0f, 2.0f);
    EXPECT_EQ(again->m_pTrail, first);
    EXPECT_EQ(object.m_oTank.m_vpTrails.GetCount(), 2u);
    EXPECT_FALSE(first->IsLinked());
    EXPECT_EQ(first->m_fAge, 0.0f);
    EXPECT_EQ(first->m_fLifetime, 3.0f);
    EXPECT_TRUE(first->m_bUvByDistance);
    EXPECT_EQ(first->m_fAlpha, 0.25f);

    // Clearing frees heads without a final point and every trail.
    object.Clear();
    EXPECT_TRUE(object.m_vpEmitPoints.IsEmpty());
    EXPECT_TRUE(object.m_oTank.m_vpTrails.IsEmpty());
    EXPECT_TRUE(object.m_oTank.m_oReleasedTrails.IsEmpty());
    EXPECT_TRUE(object.IsLocalBoxEmpty());
}

// The bounds update sets the local box only when one of its six values changed (an object without
// a node keeps the refresh mark that setting leaves); the per-frame ageing sets it every frame.
TEST(TrailTank, TheBoundsUpdateSkipsUnchangedBounds)
{
    qCTrailGraphic3dObject object;
    qCTrailGraphic3dObject::_qCEmitPoint* head = object.CreateEmitPoint(1.0f, 0.0f);
    head->m_fMinSegmentLength = 0.1f;
    MoveHead(*head, 0.0f);
    MoveHead(*head, 0.5f);
    object.RefreshBounds();
    ASSERT_FALSE(object.IsLocalBoxEmpty());
    EXPECT_TRUE(object.IsBoxStale());
    object._SetBoxStale(false);
    object.RefreshBounds();
    EXPECT_FALSE(object.IsBoxStale()) << "unchanged bounds were set again";
    MoveHead(*head, 1.0f);
    object.RefreshBounds();
    EXPECT_TRUE(object.IsBoxStale()) << "moved bounds were not set";
    EXPECT_EQ(object.GetLocalBox().m_v3Max.m_fX, head->m_pTrail->m_oBounds.m_v3Max.m_fX);
    object._SetBoxStale(false);
    object.UpdateNodeCallback(TankFrame(0.0f));
    EXPECT_TRUE(object.IsBoxStale()) << "the ageing did not set the bounds";
}

TEST(TrailTank, EmptyTrailsKeepAnInvertedBoxAndLeaveTheObjectEmpty)
{
    qCTrailGraphic3dObject object;
    Trail* trail = object.m_oTank.AddTrail();
    object.UpdateNodeCallback(TankFrame(0.1f));
    EXPECT_EQ(trail->m_oBounds.m_v3Min, qCVec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(trail->m_oBounds.m_v3Max, qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_TRUE(object.IsLocalBoxEmpty());
    object.m_oTank.DeleteTrail(trail);
    EXPECT_TRUE(object.m_oTank.m_vpTrails.IsEmpty());
}

TEST(TrailTank, StoresPositionsDirectionsColoursAndLivesOnly)
{
    EnsureMetaStarted();
    // Its library is one of those whose resources hold render data.
    EXPECT_EQ(GetTrailTankLibrary().m_uKind, 1u);
    qCTrailTank source;
    Trail* trail = source.AddTrail();
    qSTrailPoint point;
    point.m_v3Position = qCVec3(1, 2, 3);
    point.m_v3Direction = qCVec3(0, 0, 1);
    point.m_oColor = qCColor(0.5f, 0.25f, 0.125f, 0.75f);
    point.m_fLife = 0.5f;
    point.m_v3Velocity = qCVec3(9, 9, 9);
    point.m_fSize = 4.0f;
    point.m_fDistanceU = 3.0f;
    trail->m_oPoints.Append(point);
    trail->m_oPoints.Append(point);
    source.AddTrail();
    source.ReleaseTrail(trail);

    qCTrailTank target;
    ASSERT_TRUE(BinaryRoundTrip(source, target));
    EXPECT_EQ(target.m_uRevision, 1u);
    ASSERT_EQ(target.m_vpTrails.GetCount(), 2u);
    EXPECT_TRUE(target.m_oReleasedTrails.IsEmpty());
    ASSERT_EQ(target.m_vpTrails[0]->m_oPoints.GetCount(), 2u);
    EXPECT_TRUE(target.m_vpTrails[1]->m_oPoints.IsEmpty());
    const qSTrailPoint& read = target.m_vpTrails[0]->m_oPoints[1];
    EXPECT_EQ(read.m_v3Position, point.m_v3Position);
    EXPECT_EQ(read.m_v3Direction, point.m_v3Direction);
    EXPECT_EQ(read.m_oColor, point.m_oColor);
    EXPECT_EQ(read.m_fLife, 0.5f);
    const qSTrailPoint defaults;
    EXPECT_EQ(read.m_v3Velocity, defaults.m_v3Velocity);
    EXPECT_EQ(read.m_fSize, defaults.m_fSize);
    EXPECT_EQ(read.m_fDistanceU, defaults.m_fDistanceU);

    ASSERT_TRUE(BinaryRoundTrip(source, target));
    EXPECT_EQ(target.m_uRevision, 2u);
    EXPECT_EQ(target.m_vpTrails.GetCount(), 2u);
}
// Copies through the meta class of T into fresh storage, checks the copy, then destroys it.
template <class T, class TCheck>
void CheckMetaCopy(const T& source, TCheck&& check)
{
    const auto* meta = static_cast<const qCMetaClass*>(T::GetStaticMetaClass());
    ASSERT_TRUE(meta->CanCopy()) << T::GetStaticMetaClass()->GetName().GetData();
    alignas(T) unsigned char storage[sizeof(T)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    T* copy = reinterpret_cast<T*>(storage);
    check(*copy);
    meta->Destruct(copy);
}

// Copying a trail tank or trail object through its meta class gives a new, empty one: no trails,
// emit points, ropes or renderer pool, and the source keeps its own.
TEST(TrailTank, MetaCopiesAreNewEmptyObjects)
{
    EnsureMetaStarted();
    qCTRsRuntimePool<qI3dTrailRenderer> pool;

    qCTrailTank tank;
    tank.ReleaseTrail(tank.AddTrail());
    CheckMetaCopy(tank, [](const qCTrailTank& copy) {
        EXPECT_TRUE(copy.m_vpTrails.IsEmpty());
        EXPECT_TRUE(copy.m_oReleasedTrails.IsEmpty());
    });
    EXPECT_EQ(tank.m_vpTrails.GetCount(), 1u);

    qITrailGraphic3dObject base;
    base.m_oTank.AddTrail();
    base.m_pRenderers = &pool;
    CheckMetaCopy(base, [](const qITrailGraphic3dObject& copy) {
        EXPECT_TRUE(copy.m_oTank.m_vpTrails.IsEmpty());
        EXPECT_EQ(copy.m_pRenderers, nullptr);
    });

    qCTrailGraphic3dObject object;
    object.CreateEmitPoint(1.0f, 1.0f);
    object.m_pRenderers = &pool;
    CheckMetaCopy(object, [](const qCTrailGraphic3dObject& copy) {
        EXPECT_TRUE(copy.m_vpEmitPoints.IsEmpty());
        EXPECT_TRUE(copy.m_oTank.m_vpTrails.IsEmpty());
        EXPECT_EQ(copy.m_pRenderers, nullptr);
    });
    EXPECT_EQ(object.m_vpEmitPoints.GetCount(), 1u);

    qCTrailParticleGraphic3dObject particles;
    particles.CreateEmitPoint(1.0f, 1.0f);
    CheckMetaCopy(particles, [](const qCTrailParticleGraphic3dObject& copy) {
        EXPECT_TRUE(copy.m_vpEmitPoints.IsEmpty());
        EXPECT_TRUE(copy.m_oTank.m_vpTrails.IsEmpty());
    });

    qCRopeTrail3dObject ropes;
    ropes.AddRope(qCVec3(0, 0, 0), qCVec3(10, 0, 0), 4);
    CheckMetaCopy(ropes, [](const qCRopeTrail3dObject& copy) {
        EXPECT_TRUE(copy.m_vpRopes.IsEmpty());
        EXPECT_TRUE(copy.m_oTank.m_vpTrails.IsEmpty());
    });
    EXPECT_EQ(ropes.m_vpRopes.GetCount(), 1u);
}
} // namespace
