// A cinematic: a timeline of owned blocs with a duration, and the player that moves a time along it
// and tells the blocs when playback enters, covers and leaves their spans. Owners (scheduled effects,
// animation components) embed one by value and drive its player from their own updates.
#pragma once

#include "game_framework/CineBloc.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCCheckReport;
class qCCinematic;
class qCGameLevel;
class qCGameNamedEvent;
class qIBase;
class qIGameNamedEventReceiver;
class qIGameScene;
class qIMetaClass;
struct qSTime;

// What a save keeps of a player: its flags and time.
struct qSCinematicPlayState
{
    bool m_bIsPlaying = false;
    bool m_bIsPaused = false;
    bool m_bIsLooping = false;
    bool m_bIsStuck = false;
    f32 m_fCurTime = -3.4028235e38f;
};

class qCCinematicPlayer
{
public:
    explicit qCCinematicPlayer(qCCinematic* cinematic) : m_pCinematic(cinematic) {}
    virtual ~qCCinematicPlayer() = default;
    qCCinematicPlayer(const qCCinematicPlayer&) = delete;
    qCCinematicPlayer& operator=(const qCCinematicPlayer&) = delete;

    // Stops a playing player, then plays from startTime; updateNow starts the blocs at that time.
    void Play(bool loop, f32 startTime, bool updateNow);
    // Outside an update: playing blocs stop, the time goes back to 0 and the player is unstuck.
    // Inside one only the playing flag clears; the update finishes the stop.
    void Stop();
    // Moves the time by dt (clamped to the duration) and drives the blocs; at the end it wraps
    // when looping, else stops and tells its end listeners.
    void Update(f32 dt);
    // The owner's frame: Advance by its elapsed time.
    void Tick(const qSTime& time);
    // Update when playing and not paused.
    void Advance(f32 dt)
    {
        if (m_bIsPlaying && !m_bIsPaused)
            Update(m_bIsStuck ? 0.0f : dt);
    }
    bool IsInUpdate() const { return m_bInUpdate; }
    // Calls the start hooks once for this player's cinematic.
    void AnnounceStart();
    // The first time a player of a cinematic in a scene of parameter 0 plays: AnnounceStart.
    void NotifyFirstPlay();
    // AnnounceStart once, and only when scene is a game scene built with parameter 0.
    void AnnounceStartOnceIn(const qIGameScene* scene);

    // The next update, after its bloc walk, jumps forward to time: the blocs it passes over start
    // and stop in time order, and reaching the end stops playback. Backward skips are dropped.
    void SkipTo(f32 time)
    {
        m_fSkipTarget = time;
        m_bSkipPending = true;
    }
    // Every bloc of the cinematic, enabled or not, in list order.
    void SendNamedEvent(const qCGameNamedEvent& event);
    // Stops a playing player, then takes the saved state (its paused flag is not applied).
    void RestoreState(const qSCinematicPlayState& state);
    qSCinematicPlayState GetState() const { return {m_bIsPlaying, m_bIsPaused, m_bIsLooping, m_bIsStuck, m_fCurTime}; }
    void Pause() { m_bIsPaused = true; }
    void Resume() { m_bIsPaused = false; }
    // Stuck: updates advance by 0 and no bloc starts; blocs that leave their span stop on unsticking.
    void Stick() { m_bIsStuck = true; }
    void Unstick() { m_bIsStuck = false; }
    bool IsSkipPending() const { return m_bSkipPending; }

    struct SEndListener
    {
        void* m_pObject = nullptr;
        void (*m_pfnCall)(void* object, qCCinematicPlayer* player) = nullptr;
    };

    bool m_bIsPlaying = false;
    bool m_bIsPaused = false;
    bool m_bIsLooping = false;
    bool m_bIsStuck = false;
    f32 m_fCurTime = -3.4028235e38f;
    qCCinematic* m_pCinematic = nullptr; // the owner
    qCTVector<SEndListener> m_vEndListeners;
    // Off: the time moves without touching the blocs (a scrubbing owner).
    bool m_bUpdateBlocs = true;
    bool m_bAnnounced = false;

private:
    void RunSkip();
    void TellEndListeners();

    bool m_bInUpdate = false;
    bool m_bSkipPending = false;
    f32 m_fSkipTarget = 0.0f;
};

// Called with every cinematic whose start a player announces.
using qFnCinematicStartHook = void (*)(void* object, qCCinematic* cinematic);
void AddCinematicStartHook(void* object, qFnCinematicStartHook hook);
void RemoveCinematicStartHook(void* object, qFnCinematicStartHook hook);

class qCCinematic : public qISerializable
{
    Q_META_CLASS(qCCinematic, 0x01391C54u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCCinematic() : m_oPlayer(this) {}
    // Copies go through CopyFrom.
    qCCinematic(const qCCinematic&) = delete;
    qCCinematic& operator=(const qCCinematic&) = delete;
    ~qCCinematic() override { ClearBlocs(); }

    // The blocs (object references, owned), the duration (1.1 and later), the option flag (1.2 and
    // later). Reading replaces the blocs.
    bool Serialize(qISerializer& s) override;

    // Deletes the blocs, then owns a duplicate of each bloc of source made through its binary form
    // (a bloc that cannot be duplicated is left out, logged); duration and the option flag are
    // copied.
    void CopyFrom(const qCCinematic& source);
    // Rescales the timeline: start times and durations by newDuration / duration; the player's
    // time stays. A timeline of no duration or of one that is not finite, or a new duration that
    // is not finite, is refused and logged.
    bool ScaleDuration(f32 newDuration);
    // The duration and each bloc's start and duration taken back from source, the timeline this
    // one was copied from (blocs matched in order by class; one the copy left out is skipped).
    void RestoreTimingsFrom(const qCCinematic& source);
    f32 GetDuration() const { return m_fDuration; }
    void SetDuration(f32 duration) { m_fDuration = duration; }
    u32 CountBlocsOfType(u32 typeId) const;
    void OnSceneChanged();
    // Editing: every bloc moves by delta; a bloc taken out (stopped and deactivated first, not
    // deleted, its owner left as it was); the largest row key (0 when empty); the list sorted by
    // (row key, start time); a bloc moved one row down or up (row 0 stays).
    void MoveBy(const qCVec3& delta);
    bool RemoveBloc(qICineBloc* bloc);
    u32 GetMaxRowKey() const;
    void SortBlocs();
    void MoveBlocToNextRow(qICineBloc* bloc);
    void MoveBlocToPreviousRow(qICineBloc* bloc);
    // Data checks of the holder start here; nothing of its own to check.
    virtual void Check(u32 pass, qCCheckReport& report, const qIBase* object)
    {
        (void)pass, (void)report, (void)object;
    }
    void ClearBlocs();
    // Its own blocs go; source's blocs, duration and option flag move here (source keeps none).
    void TakeBlocsFrom(qCCinematic& source);
    // Each bloc's activation or deactivation once, tracked by the active flag.
    void Activate();
    void Deactivate();
    // Every bloc in list order.
    void SendNamedEvent(const qCGameNamedEvent& event);

    // Appends a bloc the cinematic owns from now on; an active cinematic activates it and sorts.
    void AddBloc(qICineBloc* bloc);
    // The first bloc named exactly "MOVE_ANIM"; null when none is.
    qICineBloc* FindMoveAnimBloc() const;

    // Who holds the cinematic (an entity component, its settings...): each entry is the object
    // with its meta class.
    struct SOwner
    {
        void* m_pObject = nullptr;
        const qIMetaClass* m_pMeta = nullptr;
    };
    // The first owner whose class is meta or derives from it; null when none is.
    void* FindOwnerOfKind(const qIMetaClass* meta) const;
    void AddOwner(void* object, const qIMetaClass* meta) { m_vOwners.Append({object, meta}); }
    // The first matching entry goes.
    void RemoveOwner(void* object);

    qCCinematicPlayer& GetPlayer() { return m_oPlayer; }
    const qCCinematicPlayer& GetPlayer() const { return m_oPlayer; }

    qCTVector<qICineBloc*> m_vpBlocs;
    qCTVector<SOwner> m_vOwners;
    qIGameScene* m_pScene = nullptr; // the scene it plays in; not owned
    qCGameLevel* m_pLevel = nullptr; // the owner's level; not owned
    qIGameScene* m_pOwnerContext = nullptr; // the owner's scene; not owned
    // What an animatics set binds: its owner's context object and word, and a view of every
    // cinematic of the set.
    qIGameScene* m_pContextObject = nullptr;
    void* m_pContextData = nullptr;
    u32 m_uSiblingCount = 0;
    qCCinematic* const* m_ppSiblings = nullptr;
    qIGameNamedEventReceiver* m_pEventReceiver = nullptr;
    qCMatrix4 m_mTransform = qCMatrix4::Identity;
    f32 m_fDuration = 5.0f;
    bool m_bFollowing = false; // the option flag: stored, read by nothing here
    bool m_bActive = false;

private:
    qCCinematicPlayer m_oPlayer;
};
