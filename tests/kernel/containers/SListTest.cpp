/*
 * Checks sorting, joining and popping on singly linked lists that are handled as plain void
 * pointers to their first node. Link builds a list from nodes in a local array and Ids reads it
 * back as numbers, so a test compares whole orders at once. A list may end in null or in the
 * detached mark, and the tests use both. The functions change the caller's head variable, which is
 * why it is checked after the calls as well.
 */
#include "kernel/containers/SList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Node
{
    // Stays the first member: the list functions receive only the node's address, so the link has
    // to be found from that.
    void* next;
    int id;
};

// Links the nodes in the given order; the last one gets the end link.
void* Link(std::vector<Node*> order, void* end)
{
    // With nodes A and B, A gets B and B gets the end link; an empty order returns the end link
    // itself as the list.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->next = i + 1 < order.size() ? static_cast<void*>(order[i + 1]) : end;
    return order.empty() ? end : order[0];
}

std::vector<int> Ids(void* list)
{
    std::vector<int> ids;
    for (void* n = list; !SListIsEnd(n); n = SListNext(n))
        ids.push_back(static_cast<Node*>(n)->id);
    return ids;
}
} // namespace

TEST(SListTest, SortsByAddressKeepingTheEndLink)
{
    Node nodes[6];
    for (int i = 0; i < 6; ++i)
        nodes[i].id = i;
    for (void* end : {static_cast<void*>(nullptr), SListDetachedMark()})
    {
        // Ids equal array positions, so ascending addresses must read 0 to 5 whatever the starting
        // order.
        void* list = Link({&nodes[3], &nodes[0], &nodes[5], &nodes[1], &nodes[4], &nodes[2]}, end);
        SortListByAddress(list, false);
        EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(nodes[5].next, end);
        SortListByAddress(list, true);
        EXPECT_EQ(Ids(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));
        // After the descending sort nodes[0] is last, so the end link has moved to it from
        // nodes[5].
        EXPECT_EQ(nodes[0].next, end);
    }
    void* empty = nullptr;
    SortListByAddress(empty, false);
    EXPECT_EQ(empty, nullptr);
}

TEST(SListTest, AppendAndPrependEmptyTheSource)
{
    Node nodes[5];
    for (int i = 0; i < 5; ++i)
        nodes[i].id = i;
    void* to = Link({&nodes[0], &nodes[1]}, SListDetachedMark());
    void* from = Link({&nodes[2], &nodes[3]}, SListDetachedMark());
    AppendList(from, to);
    EXPECT_EQ(Ids(to), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(from, nullptr);

    // Ends in null while the target ends in the mark, so joining has to replace either kind of
    // end.
    void* front = Link({&nodes[4]}, nullptr);
    PrependList(front, to);
    EXPECT_EQ(Ids(to), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(front, nullptr);

    // Into an empty list, and from an empty list.
    void* empty = nullptr;
    AppendList(to, empty);
    EXPECT_EQ(Ids(empty), (std::vector<int>{4, 0, 1, 2, 3}));
    void* none = nullptr;
    PrependList(none, empty);
    AppendList(none, empty);
    EXPECT_EQ(Ids(empty).size(), 5u);
    EXPECT_EQ(SListCount(empty), 5u);
}

TEST(SListTest, PopLastDetachesTheLastNode)
{
    Node nodes[2];
    nodes[0].id = 0;
    nodes[1].id = 1;
    void* list = Link({&nodes[0], &nodes[1]}, nullptr);
    EXPECT_EQ(PopLast(list), &nodes[1]);
    EXPECT_EQ(nodes[1].next, SListDetachedMark());
    // The node before the popped one takes over the null end.
    EXPECT_EQ(nodes[0].next, nullptr);
    EXPECT_EQ(PopLast(list), &nodes[0]);
    // Popping the only node has to clear the head, as no earlier node is left to hold the end.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(PopLast(list), nullptr);
}
