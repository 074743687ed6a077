// The locator operation component: while active, publishes every post-update the distance between
// two locators of its entity.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntLocatorOperationSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntLocatorOperationSettings, 0x14A769E9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntLocatorOperationSettings();

    // The base, the first locator, then (from 1.2) the second.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntity3dLocatorSettings m_oFirst;
    qCEntity3dLocatorSettings m_oSecond;
};

class qCEntityCpntLocatorOperation : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntLocatorOperation, 0x14A769E7u)

public:
    static constexpr u32 kDistanceId = 0x14A7816Fu;
    static constexpr i32 kPostUpdatePriority = 950;

    qCEntityCpntLocatorOperation() = default;
    // Locators cannot be copied: the copy's start unbound, bound again with the copy's links.
    qCEntityCpntLocatorOperation(const qCEntityCpntLocatorOperation& other)
        : qIEntityCpnt(other), m_vDistanceListeners(other.m_vDistanceListeners)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Computed only when somebody listens.
    void ComputeAndPublish();

    qCEntityValueListeners m_vDistanceListeners;

private:
    qCEntity3dLocator m_oFirst;
    qCEntity3dLocator m_oSecond;
};
