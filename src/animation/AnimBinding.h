// Which track of an animation drives each bone of a skeleton.
#pragma once

#include "animation/Animation.h"
#include "render/Skeleton.h"

struct qSAnimBinding
{
    qCTVector<i32> m_vTrackOfBone;
    qCAnimationPtr m_pAnimation;
    qCSkeletonPtr m_pSkeleton;
    // Tracks used in their own order, without the bone table.
    bool m_bTrackOrder = false;

    // Each bone takes the first track, searched from its own index on, whose short name is the
    // bone's short name (-1 when none).
    bool Bind(const qCAnimationPtr& animation, const qCSkeletonPtr& skeleton);
    void Clear();
};
