/*
 * Both overloads store the owner and its class in the object's user data, then hand over a debug
 * name, which stays empty when no game object can be reached.
 */
#include "physics/PhysicOwner.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntitySettings.h"
#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GameObject.h"

void SetPhysicOwner(qIPhysicObject& object, qIEntityCpnt* component, const void* componentClass)
{
    object.SetUserData(component, componentClass);
    // Each link may be missing; the first null one ends the walk and leaves the name empty.
    const qCEntity* entity = component ? component->GetEntity() : nullptr;
    const qCEntitySettings* settings = entity ? entity->GetEntitySettings() : nullptr;
    const qCGameObject* holder = settings ? settings->GetOwnerGo() : nullptr;
    qCTString<qChar> name;
    if (holder)
        holder->GetDebugName(name);
    object.SetOwnerName(name);
}

void SetPhysicOwner(qIPhysicObject& object, qCGameObject* owner, const void* ownerClass)
{
    object.SetUserData(owner, ownerClass);
    qCTString<qChar> name;
    if (owner)
        owner->GetDebugName(name);
    object.SetOwnerName(name);
}
