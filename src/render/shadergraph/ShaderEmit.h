// One generation of shader text from a node graph: every node writes one function, the graph a
// function calling them in dependency order. Texts are built in the engine's shader dialect
// (float2..float4, tex2D, lerp and the Q_PARAM_TEX macros the templates define).
#pragma once

#include "kernel/text/String.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class qC2dGraph;
class qI2dGraphNode;
class qI2dGraphPlug;

struct qSGraphEmitContext
{
    // A root context.
    explicit qSGraphEmitContext(const qCTStringRef<qChar>& templateName);
    // A nested context: cast mode and flag copied from enclosing.
    explicit qSGraphEmitContext(qSGraphEmitContext* enclosing);
    ~qSGraphEmitContext();
    qSGraphEmitContext(const qSGraphEmitContext&) = delete;
    qSGraphEmitContext& operator=(const qSGraphEmitContext&) = delete;

    qSGraphEmitContext& GetRoot();

    // Keeps a graph loaded for this generation alive until the root context ends (nodes are named
    // by identity).
    void KeepGraph(qC2dGraph* graph);
    // A fault that empties the generation's text (a connector cycle): reported once.
    void Fail(const char* what);
    bool HasFailed() { return GetRoot().m_bFailed; }

    void Append(const char* text) { m_sText.Append(qCTStringRef<qChar>(text)); }
    void Append(const std::string& text) { m_sText.Append(qCTStringRef<qChar>(text.data(), u32(text.size()))); }
    void Append(const qCTStringRef<qChar>& text) { m_sText.Append(text); }

    qC2dGraph* m_pGraph = nullptr;
    u32 m_uCastMode = 0;
    u32 m_uConnectedInputsOnly = 0;
    qCTString<qChar> m_sTemplateSuffix;
    qSGraphEmitContext* m_pEnclosing = nullptr;
    qCTString<qChar> m_sText;
    qCTString<qChar> m_sTemplateName;
    qCTString<qChar> m_sForcedOutputs;
    std::unordered_map<const qI2dGraphNode*, qCTString<qChar>> m_mFunctionNames;

private:
    std::vector<std::unique_ptr<qC2dGraph>> m_vKeptGraphs;
    bool m_bFailed = false;
};

// The node's shader function name, "Node<n><display name letters and digits>", stable for the
// root context's life.
const qCTString<qChar>& FunctionName(qSGraphEmitContext* context, const qI2dGraphNode* node);

// Whether name followed by "," occurs in the forced-output list (every name when it is empty).
bool IsForcedOutput(const qCTStringRef<qChar>& forced, const qCTStringRef<qChar>& name);
// Whether the plug's type name begins with "sampler".
bool IsSamplerPlug(const qI2dGraphPlug& plug);
// The whole text of a generation: the graph's definitions, or empty after a fault.
qCTString<qChar> GenerateShaderText(qC2dGraph& graph, const qCTStringRef<qChar>& templateName, u32 castMode);
