// Level props that act on the game around them: the soft checkpoint records a respawn point in
// the game scene each time it activates (a dummy's transform, else its entity's); the vibration
// shakes the player's pad while active or for a pulse, its strength following an entity value.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_objects/DummyGo.h"
#include "meta/GoPtr.h"

class qCTkInputSceneContext;
struct qSTkVibrationRequest;

class qCTkEntityCpntSoftCheckpointSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSoftCheckpointSettings, 0x7F140108u)

public:
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;

    qCTGoPtr<qCDummyGo> m_oRespawnPoint{this, 3};
};

class qCTkEntityCpntSoftCheckpoint : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSoftCheckpoint, 0x7F140109u)

public:
    qCTkEntityCpntSoftCheckpoint() = default;
    qCTkEntityCpntSoftCheckpoint(const qCTkEntityCpntSoftCheckpoint& other) : qIEntityCpnt(other) {}

    // Overwrites the scene's record: the last activated soft checkpoint wins.
    void OnActivate() override;
    // A line 100 m up from the respawn point and an arrow along its forward axis.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

private:
    void GetRespawnPoint(qCVec3& position, qCQuaternion& rotation) const;
};

class qCTkEntityCpntVibrationSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntVibrationSettings, 0x7F14010Au)

public:
    static constexpr u16 kVersionMinor = 3;
    // Files whose settings base is this old have no one-shot flag: they pulse.
    static constexpr u32 kLastOneShotBaseMinor = 5;

    qCTkEntityCpntVibrationSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Low byte: 0 the first motor, 1 the second, other both.
    i32 m_iMotorSelector = 0;
    // The input context's pad assignment, 0 or 1.
    i32 m_iPad = 0;
    qCEntityCpntValuePicker m_oIntensity;
    qCEntityCpntValuePicker m_oDuration;
};

class qCTkEntityCpntVibration : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntVibration, 0x7F14010Bu)

public:
    qCTkEntityCpntVibration() = default;
    qCTkEntityCpntVibration(const qCTkEntityCpntVibration& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntVibration() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    // With the one-shot flag a timed pulse, else a vibration until deactivation.
    void OnActivate() override;
    void OnDeactivate() override;

    void OnIntensityChanged(const qCEntityValueUnion& value);
    // The running vibration; null once it ended.
    qSTkVibrationRequest* GetRequest() const;

private:
    void Stop();

    qCTkInputSceneContext* m_pInput = nullptr;
    // The request's serial: the context deletes requests that end.
    u32 m_uRequest = 0;
    qCEntityCpntValuePickerRt m_oIntensity;
    qCEntityCpntValuePickerRt m_oDuration;
};
