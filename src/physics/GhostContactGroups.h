// Ghost contacts as the collision volumes hand them to detectors and attacks: grouped by touching
// object, or filtered by the touching object's collision group.
#pragma once

#include "entity/gameplay/CollisionAttack.h"
#include "physics/BulletGhosts.h"

#include <initializer_list>
#include <vector>

// One group per touching object, in order of first appearance; the points keep their order.
void GroupGhostContacts(const qCTVector<qSGhostContact>& contacts, std::vector<qSCollisionContactGroup>& out);

// The records whose touching object's group shares a bit with at least one of the masks.
void SelectGhostContactsInGroups(const qCTVector<qSGhostContact>& contacts, std::initializer_list<u64> masks,
                                 std::vector<qSGhostContact>& out);
