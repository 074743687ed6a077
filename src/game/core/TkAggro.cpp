#include "game/core/TkAggro.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "meta/MetaClass.h"

namespace
{
void FillAttackerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Aggro Attacker"_qs);
    metaClass->SetVersion(qCTkEntityCpntAggroAttackerSettings::kVersionMajor,
                          qCTkEntityCpntAggroAttackerSettings::kVersionMinor);
}
void FillTargetSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Aggro Target"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAggroAttackerSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillAttackerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroAttacker, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroTargetSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillTargetSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAggroTarget, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntAggroAttackerSettings::qCTkEntityCpntAggroAttackerSettings()
{
    m_oAimOriginLocator.SetOwner(this);
}

bool qCTkEntityCpntAggroAttackerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!SerializeTkEnum<qSTkAttackerType>(s, m_eAggroType, "qCTkEntityCpntAggroAttackerSettings", "m_eAggroType"))
        return false;
    if (!s.SerializeObject(m_oDetectorPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oAttackStatePicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_bCanEngageValuePicker, ""))
        return false;
    if (minor >= 3 && (!s.SerializeObject(m_oAimOriginLocator, "") || !s.SerializeObject(m_fTargetHeightValuePicker, "")))
        return false;
    return minor < 4 || s.SerializeObject(m_oLeaveStatePicker, "");
}

bool qCTkEntityCpntAggroTargetSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_iMaxChaosAttackersValuePicker, "") &&
           s.SerializeObject(m_iMaxMeleeAttackersValuePicker, "") && s.SerializeObject(m_iMaxRangedAttackersValuePicker, "");
}

const qIMetaClass* qCTkEntityCpntAggroAttackerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAggroAttacker::s_pMetaClass;
}

const qIMetaClass* qCTkEntityCpntAggroTargetSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAggroTarget::s_pMetaClass;
}

u32 qCTkEntityCpntAggroAttacker::GetAggroType() const
{
    const auto* settings = static_cast<const qCTkEntityCpntAggroAttackerSettings*>(m_pSettings);
    return settings && settings->m_eAggroType < kTypeCount ? settings->m_eAggroType : 0;
}

void qCTkEntityCpntAggroAttacker::SetEngaged(bool engaged)
{
    m_bAttackActive = engaged;
    PublishEntityValue(m_vAttackActiveListeners, qCEntityValueUnionArg::FromBool(engaged));
}

qCVec3 qCTkEntityCpntAggroAttacker::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

qCVec3 qCTkEntityCpntAggroTarget::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

bool qCTkEntityCpntAggroTarget::HasAssigned(const qCTkEntityCpntAggroAttacker& attacker) const
{
    return GetAssignedList(attacker.GetAggroType()).Contains(const_cast<qCTkEntityCpntAggroAttacker*>(&attacker));
}

bool qCTkEntityCpntAggroTarget::HasEngaged(const qCTkEntityCpntAggroAttacker& attacker) const
{
    return GetEngagedList(attacker.GetAggroType()).Contains(const_cast<qCTkEntityCpntAggroAttacker*>(&attacker));
}

void qCTkEntityCpntAggroTarget::AppendAssigned(qCTkEntityCpntAggroAttacker& attacker)
{
    _Assigned(attacker.GetAggroType()).Append(&attacker);
}

void qCTkEntityCpntAggroTarget::RemoveAssigned(qCTkEntityCpntAggroAttacker& attacker)
{
    _Assigned(attacker.GetAggroType()).Remove(&attacker);
}

void qCTkEntityCpntAggroTarget::MoveToEngaged(qCTkEntityCpntAggroAttacker& attacker)
{
    const u32 type = attacker.GetAggroType();
    _Assigned(type).Remove(&attacker);
    _Assigned(type).Append(&attacker);
    _EngagedList(type).Append(&attacker);
}

// ---------------------------------------------------------------------------------------------
// The context

void qCTkAggroSceneContext::AddTarget(qCTkEntityCpntAggroTarget* target)
{
    if (target && !m_vpTargets.Contains(target))
        m_vpTargets.Append(target);
}

void qCTkAggroSceneContext::RemoveTarget(qCTkEntityCpntAggroTarget* target)
{
    if (!target || !m_vpTargets.Contains(target))
        return;
    ReleaseTarget(*target);
    m_vpTargets.Remove(target);
}

void qCTkAggroSceneContext::AddAttacker(qCTkEntityCpntAggroAttacker* attacker)
{
    if (attacker && !m_vpAttackers.Contains(attacker))
        m_vpAttackers.Append(attacker);
}

void qCTkAggroSceneContext::RemoveAttacker(qCTkEntityCpntAggroAttacker* attacker)
{
    m_vpAttackers.Remove(attacker);
}

void qCTkAggroSceneContext::ChangeEngaged(i32 delta)
{
    m_iEngaged += delta;
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
        values->SetValue(kAssignedValueId, qCEntityValueUnion(m_iEngaged));
}

void qCTkAggroSceneContext::AssignAttacker(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target)
{
    if (target.HasAssigned(attacker))
        return;
    if (qCTkEntityCpntAggroTarget* old = attacker.GetTarget())
    {
        const u32 type = attacker.GetAggroType();
        old->RemoveAssigned(attacker);
        if (old->HasEngaged(attacker))
        {
            // Its place on the old target goes back to the old target's waiting attackers.
            old->_EngagedList(type).Remove(&attacker);
            attacker.SetEngaged(false);
            EngageNext(*old, type);
        }
        ChangeEngaged(-1);
    }
    target.AppendAssigned(attacker);
    ChangeEngaged(1);
    attacker.SetTarget(&target);
}

void qCTkAggroSceneContext::ReleaseAttacker(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    const bool engaged = target->HasEngaged(attacker);
    target->_EngagedList(attacker.GetAggroType()).Remove(&attacker);
    target->RemoveAssigned(attacker);
    ChangeEngaged(-1);
    attacker.ClearTarget();
    if (engaged || attacker.IsEngaged())
        attacker.SetEngaged(false);
}

void qCTkAggroSceneContext::ReleaseTarget(qCTkEntityCpntAggroTarget& target)
{
    for (u32 type = 0; type < qCTkEntityCpntAggroTarget::kTypeCount; ++type)
    {
        const qCTkEntityCpntAggroTarget::Attackers& assigned = target.GetAssignedList(type);
        while (!assigned.IsEmpty())
        {
            qCTkEntityCpntAggroAttacker* attacker = assigned[assigned.GetCount() - 1];
            if (attacker->GetTarget() != &target)
            {
                // A stale entry: drop it rather than loop on it.
                target._Assigned(type).RemoveAt(assigned.GetCount() - 1);
                continue;
            }
            ReleaseAttacker(*attacker);
        }
    }
}

qCTkEntityCpntAggroTarget* qCTkAggroSceneContext::ChooseTarget(const qCTVector<qCEntity*>& candidates,
                                                              qCTkEntityCpntAggroAttacker& attacker)
{
    const u32 type = attacker.GetAggroType();
    qCTkEntityCpntAggroTarget* best = nullptr;
    f32 bestScore = 0.0f;
    for (qCEntity* entity : candidates)
    {
        auto* target = entity ? static_cast<qCTkEntityCpntAggroTarget*>(
                                    entity->FindCpnt(qCTkEntityCpntAggroTarget::s_pMetaClass))
                              : nullptr;
        if (!target || !target->IsTargetEnabled())
            continue;
        const f32 score = f32(target->GetAssignedCount(type)) - (target->HasAssigned(attacker) ? 1.5f : 0.0f);
        if (!best || score < bestScore)
        {
            best = target;
            bestScore = score;
        }
    }
    if (best)
        AssignAttacker(attacker, *best);
    else
        ReleaseAttacker(attacker);
    return best;
}

bool qCTkAggroSceneContext::TryEngage(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    const u32 type = attacker.GetAggroType();
    if (!target || target->HasEngaged(attacker) || target->GetEngagedCount(type) >= target->GetMaxAttackers(type))
        return false;
    attacker.Engage();
    target->MoveToEngaged(attacker);
    return true;
}

void qCTkAggroSceneContext::FreeEngagement(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    const u32 type = attacker.GetAggroType();
    if (attacker.IsEngaged())
        attacker.SetEngaged(false);
    target->_EngagedList(type).Remove(&attacker);
    EngageNext(*target, type);
}

void qCTkAggroSceneContext::EngageNext(qCTkEntityCpntAggroTarget& target, u32 type)
{
    const qCVec3 centre = target.GetWorldPosition();
    qCTkEntityCpntAggroAttacker* chosen = nullptr;
    f32 nearest = 0.0f;
    for (qCTkEntityCpntAggroAttacker* attacker : target.GetAssignedList(type))
    {
        if (target.HasEngaged(*attacker) || !attacker->CanEngage())
            continue;
        if (type != 1)
        {
            chosen = attacker;
            break;
        }
        const qCVec3 d = attacker->GetWorldPosition() - centre;
        const f32 distance = d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
        if (!chosen || distance < nearest)
        {
            chosen = attacker;
            nearest = distance;
        }
    }
    if (!chosen)
        return;
    chosen->Engage();
    target.MoveToEngaged(*chosen);
}
