// The elements of a scripted dialog: each names the entity components taking part (its actors);
// a line shows a localised sentence and plays a voice, an interlude waits, an animated line also
// carries the animations of its characters. The dialog core walks them; these classes hold the
// data, their stored form and their resources.
#pragma once

#include "animation/DialogAnimated.h"
#include "audio_video/fmod/DrivenEvent.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/containers/Vector.h"
#include "resources/LocalSentence.h"

class qIDialogBase : public qISerializable
{
    Q_META_CLASS(qIDialogBase, 0x14064283u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The actors: none in 1.0 data, one in 1.1, a vector from 1.2.
    bool Serialize(qISerializer& s) override;
    // Every actor picker resolves through owner.
    virtual void LoadResources(qIEntityCpntSettings* owner);
    virtual void UnloadResources() {}
    virtual void OnReserved() {}
    // Seconds the element lasts by itself.
    virtual f32 GetDuration() const = 0;

    qCTVector<qCEntityCpntPicker> m_vActorPickers;
};

class qCDialogLine : public qIDialogBase
{
    Q_META_CLASS(qCDialogLine, 0x14064298u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCDialogLine() = default;
    qCDialogLine(const qCDialogLine&) = delete;
    qCDialogLine& operator=(const qCDialogLine&) = delete;

    // The actors, then from 1.1 the text and the voice, from 1.2 the least duration.
    bool Serialize(qISerializer& s) override;
    // The text and the voice event.
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    // The voice's length; 0 without a voice.
    f32 GetDuration() const override;
    bool HasVoice() const { return !m_oVoiceEvent.GetDescription().IsNull(); }

    qCLocalSentence m_lsText;
    qCFModDataDrivenEvent m_oVoiceEvent;
    // Before it, the player's "next" does not end the line.
    f32 m_fMinDuration = 0.0f;
};

class qCDialogInterlude : public qIDialogBase
{
    Q_META_CLASS(qCDialogInterlude, 0x140642A2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCDialogInterlude() = default;
    explicit qCDialogInterlude(f32 duration) : m_fDuration(duration) {}

    // The actors, then from 1.1 the duration.
    bool Serialize(qISerializer& s) override;
    f32 GetDuration() const override { return m_fDuration; }

    f32 m_fDuration = 1.0f;
};

class qCDialogAnimated : public qCDialogLine
{
    Q_META_CLASS(qCDialogAnimated, 0x147500B1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCDialogAnimated() = default;
    ~qCDialogAnimated() override;

    // The line, the further characters, then from 1.1 the main character.
    bool Serialize(qISerializer& s) override;
    // The further character of exactly that name; null when none.
    qCDialogAnimatedCharacter* FindCharacter(const qCTStringRef<>& name) const;

    qCDialogAnimatedCharacter m_oCharacter;
    qCTVector<qCDialogAnimatedCharacter*> m_vpCharacters; // owned
};
