/*
 * Links descriptions into an owning tree and spreads the tree's owner pointer over each subtree
 * that is inserted.
 */
#include "ui/2dElementDesc.h"

qC2dElementDesc::~qC2dElementDesc()
{
    for (qC2dElementDesc* child : m_vpChildren)
        delete child;
}

bool qC2dElementDesc::InsertChild(u32 index, qC2dElementDesc* child)
{
    // After a refusal nothing has changed and the child is still the caller's to delete.
    if (!child || child->m_pParent || child == this)
        return false;
    // A description cannot hold one of its ancestors.
    for (const qC2dElementDesc* up = m_pParent; up; up = up->m_pParent)
        if (up == child)
            return false;
    const u32 at = index < m_vpChildren.GetCount() ? index : m_vpChildren.GetCount();
    *m_vpChildren.InsertAt(at) = child;
    child->m_pParent = this;
    SetDescOwner(child, m_pOwner);
    return true;
}

void SetDescOwner(qC2dElementDesc* desc, void* owner)
{
    if (!desc)
        return;
    // Iterative, so that no depth of tree can run the stack out.
    qCTVector<qC2dElementDesc*> pending;
    pending.Append(desc);
    while (!pending.IsEmpty())
    {
        qC2dElementDesc* d = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        d->m_pOwner = owner;
        // Pushed from last to first, because the list is popped from its end: the first child is
        // then visited next, before its siblings.
        for (u32 i = d->m_vpChildren.GetCount(); i-- > 0;)
            pending.Append(d->m_vpChildren[i]);
    }
}
