// A component that, while active, listens to the named events of its entity or of the scene-wide
// receiver of the entity scene context. A matching event queues a reaction after the running
// update phase; the reaction asks one component of the entity to activate and another to
// deactivate.
#pragma once

#include "entity/EntityCategories.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCGameNamedEvent;

// Where a listener listens.
using NamedEventSource = qSEntityEventListenerScope::EType;

class qCEntityCpntNamedEventListenerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNamedEventListenerSettings, 0x10A03913u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr const char* kHelpText = "While activated, listen events sent to the owner entity.\t\t\t\t\t\t\n"
                                             "Events can be sent by others cpnts like 'Named Event Sender' or by code.";

    qCEntityCpntNamedEventListenerSettings();

    // The base part, the event name; from 1.1 on the source and the component to activate; from
    // 1.2 on the component to deactivate.
    bool Serialize(qISerializer& s) override;
    // The name (or the class's display name), then " (<source>:<event name>)".
    void GetClassLabel(qCTString<qChar>& out) const override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Data pass: an empty event name is a warning.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    u32 m_eSource = qSEntityEventListenerScope::Entity; // NamedEventSource; other values listen nowhere
    qCTString<qChar> m_sEventName;
    qCEntityCpntPicker m_oCpntToActivate;
    qCEntityCpntPicker m_oCpntToDeactivate;
};

class qCEntityCpntNamedEventListener : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNamedEventListener, 0x10A03916u)

public:
    using Relay = qCTDelegate<void()>;

    qCEntityCpntNamedEventListener() = default;
    qCEntityCpntNamedEventListener(const qCEntityCpntNamedEventListener& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Queued reactions are withdrawn first.
    void UnbindPersistentData() override;
    void Uninit() override;
    // Sets the reaction relay and joins the receiver's listeners; OnDeactivate leaves them and
    // empties the relay (a reaction still queued then does nothing).
    void OnActivate() override;
    void OnDeactivate() override;

    // A matching event (same bytes, case included) queues one reaction.
    void OnNamedEvent(const qCGameNamedEvent& event);
    // The reaction: an activation request, then a deactivation request.
    void React();

    const Relay& GetReactionRelay() const { return m_oReactionRelay; }
    qIEntityCpnt* GetCpntToActivate() const { return m_pCpntToActivate; }
    qIEntityCpnt* GetCpntToDeactivate() const { return m_pCpntToDeactivate; }

private:
    // The receiver's listener list for the settings' source; null for an unknown source.
    qCDelegateList<void(const qCGameNamedEvent&)>* GetReceiver() const;
    // What a queued entry calls: the relay, when it is set.
    static void InvokeRelay(Relay* relay) { (*relay)(); }
    void RemoveQueuedReactions();

    Relay m_oReactionRelay;
    qIEntityCpnt* m_pCpntToActivate = nullptr;
    qIEntityCpnt* m_pCpntToDeactivate = nullptr;
};
