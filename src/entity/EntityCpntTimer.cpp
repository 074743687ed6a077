/*
 * Counts a duration down in an update phase, activates a component each time it runs out and stops
 * after a set number of loops. ResolveLinks() binds the value pickers, OnActivate() draws or
 * restores the state and registers for one of two phases, and Tick() then does the counting. The
 * live counters are mirrored into the persistent data so that an activation at entity start can
 * resume them, while value listeners receive the remaining and elapsed fractions, the loop index
 * and a text. The settings side also reads older layouts.
 */
#include "entity/EntityCpntTimer.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

namespace
{
void FillTimerData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Timer Persistent Data"_qs);
    metaClass->SetVersion(qCEntityCpntTimerPersistentData::kVersionMajor, qCEntityCpntTimerPersistentData::kVersionMinor);
}

void FillTimerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Timer"_qs);
    metaClass->SetDescription("While activated, activates a cpnt each tick of a loop.\n"
                              "If a loop count is set, auto-deactivates when reached."_qs);
    metaClass->SetVersion(qCEntityCpntTimerSettings::kVersionMajor, qCEntityCpntTimerSettings::kVersionMinor);
}

qCEntityValueUnion IntValue(i32 value)
{
    qCEntityValueUnion result;
    result.SetInt(value);
    return result;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntTimerPersistentData, qCEntityCpntPersistentData, MetaClassOption_None, &FillTimerData)
Q_META_CLASS_REGISTER(qCEntityCpntTimerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTimerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntTimer, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntTimerPersistentData::qCEntityCpntTimerPersistentData(const qCEntityCpntTimerPersistentData& other)
    : qCEntityCpntPersistentData(other), m_bFresh(other.m_bFresh), m_fTimeLeft(other.m_fTimeLeft),
      m_fLoopDuration(other.m_fLoopDuration), m_iLoopIndex(other.m_iLoopIndex), m_iLoopCount(other.m_iLoopCount)
{
}

bool qCEntityCpntTimerPersistentData::Serialize(qISerializer& s)
{
    if (!qCEntityCpntPersistentData::Serialize(s))
        return false;
    // The counters are signed in memory but stored as unsigned; the casts on both sides bring a
    // count of -1 back as -1.
    u32 index = static_cast<u32>(m_iLoopIndex);
    u32 count = static_cast<u32>(m_iLoopCount);
    if (!s.SerializeFloat(m_fTimeLeft, "") || !s.SerializeFloat(m_fLoopDuration, "") || !s.SerializeUInt(index, "") ||
        !s.SerializeUInt(count, ""))
        return false;
    m_iLoopIndex = static_cast<i32>(index);
    m_iLoopCount = static_cast<i32>(count);
    // Data that was read holds a real timer state, so the next activation at entity start resumes
    // it instead of starting over.
    if (!s.IsSaving())
        m_bFresh = false;
    return true;
}

void qCEntityCpntTimerPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    PackPayload(out, m_fTimeLeft, m_fLoopDuration, m_iLoopIndex, m_iLoopCount);
}

void qCEntityCpntTimerPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    // The source may be data of another class. Then only the base part is copied and the timer
    // fields keep their values.
    if (other.GetMetaClass() && other.GetMetaClass()->IsKindOf(s_pMetaClass))
    {
        const auto& data = static_cast<const qCEntityCpntTimerPersistentData&>(other);
        m_bFresh = data.m_bFresh;
        m_fTimeLeft = data.m_fTimeLeft;
        m_fLoopDuration = data.m_fLoopDuration;
        m_iLoopIndex = data.m_iLoopIndex;
        m_iLoopCount = data.m_iLoopCount;
    }
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntTimerSettings::qCEntityCpntTimerSettings()
    : m_oDuration(this, qCEntityValueUnion(3.0f), true)
    , m_oDeviation(this, qCEntityValueUnion(0.0f), true)
    , m_oLoopCount(this, IntValue(1), true)
    , m_oOnLoop(this)
    , m_oOnEnd(this)
    , m_oDeactivateOnEnd(this)
    , m_oPaused(this, qCEntityValueUnion(false), true)
{
}

bool qCEntityCpntTimerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes the current layout only; each older minor version is handled when reading. The
    // order of the blocks below is the stored order and must not change.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Up to minor 3 the duration is a plain float at the front; from 4 on it is a picker near the
    // end. An old number becomes the picker's default.
    if (!saving && minor <= 3)
    {
        f32 duration = 0.0f;
        if (!s.SerializeFloat(duration, ""))
            return false;
        m_oDuration.m_oDefault.SetFloat(duration);
    }
    if (!saving && minor <= 5)
    {
        f32 deviation = 0.0f;
        u32 loops = 0;
        // Minor 0 has no deviation, so it stays 0 and only the loop count is read. Minor 3 data,
        // for example, starts with duration, deviation and loop count, followed by the two
        // component pickers.
        if ((minor >= 1 && !s.SerializeFloat(deviation, "")) || !s.SerializeUInt(loops, ""))
            return false;
        m_oDeviation.m_oDefault.SetFloat(deviation);
        m_oLoopCount.m_oDefault.SetInt(static_cast<i32>(loops));
    }
    if ((saving || minor >= 6) && (!s.SerializeObject(m_oDeviation, "") || !s.SerializeObject(m_oLoopCount, "")))
        return false;
    if (!s.SerializeObject(m_oOnLoop, "") || !s.SerializeObject(m_oOnEnd, ""))
        return false;
    if ((saving || minor >= 7) && !s.SerializeObject(m_oDeactivateOnEnd, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oPaused, ""))
        return false;
    if ((saving || minor >= 3) && !s.SerializeBool(m_bRawFrameTime, ""))
        return false;
    if ((saving || minor >= 4) && !s.SerializeObject(m_oDuration, ""))
        return false;
    if ((saving || minor >= 5) && !s.SerializeBool(m_bUnscaledPhase, ""))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntTimerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTimer::s_pMetaClass;
}

void qCEntityCpntTimerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass != 0)
        return;
    // The paused picker counts as sourced only if it names a value and also says where to find it,
    // either globally or on a named component. Otherwise its default decides.
    const bool sourced = m_oPaused.m_iValueId != qCEntityCpntValuePicker::kNoValue &&
                         (m_oPaused.m_bGlobal || m_oPaused.m_oCpntName.GetId() != 0);
    if (sourced || m_oPaused.m_oDefault.GetType() != qCEntityValueUnion::Type_Bool || !m_oPaused.m_oDefault.GetBool())
        return;
    qCTString<qChar> name;
    if (m_sDescription.IsEmpty())
        name = m_oName.GetNameString();
    else
        FormatText(name, "{}\\{}", m_sDescription, m_oName.GetNameString());
    qCTString<qChar> message;
    FormatText(message, "{} : Paused Timer picker has no value and default is set at true. Timer will not work.", name);
    // The owner is optional; without one the error is reported with no game object attached.
    report.AddError(message, owner ? owner->GetOwnerGo() : nullptr);
}

qCEntityCpntPersistentData* qCEntityCpntTimerSettings::CreatePersistentData() const
{
    return new qCEntityCpntTimerPersistentData();
}

void qCEntityCpntTimerSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    // Marks the data as not yet used, so the first activation at start keeps the freshly drawn
    // values instead of restoring fields that no timer has written.
    if (data.GetMetaClass() && data.GetMetaClass()->IsKindOf(qCEntityCpntTimerPersistentData::s_pMetaClass))
        static_cast<qCEntityCpntTimerPersistentData&>(data).m_bFresh = true;
}

// ---------------------------------------------------------------------------------------------

const qCEntityCpntTimerSettings* qCEntityCpntTimer::GetTimerSettings() const
{
    return static_cast<const qCEntityCpntTimerSettings*>(m_pSettings);
}

qCEntityCpntTimerPersistentData* qCEntityCpntTimer::GetTimerData() const
{
    // Null when there is no data or it is of another class; callers then run without persistence.
    if (!m_pPersistentData || !m_pPersistentData->GetMetaClass() ||
        !m_pPersistentData->GetMetaClass()->IsKindOf(qCEntityCpntTimerPersistentData::s_pMetaClass))
        return nullptr;
    return static_cast<qCEntityCpntTimerPersistentData*>(m_pPersistentData);
}

void qCEntityCpntTimer::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntTimerSettings* settings = GetTimerSettings();
    if (!settings)
        return;
    // Links are looked up once here and kept as raw pointers, so UnresolveLinks() has to drop
    // them. A link may be null, and each use checks for that.
    m_pOnLoop = settings->m_oOnLoop.Pick(m_pEntity);
    m_pOnEnd = settings->m_oOnEnd.Pick(m_pEntity);
    m_pDeactivateOnEnd = settings->m_oDeactivateOnEnd.Pick(m_pEntity);
    m_oPaused.Bind(m_pEntity, settings->m_oPaused);
    m_oDuration.Bind(m_pEntity, settings->m_oDuration);
    m_oDeviation.Bind(m_pEntity, settings->m_oDeviation);
    m_oLoopCount.Bind(m_pEntity, settings->m_oLoopCount);
}

void qCEntityCpntTimer::UnresolveLinks()
{
    m_pOnLoop = nullptr;
    m_pOnEnd = nullptr;
    m_pDeactivateOnEnd = nullptr;
    m_oPaused.Unbind();
    m_oDuration.Unbind();
    m_oDeviation.Unbind();
    m_oLoopCount.Unbind();
    // The base class goes last, the reverse of ResolveLinks().
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntTimer::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kRemainingValueId:
        return &m_vRemainingListeners;
    case kElapsedValueId:
        return &m_vElapsedListeners;
    case kLoopIndexValueId:
        return &m_vLoopIndexListeners;
    case kTextValueId:
        return &m_vTextListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

f32 qCEntityCpntTimer::GetRemainingFraction() const
{
    // A duration of zero or less counts as fully remaining, which avoids the division and makes
    // the elapsed fraction 0.
    return m_fLoopDuration <= 0.0f ? 1.0f : m_fTimeLeft / m_fLoopDuration;
}

f32 qCEntityCpntTimer::DrawDuration() const
{
    const f32 base = m_oDuration.GetValue().GetFloat();
    const f32 deviation = m_oDeviation.GetValue().GetFloat();
    if (deviation <= 0.0f)
        return base;
    // The random step runs from 0 to 0.999, spreading the result over base - deviation up to just
    // under base + deviation. With base 3 and deviation 0.5, a step of 0 gives 2.5 and 0.999 gives
    // 3.499.
    return base + static_cast<f32>(qRand() % 1000) * 0.001f * (2.0f * deviation) - deviation;
}

void qCEntityCpntTimer::MirrorToData() const
{
    if (qCEntityCpntTimerPersistentData* data = GetTimerData())
    {
        data->m_fTimeLeft = m_fTimeLeft;
        data->m_fLoopDuration = m_fLoopDuration;
        data->m_iLoopIndex = m_iLoopIndex;
        data->m_iLoopCount = m_iLoopCount;
    }
}

void qCEntityCpntTimer::SetLoopIndex(i32 index)
{
    m_iLoopIndex = index;
    // Mirrored before publishing, so a listener that looks at the persistent data finds the new
    // index there.
    MirrorToData();
    qCEntityValueUnionArg arg;
    arg.GetValue().SetInt(index);
    PublishEntityValue(m_vLoopIndexListeners, arg);
}

void qCEntityCpntTimer::PublishTime()
{
    const f32 remaining = GetRemainingFraction();
    qCEntityValueUnionArg arg;
    arg.GetValue().SetFloat(remaining);
    PublishEntityValue(m_vRemainingListeners, arg);
    arg.GetValue().SetFloat(1.0f - remaining);
    PublishEntityValue(m_vElapsedListeners, arg);
    // Formatting the text is skipped when nobody listens.
    if (!m_vTextListeners.IsEmpty())
    {
        // Saved or drawn times may be NaN or far out of range: the conversion saturates.
        arg.GetValue().SetString(FormatFloatForDisplay(qSFloatDisplay::TimeMinutes, m_fTimeLeft));
        PublishEntityValue(m_vTextListeners, arg);
    }
}

void qCEntityCpntTimer::OnActivate()
{
    const qCEntityCpntTimerSettings* settings = GetTimerSettings();
    // The pickers are read on each activation, so values changed since the last run take effect
    // now. Saved state may replace these results below.
    m_fLoopDuration = DrawDuration();
    m_fTimeLeft = m_fLoopDuration;
    m_iLoopCount = m_oLoopCount.GetValue().GetInt();
    i32 index = 0;
    qCEntityCpntTimerPersistentData* data = GetTimerData();
    // Saved state is used only for an activation at entity start; a later activation begins a new
    // run.
    if (data && m_pEntity && m_pEntity->IsActivatingAtStart())
    {
        // The first start consumes the mark, so a further start with the same data resumes from
        // what was mirrored.
        if (data->m_bFresh)
            data->m_bFresh = false;
        else
        {
            m_fTimeLeft = data->m_fTimeLeft;
            m_fLoopDuration = data->m_fLoopDuration;
            m_iLoopCount = data->m_iLoopCount;
            index = data->m_iLoopIndex;
        }
    }
    // Must follow the restore: it mirrors all four counters and would otherwise overwrite the
    // saved ones before they are read.
    SetLoopIndex(index);
    PublishTime();
    if (settings && settings->m_bUnscaledPhase)
        RegisterUnscaledUpdate(kUnscaledPriority);
    else
        RegisterPreUpdate(kPreUpdatePriority);
    // A timer without duration finishes at once, whatever the loop count or the paused value: one
    // loop activation, then the end actions.
    if (m_fLoopDuration <= 0.0f)
    {
        if (m_pOnLoop)
            m_pOnLoop->Activate();
        if (m_pOnEnd)
            m_pOnEnd->Activate();
        if (m_pDeactivateOnEnd)
            m_pDeactivateOnEnd->Deactivate();
        // Counted while activating: carried out once the activation completes.
        Deactivate();
    }
}

void qCEntityCpntTimer::OnDeactivate()
{
    // Asks which phase is registered instead of reading the settings, so the removal matches what
    // OnActivate() did.
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPreUpdatePriority);
    else if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(kUnscaledPriority);
}

void qCEntityCpntTimer::PreUpdate(const qSTime& time)
{
    const qCEntityCpntTimerSettings* settings = GetTimerSettings();
    // The raw option takes the elapsed time from GetLastPhaseTime() instead of the time passed in.
    Tick(settings && settings->m_bRawFrameTime ? GetLastPhaseTime().m_fElapsed : time.m_fElapsed);
}

void qCEntityCpntTimer::UnscaledUpdate(const qSTime& time)
{
    const qCEntityCpntTimerSettings* settings = GetTimerSettings();
    Tick(settings && settings->m_bRawFrameTime ? GetLastPhaseTime().m_fElapsed : time.m_fElapsed);
}

void qCEntityCpntTimer::Tick(f32 elapsed)
{
    // While paused nothing is counted, mirrored or published, so listeners keep the last values.
    if (m_oPaused.GetValue().GetBool())
        return;
    m_fTimeLeft -= elapsed;
    if (m_fTimeLeft <= 0.0f)
    {
        // A new length is drawn for each loop, so deviation and changed pickers apply from loop to
        // loop. At most one loop is completed per tick: 0.2 left, 2.5 elapsed and a new duration
        // of 1 leave -1.3, and the next unpaused tick completes another.
        m_fLoopDuration = DrawDuration();
        // The overshoot is carried into the new loop.
        m_fTimeLeft += m_fLoopDuration;
        if (m_pOnLoop)
            m_pOnLoop->Activate();
        // A loop count of 0 runs without end, and the loop index then stays where it is.
        if (m_iLoopCount != 0)
        {
            // Counted as the unsigned value it is compared as: a loop count of -1 passes 2^31.
            SetLoopIndex(static_cast<i32>(static_cast<u32>(m_iLoopIndex) + 1u));
            // With the default count of 1, the index goes from 0 to 1 on the first expiry and the
            // timer ends.
            if (static_cast<u32>(m_iLoopIndex) >= static_cast<u32>(m_iLoopCount))
            {
                // Drops the time just added for a loop that will not run, so the values published
                // below show nothing remaining when the new duration is above zero.
                m_fTimeLeft = 0.0f;
                Deactivate();
                if (m_pOnEnd)
                    m_pOnEnd->Activate();
                DeactivateCpnt(this, m_pDeactivateOnEnd);
            }
        }
    }
    // Runs on the final tick too, so the end state reaches both the persistent data and the
    // listeners.
    MirrorToData();
    PublishTime();
}
