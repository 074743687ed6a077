#include "game_framework/StateSaveOwnership.h"

bool SerializeOwnedObjects(qISerializer& s, qCTVector<qISerializable*>& vector)
{
    if (s.IsSaving() || s.IsReleasing())
        return SerializeVector(s, vector);
    const bool ok = SerializeVector(s, vector);
    for (u32 i = 0; i < vector.GetCount(); ++i)
        for (u32 j = 0; vector[i] && j < i; ++j)
            if (vector[j] == vector[i])
            {
                s._ReleaseReference(vector[i]);
                vector[i] = nullptr;
            }
    return ok;
}
