/*
 * Keeps an entity's hit points and maximum, and changes them through hits, heals, refills and
 * changes of the picked maximum. These paths all end in SetHitPoints, which clamps the value,
 * reports death and change, publishes the shown values and stores the ratio in the persistent
 * data. That data holds a ratio and not a number of points, so a saved state still fits when the
 * maximum differs later. BindPersistentData zeroes the state, OnActivate then rebuilds it from the
 * ratio or the initial value, and OnDeactivate must run before UnresolveLinks clears the hittable
 * it disconnects from.
 */
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/Hittable.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"

#include <algorithm>
#include <cmath>

namespace
{
// A maximum at or below this is not used as a divisor: RatioOf then gives 0, while loading old
// persistent data gives 1.
constexpr f32 kMinMaxHitPoints = 1e-7f;

void FillChangeMaxBhv(qIMetaClass* meta)
{
    using E = qSEntityCpntHitPointChangeMaxBhv;
    static constexpr qSMetaEnumValueDesc kValues[] = {
        {E::FixRatio, "qSEntityCpntHitPointChangeMaxBhv::FixRatio", "Fix Ratio"},
        {E::FixHitPoint, "qSEntityCpntHitPointChangeMaxBhv::FixHitPoint", "Fix Hit Point"},
        {E::FillHitPoint, "qSEntityCpntHitPointChangeMaxBhv::FillHitPoint", "Fill Hit Point"},
    };
    FillEnumMetaClass(meta, "qSEntityCpntHitPointChangeMaxBhv", "EntityCpntHitPoint Change Max Bhv", kValues,
                      u32(std::size(kValues)));
}

void FillHitPointPersistentData(qIMetaClass* meta)
{
    using C = qCEntityCpntHitPointPersistentData;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("HitPoint Persistent Data"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    RegisterMetaMethod<C>(meta, NextMemberId(), "Sc_ResetHitPoint"_qs, &C::Sc_ResetHitPoint);
}

void FillHitPointSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Hit Point"_qs);
    metaClass->SetVersion(qCEntityCpntHitPointSettings::kVersionMajor, qCEntityCpntHitPointSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}

f32 RatioOf(f32 hitPoints, f32 maxHitPoints)
{
    return maxHitPoints > kMinMaxHitPoints ? hitPoints / maxHitPoints : 0.0f;
}

using HitDelegate = qCEntityCpntHittable::HitListeners::Delegate;
} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntHitPointChangeMaxBhv::EType, &FillChangeMaxBhv)
Q_META_CLASS_REGISTER(qCEntityCpntHitPointPersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillHitPointPersistentData)
Q_META_CLASS_REGISTER(qCEntityCpntHitPointSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillHitPointSettings)
Q_META_CLASS_REGISTER(qCEntityCpntHitPoint, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// qCEntityCpntHitPointPersistentData

qCEntityCpntHitPointPersistentData::qCEntityCpntHitPointPersistentData(const qCEntityCpntHitPointPersistentData& other)
    : qCEntityCpntPersistentData(other), m_bUseInitialHitPoint(other.m_bUseInitialHitPoint), m_fRatio(other.m_fRatio)
{
}

bool qCEntityCpntHitPointPersistentData::Serialize(qISerializer& s)
{
    if (!qCEntityCpntPersistentData::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // From minor 2 on the ratio itself is stored; older layouts store points and are converted.
    // Minor 1 with 30 of 120 gives 0.25, and minor 0 with 30 gives 0.3 because its maximum is
    // fixed.
    if (minor >= 2)
    {
        if (!s.SerializeFloat(m_fRatio, ""))
            return false;
    }
    else
    {
        // Hit points out of a maximum (100 before minor 1).
        f32 maxHitPoints = 100.0f;
        // Writing an old layout expresses the ratio as points out of 100, so 0.25 goes out as 25.
        f32 hitPoints = s.IsSaving() ? m_fRatio * maxHitPoints : 0.0f;
        if (!s.SerializeFloat(hitPoints, "") || (minor >= 1 && !s.SerializeFloat(maxHitPoints, "")))
            return false;
        if (!s.IsSaving())
            m_fRatio = maxHitPoints > kMinMaxHitPoints ? hitPoints / maxHitPoints : 1.0f;
    }
    // Older data has no flag, so the member keeps the value it had before the load.
    if (minor >= 3)
        return s.SerializeBool(m_bUseInitialHitPoint, "");
    return true;
}

void qCEntityCpntHitPointPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    const u8 useInitial = m_bUseInitialHitPoint ? 1 : 0;
    // Ratio first, then the flag as one byte; a reader of the payload depends on this order.
    PackPayload(out, m_fRatio, useInitial);
}

// Copies the ratio and the flag only if other is of this class or derived from it. The reset
// callback is left alone, since it belongs to the component that is active on this object.
void qCEntityCpntHitPointPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    if (const qIMetaClass* meta = other.GetMetaClass(); meta && meta->IsKindOf(s_pMetaClass))
    {
        const auto& data = static_cast<const qCEntityCpntHitPointPersistentData&>(other);
        m_bUseInitialHitPoint = data.m_bUseInitialHitPoint;
        m_fRatio = data.m_fRatio;
    }
}

void qCEntityCpntHitPointPersistentData::Sc_ResetHitPoint()
{
    // Bound by the component's OnActivate and cleared by its OnDeactivate, so a call in between
    // those refills the hit points and a call at another time does nothing.
    if (m_pResetCallback.IsBound())
        ResetCallback::Call(m_pResetCallback);
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntHitPointSettings

qCEntityCpntHitPointSettings::qCEntityCpntHitPointSettings()
{
    m_oHittableCpnt.m_pRequiredClass = qCEntityCpntHittable::s_pMetaClass;
}

// The fields are positional and the stored minor decides which are present, so the order of these
// blocks is the layout. On loading, a picker the stored minor lacks keeps its current value.
bool qCEntityCpntHitPointSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oHittableCpnt, "") || !s.SerializeObject(m_oActivateOnDeadCpnt, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oActivateOnDamageCpnt, ""))
        return false;
    if (minor >= 4 && !s.SerializeObject(m_oActivateOnHealCpnt, ""))
        return false;
    // Up to minor 4 the maximum is a plain float, which becomes the picker's default value. Such
    // data knows no behaviour, so FixRatio is set.
    if (minor <= 4)
    {
        f32 maxHitPoints = s.IsSaving() ? m_oMaxHitPointValuePicker.m_oDefault.GetFloat() : 0.0f;
        if (!s.SerializeFloat(maxHitPoints, ""))
            return false;
        if (!s.IsSaving())
        {
            m_oMaxHitPointValuePicker.m_oDefault.SetFloat(maxHitPoints);
            m_eChangeMaxBhv = qSEntityCpntHitPointChangeMaxBhv::FixRatio;
        }
    }
    else
    {
        u32 behaviour = m_eChangeMaxBhv;
        if (!s.SerializeObject(m_oMaxHitPointValuePicker, "") || !s.SerializeUInt(behaviour, ""))
            return false;
        // The number is not checked against the enum; SetMaxHitPoints treats an unknown one like
        // FillHitPoint.
        m_eChangeMaxBhv = static_cast<qSEntityCpntHitPointChangeMaxBhv::EType>(behaviour);
    }
    // Minor 2 alone has a flag and a picker at this place. They are read into locals so that the
    // stream ends up behind them.
    if (minor == 2)
    {
        bool droppedFlag = false;
        qCEntityCpntValuePicker droppedPicker;
        if (!s.SerializeBool(droppedFlag, "") || !s.SerializeObject(droppedPicker, ""))
            return false;
    }
    if (minor >= 6)
        return s.SerializeObject(m_oInitialHitPointValuePicker, "");
    return true;
}

const qIMetaClass* qCEntityCpntHitPointSettings::GetCpntMetaClass() const
{
    return qCEntityCpntHitPoint::s_pMetaClass;
}

qCEntityCpntPersistentData* qCEntityCpntHitPointSettings::CreatePersistentData() const
{
    return new qCEntityCpntHitPointPersistentData();
}

// Sets up a fresh start: the first activation takes the initial hit points if they are above 0,
// and otherwise the ratio of 1, which means full.
void qCEntityCpntHitPointSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    if (const qIMetaClass* meta = data.GetMetaClass(); meta && meta->IsKindOf(qCEntityCpntHitPointPersistentData::s_pMetaClass))
    {
        auto& hitPointData = static_cast<qCEntityCpntHitPointPersistentData&>(data);
        hitPointData.m_bUseInitialHitPoint = true;
        hitPointData.m_fRatio = 1.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntHitPoint

qCEntityCpntHitPoint::qCEntityCpntHitPoint(const qCEntityCpntHitPoint& other)
    : qIEntityCpnt(other),
      m_oOnHitPointChanged(other.m_oOnHitPointChanged),
      m_oOnDeath(other.m_oOnDeath),
      m_oMaxHitPointValue(other.m_oMaxHitPointValue),
      m_oInitialHitPointValue(other.m_oInitialHitPointValue),
      m_fHitPoints(other.m_fHitPoints),
      m_fMaxHitPoints(other.m_fMaxHitPoints),
      m_pHittable(other.m_pHittable),
      m_pOnDeadCpnt(other.m_pOnDeadCpnt),
      m_pOnDamageCpnt(other.m_pOnDamageCpnt),
      m_pOnHealCpnt(other.m_pOnHealCpnt),
      m_vRatioListeners(other.m_vRatioListeners),
      m_vShownHitPointsListeners(other.m_vShownHitPointsListeners),
      m_vShownMaxListeners(other.m_vShownMaxListeners),
      m_vTextListeners(other.m_vTextListeners),
      m_vDamageTakenListeners(other.m_vDamageTakenListeners),
      m_vHealReceivedListeners(other.m_vHealReceivedListeners)
{
}

void qCEntityCpntHitPoint::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntHitPointSettings* settings = GetHitPointSettings();
    if (!settings)
        return;
    // May be null. The component then still keeps and publishes hit points but hears no hits.
    m_pHittable = static_cast<qCEntityCpntHittable*>(
        settings->m_oHittableCpnt.PickOfType(m_pEntity, qCEntityCpntHittable::s_pMetaClass));
    m_pOnDeadCpnt = settings->m_oActivateOnDeadCpnt.Pick(m_pEntity);
    m_pOnDamageCpnt = settings->m_oActivateOnDamageCpnt.Pick(m_pEntity);
    m_pOnHealCpnt = settings->m_oActivateOnHealCpnt.Pick(m_pEntity);
    m_oMaxHitPointValue.Bind(m_pEntity, settings->m_oMaxHitPointValuePicker);
    m_oInitialHitPointValue.Bind(m_pEntity, settings->m_oInitialHitPointValuePicker);
}

void qCEntityCpntHitPoint::UnresolveLinks()
{
    m_oMaxHitPointValue.Unbind();
    m_oInitialHitPointValue.Unbind();
    m_pHittable = nullptr;
    m_pOnDeadCpnt = nullptr;
    m_pOnDamageCpnt = nullptr;
    m_pOnHealCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntHitPoint::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // A maximum of 0 makes the next SetMaxHitPoints take the hit points from the newly bound
    // data's ratio, and not rescale those of the previous state. Hit points of 0 also mean that
    // restoring a dead entity does not report its death again.
    m_fHitPoints = 0.0f;
    m_fMaxHitPoints = 0.0f;
}

qCEntityCpntHitPointPersistentData* qCEntityCpntHitPoint::GetHitPointData() const
{
    // Null when there is no data or it is of another class; callers then work without a stored
    // ratio.
    qCEntityCpntPersistentData* data = m_pPersistentData;
    const qIMetaClass* meta = data ? data->GetMetaClass() : nullptr;
    return meta && meta->IsKindOf(qCEntityCpntHitPointPersistentData::s_pMetaClass)
               ? static_cast<qCEntityCpntHitPointPersistentData*>(data)
               : nullptr;
}

bool qCEntityCpntHitPoint::HasHitPointPersistentData() const
{
    return GetHitPointData() != nullptr;
}

void qCEntityCpntHitPoint::OnActivate()
{
    if (m_pHittable)
        m_pHittable->m_oHitListeners.Connect(HitDelegate::FromMember<&qCEntityCpntHitPoint::OnHit>(this));
    m_oMaxHitPointValue.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntHitPoint::_OnMaxValueChanged>(this));
    // The maximum has to be set before the hit points, because SetHitPoints clamps to it and the
    // ratio below is multiplied by it.
    SetMaxHitPoints(m_oMaxHitPointValue.GetFloat());
    // Without persistent data, activation starts at full hit points.
    f32 hitPoints = m_fMaxHitPoints;
    if (qCEntityCpntHitPointPersistentData* data = GetHitPointData())
    {
        data->m_pResetCallback = qCEntityCpntHitPointPersistentData::ResetCallback::FromMember<&qCEntityCpntHitPoint::Refill>(this);
        hitPoints = data->m_fRatio * m_fMaxHitPoints;
        if (data->m_bUseInitialHitPoint)
        {
            // The initial value counts for one activation. With a maximum of 200 and an initial
            // value of 50, SetHitPoints stores the ratio 0.25, and a later activation starts from
            // that ratio.
            data->m_bUseInitialHitPoint = false;
            if (m_oInitialHitPointValue.GetFloat() > 0.0f)
                hitPoints = m_oInitialHitPointValue.GetFloat();
        }
    }
    SetHitPoints(hitPoints);
}

void qCEntityCpntHitPoint::OnDeactivate()
{
    // The data may outlive this activation, so it must not keep a callback into the component.
    if (qCEntityCpntHitPointPersistentData* data = GetHitPointData())
        data->m_pResetCallback.Clear();
    // The list moves its cursor back, so this may run from inside a hit.
    if (m_pHittable)
        m_pHittable->m_oHitListeners.Remove(HitDelegate::FromMember<&qCEntityCpntHitPoint::OnHit>(this));
}

qCEntityValueListeners* qCEntityCpntHitPoint::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kRatioValueId: return &m_vRatioListeners;
    case kShownHitPointsValueId: return &m_vShownHitPointsListeners;
    case kShownMaxValueId: return &m_vShownMaxListeners;
    case kTextValueId: return &m_vTextListeners;
    case kDamageTakenValueId: return &m_vDamageTakenListeners;
    case kHealReceivedValueId: return &m_vHealReceivedListeners;
    default: return nullptr;
    }
}

void qCEntityCpntHitPoint::_OnMaxValueChanged(const qCEntityValueUnion& value)
{
    SetMaxHitPoints(value.GetFloat());
}

// The sign of the amount picks the path: 0 or more is damage, less than 0 heals by its absolute
// value.
void qCEntityCpntHitPoint::OnHit(const qSEntityHitEvent& event)
{
    if (!event.m_pDamage)
        return;
    const f32 amount = event.m_pDamage->m_fAmount;
    f32 dealt = 0.0f;
    f32 healed = 0.0f;
    if (amount >= 0.0f)
        dealt = ApplyDamage(amount);
    else
        healed = Heal(-amount);
    qCBasicDamageFeedback* feedback = event.m_pFeedback;
    if (!feedback)
        return;
    feedback->m_fDamageDealt = dealt;
    feedback->m_fHealed = healed;
    // Also true when the target was dead before the hit. ApplyDamage then returns 0, so the target
    // is marked dead but the blow is not a killing one. If a death listener has refilled the hit
    // points, neither flag is touched.
    if (m_fHitPoints == 0.0f)
    {
        feedback->m_bTargetDead = 1;
        feedback->m_bKillingBlow = dealt > 0.0f ? 1 : 0;
    }
}

void qCEntityCpntHitPoint::Refill()
{
    SetHitPoints(m_fMaxHitPoints);
}

// Changes the maximum and carries the current hit points over as the settings say. From 50 of 100
// to a maximum of 150, FixRatio gives 75, FixHitPoint stays at 50 and FillHitPoint adds the gain
// and gives 100. A drop to 40 gives 20, 40 and 40, the last two through the clamp in SetHitPoints.
void qCEntityCpntHitPoint::SetMaxHitPoints(f32 maxHitPoints)
{
    const f32 oldMax = m_fMaxHitPoints;
    f32 hitPoints = m_fHitPoints;
    // With no previous maximum there is nothing to scale from, and FixRatio would divide by zero.
    // The stored ratio is used then, or full hit points without data.
    if (oldMax != 0.0f)
    {
        switch (GetHitPointSettings() ? GetHitPointSettings()->m_eChangeMaxBhv : qSEntityCpntHitPointChangeMaxBhv::FixRatio)
        {
        case qSEntityCpntHitPointChangeMaxBhv::FixRatio: hitPoints = hitPoints / oldMax * maxHitPoints; break;
        case qSEntityCpntHitPointChangeMaxBhv::FixHitPoint: break;
        default: hitPoints += std::max(0.0f, maxHitPoints - oldMax); break;
        }
    }
    else if (const qCEntityCpntHitPointPersistentData* data = GetHitPointData())
        hitPoints = maxHitPoints * data->m_fRatio;
    else
        hitPoints = maxHitPoints;
    // Must be stored before SetHitPoints, which clamps to the member and not to the parameter.
    m_fMaxHitPoints = maxHitPoints;
    SetHitPoints(hitPoints);
}

i32 qCEntityCpntHitPoint::ShownMaxHitPoints(f32 maxHitPoints)
{
    const f32 fraction = maxHitPoints - std::trunc(maxHitPoints);
    // Saturating: a picked maximum may be NaN or past the i32 range.
    return IntegerPart(fraction > 0.5f ? std::ceil(maxHitPoints) : std::floor(maxHitPoints));
}

f32 qCEntityCpntHitPoint::ShownHitPoints(f32 hitPoints, f32 maxHitPoints)
{
    // Rounding up keeps a remainder of 0.2 from showing as 0 as long as the shown maximum is at
    // least 1. The cap stops 100.4 of 100.4 from showing as 101 of 100.
    return std::min(static_cast<f32>(ShownMaxHitPoints(maxHitPoints)), std::ceil(hitPoints));
}

void qCEntityCpntHitPoint::SetHitPoints(f32 hitPoints)
{
    const f32 old = m_fHitPoints;
    m_fHitPoints = hitPoints <= 0.0f ? 0.0f : std::min(m_fMaxHitPoints, hitPoints);
    // Death is reported on the step from above 0 to 0, so setting a dead entity to 0 again stays
    // silent.
    if (m_fHitPoints <= 0.0f && old > 0.0f)
    {
        m_fHitPoints = 0.0f;
        m_oOnDeath.Invoke(this);
        ActivateCpnt(this, m_pOnDeadCpnt);
    }
    // A NaN differs from everything, itself included.
    if (!(m_fHitPoints == old))
        m_oOnHitPointChanged.Invoke(this);

    // From here the member is read again and not the parameter, so if a death or change listener
    // altered the hit points, the new value is what gets published and stored.
    const f32 ratio = RatioOf(m_fHitPoints, m_fMaxHitPoints);
    PublishEntityValue(m_vRatioListeners, qCEntityValueUnionArg(qCEntityValueUnion(ratio)));
    const f32 shownMax = static_cast<f32>(ShownMaxHitPoints(m_fMaxHitPoints));
    const f32 shown = ShownHitPoints(m_fHitPoints, m_fMaxHitPoints);
    PublishEntityValue(m_vShownHitPointsListeners, qCEntityValueUnionArg(qCEntityValueUnion(shown)));
    PublishEntityValue(m_vShownMaxListeners, qCEntityValueUnionArg(qCEntityValueUnion(shownMax)));
    // The text is formatted only when something listens. With 33.2 of 100.4 it reads 34/100.
    if (!m_vTextListeners.IsEmpty())
    {
        qCEntityValueUnion text;
        text.SetString(qCTString<qChar>::FromFormat("%g/%g", double(shown), double(shownMax)));
        PublishEntityValue(m_vTextListeners, qCEntityValueUnionArg(text));
    }
    // Written on each call, so the data follows the current state without a separate save step.
    if (qCEntityCpntHitPointPersistentData* data = GetHitPointData())
        data->m_fRatio = ratio;
}

f32 qCEntityCpntHitPoint::ApplyDamage(f32 amount)
{
    const f32 old = m_fHitPoints;
    if (amount > 0.0f)
    {
        // Runs first, so on a fatal hit the death listeners and the on-dead component come before
        // the damage-taken value and the on-damage component.
        SetHitPoints(old - amount);
        PublishEntityValue(m_vDamageTakenListeners, qCEntityValueUnionArg(qCEntityValueUnion(amount)));
        ActivateCpnt(this, m_pOnDamageCpnt);
    }
    // The result is capped at what was left, while listeners get the full amount: 50 damage at 30
    // hit points publishes 50 and returns 30.
    return std::min(old, amount);
}

// Also works from 0 hit points, so a heal can bring a dead entity back.
f32 qCEntityCpntHitPoint::Heal(f32 amount)
{
    const f32 old = m_fHitPoints;
    if (amount > 0.0f)
    {
        SetHitPoints(old + amount);
        PublishEntityValue(m_vHealReceivedListeners, qCEntityValueUnionArg(qCEntityValueUnion(amount)));
        ActivateCpnt(this, m_pOnHealCpnt);
    }
    // The real gain after clamping: a heal of 30 at 90 of 100 publishes 30 and returns 10.
    return m_fHitPoints - old;
}
