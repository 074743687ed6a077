/*
 * Places FMod events in the game world as an object, as a component of another object and as a
 * sample whose parameter is driven by code. All three load their event on entering the scene and
 * unload it on leaving, and their sounds belong to the time between game start and game stop. The
 * object and the component play through an instance set, which owns one heap-allocated holder per
 * sound and deletes it when the holder reports its release. The object also keeps a current
 * position apart from its placed one, so the source can be moved during play, saved, and put back
 * when the game stops.
 */
#include "audio_video/fmod/FModEventGo.h"

#include "audio_video/fmod/FModGameCalls.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/maths/MathsReflection.h"

#include <cmath>
#include <numbers>

namespace
{
void FillState(qIMetaClass* meta)
{
    meta->SetLabel("Basic FMod event state"_qs);
    Q_META_ATTRIBUTE(meta, qCBasicFModEventGoState, m_v3CurrentPos, 0x08D98B32u);
    Q_META_ATTRIBUTE(meta, qCBasicFModEventGoState, m_bIsPlaying, 0x08D98B33u);
}

// The event's label, else the holder's name, else the holder class's label or name.
void EventHolderLabel(const qCFModEvent& event, const qCTString<qChar>& name, const qIMetaClass* meta,
                      qCTString<qChar>& out)
{
    // The cast is needed because GetDisplayName is not const. If the event gives no label, the
    // name is empty and there is no class, out stays empty.
    const_cast<qCFModEvent&>(event).GetDisplayName(out);
    if (!out.IsEmpty())
        return;
    if (!name.IsEmpty())
        out = name;
    else if (meta)
        out.Assign(meta->HasLabel() ? meta->GetLabel() : meta->GetName());
}

// A warning naming the holder when its event does not resolve, then the reference's own check.
void CheckEvent(u32 pass, qCCheckReport& report, qCFModDataDrivenEvent& event, const qCTString<qChar>& name,
                const qIBase* subject)
{
    // Work is done in the first pass only, so later passes do not repeat the warning.
    if (pass != 0)
        return;
    CheckFModEventReference(pass, report, event, subject);
    if (!event.GetDescription().IsNull())
        return;
    const std::string message = "FMod Event " + std::string(name.CStr()) + " has an invalid sound";
    report.AddWarning(qCTStringRef<qChar>(message.c_str(), u32(message.size())), subject);
}
} // namespace

Q_META_CLASS_REGISTER(qCBasicFModEventGoState, qIGoState, MetaClassOption_None, &FillState)
Q_META_CLASS_REGISTER(qCBasicFModEventGo, qCPosRotGo, MetaClassOption_NoCopy, &qCBasicFModEventGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventGoCpt, qCGoComponent, MetaClassOption_NoCopy, &qCFModEventGoCpt::_RegisterMembers)
Q_META_CLASS_REGISTER(qCSampleFModCodeDrivenEventGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCSampleFModCodeDrivenEventGo::_RegisterMembers)

bool qCFModEventInstanceSet::Play(qCFModEvent& event, const qCVec3& position)
{
    auto* holder = new qCFModEvent3dInstance;
    // A holder that could not be prepared is not in the set yet and has no owner callback, so it
    // is deleted here directly.
    if (!event.Prepare3d(*holder))
    {
        delete holder;
        return false;
    }
    // The holder joins the set and gets its callback before it starts, so a release during the
    // start already finds it in the set. Such a release deletes the holder, which is why it must
    // not be touched after the start. True therefore means that the event was prepared, not that
    // it is still sounding. The callback keeps the address of this set, so the set must stay in
    // place while it has holders.
    m_vpInstances.Append(holder);
    holder->m_oOwner = {this, &OnReleased};
    holder->SetPositionAndStart(position);
    return true;
}

void qCFModEventInstanceSet::OnReleased(void* object, qCFModEventInstance* holder, u32)
{
    auto* set = static_cast<qCFModEventInstanceSet*>(object);
    auto* instance = static_cast<qCFModEvent3dInstance*>(holder);
    // Membership decides ownership: the holder is deleted only if it was still in the set, so a
    // second report for the same holder does nothing. The downcast holds because Play gives this
    // callback to 3D holders only.
    if (set->m_vpInstances.Remove(instance))
        delete instance;
}

void qCFModEventInstanceSet::StopAll(bool immediate)
{
    // A release removes the instance from the set: the loop runs on a copy.
    const qCTVector<qCFModEvent3dInstance*> instances = m_vpInstances;
    for (u32 i = instances.GetCount(); i-- > 0;)
        instances[i]->Stop(immediate);
    // Holders that are fading out stay in the set until their release is reported, and OnReleased
    // deletes them then. An immediate stop leaves none behind: if two of three holders report
    // their release in the loop above, the third is removed and deleted below.
    if (!immediate)
        return;
    // Those the event never reported stopped (no instance any more) go too.
    for (qCFModEvent3dInstance* instance : qCTVector<qCFModEvent3dInstance*>(m_vpInstances))
        if (m_vpInstances.Remove(instance))
            delete instance;
}

void qCFModEventInstanceSet::SetParameter(const char* name, float value)
{
    // The value reaches only the sounds playing now. It is not kept in the set, so a sound started
    // later does not receive it.
    for (qCFModEvent3dInstance* instance : m_vpInstances)
        if (instance->HasInstance())
            SetInstanceParameter(instance->GetInstance(), name, value);
}

void qCFModEventInstanceSet::SetPosition(const qCVec3& position)
{
    for (qCFModEvent3dInstance* instance : m_vpInstances)
        if (instance->HasInstance())
            instance->SetPosition(position);
}

bool qCBasicFModEventGoState::Serialize(qISerializer& s)
{
    // The chain ends at the first field that fails, and the order of the fields is the stored
    // layout.
    return s.SerializeFloat(m_v3CurrentPos.m_fX, "x") && s.SerializeFloat(m_v3CurrentPos.m_fY, "y") &&
           s.SerializeFloat(m_v3CurrentPos.m_fZ, "z") && s.SerializeBool(m_bIsPlaying, "m_bIsPlaying");
}

void qCBasicFModEventGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicFModEventGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic FMod event"_qs);
    SetClassCategory(meta, GetAudioCategory());
    RegisterMetaMethod<C>(meta, 0x2263u, "Sc_Start"_qs, &C::Sc_Start);
    RegisterMetaMethod<C>(meta, 0x2264u, "Sc_Stop"_qs, &C::Sc_Stop);
    RegisterMetaMethod<C>(meta, 0x081EB2E4u, "Sc_StopImmediate"_qs, &C::Sc_StopImmediate);
    RegisterMetaMethod<C>(meta, 0x113FB949u, "Sc_SetParamIntensity0"_qs, &C::Sc_SetParamIntensity0);
    RegisterMetaMethod<C>(meta, 0x113FB94Bu, "Sc_SetParamIntensity25"_qs, &C::Sc_SetParamIntensity25);
    RegisterMetaMethod<C>(meta, 0x113FB94Eu, "Sc_SetParamIntensity50"_qs, &C::Sc_SetParamIntensity50);
    RegisterMetaMethod<C>(meta, 0x113FB94Fu, "Sc_SetParamIntensity75"_qs, &C::Sc_SetParamIntensity75);
    RegisterMetaMethod<C>(meta, 0x113FB950u, "Sc_SetParamIntensity100"_qs, &C::Sc_SetParamIntensity100);
    RegisterMetaMethod<C>(meta, 0x113FB951u, "Sc_SetParamDark0"_qs, &C::Sc_SetParamDark0);
    RegisterMetaMethod<C>(meta, 0x113FB952u, "Sc_SetParamDark1"_qs, &C::Sc_SetParamDark1);
    RegisterMetaMethod<C>(meta, 0x113FB953u, "Sc_SetParamSpecial0"_qs, &C::Sc_SetParamSpecial0);
    RegisterMetaMethod<C>(meta, 0x113FB954u, "Sc_SetParamSpecial1"_qs, &C::Sc_SetParamSpecial1);
    Q_META_ATTRIBUTE(meta, C, m_bPlayOnStart, 0x2267u);
    Q_META_ATTRIBUTE(meta, C, m_bSaveWhetherPlaying, 0x08D98D43u);
    Q_META_ATTRIBUTE(meta, C, m_oEvent, 0x2265u);
}

bool qCBasicFModEventGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oEvent, "m_oEvent"))
        return false;
    // Data of minor version 1 hold m_bPlayOnStart but not m_bSaveWhetherPlaying, which then keeps
    // its value. The event is stored in every version, ahead of these two flags.
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (minor < 1 || s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart")) &&
           (minor < 2 || s.SerializeBool(m_bSaveWhetherPlaying, "m_bSaveWhetherPlaying"));
}

void qCBasicFModEventGo::GetClassLabel(qCTString<qChar>& out) const
{
    EventHolderLabel(m_oEvent, GetName(), GetMetaClass(), out);
}

void qCBasicFModEventGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // Play and DebugDraw use this copy, not the placed position, so it has to be filled before
    // either of them runs.
    m_v3CurrentPos = GetPosition();
    m_oEvent.Load();
}

void qCBasicFModEventGo::OnExitScene()
{
    // The event unloads before the base class leaves the scene, the reverse of the order on
    // entering.
    m_oEvent.Unload();
    qCPosRotGo::OnExitScene();
}

void qCBasicFModEventGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    CheckEvent(pass, report, m_oEvent, GetName(), this);
}

void qCBasicFModEventGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Taken again because the object may have been moved since it entered the scene, and it must
    // be current before Play starts a sound there.
    m_v3CurrentPos = GetPosition();
    if (m_bPlayOnStart)
        Play();
}

void qCBasicFModEventGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    if (!params.m_bHideIcons)
        m_oEvent.DrawIcon(m_v3CurrentPos, *renderer, GetMetaClass());
    // The spheres need a request, a resolved event and a 3D one, as a 2D event has no distances to
    // show.
    if ((!params.m_abRequests[0] && !params.m_abRequests[1]) || m_oEvent.GetDescription().IsNull() || !m_oEvent.Is3d())
        return;
    // The distances the event plays with: its overrides when it has them.
    const qSImDrawParams draw(params.GetColor());
    // Draws one sphere for each distance. The sphere takes its radius and the square of it: a
    // distance of 10 gives 10 and 100.
    for (const float radius : {m_oEvent.GetMinDistance(), m_oEvent.GetMaxDistance()})
        renderer->DrawSphere(qSImSphere(m_v3CurrentPos, radius, radius * radius), draw);
}

void qCBasicFModEventGo::OnGameStop()
{
    // The sounds end at once, then the source returns to the placed position, which undoes any
    // move made through SetWorldPosition during the game.
    Stop(true);
    m_v3CurrentPos = GetPosition();
    qCPosRotGo::OnGameStop();
}

qIMetaClass* qCBasicFModEventGo::GetSaveStateClass() const
{
    return qCBasicFModEventGoState::GetStaticMetaClass();
}

void qCBasicFModEventGo::SaveState(qIGoState* state)
{
    auto* saved = static_cast<qCBasicFModEventGoState*>(state);
    saved->m_v3CurrentPos = m_v3CurrentPos;
    // Playing means that the set still has a holder, so a sound that is fading out counts as well.
    // The value is stored whatever m_bSaveWhetherPlaying says; that flag is looked at only on
    // loading.
    saved->m_bIsPlaying = m_oInstances.GetCount() != 0;
}

void qCBasicFModEventGo::LoadState(qIGoState* state)
{
    const auto* saved = static_cast<const qCBasicFModEventGoState*>(state);
    // Restored before Play, which starts the sound at this position.
    m_v3CurrentPos = saved->m_v3CurrentPos;
    // What plays now is cut first, so that loading does not lay a second sound over it. The event
    // then starts afresh, not from the point it had reached, and only if it was playing when saved
    // and m_bSaveWhetherPlaying is set.
    Stop(true);
    if (saved->m_bIsPlaying && m_bSaveWhetherPlaying && m_oInstances.GetCount() == 0)
        Play();
}

void qCBasicFModEventGo::SetPosition(const qCVec3& position)
{
    // Changes the placement as well as the current position, so the new place is also the one the
    // source returns to on game stop.
    qCPosRotGo::SetPosition(position);
    m_v3CurrentPos = position;
}

void qCBasicFModEventGo::SetWorldPosition(const qCVec3& position)
{
    // Moves the source and its running sounds but leaves the placement alone, as the base class is
    // not called.
    m_v3CurrentPos = position;
    m_oInstances.SetPosition(position);
}

void qCBasicFModEventGo::Play()
{
    // An unresolved event is passed over without a log line; only a failed start of a resolved one
    // is logged. Each call adds another instance, so two calls in a row give two overlapping
    // sounds.
    if (m_oEvent.GetDescription().IsNull())
        return;
    if (!m_oInstances.Play(m_oEvent, m_v3CurrentPos))
    {
        qCTString<qChar> name;
        m_oEvent.GetDisplayName(name);
        qLog(qSLogLevel::Debug, "Start of %s failed.", name.CStr());
    }
}

void qCFModEventGoCpt::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("FMod event component"_qs);
    Q_META_ATTRIBUTE(meta, qCFModEventGoCpt, m_oEvent, 0x0722C2A3u);
    Q_META_ATTRIBUTE(meta, qCFModEventGoCpt, m_bPlayOnStart, 0x0722C384u);
}

bool qCFModEventGoCpt::Serialize(qISerializer& s)
{
    // Both fields belong to the first version of the class, so no stored version is looked at.
    return qCGoComponent::Serialize(s) && s.SerializeObject(m_oEvent, "m_oEvent") &&
           s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart");
}

void qCFModEventGoCpt::GetClassLabel(qCTString<qChar>& out) const
{
    EventHolderLabel(m_oEvent, GetName(), GetMetaClass(), out);
}

void qCFModEventGoCpt::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    m_oEvent.Load();
}

void qCFModEventGoCpt::OnExitScene()
{
    m_oEvent.Unload();
    qCGoComponent::OnExitScene();
}

void qCFModEventGoCpt::Check(u32 pass, qCCheckReport& report)
{
    // Only the placed object warns of an invalid sound; the component checks its reference alone.
    qCGoComponent::Check(pass, report);
    CheckFModEventReference(pass, report, m_oEvent, this);
}

void qCFModEventGoCpt::OnGameStart()
{
    qCGoComponent::OnGameStart();
    // A component is placed by its owner, so the sound starts at the owner's world position at
    // this moment. Without an owner nothing plays.
    if (m_bPlayOnStart && GetOwnerGo())
        Play(GetOwnerGo()->GetWorldPosition());
}

void qCFModEventGoCpt::OnGameStop()
{
    // Ends the sounds without a fade and empties the set before the base class stops.
    m_oInstances.StopAll(true);
    qCGoComponent::OnGameStop();
}

void qCSampleFModCodeDrivenEventGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Sample FMod code driven event"_qs);
    Q_META_ATTRIBUTE(meta, qCSampleFModCodeDrivenEventGo, m_oEvent, 0x2266u);
}

bool qCSampleFModCodeDrivenEventGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oEvent, "m_oEvent");
}

void qCSampleFModCodeDrivenEventGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_oEvent.Load();
}

void qCSampleFModCodeDrivenEventGo::OnExitScene()
{
    m_oEvent.Unload();
    qCPosRotGo::OnExitScene();
}

void qCSampleFModCodeDrivenEventGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // This object has a single holder of its own instead of an instance set. When the event is
    // unresolved or cannot be prepared, the parameter stays unbound and DriveParameter has no
    // effect.
    if (m_oEvent.GetDescription().IsNull() || !m_oEvent.Prepare3d(m_oInstance))
        return;
    qCTVector<qSFModParameterEntry> parameters;
    ListInstanceParameters(m_oInstance.GetInstance(), parameters);
    // Binds whichever parameter the instance lists first, so the sample works with an event of any
    // parameter names. An event without parameters leaves the slot unbound.
    if (!parameters.IsEmpty())
        m_aParameters[0].Bind(m_oInstance, parameters[0].m_sName);
}

void qCSampleFModCodeDrivenEventGo::OnGameStop()
{
    // The holder is empty when the preparation at game start did not succeed.
    if (m_oInstance.HasInstance())
        m_oInstance.Stop(true);
    qCPosRotGo::OnGameStop();
}

void qCSampleFModCodeDrivenEventGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    if (!params.m_bHideIcons)
        renderer->DrawClassIcon(GetMetaClass(), GetWorldPosition(), 0.0f, 0, false);
    if (params.m_abRequests[0] || params.m_abRequests[1])
        m_oEvent.DebugDrawDistances(GetWorldPosition(), *renderer, params.GetColor());
}

void qCSampleFModCodeDrivenEventGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    // The parameter follows the scene's total time, not a clock of this object; without a scene it
    // keeps its last value.
    if (const qCGameScene* scene = GetScene())
        DriveParameter(scene->GetSceneTime().m_fTotal);
}

void qCSampleFModCodeDrivenEventGo::DriveParameter(float t)
{
    if (m_aParameters[0].IsBound())
        m_aParameters[0].SetValue(std::sin(2.0f * std::numbers::pi_v<float> * t));
}
