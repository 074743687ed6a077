#include "game_framework/GameSceneObject.h"

#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"

namespace
{
constexpr u32 kGameObjectTypeId = 0x00001792u;
} // namespace

qIMetaType* qSTMetaTypeOf<qCGameObject, void>::Get()
{
    return FindMetaClassById(kGameObjectTypeId, false);
}

// A reflected object begins with its qIBase, at the address of the object and of each class of
// its primary chain, qCGameObject among them.
qCGameObject* AsGameObject(qIGameSceneObject* object)
{
    qIBase* base = dynamic_cast<qIBase*>(object);
    return static_cast<qCGameObject*>(static_cast<void*>(base));
}

qIGameSceneObject* AsSceneObject(qCGameObject* object)
{
    return dynamic_cast<qIGameSceneObject*>(static_cast<qIBase*>(static_cast<void*>(object)));
}
