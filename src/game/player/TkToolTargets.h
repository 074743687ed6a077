// Small components around the hero's tool: the targetable that keeps a marker on while the
// vacuum aims at it, the auto reload that refills the tank after a pause, and the burst that
// spawns a ring of entities around its locator.
#pragma once

#include "entity/EntitySettings.h"
#include "entity/Spawner.h"
#include "game/player/TkAbilities.h"
#include "meta/GoPtr.h"

class qCTkEntityCpntTargetableSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntTargetableSettings, 0x13E9840Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntTargetableSettings() : m_oTargetCpnt(this) {}
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oTargetCpnt;
    bool m_bRestricted = false;
};

class qCTkEntityCpntTargetable : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntTargetable, 0x13E98415u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override { RegisterPostUpdate(kPostUpdatePriority); }
    void OnDeactivate() override { UnregisterPostUpdate(kPostUpdatePriority); }
    // One deactivation request a frame; the vacuum's targeting asks again each frame.
    void PostUpdate(const qSTime& time) override;
    virtual void SetTargeted();
    bool IsRestricted() const;
    qIEntityCpnt* GetTargetCpnt() const { return m_pTargetCpnt; }

private:
    qIEntityCpnt* m_pTargetCpnt = nullptr;
};

class qCTkEntityCpntAutoReloadSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAutoReloadSettings, 0x13C5B97Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntAutoReloadSettings() : m_oManager(this) {}
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oManager;
    f32 m_fDelay = 1.0f;
    u32 m_uRate = 70;
};

class qCTkEntityCpntAutoReload : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAutoReload, 0x13C5E83Cu)

public:
    static constexpr u32 kRefillingValueId = 0x1472CC2Cu;
    static constexpr i32 kPostUpdatePriority = 1000;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override { UnregisterPostUpdate(kPostUpdatePriority); }
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    qCTkEntityCpntAbilitiesManager* GetManager() const { return m_pManager; }

private:
    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    f32 m_fStartTimer = 0.0f;
    qCEntityValueListeners m_vRefillingListeners;
};

class qCTkEntityCpntBurstSettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(qCTkEntityCpntBurstSettings, 0x13B9D64Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The ability's resources, then the entity pointer resolved; unloading drops its target first.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    u32 m_uCount = 12;
    f32 m_fOffsetMin = -0.1f;
    f32 m_fOffsetMax = 0.1f;
    qCTGoPtr<qCEntitySettingsGo> m_oEntity{this, 3};
};

class qCTkEntityCpntBurst : public qITkEntityCpntAbility
{
    Q_META_CLASS(qCTkEntityCpntBurst, 0x13B9D6F3u)

public:
    qCTkEntityCpntBurst() = default;
    qCTkEntityCpntBurst(const qCTkEntityCpntBurst& other) : qITkEntityCpntAbility(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override { Trigger(); }
    void Use(f32, const qSTime&) override {}
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // One ring of the settings' entities around the locator.
    void Trigger() override;
    // The facing of entity i of count: x turned about y by i * 2pi / count.
    static qCVec3 RingDirection(u32 i, u32 count, const qCVec3& x, const qCVec3& y);
    qCSpawner& GetSpawner() { return m_oSpawner; }
    u32 GetRingCount() const { return m_uRings; }

private:
    qCSpawner m_oSpawner;
    bool m_bSpawnerAdded = false;
    u32 m_uRings = 0;
};
