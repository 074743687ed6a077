// The music component: names a music resource and the volume it plays at. The music is held while
// the component is in a scene; plays and stops do nothing without it.
#pragma once

#include "game_objects/GoComponent.h"
#include "audio_video/audio/SoundInstance.h"
#include "resources/ResourceRef.h"

class qCGoCptMusic : public qCGoComponent
{
    Q_META_CLASS(qCGoCptMusic, 0x02159448u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCGoCptMusic() = default;

    // The component's part, the music reference, the volume multiplier.
    bool Serialize(qISerializer& s) override;
    // Holds the music named, when one is.
    void OnEnterScene() override;
    void OnExitScene() override;
    static void _RegisterMembers(qIMetaClass* meta);

    const qCResourceRef& UIGetMusicRef() const { return m_rMusic; }
    // Leaves the scene and enters it again, in a scene or not, so the new music is taken at once.
    void UISetMusicRef(const qCResourceRef& music);

    // Nothing without a held music. The stream starts at the music's last volume and takes the
    // multiplier right after.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_rMusic.Get() && m_rMusic.Get()->m_bPlaying; }

    qCTResourceRef<qCMusic> m_rMusic;
    f32 m_fVolumeMultiplier = 0.5f;
};
