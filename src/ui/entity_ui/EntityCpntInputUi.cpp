/*
 * Feeds the text of one entity value to an input display as its action name. The settings class
 * stores the picker and holds its resources, while the runtime class binds to it in ResolveLinks,
 * pushes the current value on activation and then follows changes through a callback.
 * SetActionName is the single place both paths end in.
 */
#include "ui/entity_ui/EntityCpntInputUi.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/localisation/InputDisplay.h"

namespace
{
void FillInputUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Input Ui"_qs);
    metaClass->SetVersion(qCEntityCpntInputUiSettings::kVersionMajor, qCEntityCpntInputUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntInputUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillInputUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntInputUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntInputUiSettings::qCEntityCpntInputUiSettings()
    : m_oActionName(this, qCEntityValueUnion(qCTStringRef<qChar>(""_qs)), true)
{
}

bool qCEntityCpntInputUiSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return qCEntityCpntWindowUiSettings::UpgradeClassInfo(record) || AdoptWindowUiBase(record);
}

const qIMetaClass* qCEntityCpntInputUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntInputUi::s_pMetaClass;
}

bool qCEntityCpntInputUiSettings::Serialize(qISerializer& s)
{
    // The base comes first in the data, and a failure there stops before the action name is
    // touched.
    return qCEntityCpntWindowUiSettings::Serialize(s) && s.SerializeObject(m_oActionName, "");
}

void qCEntityCpntInputUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    m_oActionName.AcquireValueResources();
}

void qCEntityCpntInputUiSettings::UnloadResources()
{
    // Released in the reverse order of loading, with the base last.
    m_oActionName.ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntInputUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntInputUiSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Null when the search finds no input display; the value is still bound, and SetActionName
    // then does nothing.
    m_pInputDisplay = static_cast<qCUIGameInputDisplay*>(FindElementWindow(qCUIGameInputDisplay::GetStaticMetaClass()));
    m_oActionName.Bind(m_pEntity, settings->m_oActionName);
}

void qCEntityCpntInputUi::UnresolveLinks()
{
    // The binding and the display pointer are dropped before the base gives up its own links.
    m_oActionName.Unbind();
    m_pInputDisplay = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntInputUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    // The callback has the same signature as SetActionName, so changes go there directly, with no
    // handler in between.
    m_oActionName.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntInputUi::SetActionName>(this));
    // Shows the present value at once, since the callback reports only later changes.
    SetActionName(m_oActionName.GetValue());
}

void qCEntityCpntInputUi::OnDeactivate()
{
    // An empty callback stops updates while inactive; the binding itself lasts until
    // UnresolveLinks.
    m_oActionName.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntInputUi::SetActionName(const qCEntityValueUnion& value)
{
    if (m_pInputDisplay)
        m_pInputDisplay->m_sActionName = value.GetText();
}
