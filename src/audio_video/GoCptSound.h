// The sound component: one sound description, loaded while the component is in a scene, played
// for its owner in 2D or at a position on the owner's instances.
#pragma once

#include "audio_video/audio/SoundDesc.h"
#include "game_objects/GoComponent.h"

class qCGoCptSound : public qCGoComponent
{
    Q_META_CLASS(qCGoCptSound, 0x003AA0B2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    // The component part, then the description (stored field by field up to version 8).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    static void _RegisterMembers(qIMetaClass* meta);

    // A negative duration becomes 0.
    void SetGaspDuration(float seconds) { m_oSound.m_fGaspDuration = seconds < 0.0f ? 0.0f : seconds; }
    float GetMaxDistance() const { return m_oSound.m_fMaxDistance; }
    // At the scene's time (0 outside a scene).
    void Play2d(i32 loopCount, qSSoundInstance* instance);
    void Play3d(const qCVec3& position, i32 loopCount, qSSound3dInstance* instance);

    qCSoundDesc m_oSound;

private:
    float SceneTime() const;
    bool SerializeInline(qISerializer& s, u32 version);
};
