// What the maths code calls of a spatial partition: the traverser that visits the elements near a
// box or a point, and the agent that represents one element. The partitions implement them.
#pragma once

#include "platform/Types.h"
#include "maths/Box.h"
#include "maths/Rect.h"
#include "maths/Vector.h"

// A callback bound to its object: called with the object, the caller's context word and one
// element (the leaf's payload).
struct qSPartitionDelegate
{
    void* m_pObject = nullptr;
    void (*m_pfnCall)(void* object, uintptr_t context, void* element) = nullptr;

    void operator()(uintptr_t context, void* element) const { m_pfnCall(m_pObject, context, element); }
    void Clear()
    {
        m_pObject = nullptr;
        m_pfnCall = nullptr;
    }
};

class qIPartitioningTraverser
{
public:
    virtual ~qIPartitioningTraverser() = default;
    // Calls the delegate with every element whose region overlaps the box; the traverser's result.
    virtual u32 VisitBox(uintptr_t context, const qSPartitionDelegate& delegate, const qCBox3& box) = 0;
    // The same for the sphere of radius around point.
    virtual u32 VisitRadius(uintptr_t context, const qSPartitionDelegate& delegate, const qCVec3& point,
                            f32 radius) = 0;
};

class qIPartitioningAgent
{
public:
    virtual ~qIPartitioningAgent() = default;
    // The element's bounds changed (x and y of the box are world x and z).
    virtual void UpdateBounds(const qCBox2& bounds) = 0;
};
