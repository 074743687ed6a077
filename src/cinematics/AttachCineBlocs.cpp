/*
 * Lets a cinematic act on game objects for the span of a bloc. Each bloc holds a pointer or an
 * attach that Activate resolves after the base class is active, OnSceneChanged looks up again, and
 * Deactivate drops before the base class goes. In between, OnStart, OnUpdate and OnStop work on
 * whatever target is current and leave a missing one alone. A stop has to come before Deactivate,
 * since the timeline, light and mask blocs still need their target in it.
 */
#include "cinematics/AttachCineBlocs.h"

#include "app/Scheduler.h"
#include "cameras/CameraGameObject.h"
#include "cameras/CameraSceneContext.h"
#include "cameras/SpotLightShadowMaskGo.h"
#include "cinematics/BlocHelpers.h"
#include "meta/MetaClass.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCGoBoneAttachCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("GO bone attach"_qs);
    Q_META_ATTRIBUTE(meta, qCGoBoneAttachCineBloc, m_oAttach, 0x0726AD7Au);
})
// The controller's pointer names cinematic objects.
Q_META_GOPTR_INSTANCE(qCCinematicGo)
Q_META_CLASS_REGISTER(qCCineControlerCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy,
                      &qCCineControlerCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCameraActiveLightCineBloc, qIDurationCineBloc, MetaClassOption_NoCopy,
                      &qCCameraActiveLightCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCSpotLightShadowMaskCineBloc, qIDurationCineBloc, MetaClassOption_None,
                      &qCSpotLightShadowMaskCineBloc::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// Bone attach

qCGoBoneAttachCineBloc::qCGoBoneAttachCineBloc() : qIDurationCineBloc(1.0f)
{
    m_oAttach.SetOwner(this);
}

bool qCGoBoneAttachCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && m_oAttach.Serialize(s);
}

void qCGoBoneAttachCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_oAttach.Resolve();
}

void qCGoBoneAttachCineBloc::OnSceneChanged()
{
    m_oAttach.OnSceneChanged();
}

void qCGoBoneAttachCineBloc::Deactivate()
{
    m_oAttach.Stop();
    qIDurationCineBloc::Deactivate();
}

void qCGoBoneAttachCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    // Decided once per start: if the attach is incomplete now, an object that turns up through
    // OnSceneChanged in mid-span has to wait for the next start.
    m_bAttaching = m_oAttach.IsValid();
}

void qCGoBoneAttachCineBloc::OnUpdate(const qSTime&)
{
    if (m_bAttaching)
        m_oAttach.Apply();
}

void qCGoBoneAttachCineBloc::OnStop(const qSTime& time)
{
    m_bAttaching = false;
    qIDurationCineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Cine controller

void qCCineControlerCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineControlerCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Cine controller"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pCineGo, 0x0B70D5E3u);
    Q_META_ATTRIBUTE(meta, C, m_bLoop, 0x0B70D5E4u);
    Q_META_ATTRIBUTE(meta, C, m_bStretch, 0x0B70D5E5u);
}

bool qCCineControlerCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && m_pCineGo.Serialize(s) && s.SerializeBool(m_bLoop, "m_bLoop") &&
           s.SerializeBool(m_bStretch, "m_bStretch");
}

void qCCineControlerCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pCineGo.GetPath());
}

void qCCineControlerCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    m_pCineGo.CheckNoSceneContext(report, pass, object);
}

void qCCineControlerCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_pCineGo.Get(GoPtrReason_Other);
}

void qCCineControlerCineBloc::OnSceneChanged()
{
    m_pCineGo._Reresolve();
}

void qCCineControlerCineBloc::Deactivate()
{
    m_pCineGo.Unresolve();
    qIDurationCineBloc::Deactivate();
}

f32 qCCineControlerCineBloc::GetTargetTime(f32 t, f32 length) const
{
    if (m_bStretch)
    {
        // Stretching maps the bloc's span onto the whole timeline: 1 s into a 4 s bloc over a 10 s
        // timeline gives 0.25 * 10 = 2.5 s. A bloc of no duration counts as finished, which also
        // avoids a division by zero.
        const f32 d = GetDuration();
        const f32 x = d > 0.0f ? std::clamp(t / d, 0.0f, 1.0f) : 1.0f;
        // std::clamp needs an upper bound no lower than the lower one, hence the max; a negative
        // length then gives 0.
        return std::clamp(x * length, 0.0f, std::max(length, 0.0f));
    }
    // A timeline of no length has nothing to wrap around: the time clamps.
    if (m_bLoop && length > 0.0f)
        t = std::fmod(t, length);
    // At 7 s on a 3 s timeline the looped time is 1 and the unlooped one 3. At exactly 6 s the
    // loop is already back at 0.
    return t <= 0.0f ? 0.0f : std::min(t, length);
}

void qCCineControlerCineBloc::OnUpdate(const qSTime& time)
{
    auto* go = static_cast<qCCinematicGo*>(m_pCineGo.GetTarget());
    if (!go)
        return;
    qCCinematic& cinematic = go->GetCinematic();
    const qCGameScene* scene = GameSceneOf(*this);
    const f32 elapsed = scene ? scene->GetSceneTime().m_fElapsed : 0.0f;
    qCCinematicPlayer& player = cinematic.GetPlayer();
    // The clock is put one frame before the target and Update then covers that frame: a target of
    // 2.5 s with 0.02 s elapsed sets 2.48. Setting 2.5 here would run the timeline a frame past
    // it. The step is the scene's elapsed time, or 0 without a scene.
    player.m_fCurTime = GetTargetTime(time.m_fTotal, cinematic.GetDuration()) - elapsed;
    player.Update(elapsed);
}

void qCCineControlerCineBloc::OnStop(const qSTime& time)
{
    // The last update can leave the driven timeline anywhere along its length, for example when
    // looping, so it is stopped explicitly before the base class closes the bloc.
    if (auto* go = static_cast<qCCinematicGo*>(m_pCineGo.GetTarget()))
        go->GetComponent().Stop();
    qIDurationCineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Light activation

void qCCameraActiveLightCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCameraActiveLightCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Force light activation"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pLight, 0x086D74E9u);
    Q_META_ATTRIBUTE(meta, C, m_bEnable, 0x086D74EAu);
}

bool qCCameraActiveLightCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && m_pLight.Serialize(s) && s.SerializeUInt(m_bEnable.m_uState, "m_bEnable");
}

void qCCameraActiveLightCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pLight.GetPath());
}

void qCCameraActiveLightCineBloc::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    // Only pass 0 reports, so a later pass does not list the same problem again.
    if (pass != 0)
        return;
    m_pLight.CheckNoSceneContext(report, pass, object);
    m_pLight._CheckTarget(report, "CameraActiveLightCineBloc : Light", object);
}

void qCCameraActiveLightCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_pLight.Get(GoPtrReason_Other);
}

void qCCameraActiveLightCineBloc::OnSceneChanged()
{
    m_pLight._Reresolve();
}

void qCCameraActiveLightCineBloc::Deactivate()
{
    m_pLight.Unresolve();
    qIDurationCineBloc::Deactivate();
}

// The request is two-way: Default would come out as false here and ask for the light to go off.
// Both callers therefore test for Default first.
void qCCameraActiveLightCineBloc::ForceLight()
{
    // A locked light ignores the request by itself.
    if (auto* light = static_cast<qCBaseLightGo*>(m_pLight.GetTarget()))
        light->SetCameraEnabled(m_bEnable.m_uState == qCTriBool::True);
}

void qCCameraActiveLightCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    if (m_bEnable.m_uState != qCTriBool::Default)
        ForceLight();
}

void qCCameraActiveLightCineBloc::OnStop(const qSTime& time)
{
    // With Default the light was not forced at the start, so neither it nor the camera is touched.
    if (m_pLight.GetTarget() && m_bEnable.m_uState != qCTriBool::Default)
    {
        // The order matters: the light is forced first so that the camera's own switching has the
        // last word. If there is no current camera, or it is not a qCCameraGameObject, that second
        // step is skipped.
        ForceLight();
        const qCGameScene* scene = GameSceneOf(*this);
        const qCCameraSceneContext* cameras = scene ? scene->GetCameraContext() : nullptr;
        if (auto* camera = cameras ? dynamic_cast<qCCameraGameObject*>(cameras->GetCurrentCamera()) : nullptr)
            camera->SwitchLights();
    }
    qIDurationCineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Spot-light shadow mask

void qCSpotLightShadowMaskCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCSpotLightShadowMaskCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Activate light shadow mask"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pShadowMask, 0x07FB009Au);
}

// The member's default initialiser has already made this object the pointer's owner, so only the
// path is assigned. The copy looks up its mask at its own Activate.
qCSpotLightShadowMaskCineBloc::qCSpotLightShadowMaskCineBloc(const qCSpotLightShadowMaskCineBloc& other)
    : qIDurationCineBloc(other)
{
    m_pShadowMask.Assign(other.m_pShadowMask);
}

bool qCSpotLightShadowMaskCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && m_pShadowMask.Serialize(s);
}

void qCSpotLightShadowMaskCineBloc::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pShadowMask.GetPath());
}

void qCSpotLightShadowMaskCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_pShadowMask.Get(GoPtrReason_Other);
}

void qCSpotLightShadowMaskCineBloc::OnSceneChanged()
{
    m_pShadowMask._Reresolve();
}

void qCSpotLightShadowMaskCineBloc::Deactivate()
{
    m_pShadowMask.Unresolve();
    qIDurationCineBloc::Deactivate();
}

void qCSpotLightShadowMaskCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    if (auto* mask = static_cast<qCSpotLightShadowMaskGo*>(m_pShadowMask.GetTarget()))
        mask->Sc_Activate();
}

void qCSpotLightShadowMaskCineBloc::OnStop(const qSTime& time)
{
    // The target is read again, not remembered from the start, so after a scene change the mask
    // now resolved is the one switched off and a lost one is passed over.
    if (auto* mask = static_cast<qCSpotLightShadowMaskGo*>(m_pShadowMask.GetTarget()))
        mask->Sc_Deactivate();
    qIDurationCineBloc::OnStop(time);
}
