// Arena encounters: a list of waves, each made of enemy types that spawn enemies of one kind at a
// set of spawn points, a first batch after a delay and further batches at an interval. A wave ends
// when all its enemies were spawned and every one is gone (hit points at zero or left the scene);
// after the last wave a follow-up component is activated. The HUD's wave counter follows the
// running wave, and hint markers appear above the remaining enemies when none was beaten a while.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySettings.h"
#include "entity/Spawner.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"

#include <memory>
#include <vector>

class qCEntity;
class qCEntityCpntConstantValue;
class qCEntityCpntEntitySpawner;
class qCEntityCpntHitPoint;
class qCTkEntityCpntEnemyWave;

class qCTkWaveEnemyTypeSettings : public qISerializable
{
    Q_META_CLASS(qCTkWaveEnemyTypeSettings, 0x117E03ACu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkWaveEnemyTypeSettings() = default;
    qCTkWaveEnemyTypeSettings(const qCTkWaveEnemyTypeSettings&) = delete;
    qCTkWaveEnemyTypeSettings& operator=(const qCTkWaveEnemyTypeSettings&) = delete;

    // Older data holds the count as a plain number right after the entity kind.
    bool Serialize(qISerializer& s) override;
    // The pointers and the count picker answer to owner, keeping their paths.
    void Link(qIEntityCpntSettings* owner);

    qCTGoPtrImpl<qCEntitySettingsGo> m_oEntitySettingsGo;
    qCTGoPtrList<qCGameObject> m_oSpawnPoints;
    f32 m_fSpawnInterval = 1.0f;
    bool m_bUseSecondaryPoints = false;
    qCTGoPtrList<qCGameObject> m_oSecondaryPoints;
    bool m_bSpareFlag = false;
    f32 m_fFirstSpawnDelay = 1.0f;
    qCEntityCpntValuePicker m_iCountValuePicker{nullptr, qCEntityValueUnion(i32(0)), false};
    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
};

class qCTkWaveSettings : public qISerializable
{
    Q_META_CLASS(qCTkWaveSettings, 0x150F465Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkWaveSettings() = default;
    qCTkWaveSettings(const qCTkWaveSettings&) = delete;
    qCTkWaveSettings& operator=(const qCTkWaveSettings&) = delete;
    ~qCTkWaveSettings() override;

    bool Serialize(qISerializer& s) override;
    void Link(qIEntityCpntSettings* owner);

    qCTVector<qCTkWaveEnemyTypeSettings*> m_vpEnemyTypes;
    qCEntityCpntPicker m_oWaveDoneCpntPicker;
    u32 m_uMaxHintMarkers = 5;
    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
};

class qCTkEntityCpntEnemyWaveSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntEnemyWaveSettings, 0x117DB01Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntEnemyWaveSettings() = default;
    qCTkEntityCpntEnemyWaveSettings(const qCTkEntityCpntEnemyWaveSettings&) = delete;
    qCTkEntityCpntEnemyWaveSettings& operator=(const qCTkEntityCpntEnemyWaveSettings&) = delete;
    ~qCTkEntityCpntEnemyWaveSettings() override;

    // Data before minor 2 starts with a list that is read and dropped (it loads without waves).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 1000; }

    // Takes the wave, linked to these settings.
    void AddWave(qCTkWaveSettings* wave);
    void LinkAll();

    qCEntityCpntPicker m_oAllWavesDoneCpntPicker{this};
    qCTVector<qCTkWaveSettings*> m_vpWaves;
};

// The runtime of one enemy type of a wave.
struct qCTkWaveEnemyType
{
    Q_META_CLASS(qCTkWaveEnemyType, 0x117E03ABu)

public:
    qCTkWaveEnemyType() = default;
    qCTkWaveEnemyType(const qCTkWaveEnemyType&) = delete;
    qCTkWaveEnemyType& operator=(const qCTkWaveEnemyType&) = delete;
    virtual ~qCTkWaveEnemyType() = default;

    const qCTkWaveEnemyTypeSettings* m_pSettings = nullptr;
    f32 m_fTimer = 0.0f;
    i32 m_iSpawned = 0;
    i32 m_iSecondaryIndex = 0;
    qCEntityCpntValuePickerRt m_oCount;

    i32 GetCount() const { return m_oCount.GetValue().GetInt(); }
};

// The runtime of one wave.
class qCTkWave
{
    Q_META_CLASS(qCTkWave, 0x150F465Cu)

public:
    qCTkWave() = default;
    qCTkWave(const qCTkWave&) = delete;
    qCTkWave& operator=(const qCTkWave&) = delete;
    virtual ~qCTkWave();

    void Reset();
    void Update(f32 dt);
    // The enemy is gone: hit points at zero or out of the scene (once either way).
    void _OnEnemyDepleted(qCEntityCpntHitPoint* hitPoint);
    void _OnEnemyLeft(qCEntity* entity);
    // Stops listening to every enemy still alive.
    void ForgetAll();

    qCSpawner m_oSpawner;
    std::vector<std::unique_ptr<qCTkWaveEnemyType>> m_vEnemyTypes;
    qCTVector<qCEntity*> m_vpAlive;
    bool m_bAllSpawned = false;
    bool m_bFinished = false;
    i32 m_iTotal = 0;
    i32 m_iGone = 0;
    qIEntityCpnt* m_pWaveDoneCpnt = nullptr;
    qCTVector<qCEntity*> m_vpMarkers;
    f32 m_fHintTimer = 30.0f;
    bool m_bHintsShown = false;
    u32 m_uMaxHintMarkers = 5;
    qCTkEntityCpntEnemyWave* m_pOwner = nullptr;

private:
    void SpawnEnemy(qCEntitySettingsGo& kind, qCGameObject& at);
    void Forget(qCEntity* entity);
    void Gone(qCEntity* entity);
    void End();
    void StartHints();
    void UpdateHints();
    void StopHints();
};

class qCTkEntityCpntEnemyWave : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntEnemyWave, 0x117DB01Au)

public:
    static constexpr i32 kPreUpdatePriority = 1000;

    qCTkEntityCpntEnemyWave() = default;
    // A copy runs no wave.
    qCTkEntityCpntEnemyWave(const qCTkEntityCpntEnemyWave& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntEnemyWave() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Hands the call to every object each wave's spawner has spawned.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    qCEntityCpntEntitySpawner* GetHintSpawner() const { return m_pHintSpawner; }
    // The Float of the "Hint Timer Spawn" constant; negative without one (no hints then).
    f32 GetHintDelay() const;
    i32 GetCurrent() const { return m_iCurrent; }
    u32 GetWaveCount() const { return u32(m_vWaves.size()); }
    qCTkWave& GetWave(u32 index) { return *m_vWaves[index]; }

    // The running wave ended: the next one, or the follow-up after the last.
    void _NextWave();
    // Both counters of the HUD's wave counter.
    void _ShowWaveCounter();
    void _ShowEnemyCount(i32 gone, i32 total);

private:
    const qCTkEntityCpntEnemyWaveSettings* GetWaveSettings() const
    {
        return static_cast<const qCTkEntityCpntEnemyWaveSettings*>(m_pSettings);
    }
    void ClearWaves();

    i32 m_iCurrent = 0;
    std::vector<std::unique_ptr<qCTkWave>> m_vWaves;
    qCEntityCpntEntitySpawner* m_pHintSpawner = nullptr;
    qCEntityCpntConstantValue* m_pHintTimerValue = nullptr;
    qIEntityCpnt* m_pAllWavesDoneCpnt = nullptr;
    bool m_bOnPreUpdate = false;
};
