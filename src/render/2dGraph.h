// The generic node graph: nodes laid out on a 2D canvas, each with ordered input and output plugs,
// joined by connectors that run from one plug to another. A graph is itself a node whose own plugs
// are its interface. Graphs are reflected and stored in the object formats; the game-object graph
// of levels and the shader graphs derive from these classes.
//
// The shader node layer (qI2dShaderGraphNode) sits between the node and the graph; its code
// generation is the shader graphs' business and reaches the nodes through the emission operations
// declared here.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/RefCount.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qC2dGraph;
class qCResourceRef;
class qI2dGraphNode;
// One generation of shader text; defined by the shader graphs.
struct qSGraphEmitContext;

class qI2dGraphPlug : public qISerializable
{
    Q_META_CLASS(qI2dGraphPlug, 0x0000179Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    enum : u32
    {
        kInput = 0,
        kOutput = 1,
    };

    qI2dGraphPlug() = default;

    // Direction, name, owner (a reference), then the comment (stored minor 1 on).
    bool Serialize(qISerializer& s) override;
    // The name and the comment joined by a blank.
    void GetClassLabel(qCTString<qChar>& out) const override;
    virtual const char* GetTypeName() const = 0;
    virtual void GetDefaultValueCode(qCTString<qChar>& out) const = 0;
    virtual qCColor GetColor() const { return qCColor(0.0f, 0.0f, 0.0f, 1.0f); }
    // Canvas geometry of the plug and of the connector curves that end at it.
    virtual qCVec2 GetLinkTangent() const;
    virtual qCVec2 GetLinkPoint() const;
    virtual qCVec2 GetPosition() const;
    virtual qCVec2 GetSize() const { return qCVec2(12.0f, 12.0f); }

    // The editor's accessors: a new name holding anything but A-Z, a-z, 0-9 and "_" is ignored.
    qCTString<qChar> UiGetName() const { return m_sName; }
    void UiSetName(const qCTString<qChar>& name);
    qCTString<qChar> UiGetComment() const { return m_sComment; }
    void UiSetComment(const qCTString<qChar>& comment) { m_sComment = comment; }
    qCTString<qChar> UiGetTypeName() const { return qCTString<qChar>(GetTypeName()); }

    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_uDirection = kInput;
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sComment;
    qI2dGraphNode* m_pOwner = nullptr;
    u32 m_uReserved = 1;

    // The node whose list holds the plug; null while no node body listing it was read.
    const void* _GetHolder() const { return m_pHolder; }

private:
    friend class qI2dGraphNode;
    // The node whose list holds the plug (and destroys it); files can name a plug in two lists.
    const void* m_pHolder = nullptr;
};

class qI2dGraphNode : public qISerializable
{
    Q_META_CLASS(qI2dGraphNode, 0x0000179Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    using Plugs = qCTVector<qI2dGraphPlug*>;

    qI2dGraphNode() = default;
    // Destroys the plugs.
    ~qI2dGraphNode() override;
    // Nodes own their plugs: the copy holds none and is in no graph.
    qI2dGraphNode(const qI2dGraphNode& other);
    qI2dGraphNode& operator=(const qI2dGraphNode&) = delete;

    // Reading deletes the plugs first. Inputs and outputs as vectors of references, position, size,
    // name (a 1.0 node carries one more string, dropped), then the documentation link (minor 2 on).
    bool Serialize(qISerializer& s) override;

    virtual void SetPosition(const qCVec2& position) { m_v2Position = position; }
    virtual void SetSize(const qCVec2& size) { m_v2Size = size; }
    virtual bool IsResizable() const { return true; }
    virtual void BeginEmission(qSGraphEmitContext*) {}
    virtual void EndEmission(qSGraphEmitContext*) {}
    virtual void EmitFunction(qSGraphEmitContext*) {}
    virtual void EmitBody(qSGraphEmitContext*) {}
    virtual i32 GetPickPriority() const { return 0; }
    virtual qCColor GetColor() const { return qCColor(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual void CollectDependencies(qCTVector<qCResourceRef>&) {}
    virtual void OnPlugsReordered() {}

    // Creates a plug of class T named name, appends it and makes this node its owner.
    template <class T>
    T* AddInputPlug(const qCTStringRef<qChar>& name)
    {
        T* plug = new T();
        AddInputPlug(plug, name);
        return plug;
    }
    template <class T>
    T* AddOutputPlug(const qCTStringRef<qChar>& name)
    {
        T* plug = new T();
        AddOutputPlug(plug, name);
        return plug;
    }
    void AddInputPlug(qI2dGraphPlug* plug, const qCTStringRef<qChar>& name);
    void AddOutputPlug(qI2dGraphPlug* plug, const qCTStringRef<qChar>& name);
    // The first plug of the list named exactly name; null when none.
    qI2dGraphPlug* FindInputPlug(const qCTStringRef<qChar>& name) const;
    qI2dGraphPlug* FindOutputPlug(const qCTStringRef<qChar>& name) const;
    // Destroys every input plug, then every output plug.
    void DeletePlugs();
    // Swaps plug with its neighbour in its list (inputs searched first); false when it is last
    // (down) or first (up) or not found.
    bool MovePlugDown(qI2dGraphPlug* plug) { return MovePlug(plug, true); }
    bool MovePlugUp(qI2dGraphPlug* plug) { return MovePlug(plug, false); }

    const Plugs& GetInputs() const { return m_vpInputs; }
    const Plugs& GetOutputs() const { return m_vpOutputs; }
    const qCVec2& GetPosition() const { return m_v2Position; }
    const qCVec2& GetSize() const { return m_v2Size; }
    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }
    qCTString<qChar> GetDocLink() const { return m_sDocLink; }
    void SetDocLink(const qCTString<qChar>& link) { m_sDocLink = link; }
    qC2dGraph* GetOwnerGraph() const { return m_pOwnerGraph; }
    void SetOwnerGraph(qC2dGraph* graph) { m_pOwnerGraph = graph; }

    static void _RegisterMembers(qIMetaClass* meta);

    // Who destroys the node (a graph, a level), recorded as loads hand nodes out: a node named by
    // two holders, or a graph inside itself, is refused rather than destroyed twice.
    const void* _GetHolder() const { return m_pHolder; }
    void _SetHolder(const void* holder) { m_pHolder = holder; }

    Plugs m_vpInputs;
    Plugs m_vpOutputs;
    qCTString<qChar> m_sHeader;
    qCVec2 m_v2Position{0.0f, 0.0f};
    qCVec2 m_v2Size{160.0f, 100.0f};
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sDocLink;
    // Set by code outside the graphs; the node holds one reference while it lives.
    qCTCountedRef<qCRefCountObject> m_rSharedHandle;

private:
    bool MovePlug(qI2dGraphPlug* plug, bool down);
    // After a read: every plug of the lists becomes this node's; a plug another list holds already
    // is dropped and reported. False when any was dropped.
    bool AdoptPlugs(qISerializer& s);

    qC2dGraph* m_pOwnerGraph = nullptr;
    const void* m_pHolder = nullptr;
};

// The node layer of shader code generation: no fields; files written before it existed recorded
// qI2dGraphNode in its place.
class qI2dShaderGraphNode : public qI2dGraphNode
{
    Q_META_CLASS(qI2dShaderGraphNode, 0x06270DB0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qI2dShaderGraphNode() = default;
    qI2dShaderGraphNode(const qI2dShaderGraphNode&) = default;

    // A recorded qI2dGraphNode where this class is expected is read as this class at 1.0.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The node's function: "void <name>(<inputs>, <outputs>)", the body, "}" (shader/ShaderEmit.cpp).
    void EmitFunction(qSGraphEmitContext* context) override;
};

class qC2dGraphConnector : public qISerializable
{
    Q_META_CLASS(qC2dGraphConnector, 0x000016A7u)

public:
    qC2dGraphConnector() = default;
    qC2dGraphConnector(qI2dGraphPlug* source, qI2dGraphPlug* destination)
        : m_pSource(source), m_pDestination(destination)
    {
    }

    // Source, then destination, as references.
    bool Serialize(qISerializer& s) override;

    qI2dGraphPlug* m_pSource = nullptr;
    qI2dGraphPlug* m_pDestination = nullptr;
};

template <>
struct qSIsRelocatable<qC2dGraphConnector> : std::true_type
{
};

class qC2dGraph : public qI2dShaderGraphNode
{
    Q_META_CLASS(qC2dGraph, 0x000016A8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    using Nodes = qCTVector<qI2dGraphNode*>;
    using Connectors = qCTVector<qC2dGraphConnector>;

    qC2dGraph() = default;
    // Destroys the nodes and the connectors.
    ~qC2dGraph() override;
    // Graphs own their nodes: the copy keeps the name and the graph word, and holds no nodes and no
    // connectors.
    qC2dGraph(const qC2dGraph& other);
    qC2dGraph& operator=(const qC2dGraph&) = delete;

    // The node part, the graph word (stored minor 1 on), the nodes as references, the connectors
    // in place; then every node's owner graph becomes this graph.
    bool Serialize(qISerializer& s) override;
    // Drops the connectors naming a plug of no node of the graph (reported).
    void PostLoad(qISerializerPostLoad& loader) override;
    bool NeedsPostLoad() const override { return true; }
    i32 GetPickPriority() const override { return i32(0x80000000u); }
    // The definitions of the nodes (or of those the forced outputs need), then the graph's own
    // function, which calls them in dependency order.
    void EmitFunction(qSGraphEmitContext* context) override;
    void EmitBody(qSGraphEmitContext* context) override;
    void CollectDependencies(qCTVector<qCResourceRef>& list) override;

    // Appends node; a non-empty name replaces its display name.
    void AddNode(qI2dGraphNode* node, const qCTStringRef<qChar>& name = qCTStringRef<qChar>());
    // Removes the connectors touching node's plugs, then node, and destroys it.
    void RemoveNode(qI2dGraphNode* node);
    // Removes the connector (an element of this graph's list); nothing for any other address.
    void RemoveConnector(const qC2dGraphConnector* connector);
    // Appends a connector; nothing is checked.
    qC2dGraphConnector* Connect(qI2dGraphPlug* source, qI2dGraphPlug* destination);
    qC2dGraphConnector* FindConnector(const qI2dGraphPlug* source, const qI2dGraphPlug* destination);
    // The first connector ending at plug, and its source.
    qC2dGraphConnector* FindConnectorTo(const qI2dGraphPlug* plug);
    qI2dGraphPlug* FindSourcePlug(const qI2dGraphPlug* plug);
    bool IsPlugConnected(const qI2dGraphPlug* plug) const;
    // Destroys every node and connector.
    void Clear();
    // Forgets the nodes without destroying them; destroys the connectors.
    void ForgetContents();
    // The graph's own box around its nodes, with a margin of 50.
    void FitToNodes();
    // Marks, by node index, every node the value arriving at plug depends on.
    void MarkDependencies(const qI2dGraphPlug* plug, qCTVector<bool>& marks);

    const Nodes& GetNodes() const { return m_vpNodes; }
    const Connectors& GetConnectors() const { return m_vConnectors; }

    u32 m_uGraphWord = 0;

protected:
    // Whether node is this graph or a graph this one sits in.
    bool Contains(const qI2dGraphNode* node) const;
    // The error line of connectors dropped for naming a plug of no node of the graph.
    void ReportDroppedConnectors(qISerializerPostLoad& loader, u32 dropped) const;

    Nodes m_vpNodes;
    Connectors m_vConnectors;
};
