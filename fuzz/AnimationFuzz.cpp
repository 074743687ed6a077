// The animation reader: an object text file (or the object binary form) holding one qCAnimation
// of class version 1.0 to 1.3 with tracks in plain or quantised (F2A2) storage. An animation that
// loads has one finite, never decreasing time per key; every track samples at any time; it saves
// in both formats and reads back the same, and survives a quantised round trip with its key counts.
#include "FuzzSupport.h"

#include "animation/Animation.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cmath>
#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
bool SaveBinary(qISerializable& root, qCTVector<u8>& out)
{
    return SaveObjectToBinaryBuffer(&root, out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCAnimation animation;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            &animation, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &animation);
    }
    if (!loaded)
        return 0;
    for (const qCAnimationTrack& track : animation.m_vTracks)
    {
        Q_FUZZ_CHECK(track.m_vTimes.GetCount() == track.m_vKeys.GetCount());
        for (u32 i = 0; i < track.m_vTimes.GetCount(); ++i)
            Q_FUZZ_CHECK(std::isfinite(track.m_vTimes[i]) && (i == 0 || track.m_vTimes[i] >= track.m_vTimes[i - 1]));
        qSBoneTransform out;
        for (f32 t : {-1.0f, 0.0f, 0.37f, 1.0f, track.GetLastKeyTime(), 1e30f})
            for (bool loop : {false, true})
                Q_FUZZ_CHECK(track.Sample(t, out, loop) == (track.GetKeyCount() != 0));
    }
    animation.SetStorageMode(qCAnimationTrack::kStoragePlain);
    qCAnimation fromText;
    qCAnimation fromBinary;
    FuzzCheckSavesAreStable(animation, fromText, fromBinary);

    animation.SetStorageMode(qCAnimationTrack::kStorageF2A2);
    qCTVector<u8> bytes;
    Q_FUZZ_CHECK(SaveBinary(animation, bytes));
    qCAnimation quantised;
    Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(bytes, &quantised));
    Q_FUZZ_CHECK(quantised.GetTrackCount() == animation.GetTrackCount());
    for (u32 i = 0; i < quantised.GetTrackCount() && i < animation.GetTrackCount(); ++i)
        Q_FUZZ_CHECK(quantised.GetTrack(i).GetKeyCount() == animation.GetTrack(i).GetKeyCount());
    return 0;
}
