/*
 * Builds a damage description from picked values and settings, and on activation sends it as a hit
 * to the component's own entity. The listeners answer through a feedback object carried by the
 * event, and that answer decides which follow-up components are activated. Damage and feedback
 * exist only for the duration of one hit. The settings also load older layouts, in which plain
 * floats stood where pickers are now, and a helper traces a physics object back to the entity
 * owning it.
 */
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillBasicDamageSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Basic Damage"_qs);
    // Serialize branches on the stored minor, so a change of layout needs a new minor number
    // together with a branch there.
    metaClass->SetVersion(qCEntityCpntBasicDamageSettings::kVersionMajor,
                          qCEntityCpntBasicDamageSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}

bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// An older file's float in place of a picker: it becomes the picker's default (written back
// from it).
bool SerializePickerDefault(qISerializer& s, qCEntityCpntValuePicker& picker)
{
    f32 value = s.IsSaving() ? picker.m_oDefault.GetFloat() : 0.0f;
    if (!s.SerializeFloat(value, ""))
        return false;
    // Only a load changes the picker; a save leaves it as it was.
    if (!s.IsSaving())
        picker.m_oDefault.SetFloat(value);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCBasicDamage, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBasicDamageFeedback, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntBasicDamageSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBasicDamageSettings)
Q_META_CLASS_REGISTER(qCEntityCpntBasicDamage, qIEntityCpnt, MetaClassOption_None, nullptr)

bool SendEntityHit(qCEntity& target, const qSEntityHitEvent& event)
{
    return target.m_oHitListeners.Invoke(event);
}

qCEntity* FindOwnerEntity(const qIPhysicObject* object)
{
    // User data 0 is the owner and user data 1 its meta class; both are needed to identify it.
    if (!object || !object->GetUserData0() || !object->GetUserData1())
        return nullptr;
    const auto* ownerClass = static_cast<const qIMetaClass*>(object->GetUserData1());
    // The owner is an untyped pointer, so its class is checked before the cast. The cast also
    // requires that the pointer was stored as a qIEntityCpnt.
    if (!ownerClass->IsKindOf(qIEntityCpnt::s_pMetaClass))
        return nullptr;
    return static_cast<qIEntityCpnt*>(object->GetUserData0())->GetEntity();
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntBasicDamageSettings

bool qCEntityCpntBasicDamageSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // From minor 10 the amount and the ejection values are whole pickers; before that each was a
    // single float.
    const bool current = minor >= 10;

    if (current ? !s.SerializeObject(m_oAmountValuePicker, "") : !SerializePickerDefault(s, m_oAmountValuePicker))
        return false;
    if (minor >= 4 && !s.SerializeFloat(m_fEjectionForceScale, ""))
        return false;
    if (current)
    {
        // The stored order is force, duration, blend, radius. Older layouts have no radius, so
        // loading one leaves that picker unchanged.
        for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_oEjectionForceValuePicker),
                                                static_cast<qCEntityCpntValuePicker*>(&m_oEjectionDurationValuePicker),
                                                static_cast<qCEntityCpntValuePicker*>(&m_oEjectionBlendValuePicker),
                                                static_cast<qCEntityCpntValuePicker*>(&m_oEjectionRadiusValuePicker)})
            if (!s.SerializeObject(*picker, ""))
                return false;
    }
    else
    {
        // Force, duration (from minor 3) and blend (from minor 5); a missing one counts as 0.
        if (!s.IsSaving())
        {
            // Cleared only on load, because a save would otherwise lose the defaults it is about
            // to write. A minor 4 file then fills force and duration, and blend stays 0.
            m_oEjectionForceValuePicker.m_oDefault.SetFloat(0.0f);
            m_oEjectionDurationValuePicker.m_oDefault.SetFloat(0.0f);
            m_oEjectionBlendValuePicker.m_oDefault.SetFloat(0.0f);
        }
        if (minor >= 3 && (!SerializePickerDefault(s, m_oEjectionForceValuePicker) ||
                           !SerializePickerDefault(s, m_oEjectionDurationValuePicker)))
            return false;
        if (minor >= 5 && !SerializePickerDefault(s, m_oEjectionBlendValuePicker))
            return false;
    }
    // The stored order is value 2, value 3, value 1, then the rotation, and must stay so. A minor
    // 8 file holds only values 2 and 1.
    if (minor >= 8 && !s.SerializeFloat(m_fImpactValue2, ""))
        return false;
    if (minor >= 9 && !s.SerializeFloat(m_fImpactValue3, ""))
        return false;
    if (minor >= 8 && !s.SerializeFloat(m_fImpactValue1, ""))
        return false;
    if (minor >= 9 && !SerializeVec3(s, m_v3ImpactRotation))
        return false;
    if (minor >= 2)
    {
        if (!s.SerializeObject(m_oActivateOnDamageDealtCpnt, "") || !s.SerializeObject(m_oActivateOnTargetDeadCpnt, ""))
            return false;
        // Only minor 6 files contain this extra picker. It is read and discarded so that the
        // stream stays aligned.
        qCEntityCpntPicker dropped(this);
        if (minor == 6 && !s.SerializeObject(dropped, ""))
            return false;
    }
    // Older files had one value for both.
    if (!current && !s.IsSaving())
        m_fImpactValue3 = m_fImpactValue2;
    return true;
}

const qIMetaClass* qCEntityCpntBasicDamageSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicDamage::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// qCEntityCpntBasicDamage

qCEntityCpntBasicDamage::qCEntityCpntBasicDamage(const qCEntityCpntBasicDamage& other)
    : qIEntityCpnt(other),
      m_oAmountValue(other.m_oAmountValue),
      m_oEjectionForceValue(other.m_oEjectionForceValue),
      m_oEjectionDurationValue(other.m_oEjectionDurationValue),
      m_oEjectionBlendValue(other.m_oEjectionBlendValue),
      m_oEjectionRadiusValue(other.m_oEjectionRadiusValue),
      m_pOnDamageDealtCpnt(other.m_pOnDamageDealtCpnt),
      m_pOnTargetDeadCpnt(other.m_pOnTargetDeadCpnt)
{
}

void qCEntityCpntBasicDamage::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntBasicDamageSettings* settings = GetDamageSettings();
    if (!settings)
        return;
    m_oAmountValue.Bind(m_pEntity, settings->m_oAmountValuePicker);
    m_oEjectionForceValue.Bind(m_pEntity, settings->m_oEjectionForceValuePicker);
    m_oEjectionDurationValue.Bind(m_pEntity, settings->m_oEjectionDurationValuePicker);
    m_oEjectionBlendValue.Bind(m_pEntity, settings->m_oEjectionBlendValuePicker);
    m_oEjectionRadiusValue.Bind(m_pEntity, settings->m_oEjectionRadiusValuePicker);
    // Looked up once and kept, so that ApplyFeedback can activate them without a search;
    // UnresolveLinks clears them again.
    m_pOnDamageDealtCpnt = settings->m_oActivateOnDamageDealtCpnt.Pick(m_pEntity);
    m_pOnTargetDeadCpnt = settings->m_oActivateOnTargetDeadCpnt.Pick(m_pEntity);
}

void qCEntityCpntBasicDamage::UnresolveLinks()
{
    m_pOnDamageDealtCpnt = nullptr;
    m_pOnTargetDeadCpnt = nullptr;
    m_oAmountValue.Unbind();
    m_oEjectionForceValue.Unbind();
    m_oEjectionDurationValue.Unbind();
    m_oEjectionBlendValue.Unbind();
    m_oEjectionRadiusValue.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntBasicDamage::OnActivate()
{
    if (!m_pEntity)
        return;
    // Both objects belong to this call, while the event only points to them. Listeners must not
    // keep either pointer, as both are deleted at the end.
    qCBasicDamage* damage = CreateDamage();
    qCBasicDamageFeedback* feedback = CreateFeedback();
    qSEntityHitEvent event;
    event.m_pDamage = damage;
    event.m_pFeedback = feedback;
    event.m_pSource = this;
    event.m_v3Position = m_pEntity->GetPosition();
    // The component hits its own entity, so there is no direction from an attacker to take;
    // straight up is used.
    event.m_v3AttackDirection = qCVec3(0.0f, 1.0f, 0.0f);
    // Must come before ApplyFeedback, which reads what the listeners wrote into the feedback.
    SendEntityHit(*m_pEntity, event);
    ApplyFeedback(m_pEntity, event);
    DeleteFeedback(feedback);
    DeleteDamage(damage);
}

qCBasicDamage* qCEntityCpntBasicDamage::CreateDamage()
{
    auto* damage = new qCBasicDamage();
    FillDamage(*damage);
    return damage;
}

qCBasicDamageFeedback* qCEntityCpntBasicDamage::CreateFeedback()
{
    return new qCBasicDamageFeedback();
}

// Counterpart of CreateDamage, which hands ownership to its caller. Null is accepted, since delete
// ignores it.
void qCEntityCpntBasicDamage::DeleteDamage(qCBasicDamage* damage)
{
    delete damage;
}

void qCEntityCpntBasicDamage::DeleteFeedback(qCBasicDamageFeedback* feedback)
{
    delete feedback;
}

void qCEntityCpntBasicDamage::ApplyFeedback(qCEntity* entity, const qSEntityHitEvent& event)
{
    (void)entity;
    const qCBasicDamageFeedback* feedback = event.m_pFeedback;
    if (!feedback)
        return;
    // The two tests are independent. A killing blow that dealt damage activates the damage
    // component first and then the death one; a target reported dead with 0 damage activates only
    // the second.
    if (feedback->m_fDamageDealt > 0.0f)
        ActivateCpnt(this, m_pOnDamageDealtCpnt);
    if (feedback->m_bTargetDead)
        ActivateCpnt(this, m_pOnTargetDeadCpnt);
}

void qCEntityCpntBasicDamage::FillDamage(qCBasicDamage& damage) const
{
    const qCEntityCpntBasicDamageSettings* settings = GetDamageSettings();
    // Multiplies the picked force: a force of 5 becomes 500 with the fallback scale of 100 used
    // when there are no settings.
    const f32 forceScale = settings ? settings->m_fEjectionForceScale : 100.0f;
    damage.m_fAmount = m_oAmountValue.GetFloat();
    damage.m_fEjectionForce = m_oEjectionForceValue.GetFloat() * forceScale;
    damage.m_fEjectionDuration = m_oEjectionDurationValue.GetFloat();
    damage.m_fEjectionBlend = m_oEjectionBlendValue.GetFloat();
    damage.m_fEjectionRadius = m_oEjectionRadiusValue.GetFloat();
    // Without settings the impact values and rotation keep whatever the damage object already
    // held.
    if (!settings)
        return;
    damage.m_fImpactValue1 = settings->m_fImpactValue1;
    damage.m_fImpactValue2 = settings->m_fImpactValue2;
    damage.m_fImpactValue3 = settings->m_fImpactValue3;
    damage.m_qImpactRotation.SetFromEuler(settings->m_v3ImpactRotation);
    // Conversion from Euler angles can leave a small rounding error, so the rotation is brought
    // back to unit length.
    damage.m_qImpactRotation.Normalize();
}
