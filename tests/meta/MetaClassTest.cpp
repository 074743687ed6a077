/*
 * Tests class reflection from two sides: classes registered through the macros, which are looked
 * up and asked to create, clone and delete instances, and small trees of qCMetaClass objects built
 * by hand, which are filled with members, adapters, aspects and user data. The fixture starts the
 * meta system once, before the static s_pMetaClass pointers are read. Construction counters,
 * living test members and the member id counter are shared by the whole process, so tests reset
 * them or compare with a value read beforehand. A recording writer turns the layout dump into
 * vectors that can be compared.
 */
#include "meta/MetaTestSupport.h"

#include "meta/ClassRegistration.h"
#include "meta/DocWriter.h"
#include "meta/RootClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counted over the whole process by the constructors and destructor of qCTestDog, so a test that
// compares the totals has to set both to zero first.
int g_Constructed = 0;
int g_Destroyed = 0;

// Classes registered through the macros, as every reflected class of the program is.
class qCTestAnimal : public qISerializable
{
    Q_META_CLASS(qCTestAnimal, 0x7E571001u)

public:
    // Pure, so C++ cannot instantiate this class either; the registration passes
    // MetaClassOption_Abstract to match, and creating or cloning through the meta class has to
    // return null.
    virtual int Legs() const = 0;
};

// The concrete class of the suite. The string, the default age and the counters together tell a
// real copy construction from a default construction or a copy of raw bytes.
class qCTestDog : public qCTestAnimal
{
    Q_META_CLASS(qCTestDog, 0x7E571002u)

public:
    qCTestDog() { ++g_Constructed; }
    // Written out because an implicit copy constructor would not count. The members are therefore
    // listed by hand, and a new field has to be added here or clones will lose its value.
    qCTestDog(const qCTestDog& other) : qCTestAnimal(other), m_sName(other.m_sName), m_iAge(other.m_iAge)
    {
        ++g_Constructed;
    }
    ~qCTestDog() override { ++g_Destroyed; }
    int Legs() const override { return 4; }

    // Passed to the registration macro as its last argument. It receives the meta class to fill
    // in; the label and version set here are read back by the first test.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        meta->SetLabel("Dog"_qs);
        // The cast is unchecked and holds because the dog is registered without
        // MetaClassOption_Kind; a class registered with that option gets a qCKindMetaClass, which
        // is not a qCMetaClass.
        static_cast<qCMetaClass*>(meta)->SetVersion(1, 5);
    }

    qCTString<qChar> m_sName;
    // A new instance must show 3, which proves that the constructor ran; the clone test sets 9
    // first, so a default-constructed copy would be noticed.
    i32 m_iAge = 3;
};

class qCTestToken : public qISerializable
{
    // Registered with MetaClassOption_NoCopy: instances can be created and deleted, but a clone is
    // refused.
    Q_META_CLASS(qCTestToken, 0x7E571003u)
};

class qITestKindAccess : public qIAccess
{
    // Registered as a kind, so its meta class reports size 0. The adapter test also uses it as a
    // second access class beside qIAccess.
    Q_META_CLASS(qITestKindAccess, 0x7E571004u)
};

struct qSTestPoint
{
    Q_META_VALUE_CLASS(qSTestPoint, 0x7E571005u)

public:
    // Non-zero defaults distinguish a constructed point from zeroed memory.
    float m_fX = 1.0f;
    float m_fY = 2.0f;
};
} // namespace

// Each line names the class, its base, the options and a function that fills in the meta class, or
// nullptr where nothing is to be added. Options are bits and are combined with a bitwise or.
Q_META_CLASS_REGISTER(qCTestAnimal, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTestDog, qCTestAnimal, MetaClassOption_None, &qCTestDog::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTestToken, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qITestKindAccess, qIAccess, MetaClassOption_Kind | MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qSTestPoint, qCNullClass, MetaClassOption_ValueType | MetaClassOption_ByTypeId, nullptr)

namespace
{
class MetaClassTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// A documentation writer that keeps what the layout dump writes.
class CRecordingWriter : public qIDocWriter
{
public:
    CRecordingWriter() : qIDocWriter(nullptr) {}

    std::string m_sTitle;
    std::vector<std::string> m_vLines;
    std::vector<std::string> m_vHeader;
    // One inner vector per BeginRow and one string per Cell, so rows may differ in length: a
    // virtual table byte gives three cells, an attribute byte five.
    std::vector<std::vector<std::string>> m_vRows;
    bool m_bEnded = false;

    void BeginDocument(const qCTStringRef<qChar>&) override {}
    // Keeps one title; a second Heading1 would replace the first.
    void Heading1(const qCTStringRef<qChar>& text) override { m_sTitle = ToStdString(text); }
    void Heading2(const qCTStringRef<qChar>&) override {}
    void Heading3(const qCTStringRef<qChar>&) override {}
    void Heading4(const qCTStringRef<qChar>&) override {}
    // Returned without markup, so text that the dump composes from it stays plain and can be
    // compared literally.
    qCTString<qChar> Bold(const qCTStringRef<qChar>& text) override { return text; }
    qCTString<qChar> Italic(const qCTStringRef<qChar>& text) override { return text; }
    void BeginList() override {}
    void ListItem(const qCTStringRef<qChar>&) override {}
    void EndList() override {}
    // The colour is dropped; the tests compare text alone.
    void Line(const qCTStringRef<qChar>& text, const qCColor*) override { m_vLines.push_back(ToStdString(text)); }
    void Link(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override {}
    // The interface offers eight columns. The last three are ignored, as the layout table is
    // compared over the first five.
    void TableHeader(const qCTStringRef<qChar>& c1, const qCTStringRef<qChar>& c2, const qCTStringRef<qChar>& c3,
                     const qCTStringRef<qChar>& c4, const qCTStringRef<qChar>& c5, const qCTStringRef<qChar>&,
                     const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override
    {
        m_vHeader = {ToStdString(c1), ToStdString(c2), ToStdString(c3), ToStdString(c4), ToStdString(c5)};
    }
    void BeginRow() override { m_vRows.emplace_back(); }
    // Appends to the newest row, so BeginRow has to come first: back() on an empty vector is
    // undefined.
    void Cell(const qCTStringRef<qChar>& text) override { m_vRows.back().push_back(ToStdString(text)); }
    void EndRow() override {}
    void EndTable() override { m_bEnded = true; }
    void Image(const qCTStringRef<qChar>&, int) override {}
    void EndDocument() override {}
};

// A root class with its default aspect and a derived one, built by hand for member tests.
struct STree
{
    qCMetaClass* root = new qCMetaClass;
    qCMetaClass* derived = new qCMetaClass;

    STree()
    {
        // The base is linked before either class is finalized, and the root is finalized first, so
        // the derived class meets a base that is already complete. Afterwards the root has the
        // default aspect that the tests ask for.
        root->SetName("qCTreeRoot"_qs);
        derived->SetName("qCTreeDerived"_qs);
        derived->SetBaseClass(root);
        root->Finalize();
        derived->Finalize();
    }
    ~STree()
    {
        // The derived class refers to the root as its base, so it is deleted while the root still
        // exists.
        delete derived;
        delete root;
    }
};
} // namespace

TEST_F(MetaClassTest, MacroRegistrationDescribesTheClass)
{
    qIMetaClass* dog = qCTestDog::s_pMetaClass;
    // ASSERT ends the test here, since the checks below call through this pointer.
    ASSERT_TRUE(IsMetaClassReady(dog));
    EXPECT_EQ(dog, FindMetaClassByName("qCTestDog"));
    EXPECT_EQ(dog->GetTypeId(), 0x7E571002u);
    EXPECT_EQ(dog->GetBaseClass(), qCTestAnimal::s_pMetaClass);
    EXPECT_EQ(qCTestAnimal::s_pMetaClass->GetBaseClass(), qISerializable::s_pMetaClass);
    EXPECT_EQ(qISerializable::s_pMetaClass->GetBaseClass(), nullptr);
    EXPECT_EQ(ToStdString(dog->GetLabel()), "Dog");
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // separator of macro arguments.
    EXPECT_EQ(dog->GetClassVersion(), (qSClassVersion{1, 5}));
    EXPECT_EQ(dog->GetLayout().m_uSize, sizeof(qCTestDog));
    EXPECT_EQ(dog->GetLayout().m_uAlignment, alignof(qCTestDog));
    EXPECT_FALSE(dog->IsAbstract());
    EXPECT_TRUE(qCTestAnimal::s_pMetaClass->IsAbstract());
    EXPECT_FALSE(dog->HasNoVTable());

    qIMetaClass* point = qSTestPoint::s_pMetaClass;
    EXPECT_TRUE(point->HasNoVTable());
    // qCNullClass as the base in the registration shows up as no base at all, not as a meta class
    // of its own.
    EXPECT_EQ(point->GetBaseClass(), nullptr);

    qIMetaClass* kind = qITestKindAccess::s_pMetaClass;
    // A kind is described by a separate meta class type, so code that casts to qCMetaClass must
    // not be handed one.
    EXPECT_EQ(dynamic_cast<qCMetaClass*>(kind), nullptr);
    EXPECT_NE(dynamic_cast<qCKindMetaClass*>(kind), nullptr);
    EXPECT_EQ(kind->GetBaseClass(), qIAccess::s_pMetaClass);
    EXPECT_EQ(kind->GetLayout().m_uSize, 0u);

    // An object answers its own class, also when asked through a base's meta class.
    qCTestDog object;
    EXPECT_EQ(object.GetMetaClass(), dog);
    EXPECT_EQ(object.GetTypeId(), 0x7E571002u);
    EXPECT_EQ(qCTestAnimal::s_pMetaClass->GetDynamicType(&object), dog);
    // The cast leaves the template only the base type to see, so the dog's meta class can come
    // only from the object itself.
    EXPECT_EQ(qMetaDynamicClass<qCTestAnimal>(static_cast<qCTestAnimal*>(&object)), dog);
    EXPECT_EQ(GetMetaType<qCTestDog>(), dog);
}

TEST_F(MetaClassTest, CreateCopyAndDestroyThroughTheMetaClass)
{
    const qIMetaClass* dog = qCTestDog::s_pMetaClass;
    // Other tests construct dogs as well, such as the local object in the registration test, so
    // earlier counts have to be discarded.
    g_Constructed = g_Destroyed = 0;
    auto* made = static_cast<qCTestDog*>(dog->CreateInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Legs(), 4);
    EXPECT_EQ(made->m_iAge, 3);
    made->m_sName.Assign(qCTStringRef<qChar>("A name longer than the shortest buffer"));
    made->m_iAge = 9;

    auto* copy = static_cast<qCTestDog*>(dog->CloneInstance(made));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ToStdString(copy->m_sName), "A name longer than the shortest buffer");
    // Equal text at a different address: the clone owns its characters, so deleting the original
    // first does not leave it with a dangling string.
    EXPECT_NE(copy->m_sName.CStr(), made->m_sName.CStr());
    EXPECT_EQ(copy->m_iAge, 9);
    EXPECT_EQ(copy->GetMetaClass(), dog);

    dog->DeleteInstance(made);
    dog->DeleteInstance(copy);
    // Deleting null does nothing; the destruction count below stays at 2.
    dog->DeleteInstance(nullptr);
    // One construction comes from CreateInstance and one from the copy constructor run by
    // CloneInstance, matched by the two deletions.
    EXPECT_EQ(g_Constructed, 2);
    EXPECT_EQ(g_Destroyed, 2);

    // A value type: construct and copy as the C++ type does.
    const qIMetaClass* point = qSTestPoint::s_pMetaClass;
    auto* p = static_cast<qSTestPoint*>(point->CreateInstance());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_fY, 2.0f);
    p->m_fX = 7.0f;
    auto* q = static_cast<qSTestPoint*>(point->CloneInstance(p));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(point->Equals(p, q));
    // Until here both points are (7, 2). Now q is (7, 0), and a difference in the second component
    // alone has to make Equals fail.
    q->m_fY = 0.0f;
    EXPECT_FALSE(point->Equals(p, q));
    point->DeleteInstance(p);
    point->DeleteInstance(q);
}

TEST_F(MetaClassTest, InstancesThatCannotBeMadeAreRefusedWithAMessage)
{
    struct SCase
    {
        const qIMetaClass* meta;
        bool create; // else clone
        const char* message;
    };
    // The source for the clone rows. The animal row receives it too although a token is no animal,
    // so the refusal has to come before the source is read as one.
    qCTestToken token;
    const SCase cases[] = {
        {qCTestAnimal::s_pMetaClass, true, "abstract class 'qCTestAnimal'"},
        {qCTestAnimal::s_pMetaClass, false, "abstract class 'qCTestAnimal'"},
        {qCTestToken::s_pMetaClass, false, "'qCTestToken' cannot be copied"},
        {qITestKindAccess::s_pMetaClass, true, "abstract class 'qITestKindAccess'"},
        {GetVoidMetaClass(), true, "'void': the class has no layout"},
    };
    for (const SCase& c : cases)
    {
        // A new collector for each row, so that a message from an earlier row cannot satisfy
        // Contains.
        CMetaMessages messages;
        void* object = c.create ? c.meta->CreateInstance() : c.meta->CloneInstance(&token);
        // The loop goes on after a failed EXPECT, so the streamed text tells which row failed.
        EXPECT_EQ(object, nullptr) << c.message;
        EXPECT_TRUE(messages.Contains(c.message)) << c.message;
    }
    // A class that cannot be copied can still be made.
    void* made = qCTestToken::s_pMetaClass->CreateInstance();
    ASSERT_NE(made, nullptr);
    qCTestToken::s_pMetaClass->DeleteInstance(made);
}

TEST_F(MetaClassTest, FieldsKeepRegistrationOrderAfterTheBases)
{
    STree tree;
    tree.root->AddAttribute(MakeMember(MetaKind_Attribute, "b1", 1));
    // Read after b1, which brings its own id 1, and before the members without an id are made,
    // because their ids are checked relative to this value.
    const u32 firstId = PeekNextMemberId();
    // The first letter selects the list, attribute or property. The two kinds alternate, so a
    // collection that grouped fields by kind would give a different order.
    const char* const names[] = {"a1", "p1", "a2", "p2", "a3"};
    for (const char* name : names)
    {
        CTestMember* member = MakeMember(name[0] == 'a' ? MetaKind_Attribute : MetaKind_Property, name);
        if (name[0] == 'a')
            tree.derived->AddAttribute(member);
        else
            tree.derived->AddProperty(member);
    }
    tree.derived->AddAttribute(new CTestMember(MetaKind_Attribute)); // no name, no id

    qCMetaMemberVector fields;
    // With true the base's fields come first, then the derived ones in the order they were added
    // across both lists. The nameless member is reported with a placeholder name.
    tree.derived->CollectFieldMembers(fields, true);
    const char* const expected[] = {"b1", "a1", "p1", "a2", "p2", "a3", "<unnamed meta member>"};
    ASSERT_EQ(fields.GetCount(), 7u);
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(ToStdString(fields[i]->GetName()), expected[i]);
    // a1, a2, a3 and the nameless one; b1 belongs to the root and is not counted here.
    EXPECT_EQ(tree.derived->GetAttributes().GetCount(), 4u);
    EXPECT_EQ(tree.derived->GetProperties().GetCount(), 2u);

    // Ids drawn from the counter, one lower each; the explicit id kept.
    EXPECT_EQ(fields[0]->GetId(), 1u);
    // The counter runs downward: a1 at index 1 has firstId, p1 has firstId - 1, and the nameless
    // member at index 6 has firstId - 5.
    for (u32 i = 1; i < 7; ++i)
        EXPECT_EQ(fields[i]->GetId(), firstId - (i - 1));
    // Owner and the tree's default aspect.
    EXPECT_EQ(fields[3]->GetOwner(), tree.derived);
    // fields[3] is a2. It was added without an aspect, and the default it takes is the one held by
    // the root class.
    EXPECT_EQ(fields[3]->GetAspect(), tree.root->GetDefaultAspect());

    // Newest first, class by class up the bases.
    std::string walk;
    // Two characters suffice to tell the names apart; the placeholder shrinks to "<u". The walk
    // reverses the derived fields and then goes on to b1 in the root.
    tree.derived->ForEachField([&](qIMetaMember* field) { walk += ToStdString(field->GetName()).substr(0, 2); }, true);
    EXPECT_EQ(walk, "<ua3p2a2p1a1b1");

    // Id 1 is b1 in the root, so it is found only when the search includes the bases.
    EXPECT_EQ(tree.derived->FindMemberInList(EMetaMemberList::Attributes, 1, false), nullptr);
    EXPECT_EQ(tree.derived->FindMemberInList(EMetaMemberList::Attributes, 1, true), fields[0]);
    EXPECT_EQ(tree.derived->FindMemberById(firstId - 1, false), fields[2]);
    EXPECT_EQ(tree.derived->FindMemberByName(EMetaMemberList::Properties, "p2"_qs, false), fields[4]);
    // a2 exists, but as an attribute; a search in one list does not look into the others.
    EXPECT_EQ(tree.derived->FindMemberByName(EMetaMemberList::Properties, "a2"_qs, false), nullptr);
}

TEST_F(MetaClassTest, AspectsAndAdaptersAreFoundByAccessAndAspect)
{
    struct CAdapter : qIMetaAdapter
    {
        // The access class is passed in, so one adapter type can serve several access classes in
        // this test. The pointer is only kept, not owned.
        explicit CAdapter(qIMetaClass* access) : m_pAccess(access) {}
        void* GetAccess() override { return this; }
        qIMetaClass* GetAccessMetaClass() const override { return m_pAccess; }
        qIMetaClass* m_pAccess;
    };
    STree tree;
    qIMetaClass* accessA = qIAccess::s_pMetaClass;
    qIMetaClass* accessB = qITestKindAccess::s_pMetaClass;
    qIMetaAspect* defaultAspect = tree.root->GetDefaultAspect();
    ASSERT_NE(defaultAspect, nullptr);

    auto* extra = new qCBasicMetaAspect;
    // Id 0 asks for a generated id, and a missing name yields a placeholder.
    tree.derived->AddAspect(extra, 0, qCTStringRef<qChar>());
    EXPECT_EQ(ToStdString(extra->GetName()), "<unnamed aspect>");
    EXPECT_NE(extra->GetId(), 0u);
    EXPECT_EQ(tree.derived->FindAspectById(defaultAspect->GetId(), true), defaultAspect);

    auto* rootAdapter = new CAdapter(accessA);
    // A null aspect selects the default aspect, here the root's. Adapters added to the derived
    // class with null get the same one, even after it has an aspect of its own.
    tree.root->AddAdapter(rootAdapter, nullptr, 0, qCTStringRef<qChar>());
    EXPECT_EQ(ToStdString(rootAdapter->GetName()), "<unnamed meta adapter>");
    EXPECT_EQ(rootAdapter->GetAspect(), defaultAspect);
    // These two agree in access class and aspect and differ in id and name. The lookup by access
    // and aspect returns the one added last; the older one is still reached through its id.
    auto* older = new CAdapter(accessB);
    auto* newer = new CAdapter(accessB);
    tree.derived->AddAdapter(older, nullptr, 77, "older"_qs);
    tree.derived->AddAdapter(newer, nullptr, 78, "newer"_qs);
    auto* extraAdapter = new CAdapter(accessA);
    tree.derived->AddAdapter(extraAdapter, extra, 79, "extra"_qs);

    EXPECT_EQ(tree.derived->FindAdapter(accessB, defaultAspect, false), newer); // newest first
    EXPECT_EQ(tree.derived->FindAdapter(accessA, extra, false), extraAdapter);
    // Both keys have to match. On the derived class accessA exists only under the extra aspect, so
    // the default aspect leads to the root's adapter, and only with the bases included.
    EXPECT_EQ(tree.derived->FindAdapter(accessA, defaultAspect, false), nullptr);
    EXPECT_EQ(tree.derived->FindAdapter(accessA, defaultAspect, true), rootAdapter);
    EXPECT_EQ(tree.derived->FindAdapterById(77, false), older);

    qCTVector<qIMetaAspect*> aspects;
    // Aspects come in the order of the newest adapter first, without duplicates: extraAdapter
    // gives extra, then newer and older share the default aspect, which is listed once.
    tree.derived->CollectAdapterAspects(aspects);
    ASSERT_EQ(aspects.GetCount(), 2u);
    EXPECT_EQ(aspects[0], extra);
    EXPECT_EQ(aspects[1], defaultAspect);
    // The array form stops at the given capacity: two aspects are available, one fits, and the
    // result is 1, not the total.
    qIMetaAspect* one[1];
    EXPECT_EQ(tree.derived->CollectAdapterAspects(one, 1), 1u);
    // Emptied before reuse, so the count below cannot include aspects gathered by the earlier
    // call.
    aspects.Clear();
    tree.derived->CollectAspects(aspects);
    EXPECT_EQ(aspects.GetCount(), 2u);
}

// The member lookup goes through attributes, properties, methods, adapters and aspects, each kind
// up the bases before the next; the field lookup stops after the properties.
TEST_F(MetaClassTest, LookupsByIdSearchTheirKindsInOrder)
{
    struct CAdapter : qIMetaAdapter
    {
        void* GetAccess() override { return this; }
        qIMetaClass* GetAccessMetaClass() const override { return qIAccess::s_pMetaClass; }
    };
    STree tree;
    qIMetaMember* rootAttribute = MakeMember(MetaKind_Attribute, "rootAttribute", 10);
    tree.root->AddAttribute(rootAttribute);
    qIMetaMember* property = MakeMember(MetaKind_Property, "property", 20);
    tree.derived->AddProperty(property);
    qIMetaMember* method = MakeMember(MetaKind_Method, "method", 30);
    tree.derived->AddMethod(method);
    // Id 20 is taken by the property as well. Properties are searched before methods, so this
    // method must not be the result for 20.
    tree.derived->AddMethod(MakeMember(MetaKind_Method, "methodLikeTheProperty", 20));
    // Shares id 10 with the root's attribute. With bases the attribute wins although it sits
    // higher up, because attributes are searched through the whole chain first; without bases this
    // method is found.
    qIMetaMember* methodLikeTheRootAttribute = MakeMember(MetaKind_Method, "methodLikeTheRootAttribute", 10);
    tree.derived->AddMethod(methodLikeTheRootAttribute);
    auto* adapter = new CAdapter;
    tree.derived->AddAdapter(adapter, nullptr, 40, "adapter"_qs);
    auto* aspect = new qCBasicMetaAspect;
    tree.derived->AddAspect(aspect, 50, "aspect"_qs);
    // Has the aspect's id 50; adapters are searched before aspects, so the general lookup gives
    // this adapter, while FindAspectById still reaches the aspect.
    tree.derived->AddAdapter(new CAdapter, nullptr, 50, "adapterLikeTheAspect"_qs);

    struct SCase
    {
        u32 m_uId;
        bool m_bWithBases;
        const qIMetaMember* m_pMember;
        // The expected result of the field lookup; null where the id found belongs to a method,
        // adapter or aspect, or is not in use.
        const qIMetaMember* m_pField;
    };
    const qIMetaMember* adapterLikeTheAspect = tree.derived->FindAdapterById(50, false);
    const SCase cases[] = {
        {10, true, rootAttribute, rootAttribute},
        {10, false, methodLikeTheRootAttribute, nullptr},
        {20, false, property, property},
        {30, true, method, nullptr},
        {40, true, adapter, nullptr},
        {50, true, adapterLikeTheAspect, nullptr},
        {60, true, nullptr, nullptr},
    };
    // If this were null, the row for id 50 would expect null and prove nothing about the order.
    ASSERT_NE(adapterLikeTheAspect, nullptr);
    EXPECT_EQ(tree.derived->FindAspectById(50, false), aspect);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uId);
        EXPECT_EQ(tree.derived->FindMemberById(c.m_uId, c.m_bWithBases), c.m_pMember);
        EXPECT_EQ(tree.derived->FindFieldById<qIMetaMember>(c.m_uId, c.m_bWithBases), c.m_pField);
    }
}

TEST_F(MetaClassTest, MembersAreOwnedUnlessFlagged)
{
    // Members are counted relative to this value, so test members alive elsewhere in the process
    // do not matter.
    const int before = CTestMember::Alive();
    CTestMember* kept = MakeMember(MetaKind_Attribute, "kept");
    // With this flag Clear leaves the member alive, and the test has to delete an attribute
    // itself.
    kept->SetFlags(MetaItem_NotOwned, true);
    CTestMember* keptMethod = MakeMember(MetaKind_Method, "keptMethod");
    keptMethod->SetFlags(MetaItem_NotOwned, true);
    {
        STree tree;
        tree.derived->AddAttribute(kept);
        tree.derived->AddAttribute(MakeMember(MetaKind_Attribute, "owned"));
        tree.derived->AddMethod(keptMethod);
        tree.derived->AddMethod(MakeMember(MetaKind_Method, "ownedMethod"));
        // Two flagged and two owned members are alive; the Clear below deletes just the owned
        // pair.
        EXPECT_EQ(CTestMember::Alive(), before + 4);

        // Clear removes every member; flagged ones survive, emptied.
        tree.derived->Clear();
        EXPECT_EQ(CTestMember::Alive(), before + 2);
        EXPECT_TRUE(kept->GetName().IsEmpty());
        EXPECT_TRUE(tree.derived->GetAttributes().IsEmpty());
        EXPECT_TRUE(tree.derived->GetMethods().IsEmpty());

        // Destruction: a flagged attribute survives, any other member is deleted.
        tree.derived->AddAttribute(kept);
        tree.derived->AddMethod(keptMethod);
    }
    // Only kept is left. keptMethod was deleted with its class despite the flag, so deleting it
    // here too would be a double delete.
    EXPECT_EQ(CTestMember::Alive(), before + 1);
    delete kept;
    EXPECT_EQ(CTestMember::Alive(), before);
}

TEST_F(MetaClassTest, LayoutDumpMapsEveryByte)
{
    qCMetaClass meta;
    meta.SetName("qCLayout"_qs);
    // The 12 bytes are filled completely: bytes 0 to 7 hold the virtual table pointer and bytes 8
    // to 11 the u32 attribute, so the padding is 0.
    meta.SetLayout(12, 4);
    auto* attribute = new CTestMember(MetaKind_Attribute, 8);
    attribute->SetName("m_uCount"_qs);
    // The dump prints ids in decimal, so 0x42 appears as 66.
    attribute->SetId(0x42);
    attribute->SetValueType(GetNativeMetaClass<u32>());
    meta.AddAttribute(attribute);

    CRecordingWriter writer;
    meta.DumpLayout(writer);
    EXPECT_EQ(writer.m_sTitle, "qCLayout");
    EXPECT_EQ(writer.m_vLines, (std::vector<std::string>{"Size : 12", "Align : 4", "Padding : 0"}));
    EXPECT_EQ(writer.m_vHeader, (std::vector<std::string>{"Address", "Class", "Attribute", "Type", "Id"}));
    // One row for each byte, with decimal addresses from 000 to 011.
    ASSERT_EQ(writer.m_vRows.size(), 12u);
    EXPECT_EQ(writer.m_vRows[0], (std::vector<std::string>{"000", "qCLayout", "vftp"}));
    EXPECT_EQ(writer.m_vRows[7], (std::vector<std::string>{"007", "qCLayout", "vftp"}));
    EXPECT_EQ(writer.m_vRows[11], (std::vector<std::string>{"011", "qCLayout", "m_uCount : qUInt", "qUInt", "66"}));
    EXPECT_TRUE(writer.m_bEnded);

    // Without a virtual table the first bytes are padding.
    meta.SetNoVTable(true);
    // A second writer, because the first still holds three lines and index 2 would give its old
    // padding line.
    CRecordingWriter plain;
    meta.DumpLayout(plain);
    EXPECT_EQ(plain.m_vLines[2], "Padding : 8");
}

TEST_F(MetaClassTest, UserDataAndCategories)
{
    // Increments a counter of the test when destroyed, which shows the moment at which user data
    // deletes the object it owns.
    struct CCounted
    {
        explicit CCounted(int* counter) : m_pCounter(counter) {}
        virtual ~CCounted() { ++*m_pCounter; }
        int* m_pCounter;
    };
    int destroyed = 0;
    STree tree;
    qCMetaClass* meta = tree.derived;

    EXPECT_EQ(meta->FindUserData(MetaUserData_Library), nullptr);
    // Filters share one entry: the second call appends to the text after a semicolon instead of
    // replacing it.
    meta->AddFileFilter("*.level.ot"_qs);
    meta->AddFileFilter("*.lvl"_qs);
    ASSERT_NE(meta->FindFileFilter(), nullptr);
    EXPECT_EQ(ToStdString(*meta->FindFileFilter()), "*.level.ot;*.lvl");

    int editorA = 0, editorB = 0;
    meta->SetUserData<int*>(MetaUserData_ResourceEditor, &editorA);
    meta->SetUserData<int*>(MetaUserData_ResourceEditor, &editorB);
    ASSERT_NE(meta->FindUserDataValue<int*>(MetaUserData_ResourceEditor), nullptr);
    EXPECT_EQ(*meta->FindUserDataValue<int*>(MetaUserData_ResourceEditor), &editorB);
    // One entry for the file filters and one for the resource editor: setting a value under an
    // existing key replaces it, unlike the filters above.
    EXPECT_EQ(meta->GetUserData().GetCount(), 2u);
    // A lookup with the wrong value type finds nothing rather than a misread value.
    EXPECT_EQ(meta->FindUserDataValue<u32>(MetaUserData_ResourceEditor), nullptr);

    // This kind of entry owns the object behind its pointer, so RemoveUserData deletes both and
    // the counter rises to 1.
    meta->AddOwnPointerUserData<CCounted>(0x1234)->SetValue(new CCounted(&destroyed));
    // Stays until Clear, which has to cope with an entry that holds no object; it adds nothing to
    // the counter.
    meta->AddOwnPointerUserData<CCounted>(0x1235); // never given an object
    EXPECT_TRUE(meta->RemoveUserData(0x1234));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(meta->RemoveUserData(0x1234));
    meta->AddOwnPointerUserData<CCounted>(0x1236)->SetValue(new CCounted(&destroyed));

    // Categories: the nearest class that has one, else the default.
    EXPECT_EQ(FindCategory(meta), nullptr);
    EXPECT_EQ(ToStdString(GetCategory(meta).GetName()), "Default");
    EXPECT_EQ(ToStdString(GetCategory(meta).GetIconPath()), "Editor\\Icon\\16-file-archive.png");
    // Attaching gives the stored category, the one the lookup then finds.
    EXPECT_EQ(AddCategory(nullptr, qCMetaClassCategory("Logic"_qs, "a.png"_qs)), nullptr);
    const qCMetaClassCategory* added = AddCategory(tree.root, qCMetaClassCategory("Logic"_qs, "a.png"_qs));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(FindCategory(meta), added);
    EXPECT_EQ(ToStdString(FindCategory(meta)->GetName()), "Logic");
    // Same name, different icon: the icon path takes part in the comparison. Both operators are
    // checked, as one could disagree with the other.
    EXPECT_FALSE(qCMetaClassCategory("Logic"_qs, "a.png"_qs) == qCMetaClassCategory("Logic"_qs, "b.png"_qs));
    EXPECT_TRUE(qCMetaClassCategory("Logic"_qs, "a.png"_qs) != qCMetaClassCategory("Logic"_qs, "b.png"_qs));

    // Icons are looked up through the bases as well.
    auto* icon = new qCIconMetaItemUserDataBase;
    icon->SetIconPath("Editor\\Icon\\gear.png"_qs);
    tree.root->AddUserData(icon);
    EXPECT_EQ(meta->FindIconUserData(), icon);
    // The own lookup stops at the class itself, and the icon is attached to the root.
    EXPECT_EQ(meta->FindOwnIconUserData(), nullptr);

    meta->Clear(); // clearing the item destroys its user data, the owned object too
    // One destruction comes from removing 0x1234, the other from clearing 0x1236.
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(meta->GetUserData().IsEmpty());
}

TEST_F(MetaClassTest, ArgumentsDrawConsecutiveIds)
{
    qCTVector<qCMetaArgument> arguments;
    // Has to be read before Resize, which constructs the arguments. They draw from the same
    // falling counter as members, giving first, first - 1 and first - 2.
    const u32 first = PeekNextMemberId();
    arguments.Resize(3);
    ASSERT_EQ(arguments.GetCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(arguments[i].GetId(), first - i);
        EXPECT_EQ(arguments[i].GetKind(), u32(MetaKind_Argument));
        EXPECT_TRUE(arguments[i].HasFlags(MetaItem_Trait1 | MetaItem_Trait2));
        EXPECT_EQ(arguments[i].GetValueType(), nullptr);
    }
    // The shrink below then drops an element whose name is long, not just freshly constructed
    // ones, and must leave the first element in place.
    arguments[2].SetName("a name long enough to be owned"_qs);
    arguments.Resize(1);
    EXPECT_EQ(arguments.GetCount(), 1u);
}
