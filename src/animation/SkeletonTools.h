// Tool operations of skeletons that sample animations: debug drawing of a pose or of the bones'
// paths, the box an animation sweeps, CPU skinning at a time, and the two-segment chain solver.
#pragma once

#include "animation/Animation.h"
#include "render/Skeleton.h"

class qCImRenderer;
struct qSTriangleMesh;
struct qSVertex;

// The animation sampled at time, drawn as qCSkeleton::DrawWorldPose does.
void DrawAnimationPose(const qCSkeletonPtr& skeleton, qCImRenderer& renderer, const qCMatrix4& m,
                       const qCAnimationPtr& animation, f32 time, const qCColor& colour);
// Per bone, the polyline of its model positions sampled from start every 0.1 s, the last sample
// at end exactly.
void DrawTrajectories(const qCSkeletonPtr& skeleton, qCImRenderer& renderer, const qCMatrix4& m,
                      const qCAnimationPtr& animation, f32 start, f32 end, const qCColor& colour);
// Grows box by every bone position sampled at 0, 0.1, 0.2 s... while below the duration + 0.1 s.
void ComputeAnimationBox(const qCSkeletonPtr& skeleton, const qCAnimationPtr& animation, qCBox3& box);
// qCSkeleton::SkinVertices with a bone map built for the part and the animation's pose at time.
bool SkinAtTime(const qCSkeletonPtr& skeleton, const qSTriangleMesh& part, qCTVector<qSVertex>& out, f32 time,
                const qCAnimationPtr& animation);
// For the chain a-b-c, the middle point of a chain with the same segment lengths from d to c, in
// the plane of a, c and b, the candidate nearer to b. False, out untouched, when a, b and c are
// collinear or c is out of reach from d.
bool SolveTwoSegmentChain(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d, qCVec3& out);
