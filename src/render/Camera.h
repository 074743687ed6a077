// The camera every view renders through: a look-at camera (eye, look-at point, up) or an explicit
// view matrix, with a perspective or orthographic projection, planes, and the fog and clear values
// of its view. Held by value and copied freely; modifiers edit it in place.
//
// Matrices are row-major with row vectors: p maps to p M, a basis is rows 0-2, translation row 3.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

class qIRenderWindow;
class qCImRenderer;
struct qSViewProjection;

// Linear view fog: full fog at m_fEnd.
class qCFogSettings
{
    Q_META_VALUE_CLASS(qCFogSettings, 5777u)
public:
    qCFogSettings() = default;
    qCFogSettings(f32 start, f32 end) : m_fStart(start), m_fEnd(end) {}

    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fStart = 200.0f;
    f32 m_fEnd = 400.0f;
    bool m_bEnabled = false;

    bool operator==(const qCFogSettings&) const = default;
};

class qCClearSettings
{
    Q_META_VALUE_CLASS(qCClearSettings, 71758212u)
public:
    qCColor m_cClearColor{0.0f, 0.0f, 0.0f, 0.0f};

    bool operator==(const qCClearSettings&) const = default;
};

// What GetMatrices fills: m_uContent says which of the two matrices are valid (1 view-projection,
// 2 clip-to-world, 3 both).
struct qSCameraMatrices
{
    u32 m_uContent = 0;
    qCMatrix4 m_m4ViewProj;
    qCMatrix4 m_m4ClipToWorld;
};

class qCCamera
{
    Q_META_CLASS(qCCamera, 5775u)
public:
    static constexpr f32 kDefaultFov = 70.0f;

    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Eye{10.0f, 10.0f, 10.0f};
    // As set by the user: need be neither orthogonal to the view nor unit.
    qCVec3 m_v3Up{0.0f, 1.0f, 0.0f};
    // Row 1 of the last look-at basis; the right axis falls back to it.
    mutable qCVec3 m_v3OrthoUp{0.0f, 0.0f, 0.0f};
    f32 m_fFov = kDefaultFov; // vertical, degrees
    f32 m_fNear = 0.1f;
    f32 m_fFar = 5000.0f;
    qCFogSettings m_oFog;
    qCClearSettings m_oClear;
    // World to camera, used instead of the look-at description when m_bUseViewMatrix is set.
    qCMatrix4 m_mView;
    bool m_bUseViewMatrix = false;
    bool m_bOrthographic = false;
    f32 m_fOrthoHeight = 50.0f; // world units
    // Width over height; exactly 0 takes the viewport's.
    f32 m_fAspect = 0.0f;

    qCCamera() = default;
    qCCamera(const qCCamera&) = default;
    qCCamera& operator=(const qCCamera&) = default;
    virtual ~qCCamera() = default;

    // Writing the look-at description leaves matrix mode.
    void SetEye(const qCVec3& eye) { m_v3Eye = eye; m_bUseViewMatrix = false; }
    void SetTarget(const qCVec3& target) { m_v3Target = target; m_bUseViewMatrix = false; }
    void SetUp(const qCVec3& up) { m_v3Up = up; m_bUseViewMatrix = false; }
    void SetFov(f32 fov) { m_fFov = fov; }
    void SetNear(f32 nearDist) { m_fNear = nearDist; }
    void SetFar(f32 farDist) { m_fFar = farDist; }
    void SetViewMatrix(const qCMatrix4& view) { m_mView = view; m_bUseViewMatrix = true; }
    // The far plane, brought in to the fog's far distance while fog is on.
    f32 GetEffectiveFar() const;

    // normalise(target - eye), or (0, 0, 1) when they (nearly) coincide.
    qCVec3 GetViewDirection() const;
    // Width over height for a viewport (width, height).
    f32 GetAspect(const qCUInt2& viewportSize) const;

    // Camera to world; records m_v3OrthoUp (except when eye and target are equal).
    void GetWorldMatrix(qCMatrix4& out) const;
    void GetViewMatrix(qCMatrix4& out) const;
    // With clipToFog and the fog on, the far plane is the nearer of the camera's and the fog's.
    // Perspective clip depth runs -1 (near) to 1 (far), orthographic 0 to 1.
    void GetProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out, bool clipToFog = false) const;
    // View then projection, never fog-clipped.
    void GetViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const;
    void GetInvProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const;
    // Clip to world: inverse projection then world matrix.
    void GetInvViewProjMatrix(const qCUInt2& viewportSize, qCMatrix4& out) const;
    // which: 1 view-projection, 2 clip-to-world, 3 both; m_uContent = which afterwards.
    void GetMatrices(qSCameraMatrices& out, const qCUInt2& viewportSize, u32 which) const;
    // The same for the maths projection record: parts 1 the view-projection, 2 clip-to-world, 3
    // both, stored in its first word; the viewport fields are left as they are.
    void FillViewProjection(qSViewProjection& out, const qCUInt2& viewportSize, u32 parts) const;
    // The exact inverse of the view-projection, for picking; the identity when it cannot be
    // inverted (an empty viewport, a zero orthographic size or depth range).
    qCMatrix4 GetInverseViewProjMatrix(const qCUInt2& viewportSize) const;

    // normalise(up x view direction): the camera's LEFT when up is not along the view; callers
    // wanting screen-right negate it. Falls back to the last orthonormal up, then (1, 0, 0).
    void GetRightAxis(qCVec3& out) const;
    qCVec3 GetRightAxis() const;
    // The right axis flattened onto the ground plane and normalised; (1, 0, 0) when it is vertical.
    void GetHorizontalRightAxis(qCVec3& out) const;
    qCVec3 GetHorizontalRightAxis() const;
    // The view direction flattened and normalised; (0, 0, 1) when looking straight up or down.
    void GetHorizontalForward(qCVec3& out) const;
    // Its opposite, from the target towards the eye: (0, 0, -1) when looking straight up or down.
    qCVec3 GetBackAxisXZ() const;
    // Eye minus target, normalised; zero when they coincide.
    qCVec3 GetViewAxis() const;

    void DebugDraw(qCImRenderer& renderer) const;
};

// A scene view's borrowed camera.
struct qSSceneViewCameraRecord
{
    qCVec3 m_v3Eye{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Target{0.0f, 0.0f, 1.0f};
    f32 m_fFov = qCCamera::kDefaultFov;
    qCTString<qChar> m_sName;
    bool m_bValid = true;
};

// Mixed into objects that can lend an editor scene view their camera.
class qISceneViewCamera
{
public:
    // Small records kept for the editor's scene view (index -1: none chosen).
    struct qSEntry
    {
        u32 m_uId = 0;
        f32 m_fValue = 0.0f;
    };
    qCTVector<qSEntry> m_vEntries;
    i32 m_iIndex = -1;
    // The editor views looking through this camera; its owner calls them when the camera goes
    // away, so that they stop. Views look through one object: copies start without listeners.
    qCDelegateList<void(qISceneViewCamera*)> m_oSceneViewListeners;

    qISceneViewCamera() = default;
    qISceneViewCamera(const qISceneViewCamera& other) : m_vEntries(other.m_vEntries), m_iIndex(other.m_iIndex) {}
    qISceneViewCamera& operator=(const qISceneViewCamera& other)
    {
        m_vEntries = other.m_vEntries;
        m_iIndex = other.m_iIndex;
        return *this;
    }
    virtual ~qISceneViewCamera() = default;
    // Every listener is called with this camera.
    void NotifySceneViewListeners() { m_oSceneViewListeners.Invoke(this); }
    // Fills record, or clears its m_bValid when there is no camera to offer.
    virtual void GetSceneViewCamera(qSSceneViewCameraRecord& record) = 0;
};

// The world points under window point screen (pixels, y down) at clip depths 0 and 1 of camera,
// over the window's client size. An
// empty window or a camera that cannot be inverted gives the eye for both points.
void ScreenToWorldRay(const qIRenderWindow& window, const qCCamera& camera, const qCVec2& screen, qCVec3& nearPoint,
                      qCVec3& farPoint);

// A stick (x right, y down: "Up" gives -1) turned into a horizontal world direction along the
// camera's horizontal forward and side axes; (0, 0, 0) within the dead zone (length at most deadZone).
qCVec3 ComputeCameraRelativeStick(const qCVec2& stick, const qCCamera& camera, f32 deadZone);
