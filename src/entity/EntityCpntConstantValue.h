// The constant value component: a value of any entity value type set in level data, published to
// its listeners at every activation and replaceable at run time by a value of the same type.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntConstantValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntConstantValueSettings, 0x0FD2B4D6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, then the value as an embedded object.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityValueUnion m_oValue;
};

class qCEntityCpntConstantValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntConstantValue, 0x0FD2B4DBu)

public:
    // The value is published under this id plus its type.
    static constexpr u32 kValueIdBase = 0x0FD2C964u;

    qCEntityCpntConstantValue() = default;
    qCEntityCpntConstantValue(const qCEntityCpntConstantValue& other) = default;

    // Takes the settings' value; publishes nothing.
    void ResolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;

    // A value of the settings' type replaces the current one until the next link resolution; an
    // active component publishes it at once, changed or not. Other types are ignored.
    void SetValue(const qCEntityValueUnion& value);
    const qCEntityValueUnion& GetValue() const { return m_oValue; }

    qCEntityValueListeners m_vValueListeners;

private:
    const qCEntityCpntConstantValueSettings* GetConstantSettings() const;
    void Publish() const;

    qCEntityValueUnion m_oValue;
};
