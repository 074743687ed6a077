// The music component: names a music resource and the volume it plays at. The sound module that
// resolves and streams music is not part of the engine yet, so no music is ever held: plays and
// stops do nothing, as they do for a component whose music did not load.
#pragma once

#include "game_objects/GoComponent.h"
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
    static void _RegisterMembers(qIMetaClass* meta);

    const qCResourceRef& UIGetMusicRef() const { return m_rMusic; }
    // In a scene the component leaves it and enters again, so the new music is taken at once.
    void UISetMusicRef(const qCResourceRef& music);

    // Nothing without a held music.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_bPlaying; }

    qCResourceRef m_rMusic;
    f32 m_fVolumeMultiplier = 0.5f;

private:
    bool m_bPlaying = false;
};
