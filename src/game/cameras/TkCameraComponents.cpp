/*
 * Three entity components that tie gameplay to the camera. One drives the scene's view from an eye
 * object and a target object, one measures how much of the screen a set of spheres covers, and one
 * tells whether the camera points at its entity. In each, the settings object holds the stored
 * data and loads its resources, while the component reads those settings through m_pSettings at
 * run time and does its work in PostUpdate. The first writes into a camera modifier attached to
 * the scene's camera context; the other two only read a camera and publish a value to their
 * listeners. Registrations and attachments made on activation are undone on deactivation.
 */
#include "game/cameras/TkCameraComponents.h"

#include "app/ApplicationSettings.h"
#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/GameScene.h"
#include "game_framework/MainViewCamera.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by the three registration callbacks below. The major version is fixed at 1, so only the
// minor one tells stored layouts apart; the obstruction settings' Serialize depends on that number
// to know which fields a file holds.
void FillCameraCpnt(qIMetaClass* meta, const char* label, u16 minor, const char* category)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
    AddCategory(meta, GetEntityCpntCategory(category));
}
void FillSimpleCamera(qIMetaClass* meta) { FillCameraCpnt(meta, "Tiklins Simple Camera", 0, "Tiklins"); }
void FillObstruction(qIMetaClass* meta) { FillCameraCpnt(meta, "Tiklins CameraObstructionFactor", 1, "Tiklins"); }
// Quest scripting reads it, so the editor lists it with the quest components.
void FillLookingMe(qIMetaClass* meta) { FillCameraCpnt(meta, "Tiklins Is Camera Look at me", 0, "Quest"); }

// Accepts a null entity and returns null for it, so callers need only test the result.
qCCameraSceneContext* CameraContextOf(const qCEntity* entity)
{
    return entity ? FindSceneContextOfKind<qCCameraSceneContext>(entity->GetScene()) : nullptr;
}

// A NaN fails both comparisons and comes back as NaN.
f32 Clamp01(f32 x)
{
    return x <= 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Screen x and y in pixels and the clip depth of p.
qCVec3 ToScreen(const qCMatrix4& viewProj, const qCVec3& p, u32 width, u32 height)
{
    // Normalised coordinates run from -1 to 1 with y upwards, pixels from 0 with y downwards,
    // hence the flipped sign on y. On a 1920 by 1080 view, (0, 0) lands on (960, 540) and (-1, 1)
    // on (0, 0). The depth is passed on unscaled.
    qCVec3 ndc;
    viewProj.TransformPointsProjective(&p, &ndc, 1);
    return qCVec3((ndc.m_fX * 0.5f + 0.5f) * f32(width), (0.5f - ndc.m_fY * 0.5f) * f32(height), ndc.m_fZ);
}

// Saving writes the count and then each locator; releasing visits the locators without a count;
// any other mode reads. A failed read returns false and leaves the entries read so far in the
// vector.
bool SerializeLocators(qISerializer& s, std::vector<std::unique_ptr<qCEntity3dLocatorSettings>>& locators,
                       qIEntityCpntSettings* owner)
{
    u32 count = u32(locators.size());
    bool tagged = false;
    if (s.IsSaving() || s.IsReleasing())
    {
        if (s.IsSaving() && !SerializerDetail::VectorCount(s, count, tagged))
            return false;
        for (auto& locator : locators)
            if (!s.SerializeObject(*locator, ""))
                return false;
        return true;
    }
    // Reading replaces the list, so loading twice into the same settings doesn't append to the old
    // entries.
    locators.clear();
    if (!SerializerDetail::VectorCount(s, count, tagged))
        return false;
    // Each entry is read before the next is made: a bad count fails at the first missing entry.
    for (u32 i = 0; i < count; ++i)
    {
        auto locator = std::make_unique<qCEntity3dLocatorSettings>();
        // The owner is set before the locator is read, and again in LoadResources.
        locator->SetOwner(owner);
        if (!s.SerializeObject(*locator, ""))
            return false;
        locators.push_back(std::move(locator));
    }
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntSimpleCameraSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSimpleCamera)
Q_META_CLASS_REGISTER(qCTkEntityCpntSimpleCamera, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCameraObstructionFactorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillObstruction)
Q_META_CLASS_REGISTER(qCTkEntityCpntCameraObstructionFactor, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntIsCameraLookingMeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillLookingMe)
Q_META_CLASS_REGISTER(qCTkEntityCpntIsCameraLookingMe, qIEntityCpnt, MetaClassOption_None, nullptr)

const qCCamera* TkGameCameraOf(const qCEntity* entity)
{
    qCCameraSceneContext* context = CameraContextOf(entity);
    return context ? &context->GetOutputCamera() : nullptr;
}

// --- Simple camera ---------------------------------------------------------------------------

qCTkEntityCpntSimpleCameraSettings::qCTkEntityCpntSimpleCameraSettings()
{
    // The application's default is in radians and this setting in degrees, so 0.7853982 becomes
    // 45. Without the section the built-in default goes through the same conversion.
    const auto* section = qGlApplicationSettings.FindSection<qCGameApplicationSettingsSection>();
    m_fFov = (section ? section->m_fDefaultCameraFov : qCGameApplicationSettingsSection::kDefaultFov) * 57.29578f;
}

bool qCTkEntityCpntSimpleCameraSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && m_oEye.Serialize(s) && m_oTarget.Serialize(s);
}

const qIMetaClass* qCTkEntityCpntSimpleCameraSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSimpleCamera::s_pMetaClass;
}

void qCTkEntityCpntSimpleCameraSettings::LoadResources(qCEntitySettings* owner)
{
    // Both object pointers are resolved here. GetSceneViewCamera and PostUpdate only ask for the
    // current target and cope with null.
    qIEntityCpntSettings::LoadResources(owner);
    m_oEye.Get(2);
    m_oTarget.Get(2);
}

void qCTkEntityCpntSimpleCameraSettings::UnloadResources()
{
    // The pointers are dropped before the listeners are told, so the notification comes when this
    // camera no longer holds its objects.
    m_oEye.Unresolve();
    m_oTarget.Unresolve();
    NotifySceneViewListeners();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntSimpleCameraSettings::GetSceneViewCamera(qSSceneViewCameraRecord& record)
{
    // The name is filled in even when an object is missing; eye, target and field of view are
    // written only to a valid record, so a reader must test m_bValid first.
    record.m_sName.Assign("Cpnt "_qs);
    record.m_sName.Append(GetDisplayName());
    const qCGameObject* eye = m_oEye.GetTarget();
    const qCGameObject* target = m_oTarget.GetTarget();
    record.m_bValid = eye && target;
    if (!record.m_bValid)
        return;
    record.m_v3Eye = eye->GetWorldPosition();
    record.m_v3Target = target->GetWorldPosition();
    record.m_fFov = m_fFov;
}

qCTkEntityCpntSimpleCamera::~qCTkEntityCpntSimpleCamera()
{
    // Covers destruction while still active: the modifier is a member of this component, and the
    // context would otherwise keep a pointer to freed memory. After OnDeactivate the context is
    // null and nothing is left to do.
    if (m_pContext)
        m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
}

void qCTkEntityCpntSimpleCamera::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Fetched once here and used by OnActivate, which skips the shadow refresh when there is no
    // render context.
    m_pShadows = m_pEntity ? GetRenderContext(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntSimpleCamera::UnresolveLinks()
{
    m_pShadows = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntSimpleCamera::OnActivate()
{
    m_pContext = CameraContextOf(m_pEntity);
    // The child test keeps a repeated activation from attaching the same modifier twice.
    if (m_pContext && !m_pContext->GetRootModifier().HasChild(&m_oModifier))
        m_oModifier.AttachAndActivate(m_pContext->GetRootModifier(), true);
    // Fills the modifier at once, so the view is right from the moment of activation and not only
    // after the next update. It must come before the shadow refresh, which follows the new view.
    // PostUpdate ignores its time argument, so an empty one will do.
    qSTime none;
    PostUpdate(none);
    // The view cuts here: shadows drawn for the old one would lag behind.
    if (m_pShadows)
        m_pShadows->RefreshAllShadows();
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSimpleCamera::OnDeactivate()
{
    if (m_pContext)
        m_pContext->GetRootModifier().RemoveChild(&m_oModifier);
    // Cleared after the removal so that the destructor doesn't remove the modifier a second time.
    m_pContext = nullptr;
    UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSimpleCamera::PostUpdate(const qSTime&)
{
    auto* settings = static_cast<qCTkEntityCpntSimpleCameraSettings*>(m_pSettings);
    const qCGameObject* eye = settings ? settings->m_oEye.GetTarget() : nullptr;
    const qCGameObject* target = settings ? settings->m_oTarget.GetTarget() : nullptr;
    // Without both objects the last view stays.
    if (!eye || !target)
        return;
    // Positions are copied on every update, so moving either object moves the view. The up vector
    // is always world Y, which means this camera never rolls.
    m_oModifier.m_v3Eye = eye->GetWorldPosition();
    m_oModifier.m_v3Target = target->GetWorldPosition();
    m_oModifier.m_v3Up = qCVec3(0.0f, 1.0f, 0.0f);
    m_oModifier.m_fFov = settings->m_fFov;
    m_oModifier.m_fWeight = 1.0f;
}

// --- Obstruction factor ----------------------------------------------------------------------

bool qCTkEntityCpntCameraObstructionFactorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !SerializeLocators(s, m_aoLocators, this))
        return false;
    // The range came with minor version 1. For an older file the test succeeds without reading,
    // and both range values stay as they were.
    return StoredMinor(s, *s_pMetaClass) < 1 ||
           (s.SerializeFloat(m_fRangeStart, "") && s.SerializeFloat(m_fRangeEnd, ""));
}

const qIMetaClass* qCTkEntityCpntCameraObstructionFactorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCameraObstructionFactor::s_pMetaClass;
}

void qCTkEntityCpntCameraObstructionFactorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (auto& locator : m_aoLocators)
    {
        locator->SetOwner(this);
        locator->AcquireValueResources();
    }
}

void qCTkEntityCpntCameraObstructionFactorSettings::UnloadResources()
{
    for (auto& locator : m_aoLocators)
        locator->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntCameraObstructionFactor::Init(qCEntity* entity)
{
    // One run-time locator is made for each stored one and bound to this entity. With no settings
    // or no entity the list stays empty, and OnActivate then registers no update.
    qIEntityCpnt::Init(entity);
    const auto* settings = static_cast<const qCTkEntityCpntCameraObstructionFactorSettings*>(m_pSettings);
    if (!settings || !entity)
        return;
    for (const auto& locator : settings->m_aoLocators)
    {
        m_vpLocators.push_back(std::make_unique<qCEntity3dLocator>());
        m_vpLocators.back()->Bind(entity, *locator);
    }
}

void qCTkEntityCpntCameraObstructionFactor::Uninit()
{
    // Each locator is unbound before it is destroyed and before the base class lets go of the
    // entity.
    for (auto& locator : m_vpLocators)
        locator->Unbind();
    m_vpLocators.clear();
    qIEntityCpnt::Uninit();
}

void qCTkEntityCpntCameraObstructionFactor::OnActivate()
{
    if (m_vpLocators.empty())
        return;
    RegisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = true;
}

void qCTkEntityCpntCameraObstructionFactor::OnDeactivate()
{
    // OnActivate registers nothing when there are no locators, so the flag makes sure that only a
    // registration that took place is undone.
    if (m_bRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = false;
}

qCEntityValueListeners* qCTkEntityCpntCameraObstructionFactor::GetValueListeners(u32 valueId)
{
    // Id 0 is the obstruction factor; other ids go to the base class.
    return valueId == 0 ? &m_oFactorListeners : qIEntityCpnt::GetValueListeners(valueId);
}

// Treats each sphere as a disc on the screen, adds up the visible disc areas in pixels and turns
// their share of the screen into a factor that is never below minFactor. It uses no component
// state, so it can be called with any camera and list of spheres. In each sphere, x, y and z are
// the centre and w the radius in world units.
f32 qCTkEntityCpntCameraObstructionFactor::Measure(const qCCamera& camera, u32 width, u32 height,
                                                   const std::vector<qCVec4>& spheres, f32 rangeStart, f32 rangeEnd,
                                                   f32 minFactor)
{
    qCMatrix4 viewProj, world;
    camera.GetViewProjMatrix(qCUInt2(width, height), viewProj);
    camera.GetWorldMatrix(world);
    // The camera's own up axis, not world up: a step along it stays square to the view, so it
    // shows the sphere's radius without foreshortening even when the camera is pitched or rolled.
    const qCVec3 up = world.GetRow(1);
    const f32 w = f32(width), h = f32(height);
    const qCVec3 forward = camera.GetViewDirection();
    f32 sum = 0.0f;
    for (const qCVec4& sphere : spheres)
    {
        const qCVec3 c(sphere.m_fX, sphere.m_fY, sphere.m_fZ);
        const qCVec3 a = ToScreen(viewProj, c, width, height);
        const qCVec3 b = ToScreen(viewProj, c + up * sphere.m_fW, width, height);
        // The radius in pixels, measured between the projected centre and the projected point one
        // radius above it. The tests that follow are written as negated comparisons, so a NaN from
        // the projection is skipped as well.
        const f32 r = (b - a).GetNorm();
        // Behind the eye a point projects through it onto the screen: it covers nothing.
        if (!(a.m_fZ >= 0.0f) || !(r > 0.0f) || !((c - camera.m_v3Eye).Dot(forward) > 0.0f))
            continue;
        // The visible share of the disc, taken as the smallest of four shares of its diameter, one
        // for each screen edge. With r = 100 and a centre at x = -50, the left edge gives (-50 +
        // 100) / 200 = 0.25; if the other edges give 1, a quarter of the area counts. A centre
        // exactly on an edge gives 0.5. This is an estimate, since a disc cut by two edges at a
        // corner is reduced only by the worse one.
        const f32 v = std::min(std::min(Clamp01((a.m_fX + r) / (2.0f * r)), Clamp01((w - (a.m_fX - r)) / (2.0f * r))),
                               std::min(Clamp01((a.m_fY + r) / (2.0f * r)), Clamp01((h - (a.m_fY - r)) / (2.0f * r))));
        sum += 3.1415927f * r * r * v;
    }
    // Overlapping discs are counted more than once, so the sum can exceed the screen area; the
    // clamp holds the coverage at 1.
    const f32 coverage = Clamp01(sum / (w * h));
    return std::max(minFactor, 1.0f - (coverage / (rangeEnd - rangeStart) + rangeStart));
}

void qCTkEntityCpntCameraObstructionFactor::PostUpdate(const qSTime&)
{
    const auto* settings = static_cast<const qCTkEntityCpntCameraObstructionFactorSettings*>(m_pSettings);
    // This component measures against the main view's camera and size, whereas the looking-at
    // component below uses the scene context's output camera. Without a main view the last factor
    // stays and nothing is published.
    const qCCamera* camera = nullptr;
    qCUInt2 view;
    if (!settings || !FindMainViewCamera(camera, view))
        return;
    m_fFactor = Measure(*camera, view.m_uX, view.m_uY, GetSpheres(), settings->m_fRangeStart, settings->m_fRangeEnd,
                        settings->m_fMinFactor);
    TkPublish(m_oFactorListeners, TkFloatValue(m_fFactor));
}

std::vector<qCVec4> qCTkEntityCpntCameraObstructionFactor::GetSpheres() const
{
    std::vector<qCVec4> spheres;
    for (const auto& locator : m_vpLocators)
    {
        qCMatrix4 m;
        locator->ComputeMatrix(m, true);
        const qCVec3 c = m.GetTranslation();
        // The radius is the length of the matrix's second row, so the locator's scale along its Y
        // axis sets the sphere's size and the other two scales have no effect.
        spheres.push_back(qCVec4(c.m_fX, c.m_fY, c.m_fZ, m.GetRow(1).GetNorm()));
    }
    return spheres;
}

void qCTkEntityCpntCameraObstructionFactor::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCCamera* camera = nullptr;
    qCUInt2 view;
    if (renderer && FindMainViewCamera(camera, view))
        DrawSpheres(*renderer, *camera);
}

void qCTkEntityCpntCameraObstructionFactor::DrawSpheres(qCImRenderer& renderer, const qCCamera& camera) const
{
    // Builds two axes across the view. If the view direction is zero, or the camera's up vector is
    // parallel to it, there is no such pair and nothing is drawn.
    qCVec3 forward = camera.GetViewDirection();
    if (!forward.Normalize())
        return;
    qCVec3 side = camera.m_v3Up.Cross(forward);
    if (!side.Normalize())
        return;
    const qCVec3 up = forward.Cross(side);
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = qCColor(1.0f, 0.5f, 0.0f, 1.0f);
    for (const qCVec4& s : GetSpheres())
    {
        const qCVec3 c(s.m_fX, s.m_fY, s.m_fZ);
        renderer.DrawSphereCircles(c, s.m_fW, draw);
        // Square to the view: the disc the measure counts.
        renderer.DrawCircleAxes(c, s.m_fW, side, up, draw);
    }
}

// --- Is the camera looking at me -------------------------------------------------------------

qCTkEntityCpntIsCameraLookingMeSettings::qCTkEntityCpntIsCameraLookingMeSettings()
    : m_oMaxAngle(this, TkFloatValue(0.7853982f), true)
{
    // The maximum angle gets its owner through its constructor; the two action lists need theirs
    // set by hand.
    m_oOnLookedAt.m_pOwner = this;
    m_oWhileLookedAt.m_pOwner = this;
}

bool qCTkEntityCpntIsCameraLookingMeSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oMaxAngle, "") &&
           s.SerializeObject(m_oOnLookedAt, "") && s.SerializeObject(m_oWhileLookedAt, "");
}

const qIMetaClass* qCTkEntityCpntIsCameraLookingMeSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntIsCameraLookingMe::s_pMetaClass;
}

void qCTkEntityCpntIsCameraLookingMeSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oMaxAngle.AcquireValueResources();
}

void qCTkEntityCpntIsCameraLookingMeSettings::UnloadResources()
{
    m_oMaxAngle.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntIsCameraLookingMe::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntIsCameraLookingMeSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Binds the angle to this entity and picks the actions for it. If settings or entity are
    // missing, the action pointers aren't set here, and Evaluate falls back to another angle.
    m_oMaxAngle.Bind(m_pEntity, settings->m_oMaxAngle);
    m_pOnLookedAt = settings->m_oOnLookedAt.Pick(m_pEntity);
    m_pWhileLookedAt = settings->m_oWhileLookedAt.Pick(m_pEntity);
}

void qCTkEntityCpntIsCameraLookingMe::UnresolveLinks()
{
    m_pOnLookedAt = m_pWhileLookedAt = nullptr;
    m_oMaxAngle.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntIsCameraLookingMe::OnActivate()
{
    // Evaluates straight away, so the state is already current before the first update.
    Evaluate();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntIsCameraLookingMe::OnDeactivate()
{
    // Reporting "not looked at" ends the while-looked-at action and informs the listeners. This
    // has to happen before UnresolveLinks, which clears the action pointers.
    UnregisterPostUpdate(kPostUpdatePriority);
    SetLookedAt(false);
}

void qCTkEntityCpntIsCameraLookingMe::PostUpdate(const qSTime&)
{
    Evaluate();
}

qCEntityValueListeners* qCTkEntityCpntIsCameraLookingMe::GetValueListeners(u32 valueId)
{
    return valueId == kLookedAtValueId ? &m_oListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntIsCameraLookingMe::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCCamera* camera = TkGameCameraOf(m_pEntity);
    if (renderer && camera && m_pSettings && m_pSettings->m_bDebugDraw)
        DrawCone(*renderer, *camera);
}

void qCTkEntityCpntIsCameraLookingMe::DrawCone(qCImRenderer& renderer, const qCCamera& camera) const
{
    const auto* settings = static_cast<const qCTkEntityCpntIsCameraLookingMeSettings*>(m_pSettings);
    // The same choice of angle as in Evaluate, so the drawn circle matches the test: the bound
    // value first, then the settings' default, then 45 degrees in radians.
    const f32 max = m_oMaxAngle.GetSettings() ? m_oMaxAngle.GetFloat()
                                              : (settings ? settings->m_oMaxAngle.m_oDefault.GetFloat() : 0.7853982f);
    qCVec3 d = camera.GetViewDirection();
    if (!d.Normalize())
        return;
    // Two axes across the view direction.
    qCVec3 side = std::fabs(d.m_fY) < 0.99f ? qCVec3(0.0f, 1.0f, 0.0f).Cross(d) : qCVec3(1.0f, 0.0f, 0.0f).Cross(d);
    side.Normalize();
    const qCVec3 up = d.Cross(side);
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = m_bLookedAt ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    // The circle lies one unit in front of the eye, where a cone of half-angle max has the radius
    // tan(max): 45 degrees gives a radius of 1. Green means looked at, red not.
    renderer.DrawCircleAxes(camera.m_v3Eye + d, std::tan(max), side, up, draw);
}

// Compares the angle between the view direction and the line from eye to entity with the maximum.
// A caller may pass a camera; otherwise the scene's output camera is used. With no camera or no
// entity the previous state stays.
void qCTkEntityCpntIsCameraLookingMe::Evaluate(const qCCamera* camera)
{
    if (!camera)
        camera = TkGameCameraOf(m_pEntity);
    if (!camera || !m_pEntity)
        return;
    // For an eye at the origin looking along +Z and an entity at (3, 0, 4), the length is 5, the
    // dot product 0.8 and the angle about 0.64, which is within the fallback maximum of 0.785. The
    // clamp is needed because rounding can push the dot product just past 1, where acos returns
    // NaN.
    const qCVec3 d = camera->GetViewDirection();
    qCVec3 e = m_pEntity->GetPosition() - camera->m_v3Eye;
    const f32 length = e.GetNorm();
    // At the eye the direction is undefined: not looked at.
    const f32 angle = length > 0.0f ? std::acos(std::clamp(d.Dot(e * (1.0f / length)), -1.0f, 1.0f)) : NAN;
    const auto* settings = static_cast<const qCTkEntityCpntIsCameraLookingMeSettings*>(m_pSettings);
    const f32 max = m_oMaxAngle.GetSettings() ? m_oMaxAngle.GetFloat()
                                              : (settings ? settings->m_oMaxAngle.m_oDefault.GetFloat() : 0.7853982f);
    // An undefined angle is NaN, and every <= comparison with NaN is false, so that case needs no
    // branch of its own.
    SetLookedAt(angle <= max);
}

// Acts only on a change, so calling it on every update doesn't restart the actions or repeat the
// message to listeners.
void qCTkEntityCpntIsCameraLookingMe::SetLookedAt(bool looked)
{
    if (looked == m_bLookedAt)
        return;
    // The state is stored before any action or listener runs, so a call that comes back in here
    // with the same value returns at once.
    m_bLookedAt = looked;
    // This action fires only on the change to looked at; the one below is switched on and off with
    // the state.
    if (looked && m_pOnLookedAt)
        m_pOnLookedAt->Activate();
    qIEntityCpnt::SetActivated(nullptr, m_pWhileLookedAt, looked);
    TkPublish(m_oListeners, TkBoolValue(looked));
}
