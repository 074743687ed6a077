/*
 * Builds the table that maps each bone to the track of the same short name, and keeps the
 * animation and skeleton it was built from.
 */
#include "animation/AnimBinding.h"

bool qSAnimBinding::Bind(const qCAnimationPtr& animation, const qCSkeletonPtr& skeleton)
{
    m_pAnimation = animation;
    m_pSkeleton = skeleton;
    m_bTrackOrder = false;
    m_vTrackOfBone.Clear();
    // A missing animation or skeleton leaves the table empty and still returns true.
    if (!animation || !skeleton)
        return true;
    const u32 bones = skeleton->GetBoneCount();
    const u32 tracks = animation->GetTrackCount();
    m_vTrackOfBone.Resize(bones);
    for (u32 i = 0; i < bones; ++i)
    {
        m_vTrackOfBone[i] = -1;
        const qCTStringRef<> name = skeleton->m_vBones[i].GetShortName();
        for (u32 k = 0; k < tracks; ++k)
        {
            // Starting at the bone's own index makes the first try match when tracks and bones
            // share an order. Bone 4 of 6 tracks tries 4, 5, 0, 1, 2, 3.
            const u32 t = (i + k) % tracks;
            if (animation->GetTrack(t).GetShortName() == name)
            {
                m_vTrackOfBone[i] = i32(t);
                break;
            }
        }
    }
    return true;
}

void qSAnimBinding::Clear()
{
    m_pAnimation = qCAnimationPtr();
    m_pSkeleton = qCSkeletonPtr();
    m_vTrackOfBone.Clear();
}
