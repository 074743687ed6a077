// Ties a physics object to the component or game object that made it: the back references that
// queries hand out, and the owner's name for a world that outlives the object.
#pragma once

class qIPhysicObject;
class qIEntityCpnt;
class qCGameObject;

// A component is named by the game object that holds its entity's settings.
void SetPhysicOwner(qIPhysicObject& object, qIEntityCpnt* component, const void* componentClass);
void SetPhysicOwner(qIPhysicObject& object, qCGameObject* owner, const void* ownerClass);
