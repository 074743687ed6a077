/*
 * Exercises delegates, lists of them and links that tie an entry to a lifetime. Listeners log each
 * call and may change the list from inside it, so the log shows whom the running dispatch still
 * reached. The list keeps a cursor during Invoke, which removals adjust and which is -1 outside a
 * dispatch; InvokeNoCursor walks without it. Entries hold raw object pointers, so the listeners
 * have to outlive their connections.
 */
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Signal = qCDelegateList<void(int)>;

// A listener that records its calls and can act on the list while it is being called.
struct Listener
{
    std::string m_sName;
    std::vector<std::string>* m_pLog = nullptr;
    // Runs from inside OnEvent, which is how a test changes the list in the middle of a dispatch.
    std::function<void()> m_fAction;
    std::vector<i32> m_vCursors;
    // When set, OnEvent records the cursor of this list.
    Signal* m_pList = nullptr;

    // The cursor is recorded before the action runs, so it shows the position at the moment of the
    // call and not after the action's removals.
    void OnEvent(int value)
    {
        m_pLog->push_back(m_sName + std::to_string(value));
        if (m_pList)
            m_vCursors.push_back(m_pList->GetCursor());
        if (m_fAction)
        {
            auto action = std::move(m_fAction); // once
            action();
        }
    }
    void OnOther(int) {}
};

// Members are destroyed in reverse order: the list goes first, while the listeners and the log it
// leads to still exist.
struct Fixture
{
    std::vector<std::string> log;
    // Held by pointer so that a listener keeps its address when this vector grows; the list and
    // the actions refer to that address.
    std::vector<std::unique_ptr<Listener>> listeners;
    Signal list;

    // With connect false the listener is fully set up but stays out of the list, for tests that
    // connect it later or through a link.
    Listener& Add(const std::string& name, bool connect = true)
    {
        listeners.push_back(std::make_unique<Listener>());
        Listener& l = *listeners.back();
        l.m_sName = name;
        l.m_pLog = &log;
        l.m_pList = &list;
        if (connect)
            list.ConnectMember<&Listener::OnEvent>(&l);
        return l;
    }
    // Builds the same object and function pair that ConnectMember stores, so Remove can find the
    // entry by equality.
    static qSDelegate Of(Listener& l) { return Signal::Delegate::FromMember<&Listener::OnEvent>(&l); }
};
} // namespace

TEST(DelegateTest, RemovalAndConnectionDuringDispatch)
{
    using Setup = std::function<void(Fixture&)>;
    // calls is the expected log of one Invoke(1), where "A1" is the listener's name followed by
    // the argument; countAfter is the size of the list once the dispatch is over.
    const struct
    {
        const char* name;
        Setup setup;
        std::vector<std::string> calls;
        u32 countAfter;
    } cases[] = {
        {"B removes itself",
         [](Fixture& f) {
             f.Add("A");
             Listener& b = f.Add("B");
             f.Add("C");
             b.m_fAction = [&f, &b] { f.list.Remove(Fixture::Of(b)); };
         },
         {"A1", "B1", "C1"}, 2},
        {"A removes C before its turn",
         [](Fixture& f) {
             Listener& a = f.Add("A");
             f.Add("B");
             Listener& c = f.Add("C");
             a.m_fAction = [&f, &c] { f.list.Remove(Fixture::Of(c)); };
         },
         {"A1", "B1"}, 2},
        {"C removes A and B, already called",
         [](Fixture& f) {
             Listener& a = f.Add("A");
             Listener& b = f.Add("B");
             Listener& c = f.Add("C");
             f.Add("D");
             // Both removed entries lie before the cursor. It has to fall from 3 to 1 with them,
             // since D moves from index 3 to index 1 and would otherwise be skipped.
             c.m_fAction = [&f, &a, &b] {
                 f.list.Remove(Fixture::Of(a));
                 f.list.Remove(Fixture::Of(b));
             };
         },
         {"A1", "B1", "C1", "D1"}, 2},
        {"A connects D",
         [](Fixture& f) {
             Listener& a = f.Add("A");
             f.Add("B");
             Listener& d = f.Add("D", false);
             // D is appended behind the running position, so the same dispatch still reaches it.
             a.m_fAction = [&f, &d] { f.list.ConnectMember<&Listener::OnEvent>(&d); };
         },
         {"A1", "B1", "D1"}, 3},
        {"the only listener removes itself",
         [](Fixture& f) {
             Listener& a = f.Add("A");
             a.m_fAction = [&f, &a] { f.list.Remove(Fixture::Of(a)); };
         },
         {"A1"}, 0},
        {"B empties the list",
         [](Fixture& f) {
             f.Add("A");
             Listener& b = f.Add("B");
             f.Add("C");
             b.m_fAction = [&f] { f.list.RemoveAll(); };
         },
         {"A1", "B1"}, 0},
        {"A grows the list past its storage",
         [](Fixture& f) {
             Listener& a = f.Add("A");
             for (int i = 0; i < 7; ++i)
                 f.Add("x");
             Listener& z = f.Add("Z", false);
             // A and the seven others make eight entries, and Z becomes the ninth while A is being
             // called. The walk has to continue in the list's current storage.
             a.m_fAction = [&f, &z] { f.list.ConnectMember<&Listener::OnEvent>(&z); };
         },
         {"A1", "x1", "x1", "x1", "x1", "x1", "x1", "x1", "Z1"}, 9},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case; the actions hold references into it and die with it.
        Fixture f;
        c.setup(f);
        EXPECT_TRUE(f.list.Invoke(1));
        EXPECT_EQ(f.log, c.calls) << c.name;
        EXPECT_EQ(f.list.GetCount(), c.countAfter) << c.name;
        // The cursor is reset even when the list was emptied from inside the dispatch.
        EXPECT_EQ(f.list.GetCursor(), -1) << c.name;
    }
}

// During a call the cursor is already one past the index of the entry being called, so the first
// listener reads 1.
TEST(DelegateTest, CursorIsThePositionBeingCalled)
{
    Fixture f;
    Signal empty;
    EXPECT_TRUE(empty.Invoke(0));
    EXPECT_EQ(empty.GetCursor(), -1);

    Listener& a = f.Add("A");
    Listener& b = f.Add("B");
    Listener& c = f.Add("C");
    // B has read 2 when it removes A. The cursor then drops to 1, the new index of C, and C reads
    // 2 as well.
    b.m_fAction = [&] { f.list.Remove(Fixture::Of(a)); };
    f.list.Invoke(1);
    EXPECT_EQ(a.m_vCursors, (std::vector<i32>{1}));
    EXPECT_EQ(b.m_vCursors, (std::vector<i32>{2}));
    EXPECT_EQ(c.m_vCursors, (std::vector<i32>{2})); // A left: C is now the second entry
}

// A listener that takes the entry it is called through.
struct RecordListener
{
    // Addresses of the entries the calls came through; null for a call made without the list's
    // cursor.
    std::vector<const qSDelegate*> m_vRecords;
    std::vector<int> m_vValues;

    void OnEvent(int value, const qSDelegate* record)
    {
        m_vValues.push_back(value);
        m_vRecords.push_back(record);
    }
    // The free-function form of the listener: the bound object arrives as the first argument,
    // before the signal's own.
    static void OnEventFor(RecordListener* self, int value, const qSDelegate* record) { self->OnEvent(value, record); }
};

TEST(DelegateTest, ConnectReturnsTheNewEntry)
{
    Fixture f;
    Listener& a = f.Add("A", false);
    Listener& b = f.Add("B", false);
    const qSDelegate& first = f.list.ConnectMember<&Listener::OnEvent>(&a);
    // The returned reference is the entry inside the list, not a copy. It is checked before the
    // next connect, which may move the entries.
    EXPECT_EQ(&first, &f.list[0]);
    EXPECT_EQ(first, Fixture::Of(a));
    const qSDelegate& second = f.list.ConnectMember<&Listener::OnEvent>(&b);
    EXPECT_EQ(&second, &f.list[1]);
    // A null object gives an unbound delegate and adds no entry, so the count below stays at 2.
    EXPECT_FALSE(f.list.ConnectMember<&Listener::OnEvent>(nullptr).IsBound());
    EXPECT_EQ(f.list.GetCount(), 2u);
}

// The signal's signature is void(int), yet both listeners take a further entry pointer. The list
// accepts this longer form for members and functions, and fills the pointer in from its cursor.
TEST(DelegateTest, InvokeHandsListenersTheirEntry)
{
    Signal list;
    RecordListener a, b;
    list.ConnectMember<&RecordListener::OnEvent>(&a);
    const qSDelegate& viaFunction = list.ConnectFunction<&RecordListener::OnEventFor>(&b);
    EXPECT_EQ(&viaFunction, &list[1]);

    EXPECT_TRUE(list.Invoke(7));
    EXPECT_EQ(a.m_vRecords, (std::vector<const qSDelegate*>{&list[0]}));
    EXPECT_EQ(b.m_vRecords, (std::vector<const qSDelegate*>{&list[1]}));
    // The unsigned argument reaches the listener as the int 8, and the entry is handed over as
    // with Invoke.
    EXPECT_TRUE(list.InvokeUInt(8u));
    EXPECT_EQ(a.m_vRecords.back(), &list[0]);

    // Without the cursor there is no record to hand over.
    list.InvokeNoCursor(9);
    // A delegate copied out of the list and called directly belongs to no dispatch, so its
    // listener gets null.
    const Signal::Delegate direct(list[0]);
    direct(10);
    EXPECT_EQ(a.m_vValues, (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(a.m_vRecords, (std::vector<const qSDelegate*>{&list[0], &list[0], nullptr, nullptr}));
}

TEST(DelegateTest, EqualityIsObjectAndFunction)
{
    Listener a, b;
    using D = Signal::Delegate;
    EXPECT_EQ(D::FromMember<&Listener::OnEvent>(&a), D::FromMember<&Listener::OnEvent>(&a));
    // OnEvent and OnOther share one signature and one object here, so the function alone tells the
    // two delegates apart.
    EXPECT_NE(D::FromMember<&Listener::OnEvent>(&a), D::FromMember<&Listener::OnOther>(&a));
    EXPECT_NE(D::FromMember<&Listener::OnEvent>(&a), D::FromMember<&Listener::OnEvent>(&b));
    EXPECT_FALSE(D::FromMember<&Listener::OnEvent>(nullptr).IsBound());

    // Removing a pair that is not in the list changes nothing.
    Fixture f;
    f.Add("A");
    // The object is in the list, but with OnEvent; a match on the object alone is not enough.
    EXPECT_FALSE(f.list.Remove(D::FromMember<&Listener::OnOther>(f.listeners[0].get())));
    // This is the outer listener, which was never connected, so the function matches and the
    // object does not.
    EXPECT_FALSE(f.list.RemoveMember<&Listener::OnEvent>(&a));
    EXPECT_EQ(f.list.GetCount(), 1u);
    EXPECT_TRUE(f.list.RemoveMember<&Listener::OnEvent>(f.listeners[0].get()));
    EXPECT_TRUE(f.list.IsEmpty());
}

namespace
{
// A first base with data and a virtual destructor, so that the Base part of a Derived does not
// start at the address of the whole object.
struct Other
{
    virtual ~Other() = default;
    int m_iPad = 0;
};
// Record returns a value and also writes a member: a call with an unadjusted object pointer would
// leave m_iSeen of the real object unchanged.
struct Base
{
    int m_iSeen = 0;
    int Record(int v)
    {
        m_iSeen = v;
        return v * 2;
    }
};
struct Derived : Other, Base
{
};
} // namespace

TEST(DelegateTest, ObjectIsAdjustedToTheMethodsClass)
{
    Derived d;
    using D = qCTDelegate<int(int)>;
    const D fromDerived = D::FromMember<&Base::Record>(&d);
    const D fromBase = D::FromMember<&Base::Record>(static_cast<Base*>(&d));
    EXPECT_EQ(fromDerived, fromBase);
    // The stored pointer is that of the Base part. Binding through Derived converts it first,
    // which is also what makes the two delegates equal.
    EXPECT_EQ(fromDerived.m_pObject, static_cast<void*>(static_cast<Base*>(&d)));
    EXPECT_EQ(fromDerived(21), 42);
    EXPECT_EQ(d.m_iSeen, 21);
    EXPECT_EQ(D()(5), 0); // unbound: nothing called
}

namespace
{
// Changes the bound total and returns it, so a test can see both that a call happened and which
// result came back.
int AddTo(int* total, int v)
{
    *total += v;
    return *total;
}
} // namespace

TEST(DelegateTest, InvokeNoCursorReturnsTheLastResult)
{
    qCDelegateList<int(int)> list;
    // With no entry to call, the result is the zero value of the return type.
    EXPECT_EQ(list.InvokeNoCursor(3), 0);
    int first = 0, second = 100;
    list.ConnectFunction<&AddTo>(&first);
    list.ConnectFunction<&AddTo>(&second);
    // The totals become 0 + 3 = 3 and 100 + 3 = 103; the second entry is called last, so its
    // result is returned.
    EXPECT_EQ(list.InvokeNoCursor(3), 103);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(list.GetCursor(), -1);

    // A listener that breaks the rule and removes itself never makes the walk read past the end.
    Fixture f;
    Listener& a = f.Add("A");
    f.Add("B");
    // Without a cursor to adjust, B slides to index 0 while the walk goes on to index 1. That is
    // already the end, so B misses this round.
    a.m_fAction = [&] { f.list.Remove(Fixture::Of(a)); };
    f.list.InvokeNoCursor(1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"A1"}));
    EXPECT_EQ(f.list.GetCount(), 1u);
}

// A reallocation has to carry the entries of the lists along: the final total of 9 needs one
// surviving entry in each of the nine lists.
TEST(DelegateTest, ListsMoveInsideVectors)
{
    // One listener list per level, in a vector that reallocates as it grows.
    qCTVector<qCDelegateList<int(int)>> levels;
    int total = 0;
    for (int i = 0; i < 9; ++i)
        levels.AppendDefault()->ConnectFunction<&AddTo>(&total);
    for (auto& level : levels)
        level.InvokeNoCursor(1);
    EXPECT_EQ(total, 9);
}

TEST(DelegateTest, NestedDispatchIsRefused)
{
    qCDelegateList<void(int)> list;
    int calls = 0;
    struct Reenter
    {
        qCDelegateList<void(int)>* list;
        int* calls;
        // Starts as true, so false can come only from the inner Invoke being refused.
        bool nestedResult = true;
        // The call is counted before the list is entered again; were the inner Invoke accepted,
        // this would recurse without end.
        void On(int) { ++*calls, nestedResult = list->Invoke(0); }
    } r{&list, &calls};
    list.ConnectMember<&Reenter::On>(&r);
    EXPECT_TRUE(list.Invoke(0));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r.nestedResult);
}

TEST(DelegateTest, LinkLeavesItsListWhenDestroyed)
{
    Fixture f;
    Listener& a = f.Add("A", false);
    using Link = qCDelegateLink<void(int)>;
    // Held by pointer so that the test can destroy this link while the other one lives on.
    auto first = std::make_unique<Link>();
    first->BindMember<&Listener::OnEvent>(&a);
    Link second(Signal::Delegate::FromMember<&Listener::OnEvent>(&a));
    EXPECT_TRUE(first->Connect(f.list));
    EXPECT_TRUE(first->Connect(f.list)); // already in: still one entry
    EXPECT_TRUE(second.Connect(f.list));
    EXPECT_EQ(f.list.GetCount(), 2u);
    // Both links hold equal pairs, so the two entries cannot be told apart; the count has to fall
    // from 2 to 1 and not to 0.
    first.reset(); // removes exactly one equal pair
    EXPECT_EQ(f.list.GetCount(), 1u);
    EXPECT_TRUE(second.IsConnected());

    // Moving to another list leaves the first one.
    Signal other;
    // Connecting elsewhere disconnects first, so a link is in one list at a time.
    EXPECT_TRUE(second.Connect(other));
    EXPECT_EQ(f.list.GetCount(), 0u);
    EXPECT_EQ(other.GetCount(), 1u);
    EXPECT_EQ(second.GetList(), &other);
    // The link was declared before this list and outlives it, so it leaves the list here.
    second.Disconnect();
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_FALSE(second.IsConnected());

    // An unbound link connects nothing.
    Link unbound;
    EXPECT_FALSE(unbound.Connect(other));
    EXPECT_TRUE(other.IsEmpty());
}

TEST(DelegateTest, LinkDestroyedDuringDispatchIsNotCalled)
{
    Fixture f;
    Listener& a = f.Add("A");
    Listener& b = f.Add("B", false);
    auto link = std::make_unique<qCDelegateLink<void(int)>>();
    link->BindMember<&Listener::OnEvent>(&b);
    // Connected before C is added, which puts B between A and C.
    link->Connect(f.list);
    f.Add("C");
    // The link dies while A is being called, with B next in turn. Its entry goes and C takes over
    // index 1, where the dispatch continues.
    a.m_fAction = [&] { link.reset(); };
    f.list.Invoke(1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"A1", "C1"}));
}
