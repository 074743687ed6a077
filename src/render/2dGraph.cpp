/*
 * Implements the node graph: plugs belong to nodes, nodes belong to a graph, and connectors point
 * at plugs without owning them. The Serialize methods serve saving, reading and a releasing pass,
 * and branch on the class version stored in the file. After a read, the lists are adopted: a
 * holder pointer on each plug and node records who deletes it, so that an object named twice in a
 * file is not freed twice. Connectors are checked against the plugs in reach, first when the
 * graph's body is read and again in PostLoad, once the bodies of the other nodes are known.
 * Editing, canvas geometry and the dependency walk work on the same lists.
 */
#include "render/2dGraph.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "resources/ResourceRef.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace
{
// The version set here is the one of the class alone, not of its bases. Each Serialize asks
// GetClassVersion with its own kTypeId, so the node part and the graph part of one object can
// stand at different minors.
template <class T>
void FillVersion(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillConnector(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}

// The list is emptied into a local one before the first delete, so the node no longer lists a plug
// while that plug is being destroyed.
void DestroyPlugs(qI2dGraphNode::Plugs& plugs)
{
    qI2dGraphNode::Plugs owned;
    owned.TakeFrom(plugs);
    for (qI2dGraphPlug* plug : owned)
        delete plug;
}

// The plugs of the graph and of its nodes.
std::unordered_set<const qI2dGraphPlug*> CollectPlugs(const qC2dGraph& graph)
{
    // Null list entries end up in the set too, so callers test a plug for null before they look it
    // up.
    std::unordered_set<const qI2dGraphPlug*> plugs;
    for (const qI2dGraphNode* node : graph.GetNodes())
        if (node)
            for (const qI2dGraphNode::Plugs* list : {&node->GetInputs(), &node->GetOutputs()})
                plugs.insert(list->begin(), list->end());
    // The graph's own plugs count as well, because connectors may run between an inner node and
    // the interface of the graph.
    plugs.insert(graph.m_vpInputs.begin(), graph.m_vpInputs.end());
    plugs.insert(graph.m_vpOutputs.begin(), graph.m_vpOutputs.end());
    return plugs;
}

bool SwapInList(qI2dGraphNode::Plugs& plugs, u32 index, bool down)
{
    // Of three plugs, index 2 cannot go down (2 + 1 >= 3) and index 0 cannot go up. Without the
    // second test, index - 1 would wrap around, as index is unsigned.
    if (down ? index + 1 >= plugs.GetCount() : index == 0)
        return false;
    std::swap(plugs[index], plugs[down ? index + 1 : index - 1]);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qI2dGraphPlug, qISerializable, MetaClassOption_Abstract, &qI2dGraphPlug::_RegisterMembers)
Q_META_CLASS_REGISTER(qI2dGraphNode, qISerializable, MetaClassOption_Abstract, &qI2dGraphNode::_RegisterMembers)
Q_META_CLASS_REGISTER(qI2dShaderGraphNode, qI2dGraphNode, MetaClassOption_Abstract, &FillVersion<qI2dShaderGraphNode>)
Q_META_CLASS_REGISTER(qC2dGraphConnector, qISerializable, MetaClassOption_None, &FillConnector)
Q_META_CLASS_REGISTER(qC2dGraph, qI2dShaderGraphNode, MetaClassOption_None, &FillVersion<qC2dGraph>)
// The reflected plug list's collection type.
Q_META_COLLECTION_INSTANCE(qI2dGraphPlug*)

// ---------------------------------------------------------------------------------------------
// Plugs

bool qI2dGraphPlug::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (!s.SerializeUInt(m_uDirection, nullptr) || !s.SerializeString(m_sName, nullptr) ||
        !SerializeTypedReference(s, m_pOwner, nullptr))
        return false;
    // The owner is named, never held: the node that lists the plug becomes its owner. A node the
    // file names only here belongs to nobody, and the load frees it (refused file or not).
    if (!saving && !s.IsReleasing() && m_pOwner)
        s._ReleaseReference(m_pOwner);
    // A plug stored at minor 0 has no comment in the file. Reading one here would consume the
    // bytes of whatever follows, so m_sComment keeps its present value.
    if (saving || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeString(m_sComment, nullptr);
    return true;
}

void qI2dGraphPlug::_RegisterMembers(qIMetaClass* meta)
{
    FillVersion<qI2dGraphPlug>(meta);
    if (auto* p = RegisterMetaProperty<qI2dGraphPlug>(meta, 0, "UiGetName/UiSetName"_qs, &qI2dGraphPlug::UiGetName,
                                                      &qI2dGraphPlug::UiSetName))
        p->SetLabel("Name"_qs);
    if (auto* p = RegisterMetaProperty<qI2dGraphPlug>(meta, 0, "UiGetComment/UiSetComment"_qs,
                                                      &qI2dGraphPlug::UiGetComment, &qI2dGraphPlug::UiSetComment))
        p->SetLabel("Comment"_qs);
    if (auto* p = RegisterMetaProperty<qI2dGraphPlug>(meta, 0, "UiGetTypeName"_qs, &qI2dGraphPlug::UiGetTypeName))
        p->SetLabel("Type"_qs);
}

// The name is taken whole or not at all: "base color" leaves the old name in place because of the
// blank. An empty name passes, as there is no character to refuse. AddInputPlug, AddOutputPlug and
// Serialize set m_sName without this check.
void qI2dGraphPlug::UiSetName(const qCTString<qChar>& name)
{
    for (qChar c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return;
    m_sName = name;
}

// The blank is appended even when there is no comment, so a plug "uv" without one gives "uv ".
void qI2dGraphPlug::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_sName;
    out.AppendChar(' ');
    out.Append(m_sComment);
}

// Inputs sit 1 unit left of the node and outputs 1 unit right of it, spread evenly below the top
// 16 units. For a node at (100, 50) of size 160 x 100 with two inputs, x is 99 and y is 50 + 16 +
// 1/3 * 84 = 94, then 50 + 16 + 2/3 * 84 = 122. Its outputs have x = 261.
qCVec2 qI2dGraphPlug::GetPosition() const
{
    if (!m_pOwner)
        return qCVec2(0.0f, 0.0f);
    // Any direction other than kInput is treated as an output.
    const bool input = m_uDirection == kInput;
    const qI2dGraphNode::Plugs& plugs = input ? m_pOwner->GetInputs() : m_pOwner->GetOutputs();
    u32 index = 0;
    // A plug that its owner does not list under this direction is placed like the first one. The
    // divisor below is the count plus one, so an empty list does not divide by zero.
    if (!plugs.IndexOf(const_cast<qI2dGraphPlug*>(this), index))
        index = 0;
    const qCVec2& position = m_pOwner->GetPosition();
    const qCVec2& size = m_pOwner->GetSize();
    const f32 x = input ? position.m_fX - 1.0f : position.m_fX + size.m_fX + 1.0f;
    const f32 y = position.m_fY + 16.0f + f32(index + 1) / f32(plugs.GetCount() + 1) * (size.m_fY - 16.0f);
    return qCVec2(x, y);
}

namespace
{
// Whether the plug's curves leave to the right: an output of a node, or an input of a graph seen
// from inside it.
bool FacesRight(const qI2dGraphPlug& plug)
{
    // A plug without an owner is treated like one of an ordinary node.
    const bool ownerIsGraph = plug.m_pOwner && dynamic_cast<const qC2dGraph*>(plug.m_pOwner) != nullptr;
    const bool output = plug.m_uDirection != qI2dGraphPlug::kInput;
    return ownerIsGraph == output;
}
} // namespace

qCVec2 qI2dGraphPlug::GetLinkTangent() const
{
    return qCVec2(FacesRight(*this) ? 200.0f : -200.0f, 0.0f);
}

// GetPosition is taken as the middle of the plug: the point moves sideways by half the plug's
// width, 6 units for the default size of 12, and keeps its height. Both calls are virtual, so a
// plug class that overrides them moves its curve ends too.
qCVec2 qI2dGraphPlug::GetLinkPoint() const
{
    qCVec2 point = GetPosition();
    const f32 halfWidth = 0.5f * GetSize().m_fX;
    point.m_fX += FacesRight(*this) ? -halfWidth : halfWidth;
    return point;
}

// ---------------------------------------------------------------------------------------------
// Nodes

void qI2dGraphNode::_RegisterMembers(qIMetaClass* meta)
{
    FillVersion<qI2dGraphNode>(meta);
    RegisterMetaAttribute<qI2dGraphNode, &qI2dGraphNode::m_sName>(meta, 0x0514934Cu, "m_sName"_qs,
                                                                 "Display name"_qs);
    // The input list is registered as "m_vpPlugsIn", not under its member name. The string is
    // separate from the C++ name, so renaming the member does not change it.
    RegisterMetaAttribute<qI2dGraphNode, &qI2dGraphNode::m_vpInputs>(meta, 0x0514934Du, "m_vpPlugsIn"_qs,
                                                                    "Plugs in"_qs);
    if (auto* p = RegisterMetaProperty<qI2dGraphNode>(meta, 0x134392D0u, "GetDocLink/SetDocLink"_qs,
                                                      &qI2dGraphNode::GetDocLink, &qI2dGraphNode::SetDocLink))
    {
        p->SetLabel("Node documentation"_qs);
        static const qCMetaClassCategory s_Documentation("[TITLE]Documentation"_qs, qCTStringRef<qChar>());
        AddCategory(p, s_Documentation);
    }
}

// Plugs are left out because two nodes listing the same plugs would both delete them. The owner
// graph and the holder stay null until a graph takes the copy. m_rSharedHandle is copied, so both
// nodes refer to the same counted object.
qI2dGraphNode::qI2dGraphNode(const qI2dGraphNode& other)
    : qISerializable(other), m_sHeader(other.m_sHeader), m_v2Position(other.m_v2Position), m_v2Size(other.m_v2Size),
      m_sName(other.m_sName), m_sDocLink(other.m_sDocLink), m_rSharedHandle(other.m_rSharedHandle)
{
}

qI2dGraphNode::~qI2dGraphNode()
{
    DeletePlugs();
}

// The order of the fields is the file format. A releasing pass is not a save, yet it must neither
// delete nor adopt plugs, which is why those steps test both flags.
bool qI2dGraphNode::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (!saving && !s.IsReleasing())
        DeletePlugs();
    if (!SerializeVector(s, m_vpInputs) || !SerializeVector(s, m_vpOutputs))
    {
        // A read that stopped midway may already list a plug twice: each is kept once, so that
        // the load's undoing and the destructor free it once.
        if (!saving && !s.IsReleasing())
            AdoptPlugs(s);
        return false;
    }
    // Adoption comes before the remaining fields, so that a failure in one of those leaves the
    // plugs with their holder already set.
    if (!saving && !s.IsReleasing() && !AdoptPlugs(s))
        return false;
    if (!SerializeVec2(s, m_v2Position) || !SerializeVec2(s, m_v2Size) || !s.SerializeString(m_sName, nullptr))
        return false;
    // Minor 0 has an extra string after the name, minor 1 ends at the name, and minor 2 adds the
    // documentation link.
    const u32 stored = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && stored == 0)
    {
        // The string has no member any more, but it must still be read so that the stream stands
        // at the next field.
        qCTString<qChar> dropped;
        if (!s.SerializeString(dropped, nullptr))
            return false;
    }
    if (saving || stored >= 2)
        return s.SerializeString(m_sDocLink, nullptr);
    return true;
}

// The first listing wins, inputs before outputs. With inputs [a, a] and outputs [a], the first
// entry sets the holder, the other two find it set and are removed, and the result is false. Null
// entries stay in the lists, which is why the searches test for null.
bool qI2dGraphNode::AdoptPlugs(qISerializer& s)
{
    bool adopted = true;
    for (Plugs* plugs : {&m_vpInputs, &m_vpOutputs})
        for (u32 i = 0; i < plugs->GetCount();)
        {
            qI2dGraphPlug* plug = (*plugs)[i];
            if (plug && plug->m_pHolder)
            {
                s.ReportError("a graph node lists a plug that a node lists already");
                s._ReleaseReference(plug);
                plugs->RemoveAt(i);
                adopted = false;
                // The index stays put, because another entry now stands at i.
                continue;
            }
            if (plug)
            {
                // The stored owner may name another object: the listing node is the owner.
                plug->m_pHolder = this;
                plug->m_pOwner = this;
            }
            ++i;
        }
    return adopted;
}

// Ownership passes to this node, whose destructor deletes the plug. The plug must not be null and
// must not be in a list already, as neither is checked here.
void qI2dGraphNode::AddInputPlug(qI2dGraphPlug* plug, const qCTStringRef<qChar>& name)
{
    plug->m_uDirection = qI2dGraphPlug::kInput;
    plug->m_sName = name;
    plug->m_pOwner = this;
    plug->m_pHolder = this;
    m_vpInputs.Append(plug);
}

void qI2dGraphNode::AddOutputPlug(qI2dGraphPlug* plug, const qCTStringRef<qChar>& name)
{
    plug->m_uDirection = qI2dGraphPlug::kOutput;
    plug->m_sName = name;
    plug->m_pOwner = this;
    plug->m_pHolder = this;
    m_vpOutputs.Append(plug);
}

qI2dGraphPlug* qI2dGraphNode::FindInputPlug(const qCTStringRef<qChar>& name) const
{
    for (qI2dGraphPlug* plug : m_vpInputs)
        if (plug && plug->m_sName == name)
            return plug;
    return nullptr;
}

qI2dGraphPlug* qI2dGraphNode::FindOutputPlug(const qCTStringRef<qChar>& name) const
{
    for (qI2dGraphPlug* plug : m_vpOutputs)
        if (plug && plug->m_sName == name)
            return plug;
    return nullptr;
}

// Connectors that name these plugs are not touched. Remove them from the graph first, as
// RemoveNode does, or they keep pointers to deleted plugs.
void qI2dGraphNode::DeletePlugs()
{
    DestroyPlugs(m_vpInputs);
    DestroyPlugs(m_vpOutputs);
}

bool qI2dGraphNode::MovePlug(qI2dGraphPlug* plug, bool down)
{
    u32 index = 0;
    // The outputs are only assumed when the inputs do not have the plug. The next test confirms
    // that and fills index for the output list.
    Plugs* plugs = m_vpInputs.IndexOf(plug, index) ? &m_vpInputs : &m_vpOutputs;
    if (plugs == &m_vpOutputs && !m_vpOutputs.IndexOf(plug, index))
        return false;
    if (!SwapInList(*plugs, index, down))
        return false;
    // Called only after a real swap. Connectors need no update, since they point to the plugs and
    // not to list positions.
    OnPlugsReordered();
    return true;
}

bool qI2dShaderGraphNode::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class goes first, and the replacement is tried only for a record it did not handle.
    if (qISerializable::UpgradeClassInfo(record))
        return true;
    // The node keeps answering for its fields; the chain skips the node class the file lacks.
    return ReplaceLoadedClass(record, "qI2dGraphNode"_qs, "qI2dShaderGraphNode"_qs, false);
}

// ---------------------------------------------------------------------------------------------
// Connectors and graphs

bool qC2dGraphConnector::Serialize(qISerializer& s)
{
    // Either plug may be named here before the body of its node has been read. The connector
    // therefore checks nothing itself and leaves that to the graph's Serialize and PostLoad.
    return SerializeTypedReference(s, m_pSource, nullptr) && SerializeTypedReference(s, m_pDestination, nullptr);
}

// Connectors are not copied because they would name plugs of the other graph's nodes.
qC2dGraph::qC2dGraph(const qC2dGraph& other) : qI2dShaderGraphNode(other), m_uGraphWord(other.m_uGraphWord)
{
}

// The nodes go first. The graph's own plugs are deleted afterwards, by the base destructor.
qC2dGraph::~qC2dGraph()
{
    Clear();
}

bool qC2dGraph::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // Must come before the node part, which deletes the graph's own plugs: connectors may still
    // name those.
    if (!saving && !s.IsReleasing())
        Clear();
    // This also reads and adopts the graph's own plugs, which CollectPlugs needs below to accept
    // connectors to the interface.
    if (!qI2dShaderGraphNode::Serialize(s))
        return false;
    if ((saving || s.GetClassVersion(kTypeId).m_uMinor >= 1) && !s.SerializeUInt(m_uGraphWord, nullptr))
        return false;
    // A read that stops midway still settles what it read: nodes adopted, foreign plugs let go of.
    const bool read = SerializeVector(s, m_vpNodes) && SerializeVector(s, m_vConnectors);
    if (saving || s.IsReleasing())
        return read;
    // Starts from the result of the read, so a list that stopped midway still fails the load after
    // its nodes have been adopted.
    bool adopted = read;
    for (u32 i = 0; i < m_vpNodes.GetCount();)
    {
        qI2dGraphNode* node = m_vpNodes[i];
        // The holder test catches a node listed twice or held elsewhere. It is not enough for a
        // graph that lists itself, since an outermost graph may have no holder. Contains catches
        // that case, in which Clear would delete the graph from within itself.
        if (node && (node->_GetHolder() || Contains(node)))
        {
            s.ReportError("a graph lists a node that is held already, or a graph that contains it");
            s._ReleaseReference(node);
            m_vpNodes.RemoveAt(i);
            adopted = false;
            continue;
        }
        if (node)
        {
            // The holder records who deletes the node, and the owner graph forms the chain that
            // Contains climbs.
            node->_SetHolder(this);
            node->SetOwnerGraph(this);
        }
        ++i;
    }
    // A connector to a plug that a node outside the graph holds already is refused now; a plug
    // no body listed yet may belong to a node whose body comes later: PostLoad settles those. The
    // root's body comes after every other: a plug no node holds by then never will be, and a
    // connector does not own what it names, so it is dropped now, before a failure later in the
    // file could leave that plug to nobody.
    const std::unordered_set<const qI2dGraphPlug*> plugs = CollectPlugs(*this);
    const bool allBodiesRead = s.GetRoot() == this;
    bool joined = true;
    u32 dropped = 0;
    // Runs backwards so that RemoveAt does not shift connectors still to be visited.
    for (u32 i = m_vConnectors.GetCount(); i-- > 0;)
    {
        qC2dGraphConnector& connector = m_vConnectors[i];
        // A null end is neither foreign nor unheld, so a connector with an open end is kept.
        auto foreign = [&plugs](const qI2dGraphPlug* plug) { return plug && plug->_GetHolder() && !plugs.count(plug); };
        auto unheld = [&plugs, allBodiesRead](const qI2dGraphPlug* plug) {
            return allBodiesRead && plug && !plug->_GetHolder() && !plugs.count(plug);
        };
        // All four tests are done before any reference is released, so that none of them looks at
        // a plug that has been let go of.
        const bool foreignSource = foreign(connector.m_pSource);
        const bool foreignDestination = foreign(connector.m_pDestination);
        const bool unheldSource = unheld(connector.m_pSource);
        const bool unheldDestination = unheld(connector.m_pDestination);
        if (!foreignSource && !foreignDestination && !unheldSource && !unheldDestination)
            continue;
        // A foreign plug is let go of, so that the load frees what only this connector reached.
        if (foreignSource || unheldSource)
            s._ReleaseReference(connector.m_pSource);
        if (foreignDestination || unheldDestination)
            s._ReleaseReference(connector.m_pDestination);
        m_vConnectors.RemoveAt(i);
        // A foreign end fails the whole load, while a connector with only unheld ends is dropped,
        // counted and logged. If one end is foreign and the other unheld, the connector counts as
        // foreign.
        if (foreignSource || foreignDestination)
            joined = false;
        else
            ++dropped;
    }
    if (!joined)
        s.ReportError("a graph connector names a plug of no node of its graph");
    if (dropped)
        ReportDroppedConnectors(s, dropped);
    return adopted && joined;
}

void qC2dGraph::ReportDroppedConnectors(qISerializerPostLoad& loader, u32 dropped) const
{
    qCTString<qChar> stream;
    loader.GetStreamName(stream);
    qLogError("%s: graph \"%s\": %u connectors dropped: a connector names a plug of no node of its graph",
              stream.CStr(), m_sName.CStr(), dropped);
}


// Stricter than the check in Serialize: whether a plug has a holder no longer matters, and any
// plug outside the set costs the connector its place. The load itself does not fail, as the loss
// is only logged.
void qC2dGraph::PostLoad(qISerializerPostLoad& loader)
{
    // Every body is read now: connectors join plugs of this graph and of its own nodes only.
    const std::unordered_set<const qI2dGraphPlug*> plugs = CollectPlugs(*this);
    // Null when the loader is not a full serializer. The connectors are still removed then, but no
    // references are released.
    auto* serializer = dynamic_cast<qISerializer*>(&loader);
    u32 dropped = 0;
    for (u32 i = m_vConnectors.GetCount(); i-- > 0;)
    {
        qC2dGraphConnector& connector = m_vConnectors[i];
        const bool foreignSource = connector.m_pSource && !plugs.count(connector.m_pSource);
        const bool foreignDestination = connector.m_pDestination && !plugs.count(connector.m_pDestination);
        if (!foreignSource && !foreignDestination)
            continue;
        if (foreignSource && serializer)
            serializer->ReleaseReferenceOf(this, connector.m_pSource);
        if (foreignDestination && serializer)
            serializer->ReleaseReferenceOf(this, connector.m_pDestination);
        m_vConnectors.RemoveAt(i);
        ++dropped;
    }
    if (dropped)
        ReportDroppedConnectors(loader, dropped);
}

// Looks outwards only, not at the nodes in m_vpNodes. If graph A holds graph B, B.Contains(A) is
// true and A.Contains(B) is false. The chain of owner graphs must not form a ring, or the walk
// would not end.
bool qC2dGraph::Contains(const qI2dGraphNode* node) const
{
    // Graphs nest through their owner graphs: a node that is this graph or one around it.
    for (const qC2dGraph* graph = this; graph; graph = graph->GetOwnerGraph())
        if (graph == node)
            return true;
    return false;
}

// A nested graph is a node too, so this call descends through it into its own nodes.
void qC2dGraph::CollectDependencies(qCTVector<qCResourceRef>& list)
{
    for (qI2dGraphNode* node : m_vpNodes)
        if (node)
            node->CollectDependencies(list);
}

// The graph becomes the one that deletes node, which must not be held by another graph or list at
// that time: this is not checked here. A null node is ignored.
void qC2dGraph::AddNode(qI2dGraphNode* node, const qCTStringRef<qChar>& name)
{
    if (!node)
        return;
    m_vpNodes.Append(node);
    node->SetOwnerGraph(this);
    node->_SetHolder(this);
    if (!name.IsEmpty())
        node->SetName(name);
}

namespace
{
// Searches the node's lists instead of reading m_pOwner, a public field that can be set to
// something else. The casts only suit the element type of the lists.
bool IsPlugOf(const qI2dGraphPlug* plug, const qI2dGraphNode* node)
{
    return plug && (node->GetInputs().Contains(const_cast<qI2dGraphPlug*>(plug)) ||
                    node->GetOutputs().Contains(const_cast<qI2dGraphPlug*>(plug)));
}
} // namespace

void qC2dGraph::RemoveNode(qI2dGraphNode* node)
{
    u32 index = 0;
    if (!node || !m_vpNodes.IndexOf(node, index))
        return;
    // Connectors go while node is still alive, because IsPlugOf reads its plug lists. Afterwards
    // nothing in this graph names the plugs that die with the node.
    for (u32 i = m_vConnectors.GetCount(); i-- > 0;)
    {
        const qC2dGraphConnector& connector = m_vConnectors[i];
        if (IsPlugOf(connector.m_pSource, node) || IsPlugOf(connector.m_pDestination, node))
            m_vConnectors.RemoveAt(i);
    }
    m_vpNodes.RemoveAt(index);
    delete node;
}

// Compares addresses, not ends, so of two connectors between the same plugs only the given one
// goes. The search stops at once, since the removal changes the list under the loop.
void qC2dGraph::RemoveConnector(const qC2dGraphConnector* connector)
{
    for (u32 i = 0; i < m_vConnectors.GetCount(); ++i)
        if (&m_vConnectors[i] == connector)
        {
            m_vConnectors.RemoveAt(i);
            return;
        }
}

qC2dGraphConnector* qC2dGraph::Connect(qI2dGraphPlug* source, qI2dGraphPlug* destination)
{
    // The result points into m_vConnectors, which stores connectors by value. Do not keep it
    // across later additions or removals, which can move the elements.
    return m_vConnectors.Append(qC2dGraphConnector(source, destination));
}

qC2dGraphConnector* qC2dGraph::FindConnector(const qI2dGraphPlug* source, const qI2dGraphPlug* destination)
{
    for (qC2dGraphConnector& connector : m_vConnectors)
        if (connector.m_pSource == source && connector.m_pDestination == destination)
            return &connector;
    return nullptr;
}

// If several connectors end at one plug, the earliest in the list counts. FindSourcePlug and
// MarkDependencies rely on the same choice.
qC2dGraphConnector* qC2dGraph::FindConnectorTo(const qI2dGraphPlug* plug)
{
    for (qC2dGraphConnector& connector : m_vConnectors)
        if (connector.m_pDestination == plug)
            return &connector;
    return nullptr;
}

// Null can mean that no connector ends at plug, or that the one found has no source.
qI2dGraphPlug* qC2dGraph::FindSourcePlug(const qI2dGraphPlug* plug)
{
    qC2dGraphConnector* connector = FindConnectorTo(plug);
    return connector ? connector->m_pSource : nullptr;
}

bool qC2dGraph::IsPlugConnected(const qI2dGraphPlug* plug) const
{
    for (const qC2dGraphConnector& connector : m_vConnectors)
        if (connector.m_pSource == plug || connector.m_pDestination == plug)
            return true;
    return false;
}

// Connectors are dropped before the plugs they name are deleted with the nodes. The nodes are
// moved to a local list first, so the graph is already empty while they are destroyed. The graph's
// own plugs remain.
void qC2dGraph::Clear()
{
    m_vConnectors.Clear();
    Nodes nodes;
    nodes.TakeFrom(m_vpNodes);
    for (qI2dGraphNode* node : nodes)
        delete node;
}

// For callers that take over the nodes, which nobody deletes otherwise. The nodes still record
// this graph as owner graph and holder, so a new holder has to set both.
void qC2dGraph::ForgetContents()
{
    m_vpNodes.Clear();
    m_vConnectors.Clear();
}

// For nodes at (0, 0) and (300, 200), both 160 x 100, the extent runs to (460, 300). The box then
// starts at (-50, -50) and measures 560 x 400.
void qC2dGraph::FitToNodes()
{
    if (m_vpNodes.IsEmpty())
    {
        m_v2Position = qCVec2(100.0f, 100.0f);
        SetSize(qCVec2(250.0f, 150.0f));
        return;
    }
    f32 minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool first = true;
    for (const qI2dGraphNode* node : m_vpNodes)
    {
        const qCVec2& position = node->GetPosition();
        const qCVec2& size = node->GetSize();
        // The first node sets the limits. Starting from the zeros instead would stretch the box to
        // the canvas origin when all nodes lie to one side of it.
        if (first)
        {
            minX = position.m_fX;
            minY = position.m_fY;
            maxX = position.m_fX + size.m_fX;
            maxY = position.m_fY + size.m_fY;
            first = false;
            continue;
        }
        minX = std::min(minX, position.m_fX);
        minY = std::min(minY, position.m_fY);
        maxX = std::max(maxX, position.m_fX + size.m_fX);
        maxY = std::max(maxY, position.m_fY + size.m_fY);
    }
    // The position must be set before the size, which is measured from it and so includes the
    // margin on both sides. The size goes through the virtual SetSize, so a derived class can
    // react to it.
    m_v2Position = qCVec2(minX - 50.0f, minY - 50.0f);
    SetSize(qCVec2(maxX + 50.0f - m_v2Position.m_fX, maxY + 50.0f - m_v2Position.m_fY));
}

// The caller supplies marks with one entry per node, set to false. Nodes past its end are skipped.
// The node that owns plug is not marked unless the walk reaches it through a connector.
void qC2dGraph::MarkDependencies(const qI2dGraphPlug* plug, qCTVector<bool>& marks)
{
    // Depth first over the inputs in order, without recursion: graphs from files can be deep.
    std::vector<const qI2dGraphPlug*> pending{plug};
    while (!pending.empty())
    {
        const qI2dGraphPlug* current = pending.back();
        pending.pop_back();
        const qC2dGraphConnector* connector = FindConnectorTo(current);
        if (!connector || !connector->m_pSource)
            continue;
        qI2dGraphNode* node = connector->m_pSource->m_pOwner;
        // The value comes from the graph's own interface, so there is no inner node to mark.
        if (node == this)
            continue;
        u32 index = 0;
        // A marked node has had its inputs queued already. Stopping here avoids repeated work and
        // also ends the walk when connectors form a loop.
        if (!node || !m_vpNodes.IndexOf(node, index) || index >= marks.GetCount() || marks[index])
            continue;
        marks[index] = true;
        const Plugs& inputs = node->GetInputs();
        // Pushed in reverse because the last entry is taken first: for inputs [a, b], b is pushed,
        // then a, and a is followed first.
        for (u32 i = inputs.GetCount(); i-- > 0;)
            pending.push_back(inputs[i]);
    }
}
