/*
 * Turns a graph of nodes into one shader text. GenerateShaderText makes a root context and runs
 * qC2dGraph::EmitFunction, which writes a function for each chosen node and then the graph's own
 * function through qI2dShaderGraphNode::EmitFunction, whose body comes from qC2dGraph::EmitBody.
 * The signatures and the calls are written apart and must agree in order: inputs first, then
 * outputs, null plugs left out. Function names, kept graphs and the fault flag live in the root
 * context, so nested contexts share them. A connector cycle marks the generation as failed, and
 * the text collected is thrown away at the end.
 */
#include "render/shadergraph/ShaderEmit.h"

#include "kernel/system/Log.h"
#include "render/2dGraph.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

namespace
{
std::string ToStd(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Null means the type has no macro: such a plug, sampler3D for example, is declared as a plain
// "in" parameter and passed by name. The comparison is exact, unlike IsSamplerPlug, which looks
// only at the start of the type name.
const char* SamplerMacro(const char* typeName, bool declare)
{
    if (std::strcmp(typeName, "sampler2D") == 0)
        return declare ? "Q_PARAM_TEX_DECLARE" : "Q_PARAM_TEX";
    if (std::strcmp(typeName, "sampler2DShadow") == 0)
        return declare ? "Q_PARAM_TEX_SHADOW_DECLARE" : "Q_PARAM_TEX_SHADOW";
    if (std::strcmp(typeName, "samplerCube") == 0)
        return declare ? "Q_PARAM_TEX_CUBE_DECLARE" : "Q_PARAM_TEX_CUBE";
    return nullptr;
}

std::string DefaultCode(const qI2dGraphPlug& plug)
{
    qCTString<qChar> code;
    plug.GetDefaultValueCode(code);
    return ToStd(code);
}

// The cast opened before a value of plug's type in the context's mode; empty in mode 0.
std::string OpenCast(u32 mode, const char* typeName)
{
    // For float4, mode 1 gives "(float4)(" and mode 2 gives "float4(". Both leave one bracket
    // open, so the caller adds one ")" whenever the result is not empty.
    if (mode == 1)
        return std::string("(") + typeName + ")(";
    if (mode == 2)
        return std::string(typeName) + "(";
    return std::string();
}

std::string SourceExpression(qSGraphEmitContext* context, const qC2dGraph& graph, const qI2dGraphPlug& source)
{
    std::string out;
    // An input of the graph itself is a parameter of the function being written and goes by its
    // bare name. A node's output is the local variable "<function>_<plug>" that EmitBody declares
    // before the node's call.
    if (source.m_pOwner != &graph)
    {
        out = ToStd(FunctionName(context, source.m_pOwner));
        out += '_';
    }
    out += ToStd(source.m_sName);
    return out;
}

// The argument passed for input plug of a node called in graph's function.
std::string ArgumentExpression(qSGraphEmitContext* context, qC2dGraph& graph, const qI2dGraphPlug& plug)
{
    const char* type = plug.GetTypeName();
    const qI2dGraphPlug* source = graph.FindSourcePlug(&plug);
    const bool connected = source && source->m_pOwner;
    if (!connected)
    {
        const std::string cast = OpenCast(context->m_uCastMode, type);
        return cast.empty() ? DefaultCode(plug) : cast + DefaultCode(plug) + ")";
    }
    if (const char* macro = SamplerMacro(type, false))
        return std::string(macro) + "(" + SourceExpression(context, graph, *source) + ")";
    std::string cast;
    // Equal types need no cast. Sampler types without a macro reach this line too and are passed
    // by name, as a sampler is not a value that can be converted.
    if (context->m_uCastMode != 0 && !IsSamplerPlug(plug) && std::strcmp(source->GetTypeName(), type) != 0)
        cast = OpenCast(context->m_uCastMode, type);
    return cast.empty() ? SourceExpression(context, graph, *source) : cast + SourceExpression(context, graph, *source) + ")";
}

// The node feeding plug through its first connector, when it is a node of the graph.
qI2dGraphNode* FeedingNode(qC2dGraph& graph, const qI2dGraphPlug* plug)
{
    const qI2dGraphPlug* source = graph.FindSourcePlug(plug);
    if (!source || !source->m_pOwner || source->m_pOwner == &graph)
        return nullptr;
    return source->m_pOwner;
}

// Whether following first connectors back from the listed nodes meets a node twice on one path.
bool HasFeedCycle(qC2dGraph& graph, const std::vector<qI2dGraphNode*>& roots)
{
    // Depth-first walk with its own stack instead of recursion. If A reads B and B reads A, A is
    // met again while still kOpen, which is a cycle; a node read by two others is kDone at the
    // second meeting, which is not. kNew must stay 0, the value state[] gives a node on first
    // access.
    enum : u8 { kNew, kOpen, kDone };
    std::unordered_map<const qI2dGraphNode*, u8> state;
    struct SFrame
    {
        qI2dGraphNode* m_pNode;
        u32 m_uNext;
    };
    std::vector<SFrame> stack;
    for (qI2dGraphNode* root : roots)
    {
        if (state[root] != kNew)
            continue;
        state[root] = kOpen;
        stack.push_back({root, 0});
        while (!stack.empty())
        {
            SFrame& frame = stack.back();
            const qI2dGraphNode::Plugs& inputs = frame.m_pNode->GetInputs();
            if (frame.m_uNext >= inputs.GetCount())
            {
                state[frame.m_pNode] = kDone;
                stack.pop_back();
                continue;
            }
            // The index moves on before the push, so the walk resumes at the next input. frame
            // must not be used after the push_back below, which can move the stack's elements.
            qI2dGraphNode* next = FeedingNode(graph, inputs[frame.m_uNext++]);
            if (!next)
                continue;
            u8& seen = state[next];
            if (seen == kOpen)
                return true;
            if (seen == kNew)
            {
                seen = kOpen;
                stack.push_back({next, 0});
            }
        }
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Context

qSGraphEmitContext::qSGraphEmitContext(const qCTStringRef<qChar>& templateName) : m_sTemplateName(templateName)
{
}

// Text, graph and forced outputs start empty. enclosing must outlive this context, since GetRoot
// follows the pointer; with null the new context is a root itself.
qSGraphEmitContext::qSGraphEmitContext(qSGraphEmitContext* enclosing)
    : m_uCastMode(enclosing ? enclosing->m_uCastMode : 0),
      m_uConnectedInputsOnly(enclosing ? enclosing->m_uConnectedInputsOnly : 0), m_pEnclosing(enclosing)
{
}

// Defined here because destroying m_vKeptGraphs needs the full qC2dGraph type, which the header
// only declares.
qSGraphEmitContext::~qSGraphEmitContext() = default;

qSGraphEmitContext& qSGraphEmitContext::GetRoot()
{
    qSGraphEmitContext* root = this;
    while (root->m_pEnclosing)
        root = root->m_pEnclosing;
    return *root;
}

// Takes ownership; null is ignored. The root holds the graph because names are keyed by node
// address: if a graph were freed early, a new node at the same address would inherit the old
// node's name.
void qSGraphEmitContext::KeepGraph(qC2dGraph* graph)
{
    if (graph)
        GetRoot().m_vKeptGraphs.emplace_back(graph);
}

// Emission is not stopped: the caller must return by itself, and GenerateShaderText clears the
// text at the end. Later faults of the same generation are not logged.
void qSGraphEmitContext::Fail(const char* what)
{
    qSGraphEmitContext& root = GetRoot();
    if (root.m_bFailed)
        return;
    root.m_bFailed = true;
    qLogError("Shader generation (template %s): %s; the shader text is empty", root.m_sTemplateName.CStr(), what);
}

const qCTString<qChar>& FunctionName(qSGraphEmitContext* context, const qI2dGraphNode* node)
{
    auto& names = context->GetRoot().m_mFunctionNames;
    // The lookup inserts an empty entry first, so size() already counts this node: the first one
    // named "Add 2" becomes "Node1Add2". The returned reference stays valid while more names are
    // added, since an unordered_map does not move its elements.
    qCTString<qChar>& name = names[node];
    if (!name.IsEmpty())
        return name;
    std::string text = "Node" + std::to_string(names.size());
    if (node)
        for (qChar c : node->GetName())
            if (std::isalnum(static_cast<unsigned char>(c)))
                text += c;
    name.Assign(qCTStringRef<qChar>(text.data(), u32(text.size())));
    return name;
}

bool IsForcedOutput(const qCTStringRef<qChar>& forced, const qCTStringRef<qChar>& name)
{
    if (forced.IsEmpty())
        return true;
    // This searches the text and does not compare whole entries. The last name needs its comma
    // too: "A,B" lists A but not B.
    const std::string listed = ToStd(name) + ",";
    return ToStd(forced).find(listed) != std::string::npos;
}

bool IsSamplerPlug(const qI2dGraphPlug& plug)
{
    return StartsWith(plug.GetTypeName(), "sampler");
}

qCTString<qChar> GenerateShaderText(qC2dGraph& graph, const qCTStringRef<qChar>& templateName, u32 castMode)
{
    qSGraphEmitContext context(templateName);
    context.m_uCastMode = castMode;
    // The context has no graph and no forced outputs yet, so every node and every output of the
    // graph is written.
    graph.EmitFunction(&context);
    if (context.HasFailed())
        context.m_sText.Clear();
    return context.m_sText;
}

// ---------------------------------------------------------------------------------------------
// Node and graph functions

void qI2dShaderGraphNode::EmitFunction(qSGraphEmitContext* context)
{
    // qC2dGraph::EmitFunction sets m_pGraph just around its own signature. Under a root context
    // the functions of its nodes therefore declare all their inputs, which matches the calls in
    // EmitBody, where all of them are passed.
    qC2dGraph* graph = context->m_pGraph;
    const bool forced = graph && !context->m_sForcedOutputs.IsEmpty();
    std::string head = "void " + ToStd(FunctionName(context, this)) + "(";
    bool first = true;
    for (const qI2dGraphPlug* plug : GetInputs())
    {
        if (!plug)
            continue;
        if (graph && context->m_uConnectedInputsOnly && !graph->IsPlugConnected(plug))
            continue;
        if (!first)
            head += ", ";
        first = false;
        if (const char* macro = SamplerMacro(plug->GetTypeName(), true))
            head += std::string(macro) + "(" + ToStd(plug->m_sName) + ")";
        else
            head += std::string("in ") + plug->GetTypeName() + " " + ToStd(plug->m_sName);
    }
    // An output left out of the parameters becomes a local variable, so body text that names it
    // still compiles. The stubs are collected apart because they belong after the opening brace.
    std::string stubs;
    for (const qI2dGraphPlug* plug : GetOutputs())
    {
        if (!plug)
            continue;
        if (forced && !IsForcedOutput(context->m_sForcedOutputs, plug->m_sName))
        {
            stubs += std::string(plug->GetTypeName()) + " " + ToStd(plug->m_sName) +
                     "; // Stub (Not in forced outputs).\n";
            continue;
        }
        if (!first)
            head += ", ";
        first = false;
        head += std::string("out ") + plug->GetTypeName() + " " + ToStd(plug->m_sName);
    }
    head += ")\n{\n";
    context->Append(head);
    context->Append(stubs);
    EmitBody(context);
    context->Append("}\n");
}

// Writes the node functions first and the graph's function last, so that each function is defined
// before the graph calls it. Without forced outputs all nodes are written, otherwise those that
// MarkDependencies marks for the listed outputs.
void qC2dGraph::EmitFunction(qSGraphEmitContext* context)
{
    std::vector<qI2dGraphNode*> chosen;
    if (context->m_sForcedOutputs.IsEmpty())
    {
        for (qI2dGraphNode* node : m_vpNodes)
            if (node)
                chosen.push_back(node);
    }
    else
    {
        qCTVector<bool> marks;
        marks.Resize(m_vpNodes.GetCount());
        for (u32 i = 0; i < marks.GetCount(); ++i)
            marks[i] = false;
        // The listed names, split at ",".
        const std::string list = ToStd(context->m_sForcedOutputs);
        // Empty entries are passed over and the last name may lack its comma: "A,,B" looks up A
        // and B. begin ends at size + 1, which stops the loop.
        for (size_t begin = 0; begin <= list.size();)
        {
            const size_t end = std::min(list.find(',', begin), list.size());
            if (end > begin)
                if (const qI2dGraphPlug* output =
                        FindOutputPlug(qCTStringRef<qChar>(list.data() + begin, u32(end - begin))))
                    MarkDependencies(output, marks);
            begin = end + 1;
        }
        // Every output the graph's function counts as listed ("Diffuse" in "outDiffuse,") gets its
        // nodes too: none is called without a definition.
        for (const qI2dGraphPlug* output : m_vpOutputs)
            if (output && IsForcedOutput(context->m_sForcedOutputs, output->m_sName))
                MarkDependencies(output, marks);
        for (u32 i = 0; i < m_vpNodes.GetCount(); ++i)
            if (marks[i] && m_vpNodes[i])
                chosen.push_back(m_vpNodes[i]);
    }
    // The list names outputs of this graph, so it is taken out of the context while the nodes
    // write their functions; a graph among them would otherwise filter its own outputs by it. It
    // must be back before this graph's signature and body are written.
    qCTString<qChar> forced;
    forced.Swap(context->m_sForcedOutputs);
    for (qI2dGraphNode* node : chosen)
        node->BeginEmission(context);
    // Checked by name, not by node: a second definition under a name already written would be a
    // redefinition in the shader.
    std::unordered_set<std::string> written;
    for (qI2dGraphNode* node : chosen)
    {
        if (!written.insert(ToStd(FunctionName(context, node))).second)
            continue;
        node->EmitFunction(context);
        context->Append("\n");
    }
    forced.Swap(context->m_sForcedOutputs);
    for (qI2dGraphNode* node : chosen)
        node->EndEmission(context);
    qC2dGraph* enclosing = context->m_pGraph;
    context->m_pGraph = this;
    qI2dShaderGraphNode::EmitFunction(context);
    context->m_pGraph = enclosing;
}

void qC2dGraph::EmitBody(qSGraphEmitContext* context)
{
    const qCTString<qChar>& forced = context->m_sForcedOutputs;
    std::vector<qI2dGraphNode*> list;
    for (const qI2dGraphPlug* output : m_vpOutputs)
    {
        if (!output || !IsForcedOutput(forced, output->m_sName))
            continue;
        qI2dGraphNode* node = FeedingNode(*this, output);
        if (node && std::find(list.begin(), list.end(), node) == list.end())
            list.push_back(node);
    }
    // Must come before the ordering below, which would keep swapping the nodes of a cycle and
    // never end.
    if (HasFeedCycle(*this, list))
    {
        context->Fail("the connectors of a graph run in a cycle");
        return;
    }
    // Every node after the nodes it reads from: insert unseen feeders in front, pull later ones
    // forward and handle their inputs next.
    for (bool inserted = true; inserted;)
    {
        // Example: the output reads A, A reads B and C, C reads B. The first pass turns [A] into
        // [B, A] and then [C, B, A]; the second finds B behind its reader C and gives [B, C, A].
        inserted = false;
        for (size_t j = 0; j < list.size(); ++j)
        {
            const qI2dGraphNode* current = list[j];
            for (const qI2dGraphPlug* input : current->GetInputs())
            {
                qI2dGraphNode* feeder = FeedingNode(*this, input);
                if (!feeder)
                    continue;
                const auto at = std::find(list.begin(), list.end(), feeder);
                if (at == list.end())
                {
                    // The insertion shifts the current node by one, so j follows it. The new node
                    // now lies before j and its inputs have not been looked at, hence another
                    // pass.
                    list.insert(list.begin(), feeder);
                    ++j;
                    inserted = true;
                    continue;
                }
                const size_t position = size_t(at - list.begin());
                // Pulling a feeder to index 0 wraps j to size_t(-1), and the loop's ++j brings it
                // back to 0, the feeder. The current node now stands behind it and is visited
                // again, so inputs passed over meanwhile are still checked.
                if (j != size_t(-1) && position > j)
                {
                    list.erase(at);
                    list.insert(list.begin() + std::ptrdiff_t(j), feeder);
                    --j;
                }
            }
        }
    }
    std::string body;
    for (qI2dGraphNode* node : list)
    {
        const std::string name = ToStd(FunctionName(context, node));
        // Locals for the results come before the call that fills them, as in "float4
        // Node2Mul_Out;" followed by "Node2Mul(a, b, Node2Mul_Out);".
        for (const qI2dGraphPlug* output : node->GetOutputs())
            if (output)
                body += std::string(output->GetTypeName()) + " " + name + "_" + ToStd(output->m_sName) + ";\n";
        body += name + "(";
        bool first = true;
        for (const qI2dGraphPlug* input : node->GetInputs())
        {
            if (!input)
                continue;
            if (!first)
                body += ", ";
            first = false;
            body += ArgumentExpression(context, *this, *input);
        }
        for (const qI2dGraphPlug* output : node->GetOutputs())
        {
            if (!output)
                continue;
            if (!first)
                body += ", ";
            first = false;
            body += name + "_" + ToStd(output->m_sName);
        }
        body += ");\n\n";
    }
    for (const qI2dGraphPlug* output : m_vpOutputs)
    {
        if (!output || !IsForcedOutput(forced, output->m_sName))
            continue;
        const std::string target = ToStd(output->m_sName);
        const qI2dGraphPlug* source = FindSourcePlug(output);
        if (!source || !source->m_pOwner)
        {
            body += target + " = " + DefaultCode(*output) + ";\n";
            continue;
        }
        const std::string value = SourceExpression(context, *this, *source);
        // Unlike an argument, a connected output is cast in modes 1 and 2 even when the types are
        // equal: "Color = (float4)(Node1Tex_RGBA);".
        const std::string cast = OpenCast(context->m_uCastMode, output->GetTypeName());
        body += target + " = " + (cast.empty() ? value : cast + value + ")") + ";\n";
    }
    context->Append(body);
}
