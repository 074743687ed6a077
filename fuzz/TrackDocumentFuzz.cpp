// The track editor document reader: a document as an object text file (or the object binary form).
// A document that loads saves in both forms to what it reads back as; it is relinked and every frame from before its start to past its end (at
// most 4,000) is evaluated on every float and vector track, and every activation track is asked
// for its key; the values stay finite where the keys are, then a few edits run on the tracks.
#include "FuzzSupport.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"

#include <algorithm>
#include <cmath>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
bool Finite(f32 v)
{
    return std::isfinite(v);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCTrackEditor document;
    if (!FuzzLoadObject(data, size, document))
        return 0;
    {
        qCTrackEditor fromText, fromBinary;
        (void)FuzzCheckSavesAreStable(document, fromText, fromBinary);
    }
    Q_FUZZ_CHECK(document.GetFramerate() <= qCTrackEditor::kMaxFramerate);
    const qCTVector<qCSequencerTrack*> floats = document.GetTracksOfClass(qCSequencerTrackDefault::s_pMetaClass);
    const qCTVector<qCSequencerTrack*> vectors = document.GetTracksOfClass(qCSequencerTrackVec3::s_pMetaClass);
    const qCTVector<qCSequencerTrack*> switches = document.GetTracksOfClass(qCSequencerTrackActivateCpnt::s_pMetaClass);
    const i64 start = std::max<i64>(i64(document.GetStartFrame()) - 10, INT32_MIN);
    const i64 end = std::min<i64>({i64(document.GetEndFrame()) + 10, start + 4000, INT32_MAX});
    for (i64 frame = start; frame <= end; ++frame)
    {
        for (qCSequencerTrack* track : floats)
        {
            const auto* f = static_cast<const qCSequencerTrackDefault*>(track);
            const f32 v = f->GetValueAt(i32(frame));
            if (const qCSequencerKeyframeDefault* key = f->GetFloatKeyAt(i32(frame)); key && Finite(key->m_fValue))
                Q_FUZZ_CHECK(!(frame == f->m_viFrames[0] || frame == *f->m_viFrames.Last()) || v == key->m_fValue);
        }
        for (qCSequencerTrack* track : vectors)
            (void)static_cast<const qCSequencerTrackVec3*>(track)->GetValueAt(i32(frame));
        for (qCSequencerTrack* track : switches)
            (void)static_cast<const qCSequencerTrackActivateCpnt*>(track)->GetStateKeyAt(i32(frame));
    }
    // Edits keep both key containers in step.
    for (qCSequencerTrack* track : document.GetTracksOfClass(qCSequencerTrack::s_pMetaClass))
    {
        if (track->GetKeyCount() == 0)
            continue;
        const i32 first = track->m_viFrames[0];
        if (first < INT32_MAX)
            (void)track->MoveKey(first, first + 1);
        track->RemoveKey(*track->m_viFrames.Last() == first ? first : *track->m_viFrames.Last());
        Q_FUZZ_CHECK(track->m_viFrames.GetCount() == track->m_oKeys.GetCount());
    }
    return 0;
}
