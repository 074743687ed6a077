/*
 * Implements the shared base of timeline blocs: reflection data, versioned storage, the playing
 * flag and the lookup of game objects through the cinematic that holds the bloc. Serialization
 * chains from the base bloc through the duration bloc to the ramp bloc, each adding its fields
 * after those of its base, so the order of the calls is the stored layout. The versions registered
 * by the fill functions decide what is written, and those found in the data decide what is read.
 */
#include "game_framework/CineBloc.h"

#include "app/Scheduler.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Ramp.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/maths/MathsReflection.h"
#include "meta/MetaField.h"

namespace
{

void FillDurationCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Duration cinematic bloc"_qs);
}

void FillFloatRampCineBloc(qIMetaClass* meta)
{
    // Serialize asks for this minor when saving: from 1 on it writes the control-point curve, at 0
    // a plain ramp.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qIFloatRampCineBloc::kVersionMinor);
    meta->SetLabel("Float ramp"_qs);
    using C = qIFloatRampCineBloc;
    RegisterMetaAttribute<C, &C::m_oRamp>(meta, 0u, "m_oRamp"_qs);
}

void FillBasicFloatRampCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Basic Float ramp"_qs);
}

void FillCineBloc(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qICineBloc::kVersionMinor);
    meta->SetLabel("Cinematic bloc"_qs);
    using C = qICineBloc;
    RegisterMetaAttribute<C, &C::m_sBlocName>(meta, 0u, "m_sBlocName"_qs);
    if (auto* start = RegisterMetaAttribute<C, &C::m_fStartTime>(meta, 0u, "m_fStartTime"_qs))
        start->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    // Through the virtuals, so blocs without a stored duration show theirs too.
    if (auto* duration = RegisterMetaProperty<C>(meta, 0u, "GetDuration/SetDuration"_qs, &C::GetDuration,
                                                  &C::SetDuration))
        duration->AddConstraint(new qCTMinMetaConstraint<f32>(0.01f));
    RegisterMetaAttribute<C, &C::m_bEnabled>(meta, 0u, "m_bEnabled"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qICineBloc, qISerializable, MetaClassOption_Abstract, &FillCineBloc)
Q_META_CLASS_REGISTER(qIDurationCineBloc, qICineBloc, MetaClassOption_Abstract, &FillDurationCineBloc)
Q_META_CLASS_REGISTER(qIFloatRampCineBloc, qIDurationCineBloc, MetaClassOption_Abstract, &FillFloatRampCineBloc)
Q_META_CLASS_REGISTER(qCBasicFloatRampCineBloc, qIFloatRampCineBloc, MetaClassOption_None, &FillBasicFloatRampCineBloc)

qIGameScene* qICineBloc::GetScene() const
{
    return m_pCinematic ? m_pCinematic->m_pScene : nullptr;
}

bool qICineBloc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base gets the record first; once it has upgraded it, nothing more is changed here.
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    if (!(record.m_sFileName == "qCCineBloc"_qs) || record.m_uFileMajor != 1 || record.m_uFileMinor != 0)
        return false;
    // Only the name and id are replaced. The version stays 1.0, as the data behind the record
    // still have that layout.
    record.m_sFileName.Assign("qICineBloc"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

const qCTString<qChar>& qICineBloc::GetEditorIcon() const
{
    // Static because a reference is returned: the empty string has to outlive the call.
    static const qCTString<qChar> s_None;
    return s_None;
}

void qICineBloc::OnStart(const qSTime&)
{
    m_bPlaying = true;
}

void qICineBloc::OnStop(const qSTime&)
{
    m_bPlaying = false;
}

void qICineBloc::OnUpdate(const qSTime&) {}

qSGoPtrContext qICineBloc::GetContext(const qCTStringRef<qChar>& context)
{
    if (!m_pCinematic)
        return {};
    // Answered before the scene is looked at, since a level context needs only the cinematic.
    if (context == "level"_qs)
        return qSGoPtrContext::OfLevel(m_pCinematic->m_pLevel);
    // Null both without a scene and for a scene that is not a qCGameScene; either way the result
    // is an empty context.
    auto* scene = dynamic_cast<qCGameScene*>(m_pCinematic->m_pScene);
    if (context == "sib"_qs)
        return m_pCinematic->m_pLevel && scene ? qSGoPtrContext::OfSiblings() : qSGoPtrContext{};
    return scene ? scene->GetGoPtrContext(context) : qSGoPtrContext{};
}

qCGameObject* qICineBloc::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    if (!m_pCinematic)
        return nullptr;
    // Stopped here so that a sibling path does not reach the scene's lookup by context name.
    if (context == "sib"_qs)
        return nullptr;
    if (context == "level"_qs)
        return m_pCinematic->m_pLevel ? m_pCinematic->m_pLevel->FindGo(name) : nullptr;
    auto* scene = dynamic_cast<qCGameScene*>(m_pCinematic->m_pScene);
    return scene ? scene->FindGoInContext(name, context) : nullptr;
}

void qICineBloc::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (auto* scene = m_pCinematic ? dynamic_cast<qCGameScene*>(m_pCinematic->m_pScene) : nullptr)
        scene->ListLevelContexts(lister);
}

// Replaces what points held. With a duration of 5, a fade-in of 1 and a fade-out of 2 the points
// are (0, 0), (1, 1), (3, 1), (5, 0). The fades are not clamped: their sum must not exceed the
// duration if x is to keep rising.
void qICineBloc::BuildFadeDisplayCurve(qCTVector<qCVec2>& points, f32 fadeIn, f32 fadeOut) const
{
    const f32 d = GetDuration();
    points.Resize(4);
    points[0] = qCVec2(0.0f, 0.0f);
    points[1] = qCVec2(fadeIn, 1.0f);
    points[2] = qCVec2(d - fadeOut, 1.0f);
    points[3] = qCVec2(d, 0.0f);
}

void qICineBloc::GetLabel(qCTString<qChar>& out) const
{
    if (m_sBlocName.IsEmpty())
        GetClassLabel(out);
    else
        out.Assign(m_sBlocName);
}

bool qICineBloc::Serialize(qISerializer& s)
{
    // Written at the layout the class is registered at (older ones only for test data).
    const u32 minor =
        s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // The one field that each layout has; the later ones depend on the minor, and a field the data
    // lack keeps the value the bloc already has.
    if (!s.SerializeFloat(m_fStartTime, ""))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bEnabled, ""))
        return false;
    // Minors 2 and 3 store the name only in uncooked data, so a cooked bloc of minor 3 goes from
    // the enabled flag straight to the row key. Reading a name there would shift everything after
    // it.
    if ((minor == 2 || minor == 3) && !s.IsCooked() && !s.SerializeString(m_sBlocName, ""))
        return false;
    if (minor >= 4 && !s.SerializeString(m_sBlocName, ""))
        return false;
    // Below minor 3 there is no row key, and the read ends here as a success.
    return minor < 3 || s.SerializeUInt(m_uRowKey, "");
}

bool qIDurationCineBloc::Serialize(qISerializer& s)
{
    // The duration has no version test of its own: it follows the base fields in every layout.
    return qICineBloc::Serialize(s) && s.SerializeFloat(m_fDuration, "");
}

qIFloatRampCineBloc::qIFloatRampCineBloc(f32 duration) : qIDurationCineBloc(duration)
{
    m_oRamp.m_v2Range = qCVec2(0.0f, 1.0f);
    m_oRamp.m_bClampHandles = true;
    m_oRamp.m_bLoop = false;
    m_oRamp.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
    m_oRamp.ResetToLinear();
}

bool qIFloatRampCineBloc::Serialize(qISerializer& s)
{
    if (!qIDurationCineBloc::Serialize(s))
        return false;
    // Saving goes by the registered minor, loading by the minor in the data, so each side picks
    // the branch that fits its layout.
    if (s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor >= 1 : s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return m_oRamp.Serialize(s);
    if (s.IsSaving())
    {
        // The 1.0 layout: the curve as a plain ramp.
        qCFloatRamp old = m_oRamp.ToFloatRamp();
        // Only the converted copy is written; the curve in memory stays as it is.
        return old.Serialize(s);
    }
    // Read into a temporary, so a failed read leaves the bloc's curve untouched. The range is set
    // to the limits of a finite f32 before the read.
    qCFloatRamp old;
    old.SetRange(-3.4028235e38f, 3.4028235e38f);
    if (!old.Serialize(s))
        return false;
    m_oRamp.SetFromFloatRamp(old);
    return true;
}

void qIFloatRampCineBloc::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // Appends to points without clearing them, unlike BuildFadeDisplayCurve.
    for (u32 i = 0; i < m_oRamp.GetPointCount(); ++i)
    {
        const qCVec2& p = m_oRamp.GetControlPoint(i).m_v2Position;
        // Only x is scaled, from the normalised span to seconds: with a duration of 4, a control
        // point at (0.25, 0.8) is drawn at (1, 0.8).
        points.Append(qCVec2(p.m_fX * m_fDuration, p.m_fY));
    }
}

f32 qIFloatRampCineBloc::EvaluateAt(f32 time) const
{
    // The test keeps a zero duration from dividing. Half a second into a span of 2 gives x = 0.25;
    // a time past the end gives x above 1, which is handed to the curve unclamped.
    return EvaluateNormalized(m_fDuration > 0.0f ? time / m_fDuration : 0.0f);
}
