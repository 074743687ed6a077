// The boxes of the effect 3D objects: trails age and expire their points and the object's box
// follows them each frame through the scene graph's local steps; beams and particle holders take
// their segments' or tank's box.
#include "effects/Beam.h"
#include "effects/PartHolder3dObject.h"
#include "effects/trails/TrailGraphic3dObject.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

namespace
{
qSTrailPoint Point(f32 x, f32 life, f32 width = 0.0f, qCVec3 velocity = qCVec3(0.0f, 0.0f, 0.0f))
{
    qSTrailPoint point;
    point.m_v3Position = qCVec3(x, 0.0f, 0.0f);
    point.m_v3Velocity = velocity;
    point.m_fLife = life;
    point.m_fSize = width;
    return point;
}

qCTrailTank::_qCTrail& AddTrail(qITrailGraphic3dObject& object, std::initializer_list<qSTrailPoint> points)
{
    qCTrailTank::_qCTrail* trail = object.m_oTank.AddTrail();
    for (const qSTrailPoint& point : points)
        trail->m_oPoints.Append(point);
    return *trail;
}

qSTime Step(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}

TEST(TrailObject, ExpiredPointsLeaveFromTheOldestEnd)
{
    qCTrailGraphic3dObject object;
    // Oldest first: the two oldest expire together and only the oldest goes.
    qCTrailTank::_qCTrail& three = AddTrail(object, {Point(0, 0.5f), Point(1, 0.5f), Point(2, 3.0f)});
    // Two expired points left alone: the trail empties.
    qCTrailTank::_qCTrail& two = AddTrail(object, {Point(5, 0.5f), Point(6, 0.2f)});
    three.m_fAge = -1.0f;
    object.UpdateNodeCallback(Step(1.0f));
    ASSERT_EQ(three.m_oPoints.GetCount(), 2u);
    EXPECT_EQ(three.m_oPoints[0].m_v3Position.m_fX, 1.0f);
    EXPECT_EQ(three.m_oPoints[0].m_fAlphaFactor, 1.0f);
    EXPECT_TRUE(two.m_oPoints.IsEmpty());
    EXPECT_EQ(two.m_oPoints.GetCapacity(), 0u);
    EXPECT_EQ(three.m_fAge, -2.0f);
    EXPECT_EQ(two.m_fAge, 1.0f);
    EXPECT_FALSE(object.IsLocalBoxEmpty());

    // The last two expire: no trail has points and the box is cleared.
    object.UpdateNodeCallback(Step(5.0f));
    EXPECT_TRUE(three.m_oPoints.IsEmpty());
    EXPECT_TRUE(object.IsLocalBoxEmpty());
}

TEST(TrailObject, PointsMoveUnderDragAndTheBoxTakesHalfTheWidestPoint)
{
    qCTrailGraphic3dObject object;
    qCTrailTank::_qCTrail& trail = AddTrail(object, {Point(0, 9.0f, 2.0f, qCVec3(0, 10, 0)), Point(4, 9.0f, 1.0f)});
    trail.m_fDamping = 0.5f;
    qCTrailTank::_qCTrail& frozen = AddTrail(object, {Point(-10, 0.0f, 0.0f, qCVec3(0, 10, 0)), Point(-9, 0.0f)});
    frozen.m_bFrozen = true;
    object.UpdateNodeCallback(Step(1.0f));
    // Velocity 10 x (1 - 0.5) moves the first point by 5.
    EXPECT_EQ(trail.m_oPoints[0].m_v3Position, qCVec3(0, 5, 0));
    EXPECT_EQ(trail.m_oPoints[0].m_fLife, 8.0f);
    // A frozen trail keeps its points where they are, and its box counts.
    EXPECT_EQ(frozen.m_oPoints.GetCount(), 2u);
    EXPECT_EQ(frozen.m_oPoints[0].m_v3Position, qCVec3(-10, 0, 0));
    EXPECT_EQ(object.GetLocalBox().m_v3Min, qCVec3(-10, -1, -1));
    EXPECT_EQ(object.GetLocalBox().m_v3Max, qCVec3(5, 6, 1));
}

// A particle trail joins its graph's local steps when it attaches to a node of the graph; a node
// that joins the graph afterwards brings no step.
TEST(TrailObject, ParticleTrailsRunInTheirGraphsLocalSteps)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    auto* object = new qCTrailParticleGraphic3dObject;
    AddTrail(*object, {Point(0, 0.5f), Point(1, 0.5f)});
    node->Attach3dObject(object);
    graph.GetRoot().AddChild(node);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    node->Detach3dObject(object);

    node->Attach3dObject(object);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 1u);
    graph.Execute(Step(1.0f));
    EXPECT_TRUE(object->m_oTank.m_vpTrails[0]->m_oPoints.IsEmpty());
    node->Detach3dObject(object);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);

    // Leaving the graph leaves the step as well (the graph may go while the node lives on).
    node->Attach3dObject(object);
    node->RemoveFromParent();
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    delete node;
}

TEST(BeamObject, TheLocalBoxIsTheUnionOfTheSegments)
{
    qCBeamGraphic3dObject object;
    qSBeam* a = object.m_vSegments.AppendDefault();
    a->m_vPoints.AppendDefault()->m_fSize = 2.0f;
    qSBeam* b = object.m_vSegments.AppendDefault();
    qCBeamPoint* far = b->m_vPoints.AppendDefault();
    far->m_v3Position = qCVec3(10, 0, 0);
    far->m_fSize = 0.0f;
    object.UpdateBounds();
    EXPECT_EQ(object.GetLocalBox().m_v3Min, qCVec3(-1, -1, -1));
    EXPECT_EQ(object.GetLocalBox().m_v3Max, qCVec3(10, 1, 1));
    object._SetBoxStale(false);
    object.UpdateBounds();
    EXPECT_FALSE(object.IsBoxStale()); // unchanged: not set again

    object.ResetSegmentBoxes();
    EXPECT_EQ(object.m_vSegments[1].m_oBox.m_v3Max, qCVec3(0, 0, 0));
}

TEST(PartHolderObject, TheLocalBoxFollowsTheTank)
{
    qCParticleTank tank;
    tank.m_oBox = qCBox3(0, 0, 0, 2, 2, 2);
    for (f32 x : {5.0f, -1.0f, 3.0f, 0.5f})
    {
        qSParticle particle;
        particle.m_v3Position = qCVec3(x, 0, 0);
        particle.m_fLife = x == 3.0f ? 0.0f : 1.0f; // a dead slot
        tank.m_vParticles.Append(particle);
    }
    tank.m_uMaxNearest = 2;
    {
        qCPartHolder3dObject holder;
        holder.SetTank(&tank);
        EXPECT_EQ(tank.GetReferenceCount(), 1);
        EXPECT_EQ(holder.GetLocalBox().m_v3Max, qCVec3(2, 2, 2));
        EXPECT_EQ(holder.GetLiveParticleCount(), 3u);
        EXPECT_EQ(holder.GetParticle(3)->m_v3Position.m_fX, 0.5f);
        EXPECT_EQ(holder.GetParticle(4), nullptr);

        tank.m_oBox = qCBox3(0, 0, 0, 4, 4, 4);
        holder.SetTankTime(1.0f);
        EXPECT_EQ(holder.GetLocalBox().m_v3Max, qCVec3(4, 4, 4));
        holder.StopTank();
        EXPECT_TRUE(holder.IsLocalBoxEmpty());
        holder.RefreshBounds();
        EXPECT_EQ(holder.GetLocalBox().m_v3Max, qCVec3(4, 4, 4));
        holder.SetTank(nullptr);
    }
    EXPECT_EQ(tank.GetReferenceCount(), 0);

    // Live particles only, nearest first, at most the maximum.
    qCTVector<qSNearParticle> near;
    tank.FindNearest(qCVec3(0, 0, 0), near);
    ASSERT_EQ(near.GetCount(), 2u);
    EXPECT_EQ(near[0].m_uIndex, 3u);
    EXPECT_EQ(near[0].m_fSquaredDistance, 0.25f);
    EXPECT_EQ(near[1].m_uIndex, 1u);
}
} // namespace
