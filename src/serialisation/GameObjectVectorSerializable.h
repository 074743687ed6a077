// The root object of "Object Vector" texts: a list of objects stored as object references, so that
// every object it names is written once into the text's object table and made again on reading.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"

class qCGameObjectVectorSerializable : public qISerializable
{
    // No published id exists for this class; 0x110D8888 sits beside the game-object pointer
    // list's 0x110D8887 and is taken by no other class.
    Q_META_CLASS(qCGameObjectVectorSerializable, 0x110D8888u)

public:
    // Reads or writes the list as a vector of object references. A list that names itself is
    // refused: it would hand its own address out as one of the objects it lists.
    bool Serialize(qISerializer& s) override;

    // Not owned: destroying the list frees its storage, not the objects.
    qCTVector<qISerializable*> m_vObjects;
};
