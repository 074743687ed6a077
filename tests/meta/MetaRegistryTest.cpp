#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A small class tree registered the way every reflected class is: Base <- Left, Base <- Right,
// with hand-written creation callbacks so the registry alone is under test.
struct STestClass
{
    qIMetaClass* meta = nullptr;
    u32 id;
    const char* name;
    STestClass* base;
    qFnMetaClassFill fill;
    bool abstract = false;
    int fills = 0;
};

void FillBase(qIMetaClass* meta);
void FillLeft(qIMetaClass* meta);

STestClass g_Base{nullptr, 0x7E570001u, "qCTestBase", nullptr, &FillBase};
STestClass g_Left{nullptr, 0x7E570002u, "qCTestLeft", &g_Base, &FillLeft, true};
STestClass g_Right{nullptr, 0x7E570003u, "qCTestRight", &g_Base, nullptr};
STestClass g_Late{nullptr, 0x7E570004u, "qCTestLate", nullptr, &FillLeft};

// The creation callback of a class: find it by key, or make it and run its base's callback.
void Create(STestClass& c)
{
    qSMetaTypeKey key;
    key.Push(c.id, false);
    if (qIMetaClass* found = FindMetaClassByKey(key))
    {
        c.meta = found;
        return;
    }
    auto* meta = new qCMetaClass;
    c.meta = meta;
    if (c.base)
        Create(*c.base);
    else
        qCNullClass::_CreateMetaClass();
    meta->SetLayout(8, 4);
    meta->SetName(qCTStringRef<qChar>(c.name));
    meta->SetTypeId(c.id);
    meta->SetAbstract(c.abstract);
    PublishMetaClass(meta, c.fill);
    if (c.base)
        meta->SetBaseClass(static_cast<qCKindMetaClass*>(c.base->meta));
}

void FillBase(qIMetaClass* meta)
{
    EXPECT_EQ(meta, g_Base.meta);
    EXPECT_TRUE(MetaMemberGroup().IsEmpty());
    MetaMemberGroup().Assign("Left over"_qs);
    ++g_Base.fills;
    // A class published while the fill phase runs is not filled by it.
    Create(g_Late);
}
void FillLeft(qIMetaClass* meta)
{
    EXPECT_EQ(meta, g_Left.meta);
    EXPECT_TRUE(MetaMemberGroup().IsEmpty()); // reset before every fill callback
    ++g_Left.fills;
}

// Derived classes are queued before their base: the base is still created once.
qSMetaRegistrationStub s_LeftStub(g_Left.meta, [] { Create(g_Left); });
qSMetaRegistrationStub s_RightStub(g_Right.meta, [] { Create(g_Right); });
qSMetaRegistrationStub s_BaseStub(g_Base.meta, [] { Create(g_Base); });
const bool g_bPendingAtStart = g_Left.meta == MetaClassPending() && g_Base.meta == MetaClassPending();

u32 CountWithId(u32 id)
{
    u32 n = 0;
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        n += meta->GetTypeId() == id;
    return n;
}

u32 IndexOf(const qIMetaClass* meta)
{
    u32 index = 0;
    EXPECT_TRUE(MetaRegistry().m_vClasses.IndexOf(const_cast<qIMetaClass*>(meta), index));
    return index;
}

class MetaRegistryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(MetaRegistryTest, ClassTreeIsBuiltOnceBasesFirstAndLinked)
{
    EXPECT_TRUE(g_bPendingAtStart);
    EXPECT_EQ(CountWithId(g_Base.id), 1u);
    EXPECT_EQ(CountWithId(qCNullClass::kTypeId), 1u);
    auto* base = static_cast<qCKindMetaClass*>(g_Base.meta);
    // A root made sure the null class exists but is not linked to it.
    EXPECT_EQ(base->GetBaseClass(), nullptr);
    EXPECT_EQ(base->GetDerivedCount(), 2u);
    EXPECT_EQ(base->GetFirstDerivedClass(), g_Right.meta); // newest first
    EXPECT_EQ(g_Left.meta->GetBaseClass(), base);
    EXPECT_EQ(g_Right.meta->GetBaseClass(), base);
    EXPECT_LT(IndexOf(base), IndexOf(g_Left.meta));

    EXPECT_TRUE(g_Left.meta->IsKindOf(g_Left.meta));
    EXPECT_TRUE(g_Left.meta->IsKindOf(base));
    EXPECT_FALSE(base->IsKindOf(g_Left.meta));
    EXPECT_FALSE(g_Left.meta->IsKindOf(g_Right.meta));

    // Classes created in the create phase are finalised; one published later is not.
    for (const STestClass* c : {&g_Base, &g_Left, &g_Right})
    {
        EXPECT_TRUE(c->meta->IsFinalized()) << c->name;
    }
    EXPECT_FALSE(g_Late.meta->IsFinalized());
    // Finalize gave the root its default aspect, shared by the whole tree.
    ASSERT_NE(base->GetDefaultAspect(), nullptr);
    EXPECT_EQ(ToStdString(base->GetDefaultAspect()->GetName()), "Default aspect");
    EXPECT_TRUE(base->GetDefaultAspect()->IsDefaultAspect());
    EXPECT_EQ(g_Left.meta->GetDefaultAspect(), base->GetDefaultAspect());
    EXPECT_TRUE(g_Left.meta->GetAspects().IsEmpty());
}

TEST_F(MetaRegistryTest, FillPhaseRunsEachCallbackOnceThenReleasesItsLists)
{
    EXPECT_EQ(g_Base.fills, 1);
    EXPECT_EQ(g_Left.fills, 1);
    EXPECT_TRUE(MetaMemberGroup().IsEmpty()); // reset after the phase
    EXPECT_EQ(MetaRegistry().m_vPending.GetCount(), 0u);
    // The class published from a fill callback exists but was never filled.
    ASSERT_NE(g_Late.meta, nullptr);
    EXPECT_TRUE(IsMetaClassRegistered(g_Late.meta));
    EXPECT_EQ(g_Late.meta, FindMetaClassById(g_Late.id));

    // Running a creation callback again only finds the existing class.
    Create(g_Left);
    Create(g_Base);
    EXPECT_EQ(CountWithId(g_Left.id), 1u);
    EXPECT_EQ(CountWithId(g_Base.id), 1u);
}

TEST_F(MetaRegistryTest, LookupsByKeyIdAndName)
{
    CMetaMessages messages;
    qSMetaTypeKey key;
    key.Push(g_Right.id, false);
    EXPECT_EQ(FindMetaClassByKey(key), g_Right.meta);
    // The count does not take part; the const mask does.
    key.m_uCount = 5;
    EXPECT_EQ(FindMetaClassByKey(key), g_Right.meta);
    qSMetaTypeKey constKey;
    constKey.Push(g_Right.id, true);
    EXPECT_EQ(FindMetaClassByKey(constKey), nullptr);
    EXPECT_TRUE(messages.Get().empty()); // creation callbacks probe by key: a miss is silent

    EXPECT_EQ(FindMetaClassById(g_Left.id), g_Left.meta);
    EXPECT_EQ(FindMetaClassByName("qCTestLeft"), g_Left.meta);
    EXPECT_EQ(FindMetaClassByNameEx("qctestleft", false), g_Left.meta);
    EXPECT_TRUE(messages.Get().empty());

    // Misses give null and no message; asked to, the lookups name what was asked for.
    EXPECT_EQ(FindMetaClassById(0x7E57FFFFu), nullptr);
    EXPECT_EQ(FindMetaClassByName("qctestleft"), nullptr);
    EXPECT_EQ(FindMetaClassByNameEx("qCTestNone", false), nullptr);
    EXPECT_EQ(FindMetaClassByName(nullptr), nullptr);
    EXPECT_TRUE(messages.Get().empty());
    EXPECT_EQ(FindMetaClassById(0x7E57FFFFu, true), nullptr);
    EXPECT_TRUE(messages.Contains("0x7E57FFFF"));
    EXPECT_EQ(FindMetaClassByName("qctestleft", true), nullptr);
    EXPECT_TRUE(messages.Contains("'qctestleft'"));
    EXPECT_EQ(FindMetaClassByKey(constKey, true), nullptr);
    EXPECT_TRUE(messages.Contains("7e570003"));

    qIMetaClass* voidClass = GetVoidMetaClass();
    EXPECT_EQ(GetVoidMetaClass(), voidClass);
    EXPECT_EQ(voidClass->GetTypeId(), 2u);
    EXPECT_TRUE(voidClass->HasNoVTable());
    EXPECT_EQ(voidClass->GetLayout().m_uSize, 0u);
    EXPECT_EQ(voidClass->GetClassVersion(), (qSClassVersion{1, 0}));
    EXPECT_EQ(FindMetaClassByName("Void", false), nullptr);
    EXPECT_EQ(FindMetaClassByNameEx("Void", false), voidClass);
}

TEST_F(MetaRegistryTest, ClassesOfAKind)
{
    qCTVector<qIMetaClass*> out;
    CollectMetaClassesOfKind(g_Base.meta, out, true);
    ASSERT_EQ(out.GetCount(), 2u); // the base itself is never listed
    EXPECT_TRUE(out.Contains(g_Left.meta) && out.Contains(g_Right.meta));
    out.Clear();
    CollectMetaClassesOfKind(g_Base.meta, out, false);
    ASSERT_EQ(out.GetCount(), 1u); // the abstract one is left out
    EXPECT_EQ(out[0], g_Right.meta);
    out.Clear();
    CollectDirectSubClasses(g_Base.meta, out);
    EXPECT_EQ(out.GetCount(), 2u);

    struct SVisit
    {
        int calls = 0;
        static bool StopAtFirst(void* user, qIMetaClass*)
        {
            ++static_cast<SVisit*>(user)->calls;
            return true;
        }
        static bool Never(void* user, qIMetaClass*)
        {
            ++static_cast<SVisit*>(user)->calls;
            return false;
        }
    };
    SVisit visit;
    ForEachMetaClassOfKind(g_Base.meta, &SVisit::StopAtFirst, &visit);
    EXPECT_EQ(visit.calls, 1);
    visit.calls = 0;
    ForEachDirectSubClass(g_Base.meta, &SVisit::Never, &visit);
    EXPECT_EQ(visit.calls, 2);
}

TEST_F(MetaRegistryTest, KeysHoldEightIds)
{
    qSMetaTypeKey key;
    for (u32 i = 0; i < 8; ++i)
        EXPECT_TRUE(key.Push(100 + i, i == 3));
    EXPECT_FALSE(key.HasOverflowed());
    EXPECT_FALSE(key.Push(999, true));
    EXPECT_TRUE(key.HasOverflowed());
    EXPECT_EQ(key.m_uCount, 8u);
    EXPECT_EQ(key.m_uConstMask, 0x08u);
    EXPECT_EQ(key.m_aIds[7], 107u);
}

// Teardown destroys every class once; a second teardown and the exit-time guard do nothing.
// Run in a child process so the other tests keep their registry.
TEST_F(MetaRegistryTest, TeardownIsFinal)
{
    EXPECT_EXIT(
        {
            static int destroyed = 0;
            struct CCounted : qCMetaClass
            {
                ~CCounted() override { ++destroyed; }
            };
            auto* counted = new CCounted;
            counted->SetTypeId(0x7E570009u);
            PublishMetaClass(counted, nullptr);
            DestroyMetaRegistry();
            const bool ok = destroyed == 1 && !IsMetaRegistryCreated();
            DestroyMetaRegistry();
            if (!ok || destroyed != 1)
                std::exit(1);
            // Kept pointers of the old registry are never handed out again.
            qIMetaClass* floatClass = GetNativeMetaClass<float>();
            std::exit(IsMetaClassRegistered(floatClass) && floatClass->GetTypeId() == 15 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
