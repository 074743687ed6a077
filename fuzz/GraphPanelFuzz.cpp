// The graph panel's paste and load: the input's first byte picks pasting the rest as clipboard text
// (even) or loading it as a graph file (odd) into a panel showing a small linked graph. A refused
// paste or load leaves the graph as it was (its saved text unchanged); an accepted one leaves a
// graph that saves.
#include "FuzzSupport.h"

#include "render/2dGraph.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "serialisation/SerializableText.h"
#include "ui/2dGraphPanel.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 1)
        return 0;
    const bool load = (data[0] & 1) != 0;
    const qCTString<qChar> text(qCTStringRef<qChar>(reinterpret_cast<const char*>(data + 1), u32(size - 1)));

    qCPixelShaderFxGraph graph;
    auto* a = new qCShaderGraphNodeAddFloat;
    graph.AddNode(a, "A"_qs);
    auto* b = new qCShaderGraphNodeAddFloat;
    b->SetPosition(qCVec2(320.0f, 0.0f));
    graph.AddNode(b, "B"_qs);
    graph.Connect(a->GetOutputs()[0], b->GetInputs()[0]);
    qC2dGraphPanel* panel = new qC2dGraphPanel();
    panel->SetGraph(&graph);
    qCTString<qChar> before;
    Q_FUZZ_CHECK(SaveObjectToTextString(&graph, before));

    bool accepted = false;
    if (load)
    {
        static qCFuzzFile s_File("Fuzz.px.ot");
        if (s_File.Write(data + 1, size - 1))
            accepted = panel->Load(s_File.GetPath().CStr());
    }
    else
        accepted = panel->PasteText(text);
    qCTString<qChar> after;
    const bool saved = SaveObjectToTextString(&graph, after);
    Q_FUZZ_CHECK(saved);
    if (!accepted)
        Q_FUZZ_CHECK(std::strcmp(before.CStr(), after.CStr()) == 0);
    panel->SetGraph(nullptr);
    delete panel;
    return 0;
}
