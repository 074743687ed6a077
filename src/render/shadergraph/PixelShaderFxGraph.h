// The pixel-shader graph stored in shader files (".px.ot", root "ShaderGraph"). Its input plugs
// are the shader's inputs: those named "u_..." are the parameters a material gives the shader.
#pragma once

#include "render/2dGraph.h"

class qCShaderParamSet;

class qCPixelShaderFxGraph : public qC2dGraph
{
    Q_META_CLASS(qCPixelShaderFxGraph, 0x16C5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCPixelShaderFxGraph() = default;
    qCPixelShaderFxGraph(const qCPixelShaderFxGraph& other) = default;

    // The graph part, the generator version (stored minor 1 on), then the stored values (minor 4
    // on). Writing records the current minor as the generator version.
    bool Serialize(qISerializer& s) override;

    // The stored generator version, or the current minor for files older than 1.1.
    u32 GetGeneratorVersion() const { return m_uGeneratorVersion ? m_uGeneratorVersion : kVersionMinor; }

    // For each parameter of set, in order: the input of its name, made of the plug class its
    // parameter class names when absent; its comment becomes comment. Parameters of a class
    // without a plug class are passed over.
    void AddParameterInputs(const qCShaderParamSet& set, const qCTStringRef<qChar>& comment);

    u16 m_uGeneratorVersion = 0;
    qCTVector<u32> m_vStoredValues;
};

// The plug class made for a shader parameter class (by type id); 0 when there is none.
u32 GetPlugTypeIdOfShaderParam(u32 paramTypeId);
