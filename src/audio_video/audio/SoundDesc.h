// A sound description: the value that level data, effects, blocs and styles store to say "this
// sound, played like this": the sound file, volume, 3D distances, pitch with a random variation,
// fades, 2D or 3D, looping, and the shortest time between two plays (the gasp duration). It loads
// its sound through the sound library and starts it on an instance owned by the caller, or on a
// temporary one that leaves the sound to play to its end.
#pragma once

#include "audio_video/audio/SoundInstance.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

class qCSoundDesc : public qISerializable
{
    Q_META_CLASS(qCSoundDesc, 0x090E7B29u)

public:
    qCSoundDesc() = default;
    qCSoundDesc(const qCSoundDesc& other) : qISerializable() { *this = other; }
    // Every field; the sound is held again only after LoadSound.
    qCSoundDesc& operator=(const qCSoundDesc& other);
    ~qCSoundDesc() override = default;

    // Sound reference, six floats, fades, 2D and loop; every version reads the same fields.
    bool Serialize(qISerializer& s) override;
    // "Sound component" without a file; else the file name with " (2D)" or " (3D)".
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Holds the sound with the library's default flags, 2D and loop bits from the description.
    void LoadSound();
    // The resolved sound released; nothing without one.
    void ReleaseSound();
    // A reference that is not empty resolved with the 2D and loop flags in the load flags.
    void ResolveSound();
    // Store the flag; a loaded sound is loaded again when the value changes.
    void SetLoop(bool loop) { SetLoadFlag(m_bLoop, loop); }
    void Set2D(bool twoD) { SetLoadFlag(m_b2d, twoD); }
    // time: the caller's clock in seconds (0 for callers without one). A play that comes sooner
    // than the gasp duration after the last one, or of a sound not loaded, does nothing.
    void Play2d(float time, i32 loopCount, float volumeScale, qSSoundInstance* instance);
    void Play2d(float time, i32 loopCount, qSSoundInstance* instance) { Play2d(time, loopCount, 1.0f, instance); }
    void Play3d(const qCVec3& position, float time, i32 loopCount, qSSound3dInstance* instance);
    bool Is2d() const { return m_b2d; }
    bool IsLooping() const { return m_bLoop; }
    qCSound* GetSound() const { return m_rSound.Get(); }

    // The pitch generator shared by every description.
    static u32& PitchState();

    qCTResourceRef<qCSound> m_rSound;
    float m_fGaspDuration = 0.25f;
    float m_fVolume = 0.5f;
    float m_fMinDistance = 25.0f;
    float m_fMaxDistance = 100.0f;
    float m_fPitch = 1.0f;
    float m_fPitchVariation = 0.0f;
    qSSoundFades m_oFades;
    bool m_b2d = false;
    bool m_bLoop = false;
    float m_fLastPlayTime = 0.0f;

private:
    // The play gate: true when the play goes ahead (the last play time is then t).
    bool Accept(float t);
    void SetLoadFlag(bool& flag, bool value);
    float NextPitchFactor();
};
