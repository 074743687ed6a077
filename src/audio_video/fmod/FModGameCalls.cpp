#include "audio_video/fmod/FModGameCalls.h"

#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <string>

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

void CheckFModEventReference(u32 pass, qCCheckReport& report, qCFModDataDrivenEvent& event, const qIBase* subject)
{
    if (pass != 0 || event.m_rProject.IsEmpty())
        return;
    qCTResourceRef<qCFModEventProject> reference;
    reference = static_cast<const qCResourceRef&>(event.m_rProject);
    reference.Resolve();
    const std::string name = std::string(reference.GetFolder().CStr()) + "\\" + reference.GetName().CStr();
    std::string message;
    qCFModEventProject* project = reference.Get();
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
        report.AddWarning(qCTStringRef<qChar>(message.c_str(), u32(message.size())), subject);
}
