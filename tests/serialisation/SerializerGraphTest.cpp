// Whole graphs through the serializer base: the collection walk before a save, shared objects and
// root references on load, post-load order, class versions per nesting level.
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializerTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

// Hands the object it references to the serializer from PostLoad, as a loader-only helper would.
class qCSerTestAdopter : public qCSerTestNode
{
    // Its own type id keeps it apart from qCSerTestNode in class records, so a load builds an
    // adopter and the override below runs.
    Q_META_CLASS(qCSerTestAdopter, 0x7E5A0004u)

public:
    // The base call writes the log entry. A table object can be post-loaded twice, once from the
    // list and once from the table, so the same pointer may be handed over twice and must still be
    // freed once.
    void PostLoad(qISerializerPostLoad& s) override
    {
        qCSerTestNode::PostLoad(s);
        s.AddOwnedObject(m_pRef1);
    }
};

Q_META_CLASS_REGISTER(qCSerTestAdopter, qCSerTestNode, MetaClassOption_NoCopy, nullptr)

namespace
{
// The post-load log is static and shared by the tests, so it is emptied before each one. SGraph
// supplies a graph with sharing, a cycle and references to the root.
class SerializerGraph : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { qCSerTestNode::PostLoadLog().clear(); }

    // root -> A twice; root.inner -> root and C; A -> B and root; B -> A (a cycle).
    struct SGraph
    {
        qCSerTestHolder root;
        qCSerTestNode* a = new qCSerTestNode;
        qCSerTestNode* b = new qCSerTestNode;
        qCSerTestNode* c = new qCSerTestNode;
        SGraph()
        {
            root.m_iValue = 100;
            root.m_iAdded = 7;
            root.m_oInner.m_iValue = 50;
            a->m_iValue = 1;
            b->m_iValue = 2;
            c->m_iValue = 3;
            // The third node is left out, so its value 3 must not appear in the post-load log.
            root.m_bNeedsPostLoad = root.m_oInner.m_bNeedsPostLoad = a->m_bNeedsPostLoad = b->m_bNeedsPostLoad = true;
            root.m_pRef1 = root.m_pRef2 = a;
            root.m_oInner.m_pRef1 = &root;
            root.m_oInner.m_pRef2 = c;
            a->m_pRef1 = b;
            a->m_pRef2 = &root;
            b->m_pRef1 = a;
        }
        // The references do not free their targets, so the three heap nodes are deleted here, once
        // each despite the cycle.
        ~SGraph()
        {
            delete a;
            delete b;
            delete c;
        }
    };
};

TEST_F(SerializerGraph, SaveCollectsEverySharedObjectOnceAndEveryClassWithItsBases)
{
    SGraph g;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&g.root, "Object"));

    // First-reference order; the root and objects owned in place never enter the table.
    const qCTVector<qISerializable*>& objects = saver.GetObjectTable();
    ASSERT_EQ(objects.GetCount(), 3u);
    // The root yields A, its second reference being a repeat. The inner object then yields C, its
    // reference to the root being skipped. Only when the table entries are walked does A yield B,
    // hence A, C, B.
    EXPECT_EQ(objects[0], g.a);
    EXPECT_EQ(objects[1], g.c);
    EXPECT_EQ(objects[2], g.b);

    struct SExpected
    {
        const char* name;
        u32 id, parent;
        u16 major, minor;
    };
    // Each class comes before its base, and the three nodes add one entry between them. The parent
    // id links an entry to the next; 0xFFFFFFFF marks the class without a base.
    const SExpected expected[] = {
        {"qCSerTestHolder", qCSerTestHolder::kTypeId, qCSerTestNode::kTypeId, 1, 3},
        {"qCSerTestNode", qCSerTestNode::kTypeId, qISerializable::kTypeId, 1, 0},
        {"qISerializable", qISerializable::kTypeId, 0xFFFFFFFFu, 1, 0},
    };
    const qCTVector<qSClassTableEntry>& classes = saver.GetClassTable();
    // An assertion, because the loop uses the table's count to index the expected array.
    ASSERT_EQ(classes.GetCount(), std::size(expected));
    for (u32 i = 0; i < classes.GetCount(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(classes[i].m_sName.CStr(), expected[i].name);
        EXPECT_EQ(classes[i].m_uId, expected[i].id);
        EXPECT_EQ(classes[i].m_uParentId, expected[i].parent);
        EXPECT_EQ(classes[i].m_uVersionMaj, expected[i].major);
        EXPECT_EQ(classes[i].m_uVersionMin, expected[i].minor);
    }
    // 99 lies outside the table, so the 2 below can only have been written by the call.
    u32 index = 99;
    ASSERT_NE(saver.FindClassEntry(qISerializable::kTypeId, index), nullptr);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(saver.FindClassEntry(0x12345u, index), nullptr);
    // A saver answers version queries from its class table.
    EXPECT_EQ(saver.GetClassVersion(qCSerTestHolder::kTypeId), (qSClassInfo{1, 3}));
}

TEST_F(SerializerGraph, ObjectOwnedInPlaceAndReferencedIsListedAndWalked)
{
    qCSerTestHolder root;
    qCSerTestNode* far = new qCSerTestNode;
    // The inner object is stored inside the root, but a reference to it needs an index, so it must
    // enter the table. It must also be walked, as the far node is reachable only through it.
    root.m_pRef1 = &root.m_oInner;
    root.m_oInner.m_pRef1 = far;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&root, "Object"));
    const qCTVector<qISerializable*>& objects = saver.GetObjectTable();
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_EQ(objects[0], &root.m_oInner);
    EXPECT_EQ(objects[1], far);
    delete far;
}

TEST_F(SerializerGraph, LoadKeepsSharingAndRootReferencesAndPostLoadsInOrder)
{
    CRecords records;
    {
        SGraph g;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&g.root, "Object"));
    }
    qCSerTestHolder root;
    // Taken after the root and its inner object exist, so the later difference of 3 counts only
    // the nodes the loader made.
    const size_t liveBefore = qCSerTestNode::Live().size();
    CRecordingLoader loader(records);
    // The graph was saved under "Object": the root's name is not compared on load.
    ASSERT_TRUE(loader.SerializeRoot(&root, "Anything"));
    // Every record was consumed, so save and load agree on the number of values written and read.
    EXPECT_EQ(loader.GetPosition(), records.size());

    auto* a = static_cast<qCSerTestNode*>(root.m_pRef1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(root.m_pRef2, a); // one object, not two copies
    EXPECT_EQ(root.m_oInner.m_pRef1, &root);
    EXPECT_EQ(a->m_pRef2, &root);
    auto* b = static_cast<qCSerTestNode*>(a->m_pRef1);
    auto* c = static_cast<qCSerTestNode*>(root.m_oInner.m_pRef2);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(b->m_pRef1, a);
    EXPECT_EQ(a->m_iValue, 1);
    EXPECT_EQ(b->m_iValue, 2);
    EXPECT_EQ(c->m_iValue, 3);
    EXPECT_EQ(root.m_iValue, 100);
    EXPECT_EQ(root.m_oInner.m_iValue, 50);
    EXPECT_EQ(root.m_iAdded, 7);
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore + 3);

    // Root; then the list in finishing order (table bodies A, C, B, then the inner node); then the
    // table entries again.
    EXPECT_EQ(qCSerTestNode::PostLoadLog(), (std::vector<i32>{100, 1, 2, 50, 1, 2}));
    // After a successful load the loader holds no more references to the nodes, which is why the
    // test deletes them itself.
    EXPECT_TRUE(loader.GetObjectTable().IsEmpty());
    EXPECT_TRUE(loader.GetPostLoadList().IsEmpty());
    delete a;
    delete b;
    delete c;
}

// Before the reflection starts a class pointer is only a marker: a save meeting one, as the root or
// behind a reference, fails with a report instead of walking it as a class.
TEST_F(SerializerGraph, ObjectWithoutARegisteredClassFailsTheSave)
{
    struct CUnregistered : qCSerTestNode
    {
        // Everything else is inherited, so the class pointer is the only reason for the save to
        // fail.
        qIMetaClass* GetMetaClass() const override { return MetaClassPending(); }
    };
    CUnregistered unregistered;
    qCSerTestNode root;
    root.m_pRef1 = &unregistered;
    // The casts give both list elements one type, which the braced list needs. The first start is
    // the unregistered object itself; the second reaches it through a reference.
    for (qISerializable* start : {static_cast<qISerializable*>(&unregistered), static_cast<qISerializable*>(&root)})
    {
        CRecords records;
        CRecordingSaver saver(records);
        EXPECT_FALSE(saver.SerializeRoot(start, "Root"));
    }
}

TEST_F(SerializerGraph, ReferenceOutsideTheObjectTableFailsTheLoad)
{
    // Written by hand, as no save produces such a reference: index 5 lies outside the object
    // table.
    const CRecords records = {MakeRecordU('N', 0), MakeRecordU('I', 5), MakeRecordU('B', 0), MakeRecordU('R', 0)};
    qCSerTestNode root;
    CRecordingLoader loader(records);
    EXPECT_FALSE(loader.SerializeRoot(&root, "Object"));
    // All four records were read, so the bad reference makes the load fail without stopping the
    // reading at that point.
    EXPECT_EQ(loader.GetPosition(), records.size());
}

TEST_F(SerializerGraph, ClassVersionsGateMembersPerClassOfTheChain)
{
    CRecords current;
    {
        qCSerTestHolder source;
        source.m_iAdded = 7;
        CRecordingSaver saver(current);
        ASSERT_TRUE(saver.SerializeRoot(&source, "Object"));
    }
    // The same object as a 1.0 file wrote it: no "Added".
    CRecords old;
    for (const CRecord& r : current)
        if (r.m_sLabel != "Added")
            old.push_back(r);
    // Exactly one record was dropped, so no other member carries the label "Added".
    ASSERT_EQ(old.size() + 1, current.size());

    struct SCase
    {
        const CRecords* records;
        qSClassInfo fileVersion;
        i32 added;
    };
    // The member is read from version 1.2 on: 1.2 and 1.3 give 7, while 1.0 and 1.1 leave -1. If
    // the gate were wrong, an old file would have the record of another member read in its place.
    const SCase cases[] = {{&current, {1, 3}, 7}, {&current, {1, 2}, 7}, {&old, {1, 0}, -1}, {&old, {1, 1}, -1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fileVersion.m_uMinor);
        // Files of this kind carry class records per object: versions come from the level maps.
        CRecordingLoader loader(*c.records);
        loader.m_FileVersions[qCSerTestHolder::kTypeId] = c.fileVersion;
        qCSerTestHolder root;
        ASSERT_TRUE(loader.SerializeRoot(&root, "Object"));
        EXPECT_EQ(root.m_iAdded, c.added);
        // The version seen during the load must be the one the file gave, not the registered 1.3.
        EXPECT_EQ(root.m_SeenVersion, c.fileVersion);
        // Each class of the chain has its own version: the base sees 1.0 even when the holder is
        // at 1.2.
        EXPECT_EQ(root.m_SeenBaseVersion, (qSClassInfo{1, 0}));
        // Every level entered during the load has been left again; one left open would count
        // against the limit of thirty.
        EXPECT_EQ(loader.GetLevel(), 0u);
    }
}

// A loader over nothing, for the base's own bookkeeping.
class CIdleLoader : public CRecordingLoader
{
public:
    CIdleLoader() : CRecordingLoader(m_Empty) {}
    CRecords m_Empty;
};

TEST_F(SerializerGraph, ClassTableAnswersVersionsAndFollowsAppendedEntries)
{
    CIdleLoader s;
    // Neither sorted nor all below 0x80000000, so the lookup can rely on neither the order of
    // appending nor a signed comparison.
    const u32 ids[] = {0x30u, 0x80000010u, 0x10u, 0x20u};
    for (u32 i = 0; i < std::size(ids); ++i)
    {
        qSClassTableEntry* e = s.GetClassTable().AppendDefault();
        e->m_uId = ids[i];
        // The version is built from the position: 0x20 is at index 3 and so becomes 4.3.
        e->m_uVersionMaj = u16(i + 1);
        e->m_uVersionMin = u16(i);
    }
    EXPECT_EQ(s.GetClassVersion(0x30u), (qSClassInfo{1, 0}));
    EXPECT_EQ(s.GetClassVersion(0x80000010u), (qSClassInfo{2, 1})); // unsigned order
    EXPECT_EQ(s.GetClassVersion(0x20u), (qSClassInfo{4, 3}));
    // An id missing from the table gives 0.0, not the version of a neighbouring entry.
    EXPECT_EQ(s.GetClassVersion(0x15u), (qSClassInfo{0, 0}));
    // Appended after lookups have run and with the smallest id, so any order prepared for the
    // earlier queries has to be brought up to date.
    qSClassTableEntry* added = s.GetClassTable().AppendDefault();
    added->m_uId = 0x05u;
    // The minor version is not set: AppendDefault starts the entry with 0, hence 9.0.
    added->m_uVersionMaj = 9;
    EXPECT_EQ(s.GetClassVersion(0x05u), (qSClassInfo{9, 0}));
}

TEST_F(SerializerGraph, NestingLevelsStopAtThirtyAndLeavingEmptiesTheLevel)
{
    CIdleLoader s;
    for (u32 i = 0; i < qISerializer::kMaxLevels; ++i)
        ASSERT_TRUE(s._EnterLevel());
    // The thirty-first level is refused, and the refusal leaves the depth at 30.
    EXPECT_FALSE(s._EnterLevel());
    EXPECT_EQ(s.GetLevel(), 30u);
    *s._GetLevelMap()->InsertKey(0x44u) = {2, 5};
    EXPECT_EQ(s.GetClassVersion(0x44u), (qSClassInfo{2, 5}));
    s._LeaveLevel();
    // The version lived only in the level just left, so the answer falls back to 0.0.
    EXPECT_EQ(s.GetClassVersion(0x44u), (qSClassInfo{0, 0}));
    ASSERT_TRUE(s._EnterLevel());
    // Entering the same depth again starts with an empty map, so a later object cannot see the
    // versions of an earlier one at that depth.
    EXPECT_TRUE(s._GetLevelMap()->IsEmpty());

    // Without version recording no level is entered.
    CIdleLoader off;
    off.SetVersionRecording(false);
    // Success is reported although nothing is entered, so a caller need not treat this mode as a
    // failure.
    EXPECT_TRUE(off._EnterLevel());
    EXPECT_EQ(off.GetLevel(), 0u);
}

TEST_F(SerializerGraph, FindOrAddClassAnswersForIntroducedClassesOnly)
{
    CIdleLoader s;
    ASSERT_TRUE(s._EnterLevel());
    s._FindOrAddClass("qCSerTestHolder");
    // Neither the class table nor the level held this class before, so the answer is its
    // registered version 1.3.
    EXPECT_EQ(s.GetClassVersion(qCSerTestHolder::kTypeId), (qSClassInfo{1, 3}));
    s._FindOrAddClass("qCNoSuchClassAnywhere");
    // An unknown name and a null name only have to return without harm; no version is expected
    // from them.
    s._FindOrAddClass(nullptr);

    // A class the table records keeps the file's version.
    CIdleLoader t;
    ASSERT_TRUE(t._EnterLevel());
    qSClassTableEntry* e = t.GetClassTable().AppendDefault();
    e->m_uId = qCSerTestHolder::kTypeId;
    // The minor version stays 0, so the table says 1.0. An answer of 1.3 would mean that the
    // registered version had replaced the file's.
    e->m_uVersionMaj = 1;
    t._FindOrAddClass("qCSerTestHolder");
    EXPECT_EQ(t.GetClassVersion(qCSerTestHolder::kTypeId), (qSClassInfo{1, 0}));
    EXPECT_TRUE(t._GetLevelMap()->IsEmpty());
}

TEST_F(SerializerGraph, OwnedObjectsAreDeletedAndPostLoadRemovalTakesTheFirstOccurrence)
{
    qCSerTestHolder root;
    qCSerTestNode x, y;
    // The root, its inner object and both nodes already exist, so only the object handed to the
    // serializer can change the count.
    const size_t liveBefore = qCSerTestNode::Live().size();
    x.m_bNeedsPostLoad = y.m_bNeedsPostLoad = root.m_bNeedsPostLoad = true;
    {
        CIdleLoader s;
        // Set before anything is queued, since the root can only be kept off the list once it is
        // known.
        s.SetRoot(&root);
        s.AddOwnedObject(new qCSerTestNode);
        s.AddOwnedObject(nullptr);
        s._QueuePostLoad(&root); // the root is post-loaded on its own, never from the list
        s._QueuePostLoad(&x);
        s._QueuePostLoad(&y);
        s._QueuePostLoad(&x);
        // The list holds x, y, x at this point. Removing the first x leaves y, x; removing the
        // last would leave x, y.
        s.RemovePostLoadObject(&x);
        ASSERT_EQ(s.GetPostLoadList().GetCount(), 2u);
        EXPECT_EQ(s.GetPostLoadList()[0], &y);
        EXPECT_EQ(s.GetPostLoadList()[1], &x);
        qCTString<qChar> name;
        s.GetStreamName(name);
        EXPECT_STREQ(name.CStr(), "<Unknown>");
    }
    // The serializer went out of scope just before, and that is when it frees what it owns.
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore);
}

TEST_F(SerializerGraph, TableEntryHandingAnObjectOverInPostLoadFreesItOnce)
{
    CRecords records;
    {
        qCSerTestHolder root;
        qCSerTestAdopter adopter;
        qCSerTestNode helper;
        adopter.m_iValue = 9;
        adopter.m_bNeedsPostLoad = true;
        adopter.m_pRef1 = &helper;
        root.m_pRef1 = &adopter;
        // The originals are on the stack and owned by this block; only the loaded copies take part
        // in the ownership check.
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&root, "Object"));
    }
    qCSerTestHolder root;
    const size_t liveBefore = qCSerTestNode::Live().size();
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&root, "Anything"));
    }
    // The adopter's PostLoad ran from the list and from the table; its helper went once.
    EXPECT_EQ(qCSerTestNode::PostLoadLog(), (std::vector<i32>{9, 9}));
    // The load made two nodes, the adopter and its helper. The loader freed the helper when it
    // went out of scope, leaving one. Its pointer in the adopter must not be followed from here
    // on.
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore + 1);
    delete root.m_pRef1;
}

TEST_F(SerializerGraph, CookedHeaderFlag)
{
    struct SCase
    {
        const char* name;
        const char* value;
        bool start, cooked;
    };
    // Only the exact name "Cooked" counts: "1" turns the flag on, while "0", "10" and null turn it
    // off. In those rows the start value is the opposite of the result, so a call that did nothing
    // would fail. Other names leave the flag as it was, whatever their value.
    const SCase cases[] = {{"Cooked", "1", false, true},  {"Cooked", "0", true, false}, {"Cooked", "10", true, false},
                           {"cooked", "1", false, false}, {"Other", "1", false, false}, {"Other", "0", true, true},
                           {"Cooked", nullptr, true, false}};
    for (const SCase& c : cases)
    {
        CIdleLoader s;
        s.SetCooked(c.start);
        s._SetFlag(c.name, c.value);
        EXPECT_EQ(s.IsCooked(), c.cooked) << c.name << "=" << (c.value ? c.value : "(null)");
    }
}
} // namespace
