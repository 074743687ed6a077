// Camera staging zones (the family of cameras/CameraInterface.h).
#include "cameras/CameraInterface.h"
#include "cameras/StoredVersion.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"

#include <algorithm>
#include <cmath>

namespace
{

void FillStagingState(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCCameraStagingGoState::kVersionMajor,
                                                 qCCameraStagingGoState::kVersionMinor);
    meta->SetLabel("Camera staging state"_qs);
}

qCVec3 StagingMix(const qCVec3& a, const qCVec3& b, f32 w) { return a * (1.0f - w) + b * w; }
f32 StagingMix(f32 a, f32 b, f32 w) { return (1.0f - w) * a + w * b; }

qCQuaternion StagingLookRotation(const qCCamera& camera)
{
    qCQuaternion q;
    q.SetLookRotation(camera.m_v3Target - camera.m_v3Eye, camera.m_v3Up);
    return q;
}

// Loads or saves the values in order and stops at the first failure; when loading, values before
// that point have already been replaced.
bool SerializeStagingFloats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCCameraStagingGO, qCGameObject, MetaClassOption_NoCopy, &qCCameraStagingGO::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCameraStagingGoState, qIGoState, MetaClassOption_None, &FillStagingState)

void qCCameraStagingGO::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCameraStagingGO;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Camera staging"_qs);
    SetClassCategory(meta, GetLevelBuildingCategory());
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02849210u, "Sc_ForceActivated"_qs, &C::Sc_ForceActivated))
        m->SetLabel("Forces activation"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02849211u, "Sc_ForceDeactivated"_qs, &C::Sc_ForceDeactivated))
        m->SetLabel("Forces deactivation"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02849212u, "Sc_NoForcedActivation"_qs, &C::Sc_NoForcedActivation))
        m->SetLabel("Remove any forced activation or deactivation"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02849213u, "Sc_EnableDetection"_qs, &C::Sc_EnableDetection))
        m->SetLabel("Enables context to be activated if needed"_qs);
    if (auto* m = RegisterMetaMethod<C>(meta, 0x02849214u, "Sc_DisableDetection"_qs, &C::Sc_DisableDetection))
        m->SetLabel("Prevent context from being activated"_qs);
}

bool qCCameraStagingGoState::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bDetectionEnabled, "m_bDetectionEnabled");
}

qCCameraStagingGO::~qCCameraStagingGO()
{
    // The step and the level's listener list both refer to this object, so they are released
    // before it goes.
    m_oStep.Leave<Step>(this);
    if (m_pFollowedLevel)
        m_pFollowedLevel->GetActivationListeners().RemoveMember<&qCCameraStagingGO::_OnLevelActiveChanged>(this);
    if (m_pContext)
        m_pContext->UnbindStaging(this);
}

// The order of the reads is the stored layout and must not change. Each later field is gated by
// the minor version that brought it in, and a field that older data lacks keeps the value it had
// before the call.
bool qCCameraStagingGO::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    u32 v = kVersionMinor;
    if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "camera staging", GetName().CStr(), v))
        return false;
    // Up to minor version 5 the box stands before the pointers and no zone matrix is stored, so
    // the matrix keeps its present value.
    if (v <= 5)
    {
        f32 box[6] = {};
        if (!SerializeStagingFloats(s, box, 6))
            return false;
        m_v3BoxMin = qCVec3(box[0], box[1], box[2]);
        m_v3BoxMax = qCVec3(box[3], box[4], box[5]);
    }
    if (!m_oActivatorPtr.Serialize(s) || !m_oCameraPtr.Serialize(s))
        return false;
    if (v == 0)
    {
        // Read only to move past it; the pointers and values that follow depend on the position.
        i32 dropped = 0;
        if (!s.SerializeInt(dropped, nullptr))
            return false;
    }
    if (v >= 1 && !m_oParentStagingPtr.Serialize(s))
        return false;
    if (v >= 2 && !s.SerializeFloat(m_fMargin, nullptr))
        return false;
    if (v >= 3 && !s.SerializeFloat(m_fBlendTime, nullptr))
        return false;
    if (v >= 4 && !s.SerializeInt(m_iPriority, nullptr))
        return false;
    if (v >= 5 && !s.SerializeBool(m_bDetectionAtStart, nullptr))
        return false;
    if (v >= 6)
    {
        // Filled from the members first because the same calls write them out when saving. The
        // matrix comes before the box, and the box is stored as minimum x, y, z, then maximum x,
        // y, z.
        f32 box[6] = {m_v3BoxMin.m_fX, m_v3BoxMin.m_fY, m_v3BoxMin.m_fZ, m_v3BoxMax.m_fX, m_v3BoxMax.m_fY, m_v3BoxMax.m_fZ};
        if (!SerializeStagingFloats(s, &m_m4Zone.m_af[0][0], 16) || !SerializeStagingFloats(s, box, 6))
            return false;
        m_v3BoxMin = qCVec3(box[0], box[1], box[2]);
        m_v3BoxMax = qCVec3(box[3], box[4], box[5]);
    }
    if (v >= 7 && !s.SerializeBool(m_bLevelGate, nullptr))
        return false;
    if (v >= 8 && (!m_oTransitionStagingPtr.Serialize(s) || !s.SerializeFloat(m_fTransitionBlendTime, nullptr)))
        return false;
    return true;
}

// A zone named "Hall" with camera path "Cam1" is labelled "Hall-Cam1", and without a name
// "Staging-Cam1". With no camera path the base class label is used.
void qCCameraStagingGO::GetClassLabel(qCTString<qChar>& out) const
{
    const qCTString<qChar>& camera = m_oCameraPtr.GetPath();
    if (camera.IsEmpty())
    {
        qCGameObject::GetClassLabel(out);
        return;
    }
    out = GetName().IsEmpty() ? qCTString<qChar>("Staging"_qs) : GetName();
    out.Append("-"_qs);
    out.Append(camera);
}

// A target of the wrong type comes out of the cast as null and is then treated like an unset
// pointer. Without a camera the zone does not run at all.
void qCCameraStagingGO::ResolvePointers()
{
    m_pActivator = m_oActivatorPtr.Get(GoPtrReason_Other);
    m_pCamera = dynamic_cast<qICameraInterfaceGo*>(m_oCameraPtr.Get(GoPtrReason_Other));
    m_pParentStaging = dynamic_cast<qCCameraStagingGO*>(m_oParentStagingPtr.Get(GoPtrReason_Other));
    m_pTransitionStaging = dynamic_cast<qCCameraStagingGO*>(m_oTransitionStagingPtr.Get(GoPtrReason_Other));
}

void qCCameraStagingGO::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    // The pointers and the context must be in place before Reevaluate, which refuses to run the
    // zone without a camera or a context.
    ResolvePointers();
    if (qCGameScene* scene = GetScene())
        if (qCCameraSceneContext* context = scene->GetCameraContext())
            context->BindStaging(this);
    if (qCGameLevel* level = GetLevel())
    {
        // The listener is connected only afterwards, so a level that is already active has to be
        // taken into account here.
        if (level->IsActive())
        {
            m_bLevelFlag = true;
            Reevaluate();
        }
        level->GetActivationListeners().ConnectMember<&qCCameraStagingGO::_OnLevelActiveChanged>(this);
        // Remembered so that the listener is later removed from the same level it was connected
        // to.
        m_pFollowedLevel = level;
    }
}

void qCCameraStagingGO::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    for (qIGoPtr* pointer : {static_cast<qIGoPtr*>(&m_oActivatorPtr), static_cast<qIGoPtr*>(&m_oCameraPtr),
                             static_cast<qIGoPtr*>(&m_oParentStagingPtr), static_cast<qIGoPtr*>(&m_oTransitionStagingPtr)})
        pointer->_Reresolve();
    // The raw pointers are copies of the resolved targets, so they are refreshed after the
    // re-resolve and before the condition is tested on them.
    ResolvePointers();
    Reevaluate();
}

void qCCameraStagingGO::OnExitScene()
{
    if (m_pFollowedLevel)
    {
        m_pFollowedLevel->GetActivationListeners().RemoveMember<&qCCameraStagingGO::_OnLevelActiveChanged>(this);
        m_pFollowedLevel = nullptr;
    }
    if (m_bLevelFlag)
    {
        m_bLevelFlag = false;
        Reevaluate();
    }
    // Whatever the condition says, nothing of this zone stays in the scene.
    m_oStep.Leave<Step>(this);
    if (m_bInside)
        Deactivate();
    qCGameObject::OnExitScene();
    // Comes after Deactivate, which needs the context to unregister the zone.
    if (m_pContext)
        m_pContext->UnbindStaging(this);
    for (qIGoPtr* pointer : {static_cast<qIGoPtr*>(&m_oActivatorPtr), static_cast<qIGoPtr*>(&m_oCameraPtr),
                             static_cast<qIGoPtr*>(&m_oParentStagingPtr), static_cast<qIGoPtr*>(&m_oTransitionStagingPtr)})
        pointer->Unresolve();
    // The raw pointers go too, as their targets may be destroyed while this zone is out of the
    // scene.
    m_pActivator = nullptr;
    m_pCamera = nullptr;
    m_pParentStaging = m_pTransitionStaging = nullptr;
}

void qCCameraStagingGO::_OnLevelActiveChanged(bool active)
{
    m_bLevelFlag = active;
    Reevaluate();
}

void qCCameraStagingGO::Check(u32 pass, qCCheckReport& report)
{
    qCGameObject::Check(pass, report);
    if (pass != 0)
        return;
    const struct
    {
        const qIGoPtr* m_pPointer;
        const char* m_pLabel;
    } pointers[] = {{&m_oActivatorPtr, "Activator"},
                    {&m_oParentStagingPtr, "Parent staging"},
                    {&m_oCameraPtr, "Camera"},
                    {&m_oTransitionStagingPtr, "Transition specific staging"}};
    for (const auto& entry : pointers)
    {
        CheckGoPtrNoSceneContext(report, pass, *entry.m_pPointer, this);
        if (entry.m_pPointer->IsSet())
            entry.m_pPointer->_CheckTarget(report, entry.m_pLabel, this);
    }
}

void qCCameraStagingGO::OnGameStart()
{
    qCGameObject::OnGameStart();
    // Detection starts from the level's setting; later changes by script or a loaded state affect
    // only the running value.
    m_bDetectionEnabled = m_bDetectionAtStart;
    Reevaluate();
}

void qCCameraStagingGO::OnGameStop()
{
    qCGameObject::OnGameStop();
    // The zone is shut down directly rather than through Reevaluate, so neither forced activation
    // nor the playing state can keep it running. The forced mode is then dropped so that it does
    // not carry over into the next start.
    m_oStep.Leave<Step>(this);
    if (m_bInside)
        Deactivate();
    m_bDetectionEnabled = false;
    m_iForcedMode = kForcedNone;
}

// Tells whether the zone's step should run, not whether the zone is active. Context, camera and a
// running game are needed in every case, and forced inactive overrides the rest.
bool qCCameraStagingGO::ComputeUpdateCondition() const
{
    if (!m_pContext || !m_pCamera || !IsPlaying() || m_iForcedMode == kForcedInactive)
        return false;
    // Skips detection, the level gate and the activator, but _GameUpdate still tests the box
    // before the zone is registered.
    if (m_iForcedMode == kForcedActive)
        return true;
    // Without the gate the level's state does not matter; with it the level must be active too.
    return m_bDetectionEnabled && (!m_bLevelGate || m_bLevelFlag) && m_pActivator;
}

// To be called after any change to what ComputeUpdateCondition reads, since nothing polls it. A
// zone that stops running while inside is deactivated here, because no later step would notice the
// activator leaving.
void qCCameraStagingGO::Reevaluate()
{
    if (ComputeUpdateCondition())
    {
        m_oStep.Join<Step>(this);
        return;
    }
    m_oStep.Leave<Step>(this);
    if (m_bInside)
        Deactivate();
}

void qCCameraStagingGO::SetForcedMode(i32 mode)
{
    if (mode == m_iForcedMode)
        return;
    m_iForcedMode = mode;
    Reevaluate();
}

void qCCameraStagingGO::Sc_EnableDetection()
{
    if (m_bDetectionEnabled)
        return;
    m_bDetectionEnabled = true;
    // Turning detection on cannot make the condition false, so there is no leaving or deactivating
    // to handle.
    if (ComputeUpdateCondition())
        m_oStep.Join<Step>(this);
}

void qCCameraStagingGO::Sc_DisableDetection()
{
    if (!m_bDetectionEnabled)
        return;
    m_bDetectionEnabled = false;
    // A zone forced active does not depend on detection and keeps both its step and its
    // registration.
    if (m_iForcedMode == kForcedActive && ComputeUpdateCondition())
        return;
    m_oStep.Leave<Step>(this);
    if (m_bInside)
        Deactivate();
}

// Entering and leaving use different limits so that an activator standing on the edge does not
// switch cameras back and forth. With an unscaled box from 0 to 10 and a margin of 1, it enters
// between 1 and 9 and leaves once it is more than 1 outside; in between the state stays as it was.
void qCCameraStagingGO::_GameUpdate(const qSTime&)
{
    // The activator may be gone since the last evaluation (forced zones run without one).
    if (!m_pActivator)
        return;
    const qCVec3 p = m_pActivator->GetWorldPosition();
    const qCVec3 lengths = m_m4Zone.GetAxisLengths();
    const qCVec3 d = p - m_m4Zone.GetTranslation();
    if (m_bInside)
    {
        // Distance to the box, in metres, in the zone's unscaled frame.
        f32 squared = 0.0f;
        for (u32 i = 0; i < 3; ++i)
        {
            const f32 length = lengths[i];
            // The row carries the axis scale, and dividing by its length leaves the distance along
            // the axis in metres. With a length of 2, a box from -1 to 1 spans -2 to 2, and a
            // point at 2.5 is 0.5 outside. An axis of length 0 adds nothing.
            const f32 local = length > 0.0f ? d.Dot(m_m4Zone.GetRow(i)) / length : 0.0f;
            const f32 lo = m_v3BoxMin[i] * length, hi = m_v3BoxMax[i] * length;
            const f32 out = local < lo ? lo - local : (local > hi ? local - hi : 0.0f);
            squared += out * out;
        }
        // Compared as squares, which saves the root. The distance combines all axes: 0.8 outside
        // on two of them gives 1.28, beyond a margin of 1.
        if (squared > m_fMargin * m_fMargin)
            Deactivate();
        return;
    }
    const qCVec3 local = m_m4Zone.WorldToLocalScaled(p);
    // Brings the margin into the box's own units by the z axis length: a margin of 1 on a length
    // of 2 becomes 0.5.
    const f32 shrink = lengths.m_fZ > 0.0f ? m_fMargin / lengths.m_fZ : 0.0f;
    // All three axes must pass. A side shorter than twice the shrink leaves no room to enter, and
    // the negated form also turns away a NaN coordinate.
    for (u32 i = 0; i < 3; ++i)
        if (!(local[i] >= m_v3BoxMin[i] + shrink && local[i] <= m_v3BoxMax[i] - shrink))
            return;
    Activate();
}

// The context decides whether the zone becomes the current one; being inside only makes it a
// candidate.
void qCCameraStagingGO::Activate()
{
    m_bInside = true;
    if (m_pContext)
        m_pContext->RegisterStaging(this);
}

void qCCameraStagingGO::Deactivate()
{
    if (m_pContext)
        m_pContext->UnregisterStaging(this);
    m_bInside = false;
}

qIMetaClass* qCCameraStagingGO::GetSaveStateClass() const
{
    return qCCameraStagingGoState::GetStaticMetaClass();
}

void qCCameraStagingGO::SaveState(qIGoState* state)
{
    // Only the detection flag is saved. Whether the activator is inside is found again by the
    // step.
    if (auto* staging = dynamic_cast<qCCameraStagingGoState*>(state))
        staging->m_bDetectionEnabled = m_bDetectionEnabled;
}

void qCCameraStagingGO::LoadState(qIGoState* state)
{
    if (const auto* staging = dynamic_cast<const qCCameraStagingGoState*>(state))
    {
        m_bDetectionEnabled = staging->m_bDetectionEnabled;
        // The loaded flag may differ from the running one, so the step is joined or left to match.
        Reevaluate();
    }
}

// The fourth row holds the translation; the rows with rotation and scale are left alone.
void qCCameraStagingGO::SetPosition(const qCVec3& position)
{
    m_m4Zone.m_af[3][0] = position.m_fX;
    m_m4Zone.m_af[3][1] = position.m_fY;
    m_m4Zone.m_af[3][2] = position.m_fZ;
}

qCQuaternion qCCameraStagingGO::GetRotation() const
{
    qCVec3 rows[3] = {m_m4Zone.GetRow(0), m_m4Zone.GetRow(1), m_m4Zone.GetRow(2)};
    // The rows carry the zone's scale, which has to be taken out before they can form a rotation.
    for (qCVec3& row : rows)
        row.Normalize();
    qCQuaternion q;
    q.SetFromRotationRows(rows[0], rows[1], rows[2]);
    return q;
}

void qCCameraStagingGO::SetRotation(const qCQuaternion& rotation)
{
    // Read before the axes are overwritten, so the new rotation keeps the zone's scale.
    const qCVec3 lengths = m_m4Zone.GetAxisLengths();
    qCVec3 x, y, z;
    rotation.GetAxes(x, y, z);
    m_m4Zone.SetAxes(x * lengths.m_fX, y * lengths.m_fY, z * lengths.m_fZ);
}

// Resizes around the present centre, in the box's own units. A box from 0 to 4 given a half extent
// of 3 becomes -1 to 5, and a half extent of 0 is raised to 0.1, so the box does not collapse.
void qCCameraStagingGO::SetExtent(const qCVec3& halfExtents)
{
    const qCVec3 centre = (m_v3BoxMin + m_v3BoxMax) * 0.5f;
    qCVec3 half;
    for (u32 i = 0; i < 3; ++i)
        half[i] = std::clamp(halfExtents[i], 0.1f, 10000.0f);
    m_v3BoxMin = centre - half;
    m_v3BoxMax = centre + half;
}

qCVec3 qCCameraStagingGO::GetExtent() const
{
    return (m_v3BoxMax - m_v3BoxMin) * 0.5f;
}

void qCCameraStagingGO::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_m4Zone;
    out.m_b3Box.m_v3Min = m_v3BoxMin;
    out.m_b3Box.m_v3Max = m_v3BoxMax;
}

void qCCameraStagingGO::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    const bool picked = params.m_abRequests[0] || params.m_abRequests[1];
    if (!picked && !qIDebugDrawFlags::IsOn(kCameraDebugDrawFlagId))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    // Colours by running state: grey for detection off, red for a missing camera or activator,
    // yellow for waiting and green for inside.
    if (params.m_abRequests[2])
    {
        if (!m_bDetectionEnabled)
            draw.m_oColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
        else if (!m_pCamera || !m_pActivator)
            draw.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
        else if (!m_bInside)
            draw.m_oColor = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
        else
        {
            // Flipped on each draw, so a zone that is inside but no longer updating alternates
            // between red and green.
            m_bBlink = !m_bBlink;
            const bool red = !IsUpdating() && m_bBlink;
            draw.m_oColor = red ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : qCColor(0.0f, 1.0f, 0.0f, 1.0f);
        }
    }
    else if (picked)
        draw.m_oColor = params.GetColor();
    else
        draw.m_oColor = m_bDetectionAtStart ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(0.0f, 0.5f, 0.0f, 1.0f);
    qCOBox3 box;
    GetDebugBox(box);
    renderer->DrawOBox(box, draw);
    if (!picked)
        return;
    // The box need not be centred on the zone's origin, so its middle is transformed rather than
    // using the translation.
    const qCVec3 centre = m_m4Zone.TransformPoint((m_v3BoxMin + m_v3BoxMax) * 0.5f);
    if (qCGameObject* camera = m_oCameraPtr.PeekTarget())
    {
        const qCVec3 at = camera->GetWorldPosition();
        renderer->DrawLine(centre, at, draw);
        renderer->DrawBoxMinMax(at - qCVec3(0.5f, 0.5f, 0.5f), at + qCVec3(0.5f, 0.5f, 0.5f), qCMatrix4(), draw);
    }
    if (qCGameObject* activator = m_oActivatorPtr.PeekTarget())
    {
        const qCVec3 at = activator->GetWorldPosition();
        // The radius is the margin, which shows the leaving test: an active zone is left once this
        // sphere no longer touches the box.
        renderer->DrawSphereCircles(at, m_fMargin, draw);
        renderer->DrawLine(centre, at, draw);
    }
    if (qCGameObject* parent = m_oParentStagingPtr.PeekTarget())
        renderer->DrawLine(centre, parent->GetWorldPosition(), draw);
}

// Turns the view direction instead of mixing the two targets, which keeps the look distance
// steady. From one eye position with targets 10 away at right angles, a half mix of the points
// would lie about 7.07 away; here it stays 10. The output is written while the inputs are still
// being read, so it must be neither of them.
void qCCameraStagingGO::BlendCameras(const qCCamera& from, const qCCamera& to, f32 weight, qCCamera& out)
{
    out.m_v3Eye = StagingMix(from.m_v3Eye, to.m_v3Eye, weight);
    out.m_v3Up = StagingMix(from.m_v3Up, to.m_v3Up, weight);
    out.m_bUseViewMatrix = false;
    qCQuaternion orientation;
    qCQuaternion::Slerp(orientation, StagingLookRotation(from), StagingLookRotation(to), weight);
    const f32 distance =
        StagingMix((from.m_v3Target - from.m_v3Eye).GetNorm(), (to.m_v3Target - to.m_v3Eye).GetNorm(), weight);
    qCVec3 x, y, z;
    orientation.GetAxes(x, y, z);
    // The z axis is the view direction, because the rotations were built from target minus eye.
    out.m_v3Target = out.m_v3Eye + z * distance;
    out.m_fFov = StagingMix(from.m_fFov, to.m_fFov, weight);
    out.m_fNear = StagingMix(from.m_fNear, to.m_fNear, weight);
    out.m_fFar = StagingMix(from.m_fFar, to.m_fFar, weight);
}
