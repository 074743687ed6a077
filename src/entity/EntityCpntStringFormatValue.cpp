/*
 * Turns six entity values and a format into one text and publishes it to the listeners of the text
 * value. Loading gives the entry pickers their value types; ResolveLinks binds a runtime listener
 * per entry and keeps a pointer to its settings entry. While the component is active, a change of
 * an entry leads to a full Rebuild, which converts the values with ToText, fills the format and
 * publishes the result. The entry pointers reach into the settings, so these must stay in place
 * until UnresolveLinks.
 */
#include "entity/EntityCpntStringFormatValue.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntTests.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

namespace
{
void FillEntryPicker(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("String entry"_qs);
    metaClass->SetVersion(1, 0);
}

void FillStringFormatSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("String format"_qs);
    metaClass->SetVersion(qCEntityCpntStringFormatValueSettings::kVersionMajor,
                          qCEntityCpntStringFormatValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}
} // namespace

Q_META_CLASS_REGISTER(qCStringFormatEntryPicker, qISerializable, MetaClassOption_None, &FillEntryPicker)
Q_META_CLASS_REGISTER(qCEntityCpntStringFormatValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillStringFormatSettings)
Q_META_CLASS_REGISTER(qCStringFormatEntryListener, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntStringFormatValue, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCStringFormatEntryPicker::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeUInt(m_uValueType, "") && s.SerializeObject(m_oValue, "") &&
           s.SerializeUInt(m_uFloatDisplay, "");
}

// The entry's own type decides, not the value's: an Int entry holding 42 gives "42", and a type
// that is neither Float nor Int goes through GetText. The float display mode has no effect on
// other types.
qCTString<qChar> qCStringFormatEntryPicker::ToText(const qCEntityValueUnion& value) const
{
    if (m_uValueType == qCEntityValueUnion::Type_Float)
        return FormatFloatForDisplay(static_cast<qSFloatDisplay::EType>(m_uFloatDisplay), value.GetFloat());
    if (m_uValueType == qCEntityValueUnion::Type_Int)
    {
        qCTString<qChar> text;
        FormatText(text, "{}", value.GetInt());
        return text;
    }
    return value.GetText();
}

// ---------------------------------------------------------------------------------------------

bool qCEntityCpntStringFormatValueSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && m_oSentence.Serialize(s) && SerializeArray(s, m_aEntries) &&
           s.SerializeString(m_sFormat, "");
}

const qIMetaClass* qCEntityCpntStringFormatValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntStringFormatValue::s_pMetaClass;
}

void qCEntityCpntStringFormatValueSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSentence.AcquireResource();
    for (qCStringFormatEntryPicker& entry : m_aEntries)
    {
        // The type is a plain number from the data, so it is range-checked before the cast. Above
        // Type_None the picker gets only its owner and resources, without a type being passed on.
        if (entry.m_uValueType <= qCEntityValueUnion::Type_None)
            LoadTypedValuePicker(entry.m_oValue, this, static_cast<qCEntityValueUnion::EType>(entry.m_uValueType));
        else
        {
            entry.m_oValue.m_pOwner = this;
            entry.m_oValue.AcquireValueResources();
        }
    }
}

void qCEntityCpntStringFormatValueSettings::UnloadResources()
{
    // Releases in the reverse order of LoadResources: entries, sentence, base.
    for (qCStringFormatEntryPicker& entry : m_aEntries)
        entry.m_oValue.ReleaseValueResources();
    m_oSentence.ReleaseResource();
    qIEntityCpntSettings::UnloadResources();
}

qCTString<qChar> qCEntityCpntStringFormatValueSettings::GetFormat() const
{
    if (!m_oSentence.HasText())
        return m_sFormat;
    // A sentence without an index does not fall back to m_sFormat; that is used only when HasText
    // is false.
    if (m_oSentence.m_iIndex == -1)
        return {};
    return m_oSentence.GetText();
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntStringFormatValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntStringFormatValueSettings*>(m_pSettings);
    if (!settings)
        return;
    for (u32 i = 0; i < qCEntityCpntStringFormatValueSettings::kEntryCount; ++i)
    {
        m_aListeners[i].m_oValue.Bind(m_pEntity, settings->m_aEntries[i].m_oValue);
        m_aListeners[i].m_pEntry = &settings->m_aEntries[i];
    }
}

void qCEntityCpntStringFormatValue::UnresolveLinks()
{
    for (qCStringFormatEntryListener& listener : m_aListeners)
    {
        // Rebuild skips an entry without this pointer and uses an empty text for it, so the
        // settings entry is no longer read from here on.
        listener.m_pEntry = nullptr;
        listener.m_oValue.Unbind();
    }
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntStringFormatValue::GetValueListeners(u32 valueId)
{
    if (valueId == kTextValueId)
        return &m_vListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntStringFormatValue::OnActivate()
{
    for (qCStringFormatEntryListener& listener : m_aListeners)
        listener.m_oValue.SetChangeCallback(
            qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntStringFormatValue::_OnEntryChanged>(this));
    // Publishes the starting text; without it listeners would wait for the first change of an
    // entry.
    Rebuild();
}

void qCEntityCpntStringFormatValue::OnDeactivate()
{
    // Stops the rebuilding only; the bindings stay until UnresolveLinks, so the component can be
    // activated again without resolving.
    for (qCStringFormatEntryListener& listener : m_aListeners)
        listener.m_oValue.SetChangeCallback({});
}

void qCEntityCpntStringFormatValue::Rebuild()
{
    const auto* settings = static_cast<const qCEntityCpntStringFormatValueSettings*>(m_pSettings);
    if (!settings)
        return;
    qCTString<qChar> texts[qCEntityCpntStringFormatValueSettings::kEntryCount];
    for (u32 i = 0; i < qCEntityCpntStringFormatValueSettings::kEntryCount; ++i)
        if (const qCStringFormatEntryPicker* entry = m_aListeners[i].m_pEntry)
            texts[i] = entry->ToText(m_aListeners[i].m_oValue.GetValue());
    const qCTString<qChar> format = settings->GetFormat();
    qCTString<qChar> text;
    // The six texts are passed whatever the format uses: with texts[0] "7" and texts[1] "Score",
    // "{1}: {0}" gives "Score: 7". Numbers are already text here, so the float display comes from
    // the entry and not from the format.
    FormatText(text, format.CStr(), texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    qCEntityValueUnionArg arg;
    arg.GetValue().SetString(text);
    PublishEntityValue(m_vListeners, arg);
}
