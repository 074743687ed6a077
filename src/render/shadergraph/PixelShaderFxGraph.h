// The FX graphs. The pixel-shader graph is stored in shader files (".px.ot", root "ShaderGraph");
// its input plugs are the shader's inputs (those named "u_..." are the parameters a material gives
// the shader) and its text is a template of the "shaders" archive with the graph's functions,
// defines and uniforms put in. The post-effect graph writes its own main; the vertex graph only
// holds nodes.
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

    // The template (root's name and suffix) with the graph's functions, defines and uniforms put
    // in; empty text when the template is missing (FxGraphs.cpp).
    void EmitFunction(qSGraphEmitContext* context) override;
    // Outputs named outDiffuse, outNormal, outSpec, outEmissive, specExponent, outAlpha, outMrt1..4
    // come first, in that order.
    void OnPlugsReordered() override;
    bool IsColorInputConnected() const { return IsInputConnected("inColor"_qs); }
    bool IsTangentInputConnected() const { return IsInputConnected("inTangent3"_qs); }
    bool IsBinormalInputConnected() const { return IsInputConnected("inBinormal3"_qs); }
    bool IsInputConnected(const qCTStringRef<qChar>& name) const;

    u16 m_uGeneratorVersion = 0;
    qCTVector<u32> m_vStoredValues;
};

// A post effect: fixed inputs inTexture, inZBuff, inBlurTexture (textures), inUVs, inPixSize
// (float2) and the colour output outClr; added inputs become uniforms of its main.
class qCPostFxGraph : public qC2dGraph
{
    Q_META_CLASS(qCPostFxGraph, 0x16C4u)

public:
    static constexpr u32 kFixedInputs = 5;

    qCPostFxGraph();
    qCPostFxGraph(const qCPostFxGraph& other) = default;
    // The graph's functions, then main calling the graph's function.
    void EmitFunction(qSGraphEmitContext* context) override;
};

// The material vertex shader graph: a container of nodes, without text of its own.
class qCVertexShaderFxGraph : public qC2dGraph
{
    Q_META_CLASS(qCVertexShaderFxGraph, 0x0523152Eu)

public:
    qCVertexShaderFxGraph() { SetName("MaterialVertexShader"_qs); }
    qCVertexShaderFxGraph(const qCVertexShaderFxGraph& other) = default;
    void EmitFunction(qSGraphEmitContext*) override {}
};
