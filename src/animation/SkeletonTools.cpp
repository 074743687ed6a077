/*
 * Samples animations at chosen times to draw poses and paths, measure a box and skin vertices on
 * the CPU, and separately solves a two-segment chain from points alone. The sampling functions
 * keep their poses in locals, so nothing carries over between calls, and they return early when
 * there is no skeleton. ComputeAnimationBox samples local poses and converts them itself, while
 * the others ask the skeleton for world poses.
 */
#include "animation/SkeletonTools.h"

#include "animation/AnimNode.h"
#include "maths/ImRenderer.h"
#include "maths/Plane.h"
#include "partitioning/TriangleMesh.h"

#include <cmath>
#include <vector>

namespace
{
// Shared by the trajectories and the box; movement between two samples goes unseen by both.
constexpr f32 kSampleStep = 0.1f;
}

void DrawAnimationPose(const qCSkeletonPtr& skeleton, qCImRenderer& renderer, const qCMatrix4& m,
                       const qCAnimationPtr& animation, f32 time, const qCColor& colour)
{
    if (!skeleton)
        return;
    qSWorldPose pose;
    qCSkeleton::SampleWorldPose(skeleton, animation, time, pose);
    skeleton->DrawWorldPose(renderer, pose.m_vMatrices, m, colour);
}

void DrawTrajectories(const qCSkeletonPtr& skeleton, qCImRenderer& renderer, const qCMatrix4& m,
                      const qCAnimationPtr& animation, f32 start, f32 end, const qCColor& colour)
{
    // Written as a negated comparison so that a NaN bound is rejected along with a reversed range.
    // Equal bounds pass and give a single sample.
    if (!skeleton || !animation || !(end >= start) || !std::isfinite(end - start))
        return;
    const u32 bones = skeleton->GetBoneCount();
    // Sample times counted, not summed: a long range must not drift or loop for ever.
    const u32 steps = u32(std::ceil((end - start) / kSampleStep - 1e-4f));
    // Bounds time and memory: a range beyond about 100000 seconds draws nothing.
    if (steps > 1000000u)
        return;
    std::vector<std::vector<qCVec3>> paths(bones);
    qSWorldPose pose;
    for (u32 i = 0; i <= steps; ++i)
    {
        // From 0 to 0.25 there are 3 steps, sampled at 0, 0.1, 0.2 and 0.25.
        const f32 t = i == steps ? end : start + kSampleStep * f32(i);
        // Emptied first so that sampling which produces nothing shows up in the count test, rather
        // than passing off the previous pose as new. Drawing starts after the loop, so a failure
        // leaves no partial paths.
        pose.m_vMatrices.Clear();
        qCSkeleton::SampleWorldPose(skeleton, animation, t, pose);
        if (pose.m_vMatrices.GetCount() != bones)
            return;
        for (u32 b = 0; b < bones; ++b)
            paths[b].push_back(m.TransformPoint(pose.m_vMatrices[b].GetTranslation()));
    }
    const qSImDrawParams params(qSImDrawParams::GetDefault(), colour);
    for (const std::vector<qCVec3>& path : paths)
        renderer.DrawPolyline({u32(path.size()), path.data()}, false, params);
}

void ComputeAnimationBox(const qCSkeletonPtr& skeleton, const qCAnimationPtr& animation, qCBox3& box)
{
    if (!skeleton || !animation)
        return;
    const f32 limit = animation->GetDuration() + kSampleStep;
    // An infinite limit would keep the loop below from ending.
    if (!std::isfinite(limit))
        return;
    qSLocalPose local;
    qSWorldPose world;
    for (u32 i = 0;; ++i)
    {
        const f32 t = kSampleStep * f32(i);
        if (!(t < limit))
            break;
        qCSkeleton::SampleLocalPose(skeleton, animation, t, local);
        // A pose that does not match the skeleton leaves no matrices, so that sample adds nothing
        // to the box.
        ComputeBoneWorldMatrices(local, world, *skeleton);
        for (const qCMatrix4& matrix : world.m_vMatrices)
            box.ExtendByPoint(matrix.GetTranslation());
    }
}

bool SkinAtTime(const qCSkeletonPtr& skeleton, const qSTriangleMesh& part, qCTVector<qSVertex>& out, f32 time,
                const qCAnimationPtr& animation)
{
    if (!skeleton)
        return false;
    qSSkinBoneMap map;
    map.Build(part.m_vNames, *skeleton);
    qSWorldPose pose;
    qCSkeleton::SampleWorldPose(skeleton, animation, time, pose);
    return skeleton->SkinVertices(part, out, pose, map);
}

bool SolveTwoSegmentChain(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d, qCVec3& out)
{
    qCVec4 plane;
    if (!SetPlaneFromPoints(&plane, a, c, b))
        return false;
    // The plane's normal is the axis about which the middle point is swung.
    const qCVec3 n(plane.m_fX, plane.m_fY, plane.m_fZ);
    const f32 l1 = (a - b).GetNorm();
    const f32 l2 = (b - c).GetNorm();
    const f32 k = (c - d).GetNorm();
    if (!(l1 > 0.0f) || !(k > 0.0f))
        return false;
    // Law of cosines for the angle at d between the direction to c and the first segment. Lengths
    // 3 and 4 with k 5 give 18 / 30 = 0.6, about 53 degrees. With k 8 the result is 57 / 48, above
    // 1: the segments cannot span the gap.
    const f32 cosine = (l1 * l1 + k * k - l2 * l2) / (2.0f * l1 * k);
    if (!(cosine >= -1.0f && cosine <= 1.0f))
        return false;
    const f32 theta = std::acos(cosine);
    // Points from d towards c with the first segment's length; turning it by theta either way
    // gives the two mirrored middle points.
    const qCVec3 u = (c - d) * (l1 / k);
    qCVec3 candidates[2];
    for (u32 i = 0; i < 2; ++i)
    {
        qCQuaternion q;
        q.SetFromAxisAngle(i == 0 ? theta : -theta, n);
        qCVec3 row0, row1, row2;
        q.GetAxes(row0, row1, row2);
        candidates[i] = d + row0 * u.m_fX + row1 * u.m_fY + row2 * u.m_fZ;
    }
    // On equal distances the positive rotation wins.
    out = (candidates[1] - b).GetSquaredNorm() < (candidates[0] - b).GetSquaredNorm() ? candidates[1] : candidates[0];
    return true;
}
