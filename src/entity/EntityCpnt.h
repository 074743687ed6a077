// The runtime base of entity components: made by its settings, owned by one entity, linked to other
// components by the settings' pickers, and switched on and off by reference-counted requests that
// the entity's network-side flag can refuse.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qCEntity;
class qIEntityCpntSettings;

class qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpnt, 0x0C60832Cu)

public:
    qIEntityCpnt() = default;
    explicit qIEntityCpnt(qIEntityCpntSettings* settings) : m_pSettings(settings) {}
    qIEntityCpnt(const qIEntityCpnt&) = default;
    qIEntityCpnt& operator=(const qIEntityCpnt&) = delete;
    virtual ~qIEntityCpnt() = default;

    virtual void SetSettings(qIEntityCpntSettings* settings) { m_pSettings = settings; }
    virtual void Init(qCEntity* entity);
    virtual void Uninit();
    // The three links of the settings' pickers, resolved on the owning entity.
    virtual void ResolveLinks();
    virtual void UnresolveLinks();
    virtual void BindPersistentData();
    virtual void UnbindPersistentData();
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Requests: an activation is dropped while the entity deactivates all its components or when
    // the settings forbid activation for the entity's network-side flag; requests that come during a
    // transition are replayed after it.
    void Activate();
    void Deactivate();
    void _Activate();
    void _Deactivate();

    qCEntity* GetEntity() const { return m_pEntity; }
    qIEntityCpntSettings* GetSettings() const { return m_pSettings; }
    bool IsActive() const { return m_bActive; }
    bool AreLinksResolved() const { return m_bLinksResolved; }
    bool IsPersistentDataBound() const { return m_bPersistentDataBound; }

protected:
    qCEntity* m_pEntity = nullptr;
    qIEntityCpntSettings* m_pSettings = nullptr;
    qIEntityCpnt* m_pLinkOnActivation = nullptr;
    qIEntityCpnt* m_pLinkOnDeactivation = nullptr;
    qIEntityCpnt* m_pChildLink = nullptr;
    u32 m_uPendingActivations = 0;
    u32 m_uPendingDeactivations = 0;
    bool m_bActivating = false;
    bool m_bDeactivating = false;
    bool m_bActive = false;
    bool m_bLinksResolved = false;
    bool m_bInitialised = false;
    bool m_bPersistentDataBound = false;
};
