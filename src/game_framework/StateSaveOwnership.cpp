/*
 * Loads owned objects so that a second claim on one is refused. While saving or releasing, the
 * calls go straight to the serializer; while reading, objects that are repeated, held elsewhere or
 * of the wrong kind are handed back to it and read as null.
 */
#include "game_framework/StateSaveOwnership.h"

#include "meta/MetaClass.h"

namespace
{
// Takes object for holder; false (reported, reference handed back) when another holder has it.
bool Adopt(qISerializer& s, qISerializable* object, const void* holder)
{
    // Only classes derived from qCOwnedOnce record a holder; other objects are accepted without
    // the check.
    auto* owned = dynamic_cast<qCOwnedOnce*>(object);
    if (!owned)
        return true;
    if (owned->_GetOwningHolder() && owned->_GetOwningHolder() != holder)
    {
        s.ReportError("an object of class %u is owned by two holders: the second one is dropped",
                      object->GetTypeId());
        s._ReleaseReference(object);
        return false;
    }
    owned->_SetOwningHolder(holder);
    return true;
}
} // namespace

bool SerializeOwnedObjects(qISerializer& s, qCTVector<qISerializable*>& vector, const void* holder)
{
    if (s.IsSaving() || s.IsReleasing())
        return SerializeVector(s, vector);
    const bool ok = SerializeVector(s, vector);
    holder = holder ? holder : &vector;
    for (u32 i = 0; i < vector.GetCount(); ++i)
    {
        // For A, B, A the third place matches the first and becomes null, so the vector keeps its
        // length.
        for (u32 j = 0; vector[i] && j < i; ++j)
            if (vector[j] == vector[i])
            {
                s._ReleaseReference(vector[i]);
                vector[i] = nullptr;
            }
        if (vector[i] && !Adopt(s, vector[i], holder))
            vector[i] = nullptr;
    }
    return ok;
}

bool SerializeOwnedObject(qISerializer& s, qISerializable*& object, const qIMetaClass* kind, const void* holder,
                          const char* label)
{
    if (s.IsSaving() || s.IsReleasing())
        return s.SerializeReference(&object, label);
    // The old object goes first, so the pointer is null whenever the read yields nothing or a
    // refused object.
    delete object;
    object = nullptr;
    qISerializable* read = nullptr;
    const bool ok = s.SerializeReference(&read, label);
    if (!read)
        return ok;
    const qIMetaClass* meta = read->GetMetaClass();
    if (kind && (!meta || !meta->IsKindOf(kind)))
    {
        s.ReportError("a stored object of class %u is not a kind of %s", read->GetTypeId(), kind->GetName().GetData());
        s._ReleaseReference(read);
        return ok;
    }
    if (Adopt(s, read, holder))
        object = read;
    return ok;
}
