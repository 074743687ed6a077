// The object track bloc: moves and turns a game object along one track of transform keys, from
// an animation or from keys of its own, optionally relative to the object's placement at start.
#pragma once

#include "animation/Animation.h"
#include "game_framework/CineBloc.h"
#include "maths/Matrix.h"
#include "resources/ResourceRef.h"

class qCObjectTrackAnimCineBloc : public qICineBloc
{
    Q_META_CLASS(qCObjectTrackAnimCineBloc, 0x069D988Au)

public:
    static constexpr u16 kVersionMinor = 2;

    qCObjectTrackAnimCineBloc() = default;
    qCObjectTrackAnimCineBloc(const qCObjectTrackAnimCineBloc&) = delete;
    qCObjectTrackAnimCineBloc& operator=(const qCObjectTrackAnimCineBloc&) = delete;

    // The animation, the target, the apply flags (one flag for both before 1.2), the speed, then
    // (from 1.1) the own track.
    bool Serialize(qISerializer& s) override;
    // Only the own track can be edited.
    bool HasDuration() const override { return GetActiveTrack() == &m_oTrack; }
    // 0 at a speed below 0.01 or without a track, 1 for a track without keys, else its length
    // over the speed.
    f32 GetDuration() const override;
    // Moves the own track's last key (speed not applied), or keys it at 0 and duration.
    void SetDuration(f32 duration) override;
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void GetKeyTimes(qCTVector<f32>& times) const override;
    // Kept for the editors, whose current control is refreshed.
    void SetEditTime(f32 time) override;
    // The track's path from the target's start placement and, inside the span, where it stands.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime) override;
    void Activate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // The animation's first track whose key count is not 1 when one is loaded, else the own one.
    const qCAnimationTrack* GetActiveTrack() const;
    // What a negative animation time wraps by: the animation's length, or without an animation
    // the own track's last key time; 0 leaves it unwrapped.
    f32 GetWrapLength() const;

    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    qCTResourceRef<qCAnimation> m_oAnimation;
    bool m_bApplyStartPosition = true;
    bool m_bApplyStartRotation = true;
    f32 m_fAnimSpeed = 1.0f;
    qCAnimationTrack m_oTrack;
    qCMatrix4 m_mStart;
    f32 m_fEditTime = 0.0f;

private:
    const qCAnimation* LoadedAnimation() const;
};
