// The bases of particle effectors: a settings class that effect files store and the runtime made
// from it, which edits the particles of its effect's tank once per effect update.
#pragma once

#include "meta/Serializable.h"

class qCGameScene;
class qCParticleTank;
class qIMetaClass;
struct qSTime;

// What an effect hands its effectors on each update.
struct qSParticleUpdateContext
{
    qCGameScene* m_pScene = nullptr;  // the scene the effect plays in
    qCParticleTank* m_pTank = nullptr; // the effect's particles
    void* m_pUser = nullptr;
};

class qI3dParticleEffectorSetting : public qISerializable
{
    Q_META_CLASS(qI3dParticleEffectorSetting, 0x04BC30AAu)

public:
    // The active flag alone, unnamed.
    bool Serialize(qISerializer& s) override;
    // The class of the runtime these settings make.
    virtual const qIMetaClass* GetRuntimeMetaClass() const = 0;

    bool GetActive() const { return m_bActive; }
    void UiSetActive(bool active) { m_bActive = active; }

    bool m_bActive = true;
};

class qI3dParticleEffector
{
    Q_META_CLASS(qI3dParticleEffector, 0x001DA1D4u)

public:
    virtual ~qI3dParticleEffector() = default;

    // A pointer that differs from the held one is stored, then OnSettingsSet or OnSettingsCleared.
    void SetSettings(qI3dParticleEffectorSetting* settings);
    qI3dParticleEffectorSetting* GetSettings() const { return m_pSettings; }
    // Takes the settings' active flag.
    virtual void OnSettingsSet();
    virtual void OnSettingsCleared() {}
    virtual void Update(const qSParticleUpdateContext& context, const qSTime& time) = 0;

    bool m_bEnabled = true;

protected:
    qI3dParticleEffectorSetting* m_pSettings = nullptr;
};
