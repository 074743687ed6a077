/*
 * Plays a data-driven event each time its game call fires, and tests in the data pass whether an
 * event reference still resolves. Entering the scene loads the event, and a firing does nothing
 * while the event has no description. With the stop-previous flag, firings reuse a 2D or a 3D
 * member instance; without it, each firing allocates a node in a list the call owns. A node leaves
 * that list through the release report, which deletes it, or through StopIndependent, used by
 * scene exit and the destructor.
 */
#include "audio_video/fmod/FModGameCalls.h"

#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <string>

// NoCopy matches the deleted copy constructor: the list nodes and the owner pointers in them
// belong to one call.
Q_META_CLASS_REGISTER(qCFModEventCall, qIGameCall, MetaClassOption_NoCopy, &qCFModEventCall::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventGlobalReverbCall, qIGameCall, MetaClassOption_None,
                      &qCFModEventGlobalReverbCall::_RegisterMembers)

void qCFModEventGlobalReverbCall::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Apply FMod event reverb"_qs);
    Q_META_ATTRIBUTE(meta, qCFModEventGlobalReverbCall, m_oPreset, 0x1F4Bu);
}

bool qCFModEventGlobalReverbCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeObject(m_oPreset, "m_oPreset");
}

void CheckFModEventReference(u32 pass, qCCheckReport& report, qCFModDataDrivenEvent& event, const qIBase* subject,
                             void* data)
{
    if (pass != 0 || event.m_rProject.IsEmpty())
        return;
    // A local reference is resolved instead of the event's own, so the check leaves m_rProject as
    // it found it.
    qCTResourceRef<qCFModEventProject> reference;
    reference = static_cast<const qCResourceRef&>(event.m_rProject);
    reference.Resolve();
    const std::string name = std::string(reference.GetFolder().CStr()) + "\\" + reference.GetName().CStr();
    std::string message;
    qCFModEventProject* project = reference.Get();
    // A project object can exist and still be marked missing, so both cases count as a failed
    // load.
    if (!project || project->IsMissing())
        message = "Error loading FMod project '" + name + "'";
    else
    {
        // By id: the event itself need not be loaded for its set to know it.
        qCTString<qChar> path;
        event.GetDisplayName(path);
        if (project->FindEventById(event.m_oId).IsNull())
            message = "Could not find FMod event '" + std::string(path.CStr()) + "' in project '" + name + "'";
    }
    if (!message.empty())
        report.AddEntry(qSCheckSeverity::Warn, qCTStringRef<qChar>(message.c_str(), u32(message.size())), subject,
                        data);
}

void qCFModEventCall::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFModEventCall;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Play FMod event"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oEvent, 0x2024u);
    RegisterMetaAttribute<C, &C::m_bStopPreviousInstance>(meta, 0x1C2Bu, "m_bStopPreviousInstance"_qs,
                                                          "Stop previous instance"_qs);
    RegisterMetaAttribute<C, &C::m_b3d>(meta, 0x1C2Cu, "m_b3d"_qs, "3D"_qs);
    RegisterMetaAttribute<C, &C::m_pPlayPosGoPtr>(meta, 0x1C2Du, "m_pPlayPosGoPtr"_qs, "Play position"_qs);
}

qCFModEventCall::~qCFModEventCall()
{
    StopIndependent();
}

bool qCFModEventCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) || !s.SerializeObject(m_oEvent, "m_oEvent"))
        return false;
    // Fields newer than the stored minor version are not read and keep their value: data of minor
    // 1 leaves m_bStopPreviousInstance at true in a fresh call.
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (minor < 1 || (m_pPlayPosGoPtr.Serialize(s) && s.SerializeBool(m_b3d, "m_b3d"))) &&
           (minor < 2 || s.SerializeBool(m_bStopPreviousInstance, "m_bStopPreviousInstance"));
}

void qCFModEventCall::OnEnterScene()
{
    m_oEvent.Load();
    m_pPlayPosGoPtr.Get(GoPtrReason_Other);
}

void qCFModEventCall::StopIndependent()
{
    // The node is out of the list and has no owner before it stops, so a stop report cannot come
    // back here and delete it a second time.
    while (_qCInstance* node = m_lInstances.PopFirst())
    {
        node->m_oOwner = {};
        node->Stop(true);
        delete node;
    }
}

void qCFModEventCall::OnExitScene()
{
    // Instances stop while the event is still loaded; unloading comes after them.
    StopIndependent();
    m_o2dInstance.Stop(true);
    m_o3dInstance.Stop(true);
    m_oEvent.Unload();
    m_pPlayPosGoPtr.Unresolve();
}

void qCFModEventCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    qIGameCall::Check(pass, report, atom);
    CheckFModEventReference(pass, report, m_oEvent, this);
}

qCVec3 qCFModEventCall::GetPlayPosition()
{
    if (const qCGameObject* target = m_pPlayPosGoPtr.GetTarget())
        return target->GetWorldPosition();
    // Without a target the position comes from the running signal, and without signal arguments it
    // is the origin.
    const qSGameCallArgs* args = GetArgs();
    return args ? args->m_vPosition : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCFModEventCall::Call()
{
    if (m_oEvent.GetDescription().IsNull())
        return;
    if (m_bStopPreviousInstance)
    {
        // Both must hold: a 2D event with m_b3d set, or a 3D event with it cleared, uses the 2D
        // instance.
        if (m_oEvent.Is3d() && m_b3d)
        {
            m_o3dInstance.Stop(false);
            if (m_oEvent.Prepare3d(m_o3dInstance))
                m_o3dInstance.SetPositionAndStart(GetPlayPosition());
        }
        else
        {
            m_o2dInstance.Stop(false);
            if (m_oEvent.Prepare2d(m_o2dInstance))
                m_o2dInstance.Start();
        }
        return;
    }
    auto* node = new _qCInstance;
    m_lInstances.Prepend(node);
    if (!m_oEvent.PrepareXd(*node, m_b3d ? 2u : 1u))
        return;
    // The owner is set before Start, so a release reported from then on finds the call.
    node->m_oOwner = {this, &OnReleased};
    // The qualified name calls the base class's SetPosition directly, without virtual dispatch.
    if (!node->m_bIs2d)
        node->qCFModEventInstance::SetPosition(GetPlayPosition());
    node->Start();
}

void qCFModEventCall::OnReleased(void* object, qCFModEventInstance* holder, u32)
{
    static_cast<qCFModEventCall*>(object)->_OnInstanceReleased(holder);
}

void qCFModEventCall::_OnInstanceReleased(qCFModEventInstance* holder)
{
    // The cast goes down in two steps because the node has two bases: first to the instance type,
    // then to the node that holds it.
    auto* node = static_cast<_qCInstance*>(static_cast<qCFModEventXdInstance*>(holder));
    // A holder that is no longer listed is left alone, since whoever took it out deletes it.
    if (!m_lInstances.Contains(node))
        return;
    qCTNodeList<_qCInstance>::Unlink(node);
    delete node;
}
