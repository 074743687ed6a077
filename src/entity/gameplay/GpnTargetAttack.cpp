/*
 * Turns one activation into a round of hits on the entity's current point-network targets.
 * ResolveLinks looks up the target computer, the damage component and an optional on-hit
 * component, and UnresolveLinks drops them again. OnActivate copies the valid targets into a local
 * list and hands it to _DamageTargets, which works out a contact per target, publishes it to the
 * value listeners, activates the on-hit component and sends the hit.
 */
#include "entity/gameplay/GpnTargetAttack.h"

#include "entity/Entity.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/GpnQueries.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillGpnTargetAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Target Attack"_qs);
    metaClass->SetVersion(qCEntityCpntGpnTargetAttackSettings::kVersionMajor,
                          qCEntityCpntGpnTargetAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGpnTargetAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGpnTargetAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnTargetAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntGpnTargetAttackSettings::qCEntityCpntGpnTargetAttackSettings()
{
    // The target computer's settings class belongs to navigation, above this layer: found by its id.
    m_oTargetComputerPicker.m_pRequiredClass = FindMetaClassById(qIEntityGpnTargetComputer::kSettingsTypeId);
    m_oTargetComputerPicker.m_bAcceptAny = true;
    m_oDamageCpntPicker.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oDamageCpntPicker.m_bAcceptAny = true;
}

bool qCEntityCpntGpnTargetAttackSettings::Serialize(qISerializer& s)
{
    // The chain stops at the first failure, leaving the later pickers as they were.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oTargetComputerPicker, "") &&
           s.SerializeObject(m_oDamageCpntPicker, "") && s.SerializeObject(m_oOnHitCpntPicker, "");
}

const qIMetaClass* qCEntityCpntGpnTargetAttackSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnTargetAttack::s_pMetaClass;
}

void qCEntityCpntGpnTargetAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntGpnTargetAttackSettings*>(m_pSettings);
    // Without settings the links stay null, which makes OnActivate return at once.
    if (!settings)
        return;
    m_pTargetComputer = PickGpnTargetComputer(m_pEntity, settings->m_oTargetComputerPicker);
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageCpntPicker.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_pOnHitCpnt = settings->m_oOnHitCpntPicker.Pick(m_pEntity);
}

void qCEntityCpntGpnTargetAttack::UnresolveLinks()
{
    m_pTargetComputer = nullptr;
    m_pDamageCpnt = nullptr;
    m_pOnHitCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntGpnTargetAttack::GetValueListeners(u32 valueId)
{
    // The base class is asked first, so an id it answers never reaches the two hit values.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId == kHitPositionValueId)
        return &m_vHitPositionListeners;
    if (valueId == kHitNormalValueId)
        return &m_vHitNormalListeners;
    return nullptr;
}

void qCEntityCpntGpnTargetAttack::OnActivate()
{
    // The on-hit component is not required: _DamageTargets does without it when it is null.
    if (!m_pTargetComputer || !m_pDamageCpnt)
        return;
    qCTVector<qSGpnTargetHit> targets;
    for (const qSGpnTargetEntry& entry : m_pTargetComputer->GetTargets())
    {
        // Stopping here relies on the selected entries being at the front of the list. A valid
        // entry that lacks its entity or node is passed over below and does not end the loop.
        if (!entry.m_bValid)
            break;
        const qSGpnTarget* target = entry.m_pTarget;
        if (target && target->m_pEntity && target->m_pNode)
            targets.Append(qSGpnTargetHit{target->m_pEntity, target->m_pNode->m_v3Position, target->m_pNode->m_fRadius});
    }
    _DamageTargets(targets, m_pDamageCpnt);
}

void qCEntityCpntGpnTargetAttack::_DamageTargets(const qCTVector<qSGpnTargetHit>& targets,
                                                 qCEntityCpntBasicDamage* damageCpnt)
{
    if (!damageCpnt || !m_pEntity)
        return;
    // One damage object serves the whole round, while feedback is made anew per target, so one
    // target's result cannot show up in the next one's. Both go back to the component that created
    // them.
    qCBasicDamage* damage = damageCpnt->CreateDamage();
    // Position and rotation are read once, before the first hit, so the contacts and the transform
    // of the round agree even if a hit moves the attacker.
    const qCVec3 position = m_pEntity->GetPosition();
    qCMatrix4 transform = qCMatrix4::Identity;
    transform.SetRotationFromQuaternion(m_pEntity->GetRotation());
    transform.SetTranslation(position);
    for (const qSGpnTargetHit& target : targets)
    {
        qCVec3 point, normal;
        // With the attacker at (0, 0, 0) and a node of radius 2 at (10, 0, 0), the point is (8, 0,
        // 0) and the normal (-1, 0, 0).
        ComputeGpnContact(target.m_v3Centre, target.m_fRadius, position, point, normal);
        // Both values go out before the on-hit component is activated, so that it can work with
        // this target's contact and not the previous one's.
        PublishEntityValue(m_vHitPositionListeners, qCEntityValueUnionArg(point));
        PublishEntityValue(m_vHitNormalListeners, qCEntityValueUnionArg(normal));
        if (m_pOnHitCpnt)
            m_pOnHitCpnt->Activate();
        qCBasicDamageFeedback* feedback = damageCpnt->CreateFeedback();
        qSEntityHitEvent event;
        event.m_pDamage = damage;
        event.m_pFeedback = feedback;
        event.m_pSource = this;
        event.m_v3Position = point;
        event.m_v3AttackDirection = normal;
        event.m_oAttackTransform = transform;
        SendEntityHit(*target.m_pEntity, event);
        // A hit listener such as qCEntityCpntHitPoint::OnHit writes its result into the event's
        // feedback, so the feedback is applied after the send and deleted last.
        damageCpnt->ApplyFeedback(target.m_pEntity, event);
        damageCpnt->DeleteFeedback(feedback);
    }
    damageCpnt->DeleteDamage(damage);
}
