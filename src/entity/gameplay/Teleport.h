// The teleport component: each activation puts its entity at the world position and rotation of
// a locator and tells the entity's teleport listeners. It keeps no state and joins no phase.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntTeleportSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTeleportSettings, 0x12392479u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntTeleportSettings() { m_oDestination.SetOwner(this); }

    // The base, the locator, the notify-all flag from minor 1.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntity3dLocatorSettings m_oDestination;
    bool m_bNotifyAll = true;
};

class qCEntityCpntTeleport : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTeleport, 0x12392477u)

public:
    qCEntityCpntTeleport() = default;
    // The copy is unbound: a bound locator sits in its entity's lists.
    qCEntityCpntTeleport(const qCEntityCpntTeleport& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;

    const qCEntity3dLocator& GetDestination() const { return m_oDestination; }

private:
    qCEntity3dLocator m_oDestination;
};
