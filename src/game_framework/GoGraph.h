// The game-object graph of a level: a node graph whose nodes stand for objects of the level, so
// that tools can show and edit the relations between objects as a diagram. The level creates it
// and removes a node when the object it stands for goes away.
#pragma once

#include "render/2dGraph.h"

class qCGameObject;

// A game object as the stored object it is (reflected objects begin with their qIBase); null for
// null.
qISerializable* AsSerializableGo(qCGameObject* object);
// A game-object pointer as an object reference; reading refuses (and hands back) an object that is
// no game object.
bool SerializeGameObjectReference(qISerializer& s, qCGameObject*& pointer, const char* label);

class qCGoGraphNodeObject : public qI2dGraphNode
{
    Q_META_CLASS(qCGoGraphNodeObject, 0x00001693u)

public:
    qCGoGraphNodeObject() = default;
    qCGoGraphNodeObject(const qCGoGraphNodeObject& other) = default;

    // The node part, then the object as a reference.
    bool Serialize(qISerializer& s) override;

    qCGameObject* GetObject() const { return m_pObject; }
    void SetObject(qCGameObject* object) { m_pObject = object; }

private:
    // Not owned.
    qCGameObject* m_pObject = nullptr;
};

class qCGoGraph : public qC2dGraph
{
    Q_META_CLASS(qCGoGraph, 0x00001692u)

public:
    // Named "GoGraph".
    qCGoGraph();
    // The generic copy; the name is the source's.
    qCGoGraph(const qCGoGraph& other) = default;

    // The first node, in node order, standing for object; null when none.
    qCGoGraphNodeObject* FindNodeOfObject(const qCGameObject* object) const;
    // Removes that node (its connectors go with it); nothing when none.
    void RemoveNodeOfObject(const qCGameObject* object);
};
