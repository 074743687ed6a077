/*
 * Runs the editable track document: it keeps a tree of sequencer tracks, advances a time cursor
 * over it and rebuilds float curves when tracks or the frame range change. Loading replaces the
 * root tracks and a later post-load pass links them back to the document. Cursor moves made by
 * playback, stepping or jumping end in the time listeners. A changed track reports through a
 * static handler that lists it by bare pointer, so deleting one track purges it from that list
 * first. The window side is reached through a table of function pointers, each tested before use
 * because the table starts out null.
 */
#include "cinematics/TrackEditor.h"

#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

namespace
{
// Depth first, a parent before its children, appending to whatever out already holds. A matching
// track does not end the descent, so its matching sub-tracks are collected too.
void CollectTracks(const qCTVector<qCSequencerTrack*>& tracks, const qIMetaClass* kind,
                   qCTVector<qCSequencerTrack*>& out)
{
    for (qCSequencerTrack* track : tracks)
    {
        if (track->GetMetaClass()->IsKindOf(kind))
            out.Append(track);
        CollectTracks(track->m_vpChildren, kind, out);
    }
}

// Only unlinks the track; freeing it is left to the caller. Its own sub-tracks stay attached to
// it, so the whole branch leaves the tree together.
bool RemoveFromTree(qCTVector<qCSequencerTrack*>& tracks, qCSequencerTrack* track)
{
    // This level is tried in full before any child list is searched.
    if (tracks.Remove(track))
        return true;
    for (qCSequencerTrack* parent : tracks)
        if (RemoveFromTree(parent->m_vpChildren, track))
            return true;
    return false;
}
} // namespace

// The document owns its tracks by pointer: a member-wise copy would free them twice.
Q_META_CLASS_REGISTER(qCTrackEditor, qISerializable, MetaClassOption_NoCopy, &qCTrackEditor::_RegisterMembers)

void qCTrackEditor::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCTrackEditor;
    meta->SetLabel("Track Editor"_qs);
    // Reflection goes through the getter and setter, so a rate edited this way meets the same
    // limits as one set in code.
    RegisterMetaProperty<C>(meta, 0, "GetFramerate/SetFramerate"_qs, &C::GetFramerate, &C::SetFramerate);
    if (auto* show = RegisterMetaMethod<C>(meta, 0, "UiShowWindow"_qs, &C::UiShowWindow))
    {
        show->SetLabel("Open edition window"_qs);
        show->SetFlags(kMetaMethodFlag_ToolAction, true);
    }
}

qCTrackEditor::~qCTrackEditor()
{
    // The window lets go of the tracks and of the document before they go.
    if (qCTrackEditorWnd* window = m_pWindow; window && s_oWindowCalls.m_pfnCloseEditor)
    {
        // Cleared before the call, so document code reached while the window closes finds no
        // window left.
        m_pWindow = nullptr;
        s_oWindowCalls.m_pfnCloseEditor(window);
    }
    DeleteTracks();
    if (m_pOwnerWindow && s_oWindowCalls.m_pfnClose)
        s_oWindowCalls.m_pfnClose(m_pOwnerWindow);
    m_pOwnerWindow = nullptr;
    // The list refers to a delegate that is a member of this object, so it has to be taken out
    // before the members are destroyed.
    if (m_pUpdateList)
        m_pUpdateList->Remove(m_dUpdate);
}

void qCTrackEditor::AttachToWindow()
{
    // Leaving the old list first keeps the delegate in one list at a time; in two, Update would
    // run twice per frame.
    if (m_pUpdateList)
        m_pUpdateList->Remove(m_dUpdate);
    // Without a window or without the callback this becomes null, and the document then simply
    // receives no per-frame call.
    m_pUpdateList = m_pWindow && s_oWindowCalls.m_pfnUpdateList ? s_oWindowCalls.m_pfnUpdateList(m_pWindow) : nullptr;
    if (m_pUpdateList)
        m_pUpdateList->Connect(m_dUpdate);
    if (m_pWindow && s_oWindowCalls.m_pfnRefreshCurves)
        s_oWindowCalls.m_pfnRefreshCurves(m_pWindow);
}

void qCTrackEditor::Detach()
{
    if (m_pUpdateList)
        m_pUpdateList->Remove(m_dUpdate);
    m_pUpdateList = nullptr;
    m_pWindow = nullptr;
}

void qCTrackEditor::ForgetChanged(const qCSequencerTrack* track)
{
    // OnTrackChanged appends without looking for duplicates, so a track changed three times is
    // listed three times; removal repeats until none is found.
    while (m_vpChangedTracks.Remove(const_cast<qCSequencerTrack*>(track)))
    {
    }
    for (const qCSequencerTrack* child : track->m_vpChildren)
        ForgetChanged(child);
}

void qCTrackEditor::DeleteTracks()
{
    for (qCSequencerTrack* track : m_vTracks)
        delete track;
    m_vTracks.Clear();
    // These entries pointed at the tracks just deleted, so they must not outlive them.
    m_vpChangedTracks.Clear();
}

bool qCTrackEditor::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Releasing is neither saving nor loading here, so it does not enter the two load-only steps
    // below.
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    // The stored rate is taken as it stands: only the property setter keeps to 120.
    if (!s.SerializeUInt(m_uFrameRate, ""))
        return false;
    if (!s.SerializeFloat(m_fStartTime, "") || !s.SerializeFloat(m_fEndTime, "") || !s.SerializeString(m_sText, ""))
        return false;
    // The old tracks go only after the plain fields were read, so a failure in those leaves the
    // existing tracks in place.
    if (loading)
        DeleteTracks();
    const bool read = SerializeVector(s, m_vTracks);
    // Null entries are dropped because the tree walks and RelinkTracks dereference every element
    // without a test.
    while (loading && m_vTracks.Remove(nullptr))
    {
    }
    const bool taken = TakeOwnedReferences(s, m_vTracks, "a track editor document's tracks");
    return read && taken;
}

void qCTrackEditor::PostLoad(qISerializerPostLoad&)
{
    RelinkTracks();
}

void qCTrackEditor::RelinkTracks()
{
    for (u32 i = 0; i < m_vTracks.GetCount(); ++i)
        m_vTracks[i]->Relink(this);
}

void qCTrackEditor::SetFramerate(u32 framerate)
{
    // A rate of 0 would make every frame time a division by zero.
    if (framerate != 0 && framerate <= kMaxFramerate)
        m_uFrameRate = framerate;
}

i32 qCTrackEditor::TimeToFrame(f32 seconds) const
{
    return SequencerTimeToFrame(m_uFrameRate, seconds);
}

f32 qCTrackEditor::FrameToTime(i32 frame) const
{
    // A loaded rate may be 0, which the setter would have refused, hence the test. At 60 frames
    // per second, frame 90 gives 1.5 seconds.
    return m_uFrameRate ? f32(frame) / f32(m_uFrameRate) : 0.0f;
}

void qCTrackEditor::Update(f32 dt)
{
    if (!m_bPlaying)
        return;
    m_fTime += dt;
    // The overshoot is discarded: with a range of 0 to 10, 9.99 plus 0.05 restarts at 0, not at
    // 0.04. A time of exactly 10 is kept until the next update.
    if (m_fTime > m_fEndTime)
        m_fTime = m_fStartTime;
    CallTimeListeners();
}

void qCTrackEditor::CallTimeListeners()
{
    const u32 count = m_vTimeListeners.GetCount();
    // The count taken up front keeps listeners appended during the walk from extending it, and the
    // second test stops at the end of a list that has shrunk.
    for (u32 i = 0; i < count && i < m_vTimeListeners.GetCount(); ++i)
    {
        // Copied because the call may add or remove listeners, which can move or erase the
        // element.
        const STimeListener listener = m_vTimeListeners[i];
        if (listener.m_pfnCall)
            listener.m_pfnCall(listener.m_pObject, this);
    }
}

void qCTrackEditor::AddTimeListener(void* object, void (*call)(void*, qCTrackEditor*))
{
    m_vTimeListeners.Append(STimeListener{object, call});
}

void qCTrackEditor::RemoveTimeListeners(void* object)
{
    // Walks backwards so that a removal shifts only entries already examined; one object may have
    // several.
    for (u32 i = m_vTimeListeners.GetCount(); i-- > 0;)
        if (m_vTimeListeners[i].m_pObject == object)
            m_vTimeListeners.RemoveAt(i);
}

void qCTrackEditor::GoToStart()
{
    m_fTime = m_fStartTime;
    CallTimeListeners();
}

void qCTrackEditor::GoToEnd()
{
    m_fTime = m_fEndTime;
    CallTimeListeners();
}

void qCTrackEditor::StepForward()
{
    if (!(m_fTime < m_fEndTime) || m_uFrameRate == 0)
        return;
    // At 60 frames per second this adds about 0.0167 seconds, so 9.99 becomes about 10.007 with an
    // end of 10.
    m_fTime += 1.0f / f32(m_uFrameRate);
    CallTimeListeners();
}

void qCTrackEditor::StepBack()
{
    if (!(m_fTime > m_fStartTime) || m_uFrameRate == 0)
        return;
    m_fTime -= 1.0f / f32(m_uFrameRate);
    CallTimeListeners();
}

namespace
{
u32 CountExactly(const qCTVector<qCSequencerTrack*>& tracks, const qIMetaClass* meta)
{
    u32 count = 0;
    for (const qCSequencerTrack* track : tracks)
        count += (track->GetMetaClass() == meta ? 1u : 0u) + CountExactly(track->m_vpChildren, meta);
    return count;
}

void ApplyRange(const qCTVector<qCSequencerTrack*>& tracks, i32 start, i32 end)
{
    for (qCSequencerTrack* track : tracks)
    {
        // The class must match exactly, and a matching track ends the descent: its own sub-tracks
        // are not visited.
        if (track->GetMetaClass() == qCSequencerTrackDefault::s_pMetaClass)
            static_cast<qCSequencerTrackDefault*>(track)->RebuildCurve(start, end);
        else
            ApplyRange(track->m_vpChildren, start, end);
    }
}
} // namespace

u32 qCTrackEditor::CountTracksOfClass(const qIMetaClass* meta) const
{
    return meta ? CountExactly(m_vTracks, meta) : 0;
}

qCSequencerTrack* qCTrackEditor::FindTrackByItem(const void* item) const
{
    if (!item)
        return nullptr;
    for (qCSequencerTrack* track : m_vTracks)
        if (qCSequencerTrack* found = track->FindByTreeItem(item))
            return found;
    return nullptr;
}

void qCTrackEditor::ClearCurveSelections()
{
    for (qCSequencerTrack* track : m_vTracks)
        if (track->HasCurves())
            track->DeselectAll();
}

void qCTrackEditor::ApplyFrameRange()
{
    ApplyRange(m_vTracks, GetStartFrame(), GetEndFrame());
}

void qCTrackEditor::AdoptDefaultTrack(qCSequencerTrack* track)
{
    if (auto* floatTrack = dynamic_cast<qCSequencerTrackDefault*>(track))
        floatTrack->RebuildCurve(GetStartFrame(), GetEndFrame());
}

template <class T>
qCSequencerTrack* qCTrackEditor::AddTrack()
{
    auto* track = new T();
    m_vTracks.Append(track);
    // Init runs once the track is in the list, so it can already be found through the document.
    track->Init(this);
    return track;
}

qCSequencerTrack* qCTrackEditor::AddDefaultTrack()
{
    return AddTrack<qCSequencerTrackDefault>();
}

qCSequencerTrack* qCTrackEditor::AddVec3Track()
{
    return AddTrack<qCSequencerTrackVec3>();
}

qCSequencerTrack* qCTrackEditor::AddActivateCpntTrack()
{
    return AddTrack<qCSequencerTrackActivateCpnt>();
}

bool qCTrackEditor::DeleteTrack(qCSequencerTrack* track)
{
    if (!track || !track->IsDeletable() || !RemoveFromTree(m_vTracks, track))
        return false;
    // Must come before the delete, since it walks the track's children and compares its address.
    ForgetChanged(track);
    delete track;
    m_dTracksChanged();
    return true;
}

qCTVector<qCSequencerTrack*> qCTrackEditor::GetTracksOfClass(const qIMetaClass* kind) const
{
    qCTVector<qCSequencerTrack*> out;
    if (kind)
        CollectTracks(m_vTracks, kind, out);
    return out;
}

void qCTrackEditor::OnTrackChanged(void* document, qCSequencerTrack* track)
{
    // The pointer arrives untyped, so it has to be the qCTrackEditor itself; any other type
    // registered with this handler would be misread.
    auto* self = static_cast<qCTrackEditor*>(document);
    self->m_vpChangedTracks.Append(track);
    if (auto* floatTrack = dynamic_cast<qCSequencerTrackDefault*>(track))
        floatTrack->RebuildCurve(self->GetStartFrame(), self->GetEndFrame());
}
