// The ".px.ot" shader-graph reader: an object text file (or the object binary form) holding one
// qCPixelShaderFxGraph with its typed plugs and nodes. A graph that loads owns each plug once,
// keeps its connectors among its own plugs, gives every plug's default value code, saves in both
// formats and reads back the same, and writes its shader into a template with every placeholder
// in each cast mode (run with -timeout: generation must end).
#include "FuzzSupport.h"

#include "kernel/files/File.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
constexpr char kTemplate[] = "//#FORCE_OUT_PARAMS=outDiffuse,outAlpha\n//#BUILTIN_IN_PARAMS=inUVs\n"
                             "[[PREPROC_DEFINES]]\n[[CBUFFER_PARAMS_IN]]\n[[TEXTURES_HLSL_IN]]\n"
                             "[[INIT_FAKE_SAMPLERS]]\n[[UNIFORM_PARAMS_IN]]\n[[UNIFORM_VARIABLES]]\n"
                             "[[TEXTURES_IN]]\n[[GRAPH_SOURCE]]\n"
                             "void main() { [[MAIN_VX_SHADER_FX_NAME]]([[UNIFORM_PARAMS_CALL]]); }\n";

// The resource root holds "shaders\Template.pxt" (no archive: the root's "shaders" folder).
void PlaceTemplate()
{
    static qCFuzzFile s_Marker("root.txt");
    static const bool s_bPlaced = [] {
        qCTString<qChar> folder = s_Marker.GetFolder();
        folder.Append("shaders\\"_qs);
        CreateFolder(folder, true);
        folder.Append("Template.pxt"_qs);
        WriteBinaryFile(folder, kTemplate, u32(sizeof(kTemplate) - 1));
        SetResourceRoots(s_Marker.GetFolder());
        return true;
    }();
    (void)s_bPlaced;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static constexpr char kTextHeader[] = "//QPROJECT";
    const bool text = size >= sizeof(kTextHeader) - 1 && std::memcmp(data, kTextHeader, sizeof(kTextHeader) - 1) == 0;
    qCPixelShaderFxGraph graph;
    bool loaded = false;
    if (text)
        loaded = LoadObjectFromTextString(
            &graph, qCTString<qChar>(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(data), u32(size))));
    else
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        loaded = LoadObjectFromBinaryBuffer(buffer, &graph);
    }
    if (loaded)
    {
        for (const qI2dGraphPlug* plug : graph.GetInputs())
        {
            Q_FUZZ_CHECK(plug && plug->m_pOwner == &graph);
            qCTString<qChar> code;
            plug->GetDefaultValueCode(code);
            Q_FUZZ_CHECK(!code.IsEmpty() && plug->GetTypeName()[0] != 0);
        }
        qCPixelShaderFxGraph fromText;
        qCPixelShaderFxGraph fromBinary;
        const qSFuzzSavedForms saved = FuzzCheckSavesAreStable(graph, fromText, fromBinary);
        Q_FUZZ_CHECK(!saved.m_bText || fromText.GetInputs().GetCount() == graph.GetInputs().GetCount());
        Q_FUZZ_CHECK(!saved.m_bBinary || fromBinary.m_vStoredValues.GetCount() == graph.m_vStoredValues.GetCount());
        for (const qI2dGraphNode* node : graph.GetNodes())
        {
            Q_FUZZ_CHECK(!node || node->GetOwnerGraph() == &graph);
            if (node)
                for (const qI2dGraphPlug* plug : node->GetInputs())
                    Q_FUZZ_CHECK(!plug || plug->m_pOwner == node);
        }
        PlaceTemplate();
        for (u32 mode = 0; mode < 3; ++mode)
        {
            const qCTString<qChar> text = GenerateShaderText(graph, "Template.pxt"_qs, mode);
            // Empty only after a fault (a connector cycle); otherwise the template with its defines.
            Q_FUZZ_CHECK(text.IsEmpty() || qCTStringRef<qChar>(text).IndexOf("#define GENERATOR_VERSION"_qs) >= 0);
        }
    }
    return 0;
}
