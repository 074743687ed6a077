/*
 * Puts cameras on entities: four kinds of component, each driven by a settings object and doing
 * its work in the PostUpdate phase. The plain camera copies its settings into its own camera
 * object. The basic and top-down cameras write a pose into modifiers attached below the root
 * modifier of the scene's camera context; activation attaches them, deactivation normally starts a
 * fade-out, and PostUpdate keeps the pose current until that fade has ended. The follow camera
 * works the other way round, reading the game's camera and moving its entity. Locators and bound
 * values come from ResolveLinks and are let go in UnresolveLinks.
 */
#include "cameras/EntityCameraCpnts.h"

#include "app/ApplicationSettings.h"
#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/Game.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
// Fade durations up to this value count as no fade at all.
constexpr f32 kEntityCameraNoFade = 1e-7f;
constexpr f32 kEntityCameraDegPerRad = 57.29578f;
constexpr f32 kEntityCameraRadPerDeg = 0.017453292f;

// Shared by the settings classes below; T has to supply kVersionMajor and kVersionMinor, which its
// Serialize relies on when it compares minors.
template <class T>
void FillCameraSettings(qIMetaClass* meta, const char* label, const qCMetaClassCategory& category)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, category);
}

void FillCamera(qIMetaClass* meta) { FillCameraSettings<qCEntityCpntCameraSettings>(meta, "Camera", MetaCategoryCamera()); }
void FillBasic(qIMetaClass* meta)
{
    FillCameraSettings<qCEntityCpntBasicCameraSettings>(meta, "Basic Camera", MetaCategoryCamera());
}
void FillTopDown(qIMetaClass* meta)
{
    FillCameraSettings<qCEntityCpntTopDownCameraSettings>(meta, "Camera TopDown", MetaCategoryCamera());
}
void FillFollow(qIMetaClass* meta)
{
    FillCameraSettings<qCEntityCpntFollowCameraSettings>(meta, "Follow Camera", MetaCategoryMove());
}

// Releasing is a pass of its own and not a read, so the Serialize methods use the current version
// for it, as they do for saving.
bool IsReading(const qISerializer& s) { return !s.IsSaving() && !s.IsReleasing(); }

// Detaches both modifiers and leaves the phase, as unbinding does.
void DropModifiers(qCCameraSceneContext* context, std::initializer_list<qCCameraModifier*> modifiers)
{
    // A null context means that nothing was attached. Only the modifiers are handled here;
    // UnbindPersistentData unregisters the update phase itself.
    if (!context)
        return;
    for (qCCameraModifier* modifier : modifiers)
        context->GetRootModifier().RemoveChild(modifier);
}

// Null if the component has no entity, or if its host or scene is not of the expected kind.
qIGame* GameOf(const qIEntityCpnt& cpnt)
{
    qCGameScene* scene = FindEntityGameScene(cpnt);
    return scene ? scene->GetGame() : nullptr;
}

// The corrected field of view; the game camera's near plane becomes 1 as well.
f32 CorrectedFovFor(const qIEntityCpnt& cpnt, f32 fov)
{
    // Without a game there are no heights to correct with, so the angle comes back unchanged.
    // ComputePose calls this on every update, so the near plane of the game camera is set again
    // each time.
    qIGame* game = GameOf(cpnt);
    if (!game)
        return fov;
    game->GetGameCamera().m_fNear = 1.0f;
    return CorrectCameraFov(fov, f32(game->GetToolUiRootHeight()), f32(game->GetUiDesktopViewHeight()));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillCamera)
Q_META_CLASS_REGISTER(qCEntityCpntCamera, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntBasicCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillBasic)
Q_META_CLASS_REGISTER(qCEntityCpntBasicCamera, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntTopDownCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTopDown)
Q_META_CLASS_REGISTER(qCEntityCpntTopDownCamera, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntFollowCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillFollow)
Q_META_CLASS_REGISTER(qCEntityCpntFollowCamera, qIEntityCpnt, MetaClassOption_None, nullptr)

qCGameScene* FindEntityGameScene(const qIEntityCpnt& cpnt)
{
    // A failed step yields null and dynamic_cast passes null on, so callers need to test just the
    // final result.
    const qCEntity* entity = cpnt.GetEntity();
    auto* context = entity ? dynamic_cast<qIGameSceneContext*>(entity->GetSceneHost()) : nullptr;
    return context ? dynamic_cast<qCGameScene*>(context->GetScene()) : nullptr;
}

qCCameraSceneContext* FindEntityCameraContext(const qIEntityCpnt& cpnt)
{
    qCGameScene* scene = FindEntityGameScene(cpnt);
    return scene ? scene->GetCameraContext() : nullptr;
}

f32 CorrectCameraFov(f32 fov, f32 toolHeight, f32 viewHeight)
{
    // The negated comparisons also catch NaN, and they keep a zero view height out of the division
    // below.
    if (!(toolHeight > 0.0f) || !(viewHeight > 0.0f))
        return fov;
    // The ratio scales the tangent of the half angle, not the angle itself. With fov 90, tool
    // height 1080 and view height 720: tan(45) is 1, times 1.5 gives 1.5, its arctangent is about
    // 56.3 degrees, and the result is about 112.6. Equal heights give the input back.
    return 2.0f * std::atan(std::tan(fov * 0.5f * kEntityCameraRadPerDeg) * toolHeight / viewHeight) * kEntityCameraDegPerRad;
}

void AttachCameraModifier(qCCameraModifier& modifier, qCCameraModifier& root, f32 duration, bool immediate)
{
    modifier.SetFadeDuration(duration);
    modifier.m_eFadeCurve = qCCameraModifier::FadeCurve_EaseInOut;
    // A camera that is activated again during its fade-out is still a child of the root, so it is
    // taken out before being attached anew.
    root.RemoveChild(&modifier);
    modifier.AttachAndActivate(root, immediate);
}

// Starts the fade-out but leaves the modifier attached; the flag asks for its removal once the
// fade is over. The caller must therefore keep the modifier alive and its pose current until then.
void ReleaseCameraModifier(qCCameraModifier& modifier)
{
    modifier.m_bActive = false;
    modifier.m_bRemoveWhenFaded = true;
    // With no fade to run, time and weight drop to zero at once, which lets OnDeactivate see a
    // finished fade and unregister in the same call.
    if (modifier.m_fFadeDuration <= kEntityCameraNoFade)
    {
        modifier.m_fFadeTime = 0.0f;
        modifier.m_fWeight = 0.0f;
    }
}

// --- Camera -------------------------------------------------------------------------------------

bool qCEntityCpntCameraSettings::Serialize(qISerializer& s)
{
    // The order of these calls is the stored layout, and there is no version test here: a new
    // field needs a higher minor and a branch on it, as in the other settings.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeFloat(m_fNear, "") && s.SerializeFloat(m_fFar, "") &&
           s.SerializeFloat(m_fFov, "") && s.SerializeFloat(m_fAspect, "") && s.SerializeBool(m_bOrthographic, "");
}

const qIMetaClass* qCEntityCpntCameraSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCamera::s_pMetaClass;
}

// Copies on every update, so a changed setting shows up at the next one. Without settings the
// camera keeps its last values.
void qCEntityCpntCamera::PostUpdate(const qSTime&)
{
    const auto* settings = static_cast<const qCEntityCpntCameraSettings*>(GetSettings());
    if (!settings)
        return;
    m_oCamera.m_fNear = settings->m_fNear;
    m_oCamera.m_fFar = settings->m_fFar;
    m_oCamera.m_fFov = settings->m_fFov;
    m_oCamera.m_fAspect = settings->m_fAspect;
    m_oCamera.m_bOrthographic = settings->m_bOrthographic;
}

void qCEntityCpntCamera::OnActivate()
{
    // The test keeps a repeated activation from registering the phase twice.
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntCamera::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

// --- Basic camera -------------------------------------------------------------------------------

qCEntityCpntBasicCameraSettings::qCEntityCpntBasicCameraSettings()
{
    // The section and the fallback constant both hold radians, while m_fFov is in degrees; 1.0472
    // becomes about 60.
    const auto* section = static_cast<const qCGameApplicationSettingsSection*>(
        qGlApplicationSettings.GetSection(qCGameApplicationSettingsSection::kTypeId));
    m_fFov = (section ? section->m_fDefaultCameraFov : qCGameApplicationSettingsSection::kDefaultFov) * kEntityCameraDegPerRad;
    m_oEyeLocator.SetOwner(this);
    m_oTargetLocator.SetOwner(this);
}

bool qCEntityCpntBasicCameraSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeFloat(m_fBlendInTime, ""))
        return false;
    // Minor 0 has one blend time, the angle and two locators. Minor 1 replaces the locators with a
    // target distance and an eye locator. Minor 2 adds the blend-out time before the angle, and
    // the target flag and target locator at the end.
    const u32 v = IsReading(s) ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    if (v >= 2)
    {
        if (!s.SerializeFloat(m_fBlendOutTime, ""))
            return false;
    }
    else
        m_fBlendOutTime = m_fBlendInTime;
    // The angle sits between fields that depend on the version, so this call cannot be moved
    // without breaking the layout.
    if (!s.SerializeFloat(m_fFov, ""))
        return false;
    if (v == 0)
    {
        // These two are read just to move past them in the stream; the eye and target locators of
        // the settings are left as they were.
        qCEntity3dNodeCpntLocatorSettings first, second;
        if (!s.SerializeObject(first, "") || !s.SerializeObject(second, ""))
            return false;
    }
    if (v >= 1 && (!s.SerializeFloat(m_fTargetDistance, "") || !s.SerializeObject(m_oEyeLocator, "")))
        return false;
    if (v >= 2 && (!s.SerializeBool(m_bUseTargetLocator, "") || !s.SerializeObject(m_oTargetLocator, "")))
        return false;
    if (IsReading(s))
    {
        m_oEyeLocator.SetOwner(this);
        m_oTargetLocator.SetOwner(this);
    }
    return true;
}

const qIMetaClass* qCEntityCpntBasicCameraSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicCamera::s_pMetaClass;
}

// The root modifier knows this modifier by address, and the modifier is a member, so it must be
// detached before its memory goes away.
qCEntityCpntBasicCamera::~qCEntityCpntBasicCamera()
{
    DropModifiers(m_pContext, {&m_oModifier});
}

void qCEntityCpntBasicCamera::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntBasicCameraSettings*>(GetSettings());
    // Binding needs both the settings and the entity; if one is absent, the locators stay unbound.
    if (settings && GetEntity())
    {
        m_oEyeLocator.Bind(GetEntity(), settings->m_oEyeLocator);
        m_oTargetLocator.Bind(GetEntity(), settings->m_oTargetLocator);
    }
}

void qCEntityCpntBasicCamera::UnresolveLinks()
{
    m_oEyeLocator.Unbind();
    m_oTargetLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Detaches at once, with no fade. Clearing the context afterwards turns the destructor's
// DropModifiers call into a no-op.
void qCEntityCpntBasicCamera::UnbindPersistentData()
{
    DropModifiers(m_pContext, {&m_oModifier});
    m_pContext = nullptr;
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntBasicCamera::ComputePose()
{
    const auto* settings = static_cast<const qCEntityCpntBasicCameraSettings*>(GetSettings());
    if (!settings)
        return;
    const f32 fov = CorrectedFovFor(*this, settings->m_fFov);
    qCMatrix4 m;
    m_oEyeLocator.ComputeMatrix(m, true);
    const qCVec3 eye = m.GetTranslation();
    // The target lies on the locator's local Z axis. For an unrotated matrix at (1, 2, 3) and a
    // distance of 5 it is (1, 2, 8).
    qCVec3 target = m.TransformPoint(qCVec3(0.0f, 0.0f, settings->m_fTargetDistance));
    // The target locator, when switched on, is handed the point on the axis to overwrite; the eye
    // still comes from the eye locator.
    if (settings->m_bUseTargetLocator)
        m_oTargetLocator.ComputePosition(target);
    m_oModifier.m_v3Eye = eye;
    m_oModifier.m_v3Target = target;
    m_oModifier.m_v3Up = qCVec3(0.0f, 1.0f, 0.0f);
    m_oModifier.m_fFov = fov;
}

// The pose is computed here as well as in PostUpdate, so the newly attached modifier does not wait
// for the first update with an old one. If no context is found nothing is attached, but the phase
// is still registered.
void qCEntityCpntBasicCamera::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntBasicCameraSettings*>(GetSettings());
    if (qCCameraSceneContext* context = FindEntityCameraContext(*this))
    {
        m_pContext = context;
        AttachCameraModifier(m_oModifier, context->GetRootModifier(), settings ? settings->m_fBlendInTime : 0.0f,
                             GetEntity() && GetEntity()->IsActivatingAtStart());
    }
    ComputePose();
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntBasicCamera::OnDeactivate()
{
    const auto* settings = static_cast<const qCEntityCpntBasicCameraSettings*>(GetSettings());
    if (m_pContext)
    {
        // Must precede ReleaseCameraModifier, which tests the duration: until now it held the
        // blend-in time set at activation.
        m_oModifier.SetFadeDuration(settings ? settings->m_fBlendOutTime : 0.0f);
        // When everything is being deactivated the modifier is removed straight away instead of
        // fading.
        if (GetEntity() && GetEntity()->IsDeactivatingAll())
            m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
        else
            ReleaseCameraModifier(m_oModifier);
    }
    // While a fade-out is still running the phase stays registered, so the view keeps following
    // the locators as it blends away.
    if (m_oModifier.m_fFadeTime <= 0.0f && IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntBasicCamera::PostUpdate(const qSTime&)
{
    ComputePose();
    // Ends the updates that OnDeactivate left running. Fade time alone is not enough to decide
    // this: an active camera must go on updating whatever its fade time is.
    if (!m_oModifier.m_bActive && m_oModifier.m_fFadeTime <= 0.0f && IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

// --- Top-down camera ----------------------------------------------------------------------------

qCEntityCpntTopDownCameraSettings::qCEntityCpntTopDownCameraSettings()
{
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntTopDownCameraSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeFloat(m_fDistance, "") || !s.SerializeFloat(m_fBlendTime, "") ||
        !s.SerializeFloat(m_fPitch, "") || !s.SerializeFloat(m_fFov, "") || !s.SerializeFloat(m_fYaw, "") ||
        !s.SerializeFloat(m_fTargetOffset, "") || !s.SerializeFloat(m_fNear, "") || !s.SerializeFloat(m_fFar, ""))
        return false;
    // Minor 0 ends after the eight floats, so the locator keeps the value it had before reading.
    const u32 v = IsReading(s) ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    if (v >= 1 && !s.SerializeObject(m_oLocator, ""))
        return false;
    if (IsReading(s))
        m_oLocator.SetOwner(this);
    return true;
}

const qIMetaClass* qCEntityCpntTopDownCameraSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTopDownCamera::s_pMetaClass;
}

qCEntityCpntTopDownCamera::~qCEntityCpntTopDownCamera()
{
    DropModifiers(m_pContext, {&m_oModifier, &m_oNearFarModifier});
}

void qCEntityCpntTopDownCamera::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntTopDownCameraSettings*>(GetSettings());
    if (settings && GetEntity())
        m_oLocator.Bind(GetEntity(), settings->m_oLocator);
}

void qCEntityCpntTopDownCamera::UnresolveLinks()
{
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntTopDownCamera::UnbindPersistentData()
{
    // Both modifiers are members registered with the root by address, so both have to come out
    // before the context pointer is cleared.
    DropModifiers(m_pContext, {&m_oModifier, &m_oNearFarModifier});
    m_pContext = nullptr;
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntTopDownCamera::ComputePose()
{
    const auto* settings = static_cast<const qCEntityCpntTopDownCameraSettings*>(GetSettings());
    if (!settings)
        return;
    const f32 fov = CorrectedFovFor(*this, settings->m_fFov);
    qCVec3 p;
    m_oLocator.ComputePosition(p);
    // Yaw and pitch go straight into sin and cos and are therefore radians, unlike the field of
    // view, which is in degrees.
    const f32 sy = std::sin(settings->m_fYaw), cy = std::cos(settings->m_fYaw);
    const f32 sp = std::sin(settings->m_fPitch), cp = std::cos(settings->m_fPitch);
    // The target is the locator position pushed horizontally along the yaw direction, and the eye
    // is placed around that target. With the locator at the origin, yaw 0, offset 2, distance 10
    // and pitch 0.5236 (30 degrees), the target is (0, 0, 2) and the eye about (0, 5, 10.66).
    const qCVec3 target = p + qCVec3(sy, 0.0f, cy) * settings->m_fTargetOffset;
    m_oModifier.m_v3Eye = target + qCVec3(sy * cp, sp, cy * cp) * settings->m_fDistance;
    m_oModifier.m_v3Target = target;
    m_oModifier.m_v3Up = qCVec3(0.0f, 1.0f, 0.0f);
    m_oModifier.m_fFov = fov;
    // The clip planes travel in a second modifier, apart from the pose, so each update has to fill
    // both.
    m_oNearFarModifier.m_fNear = settings->m_fNear;
    m_oNearFarModifier.m_fFar = settings->m_fFar;
}

void qCEntityCpntTopDownCamera::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntTopDownCameraSettings*>(GetSettings());
    if (qCCameraSceneContext* context = FindEntityCameraContext(*this))
    {
        m_pContext = context;
        const f32 blend = settings ? settings->m_fBlendTime : 0.0f;
        const bool immediate = GetEntity() && GetEntity()->IsActivatingAtStart();
        // Both modifiers get the same duration and the same immediate flag, so that pose and clip
        // planes blend in together.
        AttachCameraModifier(m_oModifier, context->GetRootModifier(), blend, immediate);
        AttachCameraModifier(m_oNearFarModifier, context->GetRootModifier(), blend, immediate);
    }
    ComputePose();
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntTopDownCamera::OnDeactivate()
{
    if (m_pContext)
    {
        // No new duration is set on this path: the blend time given at activation serves for the
        // fade-out too.
        if (GetEntity() && GetEntity()->IsDeactivatingAll())
            DropModifiers(m_pContext, {&m_oModifier, &m_oNearFarModifier});
        else
        {
            ReleaseCameraModifier(m_oModifier);
            ReleaseCameraModifier(m_oNearFarModifier);
        }
    }
    // The pose modifier's fade time stands for both, since they share a duration and are released
    // together.
    if (m_oModifier.m_fFadeTime <= 0.0f && IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntTopDownCamera::PostUpdate(const qSTime&)
{
    ComputePose();
    if (!m_oModifier.m_bActive && m_oModifier.m_fFadeTime <= 0.0f && IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

// --- Follow camera ------------------------------------------------------------------------------

qCEntityCpntFollowCameraSettings::qCEntityCpntFollowCameraSettings() : m_oSnapSize(this, qCEntityValueUnion(0.0f), true)
{
}

bool qCEntityCpntFollowCameraSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeBool(m_bReserved, "") ||
        !s.SerializeBool(m_bOffsetInCameraSpace, "") || !s.SerializeFloat(m_v3Offset.m_fX, "") ||
        !s.SerializeFloat(m_v3Offset.m_fY, "") || !s.SerializeFloat(m_v3Offset.m_fZ, ""))
        return false;
    // Minor 0 has no snap size, so the member keeps its value; the constructor's default of 0
    // means no snapping.
    const u32 v = IsReading(s) ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    return v < 1 || s.SerializeObject(m_oSnapSize, "");
}

const qIMetaClass* qCEntityCpntFollowCameraSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFollowCamera::s_pMetaClass;
}

void qCEntityCpntFollowCamera::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntFollowCameraSettings*>(GetSettings());
    if (settings && GetEntity())
        m_oSnapSize.Bind(GetEntity(), settings->m_oSnapSize);
}

void qCEntityCpntFollowCamera::UnresolveLinks()
{
    m_oSnapSize.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Works only from its arguments: it offsets the camera's position, then optionally pulls the
// result onto a grid in the plane of the rotation's X and Y axes.
qCVec3 qCEntityCpntFollowCamera::ComputeFollowPosition(const qCCamera& camera, const qCVec3& offset, bool cameraSpace,
                                                      f32 size, const qCQuaternion& rotation)
{
    qCVec3 position;
    if (cameraSpace)
    {
        qCMatrix4 w;
        camera.GetWorldMatrix(w);
        // The first three rows of the world matrix serve as the camera's axes, so the offset turns
        // with the camera. In the other branch it is added along the world axes.
        position = w.GetRow(0) * offset.m_fX + w.GetRow(1) * offset.m_fY + w.GetRow(2) * offset.m_fZ + w.GetTranslation();
    }
    else
        position = camera.m_v3Eye + offset;
    // A size of zero or less turns snapping off, which also keeps zero out of the divisions.
    if (size > 0.0f)
    {
        qCVec3 x, y, z;
        rotation.GetAxes(x, y, z);
        double whole = 0.0;
        // modf keeps the sign, so the snap goes towards zero and not downwards. With size 4, a
        // coordinate of 10 gives 2.5 cells, the fraction 0.5 takes off 2 and leaves 8; -10 becomes
        // -8. Anything between -4 and 4 lands on 0.
        const f32 a = f32(std::modf(double(position.Dot(x)) / double(size), &whole));
        const f32 b = f32(std::modf(double(position.Dot(y)) / double(size), &whole));
        // Only the X and Y parts are taken off, so the distance along the rotation's Z axis is
        // unchanged.
        position = position - (x * (a * size) + y * (b * size));
    }
    return position;
}

void qCEntityCpntFollowCamera::PostUpdate(const qSTime&)
{
    qCEntity* entity = GetEntity();
    const auto* settings = static_cast<const qCEntityCpntFollowCameraSettings*>(GetSettings());
    qIGame* game = GameOf(*this);
    // If the entity, the settings or the game is missing, the entity stays where it is.
    if (!entity || !settings || !game)
        return;
    // Follows whichever camera gives the current view, so the entity stays with the free camera
    // while that one is in use.
    const qCCamera camera = game->IsFreeCameraFirstView() ? game->GetFreeCamera() : game->GetGameCamera();
    entity->SetPosition(ComputeFollowPosition(camera, settings->m_v3Offset, settings->m_bOffsetInCameraSpace,
                                              m_oSnapSize.GetFloat(), entity->GetRotation()),
                        "");
}

void qCEntityCpntFollowCamera::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntFollowCamera::OnDeactivate()
{
    // No modifier is involved here, so there is no fade to wait for and the updates stop at once.
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}
