/*
 * Builds the placed lights and the engine light, describes them to the meta system, saves and
 * loads them, and turns their flags into what is shown. A concrete light embeds one component and
 * hands it to the base, which from then on reaches it only through m_pComponent, so most
 * forwarding calls first test that pointer. Changes to the active or camera flag run through
 * UpdateVisibility, where a bound controller replaces the light's own rule. A light's place is
 * held twice, in the object and in its component, and entering the scene copies the object's
 * values to the component. The lens flare gets its place, direction and strength through a
 * callback on the light.
 */
#include "game_objects/BaseLightGo.h"

#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

#include <algorithm>

namespace
{
void FillLightState(qIMetaClass* meta)
{
    // The version registered here comes from the same constants that Serialize tests when loading,
    // so a new saved field needs a higher kVersionMinor and its own version test there.
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoStateBaseLight::kVersionMajor,
                                                 qCGoStateBaseLight::kVersionMinor);
    meta->SetLabel("Base Light State"_qs);
    Q_META_ATTRIBUTE(meta, qCGoStateBaseLight, m_bVisible, 0x06AD827Cu);
    Q_META_ATTRIBUTE(meta, qCGoStateBaseLight, m_bCameraEnabled, 0x06AD827Du);
}
void FillOmniGo(qIMetaClass* meta)
{
    meta->SetLabel("Omni light"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillSpotGo(qIMetaClass* meta)
{
    meta->SetLabel("Spot light"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    using C = qCSpotLightGo;
    RegisterMetaMethod<C>(meta, 0x0802C446u, "Sc_SetDistanceFalloff"_qs, &C::Sc_SetDistanceFalloff, {"Distance"_qs});
    RegisterMetaMethod<C>(meta, 0x0726AB50u, "Sc_SetDistance"_qs, &C::Sc_SetDistance, {"Distance"_qs});
    RegisterMetaMethod<C>(meta, 0x0726BEDCu, "Sc_SetAngleMin"_qs, &C::Sc_SetAngleMin, {"Angle"_qs});
    // The angle arrives in degrees and the wrapper turns it into radians for the component, so 90
    // becomes about 1.571.
    RegisterMetaMethod<C>(meta, 0x0726BEDDu, "Sc_SetAngleMax"_qs, &C::Sc_SetAngleMax, {"Angle"_qs});
}
void FillDirectionalGo(qIMetaClass* meta)
{
    meta->SetLabel("Directional light"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillAmbientGo(qIMetaClass* meta)
{
    meta->SetLabel("Ambient light"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillEngineLightGo(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCLightGo::kVersionMajor, qCLightGo::kVersionMinor);
    meta->SetLabel("Engine light"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
}

// The && chain stops at the first failure, so later components keep their old values. The order x,
// y, z is part of the data layout.
bool SerializeLightGoVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "x") && s.SerializeFloat(v.m_fY, "y") && s.SerializeFloat(v.m_fZ, "z");
}

bool SerializeLightGoQuaternion(qISerializer& s, qCQuaternion& q)
{
    return s.SerializeFloat(q.m_fX, "x") && s.SerializeFloat(q.m_fY, "y") && s.SerializeFloat(q.m_fZ, "z") &&
           s.SerializeFloat(q.m_fW, "w");
}

// The centre goes into the box corners and the transform is reset to a default matrix, so the cube
// never turns with the light. Centre (10, 0, 0) with half 0.25 spans x from 9.75 to 10.25.
void LightCubeAround(const qCVec3& centre, f32 half, qCOBox3& out)
{
    out.m_m4Transform = qCMatrix4();
    out.m_b3Box = qCBox3(centre.m_fX - half, centre.m_fY - half, centre.m_fZ - half, centre.m_fX + half,
                         centre.m_fY + half, centre.m_fZ + half);
}
} // namespace

Q_META_CLASS_REGISTER(qCLightControllerGo, qIImmaterialGo, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCGoStateBaseLight, qIGoState, MetaClassOption_None, &FillLightState)
Q_META_CLASS_REGISTER(qCBaseLightGo, qCGameObject, MetaClassOption_Abstract, &qCBaseLightGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCOmniLightGo, qCBaseLightGo, MetaClassOption_NoCopy, &FillOmniGo)
Q_META_CLASS_REGISTER(qCSpotLightGo, qCBaseLightGo, MetaClassOption_NoCopy, &FillSpotGo)
Q_META_CLASS_REGISTER(qCDirectionnalLightGo, qCBaseLightGo, MetaClassOption_NoCopy, &FillDirectionalGo)
Q_META_CLASS_REGISTER(qCAmbientLightGo, qCBaseLightGo, MetaClassOption_NoCopy, &FillAmbientGo)
Q_META_CLASS_REGISTER(qCLightGo, qCGameObject, MetaClassOption_NoCopy, &FillEngineLightGo)
// Lens flares and shadow masks point at lights through typed pointers.
Q_META_GOPTR_INSTANCE(qCBaseLightGo)

bool qCGoStateBaseLight::Serialize(qISerializer& s)
{
    if (!s.SerializeBool(m_bVisible, "m_bVisible"))
        return false;
    // Saving counts as the newest version, so every field is written. Loading minor 0 skips the
    // camera flag and still succeeds, which leaves m_bCameraEnabled as it was, true in a fresh
    // state.
    const u32 v = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    return !(s.IsSaving() || v >= 1) || s.SerializeBool(m_bCameraEnabled, "m_bCameraEnabled");
}

// ---------------------------------------------------------------------------------------------
// The base

void qCBaseLightGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Light base"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    using C = qCBaseLightGo;
    // The visibility methods read and write only the active flag. Sc_IsLightVisible can therefore
    // return true for a light that the camera flag or a controller keeps dark.
    RegisterMetaMethod<C>(meta, 0x066A2BAFu, "Sc_IsLightVisible"_qs, &C::Sc_IsLightVisible);
    RegisterMetaMethod<C>(meta, 0x066A2BB0u, "Sc_SetLightVisible"_qs, &C::Sc_SetLightVisible, {"Visible"_qs});
    RegisterMetaMethod<C>(meta, 0x066A2BB3u, "Sc_ToggleLightVisibility"_qs, &C::Sc_ToggleLightVisibility);
    RegisterMetaMethod<C>(meta, 0x066A2BB1u, "Sc_HideLight"_qs, &C::Sc_HideLight);
    RegisterMetaMethod<C>(meta, 0x066A2BB2u, "Sc_ShowLight"_qs, &C::Sc_ShowLight);
    RegisterMetaMethod<C>(meta, 0x0726BED2u, "Sc_SetDiffuseIntensity"_qs, &C::Sc_SetDiffuseIntensity,
                          {"Intensity"_qs});
    RegisterMetaMethod<C>(meta, 0x0726BED3u, "Sc_SetAmbientIntensity"_qs, &C::Sc_SetAmbientIntensity,
                          {"Intensity"_qs});
    RegisterMetaMethod<C>(meta, 0x0726BED4u, "Sc_SetSpecularIntensity"_qs, &C::Sc_SetSpecularIntensity,
                          {"Intensity"_qs});
    RegisterMetaMethod<C>(meta, 0x0726BED5u, "Sc_SetSpecularPower"_qs, &C::Sc_SetSpecularPower, {"Power"_qs});
}

// The concrete classes leave component null, because their component member is not yet constructed
// while this base constructor runs. They call AdoptComponent from their own constructor body
// instead.
qCBaseLightGo::qCBaseLightGo(qCGoCptLightBase* component)
    : m_oLensFlarePositionPtr(this, 1), m_oControllerPtr(this, 3), m_pComponent(component)
{
    AddComponent(&m_oLensFlare, "Lens flare"_qs);
    if (m_oLensFlare.IsShown() != IsActive())
        m_oLensFlare.SetShown(IsActive());
    // Here "this" is a qCBaseLightGo*, the exact type FillLensFlareSource casts its void pointer
    // back to. Passing a pointer of another class would break that cast.
    m_oLensFlare.SetSource(&qCBaseLightGo::FillLensFlareSource, this, this);
}

// The flare is unregistered while the member still exists. The light component was already removed
// by the concrete destructor, since derived members are gone by the time this body runs.
qCBaseLightGo::~qCBaseLightGo()
{
    RemoveComponent(&m_oLensFlare);
}

// Sets m_pComponent and registers the component in one step, so the null tests in the base and the
// object's component list agree. The concrete class keeps ownership and must call RemoveComponent
// in its destructor.
void qCBaseLightGo::AdoptComponent(qCGoCptLightBase* component, const qCTStringRef<qChar>& name)
{
    m_pComponent = component;
    AddComponent(component, name);
}

// Gives null when the pointer has no target, and callers then fall back to the light's own rule.
// The cast is unchecked and relies on m_oControllerPtr being declared for qCLightControllerGo.
qCLightControllerGo* qCBaseLightGo::GetBoundController() const
{
    return static_cast<qCLightControllerGo*>(m_oControllerPtr.GetTarget());
}

void qCBaseLightGo::UpdateVisibility()
{
    if (qCLightControllerGo* controller = GetBoundController())
    {
        // The own rule is not run after this call, so a controller that applies nothing leaves the
        // component and the flare as they were.
        controller->UpdateLightVisibility(*this);
        return;
    }
    ApplyOwnVisibility();
}

// Needs both flags: an active light with the camera flag off is dark, and so is its flare. It
// doesn't ask the controller, so callers that must respect one go through UpdateVisibility.
void qCBaseLightGo::ApplyOwnVisibility()
{
    const bool visible = IsActive() && m_bCameraEnabled;
    if (m_pComponent)
        m_pComponent->ApplyVisibility(visible);
    if (visible != m_oLensFlare.IsShown())
        m_oLensFlare.SetShown(visible);
}

void qCBaseLightGo::SetActive(bool active)
{
    if (active == IsActive())
        return;
    // The base must store the flag first, because the visibility is computed from IsActive().
    qCGameObject::SetActive(active);
    UpdateVisibility();
}

// There is no test for an unchanged value, so each unlocked call recomputes the visibility. The
// lock guards only this setter; LoadState writes the flag directly.
void qCBaseLightGo::SetCameraEnabled(bool enabled)
{
    if (m_bCameraLock)
        return;
    m_bCameraEnabled = enabled;
    UpdateVisibility();
}

void qCBaseLightGo::SetShowDebug(bool show)
{
    // The comparison is with the component's flag and not the object's, so the two can be brought
    // back in step. Outside a scene only the flag is stored, and OnEnterScene applies the
    // displayed state later.
    if (m_pComponent && show != m_pComponent->IsVisible())
    {
        m_pComponent->m_bVisible = show;
        if (m_pComponent->IsInScene())
            m_pComponent->ApplyVisibility(show);
    }
    qCGameObject::SetShowDebug(show);
}

void qCBaseLightGo::SetLensFlarePosition(const qCVec3& position)
{
    m_bFixedLensFlarePosition = true;
    m_v3FixedLensFlarePosition = position;
}

// The light keeps no list of its own: without a component the mask is dropped, and one adopted
// later will not receive it. The ownerKey is what RemoveShadowMask passes on to name the mask
// again.
void qCBaseLightGo::AddShadowMask(const qC3dLightBase::qSShadowMask& mask, const void* ownerKey)
{
    if (m_pComponent)
        m_pComponent->AddShadowMask(mask, ownerKey);
}

void qCBaseLightGo::RemoveShadowMask(const void* ownerKey)
{
    if (m_pComponent)
        m_pComponent->RemoveShadowMask(ownerKey);
}

qCVec3 qCBaseLightGo::GetLensFlarePosition() const
{
    // A fixed position bypasses the source object and m_v3LensFlareOffset, but the runtime offset
    // still applies.
    if (m_bFixedLensFlarePosition)
        return m_v3FixedLensFlarePosition + m_v3LensFlareRuntimeOffset;
    const qCGameObject* source = m_oLensFlarePositionPtr.GetTarget();
    if (!source)
        source = this;
    // The offset is turned by the source's rotation, so it stays attached to the source as that
    // turns; the runtime offset is added unturned. An unturned source at (10, 0, 0) with offset
    // (0, 2, 0) and runtime offset (0, 0, 1) gives (10, 2, 1).
    qCVec3 position = source->GetWorldPosition();
    if (m_bLensFlareOffset)
        position += source->GetWorldRotation().Rotate(m_v3LensFlareOffset);
    return position + m_v3LensFlareRuntimeOffset;
}

f32 qCBaseLightGo::GetDiffuseIntensity() const
{
    return m_pComponent ? m_pComponent->m_fDiffuseIntensity : 0.0f;
}

void qCBaseLightGo::FillLensFlareSource(void* user, qSLensFlareSource& out)
{
    const auto* self = static_cast<const qCBaseLightGo*>(user);
    out.m_v3Position = self->GetLensFlarePosition();
    const qCQuaternion q = self->GetWorldRotation();
    // This is the local +Z axis turned by q, written out, and it expects a unit quaternion.
    // Identity gives (0, 0, 1); a quarter turn about Y, with y and w about 0.7071, gives (1, 0,
    // 0).
    out.m_v3Direction = qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                               1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
    // Only the flare's copy is limited to 0..1, and the component keeps its full value: 2.5 gives
    // 1, and -0.5 gives 0.
    const f32 diffuse = self->GetDiffuseIntensity();
    // NaN falls to 0 like any value below the range.
    out.m_fIntensity = diffuse >= 0.0f ? std::min(diffuse, 1.0f) : 0.0f;
}

// Like the three setters below, does nothing without a component, and passes the value on without
// limiting it.
void qCBaseLightGo::Sc_SetDiffuseIntensity(f32 intensity)
{
    if (m_pComponent)
        m_pComponent->SetDiffuseIntensity(intensity);
}

void qCBaseLightGo::Sc_SetAmbientIntensity(f32 intensity)
{
    if (m_pComponent)
        m_pComponent->SetAmbientIntensity(intensity);
}

void qCBaseLightGo::Sc_SetSpecularIntensity(f32 intensity)
{
    if (m_pComponent)
        m_pComponent->SetSpecularIntensity(intensity);
}

void qCBaseLightGo::Sc_SetSpecularPower(f32 power)
{
    if (m_pComponent)
        m_pComponent->SetSpecularPower(power);
}

void qCBaseLightGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    if (m_pComponent)
    {
        // The displayed flag is applied first so that ApplyOwnVisibility makes the last call. In
        // the other order a displayed but inactive light would be switched on again.
        m_pComponent->m_bVisible = GetShowDebug();
        if (m_pComponent->IsInScene())
            m_pComponent->ApplyVisibility(GetShowDebug());
    }
    // Active and camera-enabled together: the active flag alone would light a camera-disabled
    // light on re-entry.
    ApplyOwnVisibility();
    // The pointers are fetched only after the visibility was applied, and that step used the
    // light's own rule, so the controller is not consulted on entry.
    m_oLensFlarePositionPtr.Get(GoPtrReason_Other);
    m_oControllerPtr.Get(GoPtrReason_Other);
}

void qCBaseLightGo::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    m_oLensFlarePositionPtr._Reresolve();
    m_oControllerPtr._Reresolve();
}

// Undoes OnEnterScene in reverse: the pointers let go of their targets before the base leaves the
// scene.
void qCBaseLightGo::OnExitScene()
{
    m_oLensFlarePositionPtr.Unresolve();
    m_oControllerPtr.Unresolve();
    qCGameObject::OnExitScene();
}

void qCBaseLightGo::Check(u32 pass, qCCheckReport& report)
{
    qCGameObject::Check(pass, report);
    // The base runs in every pass, but the pointer checks only in pass 0, so each problem is
    // reported once.
    if (pass != 0)
        return;
    CheckGoPtrNoSceneContext(report, pass, m_oLensFlarePositionPtr, this);
    CheckGoPtrNoSceneContext(report, pass, m_oControllerPtr, this);
    m_oLensFlarePositionPtr._CheckTarget(report, "Cannot resolve lens flare position", this);
    m_oControllerPtr._CheckTarget(report, "Cannot resolve controller", this);
}

void qCBaseLightGo::OnGameStart()
{
    // The controller hears of the start before the object does, and of the stop after it, so its
    // calls enclose the object's own.
    if (qCLightControllerGo* controller = GetBoundController())
        controller->OnLightGameStart(*this);
    qCGameObject::OnGameStart();
}

void qCBaseLightGo::OnGameStop()
{
    qCGameObject::OnGameStop();
    if (qCLightControllerGo* controller = GetBoundController())
        controller->OnLightGameStop(*this);
}

void qCBaseLightGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (IsActive() && m_bCameraEnabled)
    {
        qCGameObject::DebugDraw(renderer, params);
        return;
    }
    // Only this path tests renderer for null. The fourth argument is 1 for an active light that is
    // off for the camera and 2 for an inactive one.
    if (renderer)
        renderer->DrawClassIcon(GetMetaClass(), GetWorldPosition(), 0.0f, IsActive() ? 1 : 2, false);
}

void qCBaseLightGo::GetDebugBox(qCOBox3& out) const
{
    // Grows with the distance from the scene's camera so that it stays easy to pick.
    const qCVec3 position = GetWorldPosition();
    // The minimum holds up to a distance of 12.5, where 0.02 * 12.5 = 0.25; at 100 the half-size
    // is 2. Without a scene or game there is no camera to measure from, and 0.25 stays.
    f32 half = 0.25f;
    if (qCGameScene* scene = GetScene())
        if (qIGame* game = scene->GetGame())
            half = std::max(half, 0.02f * (position - game->GetGameCamera().m_v3Eye).GetNorm());
    LightCubeAround(position, half, out);
}

// SaveState and LoadState cast to this class without a check, so a subclass that returns another
// state class must override them or derive that class from qCGoStateBaseLight.
qIMetaClass* qCBaseLightGo::GetSaveStateClass() const
{
    return qCGoStateBaseLight::GetStaticMetaClass();
}

void qCBaseLightGo::SaveState(qIGoState* state)
{
    auto* light = static_cast<qCGoStateBaseLight*>(state);
    // m_bVisible stores the active flag and not the resulting visibility. An active light that is
    // off for the camera saves true and false.
    light->m_bVisible = IsActive();
    light->m_bCameraEnabled = m_bCameraEnabled;
}

void qCBaseLightGo::LoadState(qIGoState* state)
{
    const auto* light = static_cast<const qCGoStateBaseLight*>(state);
    // If the active flag changes, this already recomputes the visibility, but with the old camera
    // flag. The restored flag is therefore written next and the visibility applied again, or
    // handed to the controller through OnLightStateApplied.
    OnActiveChanged(light->m_bVisible);
    m_bCameraEnabled = light->m_bCameraEnabled;
    if (qCLightControllerGo* controller = GetBoundController())
        controller->OnLightStateApplied(*this);
    else
        ApplyOwnVisibility();
}

bool qCBaseLightGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Only the place depends on full objects; the flare, the pointers and the lock are read and
    // written in both modes.
    if (s.IsFullObjects() && (!SerializeLightGoVec3(s, m_v3Position) || !SerializeLightGoQuaternion(s, m_qRotation)))
        return false;
    // The fields stand in the order they were added, and each is read only if the data is new
    // enough. Minor 3 data gives the flare, the offset and its flag, then stops; the pointers and
    // the lock keep their current values. A new field belongs at the end with the next minor
    // number.
    if ((saving || v >= 1) && !s.SerializeObject(m_oLensFlare, "m_oLensFlare"))
        return false;
    if ((saving || v >= 2) && !SerializeLightGoVec3(s, m_v3LensFlareOffset))
        return false;
    if ((saving || v >= 3) && !s.SerializeBool(m_bLensFlareOffset, "m_bLensFlareOffset"))
        return false;
    if ((saving || v >= 4) && !m_oLensFlarePositionPtr.Serialize(s))
        return false;
    if ((saving || v >= 5) && !m_oControllerPtr.Serialize(s))
        return false;
    if ((saving || v >= 6) && !s.SerializeBool(m_bCameraLock, "m_bCameraLock"))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The concrete lights

qCOmniLightGo::qCOmniLightGo()
{
    AdoptComponent(&m_oOmni, "Omni"_qs);
}

qCOmniLightGo::~qCOmniLightGo()
{
    // Must happen here, because m_oOmni is destroyed before the base destructor runs.
    RemoveComponent(&m_oOmni);
}

bool qCOmniLightGo::Serialize(qISerializer& s)
{
    return qCBaseLightGo::Serialize(s) && (!s.IsFullObjects() || s.SerializeObject(m_oOmni, "m_oOmni"));
}

void qCOmniLightGo::OnEnterScene()
{
    qCBaseLightGo::OnEnterScene();
    // Loading writes m_v3Position directly without calling SetPosition, so the component learns
    // its place here. SetWorldPosition moves only the component, and such a move is replaced by
    // the stored position on entry.
    m_oOmni.SetPosition(m_v3Position);
}

void qCOmniLightGo::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oOmni.SetPosition(position);
}

qCSpotLightGo::qCSpotLightGo()
{
    AdoptComponent(&m_oSpot, "Spot"_qs);
}

qCSpotLightGo::~qCSpotLightGo()
{
    RemoveComponent(&m_oSpot);
}

bool qCSpotLightGo::Serialize(qISerializer& s)
{
    return qCBaseLightGo::Serialize(s) && (!s.IsFullObjects() || s.SerializeObject(m_oSpot, "m_oSpot"));
}

void qCSpotLightGo::OnEnterScene()
{
    qCBaseLightGo::OnEnterScene();
    // Position and rotation are both pushed for the same reason as in the omni light: loading
    // fills only the object's copies.
    m_oSpot.SetPosition(m_v3Position);
    m_oSpot.SetRotation(m_qRotation);
}

void qCSpotLightGo::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oSpot.SetPosition(position);
}

void qCSpotLightGo::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_oSpot.SetRotation(rotation);
}

qCDirectionnalLightGo::qCDirectionnalLightGo()
{
    AdoptComponent(&m_oDirectional, "Directional"_qs);
}

qCDirectionnalLightGo::~qCDirectionnalLightGo()
{
    RemoveComponent(&m_oDirectional);
}

bool qCDirectionnalLightGo::Serialize(qISerializer& s)
{
    return qCBaseLightGo::Serialize(s) &&
           (!s.IsFullObjects() || s.SerializeObject(m_oDirectional, "m_oDirectional"));
}

void qCDirectionnalLightGo::OnEnterScene()
{
    qCBaseLightGo::OnEnterScene();
    m_oDirectional.SetPosition(m_v3Position);
    m_oDirectional.SetRotation(m_qRotation);
}

void qCDirectionnalLightGo::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oDirectional.SetPosition(position);
}

// Object and component must change together, since GetRotation reads the first and
// GetWorldRotation the second.
void qCDirectionnalLightGo::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_oDirectional.SetRotation(rotation);
}

qCAmbientLightGo::qCAmbientLightGo()
{
    AdoptComponent(&m_oAmbient, "Ambient"_qs);
}

qCAmbientLightGo::~qCAmbientLightGo()
{
    RemoveComponent(&m_oAmbient);
}

bool qCAmbientLightGo::Serialize(qISerializer& s)
{
    // The place read by the base stays in the object; unlike the other lights, this class passes
    // no position or rotation to its component.
    return qCBaseLightGo::Serialize(s) && (!s.IsFullObjects() || s.SerializeObject(m_oAmbient, "m_oAmbient"));
}

// ---------------------------------------------------------------------------------------------
// The engine light

qCLightGo::qCLightGo()
{
    AddComponent(&m_oOmni, "Omni light"_qs);
    AddComponent(&m_oSpot, "Spot light"_qs);
    AddComponent(&m_oDirectional, "Directional light"_qs);
    // All three components are always registered, and m_bVisible alone selects which of them show.
    m_oSpot.m_bVisible = false;
    m_oDirectional.m_bVisible = false;
}

qCLightGo::~qCLightGo()
{
    RemoveComponent(&m_oDirectional);
    RemoveComponent(&m_oSpot);
    RemoveComponent(&m_oOmni);
}

bool qCLightGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    // Without full objects only the game object's own part is handled, so no version is looked up.
    if (!s.IsFullObjects())
        return true;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!SerializeLightGoVec3(s, m_v3Position) || !s.SerializeObject(m_oOmni, "m_oOmni"))
        return false;
    // Minor 0 data has no spot, so it is hidden explicitly in case this object had a visible one
    // before loading. The rotation follows the spot because it was added later: minor 2 data ends
    // with it and leaves the directional component unchanged.
    if (saving || v >= 1)
    {
        if (!s.SerializeObject(m_oSpot, "m_oSpot"))
            return false;
    }
    else
        m_oSpot.m_bVisible = false;
    if ((saving || v >= 2) && !SerializeLightGoQuaternion(s, m_qRotation))
        return false;
    if ((saving || v >= 3) && !s.SerializeObject(m_oDirectional, "m_oDirectional"))
        return false;
    return true;
}

void qCLightGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    // Calling the setters with the object's own values changes nothing in the object but copies
    // the loaded place to the components.
    SetPosition(m_v3Position);
    SetRotation(m_qRotation);
}

void qCLightGo::GetDebugBox(qCOBox3& out) const
{
    LightCubeAround(m_v3Position, 0.25f, out);
}

void qCLightGo::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    m_oOmni.SetPosition(position);
    m_oSpot.SetPosition(position);
    m_oDirectional.SetPosition(position);
}

// The omni component is left out, as it gets only a position.
void qCLightGo::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    m_oSpot.SetRotation(rotation);
    m_oDirectional.SetRotation(rotation);
}
