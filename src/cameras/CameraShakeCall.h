// A game call that shakes the scene's camera with its own noise modifier from the moment it fires
// until its signal stops (or the call goes).
#pragma once

#include "cameras/CameraModifier.h"
#include "game_framework/GameCall.h"

class qCCameraSceneContext;

class qCCameraShakeCall : public qIGameCall
{
    Q_META_CLASS(qCCameraShakeCall, 131451729u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCCameraShakeCall() = default;
    qCCameraShakeCall(const qCCameraShakeCall& other)
        : qIGameCall(other), m_pCameraContext(other.m_pCameraContext), m_oNoise(other.m_oNoise),
          m_fReserved(other.m_fReserved)
    {
    }
    qCCameraShakeCall& operator=(const qCCameraShakeCall&) = delete;
    // Leaves no pointer to its modifier in the context's tree.
    ~qCCameraShakeCall() override;

    bool Serialize(qISerializer& s) override;
    // Binds the scene's camera context (the previous one stays when the scene has none).
    void OnEnterScene() override;
    // Hangs the shake under the context's root once.
    void Call() override;
    // Takes the shake off and unbinds.
    void OnExitScene() override;

    qCCameraSceneContext* m_pCameraContext = nullptr;
    qCNoiseCameraModifier m_oNoise;
    f32 m_fReserved = 1.0f; // stored, unused

private:
    void DetachNoise();
};
