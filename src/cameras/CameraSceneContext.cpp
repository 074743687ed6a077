/*
 * Decides which camera object a scene shows and writes its view, or a blend towards it, into the
 * output camera. The clear step turns the last update's request into the active camera; cameras
 * and zones then make their requests, and the final step treats a request that differs from the
 * active camera as a switch. The chosen staging zone's camera overrides a direct request. Cameras
 * and zones point back to the context, so binding and unbinding keep both sides in step. The
 * modifier tree runs last, over the finished view.
 */
#include "cameras/CameraSceneContext.h"

#include "cameras/CameraInterface.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "game_objects/GameObjectClasses.h"
#include "maths/DebugDrawFlags.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
void FillContextLabel(qIMetaClass* meta) { meta->SetLabel("Camera scene context"_qs); }
void FillCameraInterfaceLabel(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qICameraInterfaceGo::kVersionMajor, qICameraInterfaceGo::kVersionMinor);
    meta->SetLabel("Camera Interface"_qs);
}

constexpr f32 kHalfTurn = std::numbers::pi_v<f32>;
// A parent chain is followed at most this far (a loop in level data must not hang the frame).
constexpr u32 kMaxParentLinks = 21;

// Weighted on both sides rather than as a + (b - a) * w, so that a weight of 1 gives exactly b and
// a finished blend lands on its target.
qCVec3 Mix(const qCVec3& a, const qCVec3& b, f32 w) { return a * (1.0f - w) + b * w; }
f32 Mix(f32 a, f32 b, f32 w) { return (1.0f - w) * a + w * b; }

qCQuaternion LookRotation(const qCCamera& camera)
{
    qCQuaternion q;
    q.SetLookRotation(camera.m_v3Target - camera.m_v3Eye, camera.m_v3Up);
    return q;
}

f32 AngleTo(const qCQuaternion& a, const qCQuaternion& b)
{
    // Rounding can push the dot product of two unit quaternions just past 1, where acos gives NaN;
    // the clamp prevents that.
    return 2.0f * std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
}

const char* NameOf(const qCGameObject* object)
{
    return object ? object->GetName().CStr() : "<no camera>";
}
} // namespace

Q_META_CLASS_REGISTER(qCCameraSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillContextLabel)
Q_META_CLASS_REGISTER(qCCameraSceneContextDebugObject, qISerializable, MetaClassOption_None,
                      &qCCameraSceneContextDebugObject::_RegisterMembers)

void qCCameraSceneContextDebugObject::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCameraSceneContextDebugObject;
    if (auto* camera = RegisterMetaProperty<C>(meta, 0x08095826u, "Ui_GetCamera"_qs, &C::Ui_GetCamera))
        camera->SetLabel("Current camera"_qs);
    if (auto* staging = RegisterMetaProperty<C>(meta, 0x08095827u, "Ui_GetStaging"_qs, &C::Ui_GetStaging))
        staging->SetLabel("Current staging"_qs);
}

qCTString<qChar> qCCameraSceneContextDebugObject::Ui_GetCamera() const
{
    // This is the requested camera, which is null from the clear step until something asks for
    // one, so the name is settled only once the final step has run.
    const qICameraInterfaceGo* camera = m_pContext ? m_pContext->GetCurrentCamera() : nullptr;
    return camera ? camera->GetName() : qCTString<qChar>("<no camera>"_qs);
}

qCTString<qChar> qCCameraSceneContextDebugObject::Ui_GetStaging() const
{
    const qCCameraStagingGO* staging = m_pContext ? m_pContext->GetCurrentStaging() : nullptr;
    return staging ? staging->GetName() : qCTString<qChar>("<no staging>"_qs);
}
Q_META_CLASS_REGISTER(qICameraInterfaceGo, qCGameObject, MetaClassOption_Abstract, &FillCameraInterfaceLabel)
qCCameraSceneContext::qCCameraSceneContext()
    : m_oClearStep(kClearStepPriority), m_oFinalStep(kFinalStepPriority)
{
    // Both steps call back through this pointer, so they are bound here, before Attach can hand
    // them to a scene.
    m_oClearStep.BindMember<&qCCameraSceneContext::_ClearCurrentCamera>(this);
    m_oFinalStep.BindMember<&qCCameraSceneContext::_FinalCameraUpdate>(this);
}

// The back pointers are cleared by hand instead of through the unbind methods, since those remove
// entries from the very lists being walked here.
qCCameraSceneContext::~qCCameraSceneContext()
{
    // Objects that outlive the context must not call back into it.
    for (qICameraInterfaceGo* camera : m_vpBoundCameras)
        if (camera->m_pCameraContext == this)
            camera->m_pCameraContext = nullptr;
    for (qCCameraStagingGO* staging : m_vpStagings)
        if (staging->m_pContext == this)
            staging->m_pContext = nullptr;
    for (qCCameraStagingGO* staging : m_vpBoundStagings)
        if (staging->m_pContext == this)
            staging->m_pContext = nullptr;
    if (m_pGameScene && m_pGameScene->GetCameraContext() == this)
        m_pGameScene->SetCameraContext(nullptr);
    delete m_pDebugObject;
}

// A scene that is not a qCGameScene still gets both steps, but no back pointer, and the output
// then falls back to the context's own camera. A null scene only clears the scene pointer.
void qCCameraSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_pGameScene = dynamic_cast<qCGameScene*>(scene);
    if (!scene)
        return;
    if (m_pGameScene)
        m_pGameScene->SetCameraContext(this);
    // Attaching again without a Detach between would otherwise leak the earlier debug object.
    delete m_pDebugObject;
    m_pDebugObject = new qCCameraSceneContextDebugObject(this);
    m_oClearStep.SetPriority(kClearStepPriority);
    m_oFinalStep.SetPriority(kFinalStepPriority);
    scene->GetScaledSteps().AddStep(&m_oClearStep);
    scene->GetScaledSteps().AddStep(&m_oFinalStep);
}

void qCCameraSceneContext::Detach(qIGameScene* scene)
{
    if (scene)
    {
        scene->GetScaledSteps().UnlinkStep(&m_oClearStep);
        scene->GetScaledSteps().UnlinkStep(&m_oFinalStep);
    }
    // The scene may point to another context by now, and that link must stay.
    if (m_pGameScene && m_pGameScene->GetCameraContext() == this)
        m_pGameScene->SetCameraContext(nullptr);
    delete m_pDebugObject;
    m_pDebugObject = nullptr;
    m_pGameScene = nullptr;
    qIGameSceneContext::Detach(scene);
}

void qCCameraSceneContext::OnSceneStart()
{
    // This flag and the snap flag each make the first switch after the start a cut: there is no
    // earlier view worth blending from.
    m_bNoPreviousCamera = true;
    m_fBlendElapsed = 0.0f;
    m_pActiveCamera = m_pBlendSource = m_pRequestedCamera = nullptr;
    m_pCurrentStaging = m_pPreviousStaging = nullptr;
    m_uSnapFrames = 0;
    m_bSnap = true;
}

// An explicitly set camera comes first, then the game's camera, then the context's own. The answer
// can change with SetOutputCamera, Attach and Detach, so callers should not keep the reference
// across those.
qCCamera& qCCameraSceneContext::GetOutputCamera()
{
    if (m_pOutput)
        return *m_pOutput;
    if (m_pGameScene && m_pGameScene->GetGame())
        return m_pGameScene->GetGame()->GetGameCamera();
    return m_oOwnOutput;
}

bool qCCameraSceneContext::ShowsOtherCameraIn(const qCCamera& camera, const qICameraInterfaceGo* except)
{
    // The requested camera is cleared at the frame's start: the active one is what was shown.
    const qICameraInterfaceGo* shown = m_pRequestedCamera ? m_pRequestedCamera : m_pActiveCamera;
    return shown && shown != except && &GetOutputCamera() == &camera;
}

// The last request before the final step wins, and null withdraws the request. Repeating the
// current request does nothing, but A, then B, then A again calls OnRequested three times.
void qCCameraSceneContext::RequestCamera(qICameraInterfaceGo* camera)
{
    if (camera == m_pRequestedCamera)
        return;
    // Stored before OnRequested runs, so a request for the same camera from inside that call
    // returns at once instead of recursing.
    m_pRequestedCamera = camera;
    if (camera)
    {
        BindCamera(camera);
        camera->OnRequested();
    }
}

// The walk starts at the parent, so without a loop in the chain a zone is not its own ancestor. An
// ancestor more than kMaxParentLinks steps up is not found.
bool qCCameraSceneContext::IsAncestor(const qCCameraStagingGO* candidate, const qCCameraStagingGO* staging)
{
    const qCCameraStagingGO* parent = staging ? staging->m_pParentStaging : nullptr;
    for (u32 i = 0; parent && i < kMaxParentLinks; ++i, parent = parent->m_pParentStaging)
        if (parent == candidate)
            return true;
    return false;
}

// The new zone becomes current only with a strictly higher priority, and never over a zone it is
// an ancestor of. With the current zone at priority 1, a newcomer at 1 changes nothing and one at
// 2 takes over, unless it is a parent of the current zone.
void qCCameraSceneContext::RegisterStaging(qCCameraStagingGO* staging)
{
    if (!staging)
        return;
    // A zone is listed once.
    if (m_vpStagings.Contains(staging))
        return;
    // Done before the zone is listed: a zone still bound to another context is unregistered there
    // first, so it does not stand in two contexts' lists.
    BindStaging(staging);
    *m_vpStagings.InsertAt(0) = staging;
    if (!m_pCurrentStaging)
        m_pCurrentStaging = staging;
    else if (!IsAncestor(staging, m_pCurrentStaging) && staging->m_iPriority > m_pCurrentStaging->m_iPriority)
        m_pCurrentStaging = staging;
}

void qCCameraSceneContext::UnregisterStaging(qCCameraStagingGO* staging)
{
    // The previous staging stays: a zone left in the frame its successor is entered still picks
    // the successor's transition blend time.
    if (!m_vpStagings.Remove(staging))
        return;
    if (staging != m_pCurrentStaging)
        return;
    // The list runs newest first and a later entry needs a strictly higher priority to win, so
    // ties go to the newest. Remaining zones with priorities 0, 2 and 2, unrelated by parent, give
    // the second one.
    m_pCurrentStaging = nullptr;
    for (qCCameraStagingGO* candidate : m_vpStagings)
    {
        if (!m_pCurrentStaging)
            m_pCurrentStaging = candidate;
        else if (!IsAncestor(candidate, m_pCurrentStaging) && candidate->m_iPriority > m_pCurrentStaging->m_iPriority)
            m_pCurrentStaging = candidate;
    }
}

// Losing the active camera makes the next switch a cut, since there is nothing to blend from.
// Losing the blend source does not stop a running blend: it goes on from the stored snapshot with
// the other easing curve. The binding itself stays; UnbindCamera drops that.
void qCCameraSceneContext::OnCameraRemoved(qICameraInterfaceGo* camera)
{
    if (!camera)
        return;
    if (m_pActiveCamera == camera)
        m_pActiveCamera = nullptr;
    if (m_pRequestedCamera == camera)
        m_pRequestedCamera = nullptr;
    if (m_pBlendSource == camera)
        m_pBlendSource = nullptr;
}

// A camera belongs to one context at a time, so an earlier owner lets go first. The early return
// also keeps a camera from being listed twice.
void qCCameraSceneContext::BindCamera(qICameraInterfaceGo* camera)
{
    if (!camera || camera->m_pCameraContext == this)
        return;
    if (camera->m_pCameraContext)
        camera->m_pCameraContext->UnbindCamera(camera);
    camera->m_pCameraContext = this;
    m_vpBoundCameras.Append(camera);
}

void qCCameraSceneContext::UnbindCamera(qICameraInterfaceGo* camera)
{
    if (!camera)
        return;
    OnCameraRemoved(camera);
    m_vpBoundCameras.Remove(camera);
    if (camera->m_pCameraContext == this)
        camera->m_pCameraContext = nullptr;
}

void qCCameraSceneContext::BindStaging(qCCameraStagingGO* staging)
{
    if (!staging || staging->m_pContext == this)
        return;
    if (staging->m_pContext)
        staging->m_pContext->UnbindStaging(staging);
    staging->m_pContext = this;
    m_vpBoundStagings.Append(staging);
}

void qCCameraSceneContext::UnbindStaging(qCCameraStagingGO* staging)
{
    if (!staging)
        return;
    UnregisterStaging(staging);
    // A zone leaving the scene leaves no pointer to it behind.
    if (m_pPreviousStaging == staging)
        m_pPreviousStaging = nullptr;
    m_vpBoundStagings.Remove(staging);
    if (staging->m_pContext == this)
        staging->m_pContext = nullptr;
}

// Ends a running blend at once and makes a switch in the next two final updates a cut. The third
// update raises the counter to 3 and drops the snap before it looks for a switch, so a switch
// there may blend again.
void qCCameraSceneContext::ResetBlend()
{
    m_bSnap = true;
    m_uSnapFrames = 0;
    m_fBlendDuration = 0.0f;
    m_pBlendSource = nullptr;
}

// Has to run before anything requests a camera for the frame, because it empties the request. The
// zone remembered here is the one the coming switch is compared with to choose the transition
// blend time.
void qCCameraSceneContext::_ClearCurrentCamera(const qSTime&)
{
    m_pActiveCamera = m_pRequestedCamera;
    m_pPreviousStaging = m_pCurrentStaging;
    m_pRequestedCamera = nullptr;
}

namespace
{
// The larger of the angular and the positional share of the way still left from current to next,
// measured against previous to next; each share is 1 when only the current gap is open, 0 when
// neither is. Orientations come in the order previous, current, next.
f32 ShareLeft(const qCQuaternion (&turns)[3], f32 (*angle)(const qCQuaternion&, const qCQuaternion&),
              const qCVec3& previousPoint, const qCVec3& currentPoint, const qCVec3& nextPoint)
{
    const f32 a1 = angle(turns[2], turns[0]);
    const f32 a2 = angle(turns[2], turns[1]);
    // A gap of 90 degrees with 30 still open gives one third. The test for zero avoids dividing by
    // it when previous and next look the same way.
    const f32 angular = a1 > 0.0f ? std::clamp(a2 / a1, 0.0f, 1.0f) : (a2 > 0.0f ? 1.0f : 0.0f);
    const f32 d1 = (previousPoint - nextPoint).GetSquaredNorm();
    const f32 d2 = (currentPoint - nextPoint).GetSquaredNorm();
    // Both distances are squared, so the root of their ratio is the ratio of the lengths: 25 over
    // 100 gives 0.5.
    const f32 positional = d1 > 0.0f ? std::clamp(std::sqrt(d2 / d1), 0.0f, 1.0f) : (d2 > 0.0f ? 1.0f : 0.0f);
    return std::max(angular, positional);
}

// The turn between two orientations along the shorter arc: q and -q are one orientation, and
// the sign the conversion from axes picks flips across some view directions, where the plain
// dot product would read a small turn as a full turn less it.
f32 ShorterTurn(const qCQuaternion& a, const qCQuaternion& b)
{
    // A dot product of -0.966 gives 30 degrees this way; without the absolute value it would give
    // 330.
    return 2.0f * std::acos(std::clamp(std::fabs(a.Dot(b)), 0.0f, 1.0f));
}

// The orientation of the vector from the look-at point back to the eye.
qCQuaternion BackRotation(const qCCamera& camera)
{
    qCQuaternion q;
    q.SetLookRotation(camera.m_v3Eye - camera.m_v3Target, camera.m_v3Up);
    return q;
}
} // namespace

f32 qCCameraSceneContext::ComputeInterruptedBlendTime(const qCCamera& old, const qCCamera& snapshot,
                                                      const qCCamera& next, f32 duration)
{
    // The order previous, current, next is what ShareLeft relies on. If the larger share still
    // open is one half, a duration of 2 seconds becomes 1.
    const qCQuaternion turns[3] = {LookRotation(old), LookRotation(snapshot), LookRotation(next)};
    return ShareLeft(turns, &AngleTo, old.m_v3Eye, snapshot.m_v3Eye, next.m_v3Eye) * duration;
}

f32 GetCameraTransitionFraction(const qCCamera& previous, const qCCamera& current, const qCCamera& next, f32 scale)
{
    const qCQuaternion turns[3] = {BackRotation(previous), BackRotation(current), BackRotation(next)};
    return ShareLeft(turns, &ShorterTurn, previous.m_v3Target, current.m_v3Target, next.m_v3Target) * scale;
}

void qCCameraSceneContext::_FinalCameraUpdate(const qSTime& time)
{
    // Counted before the switch test below, so the snap covers two full updates after it was set.
    if (m_bSnap && ++m_uSnapFrames > 2)
    {
        m_bSnap = false;
        m_uSnapFrames = 0;
    }
    // This replaces whatever was requested during the frame. A zone without a camera leaves the
    // direct request standing.
    if (m_pCurrentStaging && m_pCurrentStaging->m_pCamera)
        RequestCamera(m_pCurrentStaging->m_pCamera);

    qCCamera& output = GetOutputCamera();
    if (m_pRequestedCamera != m_pActiveCamera)
    {
        // The last output was stored before the modifiers ran, so the snapshot holds no shake that
        // a blend would then carry along.
        m_oBlendSnapshot = m_oLastOutput;
        // Listeners may add or remove listeners: call a copy.
        const std::vector<CameraChangedListener> listeners = m_vListeners;
        for (const CameraChangedListener& listener : listeners)
            if (listener)
                listener(m_pRequestedCamera);
        // Listeners have been told by now, and the old camera is switched off before the new one
        // is switched on. Without an old camera the flag forces a cut below.
        if (m_pActiveCamera)
            m_pActiveCamera->SetCameraActive(false);
        else
            m_bNoPreviousCamera = true;
        if (m_pRequestedCamera)
        {
            BindCamera(m_pRequestedCamera);
            m_pRequestedCamera->SetCameraActive(true);
            if (!m_bNoPreviousCamera && !m_bSnap)
            {
                // A finished blend sets its duration back to 0, so a positive value means the last
                // one is still under way.
                const bool wasBlending = m_fBlendDuration > 0.0f;
                // Stays 0 without a current zone, so a camera requested directly is cut to. With a
                // zone, its transition time applies only when the zone before it is the one it
                // names.
                f32 duration = 0.0f;
                if (m_pCurrentStaging)
                    duration = m_pPreviousStaging && m_pPreviousStaging == m_pCurrentStaging->m_pTransitionStaging
                                   ? m_pCurrentStaging->m_fTransitionBlendTime
                                   : m_pCurrentStaging->m_fBlendTime;
                if (duration > 0.0f)
                {
                    m_fBlendElapsed = 0.0f;
                    // While a blend is running, the view on screen belongs to no single camera, so
                    // the new blend starts from the frozen snapshot and its time is cut to the
                    // share of the way still left. Otherwise the old camera stays the source and
                    // may keep moving during the blend.
                    if (wasBlending)
                    {
                        m_pBlendSource = nullptr;
                        if (m_pActiveCamera)
                        {
                            qCCamera old, next;
                            m_pActiveCamera->ComputeCamera(old);
                            m_pRequestedCamera->ComputeCamera(next);
                            duration = ComputeInterruptedBlendTime(old, m_oBlendSnapshot, next, duration);
                        }
                    }
                    else
                        m_pBlendSource = m_pActiveCamera;
                }
                else
                    m_pBlendSource = nullptr;
                m_fBlendDuration = duration;
            }
            else
            {
                // A cut.
                m_fBlendDuration = 0.0f;
                m_pBlendSource = nullptr;
            }
            LogSwitch();
        }
        else if (m_pActiveCamera)
            m_pActiveCamera->ComputeCamera(m_oLastOutput);
        m_bNoPreviousCamera = false;
        // Any switch uses up the snap, so only the first one after a reset is forced to cut.
        m_bSnap = false;
        m_uSnapFrames = 0;
    }

    if (m_pRequestedCamera)
    {
        if (m_fBlendDuration > 0.0f)
        {
            // Added before the weight is worked out, so the frame that starts a blend already
            // moves by its own elapsed time.
            m_fBlendElapsed += time.m_fElapsed;
            const f32 t = m_fBlendElapsed > 0.0f ? std::min(m_fBlendElapsed / m_fBlendDuration, 1.0f) : 0.0f;
            m_bBlending = true;
            // Both ends are computed afresh each frame, so the blend follows cameras that move
            // while it runs.
            qCCamera from, to;
            if (m_pBlendSource)
                m_pBlendSource->ComputeCamera(from);
            else
                from = m_oBlendSnapshot;
            m_pRequestedCamera->ComputeCamera(to);
            // From a live camera the cosine eases in and out: a quarter of the time gives about
            // 0.15, half gives 0.5. From a snapshot the curve sets off at speed, about 0.21 at a
            // quarter, so a view that was already moving does not stall. The inner maximum keeps
            // rounding from passing a negative number to the root.
            const f32 w = m_pBlendSource ? 0.5f - 0.5f * std::cos(kHalfTurn * t)
                                         : 1.0f - std::sqrt(std::max(0.0f, 1.0f - std::sin(kHalfTurn * t * 0.5f)));
            if (m_pCurrentStaging)
            {
                // BlendCameras rebuilds the output's target from the turned view direction, so the
                // look-at point, mixed in a straight line, can differ from it.
                qCCameraStagingGO::BlendCameras(from, to, w, output);
                m_v3CurrentLookAt = Mix(from.m_v3Target, to.m_v3Target, w);
            }
            else
            {
                output.m_v3Target = Mix(from.m_v3Target, to.m_v3Target, w);
                output.m_v3Eye = Mix(from.m_v3Eye, to.m_v3Eye, w);
                output.m_v3Up = Mix(from.m_v3Up, to.m_v3Up, w);
                output.m_fFov = Mix(from.m_fFov, to.m_fFov, w);
                output.m_fNear = Mix(from.m_fNear, to.m_fNear, w);
                output.m_fFar = Mix(from.m_fFar, to.m_fFar, w);
                output.m_bUseViewMatrix = false;
                m_v3CurrentLookAt = output.m_v3Target;
            }
            // The time share is held at 1, where both curves reach 1, so the blend ends on the new
            // camera's own view.
            if (w >= 1.0f)
            {
                m_pBlendSource = nullptr;
                m_fBlendDuration = 0.0f;
                m_bBlending = false;
                qLogInfo("camera: blend ended on %s", NameOf(m_pRequestedCamera));
            }
        }
        else
        {
            m_pRequestedCamera->ComputeCamera(output);
            m_v3CurrentLookAt = output.m_v3Target;
        }
        // Must come before the modifiers, or their offsets would end up in the next blend's
        // snapshot.
        m_oLastOutput = output;
    }
    m_oRootModifier.Update(time, output, 1.0f);
    // The cameras have computed this frame under the cut.
    if (m_uCutFrames > 0)
        --m_uCutFrames;
}

// The switch and the blend's end are the marks the program tests wait on.
void qCCameraSceneContext::LogSwitch() const
{
    qLogInfo("camera: switch to %s, blend %.2f s", NameOf(m_pRequestedCamera), double(m_fBlendDuration));
}

void qCCameraSceneContext::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer)
        return;
    qIGame* game = m_pGameScene ? m_pGameScene->GetGame() : nullptr;
    if (game && game->IsFreeCameraFirstView())
        game->GetGameCamera().DebugDraw(*renderer);
    if (m_pCurrentStaging)
    {
        qCOBox3 box;
        box.m_m4Transform = m_pCurrentStaging->m_m4Zone;
        // The box is grown by 0.1 in the zone's local units, so it does not coincide with the
        // outline the zone draws itself.
        box.m_b3Box.m_v3Min = m_pCurrentStaging->m_v3BoxMin - qCVec3(0.1f, 0.1f, 0.1f);
        box.m_b3Box.m_v3Max = m_pCurrentStaging->m_v3BoxMax + qCVec3(0.1f, 0.1f, 0.1f);
        renderer->DrawOBox(box, qSImDrawParams(qCColor(0.0f, 1.0f, 1.0f, 1.0f)));
    }
}

// Without this the context would keep pointers to a destroyed camera, possibly as active camera or
// blend source.
qICameraInterfaceGo::~qICameraInterfaceGo()
{
    if (m_pCameraContext)
        m_pCameraContext->UnbindCamera(this);
}

void qICameraInterfaceGo::DrawCameraGizmo(qCImRenderer* renderer, const qSGoDebugDrawParams& view, const qCVec3& eye,
                                          const qCVec3& lookAt, f32 fov, f32 aspect, f32 nearPlane, f32 farPlane,
                                          bool selected, bool highlighted)
{
    if (!renderer)
        return;
    (void)aspect;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    // Drawn before the activity test, so an inactive camera still shows its name but no frustum.
    renderer->DrawText3d(GetName(), GetWorldPosition(), 1.0f, draw);
    if (!IsActive())
        return;
    qCVec3 look = lookAt - eye;
    // With eye and look-at at the same point there is no direction to draw.
    if (!look.Normalize())
        return;
    const bool picked = selected || highlighted;
    if (picked)
        draw.m_oColor = view.GetColor();
    // The field of view arrives in degrees and is drawn in radians, 60 becoming about 1.047. Only
    // a picked camera shows its real near and far planes; others get a short stub from 0.2 to 1.
    qSImFrustum frustum(eye, look, fov * 0.017453292f, 0.0f, picked ? nearPlane : 0.2f, picked ? farPlane : 1.0f);
    frustum.m_fAspect = 1.7777778f;
    renderer->DrawFrustum(frustum, 0.0f, draw);
}

bool qICameraInterfaceGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCGameObject::UpgradeClassInfo(record))
        return true;
    return ReplaceLoadedClass(record, qCTString<qChar>("qCGameObject"_qs), qCTString<qChar>("qICameraInterfaceGo"_qs),
                              false);
}
