/*
 * Turns the contacts of a collision volume into damage hits while the component is active.
 * Activation makes one pass at once and, unless the settings deactivate it automatically,
 * registers for a further pass at each step. A pass finds the entity behind each contact group,
 * sends it a hit event carrying records made by the damage component, and publishes the contact to
 * the value listeners. The list of hit entities and the done flag last from one pass to the next
 * and are reset on activation. The damage component and the volume come from ResolveLinks, and a
 * pass needs both.
 */
#include "entity/gameplay/CollisionAttack.h"

#include "entity/Entity.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/SmallTypes.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <algorithm>

namespace
{
void FillCollisionAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision Attack"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionAttackSettings::kVersionMajor,
                          qCEntityCpntCollisionAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}

// The first component of the entity (named by picker when it names one) offering contacts.
qIEntityCollisionContacts* PickContacts(const qCEntity* entity, const qCEntityCpntPicker& picker)
{
    if (!entity)
        return nullptr;
    // An id of 0 accepts the first component that offers contacts. Otherwise the name in its
    // settings must match, and a component without settings is passed over.
    const u32 id = picker.GetEffectiveId();
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
        if (auto* contacts = dynamic_cast<qIEntityCollisionContacts*>(cpnt))
            if (id == 0 || (cpnt->GetSettings() && cpnt->GetSettings()->m_oName.GetId() == id))
                return contacts;
    return nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionAttackSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCollisionAttackSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionAttack, qIEntityCpnt, MetaClassOption_None, nullptr)

qCVec3 qSCollisionContactGroup::GetMeanPosition() const
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    for (const Point& point : m_vPoints)
        sum += point.m_v3Position;
    // No points give the zero vector instead of a division by zero. Points at x = 0 and x = 2 give
    // a sum of 2, times 0.5, so x = 1.
    return m_vPoints.empty() ? sum : sum * (1.0f / f32(m_vPoints.size()));
}

qCVec3 qSCollisionContactGroup::GetMeanNormal() const
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    for (const Point& point : m_vPoints)
        sum += point.m_v3Normal;
    // The mean is not normalized: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0), about 0.71 long, and
    // opposite normals cancel out. _Attack passes it on as the attack direction.
    return m_vPoints.empty() ? sum : sum * (1.0f / f32(m_vPoints.size()));
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntCollisionAttackSettings::qCEntityCpntCollisionAttackSettings()
{
    m_oDamageCpntPicker.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oDamageCpntPicker.m_bAcceptAny = true;
    m_oCollisionVolumePicker.m_pRequiredClass = FindMetaClassById(qIEntityCollisionContacts::kVolumeSettingsTypeId);
    m_oCollisionVolumePicker.m_bAcceptAny = true;
}

bool qCEntityCpntCollisionAttackSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oOnHitCpntPicker, "") || !s.SerializeObject(m_oDamageCpntPicker, "") ||
        !s.SerializeObject(m_oCollisionVolumePicker, ""))
        return false;
    // Only minor 0 holds this flag among the component's own fields. Data of minor 1 ends after
    // the three pickers, and the later flags keep the values they had.
    if (minor == 0 && !s.SerializeBool(m_bAutoDeactivate, ""))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bSingleHit, ""))
        return false;
    if (minor >= 3 && !s.SerializeObject(m_oOnHitAcceptedCpntPicker, ""))
        return false;
    return minor < 4 || s.SerializeBool(m_bRehitEntities, "");
}

const qIMetaClass* qCEntityCpntCollisionAttackSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionAttack::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntCollisionAttack::Uninit()
{
    m_vHitEntities.clear();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntCollisionAttack::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntCollisionAttackSettings* settings = GetAttackSettings();
    if (!settings)
        return;
    m_pOnHitCpnt = settings->m_oOnHitCpntPicker.Pick(m_pEntity);
    m_pOnHitAcceptedCpnt = settings->m_oOnHitAcceptedCpntPicker.Pick(m_pEntity);
    // The cast relies on PickOfType being asked for this very class.
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageCpntPicker.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
    m_pCollisionVolume = PickContacts(m_pEntity, settings->m_oCollisionVolumePicker);
}

void qCEntityCpntCollisionAttack::UnresolveLinks()
{
    m_pOnHitCpnt = m_pOnHitAcceptedCpnt = nullptr;
    m_pDamageCpnt = nullptr;
    m_pCollisionVolume = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntCollisionAttack::GetValueListeners(u32 valueId)
{
    // The base is asked first, so an id it knows wins over the ones below. An unknown id gives
    // null.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    switch (valueId)
    {
    case kContactPointValueId:
        return &m_vContactPointListeners;
    case kContactNormalValueId:
        return &m_vContactNormalListeners;
    case kHitEntityValueId:
        return &m_vHitEntityListeners;
    default:
        return nullptr;
    }
}

void qCEntityCpntCollisionAttack::OnActivate()
{
    // Both resets come before the first pass; otherwise entities hit during the last activation
    // would be skipped in this one.
    m_vHitEntities.clear();
    m_bDone = false;
    _Attack();
    // With automatic deactivation the pass above is the only one. The phase test prevents a second
    // registration.
    if (!(m_pSettings && m_pSettings->m_bAutoDeactivate) && !IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntCollisionAttack::OnDeactivate()
{
    // An activation that never registered has nothing to undo here.
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntCollisionAttack::StepUpdate(const qSTime& time)
{
    (void)time;
    _Attack();
}

void qCEntityCpntCollisionAttack::_Attack()
{
    const qCEntityCpntCollisionAttackSettings* settings = GetAttackSettings();
    // After an accepted single hit the step updates go on, but each returns here until the next
    // activation.
    if (!settings || (settings->m_bSingleHit && m_bDone))
        return;
    if (!m_pDamageCpnt || !m_pCollisionVolume || !m_pCollisionVolume->IsVolumeActive())
        return;
    // Brings the contacts up to date before the groups are read from them.
    m_pCollisionVolume->UpdateContacts();
    std::vector<qSCollisionContactGroup> groups;
    m_pCollisionVolume->GetContactGroups(groups);
    // One damage record serves the whole pass.
    qCBasicDamage* damage = m_pDamageCpnt->CreateDamage();
    for (const qSCollisionContactGroup& group : groups)
    {
        qCEntity* target = FindOwnerEntity(group.m_pOther);
        // Skipped before any feedback is created, so there is nothing to delete. An entity touched
        // by two groups is hit once, by the first, or twice when m_bRehitEntities is set.
        if (!target || std::find(m_vHitEntities.begin(), m_vHitEntities.end(), target) != m_vHitEntities.end())
            continue;
        qCBasicDamageFeedback* feedback = m_pDamageCpnt->CreateFeedback();
        // Recorded before the outcome is known: an entity that refuses the hit is not tried again
        // during this activation.
        if (!settings->m_bRehitEntities)
            m_vHitEntities.push_back(target);
        const qCVec3 point = group.GetMeanPosition();
        const qCVec3 normal = group.GetMeanNormal();
        // Published before the on-hit component is activated, so that whatever it starts already
        // finds the values of this contact.
        PublishEntityValue(m_vContactPointListeners, qCEntityValueUnionArg(point));
        PublishEntityValue(m_vContactNormalListeners, qCEntityValueUnionArg(normal));
        if (m_pOnHitCpnt)
            m_pOnHitCpnt->Activate();
        qSEntityHitEvent event;
        event.m_pDamage = damage;
        event.m_pFeedback = feedback;
        event.m_pSource = this;
        event.m_v3Position = point;
        event.m_v3AttackDirection = normal;
        event.m_oAttackTransform = m_pCollisionVolume->GetVolumeMatrix();
        SendEntityHit(*target, event);
        m_oHitEntityValue.SetPointer(qCTypedPtr(target, qCEntity::s_pMetaClass));
        PublishEntityValue(m_vHitEntityListeners, qCEntityValueUnionArg(m_oHitEntityValue));
        m_pDamageCpnt->ApplyFeedback(target, event);
        // Read after the hit was sent and ApplyFeedback has run, and before the record is deleted.
        const bool accepted = feedback->m_bHit != 0;
        if (accepted && m_pOnHitAcceptedCpnt)
            m_pOnHitAcceptedCpnt->Activate();
        m_pDamageCpnt->DeleteFeedback(feedback);
        // A refused hit does not use up the single hit; the next group is tried. Leaving by break,
        // not return, lets the damage record still be deleted below.
        if (settings->m_bSingleHit && accepted)
        {
            m_bDone = true;
            break;
        }
    }
    m_pDamageCpnt->DeleteDamage(damage);
}
