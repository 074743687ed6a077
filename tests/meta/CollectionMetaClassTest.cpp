/*
 * Exercises the meta classes of containers: how their type keys, names and base classes are formed
 * from the element type, and how elements are reached, inserted and removed through collection
 * accesses. Part of the tests use the registered instances, which depend on start-up having run
 * and are shared by the whole program. Others build adapters or meta classes on the stack, so that
 * hooks, labels and names can be changed without touching the registered ones. Containers are
 * passed in variants that borrow them together with a meta class, and that meta class decides how
 * an access treats them.
 */
#include "meta/MetaTestSupport.h"

#include "meta/CollectionMetaClass.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Element types registered only by this test program.
Q_META_COLLECTION_INSTANCE(u32)
Q_META_COLLECTION_INSTANCE(qIEnumSuperType*)

namespace
{
using FloatVector = qCTVector<float>;
using FloatVectorMeta = qCTVectorMetaClass<FloatVector>;
using FloatBufferMeta = qCTBufferMetaClass<qCTBuffer<float>>;
using StringVector = qCTVector<qCTString<qChar>>;
using StringVectorMeta = qCTVectorMetaClass<StringVector>;

class CollectionMetaClassTest : public ::testing::Test
{
protected:
    // The static s_pMetaClass pointers used throughout are ready to use after this start-up; tests
    // that depend on them still assert it first.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// The order of the ids is part of the key: the container's ids come first and the element's
// follow. A vector of float is {0x010CCA8C, 0x2108, 15}.
qSMetaTypeKey KeyOf(std::initializer_list<u32> ids)
{
    qSMetaTypeKey key;
    for (u32 id : ids)
        key.Append(id);
    return key;
}

// Compares whole keys because type ids are not unique among containers: the vector of float and
// the vector of strings both report 0x010CCA8C and differ only in the element part of the key.
u32 CountWithKey(const qSMetaTypeKey& key)
{
    u32 n = 0;
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        n += meta->MakeTypeKey() == key;
    return n;
}

// The condition covers the GetDefaultAspect call alone; a null type is still passed on to
// FindAccess, with a null aspect.
qICollectionAccess* CollectionAccessOf(const qIMetaType* type)
{
    return FindAccess<qICollectionAccess>(type, type ? type->GetDefaultAspect() : nullptr);
}

// The text starts out filled, so a GetItemName that appended instead of replacing would show up in
// the result.
std::string NameOfItem(const qICollectionAccess& access, const qCVariant& collection, u32 index)
{
    qCTString<qChar> text("previous text"_qs);
    access.GetItemName(collection, index, text);
    return Str(text);
}

// The listed instances exist once each, under the keys composed from their element types, in the
// tree Collection <- buffer of E <- vector of E, with their composed names.
TEST_F(CollectionMetaClassTest, ListedInstancesAreRegisteredOnceUnderTheirKeys)
{
    struct SCase
    {
        qIMetaClass* vector;
        qIMetaClass* buffer;
        u32 elementKey;
        qIMetaType* element;
    };
    const SCase cases[] = {
        {FloatVectorMeta::s_pMetaClass, FloatBufferMeta::s_pMetaClass, 15u, GetMetaType<float>()},
        {StringVectorMeta::s_pMetaClass, qCTBufferMetaClass<qCTBuffer<qCTString<qChar>>>::s_pMetaClass, 0x010CCA8Au,
         GetMetaType<qCTString<qChar>>()},
    };
    qIMetaClass* collection = FindMetaClassById(0x010CCA86u);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(Str(collection->GetName()), "qICollectionBase");
    EXPECT_EQ(Str(collection->GetLabel()), "Collection");
    EXPECT_EQ(collection->GetBaseClass(), nullptr);

    for (const SCase& c : cases)
    {
        // A class pointer may be null or the pending marker, and neither can be dereferenced.
        // Readiness is therefore asserted before the first member call, which is already in the
        // trace line.
        ASSERT_TRUE(IsMetaClassReady(c.vector));
        ASSERT_TRUE(IsMetaClassReady(c.buffer));
        ASSERT_NE(c.element, nullptr);
        SCOPED_TRACE(Str(c.vector->GetName()));
        // The vector's key carries one more id than the buffer's: for float it is {0x010CCA8C,
        // 0x2108, 15} against {0x010CCA87, 15}.
        const qSMetaTypeKey vectorKey = KeyOf({0x010CCA8Cu, 0x00002108u, c.elementKey});
        const qSMetaTypeKey bufferKey = KeyOf({0x010CCA87u, c.elementKey});
        EXPECT_EQ(FindMetaClassByKey(vectorKey), c.vector);
        EXPECT_EQ(FindMetaClassByKey(bufferKey), c.buffer);
        EXPECT_EQ(CountWithKey(vectorKey), 1u);
        EXPECT_EQ(CountWithKey(bufferKey), 1u);
        EXPECT_EQ(c.vector->GetTypeId(), 0x010CCA8Cu);
        EXPECT_EQ(c.buffer->GetTypeId(), 0x010CCA87u);

        EXPECT_EQ(c.vector->GetBaseClass(), c.buffer);
        EXPECT_EQ(c.buffer->GetBaseClass(), collection);
        EXPECT_TRUE(c.vector->IsKindOf(collection));
        EXPECT_TRUE(c.vector->IsFinalized());
        EXPECT_EQ(static_cast<qIVectorMetaClass*>(c.vector)->GetElementType(), c.element);
        EXPECT_EQ(static_cast<qIBufferMetaClass*>(c.buffer)->GetElementType(), c.element);

        // Names are built from the element's name, labels from its display name, so the two can
        // differ in wording for the same element.
        EXPECT_EQ(Str(c.vector->GetName()), "qCTVector<" + Str(c.element->GetName()) + ">");
        EXPECT_EQ(Str(c.vector->GetLabel()), "Vector of " + Str(c.element->GetDisplayName()));
        EXPECT_EQ(Str(c.buffer->GetName()), "qCTBuffer<" + Str(c.element->GetName()) + ">");
        EXPECT_EQ(Str(c.buffer->GetLabel()), "Buffer of " + Str(c.element->GetDisplayName()));
    }
    // The loop derives its expectations from the element's own names and would follow a change in
    // them; these literals pin the final text.
    EXPECT_EQ(Str(StringVectorMeta::s_pMetaClass->GetName()), "qCTVector<qCTString<qCharA>>");
    EXPECT_EQ(Str(StringVectorMeta::s_pMetaClass->GetLabel()), "Vector of ASCII string");
    EXPECT_EQ(GetMetaType<FloatVector>(), FloatVectorMeta::s_pMetaClass);
    EXPECT_EQ(GetMetaType<qCTBuffer<float>>(), FloatBufferMeta::s_pMetaClass);
}

// A finalised buffer joins the Collection base's derived classes at the head, so the buffer
// finalised last comes first.
TEST_F(CollectionMetaClassTest, FinalisedBuffersJoinTheCollectionBaseAtTheHead)
{
    auto* collection = dynamic_cast<qCKindMetaClass*>(FindMetaClassById(0x010CCA86u));
    ASSERT_NE(collection, nullptr);
    auto* first = static_cast<qIBufferMetaClass*>(FloatBufferMeta::s_pMetaClass);
    auto* second = static_cast<qIBufferMetaClass*>(qCTBufferMetaClass<qCTBuffer<qCTString<qChar>>>::s_pMetaClass);
    ASSERT_TRUE(IsMetaClassReady(first));
    ASSERT_TRUE(IsMetaClassReady(second));
    // Taken before the relinking, to show later that moving a buffer neither adds nor loses an
    // entry.
    const u32 count = collection->GetDerivedCount();

    // Stops after two entries, because buffers of other element types hang under the same base and
    // their order does not matter here.
    auto firstTwo = [&] {
        std::vector<qIMetaClass*> order;
        for (qIMetaClass* c = collection->GetFirstDerivedClass(); c && order.size() < 2; c = c->GetNextSiblingClass())
            order.push_back(c);
        return order;
    };
    for (qIBufferMetaClass* buffer : {first, second})
    {
        // Clearing the base takes the buffer out of the derived list, and Finalize puts it back
        // under the collection at the front. After first and then second the list begins second,
        // first. Both buffers are the registered ones, so they must leave the loop with their base
        // restored; the changed order among siblings stays for later tests.
        buffer->SetBaseClass(nullptr);
        buffer->Finalize();
    }
    EXPECT_EQ(firstTwo(), (std::vector<qIMetaClass*>{second, first}));
    EXPECT_EQ(collection->GetDerivedCount(), count);
    EXPECT_EQ(first->GetBaseClass(), collection);
    EXPECT_EQ(second->GetBaseClass(), collection);
}

// Keys made at lookup (from constants) equal the keys of the registered types, for pointers and
// nested containers too; appending writes after the ids already there and clears only its own
// positions' const bits.
TEST_F(CollectionMetaClassTest, KeysComposedForLookupMatchRegisteredTypes)
{
    qSMetaTypeKey pointerKey;
    // A pointer contributes its own id followed by the key of the pointee, here 0x007CE80B and
    // then 1754.
    AppendMetaTypeKeyOf<qIEnumSuperType*>(pointerKey);
    EXPECT_EQ(pointerKey, KeyOf({0x007CE80Bu, 1754u}));
    EXPECT_EQ(GetPointerMetaType<qIEnumSuperType>()->MakeTypeKey(), pointerKey);
    // Constness of the pointee is part of the key, so a pointer to const and a plain pointer are
    // separate registered types.
    qSMetaTypeKey constPointerKey;
    AppendMetaTypeKeyOf<const qIEnumSuperType*>(constPointerKey);
    EXPECT_EQ(GetPointerMetaType<const qIEnumSuperType>()->MakeTypeKey(), constPointerKey);
    EXPECT_FALSE(constPointerKey == pointerKey);

    qSMetaTypeKey nested;
    AppendMetaTypeKeyOf<qCTVector<FloatVector>>(nested);
    // The inner vector's complete key takes the place of the element id: two ids for the outer
    // vector, then three for the vector of float, five in all.
    EXPECT_EQ(nested, KeyOf({0x010CCA8Cu, 0x2108u, 0x010CCA8Cu, 0x2108u, 15u}));

    qSMetaTypeKey key;
    key.Push(99, true);
    key.Push(98, false);
    key.m_uConstMask = 0xFF; // stale bits beyond the count
    // The result is the count before appending. Three ids go to positions 2, 3 and 4, which makes
    // the count 5 and clears mask bits 2 to 4: 0xFF without 0x1C leaves 0xE3. Bits 0 and 1 belong
    // to the ids pushed earlier and stay set, as do the bits above the new count.
    EXPECT_EQ(FloatVectorMeta::_AppendTypeKey(key), 2u);
    EXPECT_EQ(key.m_uCount, 5u);
    EXPECT_EQ(key.m_aIds[2], 0x010CCA8Cu);
    EXPECT_EQ(key.m_aIds[4], 15u);
    EXPECT_EQ(key.m_uConstMask, 0xE3u);
}

// Running a creation callback again finds the class: one class and one adapter per key. The
// vector's callback makes its buffer first.
TEST_F(CollectionMetaClassTest, CreationCallbacksRunAgainFindTheirClass)
{
    using Meta = qCTVectorMetaClass<qCTVector<u32>>;
    using BufferMeta = qCTBufferMetaClass<qCTBuffer<u32>>;
    ASSERT_TRUE(IsMetaClassReady(Meta::s_pMetaClass));
    ASSERT_TRUE(IsMetaClassReady(BufferMeta::s_pMetaClass));
    qIMetaClass* vector = Meta::s_pMetaClass;
    qIMetaClass* buffer = BufferMeta::s_pMetaClass;
    // Taken before the callbacks run again; a second class made for either key would raise it.
    const u32 count = MetaRegistry().m_vClasses.GetCount();
    BufferMeta::_CreateMetaClass();
    Meta::_CreateMetaClass();
    EXPECT_EQ(Meta::s_pMetaClass, vector);
    EXPECT_EQ(BufferMeta::s_pMetaClass, buffer);
    EXPECT_EQ(MetaRegistry().m_vClasses.GetCount(), count);
    EXPECT_EQ(vector->GetMemberList(EMetaMemberList::Adapters).GetCount(), 1u);
    EXPECT_EQ(buffer->GetMemberList(EMetaMemberList::Adapters).GetCount(), 1u);

    // The buffer precedes the vector in the registry.
    const qCTVector<qIMetaClass*>& classes = MetaRegistry().m_vClasses;
    // Both indices start at 0, so if neither lookup wrote a result the strict comparison would
    // fail.
    u32 bufferAt = 0, vectorAt = 0;
    classes.IndexOf(buffer, bufferAt);
    classes.IndexOf(vector, vectorAt);
    EXPECT_LT(bufferAt, vectorAt);
}

// The collection access counts and reaches the elements of a container given as a variant; the
// vector's and the buffer's access agree on every address.
TEST_F(CollectionMetaClassTest, AccessCountsAndBorrowsElements)
{
    qIMetaClass* vectorMeta = FloatVectorMeta::s_pMetaClass;
    qIMetaClass* bufferMeta = FloatBufferMeta::s_pMetaClass;
    qICollectionAccess* vectorAccess = CollectionAccessOf(vectorMeta);
    qICollectionAccess* bufferAccess = CollectionAccessOf(bufferMeta);
    ASSERT_NE(vectorAccess, nullptr);
    ASSERT_NE(bufferAccess, nullptr);
    // The vector's own adapter, not the one of its base buffer.
    EXPECT_NE(vectorAccess, bufferAccess);
    // Both accesses report the same type id, so the concrete C++ type is what shows that the
    // vector's own adapter was found.
    EXPECT_NE(dynamic_cast<qCTVectorCollectionAccess<FloatVector>*>(vectorAccess), nullptr);
    EXPECT_EQ(vectorAccess->GetTypeId(), 0xEC22u);
    EXPECT_EQ(bufferAccess->GetTypeId(), 0xEC22u);
    EXPECT_EQ(vectorAccess->GetMetaClass(), FindMetaClassById(0xEC22u));
    EXPECT_EQ(vectorAccess->GetItemType(), GetMetaType<float>());
    EXPECT_EQ(bufferAccess->GetItemType(), GetMetaType<float>());

    FloatVector values;
    for (float f : {1.5f, 2.5f, 3.5f})
        values.Append(f);
    qCVariant asVector;
    // With false as the last argument the variant borrows: values lives on the stack, must outlive
    // the variant and must not be freed by it.
    asVector.Attach(&values, vectorMeta, false);
    qCVariant asBuffer;
    // The same object is wrapped a second time, now described as a buffer, so both accesses can be
    // compared on identical storage.
    asBuffer.Attach(&values, bufferMeta, false);
    EXPECT_EQ(vectorAccess->GetCount(asVector), 3u);
    EXPECT_EQ(bufferAccess->GetCount(asBuffer), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        qCVariant a, b;
        EXPECT_EQ(vectorAccess->GetItem(asVector, i, a), GetMetaType<float>());
        EXPECT_EQ(bufferAccess->GetItem(asBuffer, i, b), GetMetaType<float>());
        // Equal addresses show that the element is reached in place; writing through such a
        // variant would change the container.
        EXPECT_EQ(a.GetValue(), &values[i]);
        EXPECT_EQ(b.GetValue(), &values[i]);
        EXPECT_FALSE(a.IsOwned());
    }

    // An owned value held by the output is released before it borrows (ASan checks the free).
    qCVariant out;
    const float seven = 7.0f;
    ASSERT_TRUE(out.SetOwnedCopy(GetMetaType<float>(), &seven));
    vectorAccess->GetItem(asVector, 2, out);
    EXPECT_EQ(out.GetValue(), &values[2]);
    EXPECT_FALSE(out.IsOwned());

    // Past the count: no element, the output stays as it was.
    EXPECT_EQ(vectorAccess->GetItem(asVector, 3, out), nullptr);
    EXPECT_EQ(out.GetValue(), &values[2]);

    FloatVector empty;
    qCVariant asEmpty;
    asEmpty.Attach(&empty, vectorMeta, false);
    EXPECT_EQ(vectorAccess->GetCount(asEmpty), 0u);
    EXPECT_EQ(vectorAccess->GetItem(asEmpty, 0, out), nullptr);
    // A variant that holds nothing at all counts as an empty collection.
    EXPECT_EQ(vectorAccess->GetCount(qCVariant()), 0u);

    // The element property of the buffer class serves both containers.
    qIBufferObjectMetaProperty* objects = static_cast<qIBufferMetaClass*>(bufferMeta)->GetObjectsProperty();
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(Str(objects->GetName()), "Objects");
    // The vector's access returns the very property object owned by the buffer class, so there is
    // one Objects property for both containers.
    EXPECT_EQ(vectorAccess->GetItemProperty(asVector), objects);
    EXPECT_EQ(bufferAccess->GetItemProperty(asBuffer), objects);
    // The relation does not hold the other way round: a value described as a buffer is no vector,
    // and the vector's access returns null for it.
    EXPECT_EQ(vectorAccess->GetItemProperty(asBuffer), nullptr);
}

// A vector of pointers: keyed with the pointer id and the pointee's, its elements are the pointer
// slots (not the objects), named after the pointer type once that has its names.
TEST_F(CollectionMetaClassTest, PointerElementsAreThePointerSlots)
{
    using Vector = qCTVector<qIEnumSuperType*>;
    qIMetaClass* meta = qCTVectorMetaClass<Vector>::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(meta));
    // The pointer's two ids stand where a plain element has one, giving four ids for the vector
    // and three for its buffer.
    EXPECT_EQ(FindMetaClassByKey(KeyOf({0x010CCA8Cu, 0x2108u, 0x007CE80Bu, 1754u})), meta);
    EXPECT_EQ(FindMetaClassByKey(KeyOf({0x010CCA87u, 0x007CE80Bu, 1754u})), meta->GetBaseClass());
    qIMetaType* pointer = GetPointerMetaType<qIEnumSuperType>();
    EXPECT_EQ(static_cast<qIVectorMetaClass*>(meta)->GetElementType(), pointer);
    EXPECT_EQ(Str(meta->GetName()), "qCTVector<qIEnumSuperType*>");
    EXPECT_EQ(Str(meta->GetLabel()), "Vector of Pointer to Enum super type");

    Vector pointers;
    pointers.Append(nullptr);
    // Any non-null address will do for the second slot. The test compares the addresses of slots
    // and does not follow the pointer stored in them.
    pointers.Append(reinterpret_cast<qIEnumSuperType*>(&pointers));
    qCVariant container;
    container.Attach(&pointers, meta, false);
    qICollectionAccess* access = CollectionAccessOf(meta);
    ASSERT_NE(access, nullptr);
    qCVariant element;
    EXPECT_EQ(access->GetItem(container, 1, element), pointer);
    // The element's address is that of the slot inside the vector; the pointer stored there would
    // be a different value.
    EXPECT_EQ(element.GetValue(), &pointers[1]);
}

void NameFromHook(const qCVariant&, u32 index, qCTString<qChar>& out)
{
    // Counts from 1 where the index counts from 0, so index 3 reads "Level 4" and cannot be
    // confused with the default name.
    out.Printf("Level %u", index + 1);
}
void* EchoHook(const qCVariant&, u32 index, void* argument)
{
    // Answers for index 5 alone and returns the argument itself, which proves that both the index
    // and the argument reach the hook unchanged.
    return index == 5 ? argument : nullptr;
}

TEST_F(CollectionMetaClassTest, ItemNamesAndOptionalHooks)
{
    // A local adapter, so the hooks set below do not stay on the registered one that other tests
    // look up.
    qCTVectorCollectionAccess<FloatVector> access;
    const qCVariant none;
    // The default name is "Item", two spaces and the index counted from 0. The number is not
    // padded: 3 and 123 both follow exactly two spaces.
    const std::pair<u32, const char*> names[] = {{0, "Item  0"}, {3, "Item  3"}, {12, "Item  12"}, {123, "Item  123"}};
    for (const auto& [index, expected] : names)
        EXPECT_EQ(NameOfItem(access, none, index), expected);
    int marker = 0;
    // With no hooks set, the hook calls return null and the insert and remove requests return
    // false.
    EXPECT_EQ(access.CallFirstItemHook(none, 5, &marker), nullptr);
    EXPECT_EQ(access.CallSecondItemHook(none, 5, &marker), nullptr);
    EXPECT_FALSE(access.InsertItem(qCSubject()));
    EXPECT_FALSE(access.RemoveItem(qCSubject(), 0));

    access.SetItemNameHook(&NameFromHook);
    // The two item hooks are independent: the first stays null and keeps returning null while the
    // second answers.
    access.SetItemHooks(nullptr, &EchoHook);
    EXPECT_EQ(NameOfItem(access, none, 3), "Level 4");
    EXPECT_EQ(access.CallFirstItemHook(none, 5, &marker), nullptr);
    EXPECT_EQ(access.CallSecondItemHook(none, 5, &marker), &marker);
}

TEST_F(CollectionMetaClassTest, AddItemTextNamesTheFieldOrTheValueClass)
{
    qCTVectorCollectionAccess<FloatVector> access;
    FloatVector values;
    qCVariant value;
    value.Attach(&values, FloatVectorMeta::s_pMetaClass, false);
    qCTString<qChar> text;

    // The subject names no field, so the text falls back to the label of the value's meta class.
    access.GetAddItemText(qCSubject(value, nullptr, 0), text);
    EXPECT_EQ(Str(text), "Add new item to " + Str(FloatVectorMeta::s_pMetaClass->GetLabel()));

    // The field is first given a name and no label, then both. The name is used until a label
    // exists; after that the label wins.
    qIBufferObjectMetaProperty field(GetMetaType<float>());
    field.SetName("m_vfSpeeds"_qs);
    qCRecSubject withField(value, nullptr, 0, &field, qCRecSubject::kNoElement);
    access.GetAddItemText(withField, text);
    EXPECT_EQ(Str(text), "Add new item to m_vfSpeeds");
    field.SetLabel("Speeds"_qs);
    access.GetAddItemText(withField, text);
    EXPECT_EQ(Str(text), "Add new item to Speeds");

    access.GetAddItemText(qCSubject(), text);
    // With neither a field nor a value the fixed part remains, including its trailing space.
    EXPECT_EQ(Str(text), "Add new item to ");
}

// The insert and remove hooks a member registration sets on its vector adapter.
TEST_F(CollectionMetaClassTest, InsertAndRemoveHooksEditTheSubjectsVector)
{
    qCTVectorCollectionAccess<FloatVector> access;
    qSTVectorItemHooks<float>::SetOn(&access);
    FloatVector values;
    values.Append(4.0f);
    qCSubject subject(qCVariant(), nullptr, 0);
    // The subject gets the address of values, so the hooks edit that vector itself and the checks
    // can read it directly.
    subject.SetValue(&values, FloatVectorMeta::s_pMetaClass);

    EXPECT_TRUE(access.InsertItem(subject));
    ASSERT_EQ(values.GetCount(), 2u);
    // The new item is appended at the end with the value 0, giving {4, 0}. Index 2 equals the
    // count and is refused without a change; removing index 0 then leaves {0}.
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_FALSE(access.RemoveItem(subject, 2));
    EXPECT_TRUE(access.RemoveItem(subject, 0));
    ASSERT_EQ(values.GetCount(), 1u);
    EXPECT_EQ(values[0], 0.0f);

    // A subject holding anything but a vector of float is refused.
    StringVector strings;
    qCSubject other;
    other.SetValue(&strings, StringVectorMeta::s_pMetaClass);
    EXPECT_FALSE(access.InsertItem(other));
    EXPECT_FALSE(access.RemoveItem(other, 0));
    // The refused calls must leave the vector untouched: its elements are strings, and handling
    // them as floats would damage it.
    EXPECT_EQ(strings.GetCount(), 0u);
}

// Vectors are copied, compared and destroyed through their meta class, never made from nothing;
// buffers are none of these.
TEST_F(CollectionMetaClassTest, VectorsLiveThroughTheirMetaClass)
{
    auto* meta = static_cast<qCMetaClass*>(StringVectorMeta::s_pMetaClass);
    EXPECT_EQ(meta->GetLayout().m_uSize, sizeof(StringVector));
    {
        CMetaMessages messages;
        EXPECT_EQ(meta->CreateInstance(), nullptr);
        EXPECT_EQ(FloatVectorMeta::s_pMetaClass->CreateInstance(), nullptr);
    }

    StringVector empty;
    // Since the meta class cannot make a vector from nothing, the first instance is a clone of an
    // empty vector on the stack.
    auto* made = static_cast<StringVector*>(meta->CloneInstance(&empty));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCount(), 0u);
    // An empty vector has no storage, and cloning it does not allocate any.
    EXPECT_EQ(made->GetData(), nullptr);

    auto* emptyCopy = static_cast<StringVector*>(meta->CloneInstance(made));
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->GetData(), nullptr);
    EXPECT_TRUE(meta->Equals(made, emptyCopy));

    made->Append(qCTString<qChar>("a text long enough to own its buffer"));
    made->Append(qCTString<qChar>("second"));
    auto* copy = static_cast<StringVector*>(meta->CloneInstance(made));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetCount(), 2u);
    // Different addresses show that the strings themselves were copied. The first text has to be
    // long enough to have a buffer of its own for this comparison to mean something.
    EXPECT_NE((*copy)[0].CStr(), (*made)[0].CStr());
    EXPECT_TRUE(meta->Equals(made, copy));
    EXPECT_FALSE(meta->Equals(made, emptyCopy));
    (*copy)[1].Assign("changed"_qs);
    EXPECT_FALSE(meta->Equals(made, copy));
    // A null destination is reported by returning false.
    EXPECT_FALSE(meta->CopyConstruct(nullptr, made));

    // Each clone belongs to the caller and is destroyed by the meta class that made it, along with
    // the strings it holds.
    meta->DeleteInstance(made);
    meta->DeleteInstance(copy);
    meta->DeleteInstance(emptyCopy);

    CMetaMessages messages;
    auto* buffer = static_cast<qCMetaClass*>(qCTBufferMetaClass<qCTBuffer<qCTString<qChar>>>::s_pMetaClass);
    // A buffer class describes no storage of its own, hence the size 0 and the refused creation.
    EXPECT_EQ(buffer->GetLayout().m_uSize, 0u);
    EXPECT_EQ(buffer->CreateInstance(), nullptr);
}

// Names of buffers and vectors of classes that are not registered: composed once per ClearNames,
// from the element's name and its label (or name), after the element's own names.
qIMetaType* s_pElement = nullptr;
// Handed to buffer meta classes as the function that tells them their element type. It returns
// whatever s_pElement points to at that moment, so a test can change the answer while the buffer
// exists, and has to reset it before the local element goes away.
qIMetaType* Element()
{
    return s_pElement;
}

TEST_F(CollectionMetaClassTest, NamesAreComposedOnceFromTheElement)
{
    struct SCase
    {
        // An empty label makes the composed labels fall back to the element's name, as in the
        // second row.
        const char* label;
        bool pointer;
        const char* bufferName;
        const char* bufferLabel;
        const char* vectorLabel;
    };
    const SCase cases[] = {
        {"Color", false, "qCTBuffer<qCColor>", "Buffer of Color", "Vector of Color"},
        {"", false, "qCTBuffer<qCColor>", "Buffer of qCColor", "Vector of qCColor"},
        {"Color", true, "qCTBuffer<qCColor*>", "Buffer of Pointer to Color", "Vector of Pointer to Color"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bufferLabel);
        qCMetaClass color;
        color.SetName("qCColor"_qs);
        color.SetLabel(qCTStringRef<qChar>(c.label));
        // Wraps the local class without registering anything, so the pointer rows get "qCColor*"
        // and "Pointer to Color" from the same element.
        qCPointerMetaType pointer(&color);
        s_pElement = c.pointer ? static_cast<qIMetaType*>(&pointer) : &color;

        qIBufferMetaClass buffer(&Element);
        qIVectorMetaClass vector;
        EXPECT_EQ(Str(buffer.GetName()), "qCTBuffer<>");
        EXPECT_EQ(Str(buffer.GetLabel()), "Buffer");
        EXPECT_EQ(buffer.GetTypeId(), 0x010CCA87u);
        EXPECT_EQ(Str(vector.GetName()), "qCTVectorr<>");
        EXPECT_EQ(Str(vector.GetLabel()), "Vector");
        EXPECT_EQ(vector.GetTypeId(), 0x010CCA8Cu);
        // The vector is constructed without an element function and depends on its base buffer for
        // the element, so the link must be made before BuildNames.
        vector.SetBaseClass(&buffer);

        // The vector is asked first, while the buffer still carries its initial names; its result
        // must not depend on the caller having built the buffer beforehand.
        vector.BuildNames();
        buffer.BuildNames();
        EXPECT_EQ(Str(buffer.GetName()), c.bufferName);
        EXPECT_EQ(Str(buffer.GetLabel()), c.bufferLabel);
        // "qCTBuffer" has 9 characters, so the rest of "qCTBuffer<qCColor>" is "<qCColor>", and
        // the vector must carry the same element part.
        EXPECT_EQ(Str(vector.GetName()), "qCTVector" + Str(buffer.GetName()).substr(9));
        EXPECT_EQ(Str(vector.GetLabel()), c.vectorLabel);

        // A second call keeps the names it built.
        color.SetName("qCColour"_qs);
        buffer.BuildNames();
        EXPECT_EQ(Str(buffer.GetName()), c.bufferName);

        // ClearNames empties the names and the element's; the next BuildNames composes again.
        buffer.ClearNames();
        EXPECT_TRUE(buffer.GetName().IsEmpty());
        EXPECT_TRUE(buffer.GetLabel().IsEmpty());
        EXPECT_TRUE(s_pElement->GetName().IsEmpty());
        if (!c.pointer)
        {
            // For a class element ClearNames has just emptied this name, so it is set again before
            // the buffer composes from it. The new spelling shows that the text is not the one
            // built before.
            color.SetName("qCColour"_qs);
            buffer.BuildNames();
            EXPECT_EQ(Str(buffer.GetName()), "qCTBuffer<qCColour>");
        }
        // Takes the vector off its base while both still exist; they are locals of this iteration.
        vector.SetBaseClass(nullptr);
    }
    // The pointer outlives the loop, and the class it pointed to does not.
    s_pElement = nullptr;
}

// An element class made after its buffer is asked for until it exists. The pending marker is told
// by its bits, whatever pointer type holds it: converting it to a base would be undefined.
TEST_F(CollectionMetaClassTest, ElementMadeLaterIsFoundOnceReady)
{
    const qIMetaClass* pending = MetaClassPending();
    // The marker is a special pointer value, not an object. reinterpret_cast keeps its bits, and
    // it may be tested but not dereferenced.
    const qCMetaClass* pendingDerived = reinterpret_cast<const qCMetaClass*>(pending);
    EXPECT_TRUE(IsMetaClassPending(pending));
    EXPECT_TRUE(IsMetaClassPending(pendingDerived));
    EXPECT_FALSE(IsMetaClassReady(pendingDerived));
    // Null is not ready either, so one readiness check covers both the missing and the pending
    // case.
    EXPECT_FALSE(IsMetaClassReady(static_cast<const qIMetaType*>(nullptr)));

    qCMetaClass color;
    s_pElement = nullptr;
    qIBufferMetaClass buffer(&Element);
    // A null answer is not remembered: the same buffer asks again after s_pElement is set and then
    // finds the class.
    EXPECT_EQ(buffer.GetElementType(), nullptr);
    s_pElement = &color;
    EXPECT_TRUE(IsMetaClassReady(s_pElement));
    EXPECT_EQ(buffer.GetElementType(), &color);
    s_pElement = nullptr;
    EXPECT_EQ(buffer.GetElementType(), &color); // kept once found
}

// The other collections compose their names at construction.
TEST_F(CollectionMetaClassTest, OtherCollectionsComposeAtConstruction)
{
    qCMetaClass first;
    first.SetName("qCVec3"_qs);
    first.SetLabel("Vector 3"_qs);
    qCMetaClass second;
    second.SetName("qCColor"_qs);
    second.SetLabel("Color"_qs);
    qIMetaClass* collection = GetCollectionBaseMetaClass();

    qIPairMetaClass pair(&first, &second);
    EXPECT_EQ(Str(pair.GetName()), "qCTPair<qCVec3, qCColor>");
    EXPECT_EQ(Str(pair.GetLabel()), "Pair of Vector 3 and qCColor");
    EXPECT_EQ(pair.GetTypeId(), 0x010CCA27u);
    // A pair stands outside the collection tree and has no base, whereas the map and the node list
    // below derive from the collection base.
    EXPECT_EQ(pair.GetBaseClass(), nullptr);

    qIMapMetaClass map(&first, &second);
    EXPECT_EQ(Str(map.GetName()), "qCTMap<qCVec3, qCColor>");
    EXPECT_EQ(Str(map.GetLabel()), "Map of Vector 3 to Color");
    EXPECT_EQ(map.GetBaseClass(), collection);

    // The count 4 goes into both the name and the label, while the layout takes the size and
    // alignment as given, 64 and 16.
    qIFixedArrayMetaClass array(&second, 4, 64, 16);
    EXPECT_EQ(Str(array.GetName()), "qCTArray<qCColor, 4>");
    EXPECT_EQ(Str(array.GetLabel()), "Array of 4 Color");
    EXPECT_EQ(array.GetLayout().m_uSize, 64u);
    EXPECT_EQ(array.GetLayout().m_uAlignment, 16u);

    // Removes the element's label so that the next list has to use its name. The classes above
    // composed their texts at construction, before this change.
    second.SetLabel(qCTStringRef<qChar>());
    qITinyNodeListMetaClass tiny(&second, -3);
    // The second argument appears in the name with its sign.
    EXPECT_EQ(Str(tiny.GetName()), "qCTTinyNodeList<qCColor, -3>");
    EXPECT_EQ(Str(tiny.GetLabel()), "Tiny node list of qCColor");
    EXPECT_EQ(tiny.GetLayout().m_uSize, 8u);

    qINodeListMetaClass nodes(&first);
    // The element is not mentioned in a node list's name or label, although one is passed in.
    EXPECT_EQ(Str(nodes.GetName()), "qCTNodeList<>");
    EXPECT_EQ(Str(nodes.GetLabel()), "Node list");
    EXPECT_EQ(nodes.GetBaseClass(), collection);

    // Clear empties the composed texts as well as the name, so nothing of the earlier composition
    // remains.
    pair.Clear();
    EXPECT_TRUE(pair.GetName().IsEmpty());
    EXPECT_TRUE(pair.GetComposedName().IsEmpty());
    EXPECT_TRUE(pair.GetComposedLabel().IsEmpty());
}
} // namespace
