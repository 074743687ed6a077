// Root motion: moves and turns the entity by its animation's root motion. The horizontal
// translation goes along the entity's forward (or a picked direction) and its side, scaled by the
// graphic object's scale and a factor; the rotation is applied as it is.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Matrix.h"

class qCEntityCpnt3dGraphicObject;

class qCEntityCpntRootMotionSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntRootMotionSettings, 0x0FDD4381u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntRootMotionSettings();

    // Graphic object picker, the use-direction flag from minor 2, the direction, the factor from
    // minor 1.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Unnamed: the entity's first 3D graphic object.
    qCEntityCpntPicker m_oGraphicObject{this};
    bool m_bUseDirection = false;
    qCTEntityCpntValuePicker<qCVec3> m_oDirection{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<f32> m_oFactor{this, 1.0f};
};

class qCEntityCpntRootMotion : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntRootMotion, 0x0FDD4385u)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Listens to the graphic object's root motion while active.
    void OnActivate() override;
    void OnDeactivate() override;

    // One animation update's root-motion transform (rotation rows, then the translation row).
    void _OnRootMotionSignal(const qCMatrix4& motion);

    qCEntityCpnt3dGraphicObject* m_pGraphicObject = nullptr;
    qCEntityCpntValuePickerRt m_oDirectionRt;
    qCEntityCpntValuePickerRt m_oFactorRt;
};
