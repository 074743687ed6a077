// The entity shader-parameter component: adds one named parameter to the material overrides of a
// 3D graphic object component of its entity and keeps its value equal to a picked entity value.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/Material.h"

class qCEntityCpnt3dGraphicObject;
class qIShaderParam;

// The kind of parameter the component creates.
struct qSEntityCpntShaderParam
{
    enum EType : u32
    {
        Color = 0,
        Float = 1,
        Vec3 = 2,
        Int = 3,
        Vec2 = 4,
        Texture = 5,
    };
};
Q_META_ENUM(qSEntityCpntShaderParam::EType, 0x107342C1u)

class qCEntityCpntShaderParamSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntShaderParamSettings, 0x107342BFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntShaderParamSettings();

    // The base, the link, the kind (a value past "Texture" fails the read), the name, the value,
    // and from 1.1 the material filter.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // After the graphic object (1100), whose overrides must exist first.
    i32 GetOrderPriority() const override { return 1101; }

    qCEntityCpntPicker m_oGraphicObject;
    qSEntityCpntShaderParam::EType m_eKind = qSEntityCpntShaderParam::Color;
    qCTString<qChar> m_sParamName;
    qCEntityCpntValuePicker m_oValue;
    // Only its file name is used: the material itself is never loaded.
    qCMaterialRef m_oMaterialFilter;
};

class qCEntityCpntShaderParam : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntShaderParam, 0x107342C3u)

public:
    qCEntityCpntShaderParam() = default;
    explicit qCEntityCpntShaderParam(qIEntityCpntSettings* settings) : qIEntityCpnt(settings) {}
    // The parameter and its copies in the overrides are the source's: a copy starts without them,
    // as an unresolved component does.
    qCEntityCpntShaderParam(const qCEntityCpntShaderParam& other)
        : qIEntityCpnt(other), m_pGraphicObject(other.m_pGraphicObject), m_oValueRt(other.m_oValueRt)
    {
    }
    ~qCEntityCpntShaderParam() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCEntityCpntShaderParamSettings* GetParamSettings() const;
    qCEntityCpnt3dGraphicObject* GetGraphicObject() const { return m_pGraphicObject; }
    // The parameter as created (null without a linked graphic object); each override it was added
    // to holds a copy of its own, kept equal to it.
    qIShaderParam* GetParam() const { return m_pParam; }
    const qCTVector<qIShaderParam*>& GetAddedParams() const { return m_vAdded; }
    void _OnValue(const qCEntityValueUnion& value);

private:
    void ReleaseParams();

    qCEntityCpnt3dGraphicObject* m_pGraphicObject = nullptr;
    qIShaderParam* m_pParam = nullptr;
    // The copies, each owned by the parameter set of the override at the same index.
    qCTVector<qIShaderParam*> m_vAdded;
    qCTVector<qCShaderParamSet*> m_vAddedTo;
    qCEntityCpntValuePickerRt m_oValueRt;
};
