// The string format value: builds a text from a format and six entry values ("{0}" to "{5}") and
// publishes it as a String, at activation and whenever an entry's value changes. The format is a
// localised sentence when one is set, else a plain string.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "resources/LocalSentence.h"

class qCStringFormatEntryPicker : public qISerializable
{
    Q_META_CLASS(qCStringFormatEntryPicker, 0x137FDEE7u)

public:
    qCStringFormatEntryPicker() = default;
    qCStringFormatEntryPicker(const qCStringFormatEntryPicker&) = default;
    qCStringFormatEntryPicker& operator=(const qCStringFormatEntryPicker&) = default;

    // Value type, value picker, float display.
    bool Serialize(qISerializer& s) override;
    // The text of a value: Float by the display mode, Int in decimal, anything else as String.
    qCTString<qChar> ToText(const qCEntityValueUnion& value) const;

    u32 m_uValueType = qCEntityValueUnion::Type_Int;
    u32 m_uFloatDisplay = 0;
    qCEntityCpntValuePicker m_oValue;
};

class qCEntityCpntStringFormatValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntStringFormatValueSettings, 0x137FC593u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kEntryCount = 6;

    // The base, the sentence, the six entries as a fixed array, the plain format.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The sentence's text, then the entries' pickers take the entries' value types.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // The format in force: the plain format without a sentence, "" for a sentence without index,
    // "<local sentence text not loaded>" while its text is not held, else the sentence's text.
    qCTString<qChar> GetFormat() const;

    qCLocalSentence m_oSentence;
    qCTString<qChar> m_sFormat;
    qCStringFormatEntryPicker m_aEntries[kEntryCount];
};

// The runtime side of one entry.
class qCStringFormatEntryListener
{
    Q_META_VALUE_CLASS(qCStringFormatEntryListener, 0x137FE0F6u)

public:
    const qCStringFormatEntryPicker* m_pEntry = nullptr;
    qCEntityCpntValuePickerRt m_oValue;
};

class qCEntityCpntStringFormatValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntStringFormatValue, 0x137FC595u)

public:
    static constexpr u32 kTextValueId = 0x13800D8Du;

    qCEntityCpntStringFormatValue() = default;
    qCEntityCpntStringFormatValue(const qCEntityCpntStringFormatValue&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Formats the text from the current entry values and publishes it.
    void Rebuild();

private:
    void _OnEntryChanged(const qCEntityValueUnion&) { Rebuild(); }

    qCEntityValueListeners m_vListeners;
    qCStringFormatEntryListener m_aListeners[qCEntityCpntStringFormatValueSettings::kEntryCount];
};
