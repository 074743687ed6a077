// The label UI component: an entity value shown as the text of a label of the entity's screen (a
// text, a formatted number or an integer), optionally with the text colour from a colour value.
#pragma once

#include "ui/entity_ui/EntityCpntGameUi.h"

class qCUILabel;

struct qSLabelValueType
{
    enum EType : i32
    {
        String = 0,
        Float = 1,
        Int = 2,
    };
};

class qCEntityCpntLabelUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntLabelUiSettings, 266772273u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntLabelUiSettings();

    // Data below 1.4 holds, in place of the window base, the component base, the window name and
    // the game UI picker; data of 1.2 to 1.4 holds two flags in place of the float display.
    bool Serialize(qISerializer& s) override;
    // The window UI base's rule, then files from before that base (AdoptWindowUiBase).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // A new kind clears the sources of the text, float and int pickers.
    void SetValueType(i32 type);

    i32 m_eValueType = qSLabelValueType::String;
    qCEntityCpntValuePicker m_oText;
    qCEntityCpntValuePicker m_oFloat;
    qCEntityCpntValuePicker m_oInt;
    u32 m_eFloatDisplay = 0;
    bool m_bUseColor = false;
    qCEntityCpntValuePicker m_oColor;
};

class qCEntityCpntLabelUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntLabelUi, 266772271u)

public:
    qCEntityCpntLabelUi() = default;
    qCEntityCpntLabelUi(const qCEntityCpntLabelUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCEntityCpntLabelUiSettings* GetLabelSettings() const
    {
        return static_cast<const qCEntityCpntLabelUiSettings*>(m_pSettings);
    }
    qCUILabel* GetLabel() const { return m_pLabel; }

private:
    void OnText(const qCEntityValueUnion& value);
    void OnFloat(const qCEntityValueUnion& value);
    void OnInt(const qCEntityValueUnion& value);
    void OnColor(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oText;
    qCEntityCpntValuePickerRt m_oFloat;
    qCEntityCpntValuePickerRt m_oInt;
    qCEntityCpntValuePickerRt m_oColor;
    qCUILabel* m_pLabel = nullptr;
};
