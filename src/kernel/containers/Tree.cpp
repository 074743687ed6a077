/*
 * Keeps a balanced search tree over nodes that callers allocate, and builds a reference-counted
 * store of keyed payloads on it. The tree code compares no keys: a lookup walks down from the root
 * and hands the parent and side it ended at to InsertFixup, which links, recolours and rotates.
 * Erase unlinks a node and calls EraseFixup when a black one was lost. One header node ends every
 * walk and tracks root, leftmost and rightmost, so each step that writes links must keep those
 * three right. The store frees a node only after Erase.
 */
#include "kernel/containers/Tree.h"

#include "kernel/memory/MemoryManager.h"

#include <cstring>
#include <new>
#include <utility>

qCRbTree::qCRbTree()
{
    // A node starts out red and not nil, so both are set here. The fixups read the colour of
    // absent children and of the root's parent and rely on it being black.
    m_Header.m_bNil = 1;
    m_Header.m_uColor = kBlack;
    m_Header.m_pLeft = &m_Header;
    m_Header.m_pRight = &m_Header;
    m_Header.m_pParent = &m_Header;
}

qSRbNode* qCRbTree::Min(qSRbNode* node)
{
    while (!node->m_pLeft->m_bNil)
        node = node->m_pLeft;
    return node;
}

qSRbNode* qCRbTree::Max(qSRbNode* node)
{
    while (!node->m_pRight->m_bNil)
        node = node->m_pRight;
    return node;
}

void qCRbTree::RotateLeft(qSRbNode* x)
{
    qSRbNode* y = x->m_pRight;
    x->m_pRight = y->m_pLeft;
    // An absent child is the shared header, whose parent link is the root; writing it here would
    // lose the root.
    if (!y->m_pLeft->m_bNil)
        y->m_pLeft->m_pParent = x;
    y->m_pParent = x->m_pParent;
    // The root is tested first because its parent is the header, whose left and right links mean
    // leftmost and rightmost, not children. A rotation keeps the in-order sequence, so those two
    // stay valid.
    if (x == m_Header.m_pParent)
        m_Header.m_pParent = y;
    else if (x == x->m_pParent->m_pLeft)
        x->m_pParent->m_pLeft = y;
    else
        x->m_pParent->m_pRight = y;
    y->m_pLeft = x;
    x->m_pParent = y;
}

void qCRbTree::RotateRight(qSRbNode* x)
{
    qSRbNode* y = x->m_pLeft;
    x->m_pLeft = y->m_pRight;
    if (!y->m_pRight->m_bNil)
        y->m_pRight->m_pParent = x;
    y->m_pParent = x->m_pParent;
    if (x == m_Header.m_pParent)
        m_Header.m_pParent = y;
    else if (x == x->m_pParent->m_pRight)
        x->m_pParent->m_pRight = y;
    else
        x->m_pParent->m_pLeft = y;
    y->m_pRight = x;
    x->m_pParent = y;
}

void qCRbTree::InsertFixup(qSRbNode* node, qSRbNode* parent, bool asLeft)
{
    node->m_bNil = 0;
    node->m_uColor = kRed;
    node->m_pLeft = &m_Header;
    node->m_pRight = &m_Header;
    node->m_pParent = parent;
    if (parent == &m_Header)
    {
        m_Header.m_pParent = node;
        m_Header.m_pLeft = node;
        m_Header.m_pRight = node;
    }
    else if (asLeft)
    {
        parent->m_pLeft = node;
        // Only a left child of the old leftmost node can come before it in order, so one
        // comparison keeps the link current.
        if (parent == m_Header.m_pLeft)
            m_Header.m_pLeft = node;
    }
    else
    {
        parent->m_pRight = node;
        if (parent == m_Header.m_pRight)
            m_Header.m_pRight = node;
    }

    // The header is black, so the loop stops below the root.
    qSRbNode* x = node;
    while (x->m_pParent->m_uColor == kRed)
    {
        qSRbNode* p = x->m_pParent;
        // A red parent is never the root, which is black between calls, so the grandparent is a
        // real node.
        qSRbNode* g = p->m_pParent;
        if (p == g->m_pLeft)
        {
            qSRbNode* uncle = g->m_pRight;
            // Red uncle: blackening both children and reddening the grandparent leaves the black
            // count of every path unchanged, and any red pair is now two levels higher. An absent
            // uncle is the black header and takes the rotation path.
            if (uncle->m_uColor == kRed)
            {
                p->m_uColor = kBlack;
                uncle->m_uColor = kBlack;
                g->m_uColor = kRed;
                x = g;
                continue;
            }
            // An inner grandchild is first turned into an outer one. Inserting 30, 10, 20: 20 is
            // the right child of 10, so rotating at 10 gives 30-20-10, then rotating at 30 leaves
            // 20 black above red 10 and 30.
            if (x == p->m_pRight)
            {
                x = p;
                RotateLeft(x);
            }
            x->m_pParent->m_uColor = kBlack;
            x->m_pParent->m_pParent->m_uColor = kRed;
            RotateRight(x->m_pParent->m_pParent);
        }
        else
        {
            qSRbNode* uncle = g->m_pLeft;
            if (uncle->m_uColor == kRed)
            {
                p->m_uColor = kBlack;
                uncle->m_uColor = kBlack;
                g->m_uColor = kRed;
                x = g;
                continue;
            }
            if (x == p->m_pLeft)
            {
                x = p;
                RotateRight(x);
            }
            x->m_pParent->m_uColor = kBlack;
            x->m_pParent->m_pParent->m_uColor = kRed;
            RotateLeft(x->m_pParent->m_pParent);
        }
    }
    // Recolouring may have reached the root and made it red; blackening it adds one black to every
    // path alike.
    m_Header.m_pParent->m_uColor = kBlack;
}

void qCRbTree::Erase(qSRbNode* z)
{
    // x takes the place of the spliced node; it can be the sentinel, whose parent link is the
    // root, so its real parent travels beside it.
    qSRbNode* y = z;
    qSRbNode* x;
    qSRbNode* xParent;
    if (z->m_pLeft->m_bNil)
        x = z->m_pRight;
    else if (z->m_pRight->m_bNil)
        x = z->m_pLeft;
    else
    {
        // The successor is the minimum of the right subtree, so it has no left child and at most a
        // right one to hand over.
        y = Min(z->m_pRight);
        x = y->m_pRight;
    }

    if (y == z)
    {
        xParent = z->m_pParent;
        if (!x->m_bNil)
            x->m_pParent = xParent;
        if (m_Header.m_pParent == z)
            m_Header.m_pParent = x;
        else if (xParent->m_pLeft == z)
            xParent->m_pLeft = x;
        else
            xParent->m_pRight = x;
        // The leftmost node has no left child, so what follows it is the minimum of its right
        // subtree, or else its parent. For the last node that parent is the header, which restores
        // the empty state.
        if (m_Header.m_pLeft == z)
            m_Header.m_pLeft = x->m_bNil ? xParent : Min(x);
        if (m_Header.m_pRight == z)
            m_Header.m_pRight = x->m_bNil ? xParent : Max(x);
    }
    else
    {
        // Two children: the in-order successor y takes z's place.
        z->m_pLeft->m_pParent = y;
        // Nodes are relinked rather than their contents swapped, so pointers to the successor stay
        // valid and the node removed is exactly the one the caller passed.
        y->m_pLeft = z->m_pLeft;
        if (y == z->m_pRight)
            xParent = y;
        else
        {
            xParent = y->m_pParent;
            if (!x->m_bNil)
                x->m_pParent = xParent;
            xParent->m_pLeft = x;
            y->m_pRight = z->m_pRight;
            z->m_pRight->m_pParent = y;
        }
        if (m_Header.m_pParent == z)
            m_Header.m_pParent = y;
        else if (z->m_pParent->m_pLeft == z)
            z->m_pParent->m_pLeft = y;
        else
            z->m_pParent->m_pRight = y;
        y->m_pParent = z->m_pParent;
        // z now carries the colour that left the tree.
        std::swap(y->m_uColor, z->m_uColor);
    }

    // Losing a red node changes no path's black count, so only a black one needs repair.
    if (z->m_uColor == kBlack)
        EraseFixup(x, xParent);

    z->m_pLeft = nullptr;
    z->m_pRight = nullptr;
    z->m_pParent = nullptr;
}

// Paths through x are one black short. The sibling w is therefore always a real node, which makes
// its child links readable and lets x be told apart by side even when it is the header.
void qCRbTree::EraseFixup(qSRbNode* x, qSRbNode* xParent)
{
    while (x != m_Header.m_pParent && x->m_uColor == kBlack)
    {
        if (x == xParent->m_pLeft)
        {
            qSRbNode* w = xParent->m_pRight;
            // A red sibling is rotated above the parent, so that the cases below start from a
            // black one.
            if (w->m_uColor == kRed)
            {
                w->m_uColor = kBlack;
                xParent->m_uColor = kRed;
                RotateLeft(xParent);
                w = xParent->m_pRight;
            }
            // Reddening the sibling makes both sides equally short, so the shortage moves up to
            // the parent. If the parent is red the loop ends, and the final blackening makes up
            // for it.
            if (w->m_pLeft->m_uColor == kBlack && w->m_pRight->m_uColor == kBlack)
            {
                w->m_uColor = kRed;
                x = xParent;
                xParent = x->m_pParent;
                continue;
            }
            // Here the inner child is the red one; this rotation moves the red to the outer side,
            // where the last step needs it.
            if (w->m_pRight->m_uColor == kBlack)
            {
                w->m_pLeft->m_uColor = kBlack;
                w->m_uColor = kRed;
                RotateRight(w);
                w = xParent->m_pRight;
            }
            // The sibling takes over the parent's place and colour, and the blackened parent
            // supplies the missing black on x's side. Nothing above changes, so the loop can stop.
            w->m_uColor = xParent->m_uColor;
            xParent->m_uColor = kBlack;
            w->m_pRight->m_uColor = kBlack;
            RotateLeft(xParent);
            break;
        }
        else
        {
            qSRbNode* w = xParent->m_pLeft;
            if (w->m_uColor == kRed)
            {
                w->m_uColor = kBlack;
                xParent->m_uColor = kRed;
                RotateRight(xParent);
                w = xParent->m_pLeft;
            }
            if (w->m_pRight->m_uColor == kBlack && w->m_pLeft->m_uColor == kBlack)
            {
                w->m_uColor = kRed;
                x = xParent;
                xParent = x->m_pParent;
                continue;
            }
            if (w->m_pLeft->m_uColor == kBlack)
            {
                w->m_pRight->m_uColor = kBlack;
                w->m_uColor = kRed;
                RotateLeft(w);
                w = xParent->m_pLeft;
            }
            w->m_uColor = xParent->m_uColor;
            xParent->m_uColor = kBlack;
            w->m_pLeft->m_uColor = kBlack;
            RotateRight(xParent);
            break;
        }
    }
    x->m_uColor = kBlack;
}

qSRbNode* qCRbTree::Next(const qSRbNode* node) const
{
    // The node must still be linked, since Erase nulls its links: a walk that erases has to fetch
    // the neighbour first.
    if (!node || node->m_bNil)
        return nullptr;
    if (!node->m_pRight->m_bNil)
        return Min(node->m_pRight);
    qSRbNode* p = node->m_pParent;
    // The nil test must come first: the header's right link is the rightmost node, so the
    // comparison alone would also hold at the root of a tree without larger keys.
    while (!p->m_bNil && node == p->m_pRight)
    {
        node = p;
        p = p->m_pParent;
    }
    return p->m_bNil ? nullptr : p;
}

qSRbNode* qCRbTree::Prev(const qSRbNode* node) const
{
    if (!node || node->m_bNil)
        return nullptr;
    if (!node->m_pLeft->m_bNil)
        return Max(node->m_pLeft);
    qSRbNode* p = node->m_pParent;
    while (!p->m_bNil && node == p->m_pLeft)
    {
        node = p;
        p = p->m_pParent;
    }
    return p->m_bNil ? nullptr : p;
}

u32 qCRbTree::CountNodes(const qSRbNode* node)
{
    if (!node || node->m_bNil)
        return 0;
    // Visits the whole subtree, so the cost grows with the node count; the recursion is only as
    // deep as the balanced tree.
    return 1 + CountNodes(node->m_pLeft) + CountNodes(node->m_pRight);
}

namespace
{
// The payload starts at this offset of the node's block.
constexpr u64 kPayloadOffset = AlignUp(sizeof(qSKeyNode), 16);
} // namespace

qSKeyNode* FindKeyNode(const qCRbTree& tree, u64 key)
{
    qSRbNode* node = tree.GetRoot();
    while (!node->m_bNil)
    {
        const u64 nodeKey = static_cast<qSKeyNode*>(node)->m_uKey;
        if (key == nodeKey)
            return static_cast<qSKeyNode*>(node);
        node = key < nodeKey ? node->m_pLeft : node->m_pRight;
    }
    return nullptr;
}

qSKeyNode* FindOrCreateKeyNode(qCRbTree& tree, u64 key, const void* data, u32 count, u32 elementSize,
                               bool keepExternal)
{
    qSRbNode* parent = tree.GetHeader();
    qSRbNode* node = tree.GetRoot();
    bool asLeft = true;
    while (!node->m_bNil)
    {
        const u64 nodeKey = static_cast<qSKeyNode*>(node)->m_uKey;
        // On a hit the payload arguments are ignored: the stored data is neither compared nor
        // replaced.
        if (key == nodeKey)
        {
            AddKeyNodeRef(static_cast<qSKeyNode*>(node));
            return static_cast<qSKeyNode*>(node);
        }
        parent = node;
        asLeft = key < nodeKey;
        node = asLeft ? node->m_pLeft : node->m_pRight;
    }

    u64 size = sizeof(qSKeyNode);
    u64 payload = 0;
    // With count 3 and elementSize 4 the payload is 16 bytes: 12 given ones and a zero element of
    // 4.
    if (!keepExternal)
    {
        // Two 32-bit factors: the product fits in 64 bits.
        payload = (u64(count) + 1) * elementSize;
        size = kPayloadOffset + payload;
    }
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    qSKeyNode* created = ::new (block) qSKeyNode();
    created->m_uKey = key;
    created->m_uCount = count;
    created->m_uAllocSize = size;
    // Only the pointer is kept, so the caller's data must outlive the node.
    if (keepExternal)
        created->m_pData = const_cast<void*>(data);
    else
    {
        u8* bytes = static_cast<u8*>(block) + kPayloadOffset;
        const u64 given = u64(count) * elementSize;
        if (data && given)
            std::memcpy(bytes, data, given);
        else
            std::memset(bytes, 0, given);
        std::memset(bytes + given, 0, payload - given);
        created->m_bInternal = 1;
        created->m_pData = bytes;
    }
    tree.InsertFixup(created, parent, asLeft);
    // Both paths add a reference, so each call needs its own ReleaseKeyNode.
    AddKeyNodeRef(created);
    return created;
}

void AddKeyNodeRef(qSKeyNode* node)
{
    ++node->m_uRefCount;
}

bool ReleaseKeyNode(qCRbTree& tree, qSKeyNode* node)
{
    // Without this test the decrement would wrap a zero count to 0xFFFFFFFF.
    if (node->m_uRefCount == 0)
        return false;
    if (--node->m_uRefCount != 0)
        return false;
    // Erase reads the node's links and rewrites its neighbours, so it has to run before the block
    // is freed. A copied payload goes with that block; an external one is left to its owner.
    tree.Erase(node);
    node->~qSKeyNode();
    GetMemoryManager()->Free(node);
    return true;
}

void FreeKeyNodes(qCRbTree& tree)
{
    // Taking the root each time needs no iterator that an erase could invalidate. Pointers still
    // held elsewhere dangle afterwards, even those that were counted.
    while (!tree.IsEmpty())
    {
        qSKeyNode* node = static_cast<qSKeyNode*>(tree.GetRoot());
        tree.Erase(node);
        node->~qSKeyNode();
        GetMemoryManager()->Free(node);
    }
}
