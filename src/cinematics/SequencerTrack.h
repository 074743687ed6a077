// Sequencer tracks: keyframes on an integer frame axis, at most one per frame. A float track drives
// a control-point curve from its keys and is evaluated through the curve's sample table; vector
// tracks (SequencerTrackVec3.h) and activation tracks (EntityCpntTrackSequencer.h) derive from the
// same base. Tracks belong to a track editor document (TrackEditor.h), which gives them the frame
// rate and the time range and rebuilds their curves when they notify a change.
#pragma once

#include "kernel/containers/Map.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"
#include "meta/RootClasses.h"
#include "platform/Types.h"

class qCSequencerTrack;
class qCTrackEditor;

// Seconds to frames: the single-precision product of rate and time rounded to nearest, halves away
// from zero. Products beyond the i32 range (or NaN) saturate to its ends (NaN gives 0).
i32 SequencerTimeToFrame(u32 framerate, f32 seconds);

struct qSSequencerInterpolation
{
    enum EType : i32
    {
        Manual = 0,
        Linear = 1,
        Constant = 2,
    };
};

class qCSequencerKeyframe : public qISerializable
{
    Q_META_CLASS(qCSequencerKeyframe, 336992311u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The interpolation type (refused above 2).
    bool Serialize(qISerializer& s) override;

    virtual void SetInterpolation(i32 type) { m_eInterpolation = type; }
    virtual void SetSelected(bool selected) { m_bSelected = selected; }

    // Forwarded to the key's track.
    i32 GetTime() const;
    bool MoveTo(i32 frame);
    void GetKeysAtSameTime(qCTVector<qCSequencerKeyframe*>& out) const;
    void ApplyInterpolation(i32 type);

    i32 m_eInterpolation = qSSequencerInterpolation::Linear;
    qCSequencerTrack* m_pTrack = nullptr; // not owned, not stored
    bool m_bSelected = false;            // not stored
};

class qCSequencerKeyframeDefault : public qCSequencerKeyframe
{
    Q_META_CLASS(qCSequencerKeyframeDefault, 337444296u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The base, value, custom and broken flags, in-handle, out-handle.
    bool Serialize(qISerializer& s) override;
    // Also marks the key's control point.
    void SetSelected(bool selected) override;

    f32 GetValue() const { return m_fValue; }
    // Stores the value, tells the track (and its enclosing vector track) and notifies.
    void SetValue(f32 value);
    // Leaving "Manual" drops the custom tangents; notifies.
    void ChangeInterpolation(i32 type);
    void SetBrokenTangents(bool broken);
    bool IsManual() const { return m_eInterpolation == qSSequencerInterpolation::Manual; }
    // The control point at (frame, value) in the track's first curve; null when none.
    qCControlPoint* GetControlPoint() const;
    // Set one handle of the control point (the other mirrored when linked) and copy both back.
    void SetInHandle(const qCVec2& handle);
    void SetOutHandle(const qCVec2& handle);
    // The curve's automatic handles for the key's point, copied into the key.
    void ComputeAutoTangents();

    f32 m_fValue = 0.0f;
    qCVec2 m_vInHandle{0.0f, 0.0f};  // absolute (frame, value)
    qCVec2 m_vOutHandle{0.0f, 0.0f}; // absolute (frame, value)
    bool m_bCustomTangents = false;
    bool m_bBrokenTangents = false;

private:
    void SetHandle(const qCVec2& handle, bool inHandle);
};

// A track's keys by frame, ascending. Stored as a u32 count, then "Key" (i32 frame) and "Value"
// (a reference to the keyframe) per entry; the track owns the keyframes.
class qCSequencerKeyMap : public qCTMap<i32, qCSequencerKeyframe*>, public qIMapStorage
{
public:
    // More entries than this in a file fail the read.
    static constexpr u32 kMaxStoredEntries = 1000000;

    qCSequencerKeyMap() = default;
    qCSequencerKeyMap(const qCSequencerKeyMap&) = delete;
    qCSequencerKeyMap& operator=(const qCSequencerKeyMap&) = delete;

    // Reading empties the map and appends the entries in file order; a failed entry (or a frame
    // or keyframe listed twice) empties it again and fails. Keyframes read are taken by the map.
    bool Serialize(qISerializer& s) override;
    // Deletes every keyframe and empties the map.
    void DeleteAll();
};

// A listener of a track: function(object, track).
struct qSSequencerTrackListener
{
    void* m_pObject = nullptr;
    void (*m_pfnChanged)(void* object, qCSequencerTrack* track) = nullptr;
};

class qCSequencerTrack : public qISerializable
{
    Q_META_CLASS(qCSequencerTrack, 336991601u)

public:
    qCSequencerTrack();
    qCSequencerTrack(const qCSequencerTrack&) = delete;
    qCSequencerTrack& operator=(const qCSequencerTrack&) = delete;
    // Sub-tracks first, then keyframes.
    ~qCSequencerTrack() override;

    // Keys, frames, sub-tracks, enclosing track, name, type label, flag, deletable. Sub-tracks and
    // keyframes read are owned by this track; the enclosing track is set by the parent, not read.
    bool Serialize(qISerializer& s) override;

    // Kind-specific operations; those a kind does not implement do nothing (or return null/false).
    virtual void GetCurves(qCTVector<qCControlPointCurve*>& out) { (void)out; }
    virtual bool HasCurves() const { return false; }
    virtual void SetStateKey(i32 frame, i32 state) { (void)frame, (void)state; }
    virtual void SetKeyFrom(i32 frame, const qCSequencerKeyframeDefault& source) { (void)frame, (void)source; }
    virtual void SetVec3Key(i32 frame, const qCVec3& value) { (void)frame, (void)value; }
    virtual void SetKey(i32 frame, f32 value) { (void)frame, (void)value; }
    // The vector track returns its existing key at the frame; otherwise null.
    virtual qCSequencerKeyframe* AddDefaultKey(i32 frame) { (void)frame; return nullptr; }
    virtual void SetKeyAndNotify(i32 frame, f32 value) { (void)frame, (void)value; }
    virtual void AddDefaultKeyAndNotify(i32 frame) { (void)frame; }
    virtual void SetDefaultVec3(const qCVec3& value) { (void)value; }
    virtual void SetDefaultValue(f32 value) { (void)value; }
    // Moves the key at from, and every sub-track key there, to to; false when to is taken or from
    // empty (nothing moves). Listeners are notified and the changed mark set either way.
    virtual bool MoveKey(i32 from, i32 to);
    virtual qCSequencerKeyframe* FindKeyByControlPoint(const qCControlPoint* point) { (void)point; return nullptr; }
    // Forwards to the enclosing track.
    virtual void OnKeyValueChanged(qCSequencerKeyframe* key, i32 frame);
    virtual void Init(qCTrackEditor* owner) { (void)owner; }
    virtual void Relink(qCTrackEditor* owner) { (void)owner; }
    virtual void DeselectAll() {}
    virtual void RefreshVec3Key(qCSequencerKeyframe* key, i32 frame) { (void)key, (void)frame; }
    virtual void CreateVec3KeyView(i32 frame) { (void)frame; }
    virtual void AddEmptyVec3Key(i32 frame) { (void)frame; }
    // The class every key of this kind of track is of (checked when read).
    virtual const qIMetaClass* GetKeyClass() const;

    // The frame of key (which belongs to this track); 0 when it does not.
    i32 GetKeyTime(const qCSequencerKeyframe* key) const;
    bool HasKeyAt(i32 frame) const { return m_oKeys.Contains(frame); }
    // Null for an empty frame.
    qCSequencerKeyframe* GetKeyAt(i32 frame) const;
    qCTVector<i32> GetKeyFrames() const { return m_viFrames; }
    u32 GetKeyCount() const { return m_viFrames.GetCount(); }

    // Removes the key at frame with every sub-track key there; a sub-track whose removal leaves the
    // enclosing track's frame without sub-track keys removes that key too, else refreshes it.
    void RemoveKey(i32 frame);
    void RemoveKeyInSubtree(i32 frame);
    // Sub-tracks' keys first, then this track's.
    void CollectKeysAt(i32 frame, qCTVector<qCSequencerKeyframe*>& out) const;
    bool HasKeyInSubtree(i32 frame, const qCSequencerTrack* excluded) const;
    bool MoveKeyInSubtree(i32 from, i32 to, const qCSequencerTrack* root);
    bool MoveOwnKey(i32 from, i32 to);
    void UpdateAncestorsAfterMove(i32 from, i32 to);
    // No notification, no rebuild.
    void SetInterpolationAt(i32 frame, i32 type);
    bool IsDeletable() const { return m_bDeletable; }
    void ClearFlags() { m_bFlag = false, m_bDeletable = false; }
    qCSequencerTrack* FindByTreeItem(const void* item);

    // The track holds at least one key.
    i32 NextKeyFrame(i32 frame) const;
    i32 PrevKeyFrame(i32 frame) const;
    i32 NextKeyFrame(const qCSequencerKeyframe* key) const;
    i32 PrevKeyFrame(const qCSequencerKeyframe* key) const;

    void AddListener(void* object, void (*changed)(void*, qCSequencerTrack*));
    void Notify();

    qCSequencerKeyMap m_oKeys;                   // owns the keyframes
    qCTVector<i32> m_viFrames;                   // the same frames, ascending
    qCSequencerTrack* m_pEnclosingTrack = nullptr; // not owned
    qCTVector<qCSequencerTrack*> m_vpChildren;   // owned
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sTypeLabel;
    void* m_pTreeItem = nullptr; // the editor's, not stored
    bool m_bFlag = false;
    bool m_bDeletable = true;
    qCTVector<qSSequencerTrackListener> m_oListeners;
    bool m_bChanged = false;

protected:
    // Enters key at a free frame (map and sorted frames) and sets its track.
    void RegisterKey(i32 frame, qCSequencerKeyframe* key);
    // Takes the entry at frame out of the map and the frames; the keyframe is returned, not deleted.
    qCSequencerKeyframe* UnregisterKey(i32 frame);
    void RemoveOwnKeyAt(i32 frame, bool markChanged);
    void DeleteChildren();
};

class qCSequencerTrackDefault : public qCSequencerTrack
{
    Q_META_CLASS(qCSequencerTrackDefault, 337160980u)

public:
    qCSequencerTrackDefault();

    // The base, then the curve.
    bool Serialize(qISerializer& s) override;

    void GetCurves(qCTVector<qCControlPointCurve*>& out) override { out.Append(&m_oCurve); }
    bool HasCurves() const override { return true; }
    void SetKeyFrom(i32 frame, const qCSequencerKeyframeDefault& source) override;
    // A fresh "Linear" key (replacing any at the frame); no notification, no rebuild.
    void SetKey(i32 frame, f32 value) override;
    qCSequencerKeyframe* AddDefaultKey(i32 frame) override;
    void SetKeyAndNotify(i32 frame, f32 value) override;
    void AddDefaultKeyAndNotify(i32 frame) override;
    void SetDefaultValue(f32 value) override { m_fDefaultValue = value; }
    qCSequencerKeyframe* FindKeyByControlPoint(const qCControlPoint* point) override;
    void Init(qCTrackEditor* owner) override;
    void Relink(qCTrackEditor* owner) override;
    void DeselectAll() override;
    const qIMetaClass* GetKeyClass() const override;

    // The curve again from the keys; with fewer than two keys, default keys at both frames first.
    void RebuildCurve(i32 startFrame, i32 endFrame);
    f32 GetValueAt(i32 frame) const;
    qCControlPointCurve GetCurveCopy() const { return m_oCurve; }
    f32 GetDefaultValue() const { return m_fDefaultValue; }
    qCSequencerKeyframeDefault* GetFloatKeyAt(i32 frame) const;

    f32 m_fDefaultValue = 0.0f; // not stored
    qCControlPointCurve m_oCurve;
};
