// The camera animation bloc: moves the camera along a track keyed in the bloc or along bone
// tracks of an animation, driving a named camera object, else a position modifier in the
// camera modifier tree (inside the cinematic's first camera root), else the game camera.
#pragma once

#include "animation/Animation.h"
#include "cameras/CameraGameObject.h"
#include "cameras/CameraModifier.h"
#include "game_framework/CineBloc.h"
#include "maths/Matrix.h"
#include "meta/EnumMetaClass.h"
#include "resources/ResourceRef.h"

class qCCamera;

struct qSCineCamAnimMode
{
    enum EType : i32
    {
        Manual = 0,
        BoneMatrix = 1,
        BonePositionAndBoneTarget = 2,
    };
};
Q_META_ENUM(qSCineCamAnimMode::EType, 0x7E513801u)

// The game camera the bloc's scene draws with; null without a scene or game.
qCCamera* FindCineGameCamera(const qICineBloc& bloc);
// The modifier cinematic camera blocs hang theirs in: the first camera root bloc's, else the
// camera context's root; null when neither.
qCCameraModifier* FindCineCameraParent(const qICineBloc& bloc);
// v normalised; one too short to normalise looks along +z.
qCVec3 CineViewDirection(const qCVec3& v);

class qCCineBlocCamAnim : public qICineBloc
{
    Q_META_CLASS(qCCineBlocCamAnim, 0x013F0893u)

public:
    static constexpr u16 kVersionMinor = 14;
    static constexpr i32 kNoBone = 2147483647;

    qCCineBlocCamAnim();
    // Game-object pointers are not copied: the meta class refuses copies, and cinematics
    // duplicate blocs through their stored form.
    qCCineBlocCamAnim(const qCCineBlocCamAnim&) = delete;
    qCCineBlocCamAnim& operator=(const qCCineBlocCamAnim&) = delete;

    bool Serialize(qISerializer& s) override;
    // The animation's file name when set, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool HasDuration() const override { return true; }
    // (motion length - (end trim + start offset)) / speed.
    f32 GetDuration() const override;
    // Moves the end trim; a negative or NaN duration changes nothing.
    void SetDuration(f32 duration) override;
    void MoveBy(const qCVec3& delta) override;
    // The eye's path over the motion and, inside the span, the camera at time.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 time) override;
    void Activate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // Eye, target and up in world space at local time t.
    void Evaluate(f32 t, qCVec3& eye, qCVec3& target, qCVec3& up) const;
    // The speed in use: 1 for a stored speed of 0 or one that is not finite.
    f32 GetSpeed() const;
    // Whether a camera object is named (a path that does not end with ":").
    bool DrivesCameraObject() const;

    // Editing: two manual keys at 0 and the duration, one set from the view camera.
    void SetStartKeyFromView();
    void SetEndKeyFromView();
    // Ten passes that replace each inner key by its neighbours' interpolation.
    void SmoothPositions() { Smooth(true, false); }
    void SmoothRotations() { Smooth(false, true); }
    void SmoothBoth() { Smooth(true, true); }
    void SetCameraObject(const qIGoPtr& path);
    void SetAnimation(const qCTResourceRef<qCAnimation>& animation);

    qCTResourceRef<qCAnimation> m_rAnimation;
    qCAnimationTrack m_oManualTrack;
    qSCineCamAnimMode::EType m_eMode = qSCineCamAnimMode::BoneMatrix;
    i32 m_iEyeBone = kNoBone;
    i32 m_iTargetBone = kNoBone;
    f32 m_fStartOffset = 0.0f;
    f32 m_fEndTrim = 0.0f;
    qCTGoPtrImpl<qCCameraGameObject> m_pCameraObject{this, 3};
    f32 m_fWeight = 1.0f;
    f32 m_fFov = 70.0f;
    f32 m_fSpeed = 1.0f;
    f32 m_fRoll = 0.0f; // radians
    qCTGoPtrImpl<qCGameObject> m_pReferenceObject{this, 3};
    bool m_bUseReferenceRotation = true;
    bool m_bLoop = true;
    f32 m_fTargetDistance = 1.0f;
    f32 m_fNear = 0.1f;
    f32 m_fFar = 5000.0f;
    f32 m_afReserved[2] = {0.0f, 0.0f}; // stored, read by nothing
    qCPositionCameraModifier m_oPositionModifier;
    qCNearFarCameraModifier m_oNearFarModifier;

    // Runtime.
    f32 m_fMotionLength = 0.0f;
    qCCameraModifier* m_pParentModifier = nullptr; // not owned
    qCMatrix4 m_mReferenceFrame;

private:
    void SetKeyFromView(u32 index);
    void Smooth(bool positions, bool rotations);
    // The camera frame of one sample: eye, a point target distance ahead, up.
    void FrameFromSample(const qCAnimationTrack& track, f32 m, qCVec3& eye, qCVec3& target, qCVec3& up) const;
    const qCAnimation* LoadedAnimation() const;
};
