/*
 * Cinematic blocs here alter the scene's camera by hanging a member modifier under the root
 * modifier of the camera scene context. Activate looks the context up and keeps the pointer,
 * OnStart attaches the modifier, updates write new values into it, and OnStop ends its effect, so
 * Activate has to run before OnStart or nothing is attached. The fov and noise blocs detach at
 * once on stop, while the shake and the camera root only mark their modifier inactive and let it
 * fade out in the tree. Since the tree is given the address of a member, a modifier must be out of
 * the tree before its holder goes away. Reading and writing follow the stored minor version, so
 * older layouts still load.
 */
#include "cinematics/CameraModifierCineBlocs.h"

#include "app/Scheduler.h"
#include "cameras/CameraSceneContext.h"
#include "cameras/StoredVersion.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kPi = 3.14159265f;

void FillFov(qIMetaClass* meta)
{
    // CineStoredMinor looks up this registered minor when saving, so it decides which layout
    // Serialize writes.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBlocCamFov::kVersionMinor);
    meta->SetLabel("Camera Fov"_qs);
}

void FillShakeBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBlocCamShake::kVersionMinor);
    meta->SetLabel("Camera shake"_qs);
}

void FillRoot(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Camera Root"_qs);
}

// Stored in metres, shown in centimetres.
void ShowInCentimetres(qIMetaField* field)
{
    // Callers pass the result of a registration straight in, so a null field is accepted and
    // ignored.
    if (!field)
        return;
    qCUnitConvert centimetres;
    centimetres.Set(&qUnits::Meters, &qUnits::Centimeters);
    field->SetUnitConvert(centimetres);
}

void RemoveFrom(qCCameraSceneContext* context, qCCameraModifier& modifier)
{
    // A null context is normal: the bloc was never activated, or its scene has no camera context.
    if (context)
        context->GetRootModifier().RemoveChild(&modifier);
}

} // namespace

Q_META_CLASS_REGISTER(qCCineBlocCamFov, qIDurationCineBloc, MetaClassOption_None, &FillFov)
Q_META_CLASS_REGISTER(qCCameraShakeAxis, qISerializable, MetaClassOption_None, &qCCameraShakeAxis::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCameraShake, qISerializable, MetaClassOption_None, &qCCameraShake::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCineBlocCamShake, qICineBloc, MetaClassOption_None, &FillShakeBloc)
Q_META_CLASS_REGISTER(qCCineBlocCamNoise, qICineBloc, MetaClassOption_None, &qCCineBlocCamNoise::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCamRootCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillRoot)

u32 CineStoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    if (s.IsSaving())
    {
        // Registering an older version writes that older layout (old-file seeds and tests).
        const qIMetaClass* meta = FindMetaClassById(typeId, false);
        // The registered minor is capped at the one the code knows: registered 1 with current 2
        // writes layout 1, registered 3 would still write layout 2. An unregistered class writes
        // the current layout.
        return meta ? std::min<u32>(meta->GetClassVersion().m_u16Minor, current) : current;
    }
    const qSClassInfo version = s.GetClassVersion(typeId);
    // A record whose major is not 1 is read with the current layout.
    return version.m_uMajor == 1 ? version.m_uMinor : current;
}

qCCameraSceneContext* FindCineCameraContext(const qICineBloc& bloc)
{
    return FindSceneContextOfKind<qCCameraSceneContext>(bloc.GetScene());
}

// ---------------------------------------------------------------------------------------------
// Field of view

qCCineBlocCamFov::qCCineBlocCamFov() : qIDurationCineBloc(1.0f)
{
    m_oFovCurve.m_v2Range = qCVec2(0.0f, 1.0f);
    m_oFovCurve.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
    // Both handles sit at the height of their key, which keeps the curve level between the two
    // keys. The key at 0 has its handles at x -0.1 and 0.1, the key at 1 at 0.9 and 1.1.
    for (f32 x : {0.0f, 1.0f})
    {
        qCControlPoint point;
        point.MoveTo(qCVec2(x, 70.0f));
        point.m_v2InHandle = qCVec2(x - 0.1f, 70.0f);
        point.m_v2OutHandle = qCVec2(x + 0.1f, 70.0f);
        m_oFovCurve.AddPoint(point);
    }
    m_oFovCurve._RebuildSamples();
    m_oModifier.m_fFov = 70.0f;
}

bool qCCineBlocCamFov::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s))
        return false;
    // Layout 1.0 has one more float between the duration bloc and the curve. It must be consumed
    // on reading or the curve would start four bytes early; when that layout is written, a zero
    // fills its place.
    if (CineStoredMinor(s, kTypeId, kVersionMinor) == 0)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    return m_oFovCurve.Serialize(s);
}

void qCCineBlocCamFov::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    points.Resize(17);
    for (u32 i = 0; i <= 16; ++i)
    {
        // Sixteen steps need seventeen points so that both ends are included. With a duration of
        // 4, point 8 has c = 0.5 and lands at x = 2; y stays in degrees and is not scaled to 0..1.
        const f32 c = f32(i) / 16.0f;
        points[i] = qCVec2(c * m_fDuration, m_oFovCurve.GetPointAt(c).m_fY);
    }
}

void qCCineBlocCamFov::Activate()
{
    qIDurationCineBloc::Activate();
    // OnStart and OnStop both use this pointer. When it is null the bloc still plays but does not
    // touch the camera.
    m_pCameraContext = FindCineCameraContext(*this);
}

void qCCineBlocCamFov::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    m_oModifier.m_fWeight = 1.0f;
    if (m_pCameraContext)
        m_pCameraContext->GetRootModifier().AddChild(&m_oModifier);
}

void qCCineBlocCamFov::OnUpdate(const qSTime& time)
{
    // The curve runs over 0..1, so local time is divided by the duration: 0.5 s into a 2 s span
    // reads the curve at 0.25. The floor of 0.01 avoids a division by zero.
    const f32 x = time.m_fTotal / std::max(m_fDuration, 0.01f);
    m_oModifier.m_fFov = m_oFovCurve.GetPointAt(x).m_fY;
}

void qCCineBlocCamFov::OnStop(const qSTime& time)
{
    RemoveFrom(m_pCameraContext, m_oModifier);
    qIDurationCineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Shake axis

void qCCameraShakeAxis::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCameraShakeAxis;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Camera shake"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fAmplitudeMean, NextMemberId());
    if (auto* bias = Q_META_ATTRIBUTE(meta, C, m_fAmplitudeBias, NextMemberId()))
        bias->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    if (auto* frequency = Q_META_ATTRIBUTE(meta, C, m_fFrequenceMean, NextMemberId()))
    {
        // This limit belongs to the reflected field; Serialize reads the value without applying
        // it.
        frequency->AddConstraint(new qCTMinMetaConstraint<f32>(0.1f));
        frequency->SetUnit(qUnits::NoUnit);
    }
    if (auto* bias = Q_META_ATTRIBUTE(meta, C, m_fFrequenceBias, NextMemberId()))
    {
        bias->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
        bias->SetUnit(qUnits::NoUnit);
    }
    RegisterMetaAttribute<C, &C::m_bInverseSinRand>(meta, NextMemberId(), "m_bInverseSinRand"_qs,
                                                    "Random amplitude sign at start"_qs);
}

bool qCCameraShakeAxis::Serialize(qISerializer& s)
{
    const u32 minor = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!s.SerializeFloat(m_fAmplitudeMean, "m_fAmplitudeMean") || !s.SerializeFloat(m_fAmplitudeBias, "m_fAmplitudeBias") ||
        !s.SerializeFloat(m_fFrequenceMean, "m_fFrequenceMean") || !s.SerializeFloat(m_fFrequenceBias, "m_fFrequenceBias"))
        return false;
    // Data of 1.0 has no flag, so the member keeps the value it had before the read, which is true
    // on a fresh axis.
    if (minor >= 1 && !s.SerializeBool(m_bInverseSinRand, "m_bInverseSinRand"))
        return false;
    // A stored minimum of 2 and range of 4 become bias 2 and mean 4, which covers the same 2 to 6.
    // The bias has to be halved before it is added to the mean. Saving skips this, as it must not
    // alter the members.
    if (!s.IsSaving() && minor == 1)
    {
        // A minimum and a range: the mean lies half the range above the minimum.
        m_fAmplitudeBias *= 0.5f;
        m_fAmplitudeMean += m_fAmplitudeBias;
        m_fFrequenceBias *= 0.5f;
        m_fFrequenceMean += m_fFrequenceBias;
    }
    return true;
}

void qCCameraShakeAxis::GetClassLabel(qCTString<qChar>& out) const
{
    out.Append(m_fAmplitudeMean > 0.0f || m_fAmplitudeBias > 0.0f ? "Yes (amplitude > 0)"_qs : "No"_qs);
}

void qCCameraShakeAxis::Randomize()
{
    // The draw gives 0 to 0.999 in steps of 0.001, stretched over twice the bias and shifted down
    // by it, so the offset lies from -bias up to just under +bias. With bias 0.5, a draw of 250
    // gives 0.25 * 1 - 0.5 = -0.25.
    m_fAmplitudeOffset = f32(qRand() % 1000) * 0.001f * (2.0f * m_fAmplitudeBias) - m_fAmplitudeBias;
    m_fFrequencyOffset = f32(qRand() % 1000) * 0.001f * (2.0f * m_fFrequenceBias) - m_fFrequenceBias;
    m_bInverted = false;
    // The sign takes a random number only when the flag is set, so changing the flag on one axis
    // also shifts the draws of the axes randomized after it.
    if (m_bInverseSinRand)
        m_bInverted = (qRand() & 1u) != 0;
}

f32 qCCameraShakeAxis::Evaluate(f32 t, f32 intensity, f32 frequencyScale) const
{
    // Sine is odd, so negating the time mirrors the wave while it still starts from zero. With a
    // total frequency of 1 and a scale of 1 the wave peaks at 0.5 s and crosses zero at 1 s.
    const f32 s = m_bInverted ? -t : t;
    return (m_fAmplitudeOffset + m_fAmplitudeMean) * intensity *
           std::sin((m_fFrequencyOffset + m_fFrequenceMean) * kPi * frequencyScale * s);
}

// ---------------------------------------------------------------------------------------------
// Shake

void qCCameraShake::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCameraShake;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Camera shake"_qs);
    // The axes' amplitudes are in the units of what they move.
    ShowInCentimetres(Q_META_ATTRIBUTE(meta, C, m_oMoveX, NextMemberId()));
    ShowInCentimetres(Q_META_ATTRIBUTE(meta, C, m_oMoveY, NextMemberId()));
    ShowInCentimetres(Q_META_ATTRIBUTE(meta, C, m_oMoveZ, NextMemberId()));
    // Elements of a braced list are evaluated left to right, so the member ids are taken in the
    // order X, Y, Z.
    for (qIMetaField* roll : {Q_META_ATTRIBUTE(meta, C, m_oRollX, NextMemberId()),
                              Q_META_ATTRIBUTE(meta, C, m_oRollY, NextMemberId()),
                              Q_META_ATTRIBUTE(meta, C, m_oRollZ, NextMemberId())})
        if (roll)
            roll->SetUnit(qUnits::Radians);
    if (auto* fov = Q_META_ATTRIBUTE(meta, C, m_oFov, NextMemberId()))
        fov->SetUnit(qUnits::Degrees);
}

qCCameraShake::~qCCameraShake()
{
    // The context pointer is used here unless null, so the context must outlive the shake or be
    // cleared with SetCameraContext first.
    RemoveFrom(m_pCameraContext, m_oModifier);
}

bool qCCameraShake::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oMoveX, "m_oMoveX") && s.SerializeObject(m_oMoveY, "m_oMoveY") &&
           s.SerializeObject(m_oMoveZ, "m_oMoveZ") && s.SerializeObject(m_oRollX, "m_oRollX") &&
           s.SerializeObject(m_oRollY, "m_oRollY") && s.SerializeObject(m_oRollZ, "m_oRollZ") &&
           s.SerializeObject(m_oFov, "m_oFov");
}

void qCCameraShake::Start(const qSTime& time)
{
    if (!m_pCameraContext)
        return;
    qCCameraModifier& root = m_pCameraContext->GetRootModifier();
    // A restart can come while the modifier is still fading out in the list; removing it first
    // keeps it from being listed twice.
    root.RemoveChild(&m_oModifier);
    root.AddChild(&m_oModifier);
    // The fade time is set to the whole duration held so far, before SetFadeDuration replaces that
    // duration further down.
    m_oModifier.m_fFadeTime = m_oModifier.m_fFadeDuration;
    m_oModifier.m_bActive = true;
    // Undoes what Stop set; otherwise a restarted shake would still be marked for removal.
    m_oModifier.m_bRemoveWhenFaded = false;
    m_oModifier.m_fWeight = 1.0f;
    m_oModifier.SetFadeDuration(kFadeOutTime);
    m_oModifier.m_eFadeCurve = qCCameraModifier::FadeCurve_EaseOut;
    // Shake time counts from here: started at 3.0, an update at 3.5 evaluates the axes at 0.5.
    m_fStartTime = time.m_fTotal;
    for (qCCameraShakeAxis* axis : {&m_oMoveX, &m_oMoveY, &m_oMoveZ, &m_oRollX, &m_oRollY, &m_oRollZ, &m_oFov})
        axis->Randomize();
    // Every sine is zero at time 0, so this clears the offsets left by an earlier pass before the
    // first update.
    Evaluate(0.0f);
}

void qCCameraShake::Stop()
{
    if (!m_pCameraContext)
        return;
    // The modifier is not removed here. It stays in the tree for the fade, so the shake has to
    // live on until then or be destroyed, which takes the modifier out.
    m_oModifier.m_bActive = false;
    m_oModifier.m_bRemoveWhenFaded = true;
    m_oModifier.ResetIfNoFade();
}

f32 qCCameraShake::Evaluate(f32 t)
{
    // Intensity and frequency scale are read at each call and apply to all seven axes, so a caller
    // that changes them does so before evaluating.
    auto value = [&](const qCCameraShakeAxis& axis) { return axis.Evaluate(t, m_fIntensity, m_fFrequencyScale); };
    m_oModifier.m_v3Offset = qCVec3(value(m_oMoveX), value(m_oMoveY), value(m_oMoveZ));
    m_oModifier.m_fPitch = value(m_oRollX);
    m_oModifier.m_fYaw = value(m_oRollY);
    m_oModifier.m_fRoll = value(m_oRollZ);
    m_oModifier.m_fFovOffset = value(m_oFov);
    return m_oModifier.m_fFovOffset;
}

void qCCameraShake::Update(const qSTime& time)
{
    Evaluate(time.m_fTotal - m_fStartTime);
}

// ---------------------------------------------------------------------------------------------
// Shake bloc

bool qCCineBlocCamShake::Serialize(qISerializer& s)
{
    const u32 minor = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qICineBloc::Serialize(s) || !s.SerializeObject(m_oShake, "m_oShake") || !s.SerializeFloat(m_fDuration, ""))
        return false;
    // Fields newer than the data keep their present values. On a fresh bloc reading 1.0 data the
    // fade-out start stays 0, so the whole span fades.
    if (minor >= 1 && !s.SerializeFloat(m_fFadeOutStart, ""))
        return false;
    if (minor >= 2)
        return s.SerializeBool(m_bDistanceAttenuation, "") && s.SerializeBool(m_bUseContextDistances, "") &&
               s.SerializeFloat(m_fNearDistance, "") && s.SerializeFloat(m_fFarDistance, "");
    return true;
}

void qCCineBlocCamShake::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // Only the fade over time is drawn; the distance and context factors depend on the scene and
    // are left out.
    points.Append(qCVec2(0.0f, 1.0f));
    points.Append(qCVec2(m_fFadeOutStart, 1.0f));
    points.Append(qCVec2(m_fDuration, 0.0f));
}

void qCCineBlocCamShake::Activate()
{
    qICineBloc::Activate();
    m_pCameraContext = FindCineCameraContext(*this);
    // The shake needs its own copy of the pointer: its Start, Stop and destructor return or do
    // nothing without it.
    m_oShake.SetCameraContext(m_pCameraContext);
}

f32 qCCineBlocCamShake::GetDistanceFactor() const
{
    if (!m_pCameraContext)
        return 1.0f;
    // The shake's source is the position of the cinematic, or the world origin when the bloc has
    // none.
    const qCVec3 at = m_pCinematic ? m_pCinematic->m_mTransform.GetTranslation() : qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 d = m_pCameraContext->m_v3ShakeReferencePoint - at;
    // In planar mode height is ignored, so a source directly above the reference point counts as
    // distance 0.
    if (m_pCameraContext->m_uShakePlanarDistance == 1)
        d.m_fY = 0.0f;
    const f32 distance = d.GetNorm();
    const f32 nearDistance = m_bUseContextDistances ? m_pCameraContext->m_fShakeNearDistance : m_fNearDistance;
    const f32 farDistance = m_bUseContextDistances ? m_pCameraContext->m_fShakeFarDistance : m_fFarDistance;
    // The far test comes first, so with equal distances the far side wins: near = far = 10 gives 0
    // at 10 and 1 at 9. Past both tests near is less than far, so the division below cannot be by
    // zero.
    if (distance >= farDistance)
        return 0.0f;
    if (distance <= nearDistance)
        return 1.0f;
    // Both differences are negative and their quotient is positive: with near 10 and far 20, a
    // distance of 12 gives -8 / -10 = 0.8.
    return (distance - farDistance) / (nearDistance - farDistance);
}

f32 qCCineBlocCamShake::ContextFactor() const
{
    if (!m_pCameraContext)
        return 1.0f;
    // The context's intensity scale applies even when distance attenuation is off.
    return (m_bDistanceAttenuation ? GetDistanceFactor() : 1.0f) * m_pCameraContext->m_fShakeIntensityScale;
}

void qCCineBlocCamShake::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    m_oShake.m_fIntensity = ContextFactor();
    m_oShake.Start(time);
}

void qCCineBlocCamShake::OnUpdate(const qSTime& time)
{
    const f32 t = time.m_fTotal;
    f32 f = 1.0f;
    // Full strength holds until the fade-out start, then drops linearly to 0 at the end: with a
    // duration of 2 and a fade from 1, t = 1.5 gives 0.5. A fade start at or past the duration
    // means no fade, which also keeps the divisor above zero.
    if (!(m_fFadeOutStart > t || m_fDuration <= m_fFadeOutStart))
        f = 1.0f - (t - m_fFadeOutStart) / (m_fDuration - m_fFadeOutStart);
    // The context factor is worked out again at each update, so the strength follows a reference
    // point that moves during the shake.
    m_oShake.m_fIntensity = f * ContextFactor();
    m_oShake.Evaluate(t - m_oShake.m_fStartTime);
}

void qCCineBlocCamShake::OnStop(const qSTime& time)
{
    m_oShake.Stop();
    qICineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Noise bloc

void qCCineBlocCamNoise::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocCamNoise;
    meta->SetLabel("Camera noise"_qs);
    if (auto* intensity = Q_META_ATTRIBUTE(meta, C, m_fMaxIntensity, NextMemberId()))
        intensity->SetUnit(qUnits::RatioUnit);
    if (auto* ease = RegisterMetaAttribute<C, &C::m_fEaseInOut>(meta, NextMemberId(), "m_fEaseInOut"_qs, "Ease time"_qs))
        ease->SetUnit(qUnits::Seconds);
    // The noise's own vectors, reached through the member modifier.
    using N = qCNoiseCameraModifier;
    // The offset of the modifier in the bloc plus the offset of a vector in the modifier gives the
    // vector's offset from the bloc itself. The names registered below differ from those of the
    // C++ members they point to.
    const u64 base = qMetaFieldDetail::MemberOffset(&C::m_oCamModifier);
    ShowInCentimetres(RegisterMetaAttributeAt<qCVec3>(meta, NextMemberId(), "m_oCamModifier.m_v3MoveAmount"_qs,
                                                      base + qMetaFieldDetail::MemberOffset(&N::m_v3PosAmplitude),
                                                      "Move magnitude"_qs));
    RegisterMetaAttributeAt<qCVec3>(meta, NextMemberId(), "m_oCamModifier.m_v3MoveFrequency"_qs,
                                    base + qMetaFieldDetail::MemberOffset(&N::m_v3PosFrequency), "Move frequency"_qs);
    if (auto* amount = RegisterMetaAttributeAt<qCVec3>(meta, NextMemberId(), "m_oCamModifier.m_v3RollAmount"_qs,
                                                       base + qMetaFieldDetail::MemberOffset(&N::m_v3RotAmplitude),
                                                       "Roll magnitude"_qs))
        amount->SetUnit(qUnits::Radians);
    RegisterMetaAttributeAt<qCVec3>(meta, NextMemberId(), "m_oCamModifier.m_v3RollFrequency"_qs,
                                    base + qMetaFieldDetail::MemberOffset(&N::m_v3RotFrequency), "Roll frequency"_qs);
}

bool qCCineBlocCamNoise::Serialize(qISerializer& s)
{
    // There is no version test here, so the order of these reads is the format; the chain stops at
    // the first failure.
    return qICineBloc::Serialize(s) && s.SerializeFloat(m_fDuration, "") && m_oCamModifier.SerializeNoise(s) &&
           s.SerializeFloat(m_fEaseInOut, "m_fEaseInOut") && s.SerializeFloat(m_fMaxIntensity, "m_fMaxIntensity");
}

void qCCineBlocCamNoise::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // The drawn curve has a height of 1 and does not show the maximum intensity.
    if (m_fEaseInOut != 0.0f)
    {
        BuildFadeDisplayCurve(points, m_fEaseInOut, m_fEaseInOut);
        return;
    }
    points.Resize(2);
    points[0] = qCVec2(0.0f, 1.0f);
    points[1] = qCVec2(m_fDuration, 1.0f);
}

f32 qCCineBlocCamNoise::GetIntensityAt(f32 t) const
{
    const f32 e = m_fEaseInOut, m = m_fMaxIntensity;
    // Returning early without an ease time also keeps the cosine below from dividing by zero.
    if (e == 0.0f || m == 0.0f)
        return m;
    // Half a cosine wave rises from 0 to m as u goes from 0 to e: with e = 2 and m = 1, u = 1
    // gives (1 - cos(pi / 2)) / 2 = 0.5. The clamp bounds the factor, not m.
    auto ease = [&](f32 u) { return m * std::clamp((1.0f - std::cos(kPi * u / e)) * 0.5f, 0.0f, 1.0f); };
    if (t < e)
        return ease(t);
    // The ease out runs the same curve on the time left. The ease in is tested first, so it wins
    // where the two overlap in a span shorter than 2e.
    if (t > m_fDuration - e)
        return ease(m_fDuration - t);
    return m;
}

void qCCineBlocCamNoise::Activate()
{
    qICineBloc::Activate();
    m_pCameraContext = FindCineCameraContext(*this);
}

void qCCineBlocCamNoise::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    if (m_pCameraContext)
        m_pCameraContext->GetRootModifier().AddChild(&m_oCamModifier);
}

void qCCineBlocCamNoise::OnUpdate(const qSTime& time)
{
    m_oCamModifier.m_fWeight = GetIntensityAt(time.m_fTotal);
}

void qCCineBlocCamNoise::OnStop(const qSTime& time)
{
    // Removal is immediate, so a bloc stopped before its ease out has finished drops its noise at
    // once.
    RemoveFrom(m_pCameraContext, m_oCamModifier);
    qICineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Camera root

bool qCCamRootCineBloc::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && s.SerializeInt(m_iBlendMode, "") && s.SerializeFloat(m_fBlendTime, "");
}

void qCCamRootCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    m_pCameraContext = FindCineCameraContext(*this);
}

void qCCamRootCineBloc::Deactivate()
{
    // After OnStop the modifier may still be fading in the tree, so it is taken out here before
    // the bloc goes out of use.
    RemoveFrom(m_pCameraContext, m_oModifier);
    qIDurationCineBloc::Deactivate();
}

void qCCamRootCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    if (!m_pCameraContext)
        return;
    m_oModifier.SetFadeDuration(m_fBlendTime);
    // The stored blend mode is used directly as the number of the fade curve.
    m_oModifier.m_eFadeCurve = u32(m_iBlendMode);
    // A restart while the last pass still fades out moves it to the end rather than listing it
    // twice (which would apply its subtree twice).
    qCCameraModifier& root = m_pCameraContext->GetRootModifier();
    root.RemoveChild(&m_oModifier);
    root.AddChild(&m_oModifier);
    // Reverses the two flags set by OnStop, so a restart during the fade-out is not dropped when
    // that fade would have ended.
    m_oModifier.m_bActive = true;
    m_oModifier.m_bRemoveWhenFaded = false;
    // Without a fade the weight has to be set to full here. With one, the weight is left alone, so
    // a restart in mid-fade does not jump.
    if (m_fBlendTime <= qCCameraModifier::kNoFade)
    {
        m_oModifier.m_fFadeTime = m_fBlendTime;
        m_oModifier.m_fWeight = 1.0f;
    }
}

void qCCamRootCineBloc::OnStop(const qSTime& time)
{
    if (m_pCameraContext)
    {
        // The modifier stays attached so that everything hanging under it blends out together over
        // the blend time.
        m_oModifier.m_bActive = false;
        m_oModifier.m_bRemoveWhenFaded = true;
        m_oModifier.ResetIfNoFade();
    }
    qIDurationCineBloc::OnStop(time);
}

qCCamRootCineBloc* qCCamRootCineBloc::FindFirstIn(const qCCinematic* cinematic)
{
    if (!cinematic)
        return nullptr;
    // The order of the cinematic's list decides which root is found. Null entries are skipped,
    // classes derived from the camera root count as well, and the kind test is what makes the
    // downcast valid.
    for (qICineBloc* bloc : cinematic->m_vpBlocs)
        if (bloc && bloc->GetMetaClass()->IsKindOf(GetStaticMetaClass()))
            return static_cast<qCCamRootCineBloc*>(bloc);
    return nullptr;
}
