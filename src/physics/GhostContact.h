// What ghost objects report of what touches them; free of the physics library so that gameplay
// code and tools can hold contacts.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "maths/Vector.h"

class qIMetaClass;

// One penetrating contact point between a ghost and another object.
struct qSGhostContact
{
    qIPhysicObject* m_pOther = nullptr;
    void* m_apOtherUser[2] = {nullptr, nullptr}; // the other object's user words (owner, its class)
    qCVec3 m_v3Point;                            // on the ghost, world space
    qCVec3 m_v3Normal;                           // from the ghost towards the other object
    qCVec3 m_v3Offset;                           // from the point on the ghost to the point on the other
    u32 m_uPad = 0;
    u64 m_uGroup = 0; // the other object's collision group bits
};

// The contacts of one owner, in the order they were found.
struct qSGhostContactGroup
{
    qCTVector<qSGhostContact> m_vContacts;
    void* m_pOwner = nullptr;
    const qIMetaClass* m_pOwnerClass = nullptr;

    // Means of the contacts, not normalised; zero for an empty group.
    qCVec3 GetAverageNormal() const;
    qCVec3 GetAveragePoint() const;
};
