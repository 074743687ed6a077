// Shader parameter blocs: a named group of parameters defined once (the definition) and carried
// as values by extended parameter sets, which apply each bloc's values after their own. Only the
// parameters are stored; identifier, index and name are not.
#pragma once

#include "kernel/containers/RefCount.h"
#include "render/ShaderParamSet.h"

class qCShaderParamBlocDef : public qISerializable, public qCRefCountObject
{
    Q_META_CLASS(qCShaderParamBlocDef, 0x0DCDD9F5u)

public:
    qCShaderParamBlocDef() = default;
    qCShaderParamBlocDef(const qCShaderParamBlocDef&) = delete;
    qCShaderParamBlocDef& operator=(const qCShaderParamBlocDef&) = delete;

    // The parameters as an embedded object.
    bool Serialize(qISerializer& s) override;

    // The parameters with their default values.
    qCShaderParamSet m_oParams;
    u32 m_uId = 0;
    // Position among the known definitions.
    u32 m_uIndex = 0;
    qCTString<> m_sName;
};

class qCShaderParamBlocValues : public qISerializable
{
    Q_META_CLASS(qCShaderParamBlocValues, 0x0DCDD9F6u)

public:
    qCShaderParamBlocValues() = default;
    qCShaderParamBlocValues(const qCShaderParamBlocValues&) = delete;
    qCShaderParamBlocValues& operator=(const qCShaderParamBlocValues&) = delete;
    // Releases the definition.
    ~qCShaderParamBlocValues() override;

    // The parameters as an embedded object.
    bool Serialize(qISerializer& s) override;

    // The definition these values instantiate (one reference held).
    qCTCountedRef<qCShaderParamBlocDef> m_pDef;
    qCShaderParamSet m_oParams;
    u32 m_uId = 0;
    u32 m_uIndex = 0;
};
