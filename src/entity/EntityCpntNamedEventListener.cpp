/*
 * Turns a named event heard on an entity's or a scene context's listener list into a deferred
 * activation of one component and deactivation of another. The settings hold the event name, the
 * source and two pickers; resolving links turns the pickers into component pointers, and
 * activation connects OnNamedEvent to the list GetReceiver selects. A match does not act at once:
 * it queues a call on the scene host that carries the address of m_oReactionRelay, and React runs
 * through that relay later. Because the queue keeps this raw address, its entries are withdrawn
 * before the component is unbound or uninitialised.
 */
#include "entity/EntityCpntNamedEventListener.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

namespace
{
void FillListenerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Named Event Listener"_qs);
    metaClass->SetDescription(qCTStringRef<qChar>(qCEntityCpntNamedEventListenerSettings::kHelpText));
    metaClass->SetVersion(qCEntityCpntNamedEventListenerSettings::kVersionMajor,
                          qCEntityCpntNamedEventListenerSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryScripting());
}

qCTStringRef<qChar> SourceLabel(u32 source)
{
    switch (source)
    {
    case qSEntityEventListenerScope::Entity:
        return "Entity"_qs;
    case qSEntityEventListenerScope::EntitySceneContext:
        return "Entity Scene Context"_qs;
    default:
        return ""_qs;
    }
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNamedEventListenerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillListenerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNamedEventListener, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntNamedEventListenerSettings::qCEntityCpntNamedEventListenerSettings()
    : m_oCpntToActivate(this), m_oCpntToDeactivate(this)
{
}

bool qCEntityCpntNamedEventListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeString(m_sEventName, ""))
        return false;
    // Saving uses the current layout, loading the stored one. Data of minor 1 passes the first
    // version test but not the second, so m_oCpntToDeactivate keeps the value it had before the
    // call.
    const u32 version = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (version >= 1 && (!s.SerializeUInt(m_eSource, "") || !s.SerializeObject(m_oCpntToActivate, "")))
        return false;
    if (version >= 2 && !s.SerializeObject(m_oCpntToDeactivate, ""))
        return false;
    return true;
}

void qCEntityCpntNamedEventListenerSettings::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oName.GetId() != 0)
        out = m_oName.GetNameString();
    else
        out = GetDisplayName();
    qCTString<qChar> suffix;
    // With the Entity source and the event name "Open" the suffix is " (Entity:Open)". An unknown
    // source has an empty label and gives " (:Open)".
    FormatText(suffix, " ({}:{})", SourceLabel(m_eSource), m_sEventName);
    out.Append(suffix);
}

const qIMetaClass* qCEntityCpntNamedEventListenerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNamedEventListener::s_pMetaClass;
}

void qCEntityCpntNamedEventListenerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    // The base check runs on every pass; the name is tested on pass 0 only, so one run over
    // several passes gives one warning.
    if (pass != 0 || !m_sEventName.IsEmpty())
        return;
    qCTString<qChar> message;
    FormatText(message, "{} : EventName is empty", m_oName.GetNameString());
    report.AddWarning(message, owner ? owner->GetOwnerGo() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Component

void qCEntityCpntNamedEventListener::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntNamedEventListenerSettings*>(m_pSettings);
    if (!settings)
        return;
    // The base component meta class is passed, so the pick is not narrowed to one kind of
    // component. Without settings both pointers keep their earlier value.
    m_pCpntToActivate = settings->m_oCpntToActivate.PickOfType(m_pEntity, qIEntityCpnt::s_pMetaClass);
    m_pCpntToDeactivate = settings->m_oCpntToDeactivate.PickOfType(m_pEntity, qIEntityCpnt::s_pMetaClass);
}

void qCEntityCpntNamedEventListener::UnresolveLinks()
{
    // React tests both pointers for null, so a reaction that runs after this point requests
    // nothing.
    m_pCpntToActivate = m_pCpntToDeactivate = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntNamedEventListener::RemoveQueuedReactions()
{
    // Entries are found by the relay's address, the same one OnNamedEvent queued them with. The
    // host is reached through m_pEntity, so callers run this ahead of their base step.
    if (qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr)
        host->RemoveDeferredCalls(&m_oReactionRelay);
}

void qCEntityCpntNamedEventListener::UnbindPersistentData()
{
    RemoveQueuedReactions();
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntNamedEventListener::Uninit()
{
    // A queued entry points at this component's relay: none may outlive it.
    RemoveQueuedReactions();
    qIEntityCpnt::Uninit();
}

qCDelegateList<void(const qCGameNamedEvent&)>* qCEntityCpntNamedEventListener::GetReceiver() const
{
    const auto* settings = static_cast<const qCEntityCpntNamedEventListenerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return nullptr;
    switch (settings->m_eSource)
    {
    case qSEntityEventListenerScope::Entity:
        return &m_pEntity->m_oNamedEventListeners;
    case qSEntityEventListenerScope::EntitySceneContext:
        // A scene without an entity scene context yields null, and OnActivate then connects to
        // nothing.
        if (qCEntitySceneContext* context = GetEntitySceneContext(m_pEntity->GetScene()))
            return &context->GetNamedEventListeners();
        return nullptr;
    default:
        return nullptr;
    }
}

void qCEntityCpntNamedEventListener::OnActivate()
{
    // The relay is set before connecting, so an event that arrives once the list knows this
    // component already finds a way to React.
    m_oReactionRelay = Relay::FromMember<&qCEntityCpntNamedEventListener::React>(this);
    if (auto* receiver = GetReceiver())
        receiver->ConnectMember<&qCEntityCpntNamedEventListener::OnNamedEvent>(this);
}

void qCEntityCpntNamedEventListener::OnDeactivate()
{
    // The list is looked up again from the settings, not remembered. m_eSource and the entity's
    // scene must therefore be the same as at activation, or the removal is tried on a different
    // list.
    if (auto* receiver = GetReceiver())
        receiver->RemoveMember<&qCEntityCpntNamedEventListener::OnNamedEvent>(this);
    m_oReactionRelay = Relay();
}

void qCEntityCpntNamedEventListener::OnNamedEvent(const qCGameNamedEvent& event)
{
    const auto* settings = static_cast<const qCEntityCpntNamedEventListenerSettings*>(m_pSettings);
    if (!settings || event.GetName() != settings->m_sEventName)
        return;
    // The entry holds a pointer to the relay, not a copy of it, so emptying the relay in
    // OnDeactivate also disarms entries already queued. Without a scene host the event is dropped.
    if (qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr)
        host->QueueDeferredCall(qIEntitySceneHost::DeferredCall::FromFunction<&InvokeRelay>(&m_oReactionRelay));
}

void qCEntityCpntNamedEventListener::React()
{
    // If both pickers lead to the same component, it receives both requests, the deactivation
    // last.
    if (m_pCpntToActivate)
        m_pCpntToActivate->Activate();
    if (m_pCpntToDeactivate)
        m_pCpntToDeactivate->Deactivate();
}
