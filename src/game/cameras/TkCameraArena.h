// The arena camera: looks at the player from a fixed direction and distance (yaw, pitch and
// distance are settings), follows it with a critically damped spring whose speed is limited, keeps
// its look-at point inside the scene's camera lines and optional dead zones, and may slide its eye
// along a rail curve. It has no player input and no obstruction handling.
#pragma once

#include "cameras/ThirdPersonCamera.h"
#include "meta/GoPtr.h"
#include "render/Camera.h"
#include "world/Curve3dGo.h"

#include <string>
#include <vector>

// The arena camera's settings, defaults as constructed; a copy of the camera copies them whole.
struct qSTkCameraArenaSettings
{
    f32 m_fFov = 0.7853982f;
    f32 m_fNear = 0.3f;
    f32 m_fFar = 1000.0f;
    f32 m_fRoll = 0.0f;
    f32 m_fDistance = 20.0f;
    f32 m_fPitch = 0.1f;
    f32 m_fYaw = 0.7853982f;
    qCVec3 m_v3TargetOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3CameraOffset{0.0f, 0.0f, 0.0f};
    f32 m_fFollowStiffness = 70.0f;
    f32 m_fMaxFollowSpeed = 5.0f;
    f32 m_fFollowSpeedFactor = 1.15f;
    bool m_bUseCameraLimits = true;
    f32 m_fLimitedFollowSpeed = 4.45f;
    bool m_bDeadZone = false;
    f32 m_fDeadZoneHalfWidth = 0.2f;
    f32 m_fDeadZoneUp = 0.5f;
    f32 m_fDeadZoneDown = 0.0f;
    u32 m_eRailMode = 0;
    bool m_bRailOnControlPoints = true;
    f32 m_fRailAngle = 0.0f;
    f32 m_fRailOffset = 0.0f;
    bool m_bRailMovesFocus = true;
    bool m_bRailSpeedLimit = false;
    f32 m_fRailMaxSpeed = 6.0f;
    bool m_bRailDeadZone = false;
    f32 m_fRailDeadZoneHalfX = 4.0f;
    f32 m_fRailDeadZoneHalfZ = 4.0f;
    qCVec2 m_v2GlobalPair1{1.0f, 100.0f};
    qCVec2 m_v2GlobalPair2{50.0f, 50.0f};
    qCVec2 m_v2GlobalPair3{0.0f, 0.0f};
    f32 m_fUnusedDistance = 10.0f;
    bool m_bUnusedSwitch1 = false;
    bool m_bUnusedSwitch2 = false;
    bool m_bUnusedSwitch3 = false;
    f32 m_fUnusedValue = 0.0f;
};

class qCTkCameraArenaGo : public qCBasicCameraGo, public qSTkCameraArenaSettings
{
    Q_META_CLASS(qCTkCameraArenaGo, 0x140532D1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    // The spring integrates in steps of at most this.
    static constexpr f32 kSpringStep = 0.033333335f;

    qCTkCameraArenaGo();
    // The other's settings, name, flags and transform; the rail resolves through this camera and
    // the run-time state starts afresh.
    qCTkCameraArenaGo(const qCTkCameraArenaGo& other);
    qCTkCameraArenaGo& operator=(const qCTkCameraArenaGo&) = delete;

    // The base camera's part, then every stored entry of the layout (entries newer than the file
    // keep their defaults; the listed upgrades apply), then the lens check.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    // The game-object check, then a rail path that names no object.
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The editor sees it as an object without a transform: no box, no move or turn axes.
    void GetDebugBox(qCOBox3& out) const override { qIImmaterialGo::EmptyDebugBox(out); }
    void GetMoveAxes(bool out[3]) const override { qIImmaterialGo::NoAxes(out); }
    void GetRotateAxes(bool out[3]) const override { qIImmaterialGo::NoAxes(out); }
    void SetPosition(const qCVec3& position) override;
    void ComputeCamera(qCCamera& out) override;
    void SetCameraActive(bool active) override;
    void OnRequested() override;
    // Selected or with the "Camera" debug flag on: the gizmo and, while active, the focus and the
    // dead zones; selected and active, the focus's way to the target and the three points.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void DrawCameraGizmo(qCImRenderer* renderer, const qSGoDebugDrawParams& view, const qCVec3& eye,
                         const qCVec3& lookAt, f32 fov, f32 aspect, f32 nearPlane, f32 farPlane, bool selected,
                         bool highlighted) override;

    // The warnings on lens values outside the game's limits (the values are kept).
    std::vector<std::string> CheckLensLimits() const;
    // One frame of the view (the force flag snaps everything into place).
    void Frame(f32 dt, qCCamera& out, bool force);
    // The player's position plus the target offset.
    void ComputeTarget();
    void ResetAt(const qCVec3& p);
    // The rail position for focus f and eye e: false without one.
    bool FindRailPosition(const qCVec3& f, const qCVec3& e, f32& position, qCVec3& point) const;
    // The mean horizontal normal of a polyline (zero for fewer than two points).
    static qCVec3 MeanNormal(const qCLine3d& line);
    qCCurve3dGo* GetRail() const { return m_pRail; }
    // A rail given by hand where no scene resolves the pointer (tests, tools); its normals follow.
    void UseRail(qCCurve3dGo* rail);

    // The rail the eye may slide along (the other settings are in qSTkCameraArenaSettings).
    qCTGoPtr<qCCurve3dGo> m_oRail{this, 3};

    // Run-time state.
    bool m_bActive = false;
    bool m_bEverActivated = false;
    qCVec3 m_v3ComputedTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3RawTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PrevRawTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Focus{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3FocusVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3DeadZoneCentre{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3RailDeadZoneCentre{0.0f, 0.0f, 0.0f};
    f32 m_fCurrentDistance = 20.0f;
    f32 m_fFollowDamping = 16.733201f;
    bool m_bConstrained = false;
    f32 m_fRailPosition = 0.0f;
    qCVec3 m_v3ControlNormal{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3CurveNormal{0.0f, 0.0f, 0.0f};
    bool m_bResetPending = true;
    qCCamera m_oLastCamera;

private:
    void Initialise();
    void Orient();
    void Spring(f32 dt);
    void Rail(f32 dt, bool forced, qCVec3& eye, qCVec3& focus);
    bool IsContextResetting() const;
    qCVec3 EyeDirection() const;

    qCCurve3dGo* m_pRail = nullptr;
    std::vector<std::string> m_vLensWarnings;
};
