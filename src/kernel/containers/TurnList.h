// A budgeted turn list: clients linked into it share a per-frame budget of turns. Each rotation
// gives the first nodes a turn; a node that used its turn, or kept turns for more than limit + 1
// rotations, goes to the back with a fresh counter.
#pragma once

#include "platform/Types.h"

class qCTurnList;

// Embedded in a client.
struct qSTurnNode
{
    qSTurnNode* m_pNext = nullptr;
    qSTurnNode* m_pPrevious = nullptr;
    qCTurnList* m_pList = nullptr; // null while unlinked
    u32 m_uCounter = 0;            // rotations in which it has been active
    bool m_bActive = false;        // it has a turn since the last rotation
    bool m_bExpire = false;        // it goes to the back at the next rotation
    bool m_bLinked = false;

    qSTurnNode() = default;
    qSTurnNode(const qSTurnNode&) = delete;
    qSTurnNode& operator=(const qSTurnNode&) = delete;
    ~qSTurnNode() { Remove(); }

    // Nothing for an unlinked node.
    void Remove();
    void MoveToBack();
    // True (and the node expires at the next rotation) when it has a turn.
    bool TryUse();
};

class qCTurnList
{
public:
    // budget: nodes active per rotation, 0 for all; a node stays active through limit + 1 rotations.
    qCTurnList(u32 budget = 0, u32 limit = 0) : m_uBudget(budget), m_uLimit(limit) {}
    qCTurnList(const qCTurnList&) = delete;
    qCTurnList& operator=(const qCTurnList&) = delete;
    ~qCTurnList() { Clear(); }

    void SetBudget(u32 budget, u32 limit)
    {
        m_uBudget = budget;
        m_uLimit = limit;
    }
    u32 GetBudget() const { return m_uBudget; }
    u32 GetLimit() const { return m_uLimit; }
    u32 GetCount() const { return m_uCount; }
    u32 GetUsed() const { return m_uUsed; }
    qSTurnNode* GetFirst() const { return m_pFirst; }
    qSTurnNode* GetLast() const { return m_pLast; }

    // A node linked into another list is taken out of it first.
    void Append(qSTurnNode& node);
    // Nothing for a node of another list; the counter keeps its value.
    void Remove(qSTurnNode& node);
    void MoveToBack(qSTurnNode& node);
    void Clear();
    // Grants turns to up to n nodes from the front (see the source).
    void Rotate(u32 n);
    // Rotate(min(count, budget)), every node with budget 0; once per frame.
    void RotateBudgeted();

private:
    friend struct qSTurnNode;

    u32 m_uBudget;
    u32 m_uLimit;
    u32 m_uCount = 0;
    qSTurnNode* m_pFirst = nullptr;
    qSTurnNode* m_pLast = nullptr;
    u32 m_uUsed = 0;
};
