/*
 * Works out a placed camera's view and delivers it either straight into the game camera or through
 * a position modifier under the scene camera context's root. OnGameStart joins the step for
 * cameras set to activate at start; the step runs _ApplyToGameCamera, which calls ComputeCamera
 * for the eye, the eased look-at point and the rolled up vector. m_v3LookAt carries the eased aim
 * between frames, and m_fLastComputedTime tells the script query and the debug drawing when the
 * view was last worked out. SetCameraActive is a separate path that snaps the aim and switches the
 * lights.
 */
#include "cameras/CameraGameObject.h"
#include "cameras/StoredVersion.h"

#include "animation/GoCptAnim.h"
#include "app/ApplicationSettings.h"
#include "cameras/CameraSceneContext.h"
#include "cameras/CameraViewRecord.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/text/Format.h"
#include "maths/DebugDrawFlags.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "render/RenderView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

bool SerializeCameraVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, nullptr) && s.SerializeFloat(v.m_fY, nullptr) && s.SerializeFloat(v.m_fZ, nullptr);
}

// Serialize fills a record from the current fog before the stream call and unpacks it afterwards,
// so whatever the call leaves alone comes back unchanged. FromRecord has to use the same slots, or
// colour channels would swap.
void ToRecord(const qCFogSettings& fog, qSCameraViewRecord& record)
{
    record.m_afValue[0] = fog.m_oColor.m_fR;
    record.m_afValue[1] = fog.m_oColor.m_fG;
    record.m_afValue[2] = fog.m_oColor.m_fB;
    record.m_afValue[3] = fog.m_oColor.m_fA;
    record.m_fFirst = fog.m_fStart;
    record.m_fSecond = fog.m_fEnd;
    record.m_bFlag = fog.m_bEnabled;
}

void FromRecord(const qSCameraViewRecord& record, qCFogSettings& fog)
{
    fog.m_oColor = qCColor(record.m_afValue[0], record.m_afValue[1], record.m_afValue[2], record.m_afValue[3]);
    fog.m_fStart = record.m_fFirst;
    fog.m_fEnd = record.m_fSecond;
    fog.m_bEnabled = record.m_bFlag;
}

// Without a scene both helpers give zero, so ComputeCamera can still run, with no easing progress.
f32 SceneTotal(const qCGameScene* scene) { return scene ? scene->GetSceneTime().m_fTotal : 0.0f; }
f32 SceneElapsed(const qCGameScene* scene) { return scene ? scene->GetSceneTime().m_fElapsed : 0.0f; }
void FillCameraOffsetMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qECameraGoOffsetMode::World, "World", "World"},
        {qECameraGoOffsetMode::TargetLocal, "TargetLocal", "TargetLocal"},
        {qECameraGoOffsetMode::CameraLocal, "CameraLocal", "CameraLocal"},
    };
    // The count must match the table. A further mode also needs the upper bound in Serialize
    // raised and a case in ComputeNewLookAt, whose default treats unlisted values as World.
    FillEnumMetaClass(meta, "qECameraGoOffsetMode::EType", "Camera Offset Mode", kValues, 3);
}
} // namespace

Q_META_ENUM_REGISTER(qECameraGoOffsetMode::EType, &FillCameraOffsetMode)
Q_META_CLASS_REGISTER(qCCameraGameObject, qICameraInterfaceGo, MetaClassOption_NoCopy,
                      &qCCameraGameObject::_RegisterMembers)

void qCCameraGameObject::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Camera"_qs);
    SetClassCategory(meta, GetLevelBuildingCategory());
    if (auto* m = RegisterMetaMethod<qCCameraGameObject>(meta, 0x02D1F4DAu, "Sc_GetCameraIsActive"_qs,
                                                         &qCCameraGameObject::Sc_GetCameraIsActive))
        m->SetLabel("Returns true if camera is the currently used one"_qs);
}

qCCameraGameObject::qCCameraGameObject()
{
    // The game section gives the default field of view in radians; the camera keeps degrees.
    const auto* section = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>();
    // The factor is 180 divided by pi, so 1 radian becomes about 57.3 degrees. Data from version 3
    // on replaces this value in Serialize; older data keeps it.
    m_fFov = (section ? section->m_fDefaultCameraFov : qCGameApplicationSettingsSection::kDefaultFov) * 57.29578f;
    m_oFog.m_fStart = 10.0f;
    m_oFog.m_fEnd = 100.0f;
}

qCCameraGameObject::~qCCameraGameObject()
{
    // The step and the root modifier both refer to this object, the latter through its member
    // modifier, so both links are cut before it disappears.
    m_oStep.Leave<Step>(this);
    if (m_pCameraContext)
        m_pCameraContext->GetRootModifier().RemoveChild(&m_oPositionModifier);
}

bool qCCameraGameObject::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    u32 v = kVersionMinor;
    if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "camera", GetName().CStr(), v))
        return false;
    // These two vectors have no version guard and so are present in every version. From here on
    // the order of the calls is the stored layout, and a field can't be moved without breaking
    // existing data.
    if (!SerializeCameraVec3(s, m_v3Position) || !SerializeCameraVec3(s, m_v3FixedLookAt))
        return false;
    if (v <= 4)
    {
        // Early cameras embedded an animation track that nothing reads any more.
        qCGoCptAnimTrack track;
        // The track is read into a throwaway object only to move the stream past it; without this,
        // the fields after it would be read from the wrong place.
        if (!s.SerializeObject(track, nullptr))
        {
            qLogError("camera '%s': its old animation track cannot be read", GetName().CStr());
            return false;
        }
        // Cameras of those files were all live from the start.
        if (v <= 3)
            m_bActivateAtStart = true;
    }
    if (v >= 2 && (!m_oTarget.Serialize(s) || !SerializeCameraVec3(s, m_v3Offset)))
        return false;
    if (v >= 3 && !s.SerializeFloat(m_fFov, nullptr))
        return false;
    if (v >= 3)
    {
        qSCameraViewRecord record;
        ToRecord(m_oFog, record);
        // Up to version 10 the record had another layout, which needs its own reader; both fill
        // the same structure.
        const bool ok = v <= 10 ? ReadOldCameraViewRecord(record, s) : SerializeCameraViewRecord(record, s);
        if (!ok)
            return false;
        FromRecord(record, m_oFog);
    }
    if (v >= 4 && !s.SerializeBool(m_bActivateAtStart, nullptr))
        return false;
    if (v >= 6 && !s.SerializeBool(m_bUseRelativePosition, nullptr))
        return false;
    // Versions 7 to 18 stored the mode as a single flag, where true means TargetLocal; from 19 on
    // the whole mode is stored further down. Data older than 7 keeps the member's default.
    if (v >= 7 && v <= 18)
    {
        bool targetLocal = false;
        if (!s.SerializeBool(targetLocal, nullptr))
            return false;
        m_eOffsetMode = targetLocal ? qECameraGoOffsetMode::TargetLocal : qECameraGoOffsetMode::World;
    }
    if (v >= 8 && (!s.SerializeFloat(m_fFollowSpeed, nullptr) || !s.SerializeFloat(m_fReserved, nullptr)))
        return false;
    // The list of lights to show is split in the stream: the first four entries stand here, and
    // the rest follow only from version 15, after the fields added in between. Joining the two
    // loops would break the layout.
    if (v >= 9)
        for (u32 i = 0; i < 4; ++i)
            if (!m_aLightsToShow[i].Serialize(s))
                return false;
    if (v >= 10 && !s.SerializeFloat(m_fRoll, nullptr))
        return false;
    // No count is stored, so the length of this array is part of the format.
    if (v >= 12)
        for (qCTGoPtrImpl<qCBaseLightGo>& light : m_aLightsToHide)
            if (!light.Serialize(s))
                return false;
    if (v >= 13 && !s.SerializeBool(m_bAllLightsOff, nullptr))
        return false;
    if (v >= 14 && (!s.SerializeFloat(m_v2DeadZone.m_fX, nullptr) || !s.SerializeFloat(m_v2DeadZone.m_fY, nullptr)))
        return false;
    if (v >= 15)
        for (u32 i = 4; i < kLightsToShow; ++i)
            if (!m_aLightsToShow[i].Serialize(s))
                return false;
    if (v >= 16 && !SerializeCameraVec3(s, m_v3RelativePosition))
        return false;
    if (v >= 17 && (!s.SerializeFloat(m_fNear, nullptr) || !s.SerializeFloat(m_fFar, nullptr)))
        return false;
    if (v >= 18 && !s.SerializeBool(m_bDirect, nullptr))
        return false;
    if (v >= 19)
    {
        if (!s.SerializeInt(m_eOffsetMode, nullptr))
            return false;
        // The mode is put back to World before failing, so the member does not keep a value
        // outside the enum.
        if (m_eOffsetMode < qECameraGoOffsetMode::World || m_eOffsetMode > qECameraGoOffsetMode::CameraLocal)
        {
            qLogError("camera '%s': offset mode %d is not one of 0 to 2", GetName().CStr(), m_eOffsetMode);
            m_eOffsetMode = qECameraGoOffsetMode::World;
            return false;
        }
    }
    return true;
}

void qCCameraGameObject::OnEnterScene()
{
    qICameraInterfaceGo::OnEnterScene();
    // A scene may lack a camera context, which is why the uses of m_pCameraContext below test it
    // for null.
    if (qCGameScene* scene = GetScene())
        if (qCCameraSceneContext* context = scene->GetCameraContext())
            context->BindCamera(this);
    for (auto& light : m_aLightsToShow)
        light.Get(GoPtrReason_Other);
    for (auto& light : m_aLightsToHide)
        light.Get(GoPtrReason_Other);
}

void qCCameraGameObject::OnSceneChanged()
{
    qICameraInterfaceGo::OnSceneChanged();
    // The cached raw pointer is refreshed only when the target reference reports a change.
    if (m_oTarget._Reresolve())
        m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
    for (auto& light : m_aLightsToShow)
        light._Reresolve();
    for (auto& light : m_aLightsToHide)
        light._Reresolve();
    // The references may now lead to other lights, so a camera that is already active applies its
    // lists again.
    if (m_bActive)
        SwitchLights();
}

void qCCameraGameObject::OnExitScene()
{
    qICameraInterfaceGo::OnExitScene();
    m_oStep.Leave<Step>(this);
    m_bRegistered = false;
    if (m_pCameraContext)
    {
        // The modifier comes out of the tree before the camera is unbound, while m_pCameraContext
        // is still at hand.
        m_pCameraContext->GetRootModifier().RemoveChild(&m_oPositionModifier);
        m_pCameraContext->UnbindCamera(this);
    }
    for (auto& light : m_aLightsToShow)
        light.Unresolve();
    for (auto& light : m_aLightsToHide)
        light.Unresolve();
    m_oTarget.Unresolve();
    // This is a plain pointer cached from m_oTarget, so it has to be cleared along with it, or
    // ComputeNewLookAt could follow an object that is gone.
    m_pTargetObject = nullptr;
    NotifySceneViewListeners();
}

void qCCameraGameObject::OnGameStart()
{
    qICameraInterfaceGo::OnGameStart();
    m_bActive = false;
    m_fLastComputedTime = 0.0f;
    m_v3LookAt = ComputeNewLookAt();
    m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
    m_bRegistered = false;
    qCGameScene* scene = GetScene();
    // A camera not set to activate at start, or one without a scene, stays out of both the
    // modifier tree and the step here.
    if (!m_bActivateAtStart || !scene)
        return;
    // A direct camera writes the game camera itself, so its modifier is not hung.
    // _ApplyToGameCamera may still fill that modifier, but the values do not reach the root.
    if (!m_bDirect && m_pCameraContext)
        m_pCameraContext->GetRootModifier().AddChild(&m_oPositionModifier);
    m_oStep.Join<Step>(this);
    m_bRegistered = true;
}

void qCCameraGameObject::OnGameStop()
{
    // m_bRegistered is set only at the end of a complete OnGameStart and cleared by OnExitScene,
    // so the links are undone here only if they were made and still stand.
    if (m_bRegistered)
    {
        if (m_pCameraContext)
            m_pCameraContext->GetRootModifier().RemoveChild(&m_oPositionModifier);
        m_oStep.Leave<Step>(this);
        m_bRegistered = false;
    }
    m_pTargetObject = nullptr;
    qICameraInterfaceGo::OnGameStop();
}

void qCCameraGameObject::_ApplyToGameCamera(const qSTime& time)
{
    qCGameScene* scene = GetScene();
    qIGame* game = scene ? scene->GetGame() : nullptr;
    // With no time elapsed, as in a pause, even a direct camera takes the copy path below and
    // leaves the game camera alone.
    if (m_bDirect && time.m_fElapsed > 0.0f)
    {
        if (!game)
            return;
        // While the scene's camera context shows another camera, this one still moves in a copy
        // (detectors see where it is) and leaves the game camera to the context: what reads the
        // game camera before the context's final step (the LOD manager) must see the camera drawn.
        qCCameraSceneContext* context = scene->GetCameraContext();
        if (!context || !context->ShowsOtherCameraIn(game->GetGameCamera(), this))
        {
            ComputeCamera(game->GetGameCamera());
            return;
        }
    }
    // The copy starts from the game camera because ComputeCamera measures the dead zone against
    // the view already held in its argument. Without a game it starts from a default camera.
    qCCamera camera;
    if (game)
        camera = game->GetGameCamera();
    ComputeCamera(camera);
    // Only eye, target, up vector and field of view travel through the modifier; the near and far
    // distances and the fog that ComputeCamera set stay behind in the copy.
    m_oPositionModifier.m_v3Eye = camera.m_v3Eye;
    m_oPositionModifier.m_v3Target = camera.m_v3Target;
    m_oPositionModifier.m_v3Up = camera.m_v3Up;
    m_oPositionModifier.m_fFov = camera.m_fFov;
    m_oPositionModifier.m_fWeight = 1.0f;
}

qCVec3 qCCameraGameObject::ComputeNewLookAt() const
{
    // Covers both a camera without a target and one whose target is not resolved at the moment.
    if (!m_pTargetObject)
        return m_v3FixedLookAt;
    const qCVec3 position = m_pTargetObject->GetWorldPosition();
    switch (m_eOffsetMode)
    {
    case qECameraGoOffsetMode::TargetLocal:
    {
        // The offset turns with the target. An offset of (0, 0, 2) stays two units along the
        // target's own Z axis, whereas World mode adds it unrotated.
        qCVec3 x, y, z;
        m_pTargetObject->GetWorldRotation().GetAxes(x, y, z);
        return position + x * m_v3Offset.m_fX + y * m_v3Offset.m_fY + z * m_v3Offset.m_fZ;
    }
    case qECameraGoOffsetMode::CameraLocal:
        return position;
    default:
        return position + m_v3Offset;
    }
}

qCVec3 qCCameraGameObject::RollUp(f32 roll, const qCVec3& eye, const qCVec3& lookAt)
{
    const qCVec3 worldUp(0.0f, 1.0f, 0.0f);
    // Without roll the world up is returned as it is, even when the view is pitched and the two
    // are not perpendicular.
    if (roll == 0.0f)
        return worldUp;
    const qCVec3 d = lookAt - eye;
    qCVec3 side(1.0f, 0.0f, 0.0f);
    // When eye and look-at point coincide there is no view direction: side stays on X, the cross
    // product below is zero and up falls back to world up.
    if (d.GetSquaredNorm() >= kVec3NormalizeLimit)
    {
        side = worldUp.Cross(d);
        // Fails when looking straight up or down, as the view is then parallel to world up. With X
        // as side, a view straight down gets (0, 0, 1) as its up before the roll.
        if (!side.Normalize())
            side = qCVec3(1.0f, 0.0f, 0.0f);
    }
    qCVec3 up = d.Cross(side);
    if (!up.Normalize())
        up = worldUp;
    // Turns up about the view direction by roll, in radians. Looking along +Z, side is (1, 0, 0)
    // and up is (0, 1, 0), so a quarter turn gives (-1, 0, 0).
    return up * std::cos(roll) - side * std::sin(roll);
}

void qCCameraGameObject::ComputeCamera(qCCamera& out)
{
    qCGameScene* scene = GetScene();
    // Sc_GetCameraIsActive and DebugDraw compare this stamp with the scene's time, so it is set on
    // every call, even when out is only a copy.
    m_fLastComputedTime = SceneTotal(scene);
    out.m_fFov = m_fFov;
    out.m_fNear = m_fNear;
    out.m_fFar = m_fFar;
    const qCVec3 lookAt = ComputeNewLookAt();
    qCVec3 position = m_v3Position;
    if (m_bUseRelativePosition)
    {
        // An offset with neither X nor Z would put the eye straight above or below the look-at
        // point. It is replaced as a whole, height included: (0, 5, 0) becomes (1, 0, 0).
        const qCVec3 relative = m_v3RelativePosition.m_fX == 0.0f && m_v3RelativePosition.m_fZ == 0.0f
                                    ? qCVec3(1.0f, 0.0f, 0.0f)
                                    : m_v3RelativePosition;
        // The eye is placed from the new look-at point and not from the eased one, so it moves
        // rigidly with the target and only the aim lags. Storing it in m_v3Position lets the debug
        // drawing and the scene view record report the same place.
        position = lookAt + relative;
        m_v3Position = position;
    }
    if (m_fFollowSpeed > 0.0f)
    {
        // Where the new point lies on the view still held by out, at the main view's size (its
        // shape without a view, as in tools).
        qCUInt2 size(16, 9);
        qIGame* game = scene ? scene->GetGame() : nullptr;
        if (const qCRenderView* view = game ? game->GetPlayView() : nullptr)
            if (view->m_oViewport.m_uWidth > 0 && view->m_oViewport.m_uHeight > 0)
                size = qCUInt2(view->m_oViewport.m_uWidth, view->m_oViewport.m_uHeight);
        qCMatrix4 viewProjection;
        // out must still hold the earlier eye and target here, which is why they are overwritten
        // only at the end. The field of view and the near and far distances are already the new
        // ones.
        out.GetViewProjMatrix(size, viewProjection);
        f32 clip[4];
        // The point is multiplied as a row vector, so the matrix's last row holds the translation.
        for (u32 c = 0; c < 4; ++c)
            clip[c] = lookAt.m_fX * viewProjection.m_af[0][c] + lookAt.m_fY * viewProjection.m_af[1][c] +
                      lookAt.m_fZ * viewProjection.m_af[2][c] + viewProjection.m_af[3][c];
        const f32 w = clip[3] != 0.0f ? clip[3] : 1.0f;
        // Measures how far the point lies outside the dead zone, counted from the centre of the
        // view. At 0.5 with a dead zone of 0.2 the excess is 0.3; at 0.1 it is 0.
        const f32 ex = std::clamp(std::fabs(clip[0] / w) - m_v2DeadZone.m_fX, 0.0f, 1.0f);
        const f32 ey = std::clamp(std::fabs(clip[1] / w) - m_v2DeadZone.m_fY, 0.0f, 1.0f);
        // The larger excess scales the step. A follow speed of 2 over 0.1 seconds gives 0.2, and
        // an excess of 0.3 makes that 0.06, so the aim covers 6 percent of the gap. Inside the
        // dead zone on both axes k is 0 and the aim holds still. The clamp stops a long frame from
        // overshooting.
        const f32 k = std::clamp(m_fFollowSpeed * SceneElapsed(scene), 0.0f, 1.0f) * std::max(ex, ey);
        m_v3LookAt = m_v3LookAt * (1.0f - k) + lookAt * k;
    }
    else
        m_v3LookAt = lookAt;
    out.m_v3Eye = position;
    out.m_v3Target = m_v3LookAt;
    out.m_bUseViewMatrix = false;
    out.m_v3Up = RollUp(m_fRoll, position, m_v3LookAt);
    out.m_oFog = m_oFog;
}

void qCCameraGameObject::SetCameraActive(bool active)
{
    // Repeating the current state does nothing, so the lights are not switched again and the eased
    // aim is not reset.
    if (active == m_bActive)
        return;
    OnActiveChanged(active);
    m_bActive = active;
}

void qCCameraGameObject::OnActiveChanged(bool active)
{
    // No smoothing across a switch.
    if (!active)
        return;
    m_v3LookAt = ComputeNewLookAt();
    SwitchLights();
}

void qCCameraGameObject::SwitchLights()
{
    // Lights go on and off as their own show and hide script methods switch them; a light whose
    // visibility is locked stays as it is.
    const auto setShown = [](qIGameSceneObject* object, bool shown) {
        // The cast gives null both for an empty reference and for an object that is not a light,
        // so callers may pass either.
        if (auto* light = dynamic_cast<qCBaseLightGo*>(object); light && !light->m_bCameraLock)
            light->SetActive(shown);
    };
    if (m_bAllLightsOff)
    {
        if (const qCGameScene* scene = GetScene())
            for (qIGameSceneObject* object : scene->GetGameObjects())
                setShown(object, false);
    }
    else
        for (auto& pointer : m_aLightsToHide)
            setShown(pointer.Get(GoPtrReason_Other), false);
    // Showing comes after hiding, so a light in both lists ends up on, and with m_bAllLightsOff
    // the show list picks the exceptions.
    for (auto& pointer : m_aLightsToShow)
        setShown(pointer.Get(GoPtrReason_Other), true);
}

void qCCameraGameObject::Check(u32 pass, qCCheckReport& report)
{
    qICameraInterfaceGo::Check(pass, report);
    // The base class sees every pass, but the camera's own findings are added in the first one
    // only, so they are not reported again.
    if (pass != 0)
        return;
    const qCTString<qChar>& name = GetName();
    if (m_oFog.m_bEnabled)
    {
        qCTString<qChar> message;
        FormatText(message, "Camera '{0}' uses FOG settings, not supported, specially on PS4", name);
        report.AddError(message, this);
    }
    // A target left empty is valid and means the fixed look-at point; only a reference that is set
    // but finds nothing is an error.
    if (m_oTarget.IsSet() && !m_oTarget.PeekTarget())
    {
        qCTString<qChar> message;
        FormatText(message, "Camera '{0}' can't resolve target ''{1}'", name, m_oTarget.GetPath());
        report.AddError(message, this);
    }
    CheckGoPtrNoSceneContext(report, pass, m_oTarget, this);
    // The longer label has 21 characters before its number, so even a ten-digit index fits
    // together with the terminator.
    char label[32];
    for (u32 i = 0; i < kLightsToShow; ++i)
    {
        CheckGoPtrNoSceneContext(report, pass, m_aLightsToShow[i], this);
        std::snprintf(label, sizeof(label), "Unknown light on ptr%u", i + 1);
        if (m_aLightsToShow[i].IsSet())
            m_aLightsToShow[i]._CheckTarget(report, label, this);
    }
    for (u32 i = 0; i < kLightsToHide; ++i)
    {
        CheckGoPtrNoSceneContext(report, pass, m_aLightsToHide[i], this);
        std::snprintf(label, sizeof(label), "Unknown light off ptr%u", i + 1);
        if (m_aLightsToHide[i].IsSet())
            m_aLightsToHide[i]._CheckTarget(report, label, this);
    }
}

void qCCameraGameObject::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer)
        return;
    const bool picked = params.m_abRequests[0] || params.m_abRequests[1];
    if (!picked && !qIDebugDrawFlags::IsOn(kCameraDebugDrawFlagId))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    renderer->DrawText3d(GetName(), m_v3Position, 1.0f, draw);
    if (!IsActive())
        return;
    const qCGameScene* scene = GetScene();
    const bool running = scene && scene->IsStarted();
    bool isLong = picked;
    // While the game runs, the long frustum marks cameras computed within the last 0.2 seconds and
    // no longer the picked ones. The test against zero leaves out a camera not computed since the
    // start.
    if (running)
        isLong = SceneTotal(scene) - m_fLastComputedTime < 0.2f && m_fLastComputedTime > 0.0f;
    if (isLong || !running)
        draw.m_oColor = params.GetColor();
    qCVec3 look = m_v3FixedLookAt - m_v3Position;
    const f32 distance = look.GetNorm();
    // With eye and fixed look-at point in the same place there is no direction to draw, so only
    // the name appears.
    if (!look.Normalize())
        return;
    // For a look-at point 20 units away, the long form spans 0.2 to 20, while the short form is a
    // stub from 0.2 to 1.
    const f32 nearDistance = isLong ? distance * 0.01f : 0.2f;
    const f32 farDistance = isLong ? distance : 1.0f;
    // The camera keeps degrees, the frustum takes radians.
    qSImFrustum frustum(m_v3Position, look, m_fFov * 0.017453292f, m_fRoll, nearDistance, farDistance);
    frustum.m_fAspect = 1.7777778f;
    renderer->DrawFrustum(frustum, 0.0f, draw);
}

void qCCameraGameObject::GetSceneViewCamera(qSSceneViewCameraRecord& record)
{
    record.m_v3Eye = m_v3Position;
    // Gives the fixed look-at point even when a target is set, so this view does not follow the
    // target.
    record.m_v3Target = m_v3FixedLookAt;
    record.m_fFov = m_fFov;
    record.m_sName = GetName();
    record.m_bValid = true;
}

bool qCCameraGameObject::Sc_GetCameraIsActive() const
{
    // Exact equality works because ComputeCamera stored this very total. Once the scene time moves
    // on, the answer is false until the view is computed again.
    return m_fLastComputedTime == SceneTotal(GetScene());
}
