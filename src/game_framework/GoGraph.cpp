/*
 * Links graph nodes to game objects: it converts object pointers to and from stored references,
 * and finds or removes the node that stands for an object.
 */
#include "game_framework/GoGraph.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
constexpr u32 kGameObjectTypeId = 0x00001792u;
} // namespace

qISerializable* AsSerializableGo(qCGameObject* object)
{
    // The step through void* applies no offset, so it holds only while the qIBase part lies at the
    // object's own address.
    return object ? static_cast<qISerializable*>(static_cast<qIBase*>(static_cast<void*>(object))) : nullptr;
}

bool SerializeGameObjectReference(qISerializer& s, qCGameObject*& pointer, const char* label)
{
    qISerializable* object = AsSerializableGo(pointer);
    if (!s.SerializeReference(&object, label))
        return false;
    // Saving changes nothing in pointer, so the type check below is for loaded objects.
    if (s.IsSaving())
        return true;
    if (object)
    {
        const qIMetaClass* gameObjectClass = FindMetaClassById(kGameObjectTypeId, false);
        const qIMetaClass* found = object->GetMetaClass();
        if (!gameObjectClass || !found || !found->IsKindOf(gameObjectClass))
        {
            // On refusal pointer keeps its earlier value; it is assigned only after the check has
            // passed.
            SerializerDetail::RefuseReference(s, object, kGameObjectTypeId);
            return false;
        }
    }
    pointer = object ? static_cast<qCGameObject*>(static_cast<void*>(static_cast<qIBase*>(object))) : nullptr;
    return true;
}

Q_META_CLASS_REGISTER(qCGoGraphNodeObject, qI2dGraphNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCGoGraph, qC2dGraph, MetaClassOption_None, nullptr)

bool qCGoGraphNodeObject::Serialize(qISerializer& s)
{
    return qI2dGraphNode::Serialize(s) && SerializeGameObjectReference(s, m_pObject, nullptr);
}

qCGoGraph::qCGoGraph()
{
    SetName("GoGraph"_qs);
}

qCGoGraphNodeObject* qCGoGraph::FindNodeOfObject(const qCGameObject* object) const
{
    // Nodes of other kinds are skipped. A null object matches the first object node that has none.
    for (qI2dGraphNode* node : m_vpNodes)
        if (auto* objectNode = dynamic_cast<qCGoGraphNodeObject*>(node); objectNode && objectNode->GetObject() == object)
            return objectNode;
    return nullptr;
}

void qCGoGraph::RemoveNodeOfObject(const qCGameObject* object)
{
    if (qCGoGraphNodeObject* node = FindNodeOfObject(object))
        RemoveNode(node);
}
