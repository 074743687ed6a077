#include "game/core/TkAggro.h"

#include "entity/Entity.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "meta/MetaClass.h"

namespace
{
void FillAttackerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Aggro Attacker"_qs);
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

void qCTkEntityCpntAggroAttacker::SetAttackActive(bool active)
{
    m_bAttackActive = active;
    PublishEntityValue(m_vAttackActiveListeners, qCEntityValueUnionArg::FromBool(active));
}

qCVec3 qCTkEntityCpntAggroAttacker::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

qCVec3 qCTkEntityCpntAggroTarget::GetWorldPosition() const
{
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkEntityCpntAggroTarget::Promote(qCTkEntityCpntAggroAttacker& attacker)
{
    const u32 type = attacker.GetAggroType();
    _Engaged(type).Remove(&attacker);
    _Engaged(type).Append(&attacker);
    _Active(type).Append(&attacker);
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
    ReleaseAttackers(*target);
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
        values->SetValue(kEngagedValueId, qCEntityValueUnion(m_iEngaged));
}

void qCTkAggroSceneContext::Engage(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target)
{
    const u32 type = attacker.GetAggroType();
    if (target.GetEngaged(type).Contains(&attacker))
        return;
    if (qCTkEntityCpntAggroTarget* old = attacker.GetTarget())
    {
        // Its slot on the old target goes with it: an attacker holds a slot only where it is engaged.
        old->_Active(type).Remove(&attacker);
        old->_Engaged(type).Remove(&attacker);
        ChangeEngaged(-1);
    }
    target._Engaged(type).Append(&attacker);
    ChangeEngaged(1);
    attacker.SetTarget(&target);
}

void qCTkAggroSceneContext::Disengage(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    const u32 type = attacker.GetAggroType();
    target->_Active(type).Remove(&attacker);
    target->_Engaged(type).Remove(&attacker);
    ChangeEngaged(-1);
    attacker.ClearTarget();
}

void qCTkAggroSceneContext::ReleaseAttackers(qCTkEntityCpntAggroTarget& target)
{
    for (u32 type = 0; type < qCTkEntityCpntAggroTarget::kTypeCount; ++type)
    {
        const qCTkEntityCpntAggroTarget::Attackers& engaged = target.GetEngaged(type);
        while (!engaged.IsEmpty())
        {
            qCTkEntityCpntAggroAttacker* attacker = engaged[engaged.GetCount() - 1];
            if (attacker->GetTarget() != &target)
            {
                // A stale entry: drop it rather than loop on it.
                target._Engaged(type).RemoveAt(engaged.GetCount() - 1);
                continue;
            }
            Disengage(*attacker);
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
        const qCTkEntityCpntAggroTarget::Attackers& engaged = target->GetEngaged(type);
        const f32 score = f32(engaged.GetCount()) - (engaged.Contains(&attacker) ? 1.5f : 0.0f);
        if (!best || score < bestScore)
        {
            best = target;
            bestScore = score;
        }
    }
    if (best)
        Engage(attacker, *best);
    else
        Disengage(attacker);
    return best;
}

bool qCTkAggroSceneContext::TryActivate(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    const u32 type = attacker.GetAggroType();
    if (!target || target->GetActive(type).Contains(&attacker) ||
        target->GetActive(type).GetCount() >= target->GetMaxActive(type))
        return false;
    attacker.SetAttackActive(true);
    target->Promote(attacker);
    return true;
}

void qCTkAggroSceneContext::OnAttackFinished(qCTkEntityCpntAggroAttacker& attacker)
{
    qCTkEntityCpntAggroTarget* target = attacker.GetTarget();
    if (!target)
        return;
    const u32 type = attacker.GetAggroType();
    target->_Active(type).Remove(&attacker);
    PromoteNext(*target, type);
}

void qCTkAggroSceneContext::PromoteNext(qCTkEntityCpntAggroTarget& target, u32 type)
{
    const qCVec3 centre = target.GetWorldPosition();
    qCTkEntityCpntAggroAttacker* chosen = nullptr;
    f32 nearest = 0.0f;
    for (qCTkEntityCpntAggroAttacker* attacker : target.GetEngaged(type))
    {
        if (target.GetActive(type).Contains(attacker) || !attacker->CanAttack())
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
    chosen->SetAttackActive(true);
    target.Promote(*chosen);
}
