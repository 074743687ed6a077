/*
 * Turns a file identifier into an archive path, gives the node the plugs that the file declares,
 * and writes the file's shader code during emission. An identifier goes through ResolveGraphFile
 * to a path, and the path's ending picks one of two routes: graph files are loaded as sub-graphs,
 * while node files are parsed as text. Both routes meet in LoadPlugs, which fills a new node
 * directly and serves ReconcilePlugs through a scratch node after a load. The routes that read
 * graph files share one stack of open files, which stops cycles and deep nesting, so each
 * successful EnterGraphFile needs exactly one LeaveGraphFile.
 */
#include "render/shadergraph/FileGraphNode.h"

#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"
#include "serialisation/SerializableText.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

namespace
{
// Innermost file last. Entries are compared as plain text, so two spellings of one path count as
// two files.
std::vector<std::string> gOpenGraphFiles;
constexpr size_t kMaxGraphFileNesting = 16;

std::string Std(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

qCTStringRef<qChar> Ref(const std::string& text)
{
    // The length is narrowed to 32 bits, and the text must outlive any use of the result that
    // still points into it.
    return qCTStringRef<qChar>(text.data(), u32(text.size()));
}

bool EndsWithText(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

void ReportNotFound(const std::string& fileId, const char* why)
{
    // Lives as long as the process and is keyed by the identifier alone, so a second failure of
    // the same identifier is silent even when its reason differs.
    static std::set<std::string> s_Reported;
    if (s_Reported.insert(fileId).second)
        qLogError("Shader graph file \"%s\": not found (%s)", fileId.c_str(), why);
}

// The first root of the archive holding root + fileId + one of the extensions.
std::string FindInArchive(const char* archiveName, const std::string& fileId, std::initializer_list<const char*> exts)
{
    qCArchive* archive = FindArchive(qCTStringRef<qChar>(archiveName), false);
    if (!archive)
        return std::string();
    // Roots form the outer loop, so an earlier root wins whatever the extension: with {".sb.ot",
    // ".px.ot"}, a ".px.ot" in the first root is taken before a ".sb.ot" in the second.
    for (const qCTString<qChar>& folder : archive->GetFolders())
    {
        std::string root = Std(folder);
        // Root "data" with identifier "fx\blur" and ".sb.ot" gives "data\fx\blur.sb.ot"; a root
        // that already ends in a backslash gets no second one.
        if (!root.empty() && root.back() != '\\')
            root += '\\';
        for (const char* ext : exts)
        {
            const std::string path = root + fileId + ext;
            if (FileExists(Ref(path)))
                return path;
        }
    }
    return std::string();
}

bool IsGraphPath(const std::string& path)
{
    // The test is case-sensitive. An empty path gives false, so an unresolved node follows the
    // node-file route, where ReadNodeFile turns the empty path down.
    return EndsWithText(path, ".px.ot") || EndsWithText(path, ".sb.ot");
}

// Covers each type id that GetPlugTypeIdOfKeyword can return. A keyword added there needs a case
// here too, since LoadPlugs uses the result without a null test.
qI2dGraphPlug* NewPlugOfTypeId(u32 typeId)
{
    switch (typeId)
    {
    case qC2dGraphPlugBool::kTypeId: return new qC2dGraphPlugBool;
    case qC2dGraphPlugInt::kTypeId: return new qC2dGraphPlugInt;
    case qC2dGraphPlugFloat::kTypeId: return new qC2dGraphPlugFloat;
    case qC2dGraphPlugFloat2::kTypeId: return new qC2dGraphPlugFloat2;
    case qC2dGraphPlugFloat3::kTypeId: return new qC2dGraphPlugFloat3;
    case qC2dGraphPlugColor::kTypeId: return new qC2dGraphPlugColor;
    case qC2dGraphPlugMatrix4::kTypeId: return new qC2dGraphPlugMatrix4;
    case qCShaderGraphPlugTexture::kTypeId: return new qCShaderGraphPlugTexture;
    case qCShaderGraphPlugShadowTexture::kTypeId: return new qCShaderGraphPlugShadowTexture;
    case qCShaderGraphPlugCubeMapTexture::kTypeId: return new qCShaderGraphPlugCubeMapTexture;
    default: return nullptr;
    }
}

bool ReadNodeFile(const std::string& path, qSShaderNodeFile& out)
{
    qCTVector<u8> bytes;
    if (path.empty() || !ReadBinaryFile(Ref(path), bytes))
        return false;
    ParseShaderNodeFile(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount(), out);
    return true;
}

// Moves the plugs of from into node's lists, in order.
void TakePlugs(qI2dGraphNode& node, qI2dGraphNode& from)
{
    // The plugs themselves change hands here, with no new instances made, unlike in SyncPlugs.
    qI2dGraphNode::Plugs inputs;
    qI2dGraphNode::Plugs outputs;
    inputs.TakeFrom(from.m_vpInputs);
    outputs.TakeFrom(from.m_vpOutputs);
    for (qI2dGraphPlug* plug : inputs)
        if (plug)
            node.AddInputPlug(plug, plug->m_sName);
    for (qI2dGraphPlug* plug : outputs)
        if (plug)
            node.AddOutputPlug(plug, plug->m_sName);
}

// The file's plugs missing from mine are added; mine missing from the file are marked obsolete.
void SyncPlugs(qI2dGraphNode& node, const qI2dGraphNode::Plugs& filePlugs, bool inputs)
{
    for (const qI2dGraphPlug* plug : filePlugs)
    {
        // Plugs are matched by name only, so a plug whose type changed in the file but kept its
        // name is left as it is.
        if (!plug || (inputs ? node.FindInputPlug(plug->m_sName) : node.FindOutputPlug(plug->m_sName)))
            continue;
        // The new plug gets the class and name of the file's plug; none of its other values are
        // carried over here.
        auto* made = static_cast<qI2dGraphPlug*>(plug->GetMetaClass()->CreateInstance());
        if (!made)
            continue;
        if (inputs)
            node.AddInputPlug(made, plug->m_sName);
        else
            node.AddOutputPlug(made, plug->m_sName);
    }
    // Runs after the additions, which are all found in the file and so stay unmarked.
    const qI2dGraphNode::Plugs& mine = inputs ? node.GetInputs() : node.GetOutputs();
    for (qI2dGraphPlug* plug : mine)
    {
        if (!plug)
            continue;
        bool inFile = false;
        for (const qI2dGraphPlug* other : filePlugs)
            inFile = inFile || (other && other->m_sName == plug->m_sName);
        // The search for the suffix keeps repeated loads from stacking it: "uv" becomes
        // "uv_OBSOLETE_" once and then stays. If the file later regains "uv", a fresh plug is
        // added beside the marked one.
        if (!inFile && plug->m_sName.IndexOf("_OBSOLETE_"_qs) < 0)
            plug->m_sName.Append("_OBSOLETE_"_qs);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Identifiers, files and node-file text

bool IsValidGraphFileId(const qCTStringRef<qChar>& fileId)
{
    const std::string id = Std(fileId);
    if (id.empty())
        return false;
    // Only paths that could leave the archive roots are refused; either slash separates here,
    // since the file layer accepts both.
    size_t start = 0;
    while (true)
    {
        // With no further slash, find_first_of returns npos and min turns it into the text's
        // length, which marks the last part.
        const size_t end = std::min(id.find_first_of("\\/", start), id.size());
        const std::string part = id.substr(start, end - start);
        // An empty part comes from a leading, doubled or trailing slash, so "/fx", "fx//blur" and
        // "fx/" are refused, while "fx/blur" passes as "fx" and "blur".
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == id.size())
            return true;
        start = end + 1;
    }
}

qCTString<qChar> ResolveGraphFile(const qCTStringRef<qChar>& fileId)
{
    // An empty identifier means no file was chosen, so it yields an empty path without an error.
    if (fileId.IsEmpty())
        return qCTString<qChar>();
    const std::string id = Std(fileId);
    if (!IsValidGraphFileId(fileId))
    {
        ReportNotFound(id, "the identifier leaves the archive roots");
        return qCTString<qChar>();
    }
    // The node-file archive is searched only when no graph file matches, so a graph file hides a
    // node file of the same identifier.
    std::string path = FindInArchive("ShaderBlocks", id, {".sb.ot", ".px.ot"});
    if (path.empty())
        path = FindInArchive("ShaderNodes", id, {".shnode"});
    if (path.empty())
        ReportNotFound(id, "no such file under the roots of \"ShaderBlocks\" or \"ShaderNodes\"");
    return qCTString<qChar>(Ref(path));
}

bool EnterGraphFile(const qCTStringRef<qChar>& path)
{
    const std::string file = Std(path);
    const bool again = std::find(gOpenGraphFiles.begin(), gOpenGraphFiles.end(), file) != gOpenGraphFiles.end();
    // The size is tested before the push, so 16 files can be open at once and the 17th is refused.
    if (again || gOpenGraphFiles.size() >= kMaxGraphFileNesting)
    {
        static std::set<std::string> s_Reported;
        const std::string from = gOpenGraphFiles.empty() ? std::string("(none)") : gOpenGraphFiles.back();
        // Keyed by the file together with the one it was reached from, so the same file refused
        // from another parent is reported again.
        if (s_Reported.insert(file + "\n" + from).second)
                qLogError("Shader graph file %s, reached from %s: %s; its sub-graph stays empty", file.c_str(),
                      from.c_str(), again ? "it is already being loaded or emitted" : "files nest more than 16 deep");
        return false;
    }
    gOpenGraphFiles.push_back(file);
    return true;
}

// Removes the innermost entry without checking which file it is, so calls must mirror successful
// entries in reverse order. Calling it after a refused entry would drop the parent's entry.
void LeaveGraphFile()
{
    if (!gOpenGraphFiles.empty())
        gOpenGraphFiles.pop_back();
}

namespace
{
// The caller entered path.
bool LoadEnteredGraphFile(qC2dGraph& graph, const qCTStringRef<qChar>& path)
{
    graph.Clear();
    return LoadObjectFromTextFile(&graph, Std(path).c_str());
}
} // namespace

bool LoadGraphFile(qC2dGraph& graph, const qCTStringRef<qChar>& path)
{
    // Cleared before the checks, so a refused or empty path also leaves the graph without its old
    // content.
    graph.Clear();
    if (path.IsEmpty() || !EnterGraphFile(path))
        return false;
    // The file stays on the stack during the read, so file nodes loaded within it that name the
    // same file are refused.
    const bool loaded = LoadEnteredGraphFile(graph, path);
    LeaveGraphFile();
    return loaded;
}

u32 GetPlugTypeIdOfKeyword(const std::string& keyword)
{
    static const struct
    {
        const char* m_pWord;
        u32 m_uTypeId;
    } kWords[] = {
        {"texture", qCShaderGraphPlugTexture::kTypeId},
        {"shadowTexture", qCShaderGraphPlugShadowTexture::kTypeId},
        {"cubeMapTexture", qCShaderGraphPlugCubeMapTexture::kTypeId},
        {"float", qC2dGraphPlugFloat::kTypeId},
        {"float2", qC2dGraphPlugFloat2::kTypeId},
        {"float3", qC2dGraphPlugFloat3::kTypeId},
        {"float4", qC2dGraphPlugColor::kTypeId},
        {"bool", qC2dGraphPlugBool::kTypeId},
        {"int", qC2dGraphPlugInt::kTypeId},
        {"matrix4", qC2dGraphPlugMatrix4::kTypeId},
    };
    // Case is ignored, so "Float4" matches "float4" and gives the colour plug, the class used for
    // four floats. The 0 returned for an unknown word serves as "no type" for the parser.
    for (const auto& word : kWords)
        if (strcasecmp(word.m_pWord, keyword.c_str()) == 0)
            return word.m_uTypeId;
    return 0;
}

void ParseShaderNodeFile(const char* text, u64 length, qSShaderNodeFile& out)
{
    // Resets the result, so nothing from an earlier parse survives in a reused structure.
    out = qSShaderNodeFile();
    bool inHeader = true;
    for (u64 at = 0; at < length;)
    {
        u64 end = at;
        // A last line without a line feed ends at the text's length; the next start then lies past
        // it and the loop stops.
        while (end < length && text[end] != '\n')
            ++end;
        std::string line(text + at, size_t(end - at));
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool comment = line.rfind("//", 0) == 0;
        if (!comment)
        {
            // The first line that does not start with "//", even an empty one, closes the header
            // for good. Later comment lines are then dropped, reaching neither the header nor the
            // body.
            inHeader = false;
            // Empty lines are left out of the body; lines holding only spaces are kept.
            if (!line.empty())
                out.m_vBody.push_back(line);
            continue;
        }
        if (!inHeader)
            continue;
        auto removeAll = [](std::string value, const std::string& what) {
            for (size_t p = value.find(what); p != std::string::npos; p = value.find(what, p))
                value.erase(p, what.size());
            return value;
        };
        // The word may stand anywhere in the comment line, and this test comes before the plug
        // test, so a plug line containing "COMMENT" is taken as header text. "// COMMENT Blur"
        // gives "Blur", and a later such line replaces it.
        if (line.find("COMMENT") != std::string::npos)
        {
            out.m_sHeader = removeAll(line, "// COMMENT ");
            out.m_bHasHeader = true;
            continue;
        }
        if (line.rfind("// DOC_LINK ", 0) == 0)
        {
            out.m_sDocLink = removeAll(line, "// DOC_LINK ");
            out.m_bHasDocLink = true;
            continue;
        }
        // "// <direction> <type> <name>": the three first words after the slashes.
        std::vector<std::string> words;
        // Starts just past the slashes, so "// IN float2 uv" and "//IN float2 uv" both give "IN",
        // "float2" and "uv". Text after the third word is ignored.
        for (size_t p = 2; p < line.size() && words.size() < 3;)
        {
            while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
                ++p;
            size_t q = p;
            while (q < line.size() && !std::isspace(static_cast<unsigned char>(line[q])))
                ++q;
            // Trailing blanks leave q equal to p, and no empty word is stored.
            if (q > p)
                words.push_back(line.substr(p, q - p));
            p = q;
        }
        if (words.size() < 3)
            continue;
        const bool input = strcasecmp(words[0].c_str(), "IN") == 0;
        const bool output = strcasecmp(words[0].c_str(), "OUT") == 0;
        const u32 typeId = GetPlugTypeIdOfKeyword(words[1]);
        // Ordinary remarks end up here and are skipped silently, as are plug lines with an unknown
        // direction or type.
        if ((!input && !output) || typeId == 0)
            continue;
        out.m_vPlugs.push_back({input, typeId, words[2]});
    }
}

std::string BuildShaderNodeBody(const qSShaderNodeFile& file, const qI2dGraphNode& node)
{
    std::string body;
    for (const std::string& line : file.m_vBody)
        body += "\t" + line + "\n";
    for (const qI2dGraphNode::Plugs* plugs : {&node.GetInputs(), &node.GetOutputs()})
        for (const qI2dGraphPlug* plug : *plugs)
        {
            if (!plug || plug->m_sName.IsEmpty())
                continue;
            const std::string name = Std(plug->m_sName);
            const std::string braced = "{" + name + "}";
            // The line "{out} = {uv};" becomes "out = uv;" when the node has both plugs. The
            // search resumes after the inserted name, so replaced text is not scanned again for
            // that plug. Braces that match no plug stay as written.
            for (size_t p = body.find(braced); p != std::string::npos; p = body.find(braced, p + name.size()))
                body.replace(p, braced.size(), name);
        }
    return body;
}

bool LoadPlugs(qI2dGraphNode& node, const qCTStringRef<qChar>& path)
{
    // The old plugs go before the file is read, so a failure leaves the node without plugs.
    // Callers that must keep them go through ReconcilePlugs.
    node.DeletePlugs();
    const std::string file = Std(path);
    if (file.empty())
        return false;
    if (IsGraphPath(file))
    {
        auto graph = std::make_unique<qCPixelShaderFxGraph>();
        if (!LoadGraphFile(*graph, path))
            return false;
        graph->Clear();
        TakePlugs(node, *graph);
        node.SetDocLink(graph->GetDocLink());
        return true;
    }
    qSShaderNodeFile parsed;
    if (!ReadNodeFile(file, parsed))
        return false;
    // Header and link are overwritten only when the file states them; otherwise the node keeps its
    // current ones.
    if (parsed.m_bHasHeader)
        node.m_sHeader.Assign(Ref(parsed.m_sHeader));
    if (parsed.m_bHasDocLink)
        node.SetDocLink(qCTString<qChar>(Ref(parsed.m_sDocLink)));
    for (const qSShaderNodeFile::SPlug& plug : parsed.m_vPlugs)
    {
        qI2dGraphPlug* made = NewPlugOfTypeId(plug.m_uPlugTypeId);
        if (plug.m_bInput)
            node.AddInputPlug(made, Ref(plug.m_sName));
        else
            node.AddOutputPlug(made, Ref(plug.m_sName));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// File nodes

qIFile2dGraphNode::qIFile2dGraphNode(const qCTStringRef<qChar>& fileId) : m_sFileId(fileId)
{
    SetName(fileId);
    Resolve();
    if (!m_sFileId.IsEmpty())
        LoadPlugs(*this, m_sPath);
}

void qIFile2dGraphNode::Resolve()
{
    // Path and kind both derive from the identifier and must be refreshed together, since emission
    // trusts the kind to choose how the path is read.
    m_sPath = ResolveGraphFile(m_sFileId);
    m_bIsGraphFile = IsGraphPath(Std(m_sPath));
}

void qIFile2dGraphNode::SetFileId(const qCTStringRef<qChar>& fileId)
{
    if (m_sFileId == fileId)
        return;
    DeletePlugs();
    m_sFileId = fileId;
    Resolve();
    LoadPlugs(*this, m_sPath);
}

bool qIFile2dGraphNode::Serialize(qISerializer& s)
{
    if (!qI2dShaderGraphNode::Serialize(s) || !s.SerializeString(m_sFileId, nullptr))
        return false;
    // Only the identifier is stored, so the path and kind are worked out again when reading. Plugs
    // are not touched here; PostLoad compares them with the file.
    if (!s.IsSaving() && !s.IsReleasing())
        Resolve();
    return true;
}

void qIFile2dGraphNode::BeginEmission(qSGraphEmitContext* context)
{
    if (!m_bIsGraphFile)
        return;
    auto* graph = new qCPixelShaderFxGraph;
    // The context keeps the graph, so the node's own pointer is only borrowed and is never deleted
    // here.
    context->KeepGraph(graph);
    m_pSubGraph = graph;
    // The empty sub-graph is already in place, so a refused node still has a graph to emit, with
    // nothing in it.
    if (m_bRefused || !EnterGraphFile(m_sPath))
        return;
    if (!LoadEnteredGraphFile(*graph, m_sPath))
    {
        // Drops whatever a failed load may have left, so no partial graph is emitted.
        graph->Clear();
        LeaveGraphFile();
        return;
    }
    // Each pass covers all nodes before the next begins, so every node has begun emission before
    // any function is written. The file stays entered throughout, which refuses a nested node that
    // leads back to it.
    for (qI2dGraphNode* node : graph->GetNodes())
        node->BeginEmission(context);
    for (qI2dGraphNode* node : graph->GetNodes())
        node->EmitFunction(context);
    for (qI2dGraphNode* node : graph->GetNodes())
        node->EndEmission(context);
    LeaveGraphFile();
}

void qIFile2dGraphNode::EndEmission(qSGraphEmitContext*)
{
    m_pSubGraph = nullptr;
}

void qIFile2dGraphNode::EmitBody(qSGraphEmitContext* context)
{
    if (m_bIsGraphFile)
    {
        if (m_pSubGraph && !m_bRefused)
            m_pSubGraph->EmitBody(context);
        return;
    }
    // The text is read again for each emission instead of being cached, so edits to the file show
    // up without reloading the node. An unreadable file adds nothing.
    qSShaderNodeFile parsed;
    if (ReadNodeFile(Std(m_sPath), parsed))
        context->Append(BuildShaderNodeBody(parsed, *this));
}

void qIFile2dGraphNode::CollectDependencies(qCTVector<qCResourceRef>& list)
{
    qCTString<qChar> path = m_sPath;
    NormalisePath(path, true);
    if (path.IsEmpty() || !FileExists(path))
        return;
    qCResourceRef ref;
    if (ref.SetFromPath(path))
    {
        // A file used by several nodes is listed once; the scan is linear in the length of the
        // list.
        bool listed = false;
        for (const qCResourceRef& other : list)
            listed = listed || other == ref;
        if (!listed)
            list.Append(ref);
    }
    // The file itself is listed before this test, so a refused graph file still counts as a
    // dependency and only its contents are skipped.
    if (!m_bIsGraphFile || m_bRefused || !EnterGraphFile(path))
        return;
    qCPixelShaderFxGraph graph;
    // Nested file nodes append to the same list, and the open-file stack ends the recursion on a
    // cycle.
    if (LoadEnteredGraphFile(graph, path))
        for (qI2dGraphNode* node : graph.GetNodes())
            node->CollectDependencies(list);
    graph.Clear();
    LeaveGraphFile();
}

void qIFile2dGraphNode::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    RegisterMetaAttribute<qIFile2dGraphNode, &qIFile2dGraphNode::m_sFileId>(meta, 0x061C44D9u, "m_sFileId"_qs,
                                                                           "FileId"_qs);
    if (auto* p = RegisterMetaProperty<qIFile2dGraphNode>(meta, 0x061C44D8u, "Ui_GetFileId"_qs,
                                                          &qIFile2dGraphNode::Ui_GetFileId))
        p->SetLabel("File Identifier"_qs);
    if (auto* header = RegisterMetaAttribute<qIFile2dGraphNode, &qIFile2dGraphNode::m_sHeader>(
            meta, 0x0514934Fu, "m_sHeader"_qs, "Header"_qs))
        header->SetFlags(0x20u, true);
}

void qCFile2dGraphNode::PostLoad(qISerializerPostLoad&)
{
    if (m_sFileId.IsEmpty() || m_bPostLoaded)
        return;
    // Set before the work, so a refused node is not tried again on a later call.
    m_bPostLoaded = true;
    // A graph file met inside its own load, or too deep, keeps its stored plugs and emits nothing.
    if (m_bIsGraphFile)
    {
        // Only a probe: the file is left again at once, because ReconcilePlugs enters it itself
        // through LoadGraphFile and would be refused if it were still open.
        if (!EnterGraphFile(m_sPath))
        {
            m_bRefused = true;
            return;
        }
        LeaveGraphFile();
    }
    ReconcilePlugs(*this, m_sPath);
}

bool ReconcilePlugs(qI2dGraphNode& node, const qCTStringRef<qChar>& path)
{
    // A scratch node takes the file's plugs, so a failed read leaves the real node's plugs, and
    // the links to them, untouched.
    qIFile2dGraphNode file;
    if (!LoadPlugs(file, path))
        return false;
    SyncPlugs(node, file.GetInputs(), true);
    SyncPlugs(node, file.GetOutputs(), false);
    node.SetDocLink(file.GetDocLink());
    return true;
}

qCColor qCFile2dGraphNode::GetColor() const
{
    return m_bIsGraphFile ? qCColor(0.9f, 0.9f, 1.0f, 1.0f) : qI2dShaderGraphNode::GetColor();
}

Q_META_CLASS_REGISTER(qIFile2dGraphNode, qI2dShaderGraphNode, MetaClassOption_Abstract,
                      &qIFile2dGraphNode::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFile2dGraphNode, qIFile2dGraphNode, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          auto* cls = static_cast<qCMetaClass*>(meta);
                          cls->SetVersion(1, 0);
                          cls->SetLabel("Graph File Node"_qs);
                      })
