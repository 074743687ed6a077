/*
 * Carries four picked values from stored settings into the damage object a hit uses. The settings
 * read their value pickers by minor version, the component binds them to its entity in
 * ResolveLinks, and CreateDamage samples the bound values into a new record. The bindings last
 * until UnresolveLinks.
 */
#include "game/combat/TkDamage.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillDamageSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Damage"_qs);
    metaClass->SetVersion(qCTkEntityCpntDamageSettings::kVersionMajor, qCTkEntityCpntDamageSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkDamage, qCBasicDamage, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkDamageFeedback, qCBasicDamageFeedback, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntDamageSettings, qCEntityCpntBasicDamageSettings, MetaClassOption_NoCopy,
                      &FillDamageSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntDamage, qCEntityCpntBasicDamage, MetaClassOption_None, nullptr)

bool qCTkEntityCpntDamageSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntBasicDamageSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // The array order is the stored order, and an index is also the minor version that added its
    // picker. Data of minor 1 fills lock time and hit value and leaves hit scale at 1 and the
    // pierce flag at false.
    qCEntityCpntValuePicker* pickers[] = {&m_oLockTimeValuePicker, &m_oHitValueValuePicker, &m_oHitScaleValuePicker,
                                          &m_oPierceInvulnerabilityValuePicker};
    for (u32 i = 0; i < 4; ++i)
        if (minor >= i && !s.SerializeObject(*pickers[i], ""))
            return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntDamageSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntDamage::s_pMetaClass;
}

void qCTkEntityCpntDamage::ResolveLinks()
{
    qCEntityCpntBasicDamage::ResolveLinks();
    // The settings may be absent or of the plain engine kind, so the kind is tested before the
    // cast. In both cases the four values stay unbound.
    const auto* settings = m_pSettings && m_pSettings->GetMetaClass()->IsKindOf(qCTkEntityCpntDamageSettings::s_pMetaClass)
                               ? static_cast<const qCTkEntityCpntDamageSettings*>(m_pSettings)
                               : nullptr;
    if (!settings)
        return;
    m_oLockTimeValue.Bind(m_pEntity, settings->m_oLockTimeValuePicker);
    m_oHitValueValue.Bind(m_pEntity, settings->m_oHitValueValuePicker);
    m_oHitScaleValue.Bind(m_pEntity, settings->m_oHitScaleValuePicker);
    m_oPierceInvulnerabilityValue.Bind(m_pEntity, settings->m_oPierceInvulnerabilityValuePicker);
}

void qCTkEntityCpntDamage::UnresolveLinks()
{
    m_oLockTimeValue.Unbind();
    m_oHitValueValue.Unbind();
    m_oHitScaleValue.Unbind();
    m_oPierceInvulnerabilityValue.Unbind();
    qCEntityCpntBasicDamage::UnresolveLinks();
}

// The engine's part is filled first, then the four values are sampled, so a record already made
// does not follow later changes. The component keeps no pointer to it.
qCBasicDamage* qCTkEntityCpntDamage::CreateDamage()
{
    auto* damage = new qCTkDamage();
    FillDamage(*damage);
    damage->m_fLockTime = m_oLockTimeValue.GetFloat();
    damage->m_fHitValue = m_oHitValueValue.GetFloat();
    damage->m_fHitScale = m_oHitScaleValue.GetFloat();
    damage->m_bPierceInvulnerability = m_oPierceInvulnerabilityValue.GetValue().GetBool();
    return damage;
}

qCBasicDamageFeedback* qCTkEntityCpntDamage::CreateFeedback()
{
    return new qCTkDamageFeedback();
}
