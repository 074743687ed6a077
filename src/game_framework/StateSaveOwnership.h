// Owned vectors of stored objects: every element has exactly one owner, whatever the input says.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"
#include "meta/Serializable.h"

// Reads an owned vector of object pointers: the old elements are deleted first, and an object that
// the input names twice is kept once (the later places read null), so that every element has one
// owner.
bool SerializeOwnedObjects(qISerializer& s, qCTVector<qISerializable*>& vector);

template <class T>
bool SerializeOwnedVector(qISerializer& s, qCTVector<T*>& vector)
{
    qCTVector<qISerializable*> objects;
    if (s.IsSaving() || s.IsReleasing())
    {
        for (T* e : vector)
            objects.Append(e);
        const bool ok = SerializeOwnedObjects(s, objects);
        if (s.IsReleasing())
            for (u32 i = 0; i < vector.GetCount(); ++i)
                vector[i] = static_cast<T*>(objects[i]);
        return ok;
    }
    for (T* e : vector)
        delete e;
    vector.Clear();
    const bool ok = SerializeOwnedObjects(s, objects);
    for (qISerializable* o : objects)
    {
        T* typed = o ? dynamic_cast<T*>(o) : nullptr;
        if (o && !typed)
        {
            s.ReportError("a stored element of class %u is not of the class %u expected", o->GetTypeId(), T::kTypeId);
            s._ReleaseReference(o);
        }
        vector.Append(typed);
    }
    return ok;
}

