/*
 * Registers a small resource class, an untyped reference that counts its live objects, and two
 * typed references, one of them to an id that no class has. The tests then check the meta class of
 * a typed reference: its key, names and base, how it makes and destroys objects in raw storage,
 * and how a vector of references builds on it. The trait specialisations come before the
 * registration macros, because a template must be specialised before its first use would
 * instantiate it.
 */
#include "meta/MetaTestSupport.h"

#include "meta/CollectionMetaClass.h"
#include "meta/ResourceRefMetaClass.h"

#include <gtest/gtest.h>

namespace
{
// A resource class, the untyped reference and a typed reference as the resource module shapes them.
class CTestResource
{
    Q_META_CLASS(CTestResource, 0x7E5F0001u)

public:
    virtual ~CTestResource() = default;
};

class CTestRefBase
{
    Q_META_VALUE_CLASS(CTestRefBase, 0x7E5F0100u)

public:
    CTestRefBase() { ++Alive(); }
    // Written out because the implicit copy constructor would copy the name without counting. The
    // destructor would still count down, so one copy made and destroyed would leave Alive() at -1.
    CTestRefBase(const CTestRefBase& other) : m_iName(other.m_iName) { ++Alive(); }
    ~CTestRefBase() { --Alive(); }
    bool operator==(const CTestRefBase& other) const { return m_iName == other.m_iName; }

    // One counter for all typed references, as it lives in the base class, which is not a
    // template.
    static int& Alive()
    {
        static int s_Alive = 0;
        return s_Alive;
    }

    int m_iName = 0;
};

// The id only makes the types distinct. No data is added, so the base's constructors, comparison
// and counter do all the work.
template <u32 ResourceId>
class CTestRef : public CTestRefBase
{
public:
    static constexpr u32 kResourceTypeId = ResourceId;
};

using CResourceRef = CTestRef<0x7E5F0001u>;
using CMissingRef = CTestRef<0x7E5F0FFFu>; // no class has this id
using CRefMeta = qCTResourceRefMetaClass<CResourceRef>;
} // namespace

// A specialisation has to be declared in a namespace enclosing the primary template, so the
// unnamed namespace is closed before it and opened again afterwards.
template <u32 Id>
struct qSTIsResourceRef<CTestRef<Id>> : std::true_type
{
};
// A reference holds one int and no pointer into itself, so nothing in it depends on its address.
template <u32 Id>
struct qSIsRelocatable<CTestRef<Id>> : std::true_type
{
};

namespace
{
// This label is built into others: the reference and the vector of references both end their
// labels with it.
void FillTestResource(qIMetaClass* meta)
{
    meta->SetLabel("Test resource"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(CTestResource, qCNullClass, MetaClassOption_None, &FillTestResource)
Q_META_CLASS_REGISTER(CTestRefBase, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_RESOURCE_REF_INSTANCE(CResourceRef)
Q_META_RESOURCE_REF_INSTANCE(CMissingRef)
Q_META_COLLECTION_INSTANCE(CResourceRef)

namespace
{
class ResourceRefMetaClassTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(ResourceRefMetaClassTest, OneClassPerResourceNamedAfterIt)
{
    // The first part is shared by all reference classes and is what GetTypeId answers; the second
    // is the resource's id and tells them apart.
    qSMetaTypeKey key;
    key.Append(0x010CCA91u);
    key.Append(0x7E5F0001u);
    qIMetaClass* found = FindMetaClassByKey(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, CRefMeta::s_pMetaClass);
    EXPECT_EQ(GetMetaType<CResourceRef>(), found);
    // Creating the class a second time must keep the first one: the pointer stays the same, and
    // the count below finds the key once.
    CRefMeta::_CreateMetaClass();
    EXPECT_EQ(CRefMeta::s_pMetaClass, found);
    u32 withKey = 0;
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        withKey += meta->MakeTypeKey() == key;
    EXPECT_EQ(withKey, 1u);

    auto* reference = static_cast<qIResourceRefMetaClass*>(found);
    EXPECT_EQ(reference->GetTypeId(), 0x010CCA91u);
    EXPECT_EQ(reference->GetResourceTypeId(), 0x7E5F0001u);
    EXPECT_EQ(reference->GetResourceClass(), CTestResource::s_pMetaClass);
    EXPECT_EQ(Str(reference->GetName()), "qCTResourceRef<CTestResource>");
    EXPECT_EQ(Str(reference->GetLabel()), "Reference to Test resource");

    // It behaves as a class derived from the untyped reference.
    qIMetaClass* untyped = CTestRefBase::s_pMetaClass;
    EXPECT_EQ(reference->GetBaseClass(), untyped);
    EXPECT_TRUE(reference->IsKindOf(reference));
    EXPECT_TRUE(reference->IsKindOf(untyped));
    // Kinship follows the reference's own base, not the resource it points to.
    EXPECT_FALSE(reference->IsKindOf(CTestResource::s_pMetaClass));
    // Without this, two missing aspects would compare equal and the next check would pass for
    // nothing.
    ASSERT_NE(untyped->GetDefaultAspect(), nullptr);
    EXPECT_EQ(reference->GetDefaultAspect(), untyped->GetDefaultAspect());

    // A resource class that is not registered leaves the reference unnamed.
    auto* missing = static_cast<qIResourceRefMetaClass*>(qCTResourceRefMetaClass<CMissingRef>::s_pMetaClass);
    ASSERT_TRUE(IsMetaClassReady(missing));
    EXPECT_EQ(missing->GetResourceClass(), nullptr);
    EXPECT_TRUE(missing->GetName().IsEmpty());
    EXPECT_TRUE(missing->GetLabel().IsEmpty());
}

TEST_F(ResourceRefMetaClassTest, ReferencesAreMadeCopiedAndDestroyedInPlace)
{
    qIMetaClass* meta = CRefMeta::s_pMetaClass;
    EXPECT_EQ(meta->GetLayout().m_uSize, sizeof(CResourceRef));
    EXPECT_EQ(meta->GetLayout().m_uAlignment, alignof(CResourceRef));

    // The count is taken first and only differences are checked, so references alive elsewhere do
    // not disturb the test.
    const int alive = CTestRefBase::Alive();
    // Plain aligned bytes: declaring them runs no constructor and leaving the scope runs no
    // destructor, so every object here is made and ended through the meta class.
    alignas(CResourceRef) unsigned char storage[sizeof(CResourceRef)];
    alignas(CResourceRef) unsigned char copy[sizeof(CResourceRef)];
    ASSERT_TRUE(meta->Construct(storage));
    // Differs from the default 0, so a copy that was merely default-constructed would be noticed.
    reinterpret_cast<CResourceRef*>(storage)->m_iName = 42;
    ASSERT_TRUE(meta->CopyConstruct(copy, storage));
    EXPECT_EQ(reinterpret_cast<CResourceRef*>(copy)->m_iName, 42);
    EXPECT_TRUE(meta->Equals(copy, storage));
    EXPECT_EQ(CTestRefBase::Alive(), alive + 2);
    meta->Destruct(copy);
    meta->Destruct(storage);
    EXPECT_EQ(CTestRefBase::Alive(), alive);

    EXPECT_FALSE(meta->Construct(nullptr));
    // storage no longer holds an object at this point, so the call relies on a null target being
    // refused before the source is read.
    EXPECT_FALSE(meta->CopyConstruct(nullptr, storage));
    meta->Destruct(nullptr);
    EXPECT_EQ(CTestRefBase::Alive(), alive);
}

TEST_F(ResourceRefMetaClassTest, VectorsOfReferencesAreKeyedByTheReference)
{
    qSMetaTypeKey key;
    // The vector's own two parts are followed by the element's whole key. A reference adds two
    // parts, where a plain element such as qFloat adds one.
    for (u32 id : {0x010CCA8Cu, 0x00002108u, 0x010CCA91u, 0x7E5F0001u})
        key.Append(id);
    qIMetaClass* vector = qCTVectorMetaClass<qCTVector<CResourceRef>>::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(vector));
    EXPECT_EQ(FindMetaClassByKey(key), vector);
    EXPECT_EQ(static_cast<qIVectorMetaClass*>(vector)->GetElementType(), CRefMeta::s_pMetaClass);
    EXPECT_EQ(Str(vector->GetName()), "qCTVector<qCTResourceRef<CTestResource>>");
    EXPECT_EQ(Str(vector->GetLabel()), "Vector of Reference to Test resource");
}
} // namespace
