// Owned objects of stored data: every object has exactly one owner, whatever the input says.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"
#include "meta/Serializable.h"

// An object that one holder owns. A load records the holder as it hands the object out, so that
// input naming the object under a second holder is refused there instead of being destroyed twice.
// Holders that name themselves refuse every object held elsewhere; holders that do not (the vector
// stands for them) keep their own checks and refuse only objects that a named holder has.
class qCOwnedOnce
{
public:
    const void* _GetOwningHolder() const { return m_pOwningHolder; }
    bool _IsHolderNamed() const { return m_bHolderNamed; }
    void _SetOwningHolder(const void* holder, bool named = true)
    {
        m_pOwningHolder = holder;
        m_bHolderNamed = holder && named;
    }

private:
    const void* m_pOwningHolder = nullptr; // not owned
    bool m_bHolderNamed = false;
};

// Reads an owned vector of object pointers: the old elements are deleted first, and an object that
// the input names twice, or that another holder owns already (see qCOwnedOnce), is kept once (the
// later places read null), so that every element has one owner. holder names the owner.
bool SerializeOwnedObjects(qISerializer& s, qCTVector<qISerializable*>& vector, const void* holder = nullptr);

// One owned object pointer of kind (any class when null): the old object is deleted before reading;
// an object of another kind or held elsewhere reads as null (reported).
bool SerializeOwnedObject(qISerializer& s, qISerializable*& object, const qIMetaClass* kind, const void* holder,
                          const char* label);

// Deletes the owned elements and empties the vector.
template <class T>
void DeleteOwned(qCTVector<T*>& vector)
{
    for (T* e : vector)
        delete e;
    vector.Clear();
}

template <class T>
bool SerializeOwnedVector(qISerializer& s, qCTVector<T*>& vector, const void* holder = nullptr)
{
    qCTVector<qISerializable*> objects;
    if (s.IsSaving() || s.IsReleasing())
    {
        for (T* e : vector)
            objects.Append(e);
        const bool ok = SerializeOwnedObjects(s, objects, holder);
        if (s.IsReleasing())
            for (u32 i = 0; i < vector.GetCount(); ++i)
                vector[i] = static_cast<T*>(objects[i]);
        return ok;
    }
    DeleteOwned(vector);
    const bool ok = SerializeOwnedObjects(s, objects, holder);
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
