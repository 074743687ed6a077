/*
 * Moves a float or a color toward a target at a limited speed and publishes the result to
 * listeners. The settings hold pickers for the initial value, target and speed, which ResolveLinks
 * binds to the entity. Activation loads the initial value, publishes it, and registers one update
 * phase, unscaled or post-update; each update then runs Step. Step publishes the current value
 * first and the reached flag second.
 */
#include "entity/EntityCpntSmoothValue.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillSmoothValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Smooth Value"_qs);
    metaClass->SetVersion(qCEntityCpntSmoothValueSettings::kVersionMajor, qCEntityCpntSmoothValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

// One component moved toward its target by at most step; true when it then equals the target.
bool Approach(f32& current, f32 target, f32 step)
{
    // The last move lands exactly on the target, which is what makes the equality test below
    // dependable. From 0 to 1 with a step of 0.3 the values are 0.3, 0.6 and 0.9; the remaining
    // 0.1 is then less than the step, so the value becomes 1.
    if (current != target)
    {
        if (step >= std::fabs(target - current))
            current = target;
        else if (target - current >= 0.0f)
            current += step;
        else
            current -= step;
    }
    return current == target;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSmoothValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSmoothValueSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSmoothValue, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntSmoothValueSettings::qCEntityCpntSmoothValueSettings()
    : m_oInitialValue(this, qCEntityValueUnion(0.0f), true)
    , m_oTarget(this, qCEntityValueUnion(1.0f), true)
    , m_oSpeed(this, qCEntityValueUnion(1.0f), true)
{
}

bool qCEntityCpntSmoothValueSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oInitialValue, "") || !s.SerializeObject(m_oTarget, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Before 1.2 the speed was a plain float, stored ahead of the value type. It becomes the
    // default of the speed picker, and the picker itself is not read for such data.
    if (!saving && minor < 2)
    {
        f32 speed = 0.0f;
        if (!s.SerializeFloat(speed, ""))
            return false;
        m_oSpeed.m_oDefault.SetFloat(speed);
    }
    if ((saving || minor >= 1) && !s.SerializeInt(m_iValueType, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oSpeed, ""))
        return false;
    if ((saving || minor >= 3) && !s.SerializeBool(m_bUnscaled, ""))
        return false;
    return true;
}

bool qCEntityCpntSmoothValueSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (RenameLoadedClass(record, qCTString<qChar>("qCEntityCpntSmoothFloatSettings"_qs),
                          qCTString<qChar>("qCEntityCpntSmoothValueSettings"_qs)))
        return true;
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpntSmoothValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSmoothValue::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

bool qCEntityCpntSmoothValue::IsFloatPath() const
{
    const auto* settings = static_cast<const qCEntityCpntSmoothValueSettings*>(m_pSettings);
    return !settings || settings->m_iValueType == qCEntityValueUnion::Type_Float;
}

void qCEntityCpntSmoothValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSmoothValueSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oInitialValue.Bind(m_pEntity, settings->m_oInitialValue);
    m_oTarget.Bind(m_pEntity, settings->m_oTarget);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeed);
}

void qCEntityCpntSmoothValue::UnresolveLinks()
{
    m_oInitialValue.Unbind();
    m_oTarget.Unbind();
    m_oSpeed.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntSmoothValue::GetValueListeners(u32 valueId)
{
    const auto* settings = static_cast<const qCEntityCpntSmoothValueSettings*>(m_pSettings);
    // Each value type has its own id, counted from the first typed one: type 0 answers to
    // 0x137ABD8C, type 2 to 0x137ABD8E. An id of another type goes to the base class.
    const u32 typedId = kFirstTypedValueId + static_cast<u32>(settings ? settings->m_iValueType : 0);
    if (valueId == kValueId || valueId == typedId)
        return &m_vListeners;
    if (valueId == kReachedValueId)
        return &m_vReachedListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntSmoothValue::OnActivate()
{
    if (IsFloatPath())
        m_fCurrent = m_oInitialValue.GetValue().GetFloat();
    else
        m_oCurrentColor = m_oInitialValue.GetValue().GetColor();
    // A zero step moves nothing but publishes the initial value at once, with the reached flag
    // already true if it equals the target.
    Step(0.0f);
    const auto* settings = static_cast<const qCEntityCpntSmoothValueSettings*>(m_pSettings);
    if (settings && settings->m_bUnscaled)
        RegisterUnscaledUpdate(kUnscaledPriority);
    else
        RegisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntSmoothValue::OnDeactivate()
{
    // The registered phase is tested rather than the settings flag, so the right one is removed
    // even if the flag changed while active.
    if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(kUnscaledPriority);
    else if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntSmoothValue::Step(f32 dt)
{
    // The speed and target are read on every step, so a change in either takes effect during the
    // move.
    const f32 step = dt * m_oSpeed.GetValue().GetFloat();
    qCEntityValueUnionArg arg;
    bool reached = false;
    if (IsFloatPath())
    {
        reached = Approach(m_fCurrent, m_oTarget.GetValue().GetFloat(), step);
        arg.GetValue().SetFloat(m_fCurrent);
    }
    else
    {
        const qCColor& target = m_oTarget.GetValue().GetColor();
        reached = Approach(m_oCurrentColor.m_fR, target.m_fR, step);
        // Approach stands before the && so that it runs for every channel; the other way round, a
        // channel would wait for the ones before it. Channels can arrive at different times: at a
        // step of 0.25, green going from 0 to 0.5 takes two steps and red from 0 to 1 takes four,
        // and the flag stays false until all four have arrived.
        reached = Approach(m_oCurrentColor.m_fG, target.m_fG, step) && reached;
        reached = Approach(m_oCurrentColor.m_fB, target.m_fB, step) && reached;
        reached = Approach(m_oCurrentColor.m_fA, target.m_fA, step) && reached;
        arg.GetValue().SetColor(m_oCurrentColor);
    }
    PublishEntityValue(m_vListeners, arg);
    PublishEntityValue(m_vReachedListeners, qCEntityValueUnionArg::FromBool(reached));
}
