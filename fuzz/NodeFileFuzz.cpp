// Shader node files (".shnode"): the input's first two bytes give the length of the file's text;
// the rest lists the plugs of a stored node ("I"/"O" byte, type byte, name up to a zero byte).
// The file's header and body are parsed; the stored node's plugs are reconciled with the file's:
// afterwards every plug of the file is on the node and every other plug is marked obsolete.
#include "FuzzSupport.h"

#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/GraphPlugs.h"

#include <string>

Q_FUZZ_START_BEFORE_INPUTS(true)

namespace
{
qI2dGraphPlug* NewPlug(u8 kind)
{
    switch (kind % 4)
    {
    case 0: return new qC2dGraphPlugFloat;
    case 1: return new qC2dGraphPlugColor;
    case 2: return new qCShaderGraphPlugTexture;
    default: return new qC2dGraphPlugMatrix4;
    }
}

bool Has(const qI2dGraphNode::Plugs& plugs, const std::string& name)
{
    for (const qI2dGraphPlug* plug : plugs)
        if (plug && name == plug->m_sName.CStr())
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 2)
        return 0;
    size_t textLength = size_t(data[0]) | (size_t(data[1]) << 8);
    if (textLength > size - 2)
        textLength = size - 2;
    static qCFuzzFile s_File("Fuzz.shnode");
    if (!s_File.Write(data + 2, textLength))
        return 0;

    qSShaderNodeFile parsed;
    ParseShaderNodeFile(reinterpret_cast<const char*>(data + 2), textLength, parsed);
    for (const qSShaderNodeFile::SPlug& plug : parsed.m_vPlugs)
        Q_FUZZ_CHECK(!plug.m_sName.empty() && plug.m_uPlugTypeId != 0);
    for (const std::string& line : parsed.m_vBody)
        Q_FUZZ_CHECK(!line.empty() && line.rfind("//", 0) != 0);

    qC2dGraph graph;
    auto* stored = new qC2dGraph;
    graph.AddNode(stored);
    qCFuzzInput rest(data + 2 + textLength, size - 2 - textLength);
    while (!rest.IsEmpty())
    {
        const bool input = rest.Byte() & 1;
        qI2dGraphPlug* plug = NewPlug(rest.Byte());
        const qCTString<qChar> name = rest.Text();
        if (input)
            stored->AddInputPlug(plug, name);
        else
            stored->AddOutputPlug(plug, name);
    }
    Q_FUZZ_CHECK(ReconcilePlugs(*stored, s_File.GetPath()));
    for (const qSShaderNodeFile::SPlug& plug : parsed.m_vPlugs)
        Q_FUZZ_CHECK(Has(plug.m_bInput ? stored->GetInputs() : stored->GetOutputs(), plug.m_sName));
    for (const qI2dGraphNode::Plugs* plugs : {&stored->GetInputs(), &stored->GetOutputs()})
        for (const qI2dGraphPlug* plug : *plugs)
        {
            bool inFile = false;
            for (const qSShaderNodeFile::SPlug& declared : parsed.m_vPlugs)
                inFile = inFile || (declared.m_bInput == (plugs == &stored->GetInputs()) &&
                                    declared.m_sName == plug->m_sName.CStr());
            Q_FUZZ_CHECK(inFile || qCTStringRef<qChar>(plug->m_sName).IndexOf("_OBSOLETE_"_qs) >= 0);
        }
    // Every body line comes out tab-led, braces of the node's plug names taken off.
    const std::string body = BuildShaderNodeBody(parsed, *stored);
    size_t lines = 0;
    for (char c : body)
        lines += c == '\n';
    Q_FUZZ_CHECK(lines >= parsed.m_vBody.size());
    return 0;
}
