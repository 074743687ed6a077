/*
 * Sends one named event to a list of targets each time the component activates. The settings own
 * the target settings, and their Serialize converts between that list and the older single-target
 * layouts. At run time Init copies the event name into m_oEvent, ResolveLinks creates and binds
 * one target for each target settings that yields one, and Fire walks the result. Both steps must
 * precede an activation for anything to be sent. The runtime targets belong to the component and
 * are released when links are unresolved, resolved again, or the component is destroyed.
 */
#include "entity/EntityCpntNamedEventSender.h"

#include "entity/EntityCategories.h"
#include "entity/EntityEventTarget.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

namespace
{
void FillSenderSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Named Event Sender"_qs);
    metaClass->SetDescription("When activated, send an event to the selected targets (this entity, Scene, or specific "
                              "targets), then auto-deactivates.\t\t\t\t\t\t\n"
                              "Events can be listened by others cpnts like 'Named Event Listener' or by code."_qs);
    metaClass->SetVersion(qCEntityCpntNamedEventSenderSettings::kVersionMajor,
                          qCEntityCpntNamedEventSenderSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

void FillSender(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNamedEventSenderSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSenderSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNamedEventSender, qIEntityCpnt, MetaClassOption_None, &FillSender)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntNamedEventSenderSettings::qCEntityCpntNamedEventSenderSettings()
{
    // Agrees with GetDefaultAutoDeactivate, which returns true for this class as well.
    m_bAutoDeactivate = true;
}

qCEntityCpntNamedEventSenderSettings::~qCEntityCpntNamedEventSenderSettings()
{
    ClearTargets();
}

// Null is ignored, so this path never puts a null entry in the list that the resource methods walk
// unchecked.
void qCEntityCpntNamedEventSenderSettings::AddTarget(qIEntityEventTargetSettings* target)
{
    if (target)
        m_vpTargets.Append(target);
}

void qCEntityCpntNamedEventSenderSettings::ClearTargets()
{
    for (qIEntityEventTargetSettings* target : m_vpTargets)
        delete target;
    m_vpTargets.Clear();
}

bool qCEntityCpntNamedEventSenderSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeString(m_sEventName, ""))
        return false;
    // Releasing goes through the current form; an older registered version writes its layout.
    const bool writing = s.IsSaving();
    const bool reading = !writing && !s.IsReleasing();
    // The minor number picks the layout for the rest of the method: 3 and above is a vector of
    // targets, anything lower is at most one kind and one picker.
    const u32 minor = s.IsReleasing() ? kVersionMinor : StoredMinor(s, *s_pMetaClass);
    if (minor >= 3)
    {
        // The vector holds owning raw pointers, so the targets already held are deleted before new
        // ones are read. A read that fails after this does not bring them back.
        if (reading)
            ClearTargets();
        if (!SerializeVector(s, m_vpTargets))
            return false;
        // A read may leave null entries. LoadResources and ResolveLinks call through every entry
        // without a test, so the loop repeats until Remove finds no null left.
        if (reading)
            while (m_vpTargets.Remove(nullptr))
                ;
        return true;
    }
    // One target, kept as a kind and a component picker.
    u32 kind = kLegacyTargetEntity;
    qCEntityCpntPicker picker;
    // The older layouts have room for one target only: the first is written and the others are
    // left out. A first target of any class not tested here is written as kind 0, the entity.
    if (writing && !m_vpTargets.IsEmpty() && m_vpTargets[0])
    {
        const qIMetaClass* first = m_vpTargets[0]->GetMetaClass();
        if (first == qCEntityEventTargetSceneSettings::s_pMetaClass)
            kind = kLegacyTargetScene;
        else if (first == qCEntityEventTargetDetectedEntitySettings::s_pMetaClass)
        {
            kind = kLegacyTargetDetected;
            const auto* detected = static_cast<const qCEntityEventTargetDetectedEntitySettings*>(m_vpTargets[0]);
            picker.m_oMainId = detected->m_oEntityTraverser.m_oMainId;
            picker.m_oAlternativeId = detected->m_oEntityTraverser.m_oAlternativeId;
        }
    }
    // Fields absent from the data keep their defaults. Minor 0 has neither field and ends as an
    // entity target; minor 1 with kind 2 gives a detected-entity target whose ids come from an
    // untouched picker.
    if (minor >= 1 && !s.SerializeUInt(kind, ""))
        return false;
    if (minor >= 2 && !s.SerializeObject(picker, ""))
        return false;
    if (!reading)
        return true;
    // Reached only when reading, after every older field was read, so a failed read of these
    // fields leaves the existing targets in place. Kind 1 makes a scene target and ignores the
    // picker; an unknown kind such as 7 falls to the entity target.
    ClearTargets();
    if (kind == kLegacyTargetDetected)
    {
        auto* detected = new qCEntityEventTargetDetectedEntitySettings;
        detected->m_oEntityTraverser.m_oMainId = picker.m_oMainId;
        detected->m_oEntityTraverser.m_oAlternativeId = picker.m_oAlternativeId;
        AddTarget(detected);
    }
    else if (kind == kLegacyTargetScene)
        AddTarget(new qCEntityEventTargetSceneSettings);
    else
        AddTarget(new qCEntityEventTargetEntitySettings);
    return true;
}

bool qCEntityCpntNamedEventSenderSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base gets the first chance at the record. If it declines, a record under the former name
    // has both name and id rewritten to this class; true reports the change, and any other name is
    // left alone here.
    if (qIEntityCpntSettings::UpgradeClassInfo(record))
        return true;
    if (qCTStringRef<qChar>(record.m_sFileName) != "qCEntityCpntNamedEventSettings"_qs)
        return false;
    record.m_sFileName.Assign("qCEntityCpntNamedEventSenderSettings"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

void qCEntityCpntNamedEventSenderSettings::GetClassLabel(qCTString<qChar>& out) const
{
    // A name id of 0 means unnamed and falls back to the inherited label. For the event "Open" the
    // text then ends in " (Open)".
    if (m_oName.GetId() != 0)
        out = m_oName.GetNameString();
    else
        qISerializable::GetClassLabel(out);
    qCTString<qChar> suffix;
    FormatText(suffix, " ({})", m_sEventName);
    out.Append(suffix);
}

const qIMetaClass* qCEntityCpntNamedEventSenderSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNamedEventSender::s_pMetaClass;
}

void qCEntityCpntNamedEventSenderSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qIEntityEventTargetSettings* target : m_vpTargets)
    {
        // The owner is set before loading, so a target can already reach these settings while it
        // loads.
        target->SetOwner(this);
        target->LoadResources();
    }
}

void qCEntityCpntNamedEventSenderSettings::PostLoadResources()
{
    for (qIEntityEventTargetSettings* target : m_vpTargets)
        target->PostLoadResources();
}

void qCEntityCpntNamedEventSenderSettings::UnloadResources()
{
    // Reverse of LoadResources: the targets let go before the base does.
    for (qIEntityEventTargetSettings* target : m_vpTargets)
        target->UnloadResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntNamedEventSenderSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass != 0 || !m_sEventName.IsEmpty())
        return;
    qCTString<qChar> message;
    FormatText(message, "{} : EventName is empty", m_oName.GetNameString());
    report.AddWarning(message, owner ? owner->GetOwnerGo() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntNamedEventSender::qCEntityCpntNamedEventSender(const qCEntityCpntNamedEventSender& other)
    : qIEntityCpnt(other), m_oEvent(other.m_oEvent)
{
}

qCEntityCpntNamedEventSender::~qCEntityCpntNamedEventSender()
{
    ReleaseTargets();
}

void qCEntityCpntNamedEventSender::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    auto* settings = static_cast<qCEntityCpntNamedEventSenderSettings*>(m_pSettings);
    // The name is copied here, so a later change in the settings has no effect until the next
    // Init. Without settings the name is empty, which Fire takes as nothing to send.
    m_oEvent = qCGameNamedEvent(settings ? qCTStringRef<qChar>(settings->m_sEventName) : qCTStringRef<qChar>());
}

void qCEntityCpntNamedEventSender::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Releasing first keeps a second resolve from adding another set of targets to the first.
    ReleaseTargets();
    auto* settings = dynamic_cast<qCEntityCpntNamedEventSenderSettings*>(m_pSettings);
    if (!settings)
        return;
    m_vpTargets.Reserve(settings->GetTargets().GetCount());
    for (qIEntityEventTargetSettings* targetSettings : settings->GetTargets())
    {
        qIEntityEventTarget* target = targetSettings->CreateTarget();
        // Settings that create no target are skipped, so m_vpTargets can be shorter than the
        // settings' list and the indices of the two need not match.
        if (!target)
            continue;
        target->Bind(m_pEntity, targetSettings);
        m_vpTargets.Append(target);
    }
}

void qCEntityCpntNamedEventSender::UnresolveLinks()
{
    ReleaseTargets();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntNamedEventSender::ReleaseTargets()
{
    for (qIEntityEventTarget* target : m_vpTargets)
    {
        // Each target is unbound before it is destroyed. Clearing the list afterwards makes a
        // repeated call harmless, as when the destructor follows UnresolveLinks.
        target->Unbind();
        qIEntityEventTarget::Destroy(target);
    }
    m_vpTargets.Clear();
}

void qCEntityCpntNamedEventSender::Fire()
{
    if (m_oEvent.GetName().IsEmpty())
        return;
    // Send may run code that changes the list, so the loop uses an index and tests both the
    // starting count and the current one. If three targets shrink to one during the first Send,
    // the loop ends there; if they grow to five, only three are sent to.
    const u32 count = m_vpTargets.GetCount();
    for (u32 i = 0; i < count && i < m_vpTargets.GetCount(); ++i)
        m_vpTargets[i]->Send(m_oEvent);
}
