/*
 * Tests several linked lists: intrusive lists whose nodes carry their own links, a list that
 * registers the instances of a type, a short singly linked chain, and lists that take their nodes
 * from a fixed-size pool. The intrusive lists do not own their nodes unless DeleteAll is called,
 * and nodes and lists detach from each other whichever dies first. Their forward walk ends at a
 * marker address that is not null, while the chain and the pooled lists end in null. Pool tests
 * compare free counts before and after, since a pool is looked up by node size.
 */
#include "kernel/containers/NodeList.h"
#include "kernel/containers/PooledNodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An object that can be in two lists at once.
struct Item : qCTNodeListNode<Item, 0>, qCTNodeListNode<Item, 1>
{
    explicit Item(int id = 0) : m_iId(id) {}
    int m_iId;
};

using ListA = qCTNodeList<Item, 0>;
using ListB = qCTNodeList<Item, 1>;
using NodeA = qCTNodeListNode<Item, 0>;

Item* End() { return ListA::GetEnd(); }

// Walks the list both ways and checks every link against the other direction, the count, the
// head/tail and each node's list pointer; returns the ids in order.
template <int N>
std::vector<int> Walk(const qCTNodeList<Item, N>& list)
{
    using Node = qCTNodeListNode<Item, N>;
    std::vector<int> forward;
    Item* previous = nullptr;
    // The loop compares with the end marker; testing for null would run on into the marker
    // address.
    for (Item* p = list.GetFirst(); p != list.GetEnd(); p = qCTNodeList<Item, N>::Next(p))
    {
        // The cast picks the base for list N. Item has two sets of links, and the plain call would
        // be ambiguous.
        EXPECT_EQ(static_cast<Node*>(p)->GetPrevious(), previous);
        EXPECT_EQ(static_cast<Node*>(p)->GetList(), &list);
        forward.push_back(p->m_iId);
        previous = p;
        // Stops a list whose links form a circle, so that a broken list fails the test instead of
        // hanging it.
        if (forward.size() > 100)
            break;
    }
    // After the loop this is the last node visited, or null for an empty list, as GetLast reports
    // it.
    EXPECT_EQ(list.GetLast(), previous);
    EXPECT_EQ(list.GetCount(), forward.size());
    return forward;
}

// Turns a braced list into a vector inside parentheses, so its commas do not split the arguments
// of the test macros.
std::vector<int> Ids(std::initializer_list<int> ids) { return ids; }

// Looks at the links for list 0 alone; the item may still be in a list of the other kind.
bool IsClear(Item& item)
{
    const NodeA& node = item;
    return node.GetNext() == nullptr && node.GetPrevious() == nullptr && node.GetList() == nullptr &&
           !node.IsLinked();
}
} // namespace

TEST(NodeListTest, EmptyAndSingleNode)
{
    ListA list;
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirst(), End());
    EXPECT_EQ(list.Begin(), End());
    EXPECT_EQ(list.GetLast(), nullptr);
    // The marker has all address bits set. It is for comparing and must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(End()), ~std::uintptr_t(0));

    Item a(1);
    EXPECT_TRUE(IsClear(a));
    list.Append(&a);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetLast(), &a);
    // The two ends differ: the last node points to the marker, while the first node has null
    // before it.
    EXPECT_EQ(static_cast<NodeA&>(a).GetNext(), End());
    EXPECT_EQ(static_cast<NodeA&>(a).GetPrevious(), nullptr);

    ListA::Unlink(&a);
    EXPECT_TRUE(IsClear(a));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirst(), End());
    EXPECT_EQ(list.GetLast(), nullptr);

    // Unlinking a node in no list does nothing.
    ListA::Unlink(&a);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(IsClear(a));
}

TEST(NodeListTest, InsertionPlaces)
{
    Item a(1), b(2), c(3), d(4), e(5);
    ListA list;
    list.Append(&b);
    list.InsertBefore(&a, list.GetFirst()); // before the head: new head
    list.InsertBefore(&d, End());            // before the end marker: new tail
    EXPECT_EQ(Walk(list), Ids({1, 2, 4}));

    Item* it = &d;
    // The iterator is passed by reference and changed, so a following insert at it would land in
    // front of the new node.
    list.InsertAt(&c, it); // in front of the iterator's node, iterator moves to it
    EXPECT_EQ(it, &c);
    list.Prepend(&e);
    EXPECT_EQ(Walk(list), Ids({5, 1, 2, 3, 4}));

    // Range-for sees the same order.
    std::vector<int> ids;
    for (Item* p : list)
        ids.push_back(p->m_iId);
    EXPECT_EQ(ids, Ids({5, 1, 2, 3, 4}));
}

TEST(NodeListTest, UnlinkEachPosition)
{
    // The cases cover the head, a middle node and the tail, which touch different pointers of the
    // list itself.
    const struct
    {
        int unlinkIndex;
        std::vector<int> expected;
    } cases[] = {
        {0, {2, 3, 4}},
        {1, {1, 3, 4}},
        {3, {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        Item items[4] = {Item(1), Item(2), Item(3), Item(4)};
        ListA list;
        for (Item& item : items)
            list.Append(&item);
        ListA::Unlink(&items[c.unlinkIndex]);
        EXPECT_EQ(Walk(list), c.expected) << "unlinking index " << c.unlinkIndex;
        EXPECT_TRUE(IsClear(items[c.unlinkIndex]));
        // Detaches the nodes without deleting them, as they live in the array above.
        list.UnlinkAll();
    }
}

TEST(NodeListTest, OneObjectInTwoLists)
{
    Item a(1), b(2), c(3);
    ListA first;
    ListB second;
    first.Append(&a);
    first.Append(&b);
    first.Append(&c);
    second.Append(&c);
    second.Append(&a);
    // Takes the item out of the first list alone; its links for the second are separate, and there
    // it stays the last node.
    ListA::Unlink(&a);
    EXPECT_EQ(Walk(first), Ids({2, 3}));
    EXPECT_EQ(Walk(second), Ids({3, 1}));
    EXPECT_TRUE(second.Contains(&a));
    EXPECT_FALSE(first.Contains(&a));
}

TEST(NodeListTest, MovingANodeBetweenLists)
{
    Item a(1), b(2), c(3);
    ListA one, two;
    one.Append(&a);
    one.Append(&b);
    two.Append(&c);
    // A linked node leaves its list before joining another.
    two.InsertBefore(&a, &c);
    EXPECT_EQ(Walk(one), Ids({2}));
    EXPECT_EQ(Walk(two), Ids({1, 3}));
    // A "before" node of another list appends instead of corrupting that list.
    one.InsertBefore(&c, &a);
    // Node 3 has left the other list, but node 1 is not in this one, so 3 goes to the tail.
    EXPECT_EQ(Walk(one), Ids({2, 3}));
    EXPECT_EQ(Walk(two), Ids({1}));
}

TEST(NodeListTest, LifetimesNeverLeaveDanglingLinks)
{
    // Declared before the nodes and so destroyed after them: they unlink themselves from a list
    // that still exists.
    ListA list;
    Item a(1), c(3);
    list.Append(&a);
    {
        Item b(2);
        list.Append(&b);
        list.Append(&c);
    } // b dies while linked
    EXPECT_EQ(Walk(list), Ids({1, 3}));

    Item d(4);
    {
        ListA shortLived;
        shortLived.Append(&d);
    }
    EXPECT_TRUE(IsClear(d)); // the dead list detached it
}

namespace
{
// Logs its id on destruction. The destructor is virtual because the list deletes through a pointer
// to this type.
struct Counted : qCTNodeListNode<Counted>
{
    explicit Counted(std::vector<int>& log, int id) : m_rLog(log), m_iId(id) {}
    virtual ~Counted() { m_rLog.push_back(m_iId); }
    // A reference, so the log has to outlive the nodes.
    std::vector<int>& m_rLog;
    int m_iId;
};

struct DerivedCounted : Counted
{
    using Counted::Counted;
    // The negative id marks the derived part: a complete deletion of node 2 logs -2 and then 2.
    ~DerivedCounted() override { m_rLog.push_back(-m_iId); }
};
} // namespace

TEST(NodeListTest, DeleteAllDestroysFromTheHead)
{
    std::vector<int> log;
    qCTNodeList<Counted> list;
    // Allocated with new because DeleteAll without an argument deletes the nodes.
    list.Append(new Counted(log, 1));
    list.Append(new DerivedCounted(log, 2));
    list.Append(new Counted(log, 3));
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirst(), list.GetEnd());
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(log, Ids({1, -2, 2, 3}));

    // With the caller's deleter the node is already out of the list when it is called.
    Counted stackNode(log, 9);
    list.Append(&stackNode);
    // Starts as false, so the check below also proves that the deleter was called.
    bool sawClearLinks = false;
    // This deleter only looks at the node and does not delete it, since the node is on the stack.
    list.DeleteAll([&](Counted* node) { sawClearLinks = !node->IsLinked() && node->GetList() == nullptr; });
    EXPECT_TRUE(sawClearLinks);
}

namespace
{
// Constructing an instance puts it into the global list and destroying it takes it out, with no
// call by the user.
struct Registered : qCTGlobalListNode<Registered>
{
    explicit Registered(int id) : m_iId(id) {}
    using qCTGlobalListNode<Registered>::UnlinkIfLinked;
    int m_iId;
};

std::vector<int> GlobalIds()
{
    std::vector<int> ids;
    // There is no list while no instance is registered, so null counts as an empty result.
    if (auto* list = Registered::GetGlobalList())
    {
        for (Registered* r : *list)
            ids.push_back(r->m_iId);
        EXPECT_EQ(list->GetCount(), ids.size());
    }
    return ids;
}
} // namespace

TEST(NodeListTest, GlobalListFollowsInstances)
{
    // Holds only while no instance is alive: the list comes with the first one and goes with the
    // last.
    EXPECT_EQ(Registered::GetGlobalList(), nullptr);
    {
        Registered one(1);
        auto* created = Registered::GetGlobalList();
        ASSERT_NE(created, nullptr);
        auto two = std::make_unique<Registered>(2);
        // A copy registers itself as a new node and does not take over the links of its source;
        // the copied id is changed to tell the two apart.
        Registered copy(one);
        copy.m_iId = 3;
        EXPECT_EQ(GlobalIds(), Ids({3, 2, 1})); // newest first
        two.reset();
        EXPECT_EQ(GlobalIds(), Ids({3, 1}));
    }
    EXPECT_EQ(Registered::GetGlobalList(), nullptr);
    Registered again(4);
    EXPECT_EQ(GlobalIds(), Ids({4}));

    // Leaving early, twice, then the destructor: one unlink, the others leave the list alone.
    {
        Registered early(5);
        early.UnlinkIfLinked();
        EXPECT_FALSE(early.IsLinked());
        early.UnlinkIfLinked();
        EXPECT_EQ(GlobalIds(), Ids({4}));
    }
    EXPECT_EQ(GlobalIds(), Ids({4}));
    // The last registered node leaves, and the list goes with it although the object still exists.
    // Its destructor later finds nothing to unlink.
    again.UnlinkIfLinked();
    EXPECT_EQ(Registered::GetGlobalList(), nullptr);
}

namespace
{
struct Tiny : qCTTinyNode<Tiny>
{
    explicit Tiny(int id) : m_iId(id) {}
    int m_iId;
};

std::vector<int> TinyIds(const qCTTinyNodeList<Tiny>& list)
{
    std::vector<int> ids;
    // This chain ends in null, so the end needs no marker here.
    for (Tiny* t = list.GetFirst(); t; t = t->GetNext())
        ids.push_back(t->m_iId);
    EXPECT_EQ(list.GetCount(), ids.size());
    return ids;
}
} // namespace

TEST(NodeListTest, TinyChain)
{
    Tiny a(1), b(2), c(3), d(4);
    qCTTinyNodeList<Tiny> list;
    EXPECT_FALSE(a.IsLinked());
    list.PushFront(&a);
    list.PushFront(&b);
    list.PushFront(&c);
    // A second push would overwrite the link to the next node and break the chain, so it is
    // refused and the order stays as it was.
    EXPECT_FALSE(list.PushFront(&b)); // already linked
    EXPECT_EQ(TinyIds(list), Ids({3, 2, 1}));
    // Its next pointer reads as null, so being linked cannot be judged from GetNext.
    EXPECT_TRUE(a.IsLinked()); // the last node ends the chain but is linked

    EXPECT_TRUE(list.Remove(&b)); // middle: linked around
    EXPECT_FALSE(b.IsLinked());
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_FALSE(list.Remove(&d)); // not in the chain
    EXPECT_TRUE(list.Remove(&c));  // head
    EXPECT_EQ(TinyIds(list), Ids({1}));
    EXPECT_EQ(list.PopFront(), &a);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(a.IsLinked());
}

namespace
{
// Mixes an int, a string and a double, so a node has to be properly constructed, destroyed and
// aligned.
struct Payload
{
    int m_iValue;
    std::string m_sText; // owned memory: leaks or double frees show under ASan
    double m_fExtra;
};

template <class T>
std::vector<int> Values(const qCTPooledNodeList<T>& list)
{
    std::vector<int> values;
    for (const T& p : list)
        values.push_back(p.m_iValue);
    EXPECT_EQ(list.GetCount(), values.size());
    return values;
}

qSFixedSizePool* PoolOf(u32 size) { return GetFixedSizePool(size); }
} // namespace

TEST(PooledNodeListTest, NodesComeFromAndReturnToThePool)
{
    using List = qCTPooledNodeList<Payload>;
    // Nodes of this size laid end to end keep the payload's alignment from one to the next.
    static_assert(List::kNodeSize % alignof(Payload) == 0);
    qSFixedSizePool* pool = PoolOf(List::kNodeSize);
    ASSERT_NE(pool, nullptr);

    List list;
    Payload* first = list.AppendNew();
    ASSERT_NE(first, nullptr);
    // A new payload is value-initialised: a node that comes back from the pool shows none of its
    // old contents.
    EXPECT_EQ(first->m_iValue, 0);
    EXPECT_EQ(first->m_fExtra, 0.0);
    EXPECT_TRUE(first->m_sText.empty());
    first->m_iValue = 1;
    first->m_sText = "a long text that certainly lives on the heap";
    list.AppendNew()->m_iValue = 3;

    Payload* it = list.GetLast();
    // The iterator is changed to the new payload, which lands between 1 and 3.
    Payload* inserted = list.InsertNewBefore(it);
    EXPECT_EQ(it, inserted);
    inserted->m_iValue = 2;
    Payload* none = nullptr;
    list.InsertNewBefore(none)->m_iValue = 4; // null iterator: at the tail
    EXPECT_EQ(Values(list), Ids({1, 2, 3, 4}));
    EXPECT_EQ(list.GetPrevious(list.GetFirst()), nullptr);
    EXPECT_EQ(list.GetNext(list.GetLast()), nullptr);

    List copy(list);
    EXPECT_EQ(Values(copy), Ids({1, 2, 3, 4}));
    EXPECT_EQ(copy.GetFirst()->m_sText, first->m_sText);

    // Taken after the copy was made, so the copy's four nodes do not disturb the counts that
    // follow.
    const u32 freeBefore = pool->m_uFreeCount;
    EXPECT_TRUE(list.Remove(inserted));
    // The payload holds the value 1, as this list's own first one does, but it is judged by
    // address and nothing is freed.
    EXPECT_FALSE(list.Remove(copy.GetFirst())); // another list's payload
    EXPECT_EQ(pool->m_uFreeCount, freeBefore + 1);
    EXPECT_EQ(Values(list), Ids({1, 3, 4}));

    // The freed node is the next one handed out.
    Payload* reused = list.AppendNew();
    EXPECT_EQ(reused, inserted);

    list.RemoveAll();
    // Remove had freed one node and AppendNew took it back. The list then held 1, 3, 4 and the new
    // payload, so all four are returned.
    EXPECT_EQ(pool->m_uFreeCount, freeBefore + 4);
    EXPECT_EQ(list.GetFirst(), nullptr);
}

namespace
{
struct Keyed
{
    u32 m_uId;
    int m_iValue;
};
} // namespace

TEST(PooledNodeListTest, SortedInsertKeepsEqualKeysInInsertionOrder)
{
    // The second template argument names the member that serves as the sort key.
    qCTSortedNodeList<Keyed, &Keyed::m_uId> list;
    const u32 keys[] = {5, 3, 5, 1, 3};
    int order = 0;
    // Insert fills in the key and returns the payload, which here gets its insertion number.
    for (u32 key : keys)
        list.Insert(key)->m_iValue = ++order;
    std::vector<std::pair<u32, int>> got;
    for (const Keyed& k : list)
        got.emplace_back(k.m_uId, k.m_iValue);
    // Key 3 came second and fifth, key 5 first and third; equal keys keep that order.
    const std::vector<std::pair<u32, int>> expected = {{1, 4}, {3, 2}, {3, 5}, {5, 1}, {5, 3}};
    EXPECT_EQ(got, expected);
    ASSERT_NE(list.Find(3), nullptr);
    // Of the two entries with key 3, the earlier one is found.
    EXPECT_EQ(list.Find(3)->m_iValue, 2);
    EXPECT_EQ(list.Find(4), nullptr);
}
