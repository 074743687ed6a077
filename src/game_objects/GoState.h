// Object states: the small objects that describe what a game object has worth saving or switching
// (a door open, a lever pulled), and the buffer that holds one state per object of a group.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/ClassRegistration.h"
#include "game_framework/StateSaveOwnership.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCGameObject;

// The base of every object state; a concrete state adds its fields and serialises them. A state
// has one holder (a buffer or a save item).
class qIGoState : public qISerializable, public qCOwnedOnce
{
    Q_META_CLASS(qIGoState, 0x06AD6A40u)

public:
    static void _RegisterMembers(qIMetaClass* meta);
};

// One state per object of a group, in the group's order; an element may be null.
class qCGoStateBuffer : public qISerializable
{
    Q_META_CLASS(qCGoStateBuffer, 0x06AD6CF1u)

public:
    qCGoStateBuffer() = default;
    qCGoStateBuffer(const qCGoStateBuffer&) = delete;
    qCGoStateBuffer& operator=(const qCGoStateBuffer&) = delete;
    ~qCGoStateBuffer() override { Clear(); }

    bool Serialize(qISerializer& s) override;
    void Clear();

    // One element per object: a new state of the object's save-state class (an old one of that
    // class kept as it is), null for an object without one. Nothing is filled.
    void Prepare(const qCTVector<qCGameObject*>& objects);
    // Fills the states of the objects at their positions.
    void StoreFrom(const qCTVector<qCGameObject*>& objects);
    // Applies every present state to the object at its position.
    void ApplyTo(const qCTVector<qCGameObject*>& objects) const;

    qCTVector<qIGoState*> m_vpGoStates;

    static void _RegisterMembers(qIMetaClass* meta);
};

// The shared rule of filling one state: void save class: nothing (false); else the state is made or
// replaced to match the class, then filled. state is the holder's slot.
bool FillObjectState(qCGameObject& object, qIGoState*& state);
