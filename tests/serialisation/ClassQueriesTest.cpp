/*
 * Checks queries over the registered class tree: base tests, roots, common bases, user data found
 * through a chain, classes of a kind, grouping by category and name order. Two small trees are
 * declared and registered at file scope, and fill functions give two of the classes categories and
 * user data. The fixture starts the meta system before its first test, after which the tests read
 * the resulting metaclasses through their static getters. Expected lists depend on the order in
 * which the registry holds the classes.
 */
#include "meta/ClassRegistration.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ClassQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// R <- A <- A1, R <- B (abstract); U stands alone.
class qCQueryRoot
{
    Q_META_CLASS(qCQueryRoot, 0x7E5C0501u)
public:
    virtual ~qCQueryRoot() = default;
};
class qCQueryA : public qCQueryRoot
{
    Q_META_CLASS(qCQueryA, 0x7E5C0502u)
};
class qCQueryA1 : public qCQueryA
{
    Q_META_CLASS(qCQueryA1, 0x7E5C0503u)
};
class qCQueryB : public qCQueryRoot
{
    Q_META_CLASS(qCQueryB, 0x7E5C0504u)
};
// A second tree with its own root, needed for pairs of classes that have no common base.
class qCQueryU
{
    Q_META_CLASS(qCQueryU, 0x7E5C0505u)
public:
    virtual ~qCQueryU() = default;
};

namespace
{
constexpr u32 kMarkId = 0x7E5C05FFu;

// The user data is attached to this class alone, so finding it from qCQueryA1 proves that the
// search climbs to the base.
void FillA(qIMetaClass* meta)
{
    AddCategory(meta, qCMetaClassCategory("Tools"_qs, "a.png"_qs));
    meta->AttachUserData<u32>(kMarkId, 1);
}
// The icon differs from the one in FillA, which shows whose record a group keeps when two
// categories share a name.
void FillB(qIMetaClass* meta)
{
    // Another record with the same name.
    AddCategory(meta, qCMetaClassCategory("Tools"_qs, "b.png"_qs));
}
} // namespace

// Roots name qCNullClass as their base. The abstract option on qCQueryB is what drops it from the
// concrete list while it stays in the full one.
Q_META_CLASS_REGISTER(qCQueryRoot, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCQueryA, qCQueryRoot, MetaClassOption_None, &FillA)
Q_META_CLASS_REGISTER(qCQueryA1, qCQueryA, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCQueryB, qCQueryRoot, MetaClassOption_Abstract, &FillB)
Q_META_CLASS_REGISTER(qCQueryU, qCNullClass, MetaClassOption_None, nullptr)

namespace
{
class ClassQueriesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    static std::vector<std::string> Names(const qCTVector<qIMetaClass*>& classes)
    {
        std::vector<std::string> names;
        for (const qIMetaClass* meta : classes)
            names.push_back(Str(meta->GetName()));
        return names;
    }
};

TEST_F(ClassQueriesTest, ChainsRootsAndCommonBases)
{
    const qIMetaClass* r = qCQueryRoot::GetStaticMetaClass();
    const qIMetaClass* a = qCQueryA::GetStaticMetaClass();
    const qIMetaClass* a1 = qCQueryA1::GetStaticMetaClass();
    const qIMetaClass* b = qCQueryB::GetStaticMetaClass();
    const qIMetaClass* u = qCQueryU::GetStaticMetaClass();

    EXPECT_FALSE(InheritsFrom(a, a)) << "not its own base";
    EXPECT_TRUE(a->IsKindOf(a));
    EXPECT_TRUE(InheritsFrom(a1, r));
    EXPECT_TRUE(InheritsFrom(a1, a));
    EXPECT_FALSE(InheritsFrom(r, a1));
    EXPECT_FALSE(InheritsFrom(nullptr, r));

    EXPECT_EQ(GetRootClass(a1), r);
    EXPECT_EQ(GetRootClass(r), r);
    EXPECT_EQ(GetRootClass(nullptr), nullptr);

    // Pairs are given in both orders because the answer must not depend on it. For a1 and b the
    // chains a1, a, r and b, r first meet at r. A class paired with itself yields itself, although
    // InheritsFrom denies that it is its own base.
    const struct
    {
        const qIMetaClass* x;
        const qIMetaClass* y;
        const qIMetaClass* common;
    } kCases[] = {{a1, a, a}, {a, a1, a}, {a1, b, r}, {b, a1, r}, {a1, a1, a1}, {a1, u, nullptr},
                  {u, r, nullptr}, {nullptr, a, nullptr}};
    for (const auto& c : kCases)
        EXPECT_EQ(FindCommonBase(c.x, c.y), c.common)
            << (c.x ? Str(c.x->GetName()) : "null") << " / " << (c.y ? Str(c.y->GetName()) : "null");

    // Checked on its own first, since the comparison that follows would also hold for two nulls.
    ASSERT_NE(FindUserDataInChain(a1, kMarkId), nullptr);
    EXPECT_EQ(FindUserDataInChain(a1, kMarkId), a->FindUserData(kMarkId));
    EXPECT_EQ(FindUserDataInChain(b, kMarkId), nullptr);
}

TEST_F(ClassQueriesTest, ClassesOfKindInRegistryOrder)
{
    qCTVector<qIMetaClass*> all, concrete;
    CollectClassesOfKind(qCQueryRoot::GetStaticMetaClass(), all);
    CollectConcreteClassesOfKind(qCQueryRoot::GetStaticMetaClass(), concrete);
    // The class asked about is left out, just as InheritsFrom leaves it out.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"qCQueryA", "qCQueryA1", "qCQueryB"}));
    EXPECT_EQ(Names(concrete), (std::vector<std::string>{"qCQueryA", "qCQueryA1"}));

    std::vector<std::string> visited;
    // The lambda captures nothing, so the vector travels through the untyped context pointer and
    // is cast back inside.
    ForEachClassOfKind(
        qCQueryA::GetStaticMetaClass(),
        [](void* out, qIMetaClass* meta) {
            static_cast<std::vector<std::string>*>(out)->push_back(Str(meta->GetName()));
            return false;
        },
        &visited);
    EXPECT_EQ(visited, (std::vector<std::string>{"qCQueryA1"}));
}

TEST_F(ClassQueriesTest, CategoryGroupsByNameInOrderOfFirstMeeting)
{
    qCTVector<qSMetaClassCategoryGroup> groups;
    // The order of this list fixes the result: qCQueryU has no category and opens "Default", then
    // qCQueryA opens "Tools". qCQueryA1 has no fill function either, yet it lands in "Tools"
    // through its base.
    for (qIMetaClass* meta : {qCQueryU::GetStaticMetaClass(), qCQueryA::GetStaticMetaClass(),
                              qCQueryB::GetStaticMetaClass(), qCQueryRoot::GetStaticMetaClass(),
                              qCQueryA1::GetStaticMetaClass()})
        AddToCategoryGroup(groups, meta);
    // A null class adds neither a group nor an entry.
    AddToCategoryGroup(groups, nullptr);
    ASSERT_EQ(groups.GetCount(), 2u);
    EXPECT_EQ(Str(groups[0].m_pCategory->GetName()), "Default");
    EXPECT_EQ(Names(groups[0].m_vClasses), (std::vector<std::string>{"qCQueryU", "qCQueryRoot"}));
    EXPECT_EQ(Str(groups[1].m_pCategory->GetName()), "Tools");
    EXPECT_EQ(Str(groups[1].m_pCategory->GetIconPath()), "a.png") << "the first class's record";
    EXPECT_EQ(Names(groups[1].m_vClasses), (std::vector<std::string>{"qCQueryA", "qCQueryB", "qCQueryA1"}));
}

TEST_F(ClassQueriesTest, NamesCompareBytewise)
{
    auto* x = MakeMember(MetaKind_Attribute, "abc");
    auto* y = MakeMember(MetaKind_Attribute, "abd");
    auto* z = MakeMember(MetaKind_Attribute, "ab");
    auto* upper = MakeMember(MetaKind_Attribute, "Abc");
    EXPECT_LT(CompareClassNames(x, y), 0);
    EXPECT_GT(CompareClassNames(y, x), 0);
    EXPECT_EQ(CompareClassNames(x, x), 0);
    EXPECT_GT(CompareClassNames(x, z), 0) << "a prefix sorts first";
    // 'A' is 65 and 'a' is 97, so the upper-case name comes first.
    EXPECT_LT(CompareClassNames(upper, x), 0) << "bytes, not case-folded";
    // These members were not added to a metaclass, so the test deletes them itself.
    for (auto* m : {x, y, z, upper})
        delete m;
}
} // namespace
