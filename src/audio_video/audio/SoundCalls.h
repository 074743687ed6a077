// Plain sounds and positioned messages from game-call signals: "Play sound" plays its description
// at the signal's position (or in 2D); "Spatialized Event" sends a message to every receiver of the
// scene within a radius, and each receiver that accepts it fires its own signal at the event's place.
#pragma once

#include "audio_video/audio/SoundDesc.h"
#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"

class qCSoundCall : public qIGameCall
{
    Q_META_CLASS(qCSoundCall, 0x0C54D0ECu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCSoundCall() = default;
    qCSoundCall(const qCSoundCall&) = delete;
    qCSoundCall& operator=(const qCSoundCall&) = delete;

    // The call part, then the description.
    bool Serialize(qISerializer& s) override;
    // The description's label.
    void GetClassLabel(qCTString<qChar>& out) const override { m_oSoundDesc.GetClassLabel(out); }
    // Plays in 2D, or in 3D at the running signal's position; a play the description refuses
    // leaves the previous sound playing.
    void Call() override;
    void OnEnterScene() override { m_oSoundDesc.LoadSound(); }
    // Both sounds stop; the sound is let go until the next start.
    void OnExitScene() override;

    const qSSoundInstance& Get2dInstance() const { return m_o2dSound; }
    const qSSound3dInstance& Get3dInstance() const { return m_o3dSound; }

    qCSoundDesc m_oSoundDesc;

private:
    qSSound3dInstance m_o3dSound;
    qSSoundInstance m_o2dSound;
};

class qCSpatiatializedEventGameCall : public qIGameCall
{
    Q_META_CLASS(qCSpatiatializedEventGameCall, 0x0C0F022Cu)

public:
    qCSpatiatializedEventGameCall() = default;
    qCSpatiatializedEventGameCall(const qCSpatiatializedEventGameCall&) = delete;
    qCSpatiatializedEventGameCall& operator=(const qCSpatiatializedEventGameCall&) = delete;

    // The call part, the message, the radius, the forced-position pointer.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sMessage; }
    // Every receiver of the signal's scene (of exactly the receiver class) is offered the event.
    void Call() override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sMessage;
    f32 m_fRadius = 1.0f;
    qCTGoPtrImpl<qCGameObject> m_pForcePosition{this, 3};
};

class qCSpatiatializedEventReceiverGo : public qCGameObject
{
    Q_META_CLASS(qCSpatiatializedEventReceiverGo, 0x0C0F03E5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The object part, the filter, the signal, the position, the radius.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }

    // Fires the signal at position when the receiver lies within radius of it (each axis, then the
    // distance) and the message passes the filter; false when rejected.
    bool Receive(const qCVec3& position, f32 radius, const qCTString<qChar>& message);

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sMessageFilter;
    qCGameCallSignal m_oSignal{this};
    // Only saved and drawn: the event's radius decides.
    f32 m_fRadius = 1.0f;

private:
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
};
