// While active, switches on the wall keep-distance ray probe of a character physic of its entity
// with two distances (never below 0.05) and the second-pass flag, read at activation;
// deactivation puts the physic back to its reset values.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntActivatePhysicRaycastSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntActivatePhysicRaycastSettings, 0x7F14010Cu)

public:
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntActivatePhysicRaycastSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterPhysic{this};
    qCEntityCpntValuePicker m_oFirstDistance;
    qCEntityCpntValuePicker m_oExtendedProbe;
    qCEntityCpntValuePicker m_oSecondDistance;
};

class qCTkEntityCpntActivatePhysicRaycast : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntActivatePhysicRaycast, 0x7F14010Du)

public:
    qCTkEntityCpntActivatePhysicRaycast() = default;
    qCTkEntityCpntActivatePhysicRaycast(const qCTkEntityCpntActivatePhysicRaycast& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCTkEntityCpntCharacterPhysic* GetTarget() const { return m_pTarget; }

private:
    qCTkEntityCpntCharacterPhysic* m_pTarget = nullptr;
    qCEntityCpntValuePickerRt m_oFirstDistance;
    qCEntityCpntValuePickerRt m_oExtendedProbe;
    qCEntityCpntValuePickerRt m_oSecondDistance;
};
