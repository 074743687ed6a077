// The entity scale modifier: while active, the entity's scale is the scale it had when the
// persistent data was bound times a picked factor, following the factor's changes.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Vector.h"

class qCEntityCpntEntityScaleModifierSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEntityScaleModifierSettings, 0x11510D7Bu)

public:
    // The base, then the factor picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<f32> m_oScaleFactorPicker{this, 1.0f};
};

class qCEntityCpntEntityScaleModifier : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEntityScaleModifier, 0x11510D7Cu)

public:
    qCEntityCpntEntityScaleModifier() = default;
    qCEntityCpntEntityScaleModifier(const qCEntityCpntEntityScaleModifier&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Re-reads the base scale.
    void BindPersistentData() override;
    void OnActivate() override;
    // Gives the entity its base scale back.
    void OnDeactivate() override;

    const qCVec3& GetBaseScale() const { return m_v3BaseScale; }

private:
    void _OnFactorChanged(const qCEntityValueUnion& value);
    void ApplyFactor();

    qCVec3 m_v3BaseScale{0.0f, 0.0f, 0.0f};
    qCEntityCpntValuePickerRt m_oScaleFactor;
};
