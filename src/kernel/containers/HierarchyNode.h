// A node of an intrusive tree: T derives (publicly) from qCTHierarchyNode<T>, which links it among
// its siblings (a qCTNodeListNode<T> in its parent's child list) and holds its parent and its own
// children. Linking never allocates. A node that dies leaves its parent, and its children become
// top nodes.
#pragma once

#include "kernel/containers/NodeList.h"

template <class T>
class qCTHierarchyNode : public qCTNodeListNode<T>
{
public:
    using Children = qCTNodeList<T>;

    qCTHierarchyNode() = default;
    qCTHierarchyNode(const qCTHierarchyNode&) = delete;
    qCTHierarchyNode& operator=(const qCTHierarchyNode&) = delete;
    // Works on the node parts alone: T is no longer alive here.
    ~qCTHierarchyNode()
    {
        this->UnlinkSelf();
        m_pParent = nullptr;
        while (T* child = m_Children.PopFirst())
            Node(child)->m_pParent = nullptr;
    }

    T* GetParent() const { return m_pParent; }
    const Children& GetChildren() const { return m_Children; }
    u32 GetChildCount() const { return m_Children.GetCount(); }
    // Whether node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const T* node) const
    {
        for (const qCTHierarchyNode* n = this; n; n = n->m_pParent ? Node(n->m_pParent) : nullptr)
            if (n == Node(node))
                return true;
        return false;
    }

protected:
    // Appends child as the last child, taking it from its former parent first. The caller refuses
    // loops (IsSelfOrAncestor).
    void LinkChild(T* child)
    {
        qCTHierarchyNode* node = Node(child);
        if (node->m_pParent)
            Node(node->m_pParent)->UnlinkChild(child);
        m_Children.Append(child);
        node->m_pParent = Self();
    }
    // Unlinks a child of this node; it becomes a top node.
    void UnlinkChild(T* child)
    {
        Children::Unlink(child);
        Node(child)->m_pParent = nullptr;
    }

private:
    T* Self() { return static_cast<T*>(this); }
    static qCTHierarchyNode* Node(T* node) { return node; }
    static const qCTHierarchyNode* Node(const T* node) { return node; }

    T* m_pParent = nullptr;
    Children m_Children;
};
