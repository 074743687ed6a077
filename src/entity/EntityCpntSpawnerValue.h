// The spawner value component: while active, hands its picked value to a named constant value
// component of every entity that an entity spawner of its own entity spawns.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntEntitySpawner;

class qCEntityCpntSpawnerValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSpawnerValueSettings, 0x1175F2EEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntSpawnerValueSettings();

    // The base, the spawner picker, the target name, the value picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oSpawner{this};
    // The constant value component to fill; empty: the first one.
    qCTString<qChar> m_sTargetName;
    // Its default's type is the type the target must hold.
    qCTEntityCpntValuePicker<f32> m_oValue{this, 0.0f};
};

class qCEntityCpntSpawnerValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSpawnerValue, 0x1175F3BEu)

public:
    qCEntityCpntSpawnerValue() = default;
    // A copy keeps the spawner link but listens to none of its signals.
    qCEntityCpntSpawnerValue(const qCEntityCpntSpawnerValue& other)
        : qIEntityCpnt(other), m_pSpawner(other.m_pSpawner), m_oValue(other.m_oValue)
    {
    }
    ~qCEntityCpntSpawnerValue() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Writes the current value into the spawned entity's target constant value.
    void _OnSpawned(qCEntity* entity);
    qCEntityCpntEntitySpawner* GetSpawner() const { return m_pSpawner; }

private:
    qSDelegate GetListener();
    void StopListening();

    qCEntityCpntEntitySpawner* m_pSpawner = nullptr;
    qCEntityCpntValuePickerRt m_oValue;
    bool m_bListening = false;
};
