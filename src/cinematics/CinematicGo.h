// The cinematic game object: how level data place a cinematic. Its component embeds the cinematic,
// plays it on game start or from scripts, updates it every frame while it plays, keeps it placed at
// the object, hands it the object's named events and saves its play state.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/Cinematic.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"

// The play state a save keeps, and whether the cinematic ever played.
struct qSCinematicGoPlayState
{
    bool m_bIsPlaying = false;
    bool m_bIsPaused = false;
    bool m_bIsLooping = false;
    bool m_bIsStuck = false;
    f32 m_fCurTime = -3.4028235e38f;
    bool m_bHasEverPlayed = false;
};

class qCCinematicGoState : public qIGoState
{
    Q_META_CLASS(qCCinematicGoState, 0x077197D5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Has ever played, then from 1.1 playing, (1.2) paused, (1.1) looping, stuck and the time.
    bool Serialize(qISerializer& s) override;

    qSCinematicGoPlayState m_oState;
};

class qCGoCptCinematic : public qITransformedGoCpt
{
    Q_META_CLASS(qCGoCptCinematic, 0x01671C44u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;
    static constexpr i32 kStepPriority = 10;

    qCGoCptCinematic() = default;
    ~qCGoCptCinematic() override;

    // The component part (with the transform flag from 1.6), then by minor version the cinematic
    // (1), play on start (2), loop on start (3), play only once (4; older data take play on start),
    // save play state (5).
    bool Serialize(qISerializer& s) override;
    // A recorded parent "qCGoComponent" is the transformed component of 1.0.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // Plays from 0 unless playing already or played once when only once is allowed.
    void Play(bool loop, bool updateNow);
    void Stop();
    // The update step's call: the player moves on; the step is left once playback ended.
    void _GameUpdate(const qSTime& time);
    // Jumps to time (clamped to the timeline) so that the blocs see the crossing in one update.
    void SetCurrentTime(f32 time);
    void ApplyState(const qSCinematicGoPlayState& state);
    void FillState(qSCinematicGoPlayState& state) const;

    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void OnOwnerTransformChanged(u32 mask, bool local) override;

    qCCinematic& GetCinematic() { return m_oCinematic; }
    const qCCinematic& GetCinematic() const { return m_oCinematic; }
    qCCinematicPlayer& GetPlayer() { return m_oCinematic.GetPlayer(); }
    bool HasEverPlayed() const { return m_bHasEverPlayed; }
    bool IsInUpdateStep() const { return m_pSteps != nullptr; }

    using Step = qCTGameAtomArrayScheduleStep<qCGoCptCinematic, &qCGoCptCinematic::_GameUpdate, kStepPriority, kTypeId>;

    bool m_bPlayOnStart = false;
    bool m_bPlayOnlyOnce = false;
    bool m_bLoopOnStart = false;
    bool m_bSavePlayState = false;

private:
    void JoinStep();
    void LeaveStep();
    void PlaceCinematic();

    qCCinematic m_oCinematic;
    bool m_bHasEverPlayed = false;
    qCScheduler* m_pSteps = nullptr; // the step list joined, while in the update step
};

class qCCinematicGo : public qCPosRotGo
{
    Q_META_CLASS(qCCinematicGo, 0x019D9234u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // The script method ids ("Sc_PlayCinematic" first, then the order of the methods below).
    static constexpr u32 kFirstMethodId = 0x019D9235u;
    static constexpr u32 kIsPlayingMethodId = kFirstMethodId + 3;

    qCCinematicGo();
    ~qCCinematicGo() override;
    qCCinematicGo(const qCCinematicGo&) = delete;
    qCCinematicGo& operator=(const qCCinematicGo&) = delete;

    // The position part (only the game-object part before 1.1), then the component.
    bool Serialize(qISerializer& s) override;
    // A recorded parent "qCGameObject" is the position object of 1.0.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // A box from -1 to 1 on each axis at the object's place.
    void GetDebugBox(qCOBox3& out) const override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    // Every bloc moves by the position's change.
    void SetPosition(const qCVec3& position) override;
    // Handed to every bloc of the cinematic.
    void OnNamedEvent(const qCGameNamedEvent& event) override;

    void Sc_PlayCinematic() { m_oComponent.Play(false, true); }
    void Sc_PlayCinematicLoop() { m_oComponent.Play(true, true); }
    void Sc_StopCinematic() { m_oComponent.Stop(); }
    bool Sc_IsPlayingCinematic() { return m_oComponent.GetPlayer().m_bIsPlaying; }
    bool Sc_HasEverPlayed() const { return m_oComponent.HasEverPlayed(); }
    // -1 while not playing.
    f32 Sc_GetCinematicCurrentTime();
    void Sc_Stick() { m_oComponent.GetPlayer().Stick(); }
    void Sc_Unstick() { m_oComponent.GetPlayer().Unstick(); }
    void Sc_Pause() { m_oComponent.GetPlayer().Pause(); }

    qCGoCptCinematic& GetComponent() { return m_oComponent; }
    qCCinematic& GetCinematic() { return m_oComponent.GetCinematic(); }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCGoCptCinematic m_oComponent;
};
