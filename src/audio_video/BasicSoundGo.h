// Placed plain sounds and music: a sound object playing its component's sound once or looping at
// its position (or in 2D), and a music object starting its component's music with the game. Both
// keep their transform as plain fields, with no parent transform applied.
#pragma once

#include "audio_video/GoCptMusic.h"
#include "audio_video/GoCptSound.h"
#include "game_objects/GameObject.h"

// The eight transform accessors over one position and one rotation.
class qCPlainTransformGo : public qCGameObject
{
public:
    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override { m_qRotation = rotation; }
    qCVec3 GetWorldPosition() const override { return m_v3Position; }
    void SetWorldPosition(const qCVec3& position) override { m_v3Position = position; }
    qCQuaternion GetWorldRotation() const override { return m_qRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_qRotation = rotation; }

protected:
    // Three floats, then the rotation.
    bool SerializeTransform(qISerializer& s);

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
};

class qCBasicSoundGo : public qCPlainTransformGo
{
    Q_META_CLASS(qCBasicSoundGo, 0x0299A087u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCBasicSoundGo();
    ~qCBasicSoundGo() override;

    // The object part, the component, the transform (from 1), the two play flags (from 2).
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The class icon at the position unless the third request is set; the distance spheres of a
    // 3D sound on the first or second request, with the caller's draw parameters.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // Each play first stops the previous one; the position is taken once.
    void Sc_Play() { Play(0); }
    void Sc_PlayLoop() { Play(-1); }
    void Sc_Stop();
    void Sc_SetGaspDuration(float duration) { m_oSound.SetGaspDuration(duration); }
    float Sc_GetGaspDuration() const { return m_oSound.m_oSound.m_fGaspDuration; }

    qCGoCptSound m_oSound;
    bool m_bPlayOnStart = false;
    bool m_bPlayOnStartLoops = false;
    qSSoundInstance m_o2dInstance;
    qSSound3dInstance m_o3dInstance;

private:
    void Play(i32 loopCount);
};

class qCBasicMusicGo : public qCPlainTransformGo
{
    Q_META_CLASS(qCBasicMusicGo, 0x0299A320u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCBasicMusicGo();
    ~qCBasicMusicGo() override;

    // The object part, the component, the play flag, the transform (from 1).
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;
    static void _RegisterMembers(qIMetaClass* meta);

    void Sc_Play() { m_oMusic.Play(); }
    void Sc_Stop() { m_oMusic.Stop(); }

    qCGoCptMusic m_oMusic;
    bool m_bPlayOnStart = true;
};
