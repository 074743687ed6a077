// An intrusive red-black tree with one sentinel, and a tree of reference-counted payloads keyed by
// a 64-bit hash built on it.
//
// The tree is its header node: a node with the nil flag set whose left link is the leftmost node,
// right link the rightmost node and parent link the root. The header also stands for every absent
// child and is the parent of the root; an empty tree's three links point at the header itself.
// The tree has no lock and owns no node: callers allocate nodes, link them with InsertFixup after
// finding the place, and free them after Erase.
#pragma once

#include "platform/Types.h"

struct qSRbNode
{
    u8 m_bNil = 0;
    u8 m_uColor = 0; // qCRbTree::kRed or qCRbTree::kBlack
    qSRbNode* m_pLeft = nullptr;
    qSRbNode* m_pRight = nullptr;
    qSRbNode* m_pParent = nullptr;
};

class qCRbTree
{
public:
    static constexpr u8 kRed = 0;
    static constexpr u8 kBlack = 1;

    qCRbTree();
    // The header links to itself: a tree cannot be copied or moved.
    qCRbTree(const qCRbTree&) = delete;
    qCRbTree& operator=(const qCRbTree&) = delete;

    qSRbNode* GetHeader() { return &m_Header; }
    const qSRbNode* GetHeader() const { return &m_Header; }
    // Each is the header when the tree is empty.
    qSRbNode* GetRoot() const { return m_Header.m_pParent; }
    qSRbNode* GetLeftmost() const { return m_Header.m_pLeft; }
    qSRbNode* GetRightmost() const { return m_Header.m_pRight; }
    bool IsEmpty() const { return m_Header.m_pParent == &m_Header; }
    u32 GetCount() const { return CountNodes(m_Header.m_pParent); }

    // Links a new node as a red leaf under parent (the left or right child, which must be
    // absent), or as the root when the tree is empty (parent is then the header), and rebalances.
    void InsertFixup(qSRbNode* node, qSRbNode* parent, bool asLeft);
    // Unlinks a node of this tree, rebalances and clears the node's links.
    void Erase(qSRbNode* node);

    // In-order neighbours; null past either end.
    qSRbNode* Next(const qSRbNode* node) const;
    qSRbNode* Prev(const qSRbNode* node) const;

    void RotateLeft(qSRbNode* node);
    void RotateRight(qSRbNode* node);

    // Nodes of the subtree under node (0 for the sentinel).
    static u32 CountNodes(const qSRbNode* node);

private:
    qSRbNode m_Header;

    static qSRbNode* Min(qSRbNode* node);
    static qSRbNode* Max(qSRbNode* node);
    void EraseFixup(qSRbNode* x, qSRbNode* xParent);
};

// A node of a counted-key tree. The payload is copied into the same block behind the node
// (m_bInternal set; count + 1 elements, the last one zero) or stays the caller's (m_bInternal
// clear).
struct qSKeyNode : qSRbNode
{
    u64 m_uKey = 0;
    u32 m_uRefCount = 0;
    u32 m_uCount = 0;         // elements in the payload
    u8 m_bInternal = 0;
    u64 m_uAllocSize = 0;     // bytes of the node's block
    void* m_pData = nullptr;
};

// The node holding key; null when none does.
qSKeyNode* FindKeyNode(const qCRbTree& tree, u64 key);
// Finds the node of key or creates it with the payload (copied unless keepExternal; a null data
// copies zeros), then adds one reference.
qSKeyNode* FindOrCreateKeyNode(qCRbTree& tree, u64 key, const void* data, u32 count, u32 elementSize,
                               bool keepExternal);
void AddKeyNodeRef(qSKeyNode* node);
// Drops one reference; the release that brings the count to 0 takes the node out of the tree and
// frees it (returns true then). A node whose count is already 0 is left alone.
bool ReleaseKeyNode(qCRbTree& tree, qSKeyNode* node);
// Frees every node of a counted-key tree whatever its count.
void FreeKeyNodes(qCRbTree& tree);
