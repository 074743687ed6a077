/*
 * Slows time for one entity or for a whole scene, with two separate components. The entity freeze
 * steps its own factor in the pre-update phase and writes it to the entity until it settles, then
 * leaves the phase. The scene scale puts a modifier into the host's holder, changes its value from
 * the unscaled clock and takes it out at the end. In both, the phase registration doubles as the
 * mark that work is in progress, so joining and leaving must stay paired.
 */
#include "entity/gameplay/TimeScale.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "entity/ModifiersHolder.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillTimeFreezeSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Entity Time Freeze"_qs);
}

void FillTimeScaleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Time Scale"_qs);
    metaClass->SetVersion(qCEntityCpntTimeScaleSettings::kVersionMajor, qCEntityCpntTimeScaleSettings::kVersionMinor);
}

// One fade step from current toward goal: at most dt / fadeTime (capped at 1), signed by the
// direction from the other end of the fade; a step longer than the distance lands on the goal.
f32 FadeToward(f32 current, f32 goal, f32 from, f32 dt, f32 fadeTime)
{
    // Returns before the division below, which a fade time of 0 would break.
    if (fadeTime <= 0.0f)
        return goal;
    // The fade time covers a change of 1, not the whole fade. From 1 to 0.2 with fade time 0.5 and
    // dt 0.1, a step is 0.2 and the fade takes about four steps, 0.4 seconds.
    f32 step = std::min(1.0f, dt / fadeTime);
    if (goal - from < 0.0f)
        step = -step;
    // Landing on the goal itself matters: PreUpdate compares with == to find out that the fade is
    // over.
    return std::fabs(step) > std::fabs(goal - current) ? goal : current + step;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntEntityTimeFreezeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTimeFreezeSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEntityTimeFreeze, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntTimeScaleSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTimeScaleSettings)
Q_META_CLASS_REGISTER(qCEntityCpntTimeScale, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Entity time freeze

bool qCEntityCpntEntityTimeFreezeSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeFloat(m_fTargetScale, "") &&
           s.SerializeFloat(m_fFadeInTime, "") && s.SerializeFloat(m_fFadeOutTime, "");
}

const qIMetaClass* qCEntityCpntEntityTimeFreezeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEntityTimeFreeze::s_pMetaClass;
}

void qCEntityCpntEntityTimeFreeze::JoinPhase()
{
    // The component may still be fading the other way, and is then registered already.
    if (!IsPhaseRegistered(EntityPhase_PreUpdate))
        RegisterPreUpdate(kPreUpdatePriority);
}

void qCEntityCpntEntityTimeFreeze::OnActivate()
{
    JoinPhase();
}

void qCEntityCpntEntityTimeFreeze::OnDeactivate()
{
    JoinPhase();
}

void qCEntityCpntEntityTimeFreeze::PreUpdate(const qSTime& time)
{
    (void)time;
    const auto* settings = static_cast<const qCEntityCpntEntityTimeFreezeSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    const f32 target = settings->m_fTargetScale;
    // Settled, for the present direction. The entity keeps the last factor written, so an active
    // freeze needs no further updates.
    if ((IsActive() && m_fCurrentScale == target) || (!IsActive() && m_fCurrentScale == 1.0f))
    {
        UnregisterPreUpdate(kPreUpdatePriority);
        return;
    }
    const f32 dt = GetLastPhaseTime().m_fElapsed;
    // A reversal continues from the present factor. Deactivated at 0.6 with target 0.2, the fade
    // runs up from 0.6 to 1 and does not jump to 0.2 first.
    m_fCurrentScale = IsActive() ? FadeToward(m_fCurrentScale, target, 1.0f, dt, settings->m_fFadeInTime)
                                 : FadeToward(m_fCurrentScale, 1.0f, target, dt, settings->m_fFadeOutTime);
    m_pEntity->SetTimeFactor(m_fCurrentScale);
}

void qCEntityCpntEntityTimeFreeze::UnbindPersistentData()
{
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPreUpdatePriority);
    if (m_pEntity)
        m_pEntity->SetTimeFactor(1.0f);
    // Matches the factor just given to the entity, so a later activation fades from 1.
    m_fCurrentScale = 1.0f;
    qIEntityCpnt::UnbindPersistentData();
}

// ---------------------------------------------------------------------------------------------
// Scene time scale

bool qCEntityCpntTimeScaleSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // The layouts after the base are flag, hold, ramp for minor 0; flag, scale, hold, ramp for
    // minor 1; scale, hold, ramp from minor 2. Minor 0 leaves the scale at its present value.
    if (minor <= 1 && !s.SerializeBool(m_bAutoDeactivate, ""))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fScale, ""))
        return false;
    return s.SerializeFloat(m_fHoldTime, "") && s.SerializeFloat(m_fRampTime, "");
}

const qIMetaClass* qCEntityCpntTimeScaleSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTimeScale::s_pMetaClass;
}

qCEntityCpntTimeScale::qCEntityCpntTimeScale(const qCEntityCpntTimeScale& other)
    : qIEntityCpnt(other), m_fStartTime(other.m_fStartTime), m_oScaleModifier(other.m_oScaleModifier.m_fValue)
{
    // The copy's modifier is in no holder. With this flag set, OnActivate would take it for a
    // running effect and return before adding the modifier.
    m_abPhaseRegistered[EntityPhase_Unscaled] = false;
}

void qCEntityCpntTimeScale::OnActivate()
{
    const auto* settings = static_cast<const qCEntityCpntTimeScaleSettings*>(m_pSettings);
    qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr;
    if (!settings || !host)
        return;
    m_oScaleModifier.m_fValue = settings->m_fScale;
    m_fStartTime = host->GetUnscaledSceneTime();
    // Being registered means the modifier was already handed to the holder. A restart therefore
    // changes just the value and the start time, and the modifier is not added twice.
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        return;
    if (qCEntityModifiersHolder* holder = host->GetTimeScaleHolder())
        holder->AddModifier(&m_oScaleModifier);
    RegisterUnscaledUpdate(kUnscaledPriority);
}

void qCEntityCpntTimeScale::UnscaledUpdate(const qSTime& time)
{
    const auto* settings = static_cast<const qCEntityCpntTimeScaleSettings*>(m_pSettings);
    if (!settings)
        return;
    const f32 d = time.m_fTotal - m_fStartTime;
    const f32 hold = settings->m_fHoldTime;
    const f32 scale = settings->m_fScale;
    // Tested first, so a ramp time of 0 finishes here and does not reach the division. With scale,
    // hold and ramp all 0.2, a d of 0.1 gives 0.2, 0.3 gives 0.5 * 0.8 + 0.2 = 0.6, and from 0.4
    // on the effect ends.
    if (d >= hold + settings->m_fRampTime)
        Finish();
    else if (d >= hold)
        m_oScaleModifier.m_fValue = (d - hold) / settings->m_fRampTime * (1.0f - scale) + scale;
    else
        m_oScaleModifier.m_fValue = scale;
}

void qCEntityCpntTimeScale::Finish()
{
    UnregisterUnscaledUpdate(kUnscaledPriority);
    qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr;
    // The holder was given the address of a member, so the modifier has to come out before the
    // component goes; Uninit calls this for an effect still running.
    if (qCEntityModifiersHolder* holder = host ? host->GetTimeScaleHolder() : nullptr)
        holder->RemoveModifier(&m_oScaleModifier);
}

void qCEntityCpntTimeScale::Uninit()
{
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        Finish();
    qIEntityCpnt::Uninit();
}
