/*
 * Lets an entity value set the position of a scroll panel on the entity's screen. ResolveLinks
 * finds the panel and binds the runtime picker to the stored one. While the component is active
 * and the use flag is set, SetScroll receives the current value once and then each reported
 * change, and clamps it to 0 to 1.
 */
#include "ui/entity_ui/EntityCpntScrollPanelUi.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIScrollPanel.h"

namespace
{
void FillScrollPanelUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("ScrollPanel Ui"_qs);
    metaClass->SetVersion(qCEntityCpntScrollPanelUiSettings::kVersionMajor,
                          qCEntityCpntScrollPanelUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntScrollPanelUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillScrollPanelUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntScrollPanelUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntScrollPanelUiSettings::qCEntityCpntScrollPanelUiSettings() : m_oScroll(this, qCEntityValueUnion(0.0f), true)
{
}

const qIMetaClass* qCEntityCpntScrollPanelUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntScrollPanelUi::s_pMetaClass;
}

bool qCEntityCpntScrollPanelUiSettings::Serialize(qISerializer& s)
{
    // No field depends on a version here: the base, the flag and the value are all expected in
    // this order, and the first failure ends the chain.
    return qCEntityCpntWindowUiSettings::Serialize(s) && s.SerializeBool(m_bUseScroll, "") &&
           s.SerializeObject(m_oScroll, "");
}

void qCEntityCpntScrollPanelUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    m_oScroll.AcquireValueResources();
}

void qCEntityCpntScrollPanelUiSettings::UnloadResources()
{
    // Released in reverse order of LoadResources, the value before the base.
    m_oScroll.ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntScrollPanelUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntScrollPanelUiSettings*>(m_pSettings);
    // Without settings or an entity nothing is bound and the panel pointer is not looked up.
    if (!settings || !m_pEntity)
        return;
    m_pScrollPanel = static_cast<qCUIScrollPanel*>(FindElementWindow(qCUIScrollPanel::GetStaticMetaClass()));
    m_oScroll.Bind(m_pEntity, settings->m_oScroll);
}

void qCEntityCpntScrollPanelUi::UnresolveLinks()
{
    m_oScroll.Unbind();
    m_pScrollPanel = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntScrollPanelUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    const auto* settings = static_cast<const qCEntityCpntScrollPanelUiSettings*>(m_pSettings);
    // With the flag off the value is ignored and this component does not move the panel.
    if (!settings || !settings->m_bUseScroll)
        return;
    m_oScroll.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntScrollPanelUi::SetScroll>(this));
    // The callback covers later changes only, so the value already present has to be applied here.
    SetScroll(m_oScroll.GetValue());
}

void qCEntityCpntScrollPanelUi::OnDeactivate()
{
    // Clearing is harmless when the flag was off and no callback had been set. The panel stays
    // where it last was.
    m_oScroll.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntScrollPanelUi::SetScroll(const qCEntityValueUnion& value)
{
    // The screen may have no scroll panel, and the callback can still arrive then.
    if (!m_pScrollPanel)
        return;
    // The comparisons below give 1 for 1.5, 0.25 for 0.25 and 0 for -2. NaN fails both tests and
    // so falls through to 0; testing for v < 0 instead would let it reach the panel.
    const f32 v = value.GetFloat();
    // NaN counts as the start.
    m_pScrollPanel->SetPosition(v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f);
}
