// The global parameter component: keeps one global parameter of the event system equal to an
// entity value, from its activation on (a deactivation leaves it following).
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"

class qCEntityCpntFModGlobalParamSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFModGlobalParamSettings, 0x13709892u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, the parameter name, the value picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTString<qChar> m_sName;
    qCTEntityCpntValuePicker<f32> m_oValue{this, 0.0f};
};

class qCEntityCpntFModGlobalParam : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFModGlobalParam, 0x1370988Du)

public:
    qCEntityCpntFModGlobalParam() = default;
    // A copy keeps the configuration and its listeners; its pickers listen to nothing.
    qCEntityCpntFModGlobalParam(const qCEntityCpntFModGlobalParam&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override {}

private:
    void _OnValueChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oValue;
};
