// File nodes: a node standing for a shader graph file (".sb.ot"/".px.ot" in the archive
// "ShaderBlocks") or a node file (".shnode" in "ShaderNodes"). Its plugs come from the file; at
// generation it writes the node file's body or the sub-graph's statements. After a load its plugs
// are brought in line with the file: plugs the file lost stay, renamed "<name>_OBSOLETE_".
//
// A file identifier is a path without extension under an archive root; one with a "." or ".."
// component or a leading slash ("\" or "/") could leave the roots and is "not found". A file met
// again while it is being loaded or emitted, or nesting past 16 files, gives an empty sub-graph and
// one error.
#pragma once

#include "render/2dGraph.h"

#include <string>
#include <vector>

class qCPixelShaderFxGraph;

class qIFile2dGraphNode : public qI2dShaderGraphNode
{
    Q_META_CLASS(qIFile2dGraphNode, 0x0526F56Du)

public:
    qIFile2dGraphNode() = default;
    // Names the node after the identifier, resolves it and loads the plugs from the file.
    explicit qIFile2dGraphNode(const qCTStringRef<qChar>& fileId);
    qIFile2dGraphNode(const qIFile2dGraphNode& other) = default;

    // The node part, then the identifier; reading resolves the path at once.
    bool Serialize(qISerializer& s) override;
    void BeginEmission(qSGraphEmitContext* context) override;
    void EndEmission(qSGraphEmitContext* context) override;
    void EmitBody(qSGraphEmitContext* context) override;
    void CollectDependencies(qCTVector<qCResourceRef>& list) override;

    // Nothing when unchanged; else new plugs from the new file.
    void SetFileId(const qCTStringRef<qChar>& fileId);
    const qCTString<qChar>& GetFileId() const { return m_sFileId; }
    qCTString<qChar> Ui_GetFileId() const { return m_sFileId; }
    const qCTString<qChar>& GetPath() const { return m_sPath; }
    bool IsGraphFile() const { return m_bIsGraphFile; }
    // The identifier as stored, neither resolved nor loaded (tools writing graph files).
    void _SetStoredFileId(const qCTStringRef<qChar>& fileId) { m_sFileId = fileId; }

    static void _RegisterMembers(qIMetaClass* meta);

protected:
    void Resolve();

    qCTString<qChar> m_sFileId;
    qCTString<qChar> m_sPath;
    bool m_bIsGraphFile = false;
    qCPixelShaderFxGraph* m_pSubGraph = nullptr;
    // Met inside its own load or past the nesting limit: no sub-graph for this node.
    bool m_bRefused = false;
};

class qCFile2dGraphNode : public qIFile2dGraphNode
{
    Q_META_CLASS(qCFile2dGraphNode, 0x0526FC0Bu)

public:
    qCFile2dGraphNode() = default;
    explicit qCFile2dGraphNode(const qCTStringRef<qChar>& fileId) : qIFile2dGraphNode(fileId) {}
    qCFile2dGraphNode(const qCFile2dGraphNode& other) = default;

    // Reconciles the stored plugs with the file (new plugs added, lost ones marked obsolete).
    void PostLoad(qISerializerPostLoad& loader) override;
    bool NeedsPostLoad() const override { return true; }
    qCColor GetColor() const override;

private:
    // The loader may run PostLoad more than once for one object: the file is read once.
    bool m_bPostLoaded = false;
};

// The path of the file an identifier names (empty when none): "ShaderBlocks" roots first (".sb.ot",
// then ".px.ot"), then "ShaderNodes" roots (".shnode").
qCTString<qChar> ResolveGraphFile(const qCTStringRef<qChar>& fileId);
// False for an identifier that could leave the archive roots ("." or ".." parts, a leading slash).
bool IsValidGraphFileId(const qCTStringRef<qChar>& fileId);
// Replaces node's plugs by the file's; false when the file cannot be read.
bool LoadPlugs(qI2dGraphNode& node, const qCTStringRef<qChar>& path);
// Brings node's plugs in line with the file's: the file's plugs node lacks are added (fresh plugs of
// the same classes), node's plugs the file lacks get "_OBSOLETE_" appended once; the documentation
// link becomes the file's. False (nothing changed) when the file cannot be read.
bool ReconcilePlugs(qI2dGraphNode& node, const qCTStringRef<qChar>& path);
// Clears graph and reads the object text file into it; false on failure (or when the file is
// already being loaded or emitted, or nests too deep).
bool LoadGraphFile(qC2dGraph& graph, const qCTStringRef<qChar>& path);

// Node files parsed from text: the header's plugs, header text and link, and the body lines.
struct qSShaderNodeFile
{
    struct SPlug
    {
        bool m_bInput = true;
        u32 m_uPlugTypeId = 0;
        std::string m_sName;
    };
    std::vector<SPlug> m_vPlugs;
    std::string m_sHeader;
    std::string m_sDocLink;
    bool m_bHasHeader = false;
    bool m_bHasDocLink = false;
    std::vector<std::string> m_vBody;
};
void ParseShaderNodeFile(const char* text, u64 length, qSShaderNodeFile& out);
// The plug class of a node-file keyword ("texture", "float4"... any case); 0 when unknown.
u32 GetPlugTypeIdOfKeyword(const std::string& keyword);
// The body as emitted: each line as a tab, the line, a line feed; "{name}" of every plug of node
// made name.
std::string BuildShaderNodeBody(const qSShaderNodeFile& file, const qI2dGraphNode& node);
// Files being loaded or emitted (main thread), innermost last. Entering one already open, or past
// 16, is refused with an error naming both files.
bool EnterGraphFile(const qCTStringRef<qChar>& path);
void LeaveGraphFile();
