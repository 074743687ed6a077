/*
 * Turns a sound's stored settings into plays. The sound is resolved with load flags built from the
 * 2D and loop settings, so changing either on a loaded sound means loading it again. Each play
 * first asks Accept, which checks that the sound is usable and that enough time has passed, then
 * stops, sets up and starts an instance with a randomly varied pitch.
 */
#include "audio_video/audio/SoundDesc.h"

#include "audio_video/audio/AudioModule.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <optional>

namespace
{
void FillSoundDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Sound component"_qs);
    metaClass->SetVersion(1, 8);
}
} // namespace

Q_META_CLASS_REGISTER(qCSoundDesc, qISerializable, MetaClassOption_NoCopy, &FillSoundDesc)

qCSoundDesc& qCSoundDesc::operator=(const qCSoundDesc& other)
{
    if (this == &other)
        return *this;
    m_rSound = other.m_rSound;
    m_fGaspDuration = other.m_fGaspDuration;
    m_fVolume = other.m_fVolume;
    m_fMinDistance = other.m_fMinDistance;
    m_fMaxDistance = other.m_fMaxDistance;
    m_fPitch = other.m_fPitch;
    m_fPitchVariation = other.m_fPitchVariation;
    m_oFades = other.m_oFades;
    m_b2d = other.m_b2d;
    m_bLoop = other.m_bLoop;
    // The copy takes over the last play time too, so it starts inside the same waiting period.
    m_fLastPlayTime = other.m_fLastPlayTime;
    return *this;
}

u32& qCSoundDesc::PitchState()
{
    // One generator state serves all descriptions, so each play moves the sequence on for the
    // others.
    static u32 state = 1;
    return state;
}

bool qCSoundDesc::Serialize(qISerializer& s)
{
    // The field order is the stored format. The last play time is left out, being valid only for
    // the running scene.
    return m_rSound.Serialize(s) && s.SerializeFloat(m_fGaspDuration, "GaspDuration") &&
           s.SerializeFloat(m_fVolume, "Volume") && s.SerializeFloat(m_fMinDistance, "MinDistance") &&
           s.SerializeFloat(m_fMaxDistance, "MaxDistance") && s.SerializeFloat(m_fPitch, "Pitch") &&
           s.SerializeFloat(m_fPitchVariation, "PitchVariation") && m_oFades.Serialize(s) &&
           s.SerializeBool(m_b2d, "2D") && s.SerializeBool(m_bLoop, "Loop");
}

void qCSoundDesc::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_rSound.IsEmpty())
    {
        qISerializable::GetClassLabel(out);
        return;
    }
    // The file name with its folders.
    out.Assign(m_rSound.GetName());
    out.Append(m_b2d ? " (2D)"_qs : " (3D)"_qs);
}

void qCSoundDesc::LoadSound()
{
    // Scene time may start again from 0, so the previous play time is forgotten.
    m_fLastPlayTime = 0.0f;
    ResolveSound();
}

void qCSoundDesc::ReleaseSound()
{
    if (m_rSound.Get())
        m_rSound.Release();
}

void qCSoundDesc::ResolveSound()
{
    if (m_rSound.IsEmpty())
        return;
    const qILibrary& library = GetSoundLibrary();
    u32 flags = *library.GetDefaultFlags();
    // Each bit is set or cleared explicitly, so the description's choice wins over the library's
    // default.
    flags = m_b2d ? (flags | SoundLoad_2d) : (flags & ~u32(SoundLoad_2d));
    flags = m_bLoop ? (flags | SoundLoad_Loop) : (flags & ~u32(SoundLoad_Loop));
    m_rSound.Resolve(&flags);
}

void qCSoundDesc::SetLoadFlag(bool& flag, bool value)
{
    const qCSound* sound = m_rSound.Get();
    // With no usable sound loaded, storing the value is enough: the next ResolveSound builds its
    // flags from it.
    if (!sound || !sound->IsLoaded() || sound->IsMissing())
    {
        flag = value;
        return;
    }
    if (flag == value)
        return;
    // The old load is released before the flag changes, and the flag must be stored before
    // ResolveSound reads it.
    ReleaseSound();
    flag = value;
    ResolveSound();
}

bool qCSoundDesc::Accept(float t)
{
    const qCSound* sound = m_rSound.Get();
    if (!sound || !sound->IsLoaded() || sound->IsMissing() || sound == GetSoundLibrary().GetCurrentDefaultResource())
        return false;
    const float last = m_fLastPlayTime;
    // With a gasp duration of 0.5 s and a last play at 10 s, 10.3 s is refused and 10.5 s
    // accepted. A last time later than t means the clock went back, so the play is allowed; the
    // first test admits a play at time 0.
    const bool accepted = (t == 0.0f && last == 0.0f) || t - last >= m_fGaspDuration || last > t;
    // Refused plays leave the time alone, so repeated attempts do not prolong the wait.
    if (accepted)
        m_fLastPlayTime = t;
    return accepted;
}

float qCSoundDesc::NextPitchFactor()
{
    u32& state = PitchState();
    // The unsigned product wraps on overflow, which the generator relies on.
    state = state * 214013u + 2531011u;
    // Fifteen bits are scaled to the range 0 to about 1. From state 1 they give 41, so r is about
    // 0.00125; pitch 1 with variation 0.1 then yields about 0.90025.
    const float r = float((state >> 16) & 0x7FFFu) * 3.0518509e-05f;
    const float low = m_fPitch - m_fPitchVariation, high = m_fPitch + m_fPitchVariation;
    return r * (high - low) + low;
}

void qCSoundDesc::Play2d(float time, i32 loopCount, float volumeScale, qSSoundInstance* instance)
{
    // Tested before the instance is touched, so a refused play leaves its current sound running.
    if (!Accept(time))
        return;
    // A temporary instance only for a fire-and-forget play: its end detaches it from the module,
    // while the sound plays on to its end.
    std::optional<qSSoundInstance> temporary;
    qSSoundInstance& target = instance ? *instance : temporary.emplace();
    // A reused instance must end its old sound before Setup replaces the settings.
    target.Stop();
    target.Setup(m_rSound.Get(), volumeScale * m_fVolume);
    target.m_fPitchFactor = NextPitchFactor();
    target.m_iLoopCount = loopCount;
    target.Play();
}

void qCSoundDesc::Play3d(const qCVec3& position, float time, i32 loopCount, qSSound3dInstance* instance)
{
    if (!Accept(time))
        return;
    // As in Play2d, a caller without an instance gets one that lives only for this call.
    std::optional<qSSound3dInstance> temporary;
    qSSound3dInstance& target = instance ? *instance : temporary.emplace();
    target.Stop();
    target.Setup(m_rSound.Get(), m_fVolume, m_fMinDistance, m_fMaxDistance, position);
    // Fades, pitch and loop count are set before Play, so they are in place when the sound starts.
    target.SetFades(m_oFades);
    target.m_fPitchFactor = NextPitchFactor();
    target.m_iLoopCount = loopCount;
    target.Play();
}
