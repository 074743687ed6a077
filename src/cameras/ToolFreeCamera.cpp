/*
 * Turns tool pad input into a camera pose on each unscaled update and passes it on through
 * m_oModifier. That modifier is also the memory between frames: UnscaledUpdate reads eye, target
 * and field of view back from it, derives yaw and pitch, applies the input and writes the result.
 * OnActivate has to come first, since it hooks the modifier and the time factor into lists held
 * elsewhere, seeds the pose and registers keys and update. OnDeactivate undoes this, and the
 * destructor repeats the removal because those lists refer to members of this object.
 */
#include "cameras/ToolFreeCamera.h"

#include "cameras/CameraSceneContext.h"
#include "cameras/EntityCameraCpnts.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneHost.h"
#include "entity/ModifiersHolder.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// This is 0.01 rad short of a right angle. At exactly 90 degrees cos(pitch) is zero, so the view
// keeps no X or Z part from which the next frame could recover the yaw.
constexpr f32 kToolCameraPitchLimit = 1.5607964f;
constexpr f32 kToolCameraHalfPi = 1.5707964f;

void FillToolFreeCamera(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tool Pad Free Camera"_qs);
    metaClass->SetVersion(qCEntityCpntToolFreeCameraSettings::kVersionMajor,
                          qCEntityCpntToolFreeCameraSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryCamera());
}

// Indices of the key actions.
enum : u32
{
    kShoulderRight = 0,
    kShoulderLeft = 1,
    kQuadRight = 2,
    kQuadUp = 3,
    kLeftThumb = 4,
    kRightThumb = 5,
    kDirUp = 6,
    kDirDown = 7,
    kDirRight = 8,
    kDirLeft = 9,
};
} // namespace

// Indexed by the key action constants above, so both orders must change together: entry 8 is 133
// for kDirRight and entry 9 is 132 for kDirLeft.
const u32 qCEntityCpntToolFreeCamera::kKeyCodes[kKeyCount] = {123, 122, 119, 121, 128, 129, 130, 131, 133, 132};

Q_META_CLASS_REGISTER(qCEntityCpntToolFreeCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillToolFreeCamera)
Q_META_CLASS_REGISTER(qCEntityCpntToolFreeCamera, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntToolFreeCameraSettings::qCEntityCpntToolFreeCameraSettings()
{
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntToolFreeCameraSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeFloat(m_fBlendTime, "");
}

const qIMetaClass* qCEntityCpntToolFreeCameraSettings::GetCpntMetaClass() const
{
    return qCEntityCpntToolFreeCamera::s_pMetaClass;
}

qCEntityCpntToolFreeCamera::qCEntityCpntToolFreeCamera()
{
    m_oMoveStick = qSInputStickBinding(true, qSInputStickBinding::kPadMain);
    m_oLookStick = qSInputStickBinding(true, qSInputStickBinding::kPadMain);
}

// m_pContext and m_pTimeScale stay null, so destroying a copy that was never activated removes
// nothing from the source's lists.
qCEntityCpntToolFreeCamera::qCEntityCpntToolFreeCamera(const qCEntityCpntToolFreeCamera& other)
    : qIEntityCpnt(other), m_oMoveStick(other.m_oMoveStick), m_oLookStick(other.m_oLookStick),
      m_fRoll(other.m_fRoll), m_fDistance(other.m_fDistance), m_fSpeed(other.m_fSpeed), m_uMode(other.m_uMode),
      m_uTriggerMode(other.m_uTriggerMode)
{
}

qCEntityCpntToolFreeCamera::~qCEntityCpntToolFreeCamera()
{
    LeaveTimeScale();
    for (qCInputKeyAction& key : m_aKeys)
        key.Unregister();
    if (m_pContext)
        m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
}

// Can be called repeatedly: the pointer is cleared after the removal, so OnActivate, OnDeactivate
// and the destructor need not know whether the factor is listed.
void qCEntityCpntToolFreeCamera::LeaveTimeScale()
{
    if (!m_pTimeScale)
        return;
    // RemoveModifier tells the time-scale listeners.
    m_pTimeScale->RemoveModifier(&m_oTimeFactor);
    m_pTimeScale = nullptr;
}

void qCEntityCpntToolFreeCamera::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntToolFreeCameraSettings*>(GetSettings());
    if (settings && GetEntity())
        m_oLocator.Bind(GetEntity(), settings->m_oLocator);
}

void qCEntityCpntToolFreeCamera::UnresolveLinks()
{
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntToolFreeCamera::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntToolFreeCameraSettings*>(GetSettings());
    qCEntity* entity = GetEntity();
    if (qCCameraSceneContext* context = FindEntityCameraContext(*this))
    {
        m_pContext = context;
        AttachCameraModifier(m_oModifier, context->GetRootModifier(), settings ? settings->m_fBlendTime : 0.0f,
                             entity && entity->IsActivatingAtStart());
    }
    // Leaving first keeps a second activation from listing the same factor twice.
    LeaveTimeScale();
    if (qIEntitySceneHost* host = entity ? entity->GetSceneHost() : nullptr)
        if ((m_pTimeScale = host->GetTimeScaleHolder()) != nullptr)
            m_pTimeScale->AddModifier(&m_oTimeFactor);
    m_oTimeFactor.m_fValue = 0.0f;
    m_fRoll = 0.0f;
    m_fDistance = 10.0f;
    m_fSpeed = 10.0f;
    m_uMode = kModeOrbitLocator;

    if (qCGameScene* scene = FindEntityGameScene(*this))
        if (qIGame* game = scene->GetGame())
        {
            // Starting from the game camera's pose avoids a jump on takeover. The distance has to
            // match that pose, because UnscaledUpdate rebuilds eye or target from it: an offset of
            // (0, 3, 4) gives 5.
            const qCCamera& camera = game->GetGameCamera();
            m_fDistance = (camera.m_v3Eye - camera.m_v3Target).GetNorm();
            m_oModifier.m_v3Eye = camera.m_v3Eye;
            m_oModifier.m_v3Target = camera.m_v3Target;
            m_oModifier.m_v3Up = camera.m_v3Up;
            m_oModifier.m_fFov = camera.m_fFov;
        }

    m_oMoveStick.m_bLeftStick = true;
    m_oMoveStick.m_iPad = qSInputStickBinding::kPadTool;
    m_oLookStick.m_bLeftStick = false;
    m_oLookStick.m_iPad = qSInputStickBinding::kPadTool;
    for (u32 i = 0; i < kKeyCount; ++i)
    {
        m_aKeys[i].SetKey(0, kKeyCodes[i], 0);
        m_aKeys[i].SetKey(1, 0, 0);
        m_aKeys[i].SetKey(2, 0, 0);
        m_aKeys[i].Activate();
    }
    if (!IsPhaseRegistered(EntityPhase_Unscaled))
        RegisterUnscaledUpdate(kUnscaledPriority);
}

void qCEntityCpntToolFreeCamera::ReleaseKeyActions()
{
    for (qCInputKeyAction& key : m_aKeys)
        key.Unregister();
}

void qCEntityCpntToolFreeCamera::OnDeactivate()
{
    if (m_pContext)
    {
        if (GetEntity() && GetEntity()->IsDeactivatingAll())
            m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
        else
            ReleaseCameraModifier(m_oModifier);
    }
    LeaveTimeScale();
    ReleaseKeyActions();
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(kUnscaledPriority);
}

void qCEntityCpntToolFreeCamera::UnscaledUpdate(const qSTime& time)
{
    const f32 t = time.m_fElapsed;
    qCVec3 eye = m_oModifier.m_v3Eye, target = m_oModifier.m_v3Target;
    f32 fov = m_oModifier.m_fFov;

    // Speed scales every rate below (step, turn, distance, lift, roll and field of view), so one
    // press doubles or halves them all.
    if (m_aKeys[kDirUp].IsJustStroke())
        m_fSpeed *= 2.0f;
    if (m_aKeys[kDirDown].IsJustStroke())
        m_fSpeed *= 0.5f;
    if (m_aKeys[kDirRight].IsJustStroke())
        m_oTimeFactor.m_fValue += 0.25f;
    if (m_aKeys[kDirLeft].IsJustStroke())
        m_oTimeFactor.m_fValue -= 0.25f;
    // Zero keeps scaled time frozen; the ceiling of 2 is eight presses of 0.25 away.
    m_oTimeFactor.m_fValue = std::clamp(m_oTimeFactor.m_fValue, 0.0f, 2.0f);
    if (m_aKeys[kShoulderRight].IsPressed())
        m_fDistance -= t * m_fSpeed;
    if (m_aKeys[kShoulderLeft].IsPressed())
        m_fDistance += t * m_fSpeed;
    // The first press after activation goes from 2 to (2 + 1) % 3 = 0, which is fly.
    if (m_aKeys[kRightThumb].IsJustStroke())
        m_uMode = (m_uMode + 1) % 3;

    const qCVec2 move = m_oMoveStick.GetValue();
    const qCVec2 look = m_oLookStick.GetValue();

    qCVec3 view = target - eye;
    if (!view.Normalize())
        view = qCVec3(0.0f, 0.0f, 1.0f);
    f32 yaw = std::fabs(view.m_fZ) < 1e-6f ? (view.m_fX >= 0.0f ? kToolCameraHalfPi : -kToolCameraHalfPi) : std::atan2(view.m_fX, view.m_fZ);
    // Rounding in the normalise can leave Y slightly beyond 1, for which asin returns NaN.
    f32 pitch = std::asin(std::clamp(view.m_fY, -1.0f, 1.0f));
    const f32 s = m_uMode == kModeFly ? -1.0f : 1.0f;
    pitch += look.m_fY * m_fSpeed * 0.1f * s * t;
    yaw += look.m_fX * m_fSpeed * 0.1f * s * t;
    pitch = std::clamp(pitch, -kToolCameraPitchLimit, kToolCameraPitchLimit);
    // Inverse of the yaw and pitch extraction above: both at zero give (0, 0, 1).
    const qCVec3 forward(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));

    // Movement uses the heading without its height, so a steep view neither shortens the step nor
    // tilts it.
    qCVec3 horizontal(target.m_fX - eye.m_fX, 0.0f, target.m_fZ - eye.m_fZ);
    if (!horizontal.Normalize())
        horizontal = qCVec3(0.0f, 0.0f, 1.0f);
    // With heading (0, 0, 1), speed 10 and 0.1 s, a stick of (0, -1) steps one unit along +Z and
    // (1, 0) one unit along -X.
    const qCVec3 step = qCVec3(-move.m_fY * horizontal.m_fX - move.m_fX * horizontal.m_fZ, 0.0f,
                               -move.m_fY * horizontal.m_fZ + move.m_fX * horizontal.m_fX) *
                        (t * m_fSpeed);

    switch (m_uMode)
    {
    case kModeFly:
        eye = eye + step;
        target = eye + forward * m_fDistance;
        break;
    case kModeOrbitPoint:
        target = target + step;
        eye = target - forward * m_fDistance;
        break;
    default:
    {
        // Only X and Z follow the locator. The target keeps its own height, so a lift made with
        // the triggers survives into the next frame.
        qCVec3 centre;
        m_oLocator.ComputePosition(centre);
        target.m_fX = centre.m_fX;
        target.m_fZ = centre.m_fZ;
        eye = target - forward * m_fDistance;
        break;
    }
    }

    // Each button toggles its own mode against kTriggerMove. If both are struck in one frame the
    // second test wins: move becomes field of view, then roll.
    if (m_aKeys[kQuadUp].IsJustStroke())
        m_uTriggerMode = m_uTriggerMode == kTriggerFov ? kTriggerMove : kTriggerFov;
    if (m_aKeys[kQuadRight].IsJustStroke())
        m_uTriggerMode = m_uTriggerMode == kTriggerRoll ? kTriggerMove : kTriggerRoll;

    const qSPadState pad = GetCurrentPadState();
    const f32 p = pad.GetPairSecond(8) - pad.GetPairSecond(9);
    switch (m_uTriggerMode)
    {
    case kTriggerMove:
        eye.m_fY += p * m_fSpeed * t;
        target.m_fY += p * m_fSpeed * t;
        break;
    case kTriggerRoll:
        m_fRoll -= p * m_fSpeed * 0.1f * t;
        break;
    default:
        fov += p * m_fSpeed * 10.0f * t;
        break;
    }

    m_oModifier.m_v3Eye = eye;
    m_oModifier.m_v3Target = target;
    // Computed after the trigger step, so the up vector fits the final eye and target.
    m_oModifier.m_v3Up = RollUpVector(m_fRoll, eye, target);
    m_oModifier.m_fFov = fov;
}
