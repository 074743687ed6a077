// Cinematic blocs that change the scene's camera without owning it: each holds a camera modifier
// and hangs it in the camera context's modifier tree while it plays. The camera root groups the
// modifiers of the camera animation blocs of its cinematic so that it blends them all together.
#pragma once

#include "cameras/CameraModifier.h"
#include "game_framework/CineBloc.h"
#include "maths/ControlPoint.h"

class qCCameraSceneContext;

// The stored minor of typeId: the file's (major 1) when reading, current otherwise.
u32 CineStoredMinor(qISerializer& s, u32 typeId, u32 current);

// The camera context of the bloc's cinematic's scene; null without a scene or context.
qCCameraSceneContext* FindCineCameraContext(const qICineBloc& bloc);

// Changes the field of view along a curve over the normalised span.
class qCCineBlocCamFov : public qIDurationCineBloc
{
    Q_META_CLASS(qCCineBlocCamFov, 0x118078B8u)

public:
    static constexpr u16 kVersionMinor = 2;

    // Flat at 70 degrees.
    qCCineBlocCamFov();
    qCCineBlocCamFov(const qCCineBlocCamFov&) = default;

    // The duration bloc, a dropped float in data of 1.0, then the curve.
    bool Serialize(qISerializer& s) override;
    // 17 samples of the curve over the span.
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void Activate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    qCControlPointCurve m_oFovCurve; // x: normalised time, y: degrees
    qCFovCameraModifier m_oModifier;
    qCCameraSceneContext* m_pCameraContext = nullptr; // not owned
};

// One sine axis of a camera shake: amplitude and frequency around their means, drawn anew at each
// start, with an optional random sign.
class qCCameraShakeAxis : public qISerializable
{
    Q_META_CLASS(qCCameraShakeAxis, 0x109492E1u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCCameraShakeAxis() = default;
    qCCameraShakeAxis(const qCCameraShakeAxis&) = default;
    qCCameraShakeAxis& operator=(const qCCameraShakeAxis&) = default;

    // The means and biases, then the sign flag; data of 1.1 held a minimum and a range.
    bool Serialize(qISerializer& s) override;
    // "Yes (amplitude > 0)" or "No", appended.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Draws amplitude, frequency, then (when asked for) the sign, from the engine's rand().
    void Randomize();
    // The axis value at t; a frequency f completes one period every 2 / f seconds.
    f32 Evaluate(f32 t, f32 intensity, f32 frequencyScale) const;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fAmplitudeMean = 0.0f;
    f32 m_fAmplitudeBias = 0.0f;
    f32 m_fFrequenceMean = 1.0f;
    f32 m_fFrequenceBias = 0.0f;
    bool m_bInverseSinRand = true;
    f32 m_fAmplitudeOffset = 0.0f;
    f32 m_fFrequencyOffset = 0.0f;
    bool m_bInverted = false;
};

// Seven shake axes driving a transform modifier: three moves, three rolls and the fov.
class qCCameraShake : public qISerializable
{
    Q_META_CLASS(qCCameraShake, 0x10943ADAu)

public:
    static constexpr f32 kFadeOutTime = 0.1f;

    qCCameraShake() = default;
    qCCameraShake(const qCCameraShake&) = default;
    qCCameraShake& operator=(const qCCameraShake&) = delete;
    // Leaves no pointer to its modifier in the context's tree.
    ~qCCameraShake() override;

    // The seven axes as embedded objects.
    bool Serialize(qISerializer& s) override;
    // Hangs the modifier at the end of the root's list at full weight and draws new offsets.
    void Start(const qSTime& time);
    // Lets the modifier fade out; the context then drops it.
    void Stop();
    // The seven axis values at shake time t, into the modifier; returns the last.
    f32 Evaluate(f32 t);
    void Update(const qSTime& time);
    void SetCameraContext(qCCameraSceneContext* context) { m_pCameraContext = context; }
    qCCameraSceneContext* GetCameraContext() const { return m_pCameraContext; }
    static void _RegisterMembers(qIMetaClass* meta);

    qCCameraShakeAxis m_oMoveX, m_oMoveY, m_oMoveZ;
    qCCameraShakeAxis m_oRollX, m_oRollY, m_oRollZ;
    qCCameraShakeAxis m_oFov;
    qCTransformCameraModifier m_oModifier;
    f32 m_fStartTime = 0.0f;
    f32 m_fIntensity = 1.0f;
    f32 m_fFrequencyScale = 1.0f;

private:
    qCCameraSceneContext* m_pCameraContext = nullptr; // not owned
};

// Shakes the camera, fading out towards the end of the span, optionally weaker with distance.
class qCCineBlocCamShake : public qICineBloc
{
    Q_META_CLASS(qCCineBlocCamShake, 0x1090B03Fu)

public:
    static constexpr u16 kVersionMinor = 2;

    qCCineBlocCamShake() = default;
    qCCineBlocCamShake(const qCCineBlocCamShake&) = default;

    // The base, the shake, the duration; the fade-out start from 1.1, the distances from 1.2.
    bool Serialize(qISerializer& s) override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    void SetDuration(f32 duration) override { m_fDuration = duration; }
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void Activate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // 1 up to the near distance, 0 from the far one, linear between; 1 without a context.
    f32 GetDistanceFactor() const;

    qCCameraShake m_oShake;
    bool m_bDistanceAttenuation = false;
    bool m_bUseContextDistances = true;
    f32 m_fNearDistance = 10.0f;
    f32 m_fFarDistance = 20.0f;
    f32 m_fDuration = 1.0f;
    f32 m_fFadeOutStart = 0.0f; // 0: the whole span fades
    qCCameraSceneContext* m_pCameraContext = nullptr; // not owned

private:
    // Distance and context scale; 1 without a context.
    f32 ContextFactor() const;
};

// Smooth noise on the camera with a cosine ease in and out of its weight.
class qCCineBlocCamNoise : public qICineBloc
{
    Q_META_CLASS(qCCineBlocCamNoise, 0x069C062Eu)

public:
    qCCineBlocCamNoise() = default;
    qCCineBlocCamNoise(const qCCineBlocCamNoise&) = default;

    // The base, the duration, the twelve noise floats, the ease time, the intensity.
    bool Serialize(qISerializer& s) override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    void SetDuration(f32 duration) override { m_fDuration = duration; }
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void Activate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // The weight at local time t.
    f32 GetIntensityAt(f32 t) const;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fDuration = 5.0f;
    f32 m_fMaxIntensity = 1.0f;
    f32 m_fEaseInOut = 0.0f;
    qCNoiseCameraModifier m_oCamModifier;
    qCCameraSceneContext* m_pCameraContext = nullptr; // not owned
};

// A container modifier with its own blend in and out; the camera animation blocs of the
// cinematic hang their modifiers in the first one.
class qCCamRootCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCCamRootCineBloc, 0x0ADA99DAu)

public:
    qCCamRootCineBloc() : qIDurationCineBloc(1.0f) {}
    qCCamRootCineBloc(const qCCamRootCineBloc&) = default;

    // The duration bloc, the blend mode, the blend time.
    bool Serialize(qISerializer& s) override;
    void Activate() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // The first bloc of cinematic that is a camera root, or null.
    static qCCamRootCineBloc* FindFirstIn(const qCCinematic* cinematic);

    i32 m_iBlendMode = 0;
    f32 m_fBlendTime = 1.0f;
    qCCameraModifier m_oModifier;
    qCCameraSceneContext* m_pCameraContext = nullptr; // not owned
};
