// Cine blocs: the effect blocs of a cinematic's timeline. The cinematic player starts, updates and
// stops them with time pairs {elapsed, total}: from a normal update {time advanced inside the span,
// local time since the bloc's start capped at its duration}, from a skip {0, local time}, from a
// stop {cinematic time, 0}. Game-object pointers held by a bloc resolve against its cinematic's
// scene and level.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCCheckReport;
class qCCinematic;
class qCGameNamedEvent;
class qCImRenderer;
class qIBase;
class qIGameScene;
struct qSGoDebugDrawParams;
struct qSTime;

class qICineBloc : public qISerializable, public qIGoPtrOwner
{
    Q_META_CLASS(qICineBloc, 0x01391CFCu)

public:
    static constexpr u16 kVersionMinor = 4;

    // The start time, the enabled flag, the name and the row key; older data lack the later ones
    // (and cooked data of minors 2 and 3 the name).
    bool Serialize(qISerializer& s) override;
    // A "qCCineBloc" record of 1.0 is this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    virtual void OnSetup() {}
    // An icon image path editors show; empty by default.
    virtual const qCTString<qChar>& GetEditorIcon() const;
    virtual bool HasDuration() const { return false; }
    // Only for blocs with a duration (callers test HasDuration); others ignore it.
    virtual void SetDuration(f32 duration) { (void)duration; }
    virtual f32 GetDuration() const = 0;
    // (seconds from the bloc's start, value) points editors draw.
    virtual void GetDisplayCurve(qCTVector<qCVec2>& points) const { (void)points; }
    virtual void GetKeyTimes(qCTVector<f32>& times) const { (void)times; }
    virtual void SetEditTime(f32 time) { (void)time; }
    // A named event handed to the cinematic (every bloc gets it, in list order).
    virtual void OnNamedEvent(const qCGameNamedEvent&) {}
    virtual bool IsEditable() const { return true; }
    // The holder moved: blocs holding positions shift them.
    virtual void MoveBy(const qCVec3& delta) { (void)delta; }
    // A playing bloc whose span no longer holds the time, right before OnStop (which a stuck
    // player holds back).
    virtual void OnLeaveSpan() {}
    // A skip that passes over the start of such a bloc does not start it.
    virtual bool IsIgnoredOnSkip() const { return false; }
    // After the OnStop of a skip that passed over the bloc's end.
    virtual void OnSkipped() {}
    // The data check of the object holding the bloc's timeline; warnings name object.
    virtual void Check(u32 pass, qCCheckReport& report, const qIBase* object)
    {
        (void)pass, (void)report, (void)object;
    }
    // Draws the bloc's paths and targets with the context's draw parameters, and its state at a
    // local time when that lies in [0, duration].
    virtual void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime)
    {
        (void)renderer, (void)context, (void)localTime;
    }
    // The cinematic's activation: blocs look up what they act on, and let go on deactivation.
    // Overrides call the base, which keeps the active flag.
    virtual void Activate() { m_bActive = true; }
    // The scene's levels changed: pointers resolve again.
    virtual void OnSceneChanged() {}
    virtual void Deactivate() { m_bActive = false; }
    // The span begins and ends; overrides set and clear the playing flag as these do, since the
    // player knows from it alone which blocs are inside their spans.
    virtual void OnStart(const qSTime& time);
    virtual void OnStop(const qSTime& time);
    virtual void OnUpdate(const qSTime& time);

    // Game-object pointers: "level" and other contexts through the cinematic's level and scene;
    // "sib:" paths never resolve for blocs. Without a cinematic, scene or level: nothing.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    // The names of the scene's levels.
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // The four points of a fade trapezoid: (0, 0), (fadeIn, 1), (D - fadeOut, 1), (D, 0).
    void BuildFadeDisplayCurve(qCTVector<qCVec2>& points, f32 fadeIn, f32 fadeOut) const;
    // The name when set, else the class label.
    void GetLabel(qCTString<qChar>& out) const;

    qCCinematic* GetCinematic() const { return m_pCinematic; }
    void SetCinematic(qCCinematic* cinematic) { m_pCinematic = cinematic; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsActive() const { return m_bActive; }
    // The scene the bloc's cinematic plays in; null when none.
    qIGameScene* GetScene() const;

protected:
    qCCinematic* m_pCinematic = nullptr; // the holder; not owned
    bool m_bPlaying = false;
    bool m_bActive = false;

public:
    // Orders blocs of one timeline before their start times (the track they are edited on).
    u32 m_uRowKey = 0;
    f32 m_fStartTime = 0.0f; // where the span begins on the timeline
    // Owners look some blocs up by it ("MOVE_ANIM"); the stick-time bloc matches events to it.
    qCTString<qChar> m_sBlocName;
    // A disabled bloc is never started, updated or stopped by playback.
    bool m_bEnabled = true;
};

// A bloc that happens at its start time.
class qIInstantCineBloc : public qICineBloc
{
public:
    f32 GetDuration() const override { return 0.0f; }
};

// A bloc whose span has a stored length; each concrete bloc passes its own default.
class qIDurationCineBloc : public qICineBloc
{
    Q_META_CLASS(qIDurationCineBloc, 0x01391CFDu)

public:
    explicit qIDurationCineBloc(f32 duration) : m_fDuration(duration) {}

    // The base, then the duration.
    bool Serialize(qISerializer& s) override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    void SetDuration(f32 duration) override { m_fDuration = duration; }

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
    // One point (x * duration, y) per control point.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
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
};
