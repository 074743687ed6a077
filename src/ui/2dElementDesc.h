// The description tree of 2D interface elements: each description owns its children and knows its
// parent and the owner of the whole tree (the object that holds the tree). This is the tree's
// skeleton; the element fields come with the elements.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qC2dElementDesc
{
public:
    qC2dElementDesc() = default;
    qC2dElementDesc(const qC2dElementDesc&) = delete;
    qC2dElementDesc& operator=(const qC2dElementDesc&) = delete;
    virtual ~qC2dElementDesc();

    // Takes child (null and a child that already has a parent are refused): this becomes its
    // parent and gives it, and all below it, its owner. index past the end appends.
    bool InsertChild(u32 index, qC2dElementDesc* child);
    bool AppendChild(qC2dElementDesc* child) { return InsertChild(m_vpChildren.GetCount(), child); }

    const qCTVector<qC2dElementDesc*>& GetChildren() const { return m_vpChildren; }
    qC2dElementDesc* GetParent() const { return m_pParent; }
    void* GetOwner() const { return m_pOwner; }

private:
    friend void SetDescOwner(qC2dElementDesc* desc, void* owner);

    qCTVector<qC2dElementDesc*> m_vpChildren;
    qC2dElementDesc* m_pParent = nullptr;
    void* m_pOwner = nullptr;
};

// Gives desc and every description below it the owner, depth first in child order.
void SetDescOwner(qC2dElementDesc* desc, void* owner);
