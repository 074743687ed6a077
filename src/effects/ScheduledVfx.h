// Scheduled visual effects: an effect whose runtimes are driven by a timeline of effect blocs.
// Binding an effect to its settings re-syncs its runtime pool, re-copies the timeline and binds
// the timeline's blocs to the effect; a runtime of a given class is found by a filtered walk.
#pragma once

#include "game_framework/Cinematic.h"
#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

#include <functional>

class qCScheduledVfx;
class qIGameScene;
class qIMetaClass;
class qCVisualEffectRtPool;
class qCVisualEffectSettings;

// A runtime of a visual effect. An effect that contains others passes them on in its walk.
class qIVisualEffectRt : public qISerializable
{
    Q_META_CLASS(qIVisualEffectRt, 0x7A110001u)

public:
    enum class EWalk
    {
        GoOn,
        Stop,
    };
    using Filter = std::function<EWalk(qIVisualEffectRt&)>;

    // Passes this effect, then (while the filter says go on) the ones it contains; false when the
    // filter stopped the walk.
    virtual bool WalkFiltered(const Filter& filter) { return filter(*this) == EWalk::GoOn; }
    // The settings entry this runtime was made from.
    const void* m_pEntry = nullptr;
};

class qCVisualEffectRtPool
{
public:
    qCVisualEffectRtPool() = default;
    qCVisualEffectRtPool(const qCVisualEffectRtPool&) = delete;
    qCVisualEffectRtPool& operator=(const qCVisualEffectRtPool&) = delete;
    ~qCVisualEffectRtPool() { Clear(); }
    void Clear();
    // Told by the effect's Stop.
    void Stop(i32) { ++m_uStops; }

    qCTVector<qIVisualEffectRt*> m_vpRuntimes;
    u32 m_uStops = 0;
};

// The settings group: one entry per runtime, each with the factory that makes its runtime.
class qCVisualEffectSettings
{
public:
    struct SEntry
    {
        qIVisualEffectRt* (*m_pfnCreate)() = nullptr;
        u32 m_uApplied = 0; // how many times the entry was applied to a runtime
    };
    // One runtime per entry made by the same factory in the same order: the entries are applied
    // again; otherwise the pool is rebuilt.
    void SyncRuntimePool(qCVisualEffectRtPool& pool);

    qCTVector<SEntry*> m_vpEntries;
};

class qCVfxEventCineBloc : public qICineBloc
{
    Q_META_CLASS(qCVfxEventCineBloc, 127731852u)

public:
    qICineBloc* Clone() const override { return new qCVfxEventCineBloc(*this); }
    qCScheduledVfx* m_pOwner = nullptr;
};

class qCVfxControlCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCVfxControlCineBloc, 127740852u)

public:
    qCVfxControlCineBloc() : qIDurationCineBloc(1.0f) {}

    qICineBloc* Clone() const override { return new qCVfxControlCineBloc(*this); }
    void Bind(qCVisualEffectSettings* settings, qCVisualEffectRtPool* pool)
    {
        m_pSettings = settings;
        m_pPool = pool;
    }
    qCVisualEffectSettings* m_pSettings = nullptr;
    qCVisualEffectRtPool* m_pPool = nullptr;
};

// The ini file new settings read their default loop flag from (none: false).
void SetScheduledVfxIniFile(const char* path);

class qCScheduledVfxSettings
{
public:
    // The loop flag comes from "DefaultLoop" of the ini section "ScheduledVfxSettings".
    qCScheduledVfxSettings();

    qCVisualEffectSettings m_oGroup;
    qCCinematic m_oTimeline;
    bool m_bLoop = false;
    f32 m_fStartSpread = 0.0f;
};

class qCScheduledVfx
{
public:
    enum ELoopMode : i32
    {
        Loop_Off = 0,
        Loop_On = 1,
        Loop_FromSettings = 2,
    };

    // Binds the effect to settings (not null); new settings restart a playing effect.
    static void ApplySettings(qCScheduledVfxSettings* settings, qCScheduledVfx& effect, i32 loopMode);
    // The first runtime whose meta class is meta (by identity), or null.
    qIVisualEffectRt* FindRuntimeByType(const qIMetaClass* meta);

    void Stop(i32 value);
    void Play();
    bool IsPlaying() const { return m_bPlaying; }

    qCScheduledVfxSettings* m_pSettings = nullptr;
    qCVisualEffectRtPool m_oPool;
    qCCinematic m_oTimeline;
    bool m_bLoop = false;
    f32 m_fStartSpread = 0.0f;
    f32 m_fSpreadBase = 0.0f;
    u32 m_uPlays = 0;

private:
    bool m_bPlaying = false;
};
