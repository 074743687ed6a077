/*
 * Shows an entity value as label text, with an optional colour from a second value. The settings
 * class keeps one picker for each kind of value plus the colour, and m_eValueType selects which
 * kind is shown. The runtime class binds all four pickers in ResolveLinks, but on activation it
 * listens only to the selected kind and, if asked for, the colour. Each handler turns its value
 * into text or colour and writes it straight to the label.
 */
#include "ui/entity_ui/EntityCpntLabelUi.h"

#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UILabel.h"

namespace
{
void FillLabelUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Label Ui"_qs);
    metaClass->SetVersion(qCEntityCpntLabelUiSettings::kVersionMajor, qCEntityCpntLabelUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntLabelUiSettings, qCEntityCpntWindowUiSettings, MetaClassOption_NoCopy,
                      &FillLabelUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntLabelUi, qCEntityCpntWindowUi, MetaClassOption_None, nullptr)

qCEntityCpntLabelUiSettings::qCEntityCpntLabelUiSettings()
    : m_oText(this, qCEntityValueUnion(qCTStringRef<qChar>(""_qs)), true), m_oFloat(this, qCEntityValueUnion(0.0f), true),
      m_oInt(this, qCEntityValueUnion(i32(0)), true),
      m_oColor(this, qCEntityValueUnion(qCColor(1.0f, 1.0f, 1.0f, 1.0f)), true)
{
}

bool qCEntityCpntLabelUiSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return qCEntityCpntWindowUiSettings::UpgradeClassInfo(record) || AdoptWindowUiBase(record);
}

const qIMetaClass* qCEntityCpntLabelUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntLabelUi::s_pMetaClass;
}

bool qCEntityCpntLabelUiSettings::Serialize(qISerializer& s)
{
    // Fields are read by stored minor version, and their order here is the layout of the data.
    // Data of minor 0 holds only the window part and the text, so the kind keeps its current
    // value, String on a new object.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!SerializeWindowBase(s, v, 4))
        return false;
    if (v >= 1 && !s.SerializeInt(m_eValueType, ""))
        return false;
    if (!s.SerializeObject(m_oText, ""))
        return false;
    if (v >= 1 && (!s.SerializeObject(m_oFloat, "") || !s.SerializeObject(m_oInt, "")))
        return false;
    if (v >= 5)
    {
        if (!s.SerializeUInt(m_eFloatDisplay, ""))
            return false;
    }
    else if (v >= 2)
    {
        // The two older flags fold into one display mode. Percent wins when both are set; percent
        // false and integer true gives Int, and both false gives Raw.
        bool percent = false, integer = false;
        if (!s.SerializeBool(percent, "") || !s.SerializeBool(integer, ""))
            return false;
        m_eFloatDisplay = percent ? qSFloatDisplay::Percent : integer ? qSFloatDisplay::Int : qSFloatDisplay::Raw;
    }
    if (v >= 3 && (!s.SerializeBool(m_bUseColor, "") || !s.SerializeObject(m_oColor, "")))
        return false;
    return true;
}

void qCEntityCpntLabelUiSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntWindowUiSettings::LoadResources(owner);
    // All four pickers acquire, whatever kind is selected, so unloading can release all four
    // without remembering the kind at load time.
    for (qCEntityCpntValuePicker* picker : {&m_oText, &m_oFloat, &m_oInt, &m_oColor})
        picker->AcquireValueResources();
}

void qCEntityCpntLabelUiSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {&m_oText, &m_oFloat, &m_oInt, &m_oColor})
        picker->ReleaseValueResources();
    qCEntityCpntWindowUiSettings::UnloadResources();
}

void qCEntityCpntLabelUiSettings::SetValueType(i32 type)
{
    // Setting the kind it already has must leave the chosen sources alone.
    if (type == m_eValueType)
        return;
    m_eValueType = type;
    // Only the source of each picker is reset: component name, value id and global flag. The
    // colour picker does not depend on the kind and keeps its source.
    for (qCEntityCpntValuePicker* picker : {&m_oText, &m_oFloat, &m_oInt})
    {
        picker->m_oCpntName = qCHashId();
        picker->m_iValueId = qCEntityCpntValuePicker::kNoValue;
        picker->m_bGlobal = false;
    }
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntLabelUi::ResolveLinks()
{
    qCEntityCpntWindowUi::ResolveLinks();
    const qCEntityCpntLabelUiSettings* settings = GetLabelSettings();
    if (!settings || !m_pEntity)
        return;
    // Null when there is no label; each handler checks for that before it writes.
    m_pLabel = static_cast<qCUILabel*>(FindElementWindow(qCUILabel::GetStaticMetaClass()));
    m_oText.Bind(m_pEntity, settings->m_oText);
    m_oFloat.Bind(m_pEntity, settings->m_oFloat);
    m_oInt.Bind(m_pEntity, settings->m_oInt);
    m_oColor.Bind(m_pEntity, settings->m_oColor);
}

void qCEntityCpntLabelUi::UnresolveLinks()
{
    m_oText.Unbind();
    m_oFloat.Unbind();
    m_oInt.Unbind();
    m_oColor.Unbind();
    m_pLabel = nullptr;
    qCEntityCpntWindowUi::UnresolveLinks();
}

void qCEntityCpntLabelUi::OnActivate()
{
    qCEntityCpntWindowUi::OnActivate();
    const qCEntityCpntLabelUiSettings* settings = GetLabelSettings();
    if (!settings)
        return;
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    // Only the picker of the selected kind gets a callback, so changes of the other two cannot
    // overwrite the text. Each case also pushes the current value, as the callback reports only
    // later changes.
    switch (settings->m_eValueType)
    {
    case qSLabelValueType::String:
        m_oText.SetChangeCallback(Callback::FromMember<&qCEntityCpntLabelUi::OnText>(this));
        OnText(m_oText.GetValue());
        break;
    case qSLabelValueType::Float:
        m_oFloat.SetChangeCallback(Callback::FromMember<&qCEntityCpntLabelUi::OnFloat>(this));
        OnFloat(m_oFloat.GetValue());
        break;
    case qSLabelValueType::Int:
        m_oInt.SetChangeCallback(Callback::FromMember<&qCEntityCpntLabelUi::OnInt>(this));
        OnInt(m_oInt.GetValue());
        break;
    // An unknown kind, which stored data could hold, leaves the text as it is; the colour below
    // still applies.
    default:
        break;
    }
    // Without this flag the label keeps the text colour it already has.
    if (settings->m_bUseColor)
    {
        m_oColor.SetChangeCallback(Callback::FromMember<&qCEntityCpntLabelUi::OnColor>(this));
        OnColor(m_oColor.GetValue());
    }
}

void qCEntityCpntLabelUi::OnDeactivate()
{
    // Clears all four rather than only the selected kind, so a kind or colour flag changed while
    // active leaves no callback behind.
    for (qCEntityCpntValuePickerRt* picker : {&m_oText, &m_oFloat, &m_oInt, &m_oColor})
        picker->SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    qCEntityCpntWindowUi::OnDeactivate();
}

void qCEntityCpntLabelUi::OnText(const qCEntityValueUnion& value)
{
    if (m_pLabel)
        m_pLabel->SetText(value.GetText());
}

void qCEntityCpntLabelUi::OnFloat(const qCEntityValueUnion& value)
{
    // The display mode is read from the settings at each change, so a new mode takes effect with
    // the next value.
    const qCEntityCpntLabelUiSettings* settings = GetLabelSettings();
    if (m_pLabel && settings)
        m_pLabel->SetText(FormatFloatForDisplay(qSFloatDisplay::EType(settings->m_eFloatDisplay), value.GetFloat()));
}

void qCEntityCpntLabelUi::OnInt(const qCEntityValueUnion& value)
{
    if (!m_pLabel)
        return;
    qCTString<qChar> text;
    FormatText(text, "{0}", value.GetInt());
    m_pLabel->SetText(text);
}

void qCEntityCpntLabelUi::OnColor(const qCEntityValueUnion& value)
{
    if (m_pLabel)
        m_pLabel->SetTextColor(value.GetColor());
}
