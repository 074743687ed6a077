/*
 * Turns a clock into a published value: Advance feeds SetTime, which wraps or ends the time,
 * evaluates the curve or ramp and publishes value, clock and ratio in that order. OnActivate
 * places the clock and registers one of two update phases, chosen by the unscaled setting. The
 * pickers are bound in ResolveLinks and are read anew on each step, so a duration, speed or
 * amplitude that changes mid-run takes effect at the next SetTime. The settings half of the file
 * versions its stored fields by minor number.
 */
#include "entity/EntityCpntValueAnim.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
// The version set here uses the same constants that Serialize takes when saving, so a newly stored
// field needs a higher kVersionMinor and its own gate there.
void FillValueAnimSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Value Anim"_qs);
    metaClass->SetVersion(qCEntityCpntValueAnimSettings::kVersionMajor, qCEntityCpntValueAnimSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntValueAnimSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillValueAnimSettings)
Q_META_CLASS_REGISTER(qCEntityCpntValueAnim, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntValueAnimSettings::qCEntityCpntValueAnimSettings()
    : m_oAmplitude(this, qCEntityValueUnion(1.0f), true)
    , m_oDuration(this, qCEntityValueUnion(2.0f), true)
    , m_oStartTime(this, qCEntityValueUnion(0.0f), true)
    , m_oSpeed(this, qCEntityValueUnion(1.0f), true)
    , m_oEndCpnt(this)
{
    // Curve and ramp both span 0 to 1 because SetTime evaluates them at clock / duration, not at
    // seconds. The default ramp runs from opaque white to opaque black.
    m_oCurve.SetRange(qCVec2(0.0f, 1.0f));
    m_oCurve.ResetToLinear();
    m_oColorRamp.SetRange(0.0f, 1.0f);
    m_oColorRamp.SetKey(0.0f, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColorRamp.SetKey(1.0f, qCColor(0.0f, 0.0f, 0.0f, 1.0f));
}

// Fields are read in the order they were added, each group behind the minor version that
// introduced it; saving writes them all. Data of minor 2, for instance, holds speed and amplitude
// but no end component, value type, ramp or unscaled flag, so those keep what the object already
// had, which for a new one is its defaults. Reordering the calls would break existing data.
bool qCEntityCpntValueAnimSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_oCurve.Serialize(s) || !s.SerializeObject(m_oDuration, "") || !s.SerializeObject(m_oStartTime, "") ||
        !s.SerializeBool(m_bRandomStart, "") || !s.SerializeBool(m_bLoop, ""))
        return false;
    if ((saving || minor >= 1) && !s.SerializeObject(m_oSpeed, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oAmplitude, ""))
        return false;
    if ((saving || minor >= 3) && !s.SerializeObject(m_oEndCpnt, ""))
        return false;
    if ((saving || minor >= 4) && (!s.SerializeInt(m_iValueType, "") || !m_oColorRamp.Serialize(s)))
        return false;
    if ((saving || minor >= 5) && !s.SerializeBool(m_bUnscaled, ""))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntValueAnimSettings::GetCpntMetaClass() const
{
    return qCEntityCpntValueAnim::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

const qCEntityCpntValueAnimSettings* qCEntityCpntValueAnim::GetAnimSettings() const
{
    return static_cast<const qCEntityCpntValueAnimSettings*>(m_pSettings);
}

void qCEntityCpntValueAnim::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntValueAnimSettings* settings = GetAnimSettings();
    if (!settings)
        return;
    m_oAmplitude.Bind(m_pEntity, settings->m_oAmplitude);
    m_oDuration.Bind(m_pEntity, settings->m_oDuration);
    m_oStartTime.Bind(m_pEntity, settings->m_oStartTime);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeed);
    m_pEndCpnt = settings->m_oEndCpnt.Pick(m_pEntity);
}

// Drops the end component and the picker bindings before the base unresolves, the reverse of
// ResolveLinks.
void qCEntityCpntValueAnim::UnresolveLinks()
{
    m_pEndCpnt = nullptr;
    m_oAmplitude.Unbind();
    m_oDuration.Unbind();
    m_oStartTime.Unbind();
    m_oSpeed.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// With a random start the start time picker is never read for the clock, so no callback is set and
// a change to it can't move a running animation.
void qCEntityCpntValueAnim::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCEntityCpntValueAnimSettings* settings = GetAnimSettings();
    if (settings && !settings->m_bRandomStart)
        m_oStartTime.SetChangeCallback(
            qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntValueAnim::_OnStartTimeChanged>(this));
}

void qCEntityCpntValueAnim::UnbindPersistentData()
{
    m_oStartTime.SetChangeCallback({});
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCEntityCpntValueAnim::GetValueListeners(u32 valueId)
{
    const qCEntityCpntValueAnimSettings* settings = GetAnimSettings();
    // The value is offered under an id that depends on its type: the first typed id plus the type
    // number, so Color (4) answers to 0x11493DE7. An id for a type other than the configured one
    // falls through to the base.
    if (settings && valueId == kFirstTypedValueId + static_cast<u32>(settings->m_iValueType))
        return &m_vValueListeners;
    if (valueId == kClockValueId)
        return &m_vClockListeners;
    if (valueId == kRatioValueId)
        return &m_vRatioListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

// The first value is published at once by SetTime, before any update phase runs. A random start
// takes a fraction of the duration read just above.
void qCEntityCpntValueAnim::OnActivate()
{
    const qCEntityCpntValueAnimSettings* settings = GetAnimSettings();
    const f32 duration = m_oDuration.GetValue().GetFloat();
    SetTime(settings && settings->m_bRandomStart ? qRandFraction1000() * duration : m_oStartTime.GetValue().GetFloat());
    if (settings && settings->m_bUnscaled)
        RegisterUnscaledUpdate(kPhasePriority);
    else
        RegisterPreUpdate(kPhasePriority);
}

// Looks at what is registered, not at the unscaled setting, so it also copes with neither phase
// being registered.
void qCEntityCpntValueAnim::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPhasePriority);
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(kPhasePriority);
}

void qCEntityCpntValueAnim::SetTime(f32 t)
{
    const qCEntityCpntValueAnimSettings* settings = GetAnimSettings();
    const f32 duration = m_oDuration.GetValue().GetFloat();
    // A negative time can come from a negative speed running the clock below 0. This exit doesn't
    // activate the end component, and the duration test also guards the divisions below.
    if (!settings || t < 0.0f || duration <= 0.0f)
    {
        Deactivate();
        return;
    }
    bool ended = false;
    if (t >= duration)
    {
        if (settings->m_bLoop)
        {
            // Removes whole loops, keeping the overshoot: with a duration of 2, a time of 5 gives
            // 5 - 2 * 2 = 1, and a time of exactly 2 gives 0.
            t = t - std::floor(t / duration) * duration;
            // Rounding can land on the duration itself.
            if (t >= duration || t < 0.0f)
                t = 0.0f;
        }
        else
        {
            t = duration;
            ended = true;
        }
    }
    // The clock is stored before anything is published, so a listener that calls GetClock sees the
    // time that belongs to the value it receives.
    m_fClock = t;
    const f32 ratio = t / duration;
    if (settings->m_iValueType == qCEntityValueUnion::Type_Float)
        m_oValue.SetFloat(m_oAmplitude.GetValue().GetFloat() * settings->m_oCurve.GetPointAt(ratio).m_fY);
    else if (settings->m_iValueType == qCEntityValueUnion::Type_Color)
        m_oValue.SetColor(settings->m_oColorRamp.Evaluate(ratio));
    PublishEntityValue(m_vValueListeners, qCEntityValueUnionArg(m_oValue));
    qCEntityValueUnionArg arg;
    arg.GetValue().SetFloat(m_fClock);
    PublishEntityValue(m_vClockListeners, arg);
    arg.GetValue().SetFloat(ratio);
    PublishEntityValue(m_vRatioListeners, arg);
    // Handled last so that listeners get the final value, at a ratio of exactly 1, before the end
    // component starts and this one stops.
    if (ended)
    {
        if (m_pEndCpnt)
            m_pEndCpnt->Activate();
        Deactivate();
    }
}
