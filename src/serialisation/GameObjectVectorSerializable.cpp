/*
 * Serializes the object list and, after reading, clears entries that point back at the list itself
 * and fails.
 */
#include "serialisation/GameObjectVectorSerializable.h"

#include "kernel/serialize/Serializer.h"

Q_META_CLASS_REGISTER(qCGameObjectVectorSerializable, qISerializable, MetaClassOption_None, nullptr)

bool qCGameObjectVectorSerializable::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !SerializeVector(s, m_vObjects))
        return false;
    if (s.IsSaving() || s.IsReleasing())
        return true;
    bool holdsItself = false;
    for (qISerializable*& object : m_vObjects)
        if (object == this)
        {
            // The reference is given back while the slot still holds the object. The loop goes on,
            // so repeated entries are cleared too.
            s._ReleaseReference(object);
            object = nullptr;
            holdsItself = true;
        }
    if (holdsItself)
        s.ReportError("an object vector that lists itself");
    return !holdsItself;
}
