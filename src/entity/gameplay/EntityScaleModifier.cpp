/*
 * Multiplies an entity's scale by a picked factor while the component is active.
 * BindPersistentData stores the scale to start from, and ApplyFactor multiplies that stored value
 * afresh each time, so successive factors replace one another instead of piling up. Deactivation
 * writes the stored scale back.
 */
#include "entity/gameplay/EntityScaleModifier.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillScaleModifierSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Entity Scale Modifier"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntEntityScaleModifierSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillScaleModifierSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEntityScaleModifier, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntEntityScaleModifierSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oScaleFactorPicker, "");
}

const qIMetaClass* qCEntityCpntEntityScaleModifierSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEntityScaleModifier::s_pMetaClass;
}

void qCEntityCpntEntityScaleModifierSettings::LoadResources(qCEntitySettings* owner)
{
    m_oScaleFactorPicker.AcquireValueResources();
    qIEntityCpntSettings::LoadResources(owner);
}

void qCEntityCpntEntityScaleModifierSettings::UnloadResources()
{
    m_oScaleFactorPicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntEntityScaleModifier::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntEntityScaleModifierSettings*>(m_pSettings))
        m_oScaleFactor.Bind(m_pEntity, settings->m_oScaleFactorPicker);
}

void qCEntityCpntEntityScaleModifier::UnresolveLinks()
{
    m_oScaleFactor.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntEntityScaleModifier::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The stored base is zero until this has run with an entity, so it must come before
    // activation, or the entity would be scaled to nothing.
    if (m_pEntity)
        m_v3BaseScale = m_pEntity->GetScale();
}

void qCEntityCpntEntityScaleModifier::OnActivate()
{
    m_oScaleFactor.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntEntityScaleModifier::_OnFactorChanged>(this));
    // Applied once by hand, so the scale is right from the start without waiting for the factor to
    // change.
    ApplyFactor();
}

void qCEntityCpntEntityScaleModifier::OnDeactivate()
{
    // The callback is emptied before the scale is restored, so a later factor change cannot scale
    // an inactive entity.
    m_oScaleFactor.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    if (m_pEntity)
        m_pEntity->SetScale(m_v3BaseScale);
}

void qCEntityCpntEntityScaleModifier::_OnFactorChanged(const qCEntityValueUnion& value)
{
    (void)value;
    ApplyFactor();
}

void qCEntityCpntEntityScaleModifier::ApplyFactor()
{
    // Base (1, 2, 1) with factor 1.5 gives (1.5, 3, 1.5); a following factor of 2 gives (2, 4, 2),
    // not (3, 6, 3).
    if (m_pEntity)
        m_pEntity->SetScale(m_v3BaseScale * m_oScaleFactor.GetFloat());
}
