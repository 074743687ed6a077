// Post-effect graphs built from the input: added inputs (type byte, name), library nodes (class
// byte) and connectors between any two plugs (two index bytes). The text is empty only when the
// connectors run in a cycle; otherwise its main declares every added input and calls the graph.
#include "FuzzSupport.h"

#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <cctype>
#include <string>
#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
// A node step picks an entry by a byte modulo the table's size, so adding or reordering names
// changes the graph that an existing input builds. Each name must be found in the class registry,
// because the looked-up class is used directly to create the node.
const char* const kNodes[] = {
    "qCShaderGraphNodeFloatConstant", "qCShaderGraphNodeFloatClamp",  "qCShaderGraphNodeSinFloat",
    "qCShaderGraphNodeAddFloat",      "qCShaderGraphNodeZoomFloat2",  "qCShaderGraphNodeRotateFloat2",
    "qCShaderGraphNodeMixColor",      "qCShaderGraphNodeMultiplyColor", "qCShaderGraphNodeXY_Float2",
    "qCShaderGraphNodeColor_RGBA",    "qCShaderGraphNodeTexPixel",    "qCShaderGraphNodeZTexPixel",
    "qCShaderGraphNodeSphericalUv",   "qCShaderGraphNodeBlackWhite",  "qCShaderGraphNodeIfFloatLower",
};

// The remainder gives every byte a plug type: 6 and 13 both reach the default and give a matrix.
qI2dGraphPlug* NewShaderPlug(u8 kind)
{
    switch (kind % 7)
    {
    case 0: return new qC2dGraphPlugFloat;
    case 1: return new qC2dGraphPlugFloat2;
    case 2: return new qC2dGraphPlugColor;
    case 3: return new qC2dGraphPlugBool;
    case 4: return new qCShaderGraphPlugTexture;
    case 5: return new qCShaderGraphPlugCubeMapTexture;
    default: return new qC2dGraphPlugMatrix4;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCFuzzInput input(data, size);
    qCPostFxGraph graph;
    std::vector<std::string> added;
    std::vector<qI2dGraphPlug*> plugs;
    // Each step reads one op byte and then its own operands, so an input may stop early, and 64
    // steps bound the graph's size.
    for (u32 steps = 0; !input.IsEmpty() && steps < 64; ++steps)
    {
        const u8 op = input.Byte();
        // The op modulo 3 selects the step: 0 adds an input, 1 a node, 2 a connector; op 7 adds a
        // node.
        if (op % 3 == 0)
        {
            // Names as the editor takes them: letters, digits and underscores.
            qI2dGraphPlug* plug = NewShaderPlug(input.Byte());
            const qCTString<qChar> text = input.Text();
            std::string name;
            // The cast matters: isalnum is undefined for negative values, which a plain char above
            // 127 can be. A text without accepted characters leaves an empty name.
            for (qChar c : text)
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                    name += c;
            graph.AddInputPlug(plug, qCTStringRef<qChar>(name.data(), u32(name.size())));
            added.push_back(name);
        }
        else if (op % 3 == 1)
        {
            const qIMetaClass* meta = FindMetaClassByName(kNodes[input.Byte() % std::size(kNodes)]);
            auto* node = static_cast<qI2dGraphNode*>(meta->CreateInstance());
            graph.AddNode(node, input.Text());
        }
        else
        {
            // Rebuilt for each connector, since earlier steps may have added plugs. The list mixes
            // directions, so Connect also meets mismatched pairs or one plug twice. With 10 plugs,
            // byte 23 picks index 3.
            plugs.clear();
            for (const qI2dGraphNode* node : graph.GetNodes())
                for (const qI2dGraphNode::Plugs* list : {&node->GetInputs(), &node->GetOutputs()})
                    plugs.insert(plugs.end(), list->begin(), list->end());
            plugs.insert(plugs.end(), graph.GetInputs().begin(), graph.GetInputs().end());
            plugs.insert(plugs.end(), graph.GetOutputs().begin(), graph.GetOutputs().end());
            const u8 from = input.Byte();
            const u8 to = input.Byte();
            graph.Connect(plugs[from % plugs.size()], plugs[to % plugs.size()]);
        }
    }
    qSGraphEmitContext context(""_qs);
    // The cast mode follows the input's length, so one extra byte selects another mode for the
    // same steps.
    context.m_uCastMode = size % 3;
    graph.EmitFunction(&context);
    if (context.HasFailed())
        return 0;
    const std::string text(context.m_sText.CStr(), context.m_sText.GetLength());
    // The last match is taken, and the names are searched from there, so text before main cannot
    // satisfy the check.
    const size_t main = text.rfind("\n\nvoid main(\n");
    Q_FUZZ_CHECK(main != std::string::npos);
    // The space and newline delimit the whole name: "uv" is not found in " uv2". Inputs sharing a
    // name are satisfied by one declaration.
    for (const std::string& name : added)
        Q_FUZZ_CHECK(text.find(" " + name + "\n", main) != std::string::npos);
    return 0;
}
