// Scheduled visual effects: an effect whose runtimes are driven by a timeline of effect blocs.
// Binding an effect to its settings re-syncs its runtime pool, re-copies the timeline and binds
// the timeline's blocs to the effect; a runtime of a given class is found by a filtered walk.
#pragma once

#include "effects/framework/VisualEffect.h"
#include "game_framework/Cinematic.h"
#include "kernel/containers/NodeList.h"
#include "platform/Types.h"

class qCScheduledVfx;
class qIGameScene;
class qIMetaClass;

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

// Listed, while attached, in its scene's scheduled-effect context.
class qCScheduledVfx : public qCTNodeListNode<qCScheduledVfx, 0>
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
    // The first runtime, in walk order, whose meta class is exactly meta, or null.
    qIRsRuntime* FindRuntimeByType(const qIMetaClass* meta);

    void Stop(bool immediate);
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
