/*
 * Stores and edits the keyframes of a tree of sequencer tracks, and turns a float track's keys
 * into a curve that can be sampled. A track owns its keys and sub-tracks, and holds its frames
 * twice: as the keys of a map and as an ascending list used for searches, so both must change
 * together. Edits run down to the sub-tracks that have a key at the same frame and up to the
 * enclosing tracks, whose own keys are then refreshed, created, moved or removed. Listeners are
 * told through Notify. The curve is derived data: RebuildCurve makes it anew from the keys, and
 * GetValueAt reads it between the first and last key.
 */
#include "cinematics/SequencerTrack.h"

#include "cinematics/TrackEditor.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillKeyframe(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetLabel("Keyframe"_qs);
    m->SetVersion(1, 1);
}

void FillKeyframeDefault(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetLabel("Keyframe Default"_qs);
    m->SetVersion(1, 1);
}

void FillTrackDefault(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Default Track"_qs);
}

// Frames are positions of control points: single-precision x.
f32 FrameX(i32 frame)
{
    // A float holds whole numbers exactly up to 16777216; beyond that, neighbouring frames can
    // share one x.
    return f32(frame);
}
} // namespace

// Tracks own keyframes and sub-tracks by pointer: a member-wise copy would free them twice.
Q_META_CLASS_REGISTER(qCSequencerKeyframe, qISerializable, MetaClassOption_None, &FillKeyframe)
Q_META_CLASS_REGISTER(qCSequencerKeyframeDefault, qCSequencerKeyframe, MetaClassOption_None, &FillKeyframeDefault)
Q_META_CLASS_REGISTER(qCSequencerTrack, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCSequencerTrackDefault, qCSequencerTrack, MetaClassOption_NoCopy, &FillTrackDefault)

i32 SequencerTimeToFrame(u32 framerate, f32 seconds)
{
    // Rounds to the nearest frame, halves away from zero: 30 frames per second at 1.25 s is 37.5,
    // which gives frame 38. NaN gives 0 and results out of range are clamped, because casting such
    // a float to i32 is undefined.
    const f32 product = f32(framerate) * seconds;
    if (std::isnan(product))
        return 0;
    const f32 rounded = std::round(product);
    // INT32_MAX has no exact float, so the test is against 2^31, the first value that no longer
    // fits. The lower bound is itself a valid i32, hence the strict comparison below.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded < -2147483648.0f)
        return INT32_MIN;
    return i32(rounded);
}

// ---------------------------------------------------------------------------------------------
// Keyframes

bool qCSequencerKeyframe::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Goes through a local word, so a value that is refused leaves the member as it was.
    u32 type = u32(m_eInterpolation);
    if (!SerializeBoundedWord(s, type, qSSequencerInterpolation::Constant, true, "a keyframe's interpolation"))
        return false;
    m_eInterpolation = i32(type);
    return true;
}

i32 qCSequencerKeyframe::GetTime() const
{
    // A key does not store its frame; the track searches for it by pointer. Without a track the
    // answer is 0, which is also a valid frame.
    return m_pTrack ? m_pTrack->GetKeyTime(this) : 0;
}

bool qCSequencerKeyframe::MoveTo(i32 frame)
{
    return m_pTrack && m_pTrack->MoveKey(GetTime(), frame);
}

void qCSequencerKeyframe::GetKeysAtSameTime(qCTVector<qCSequencerKeyframe*>& out) const
{
    // CollectKeysAt only appends, so the list is emptied here. Keys of sub-tracks come before the
    // track's own.
    out.Clear();
    if (m_pTrack)
        m_pTrack->CollectKeysAt(GetTime(), out);
}

void qCSequencerKeyframe::ApplyInterpolation(i32 type)
{
    if (m_pTrack)
        m_pTrack->SetInterpolationAt(GetTime(), type);
}

bool qCSequencerKeyframeDefault::Serialize(qISerializer& s)
{
    return qCSequencerKeyframe::Serialize(s) && s.SerializeFloat(m_fValue, "") &&
           s.SerializeBool(m_bCustomTangents, "") && s.SerializeBool(m_bBrokenTangents, "") &&
           s.SerializeFloat(m_vInHandle.m_fX, "") && s.SerializeFloat(m_vInHandle.m_fY, "") &&
           s.SerializeFloat(m_vOutHandle.m_fX, "") && s.SerializeFloat(m_vOutHandle.m_fY, "");
}

void qCSequencerKeyframeDefault::SetSelected(bool selected)
{
    qCSequencerKeyframe::SetSelected(selected);
    // The curve point carries its own selection mark, which must follow at once; RebuildCurve
    // later copies it from the key again.
    if (qCControlPoint* point = GetControlPoint())
        point->m_bSelected = selected;
}

void qCSequencerKeyframeDefault::SetValue(f32 value)
{
    m_fValue = value;
    if (!m_pTrack)
        return;
    // The enclosing tracks hear of the new value first, then this track's listeners are called.
    m_pTrack->OnKeyValueChanged(this, GetTime());
    m_pTrack->Notify();
}

void qCSequencerKeyframeDefault::ChangeInterpolation(i32 type)
{
    // Leaving Manual drops the hand-made tangents: if the key becomes Manual again, RebuildCurve
    // computes automatic ones.
    if (m_eInterpolation == qSSequencerInterpolation::Manual && type != qSSequencerInterpolation::Manual)
        m_bCustomTangents = false;
    m_eInterpolation = type;
    if (m_pTrack)
        m_pTrack->Notify();
}

void qCSequencerKeyframeDefault::SetBrokenTangents(bool broken)
{
    m_bBrokenTangents = broken;
    if (m_pTrack)
        m_pTrack->Notify();
}

qCControlPoint* qCSequencerKeyframeDefault::GetControlPoint() const
{
    if (!m_pTrack)
        return nullptr;
    qCTVector<qCControlPointCurve*> curves;
    m_pTrack->GetCurves(curves);
    if (curves.IsEmpty())
        return nullptr;
    // The point is found by position, with the frame as x and the value as y. The pointer leads
    // into the curve's own points, so it must not be kept across RebuildCurve, which clears them.
    return curves[0]->FindPointAt(qCVec2(FrameX(GetTime()), m_fValue));
}

void qCSequencerKeyframeDefault::SetHandle(const qCVec2& handle, bool inHandle)
{
    qCControlPoint* point = GetControlPoint();
    if (!point)
        return;
    point->SetHandle(handle, inHandle);
    // Both handles are read back, not just the one that was set, so the key stores what the point
    // really holds after the change.
    m_vInHandle = point->m_v2InHandle;
    m_vOutHandle = point->m_v2OutHandle;
}

void qCSequencerKeyframeDefault::SetInHandle(const qCVec2& handle)
{
    SetHandle(handle, true);
}

void qCSequencerKeyframeDefault::SetOutHandle(const qCVec2& handle)
{
    SetHandle(handle, false);
}

void qCSequencerKeyframeDefault::ComputeAutoTangents()
{
    if (!m_pTrack)
        return;
    qCTVector<qCControlPointCurve*> curves;
    m_pTrack->GetCurves(curves);
    if (curves.IsEmpty() || curves[0]->GetPointCount() == 0)
        return;
    qCControlPointCurve& curve = *curves[0];
    u32 index = curve.IndexOfPoint(qCVec2(FrameX(GetTime()), m_fValue));
    if (index >= curve.GetPointCount())
        index = 0;
    curve.AutoSmooth(index);
    // The result is copied into the key, because the curve's points are thrown away at the next
    // rebuild.
    m_vInHandle = curve.GetControlPoint(index).m_v2InHandle;
    m_vOutHandle = curve.GetControlPoint(index).m_v2OutHandle;
}

// ---------------------------------------------------------------------------------------------
// Key map

void qCSequencerKeyMap::DeleteAll()
{
    // The map holds plain pointers, so emptying it alone would not free the keys.
    for (auto& entry : *this)
        delete entry.m_Value;
    RemoveAll();
}

bool qCSequencerKeyMap::Serialize(qISerializer& s)
{
    // Saving writes a count, then pairs of frame and key. Releasing only hands the references back
    // and leaves the frames alone. Loading replaces the whole content.
    if (s.IsSaving())
    {
        u32 count = GetCount();
        if (!s.SerializeUInt(count, ""))
            return false;
        for (auto& entry : *this)
        {
            i32 frame = entry.m_Key;
            if (!s.SerializeInt(frame, "Key") || !SerializeTypedReference(s, entry.m_Value, "Value"))
                return false;
        }
        return true;
    }
    if (s.IsReleasing())
    {
        // Keyframes the load made go back to it.
        for (auto& entry : *this)
            if (!SerializeTypedReference(s, entry.m_Value, nullptr))
                return false;
        return true;
    }
    DeleteAll();
    u32 count = 0;
    if (!s.SerializeUInt(count, ""))
        return false;
    // Checked before the loop, so a damaged count cannot drive a huge number of reads.
    if (count > kMaxStoredEntries)
    {
        s.ReportError("a sequencer track lists %u keys, more than %u", count, kMaxStoredEntries);
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        i32 frame = 0;
        qCSequencerKeyframe* key = nullptr;
        if (!s.SerializeInt(frame, "Key") || !SerializeTypedReference(s, key, "Value"))
            return false;
        // The first fault found is the one reported. Ownership is claimed only for a key that
        // exists and whose frame is still free, so a refused key never enters the map.
        const char* fault = !key ? "no keyframe" : Contains(frame) ? "a second key" : nullptr;
        if (!fault && !s._TakeOwnership(key, "a sequencer track's keys"))
            fault = "a keyframe owned elsewhere";
        if (fault)
        {
            // The refused key is not in the map, so DeleteAll would not reach it; its reference is
            // given back here.
            s._ReleaseReference(key);
            s.ReportError("a sequencer track holds %s at frame %d", fault, frame);
            // The keyframes taken so far stay owned (and freed) by the map.
            return false;
        }
        *AppendNew(frame) = key;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tracks

qCSequencerTrack::qCSequencerTrack()
{
    m_sTypeLabel.Assign("Abstract"_qs);
}

qCSequencerTrack::~qCSequencerTrack()
{
    DeleteChildren();
    m_oKeys.DeleteAll();
}

void qCSequencerTrack::DeleteChildren()
{
    for (qCSequencerTrack* child : m_vpChildren)
        delete child;
    m_vpChildren.Clear();
}

bool qCSequencerTrack::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    if (loading)
    {
        // Old sub-tracks and frames go before the new ones are read; the key map empties itself in
        // its own load.
        DeleteChildren();
        m_viFrames.Clear();
    }
    if (!s.SerializeObject(m_oKeys, "") || !SerializeVector(s, m_viFrames))
        return false;
    // The result is not acted on yet. Even after a failed read, the null entries are dropped and
    // the sub-tracks already read are taken over, so that this track frees them.
    const bool read = SerializeVector(s, m_vpChildren);
    while (loading && m_vpChildren.Remove(nullptr))
    {
    }
    const bool taken = TakeOwnedReferences(s, m_vpChildren, "a sequencer track's sub-tracks");
    if (!read || !taken)
        return false;
    // The enclosing track is the one that lists this one: the stored reference is not kept.
    qCSequencerTrack* enclosing = s.IsSaving() ? m_pEnclosingTrack : nullptr;
    if (!SerializeTypedReference(s, enclosing, ""))
        return false;
    if (loading)
        s._ReleaseReference(enclosing);
    if (!s.SerializeString(m_sName, "") || !s.SerializeString(m_sTypeLabel, "") || !s.SerializeBool(m_bFlag, "") ||
        !s.SerializeBool(m_bDeletable, ""))
        return false;
    // What follows rebuilds links and checks the loaded data, which saving and releasing do not
    // need.
    if (!loading)
        return true;
    for (qCSequencerTrack* child : m_vpChildren)
        child->m_pEnclosingTrack = this;
    // Both key containers hold the same frames, ascending.
    bool same = m_viFrames.GetCount() == m_oKeys.GetCount();
    // Map and list are walked side by side and must agree at each step. Frames 0, 30, 20 fail at
    // the third entry, as 30 is not below 20. The searches with lower_bound and upper_bound rely
    // on this order.
    u32 i = 0;
    const qIMetaClass* keyClass = GetKeyClass();
    for (auto it = m_oKeys.begin(); same && it != m_oKeys.end(); ++it, ++i)
    {
        same = m_viFrames[i] == it->m_Key && (i == 0 || m_viFrames[i - 1] < m_viFrames[i]);
        // GetKeyClass is virtual, so a derived track can demand its own key class, as the float
        // track does. The back pointer is set only on a key that passed.
        if (same && !it->m_Value->GetMetaClass()->IsKindOf(keyClass))
        {
            s.ReportError("a sequencer track of class %s holds a key of class %s", GetMetaClass()->GetName().CStr(),
                          it->m_Value->GetMetaClass()->GetName().CStr());
            return false;
        }
        it->m_Value->m_pTrack = this;
    }
    if (!same)
        s.ReportError("a sequencer track's frames do not list its keys in ascending order");
    return same;
}

const qIMetaClass* qCSequencerTrack::GetKeyClass() const
{
    return qCSequencerKeyframe::s_pMetaClass;
}

i32 qCSequencerTrack::GetKeyTime(const qCSequencerKeyframe* key) const
{
    // Compares pointers frame by frame, so the cost grows with the number of keys. A key that is
    // not in this track gives 0, the same as a key at frame 0.
    for (i32 frame : m_viFrames)
        if (qCSequencerKeyframe* const* found = m_oKeys.Find(frame); found && *found == key)
            return frame;
    return 0;
}

qCSequencerKeyframe* qCSequencerTrack::GetKeyAt(i32 frame) const
{
    qCSequencerKeyframe* const* found = m_oKeys.Find(frame);
    return found ? *found : nullptr;
}

// Takes over the key and enters it in both containers. The frame must be free, because the list
// gets a new entry at every call; SetKey and MoveOwnKey check this first. With frames 0, 10, 20 a
// new frame 15 goes to index 2.
void qCSequencerTrack::RegisterKey(i32 frame, qCSequencerKeyframe* key)
{
    key->m_pTrack = this;
    *m_oKeys.InsertKey(frame) = key;
    // After every frame not above the new one.
    const i32* place = std::upper_bound(m_viFrames.begin(), m_viFrames.end(), frame);
    *m_viFrames.InsertAt(u32(place - m_viFrames.begin())) = frame;
}

// The counterpart of RegisterKey: takes the key out of both containers without deleting it, so the
// caller now owns it. Null when the frame has no key.
qCSequencerKeyframe* qCSequencerTrack::UnregisterKey(i32 frame)
{
    qCSequencerKeyframe* key = GetKeyAt(frame);
    m_oKeys.Remove(frame);
    m_viFrames.Remove(frame);
    return key;
}

void qCSequencerTrack::RemoveOwnKeyAt(i32 frame, bool markChanged)
{
    // The key leaves the containers before anything else happens, and is deleted before Notify, so
    // listeners see the track without it.
    qCSequencerKeyframe* key = UnregisterKey(frame);
    for (u32 i = 0; i < m_vpChildren.GetCount(); ++i)
        m_vpChildren[i]->RemoveKeyInSubtree(frame);
    delete key;
    Notify();
    if (markChanged)
        m_bChanged = true;
}

void qCSequencerTrack::RemoveKey(i32 frame)
{
    // Climbs from this track outwards. If X and Y are sub-tracks of one track and both have a key
    // at frame 10, removing X's key only refreshes the outer key at 10. Removing Y's key
    // afterwards leaves nothing below, so the loop goes on and removes the outer key too.
    for (qCSequencerTrack* t = this; t;)
    {
        if (t->HasKeyAt(frame))
            t->RemoveOwnKeyAt(frame, true);
        qCSequencerTrack* enclosing = t->m_pEnclosingTrack;
        if (!enclosing)
            return;
        // The enclosing track's own key is left out of the search: it must not keep itself alive
        // once its sub-tracks have no key at this frame.
        if (enclosing->HasKeyInSubtree(frame, enclosing))
        {
            if (qCSequencerKeyframe* key = enclosing->GetKeyAt(frame))
                enclosing->RefreshVec3Key(key, frame);
            return;
        }
        t = enclosing;
    }
}

void qCSequencerTrack::RemoveKeyInSubtree(i32 frame)
{
    // Goes down only through tracks that have a key at the frame. Unlike RemoveKey, it neither
    // climbs nor marks the track as changed.
    if (HasKeyAt(frame))
        RemoveOwnKeyAt(frame, false);
}

void qCSequencerTrack::CollectKeysAt(i32 frame, qCTVector<qCSequencerKeyframe*>& out) const
{
    for (const qCSequencerTrack* child : m_vpChildren)
        child->CollectKeysAt(frame, out);
    if (qCSequencerKeyframe* key = GetKeyAt(frame))
        out.Append(key);
}

bool qCSequencerTrack::HasKeyInSubtree(i32 frame, const qCSequencerTrack* excluded) const
{
    for (const qCSequencerTrack* child : m_vpChildren)
        if (child->HasKeyInSubtree(frame, excluded))
            return true;
    return this != excluded && HasKeyAt(frame);
}

bool qCSequencerTrack::MoveKey(i32 from, i32 to)
{
    const bool moved = MoveKeyInSubtree(from, to, this);
    // A successful move has already notified in MoveOwnKey; a refused one notifies here, so
    // listeners are called either way.
    if (!moved)
        Notify();
    m_bChanged = true;
    return moved;
}

bool qCSequencerTrack::MoveKeyInSubtree(i32 from, i32 to, const qCSequencerTrack* root)
{
    if (!MoveOwnKey(from, to))
        return false;
    for (u32 i = 0; i < m_vpChildren.GetCount(); ++i)
        if (m_vpChildren[i]->HasKeyAt(from))
            m_vpChildren[i]->MoveKeyInSubtree(from, to, root);
    // Only the track where the move began updates the enclosing tracks, after its sub-tracks have
    // moved. Doing it in each sub-track would treat a half-finished move as final.
    if (this == root)
        UpdateAncestorsAfterMove(from, to);
    return true;
}

bool qCSequencerTrack::MoveOwnKey(i32 from, i32 to)
{
    // Tested before anything is taken out, so a refused move leaves the key in place. Moving a key
    // to its own frame is refused too, since that frame is taken.
    if (HasKeyAt(to) || !HasKeyAt(from))
        return false;
    qCSequencerKeyframe* key = UnregisterKey(from);
    RegisterKey(to, key);
    Notify();
    m_bChanged = true;
    return true;
}

void qCSequencerTrack::UpdateAncestorsAfterMove(i32 from, i32 to)
{
    for (qCSequencerTrack* a = m_pEnclosingTrack; a; a = a->m_pEnclosingTrack)
    {
        // Read before the changes below, which may themselves put a key at the new frame.
        const bool hadTo = a->HasKeyAt(to);
        // Sub-tracks X and Y have keys at 10 and X's moves to 20: Y still needs the outer key at
        // 10, so that one stays and another is made at 20. If only X had a key at 10, the outer
        // key moves along. If the outer track already has one at 20, the move is refused and its
        // key at 10 is removed instead.
        if (a->HasKeyInSubtree(from, a))
        {
            if (!hadTo)
                a->CreateVec3KeyView(to);
        }
        else if (!a->MoveOwnKey(from, to))
            a->RemoveKeyInSubtree(from);
        // A key that stays at the old frame, or was already at the new one, now stands for a
        // different set of sub-track keys and is refreshed.
        if (qCSequencerKeyframe* key = a->GetKeyAt(from))
            a->RefreshVec3Key(key, from);
        if (hadTo)
            if (qCSequencerKeyframe* key = a->GetKeyAt(to))
                a->RefreshVec3Key(key, to);
    }
}

void qCSequencerTrack::SetInterpolationAt(i32 frame, i32 type)
{
    // A track without a key at this frame ends the descent; its sub-tracks are not visited.
    qCSequencerKeyframe* key = GetKeyAt(frame);
    if (!key)
        return;
    key->SetInterpolation(type);
    for (qCSequencerTrack* child : m_vpChildren)
        child->SetInterpolationAt(frame, type);
}

void qCSequencerTrack::OnKeyValueChanged(qCSequencerKeyframe* key, i32 frame)
{
    // The base class only passes the news outwards; at the outermost track it ends without effect.
    if (m_pEnclosingTrack)
        m_pEnclosingTrack->OnKeyValueChanged(key, frame);
}

qCSequencerTrack* qCSequencerTrack::FindByTreeItem(const void* item)
{
    if (m_pTreeItem == item)
        return this;
    for (qCSequencerTrack* child : m_vpChildren)
        if (qCSequencerTrack* found = child->FindByTreeItem(item))
            return found;
    return nullptr;
}

i32 qCSequencerTrack::NextKeyFrame(i32 frame) const
{
    if (m_viFrames.IsEmpty())
        return 0;
    // The first frame above the given one, wrapping to the first key. With keys at 0, 10, 20: 5
    // gives 10, 10 gives 20, and 20 gives 0.
    const i32* next = std::upper_bound(m_viFrames.begin(), m_viFrames.end(), frame);
    return next != m_viFrames.end() ? *next : m_viFrames[0];
}

i32 qCSequencerTrack::PrevKeyFrame(i32 frame) const
{
    if (m_viFrames.IsEmpty())
        return 0;
    // The last frame below the given one, wrapping to the last key. With keys at 0, 10, 20: 15
    // gives 10, 10 gives 0, and 0 gives 20.
    const i32* first = std::lower_bound(m_viFrames.begin(), m_viFrames.end(), frame);
    return first != m_viFrames.begin() ? *(first - 1) : *m_viFrames.Last();
}

i32 qCSequencerTrack::NextKeyFrame(const qCSequencerKeyframe* key) const
{
    const i32 frame = GetKeyTime(key);
    const i32* next = std::upper_bound(m_viFrames.begin(), m_viFrames.end(), frame);
    return next != m_viFrames.end() ? *next : 0;
}

i32 qCSequencerTrack::PrevKeyFrame(const qCSequencerKeyframe* key) const
{
    if (m_viFrames.IsEmpty())
        return 0;
    const i32 frame = GetKeyTime(key);
    const i32* first = std::lower_bound(m_viFrames.begin(), m_viFrames.end(), frame);
    return first != m_viFrames.begin() ? *(first - 1) : *m_viFrames.Last();
}

void qCSequencerTrack::AddListener(void* object, void (*changed)(void*, qCSequencerTrack*))
{
    // Duplicates are not filtered: a listener added twice is called twice.
    m_oListeners.Append({object, changed});
}

void qCSequencerTrack::Notify()
{
    // The count is fixed up front, so listeners added during the calls wait for the next Notify.
    // The second loop test covers a list that shrinks meanwhile.
    const u32 count = m_oListeners.GetCount();
    for (u32 i = 0; i < count && i < m_oListeners.GetCount(); ++i)
    {
        // Copied, because a callback may add listeners and so move the list's storage.
        const qSSequencerTrackListener listener = m_oListeners[i];
        if (listener.m_pfnChanged)
            listener.m_pfnChanged(listener.m_pObject, this);
    }
}

// ---------------------------------------------------------------------------------------------
// Float track

qCSequencerTrackDefault::qCSequencerTrackDefault()
{
    m_oCurve.m_v2Range = qCVec2(0.0f, 1.0f);
    m_oCurve.m_bClampHandles = true;
    m_oCurve.m_bLoop = false;
    m_oCurve.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
}

bool qCSequencerTrackDefault::Serialize(qISerializer& s)
{
    return qCSequencerTrack::Serialize(s) && m_oCurve.Serialize(s);
}

const qIMetaClass* qCSequencerTrackDefault::GetKeyClass() const
{
    return qCSequencerKeyframeDefault::s_pMetaClass;
}

qCSequencerKeyframeDefault* qCSequencerTrackDefault::GetFloatKeyAt(i32 frame) const
{
    // Null both when the frame has no key and when the key is of another class.
    return dynamic_cast<qCSequencerKeyframeDefault*>(GetKeyAt(frame));
}

void qCSequencerTrackDefault::SetKey(i32 frame, f32 value)
{
    auto* key = new qCSequencerKeyframeDefault();
    key->m_fValue = value;
    key->m_pTrack = this;
    // At a taken frame the old key is deleted and replaced, so pointers to it become invalid,
    // while the frame list stays as it is. The new key starts with default interpolation and
    // tangents. This track's Notify is left to the callers.
    if (qCSequencerKeyframe** slot = m_oKeys.Find(frame))
    {
        delete *slot;
        *slot = key;
    }
    else
        RegisterKey(frame, key);
    if (!m_pEnclosingTrack)
        return;
    // The enclosing track keeps a key wherever a sub-track has one: an existing one is refreshed,
    // a missing one is created.
    if (qCSequencerKeyframe* vectorKey = m_pEnclosingTrack->GetKeyAt(frame))
        m_pEnclosingTrack->RefreshVec3Key(vectorKey, frame);
    else
        m_pEnclosingTrack->CreateVec3KeyView(frame);
}

void qCSequencerTrackDefault::SetKeyFrom(i32 frame, const qCSequencerKeyframeDefault& source)
{
    // The source may be the key this replaces: read it first.
    const qCSequencerKeyframeDefault copy = source;
    SetKey(frame, copy.m_fValue);
    // SetKey has made a new key object, so it is fetched again before the remaining settings are
    // applied.
    if (qCSequencerKeyframeDefault* key = GetFloatKeyAt(frame))
    {
        key->SetInterpolation(copy.m_eInterpolation);
        key->m_bCustomTangents = copy.m_bCustomTangents;
        key->m_bBrokenTangents = copy.m_bBrokenTangents;
    }
    Notify();
}

qCSequencerKeyframe* qCSequencerTrackDefault::AddDefaultKey(i32 frame)
{
    SetKey(frame, m_fDefaultValue);
    return nullptr;
}

void qCSequencerTrackDefault::SetKeyAndNotify(i32 frame, f32 value)
{
    SetKey(frame, value);
    Notify();
    m_bChanged = true;
}

void qCSequencerTrackDefault::AddDefaultKeyAndNotify(i32 frame)
{
    AddDefaultKey(frame);
    Notify();
    m_bChanged = true;
}

qCSequencerKeyframe* qCSequencerTrackDefault::FindKeyByControlPoint(const qCControlPoint* point)
{
    // Keys hold no link to their points, so each key's point is looked up and compared with the
    // given one.
    for (i32 frame : m_viFrames)
        if (qCSequencerKeyframeDefault* key = GetFloatKeyAt(frame); key && key->GetControlPoint() == point)
            return key;
    return nullptr;
}

void qCSequencerTrackDefault::Init(qCTrackEditor* owner)
{
    m_sName.Assign("Default Track"_qs);
    m_sTypeLabel.Assign("Default"_qs);
    if (!owner)
        return;
    // Without an owner only the two labels are set: no listener is added and no curve is built.
    AddListener(owner, &qCTrackEditor::OnTrackChanged);
    RebuildCurve(owner->GetStartFrame(), owner->GetEndFrame());
}

void qCSequencerTrackDefault::Relink(qCTrackEditor* owner)
{
    // Restores the back pointers of keys that are already in the map; unlike Init, it leaves the
    // names alone.
    for (auto& entry : m_oKeys)
        entry.m_Value->m_pTrack = this;
    if (!owner)
        return;
    AddListener(owner, &qCTrackEditor::OnTrackChanged);
    RebuildCurve(owner->GetStartFrame(), owner->GetEndFrame());
}

void qCSequencerTrackDefault::DeselectAll()
{
    for (auto& entry : m_oKeys)
        entry.m_Value->SetSelected(false);
}

void qCSequencerTrackDefault::RebuildCurve(i32 startFrame, i32 endFrame)
{
    m_oCurve.m_aPoints.Clear();
    m_oCurve.m_bLoop = false;
    // Tops the track up so that it has keys to span the curve. An empty track with the range 0 to
    // 100 gets default keys at 0 and 100; a single key at 40 stays between them, but one at 0 or
    // 100 is replaced. The two frame arguments matter only here.
    if (GetKeyCount() < 2)
    {
        SetKey(startFrame, m_fDefaultValue);
        SetKey(endFrame, m_fDefaultValue);
    }
    // The list cannot be empty at this point, because the step above has added keys if there were
    // fewer than two.
    m_oCurve.SetRange(qCVec2(FrameX(m_viFrames[0]), FrameX(*m_viFrames.Last())));
    // The keys in frame order, walked once (a lookup per frame would cost the whole map each).
    qCTVector<qCSequencerKeyframeDefault*> keys;
    keys.Reserve(m_viFrames.GetCount());
    for (const auto& entry : m_oKeys)
        keys.Append(dynamic_cast<qCSequencerKeyframeDefault*>(entry.m_Value));
    // With equal counts, keys[n] belongs to m_viFrames[n]; otherwise both loops look each key up
    // by its frame.
    const bool walked = keys.GetCount() == m_viFrames.GetCount();
    for (u32 n = 0; n < m_viFrames.GetCount(); ++n)
    {
        const i32 frame = m_viFrames[n];
        const qCSequencerKeyframeDefault* key = walked ? keys[n] : GetFloatKeyAt(frame);
        const f32 value = key ? key->m_fValue : m_fDefaultValue;
        qCControlPoint point;
        point.m_v2Position = qCVec2(FrameX(frame), value);
        // Flat starting handles, 0.1 frame to either side: a key at frame 10 gets 9.9 and 10.1,
        // both at its own value.
        point.m_v2InHandle = qCVec2(FrameX(frame) - 0.1f, value);
        point.m_v2OutHandle = qCVec2(FrameX(frame) + 0.1f, value);
        point.m_bLinked = true;
        point.m_eType = qSControlPointControl::Manual;
        qCControlPoint* made = m_oCurve.InsertPoint(m_oCurve.GetPointCount(), point);
        const i32 type = key ? key->m_eInterpolation : qSSequencerInterpolation::Linear;
        // The key's number is used directly as the point's type; one outside the enum falls back
        // to Linear.
        made->m_eType = type >= 0 && type < i32(qSControlPointControl::Count) ? qSControlPointControl::EType(type)
                                                                                : qSControlPointControl::Linear;
    }
    // A second pass, because ComputeAutoTangents searches the curve and smooths a point in it, so
    // all points must be there first.
    for (u32 i = 0; i < m_viFrames.GetCount(); ++i)
    {
        qCSequencerKeyframeDefault* key = walked ? keys[i] : GetFloatKeyAt(m_viFrames[i]);
        if (!key)
            continue;
        qCControlPoint& point = m_oCurve.GetControlPoint(i);
        if (key->IsManual() && key->m_bCustomTangents)
        {
            const f32 x = point.m_v2Position.m_fX;
            // A handle may not cross its own point: for a point at x = 10, an in-handle at 12 is
            // pulled back to 10, and an out-handle at 8 is pushed up to 10.
            point.m_v2InHandle = qCVec2(std::min(key->m_vInHandle.m_fX, x), key->m_vInHandle.m_fY);
            if (key->m_bBrokenTangents)
                point.m_v2OutHandle = qCVec2(std::max(key->m_vOutHandle.m_fX, x), key->m_vOutHandle.m_fY);
            else
            {
                if (point.m_bLinked)
                    point.MirrorOutHandle();
                // With unbroken tangents the in-handle decides, and the key stores the resulting
                // out-handle so that both agree.
                key->m_vOutHandle = point.m_v2OutHandle;
            }
        }
        else if (key->IsManual())
            key->ComputeAutoTangents();
        // ComputeAutoTangents may have found another point of the same position: this one's mark.
        m_oCurve.GetControlPoint(i).m_bSelected = key->m_bSelected;
    }
    if (m_oCurve.GetPointCount() > 1)
        m_oCurve._RebuildSamples();
}

f32 qCSequencerTrackDefault::GetValueAt(i32 frame) const
{
    // Without keys or before the first RebuildCurve there is nothing to sample, so the default
    // value is returned.
    if (m_oCurve.GetPointCount() == 0 || m_viFrames.IsEmpty())
        return m_fDefaultValue;
    // Outside the keys the value is held: with 1.0 at frame 10 and 3.0 at frame 20, frame 5 gives
    // 1.0 and frame 25 gives 3.0. These come straight from the keys.
    if (frame < m_viFrames[0])
    {
        const qCSequencerKeyframeDefault* key = GetFloatKeyAt(m_viFrames[0]);
        return key ? key->m_fValue : m_fDefaultValue;
    }
    if (frame >= *m_viFrames.Last())
    {
        const qCSequencerKeyframeDefault* key = GetFloatKeyAt(*m_viFrames.Last());
        return key ? key->m_fValue : m_fDefaultValue;
    }
    // Between the keys the curve answers, so an edit shows here only after RebuildCurve has run.
    return m_oCurve.GetPointAt(FrameX(frame)).m_fY;
}
