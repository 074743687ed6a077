/*
 * Turns a game object into the store it is, holds the one installed state protocol and tests
 * whether a path lies in a context.
 */
#include "game_framework/StateStores.h"

#include "meta/Serializable.h"

#include <cstring>

namespace
{
qIGoStateAccess*& AccessSlot()
{
    static qIGoStateAccess* s_pAccess = nullptr;
    return s_pAccess;
}

// Game objects are reflected: the object's address is that of its qIBase.
qIBase* AsBase(qCGameObject* object)
{
    return static_cast<qIBase*>(static_cast<void*>(object));
}
} // namespace

qIMonoStateStore* AsMonoStateStore(qCGameObject* object)
{
    return object ? dynamic_cast<qIMonoStateStore*>(AsBase(object)) : nullptr;
}

qIMultiStateStore* AsMultiStateStore(qCGameObject* object)
{
    return object ? dynamic_cast<qIMultiStateStore*>(AsBase(object)) : nullptr;
}

qIGoStateAccess* GetGoStateAccess()
{
    return AccessSlot();
}

void SetGoStateAccess(qIGoStateAccess* access)
{
    AccessSlot() = access;
}

bool PathLiesInContext(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& context)
{
    const u32 length = context.GetLength();
    if (length == 0)
        return true;
    // With context "LevelA", "LevelA:Door" matches but "LevelAB:Door" does not, as its character
    // at index 6 is B. The length test keeps both reads inside the path.
    return path.GetLength() > length && std::memcmp(path.GetData(), context.GetData(), length) == 0 &&
           path.GetData()[length] == ':';
}
