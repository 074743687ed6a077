// The camera shot bloc: a start and an end camera (eye and target points, stored or taken from
// objects) and a shot type that says how to travel between them, eased over the span, with fov
// and roll interpolated and optional blends in and out.
#pragma once

#include "cameras/CameraModifier.h"
#include "game_framework/CineBloc.h"
#include "maths/Quaternion.h"
#include "meta/EnumMetaClass.h"
#include "render/Camera.h"

class qCLine3d;

struct qSCamAnimShot
{
    enum EType : i32
    {
        Linear = 0,
        Orbit = 1,
        Rotation = 2,
        LateralTracking = 3,
        DistanceTracking = 4,
        Static = 5,
        OrbitWithTargetMovement = 6,
        Spline = 7,
    };
};
Q_META_ENUM(qSCamAnimShot::EType, 0x7E513802u)

// Curve objects belong to a higher layer, which hands their sampled line (world space) over
// here; null for an object that is not a curve.
using qFnCineCurveLine = const qCLine3d* (*)(qCGameObject* object);
void SetCineCurveLineSource(qFnCineCurveLine source);

class qCCamAnimPointsCineBloc : public qIDurationCineBloc, public qISceneViewCamera
{
    Q_META_CLASS(qCCamAnimPointsCineBloc, 0x07FAE6BBu)

public:
    static constexpr u16 kVersionMinor = 16;
    static constexpr i32 kLastEase = 30;

    qCCamAnimPointsCineBloc();
    qCCamAnimPointsCineBloc(const qCCamAnimPointsCineBloc&) = delete;
    qCCamAnimPointsCineBloc& operator=(const qCCamAnimPointsCineBloc&) = delete;

    // Whether bloc is of this class or one derived from it, asked of its meta class (null: no).
    static bool IsKindOf(const qICineBloc* bloc);

    bool Serialize(qISerializer& s) override;
    // Records of "qCCineBlocCamAnimPoints" 1.1 are this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The blend trapezoid.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    // The four vectors move; objects do not.
    void MoveBy(const qCVec3& delta) override;
    bool IsIgnoredOnSkip() const override { return true; }
    void Activate() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // The camera of the last update, named "Cine Bloc " and the class label.
    void GetSceneViewCamera(qSSceneViewCameraRecord& record) override;

    // The shot at local time t: eye, target, up, fov.
    struct SShot
    {
        qCVec3 m_v3Eye{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3Up{0.0f, 1.0f, 0.0f};
        f32 m_fFov = 70.0f;
        f32 m_fRoll = 0.0f;
    };
    SShot Evaluate(f32 t) const;
    // The shot at eased progress k (0 start, 1 end).
    SShot EvaluateProgress(f32 k) const;
    // The eye's path, the two cameras and, inside the span, the current one.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 time) override;
    // A, B, C, D in world space.
    void GetWorldPoints(qCVec3 (&points)[4]) const;
    // The look rotation along v (too short: along +z) with the world up.
    static qCQuaternion LookRotation(const qCVec3& v);
    static qCVec3 Forward(const qCQuaternion& q);

    // Editing from the view camera (the game camera, or the free camera when in use). The start
    // and end setters refuse the shots whose points they cannot give with a message box (logged
    // when headless).
    void SetStartEyeAndTargetFromView();
    void SetEndEyeAndTargetFromView();
    // Each resolved point object moves to its vector, once confirmed in a box (headless: logged
    // and answered yes).
    void CopyVectorsToObjects();
    void TakeStartFovFromView();
    void TakeEndFovFromView();

    i32 m_iEase = 2;
    qSCamAnimShot::EType m_eShot = qSCamAnimShot::OrbitWithTargetMovement;
    bool m_bPointsFromObjects = false;
    qCTGoPtrImpl<qCGameObject> m_pRootObject{this, 3};
    bool m_bRelativeToCinematic = false;
    qCVec3 m_v3StartEye{5.0f, 0.0f, 0.0f};
    qCVec3 m_v3StartTarget{0.0f, 0.0f, 5.0f};
    qCVec3 m_v3EndEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndTarget{0.0f, 0.0f, 0.0f};
    qCTGoPtrImpl<qCGameObject> m_pStartEyeObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pStartTargetObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pEndEyeObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pEndTargetObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pEyeCurveObject{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pTargetCurveObject{this, 3};
    bool m_bEyeFollowsTargetCurve = false;
    bool m_bTurnAlongTargetCurve = false;
    bool m_bKeepDistance = false;
    f32 m_fTravelDistance = 5.0f;
    f32 m_fStartRoll = 0.0f;
    f32 m_fEndRoll = 0.0f;
    f32 m_fStartFov;
    f32 m_fEndFov;
    f32 m_fBlendInTime = 0.0f;
    f32 m_fBlendOutTime = 0.0f;
    i32 m_iBlendInEase = 2;
    i32 m_iBlendOutEase = 2;
    bool m_bBlendFromPreviousCamera = false;
    bool m_bOverrideNearFar = false;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 5000.0f;
    qCPositionCameraModifier m_oPositionModifier;
    qCNearFarCameraModifier m_oNearFarModifier;

    // Runtime.
    // Whether the bloc applies its camera itself: through the parent modifier, or straight into
    // the game camera when there is none. A holder that takes the camera over clears both.
    bool m_bApplyThroughModifier = true;
    bool m_bApplyToGameCamera = true;
    // Clears both and takes the bloc's modifiers out of the parent.
    void StopApplyingCamera();
    qCCameraModifier* m_pParentModifier = nullptr; // not owned
    const qCCinematic* m_pFrame = nullptr;          // gives the cinematic's transform
    SShot m_oPrevious;
    SShot m_oLast;

private:
    qCTGoPtrImpl<qCGameObject>* Pointers(u32 index);
    const qCCamera* ViewCamera() const;
    // Writes a start (0) or end (1) eye and target, to the objects or the vectors.
    void SetPoint(qCVec3& vector, qCTGoPtrImpl<qCGameObject>& object, const qCVec3& value);
};
