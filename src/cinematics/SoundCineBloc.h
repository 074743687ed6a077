// The sound bloc: a sound description plays when the bloc starts (2D, or at the cinematic's
// position) and stops with the bloc; a looping one plays until then.
#pragma once

#include "audio_video/audio/SoundDesc.h"
#include "audio_video/audio/SoundInstance.h"
#include "game_framework/CineBloc.h"

class qCCineBlocSound : public qICineBloc
{
    Q_META_CLASS(qCCineBlocSound, 0x01391EF2u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCCineBlocSound() = default;
    qCCineBlocSound(const qCCineBlocSound&) = delete;
    qCCineBlocSound& operator=(const qCCineBlocSound&) = delete;

    // The bloc; before 1.2 a sound folder and file that replace the description's sound; the
    // duration; from 1.2 the description.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { m_oDesc.GetClassLabel(out); }
    // Its own span, which stretching leaves alone.
    f32 GetDuration() const override { return m_fDuration; }
    void Activate() override;
    void OnStart(const qSTime& time) override;
    // Both instances stop; the description may play again at once.
    void OnStop(const qSTime& time) override;

    const qSSoundInstance& Get2dInstance() const { return m_o2dInstance; }
    const qSSound3dInstance& Get3dInstance() const { return m_o3dInstance; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCSoundDesc m_oDesc;
    f32 m_fDuration = 5.0f;

private:
    qSSoundInstance m_o2dInstance;
    qSSound3dInstance m_o3dInstance;
};
