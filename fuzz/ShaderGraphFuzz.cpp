// The ".px.ot" shader-graph reader: an object text file (or the object binary form) holding one
// qCPixelShaderFxGraph with its typed plugs. A graph that loads owns each plug once, gives every
// plug's default value code, saves in both formats and reads back the same.
#include "FuzzSupport.h"

#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

Q_FUZZ_START_BEFORE_INPUTS(true)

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
        FuzzCheckSavesAreStable(graph, fromText, fromBinary);
        Q_FUZZ_CHECK(fromText.GetInputs().GetCount() == graph.GetInputs().GetCount());
        Q_FUZZ_CHECK(fromBinary.m_vStoredValues.GetCount() == graph.m_vStoredValues.GetCount());
    }
    return 0;
}
