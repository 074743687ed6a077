// The Vudu sequence: controllables on spawned entities each link an activator and a timer of their
// entity; the controller follows those activators while active, advancing its index on each
// activation (the HUD's counter panel shows index and total while the sequence runs) and stepping
// back on each deactivation, and fills the panel's gauge with the current controllable's
// remaining time.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "game_objects/GoPtrList.h"

#include <vector>

class qCEntityCpntTimer;
class qCTkEntityCpntActivator;
class qCTkHud;

class qCTkEntityCpntVuduControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntVuduControllerSettings, 0x1556D301u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntVuduControllerSettings() { m_oSpawners.SetOwner(this); }
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override { m_oSpawners.ReresolveAll(); }
    void UnloadResources() override;

    qCTGoPtrList<qCEntitySpawnerGo> m_oSpawners;
};

class qCTkEntityCpntVuduControllableSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntVuduControllableSettings, 0x1556D302u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntVuduControllableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oActivator{this};
    qCEntityCpntValuePicker m_oDuration;
    qCEntityCpntPicker m_oTimer{this};
};

class qCTkEntityCpntVuduControllable : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntVuduControllable, 0x1556D303u)

public:
    static constexpr i32 kPostUpdatePriority = 900;

    qCTkEntityCpntVuduControllable() = default;
    qCTkEntityCpntVuduControllable(const qCTkEntityCpntVuduControllable& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // Accumulates while its timer component is active; back to 0 otherwise.
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCTkEntityCpntActivator* GetActivator() const { return m_pActivator; }
    f32 GetDuration() const;
    f32 GetElapsed() const { return m_fElapsed; }
    // What is left of the duration, from 1 down to 0; full without a duration.
    f32 GetRemainingFraction() const;

private:
    qCTkEntityCpntActivator* m_pActivator = nullptr;
    qCEntityCpntTimer* m_pTimer = nullptr;
    qCEntityCpntValuePickerRt m_oDuration;
    f32 m_fElapsed = 0.0f;
};

class qCTkEntityCpntVuduController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntVuduController, 0x1556D304u)

public:
    static constexpr i32 kPostUpdatePriority = 900;

    qCTkEntityCpntVuduController() = default;
    qCTkEntityCpntVuduController(const qCTkEntityCpntVuduController& other) : qIEntityCpnt(other) {}

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // The gauge, while this controller shows the panel.
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    virtual void LinkSpawnedEntity(qCEntitySpawnerGo* spawner);
    virtual void UnlinkEntity(qCEntity* entity);
    void OnControllableActivated(qIEntityCpnt* activator);
    void OnControllableDeactivated(qIEntityCpnt* activator);

    u32 GetIndex() const { return m_uIndex; }
    const qCTkEntityCpntVuduControllable* GetCurrent() const { return m_pCurrent; }
    const std::vector<qCTkEntityCpntVuduControllable*>& GetControllables() const { return m_vpControllables; }

private:
    qCTkHud* Hud() const;
    bool OwnsPanel() const;
    void ReleasePanel();
    void Follow(qCTkEntityCpntVuduControllable* controllable, bool follow);
    static qCTkEntityCpntVuduControllable* FindControllable(qCEntity* entity);

    std::vector<qCTkEntityCpntVuduControllable*> m_vpControllables;
    qCTkEntityCpntVuduControllable* m_pCurrent = nullptr;
    u32 m_uIndex = 0;
};
