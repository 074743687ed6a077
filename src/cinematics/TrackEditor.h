// The track editor document: a set of sequencer tracks with the frame rate and the time range they
// use. Component settings embed one (EntityCpntTrackSequencer.h) and play it at run time; the
// editor windows edit it. The document owns its top-level tracks.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qIMetaClass;
class qCUIWindow;
class qCSequencerTrack;
class qCTrackEditorWnd;

class qCTrackEditor : public qISerializable
{
    Q_META_CLASS(qCTrackEditor, 336839937u)

public:
    static constexpr u32 kMaxFramerate = 120;

    qCTrackEditor() = default;
    qCTrackEditor(const qCTrackEditor&) = delete;
    qCTrackEditor& operator=(const qCTrackEditor&) = delete;
    // Closes the window showing the document (unless it is closing already), then deletes the
    // tracks.
    ~qCTrackEditor() override;

    // Frame rate, start time, end time, text, then the top-level tracks as references (owned).
    // A stored frame rate is read as it stands, above 120 too.
    bool Serialize(qISerializer& s) override;
    // Relinks every top-level track.
    void PostLoad(qISerializerPostLoad& loader) override;
    void RelinkTracks();
    bool NeedsPostLoad() const override { return true; }

    // Opens the track editor window in the editor tools; nothing outside them.
    void UiShowWindow() {}
    static void _RegisterMembers(qIMetaClass* meta);

    u32 GetFramerate() const { return m_uFrameRate; }
    // Ignored when 0 or above 120.
    void SetFramerate(u32 framerate);
    i32 TimeToFrame(f32 seconds) const;
    f32 FrameToTime(i32 frame) const;
    i32 GetStartFrame() const { return TimeToFrame(m_fStartTime); }
    i32 GetEndFrame() const { return TimeToFrame(m_fEndTime); }
    i32 GetCurrentFrame() const { return TimeToFrame(m_fTime); }

    void StartPlaying() { m_bPlaying = true; }
    void StopPlaying() { m_bPlaying = false; }
    bool HasTimeListeners() const { return !m_vTimeListeners.IsEmpty(); }
    // While playing: the current time advances by dt, back to the start once past the end; then
    // the time listeners are called.
    void Update(f32 dt);
    void AdvancePlayback(f32 dt) { Update(dt); }
    void TogglePlaying() { m_bPlaying = !m_bPlaying; }

    // Cursor moves; each one calls the time listeners. Steps are one frame and not clamped: a
    // step from just before the end may pass it by less than a frame.
    void GoToStart();
    void GoToEnd();
    void StepForward();
    void StepBack();
    void SetTime(f32 seconds) { m_fTime = seconds; }
    f32 GetTime() const { return m_fTime; }
    void CallTimeListeners();
    // The listener is called after every change of the current time.
    void AddTimeListener(void* object, void (*call)(void* object, qCTrackEditor* document));
    void RemoveTimeListeners(void* object);

    qCSequencerTrack* AddDefaultTrack();
    qCSequencerTrack* AddVec3Track();
    qCSequencerTrack* AddActivateCpntTrack();
    // Removes a deletable track from the tree and deletes it, then calls the tracks-changed
    // delegate. False (nothing done) for a track that may not be deleted or is not in the tree.
    bool DeleteTrack(qCSequencerTrack* track);

    // The per-frame delegate leaves its list for the update list of the shown window's desktop,
    // and the window's curve view takes its place and size again.
    void AttachToWindow();
    // The per-frame delegate leaves its list; neither the list nor the window is kept.
    void Detach();

    // Every track, depth first, whose class is of the given kind.
    qCTVector<qCSequencerTrack*> GetTracksOfClass(const qIMetaClass* kind) const;
    qCTVector<qCSequencerTrack*> CollectTracksOfKind(const qIMetaClass* kind) const { return GetTracksOfClass(kind); }
    // Tracks of exactly that class (derived classes are not counted).
    u32 CountTracksOfClass(const qIMetaClass* meta) const;
    // The first track, root tracks in order and each one's subtree depth first, shown by the item.
    qCSequencerTrack* FindTrackByItem(const void* item) const;
    // Every root track drawn as curves deselects its curve points.
    void ClearCurveSelections();
    // Float tracks (exactly that class) take the document's start and end frames; other tracks pass
    // it down to their sub-tracks.
    void ApplyFrameRange();
    void AdoptDefaultTrack(qCSequencerTrack* track);

    // The handler every track registers: the track joins the changed list and its curve is rebuilt
    // over the document's start and end frames.
    static void OnTrackChanged(void* document, qCSequencerTrack* track);

    struct STimeListener
    {
        void* m_pObject = nullptr;
        void (*m_pfnCall)(void* object, qCTrackEditor* document) = nullptr;
    };

    u32 m_uFrameRate = 60;
    f32 m_fStartTime = 0.0f;
    f32 m_fEndTime = 10.0f;
    f32 m_fTime = 0.0f;
    qCTString<qChar> m_sText;
    qCTVector<qCSequencerTrack*> m_vTracks; // owned
    qCTDelegate<void()> m_dTracksChanged; // called after a track was deleted
    qCTVector<qCSequencerTrack*> m_vpChangedTracks;
    bool m_bPlaying = false;
    qCTVector<STimeListener> m_vTimeListeners;
    qISerializable* m_pCpntSettingsOwner = nullptr; // not owned
    qISerializable* m_pGoPtrOwner = nullptr;        // not owned: the embedding settings
    qCTrackEditorWnd* m_pWindow = nullptr;          // not owned: the window showing the document
    qCUIWindow* m_pOwnerWindow = nullptr;           // not owned: closed when the document goes
    qCDelegateList<void(f32)>* m_pUpdateList = nullptr; // the list m_dUpdate is in
    qCTDelegate<void(f32)> m_dUpdate;               // the document's per-frame call
    // What the editor tools lend the document for its window, set when a window takes a document
    // (this layer cannot see the window class): the track window's close, the update list of its
    // desktop, the curve view's refresh of its place and size, and the owner window's close.
    struct qSWindowCalls
    {
        void (*m_pfnCloseEditor)(qCTrackEditorWnd* window);
        qCDelegateList<void(f32)>* (*m_pfnUpdateList)(qCTrackEditorWnd* window);
        void (*m_pfnRefreshCurves)(qCTrackEditorWnd* window);
        void (*m_pfnClose)(qCUIWindow* window);
    };
    static inline qSWindowCalls s_oWindowCalls{nullptr, nullptr, nullptr, nullptr};

private:
    template <class T>
    qCSequencerTrack* AddTrack();
    void DeleteTracks();
    // The track and its sub-tracks leave the changed list.
    void ForgetChanged(const qCSequencerTrack* track);
};
