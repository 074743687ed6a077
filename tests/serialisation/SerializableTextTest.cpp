// Whole objects through text strings: a graph round trip, any root name, refused texts, and
// lists of objects as "Object Vector" texts.
#include "serialisation/SerializerTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "serialisation/GameObjectVectorSerializable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Saves object graphs and object lists to text strings, loads them back whole or edited, and
// checks that a refused load leaves nothing behind. Two static records of qCSerTestNode carry much
// of the checking: PostLoadLog gives the order of post-load calls and is cleared before each test,
// and the size of Live, compared before and after, reveals leaked nodes. References do not own
// their targets, so a test deletes the heap nodes it made and the ones a successful load hands it.
// Originals are destroyed before the load, so what is checked afterwards comes from the text.
class SerializableText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { qCSerTestNode::PostLoadLog().clear(); }
};

TEST_F(SerializableText, GraphRoundTripsThroughATextString)
{
    qCTString<qChar> text;
    {
        qCSerTestHolder root;
        auto* shared = new qCSerTestNode;
        shared->m_iValue = 5;
        shared->m_bNeedsPostLoad = true;
        // The reference back to the root closes a cycle. On load it must point at the caller's
        // object and not at a new copy.
        shared->m_pRef1 = &root;
        root.m_iValue = 9;
        root.m_iAdded = 33;
        root.m_pRef1 = root.m_pRef2 = shared;
        // Three references to one node, one of them from the object held in place, so a load that
        // copied per reference would show up in the pointer checks.
        root.m_oInner.m_pRef1 = shared;
        ASSERT_TRUE(SaveObjectToTextString(&root, text));
        delete shared;
    }
    // Any root name loads the same way.
    std::string renamed(text.CStr());
    // The "=" is part of the search so that a longer word such as "Objects=" is not taken for the
    // root's name.
    const size_t at = renamed.find("Object=");
    ASSERT_NE(at, std::string::npos);
    // Six characters cover "Object" and leave the "=" in place, so only the name changes.
    renamed.replace(at, 6, "Thing");

    for (const char* source : {text.CStr(), renamed.c_str()})
    {
        // SetUp clears the log once per test; without this the second pass would also see the
        // first pass's two entries.
        qCSerTestNode::PostLoadLog().clear();
        qCSerTestHolder loaded;
        ASSERT_TRUE(LoadObjectFromTextString(qCTString<qChar>(source), &loaded));
        EXPECT_EQ(loaded.m_iValue, 9);
        EXPECT_EQ(loaded.m_iAdded, 33);
        auto* shared = static_cast<qCSerTestNode*>(loaded.m_pRef1);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(loaded.m_pRef2, shared);
        EXPECT_EQ(loaded.m_oInner.m_pRef1, shared);
        EXPECT_EQ(shared->m_pRef1, &loaded);
        EXPECT_EQ(shared->m_iValue, 5);
        // From the list, then from the table pass.
        EXPECT_EQ(qCSerTestNode::PostLoadLog(), (std::vector<i32>{5, 5}));
        // The loaded holder does not free what it references, so each pass deletes its own node.
        delete shared;
    }
}

TEST_F(SerializableText, RefusedTextsReportFailureAndLeaveNothingBehind)
{
    const size_t liveBefore = qCSerTestNode::Live().size();
    qCTString<qChar> text;
    {
        qCSerTestNode root;
        auto* shared = new qCSerTestNode;
        shared->m_bNeedsPostLoad = true;
        root.m_pRef1 = shared;
        ASSERT_TRUE(SaveObjectToTextString(&root, text));
        delete shared;
    }
    // Cut before the root's body ends: the shared object made for the table must not survive.
    std::string cut(text.CStr());
    // The last "Ref1" belongs to the root, as the shared objects come before it in the text. The
    // table is therefore complete and its node already made when the load fails.
    cut.resize(cut.rfind("Ref1"));
    for (const char* source : {cut.c_str(), "", "not an object text\r\n"})
    {
        qCSerTestNode root;
        EXPECT_FALSE(LoadObjectFromTextString(qCTString<qChar>(source), &root));
        // The shared node asks for post-loading, so an empty log shows that a failed load runs no
        // post-load step.
        EXPECT_TRUE(qCSerTestNode::PostLoadLog().empty());
    }
    // Counted after the loop, when the roots on the stack are gone too, so any surplus would be a
    // node the loader left.
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore);

    qCTString<qChar> out("unchanged");
    EXPECT_FALSE(SaveObjectToTextString(nullptr, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
}
} // namespace

namespace
{
std::string ToStd(const qCTString<qChar>& text)
{
    return std::string(text.CStr(), text.GetLength());
}

// The length is narrowed to 32 bits, so the text must stay below 4 GiB.
qCTString<qChar> FromStd(const std::string& text)
{
    return qCTString<qChar>(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
}

TEST_F(SerializableText, ObjectVectorsRoundTripWithTheirSharedReferences)
{
    qCTString<qChar> text;
    {
        qCSerTestNode a, b;
        a.m_iValue = 1;
        a.m_pRef1 = &b;
        b.m_iValue = 2;
        qCTVector<qISerializable*> objects;
        objects.Append(&a);
        objects.Append(&b);
        ASSERT_TRUE(SaveObjectVectorToTextString(objects, text));
    }
    const std::string saved = ToStd(text);
    // The second node is both listed and referenced by the first, yet it counts once: two objects,
    // not three.
    EXPECT_NE(saved.find("*Objects=2\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nObject Vector=C"), std::string::npos) << saved;
    // List elements are written as references into the object table, not as bodies of their own.
    EXPECT_NE(saved.find("u|Vector.Length=2\nVector[0]=&"), std::string::npos) << saved;

    const size_t liveBefore = qCSerTestNode::Live().size();
    qCTVector<qISerializable*> loaded;
    qISerializable* stale = nullptr;
    // One null entry beforehand: the count of 2 after the load shows that the list is replaced, as
    // appending would give 3.
    loaded.Append(stale); // replaced
    ASSERT_TRUE(LoadObjectVectorFromTextString(text, loaded));
    ASSERT_EQ(loaded.GetCount(), 2u);
    auto* a = dynamic_cast<qCSerTestNode*>(loaded[0]);
    auto* b = dynamic_cast<qCSerTestNode*>(loaded[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_iValue, 1);
    EXPECT_EQ(b->m_iValue, 2);
    EXPECT_EQ(a->m_pRef1, b);
    // Exactly the two listed nodes remain, so the shared reference made no extra copy.
    EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore + 2);

    // Saved again, the loaded list gives the same text.
    qCTString<qChar> again;
    ASSERT_TRUE(SaveObjectVectorToTextString(loaded, again));
    // An exact comparison, so the order and numbering of the objects must survive the round trip
    // as well as their values.
    EXPECT_EQ(ToStd(again), saved);
    delete a;
    delete b;
}

TEST_F(SerializableText, SingleObjectsAndRefusedObjectVectorsLeaveNothingBehind)
{
    const size_t liveBefore = qCSerTestNode::Live().size();
    qCTString<qChar> one, two;
    {
        // c is not listed: reached through a only.
        qCSerTestNode a, b, c;
        a.m_iValue = 7;
        a.m_pRef2 = &c;
        // A single object is saved as a list of one element, which is why the "Vector[0]=&" edit
        // further down finds its place in this text.
        ASSERT_TRUE(SaveSingleObjectToTextString(&a, one));
        qCTVector<qISerializable*> objects;
        objects.Append(&a);
        objects.Append(&b);
        ASSERT_TRUE(SaveObjectVectorToTextString(objects, two));
    }
    qISerializable* single = nullptr;
    ASSERT_TRUE(LoadSingleObjectFromTextString(one, single));
    ASSERT_NE(dynamic_cast<qCSerTestNode*>(single), nullptr);
    EXPECT_EQ(static_cast<qCSerTestNode*>(single)->m_iValue, 7);
    ASSERT_NE(static_cast<qCSerTestNode*>(single)->m_pRef2, nullptr);
    // The unlisted node also passes to the caller. It is freed first, because it is reached
    // through the object deleted next.
    delete static_cast<qCSerTestNode*>(single)->m_pRef2;
    delete single;

    // An empty list saves nothing.
    {
        CLogCapture log;
        qCTString<qChar> out("unchanged");
        EXPECT_FALSE(SaveObjectVectorToTextString(qCTVector<qISerializable*>(), out));
        EXPECT_STREQ(out.CStr(), "unchanged");
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }

    // Refused texts: more than one object for a single one, a cut list, a list naming itself, a
    // listed object naming the list, a list without objects. What they made is freed, the objects
    // only reached through listed ones too.
    std::string cut = ToStd(two);
    // The object bodies and the first element are still there, so the nodes already exist when the
    // missing element stops the load.
    cut.resize(cut.rfind("Vector[1]"));
    std::string itself = ToStd(two);
    // "Vector[1]=&" is 11 characters and the twelfth is the index after it, so MAIN replaces the
    // whole reference. With a longer index the rest would stay behind in the text.
    itself.replace(itself.rfind("Vector[1]=&"), 12, "Vector[1]=MAIN");
    std::string main = ToStd(two);
    ASSERT_NE(main.find("Ref1=NULL"), std::string::npos);
    main.replace(main.find("Ref1=NULL"), 9, "Ref1=MAIN");
    std::string nullOnly = ToStd(one);
    // The table still describes two nodes, but the only element is null. The load is refused and
    // both must be freed.
    nullOnly.replace(nullOnly.rfind("Vector[0]=&"), 12, "Vector[0]=NULL");
    struct SCase
    {
        std::string text;
        // Picks the loader. The uncut two-object text is a valid list, so it appears only with the
        // single loader, which refuses it for its count.
        bool single;
    } cases[] = {{ToStd(two), true}, {cut, false}, {cut, true}, {itself, false}, {main, false}, {main, true},
                       {nullOnly, true}};
    for (const SCase& c : cases)
    {
        CLogCapture log;
        qISerializable* keep = nullptr;
        qCTVector<qISerializable*> list;
        // One null entry goes in and the count must still be 1 afterwards: a refused load leaves
        // the caller's list as it was.
        list.Append(keep);
        if (c.single)
            EXPECT_FALSE(LoadSingleObjectFromTextString(FromStd(c.text), keep)) << c.text;
        else
            EXPECT_FALSE(LoadObjectVectorFromTextString(FromStd(c.text), list)) << c.text;
        EXPECT_EQ(keep, nullptr);
        EXPECT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(qCSerTestNode::Live().size(), liveBefore) << c.text;
        // One line per refusal: a failure noticed deep in the text must not be reported again
        // further up.
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }
}

TEST_F(SerializableText, ObjectVectorRootIsARegisteredStoredClass)
{
    const qIMetaClass* meta = qCGameObjectVectorSerializable::s_pMetaClass;
    // An assertion, since a class pointer that is not ready is only a marker and the calls below
    // go through it.
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(FindMetaClassById(0x110D8888u, false), meta);
    EXPECT_STREQ(meta->GetName().CStr(), "qCGameObjectVectorSerializable");
    EXPECT_EQ(meta->GetBaseClass(), qISerializable::s_pMetaClass);
    EXPECT_FALSE(meta->IsAbstract());
}
} // namespace
