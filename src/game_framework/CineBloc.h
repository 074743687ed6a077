// Cine blocs: the effect blocs of a cinematic's timeline. The cinematic player (a higher layer)
// starts, updates and stops them; blocs of lower layers reach the cinematic's scene through the
// getter the player installs.
#pragma once

#include "kernel/text/String.h"
#include "maths/ControlPoint.h"
#include "maths/Ramp.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCCheckReport;
class qCCinematic;
class qCGameNamedEvent;
class qIBase;
class qIGameScene;

class qICineBloc : public qISerializable
{
    Q_META_CLASS(qICineBloc, 0x01391CFCu)

public:
    static constexpr u16 kVersionMinor = 4;

    virtual qICineBloc* Clone() const = 0;
    // The start time, the enabled flag, the name and the row key; older data lack the later ones
    // (and cooked data of minors 2 and 3 the name).
    bool Serialize(qISerializer& s) override;
    // The bloc's span begins and ends; the playing flag follows.
    virtual void OnStart() { m_bPlaying = true; }
    virtual void OnStop() { m_bPlaying = false; }
    // Inside the span: the cinematic's time, seconds from the bloc's start.
    virtual void OnUpdate(f32 time) { (void)time; }
    // The span's length in seconds; a bloc without one is an instant.
    virtual f32 GetSpan() const { return 0.0f; }
    // A playing bloc whose span no longer holds the time, right before OnStop (which a stuck
    // player holds back).
    virtual void OnLeaveSpan() {}
    // A skip that passes over the start of such a bloc does not start it.
    virtual bool IsIgnoredOnSkip() const { return false; }
    // After the OnStop of a skip that passed over the bloc's end.
    virtual void OnSkipped() {}
    // A named event handed to the cinematic (every bloc gets it, in list order).
    virtual void OnNamedEvent(const qCGameNamedEvent&) {}
    // The cinematic's activation and deactivation.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // The data check of the object holding the bloc's timeline; warnings name object.
    virtual void Check(u32 pass, qCCheckReport& report, const qIBase* object)
    {
        (void)pass, (void)report, (void)object;
    }

    qCCinematic* GetCinematic() const { return m_pCinematic; }
    void SetCinematic(qCCinematic* cinematic) { m_pCinematic = cinematic; }
    bool IsPlaying() const { return m_bPlaying; }
    // The scene the bloc's cinematic plays in; null when none.
    qIGameScene* GetScene() const;

protected:
    qCCinematic* m_pCinematic = nullptr; // the holder; not owned
    bool m_bPlaying = false;

public:
    f32 m_fStartTime = 0.0f; // where the span begins on the timeline
    // Owners look some blocs up by it ("MOVE_ANIM").
    qCTString<qChar> m_sBlocName;
    // A disabled bloc is never started, updated or stopped by playback.
    bool m_bEnabled = true;
    // Orders blocs of one timeline before their start times (the track they are edited on).
    u32 m_uRowKey = 0;
};

using qFnCinematicScene = qIGameScene* (*)(const qCCinematic* cinematic);
void SetCinematicSceneGetter(qFnCinematicScene getter);

// A bloc whose span has a stored length; each concrete bloc passes its own default.
class qIDurationCineBloc : public qICineBloc
{
    Q_META_CLASS(qIDurationCineBloc, 0x01391CFDu)

public:
    explicit qIDurationCineBloc(f32 duration) : m_fDuration(duration) {}

    // The base, then the duration.
    bool Serialize(qISerializer& s) override;
    f32 GetDuration() const { return m_fDuration; }
    void SetDuration(f32 duration) { m_fDuration = duration; }
    f32 GetSpan() const override { return m_fDuration; }

protected:
    f32 m_fDuration;
};

// A duration bloc that follows a curve over its normalised span (x from 0 to 1).
class qIFloatRampCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qIFloatRampCineBloc, 0x0726AD78u)

public:
    static constexpr u16 kVersionMinor = 1;

    // A straight line from (0, 0) to (1, 1).
    explicit qIFloatRampCineBloc(f32 duration = 1.0f);

    // The duration bloc, then the curve; data of 1.0 hold a float ramp, turned into the curve.
    bool Serialize(qISerializer& s) override;
    // The curve at time / duration (its start for a span of no length).
    f32 EvaluateAt(f32 time) const;
    // The curve at normalised time x.
    f32 EvaluateNormalized(f32 x) const { return m_oRamp.GetPointAt(x).m_fY; }

    qCControlPointCurve m_oRamp;
};

// A float-ramp bloc with no behaviour of its own: other code reads its ramp (an animatic's
// "MOVE_ANIM" root motion, for one).
class qCBasicFloatRampCineBloc : public qIFloatRampCineBloc
{
    Q_META_CLASS(qCBasicFloatRampCineBloc, 0x0DCE129Du)

public:
    qCBasicFloatRampCineBloc() = default;
    qCBasicFloatRampCineBloc(const qCBasicFloatRampCineBloc&) = default;
    qICineBloc* Clone() const override { return new qCBasicFloatRampCineBloc(*this); }
};
