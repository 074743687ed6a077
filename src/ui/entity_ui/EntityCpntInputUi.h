// The input UI component: a String value names the game action whose keys an input display of the
// entity's screen shows.
#pragma once

#include "ui/entity_ui/EntityCpntGameUi.h"

class qCUIGameInputDisplay;

class qCEntityCpntInputUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntInputUiSettings, 308744803u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntInputUiSettings();

    // The whole window base, then the action name.
    bool Serialize(qISerializer& s) override;
    // The window UI base's rule, then files from before that base (AdoptWindowUiBase).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oActionName;
};

class qCEntityCpntInputUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntInputUi, 308744805u)

public:
    qCEntityCpntInputUi() = default;
    qCEntityCpntInputUi(const qCEntityCpntInputUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The value's display text becomes the display's action; nothing without a display.
    void SetActionName(const qCEntityValueUnion& value);
    qCUIGameInputDisplay* GetInputDisplay() const { return m_pInputDisplay; }

private:
    qCEntityCpntValuePickerRt m_oActionName;
    qCUIGameInputDisplay* m_pInputDisplay = nullptr;
};
