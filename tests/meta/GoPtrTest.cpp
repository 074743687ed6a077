/*
 * Exercises pointers that hold a path to a game object and resolve it through an owner. SetPath
 * stores the path, Get asks the owner for the object, and the owner is told when a target is
 * gained or let go. The test owner hands out fake addresses and logs lookups and events, and the
 * tests compare those logs in order. The registrations at file scope give the target, the holder
 * and the pointer type their meta classes. The last test covers the global list of UI extenders
 * and needs it to be empty at its start.
 */
#include "meta/GoPtrTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/SerializationAccess.h"

#include <gtest/gtest.h>

#include <type_traits>

// A reflected holder of a pointer member.
class qCGoPtrTestHolder
{
    Q_META_CLASS(qCGoPtrTestHolder, 0x7E5C0602u)

public:
    virtual ~qCGoPtrTestHolder() = default;
    qCTGoPtr<qCGoPtrTestTarget> m_pTarget;
};

namespace
{
// Passed to the holder's registration below. It adds the pointer member as a field under the id by
// which the path test looks it up.
void FillHolder(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCGoPtrTestHolder, m_pTarget, 0x7E5C0611u);
}
} // namespace

Q_META_CLASS_REGISTER(qCGoPtrTestTarget, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCGoPtrTestHolder, qCNullClass, MetaClassOption_None, &FillHolder)
// Two units registering one pointer type share a meta class.
Q_META_GOPTR_INSTANCE(qCGoPtrTestTarget)
Q_META_GOPTR_INSTANCE(qCGoPtrTestTarget)

namespace
{
class GoPtrTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Gives null when the type has no meta class or one of another kind; the first test asserts
    // that it is there.
    static qIGoPtrMetaClass* PointerClass()
    {
        return dynamic_cast<qIGoPtrMetaClass*>(GetMetaType<qCTGoPtr<qCGoPtrTestTarget>>());
    }
    static std::string Path(const qIGoPtr& pointer) { return Str(pointer.GetPath()); }
};

TEST_F(GoPtrTest, PointerMetaClassesAreSharedNamedAndKindsOfTheBase)
{
    qIGoPtrMetaClass* meta = PointerClass();
    ASSERT_NE(meta, nullptr);
    // Counts by key over the whole registry, because a lookup by key returns one class and would
    // hide a duplicate.
    u32 found = 0;
    for (qIMetaClass* registered : MetaRegistry().m_vClasses)
        if (dynamic_cast<qIGoPtrMetaClass*>(registered) && registered->MakeTypeKey() == meta->MakeTypeKey())
            ++found;
    EXPECT_EQ(found, 1u) << "one meta class for the key, however many units register it";

    // The key has two parts in this order, the id shared by the pointer template and the id of the
    // pointee. GetTypeId returns just the first part, so it does not tell pointer classes with
    // different pointees apart.
    qSMetaTypeKey key;
    key.Append(0x010CCA92u);
    key.Append(qCGoPtrTestTarget::kTypeId);
    EXPECT_TRUE(meta->MakeTypeKey() == key);
    EXPECT_EQ(FindMetaClassByKey(key), meta);
    EXPECT_EQ(meta->GetTypeId(), 0x010CCA92u);
    EXPECT_EQ(meta->GetPointeeTypeId(), qCGoPtrTestTarget::kTypeId);
    EXPECT_EQ(meta->GetPointeeClass(), qCGoPtrTestTarget::GetStaticMetaClass());
    EXPECT_EQ(Str(meta->GetName()), "qCTGoPtr<qCGoPtrTestTarget>");
    EXPECT_EQ(Str(meta->GetLabel()), "Pointer to qCGoPtrTestTarget");
    EXPECT_TRUE(meta->HasFlags(MetaItem_Trait1));
    EXPECT_FALSE(meta->HasFlags(MetaItem_Trait2));
    EXPECT_EQ(meta->GetFlags() & u32(MetaClass_NoVTable | MetaClass_Abstract), 0u);

    const qIMetaClass* base = qIGoPtr::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(base));
    EXPECT_EQ(base->GetTypeId(), 0x022E97D6u);
    EXPECT_EQ(Str(base->GetLabel()), "Pointer to GO");
    EXPECT_TRUE(meta->IsKindOf(meta));
    EXPECT_TRUE(meta->IsKindOf(base));
    // A pointer class is a kind of the common pointer base and not of the class it points to.
    EXPECT_FALSE(meta->IsKindOf(qCGoPtrTestTarget::GetStaticMetaClass()));
    EXPECT_EQ(meta->GetBaseClass(), base);
    EXPECT_EQ(meta->GetDefaultAspect(), base->GetDefaultAspect());
    EXPECT_NE(FindTextSerializationAccess(meta), nullptr) << "the base's text access serves every pointer type";

    // Before the fill the class carries the template's names.
    qIGoPtrMetaClass fresh(0x7E5CFFFFu);
    EXPECT_EQ(Str(fresh.GetName()), "qCTGoPtrMetaClass");
    EXPECT_EQ(Str(fresh.GetLabel()), "Pointer to game object");
    EXPECT_EQ(fresh.GetFlags() & 0x70u, 0u);
    CMetaMessages messages;
    // The fill finds no name for this pointee id, so the template's names stay and a message
    // reports the id in hexadecimal.
    qIGoPtrMetaClass::Fill(&fresh);
    EXPECT_EQ(Str(fresh.GetName()), "qCTGoPtrMetaClass");
    EXPECT_TRUE(messages.Contains("7E5CFFFF"));
}

TEST_F(GoPtrTest, ConstructionCopiesAndContextKinds)
{
    CTestGoPtrOwner owner;
    // Kinds 0 to 2 give the base pointer a context prefix as its path. Kind 3 and an unknown kind
    // such as 99 give an empty path.
    const struct
    {
        u32 kind;
        const char* path;
    } kKinds[] = {{0, "scene:"}, {1, "level:"}, {2, "sib:"}, {3, ""}, {99, ""}};
    for (const auto& k : kKinds)
    {
        // The base takes the kind; a typed pointer to anything but any game object starts empty.
        const qIGoPtr base(qCGoPtrTestTarget::GetStaticMetaClass(), &owner, k.kind);
        EXPECT_EQ(Path(base), k.path) << k.kind;
        // The kind has no effect on this typed pointer: kind 0 gave the base "scene:" but leaves
        // this path empty.
        qCTGoPtrImpl<qCGoPtrTestTarget> pointer(&owner, k.kind);
        EXPECT_EQ(Path(pointer), "") << k.kind;
        EXPECT_FALSE(pointer.IsSet());
        EXPECT_FALSE(pointer.IsActive());
        EXPECT_EQ(pointer.GetOwner(), &owner);
        EXPECT_EQ(pointer.GetTargetClass(), qCGoPtrTestTarget::GetStaticMetaClass());
    }
    // Null tells callers that this form cannot be copied in place; the owner-bound form returns a
    // function instead.
    EXPECT_EQ(qCTGoPtr<qCGoPtrTestTarget>().GetPlacementCopy(), nullptr);
    // A plain pointer cannot be copied at all (a holder of one is not copyable either); the
    // owner-bound form can, and a plain one still takes another's path by assignment.
    static_assert(!std::is_copy_constructible_v<qCTGoPtr<qCGoPtrTestTarget>>);
    static_assert(std::is_copy_constructible_v<qCTGoPtrImpl<qCGoPtrTestTarget>>);
    struct SHolder
    {
        qCTGoPtr<qCGoPtrTestTarget> m_oPointer;
    };
    static_assert(!std::is_copy_constructible_v<SHolder>);
    {
        // The source has an owner and the plain pointer has none. The assignment carries over the
        // path and leaves the owner null.
        qCTGoPtrImpl<qCGoPtrTestTarget> named(&owner, 3);
        named.SetPath("level:"_qs);
        qCTGoPtr<qCGoPtrTestTarget> plain;
        plain = named;
        EXPECT_EQ(Path(plain), "level:");
        EXPECT_EQ(plain.GetOwner(), nullptr);
    }

    // Copying a resolved pointer through the meta class gives an inactive, unresolved copy.
    owner.m_Objects["level/door"] = CTestGoPtrOwner::Fake(1);
    qCTGoPtrImpl<qCGoPtrTestTarget> resolved(&owner, 3);
    resolved.SetPath("level:door"_qs);
    // Resolving first matters: it gives the source a target, so the checks below show that the
    // clone drops it.
    ASSERT_EQ(resolved.Get(), CTestGoPtrOwner::Fake(1));
    qIGoPtrMetaClass* meta = PointerClass();
    // The clone comes back as void*, so the cast below needs qIGoPtr to sit at the very address
    // the meta class returns. The clone keeps the path and the owner.
    void* copy = meta->CloneInstance(&resolved);
    ASSERT_NE(copy, nullptr);
    auto* pointer = static_cast<qIGoPtr*>(copy);
    EXPECT_EQ(Path(*pointer), "level:door");
    EXPECT_EQ(pointer->GetOwner(), &owner);
    EXPECT_EQ(pointer->GetTarget(), nullptr);
    EXPECT_FALSE(pointer->IsActive());
    EXPECT_NE(pointer->GetPlacementCopy(), nullptr) << "reflection makes copyable pointers";
    // Memory made by the meta class goes back through the same meta class.
    meta->DeleteInstance(copy);

    void* made = meta->CreateInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Path(*static_cast<qIGoPtr*>(made)), "");
    EXPECT_EQ(static_cast<qIGoPtr*>(made)->GetOwner(), nullptr);
    meta->DeleteInstance(made);

    // In-place copy and re-initialisation.
    alignas(qCTGoPtrImpl<qCGoPtrTestTarget>) unsigned char storage[sizeof(qCTGoPtrImpl<qCGoPtrTestTarget>)];
    // A null destination has to be accepted without effect. The second call builds a copy in the
    // raw storage, which is aligned for the type.
    resolved.GetPlacementCopy()(nullptr, resolved);
    resolved.GetPlacementCopy()(storage, resolved);
    auto* placed = reinterpret_cast<qCTGoPtrImpl<qCGoPtrTestTarget>*>(storage);
    EXPECT_EQ(Path(*placed), "level:door");
    // Unlike an assignment, Reinit replaces the owner as well as the path.
    placed->Reinit(nullptr);
    EXPECT_EQ(Path(*placed), "");
    EXPECT_EQ(placed->GetOwner(), nullptr);
    // The storage is a plain byte array, so no destructor runs by itself and the object has to be
    // ended by hand.
    placed->~qCTGoPtrImpl();
}

TEST_F(GoPtrTest, PathsResolveThroughTheOwnerAndChangesAreTold)
{
    CTestGoPtrOwner owner;
    owner.m_Objects["scene/a"] = CTestGoPtrOwner::Fake(1);
    owner.m_Objects["scene/b"] = CTestGoPtrOwner::Fake(2);
    owner.m_Objects["Level2/c"] = CTestGoPtrOwner::Fake(3);
    {
        qCTGoPtrImpl<qCGoPtrTestTarget> pointer(&owner, 3);
        // The object column is the number of the fake object, with 0 for no target. A path can be
        // set and still find nothing, as "scene:zz" does.
        const struct
        {
            const char* path;
            int object;
            bool set;
        } kPaths[] = {{"a", 1, true}, {"scene:b", 2, true}, {"Level2:c", 3, true}, {"level:", 0, false},
                      {"", 0, false}, {":a", 0, true}, {"scene:zz", 0, true}};
        for (const auto& p : kPaths)
        {
            // One pointer goes through all rows, so setting a path also lets go of a target found
            // by the row before.
            pointer.SetPath(qCTStringRef<qChar>(p.path));
            EXPECT_EQ(pointer.IsSet(), p.set) << p.path;
            EXPECT_EQ(pointer.Get(), p.object ? CTestGoPtrOwner::Fake(p.object) : nullptr) << p.path;
        }
        // Seven rows make five lookups, because "level:" and the empty path name no object. A bare
        // "a" is looked up in "scene", while ":a" is looked up in an empty context.
        EXPECT_EQ(owner.m_Lookups, (std::vector<std::string>{"scene/a", "scene/b", "Level2/c", "/a", "scene/zz"}))
            << "a bare context asks nobody";
        // The unresolved event still carries the old path, so the owner hears of it before the new
        // path is stored. Lookups that fail leave no event.
        EXPECT_EQ(owner.m_Events, (std::vector<std::string>{"resolved 2 a", "unresolved 2 a", "resolved 2 scene:b",
                                                            "unresolved 2 scene:b", "resolved 2 Level2:c",
                                                            "unresolved 2 Level2:c"}));
        owner.m_Events.clear();

        // Assignment takes the path; an active pointer drops its target and resolves again.
        pointer.SetPath("a"_qs);
        ASSERT_EQ(pointer.Get(), CTestGoPtrOwner::Fake(1));
        // This source has no owner, which lets the checks below show that an assignment does not
        // take the owner over.
        qCTGoPtrImpl<qCGoPtrTestTarget> other(nullptr, 3);
        other.SetPath("b"_qs);
        owner.m_Events.clear();
        pointer = other;
        EXPECT_EQ(Path(pointer), "b");
        EXPECT_EQ(pointer.GetOwner(), &owner) << "the owner stays";
        EXPECT_EQ(pointer.GetTarget(), CTestGoPtrOwner::Fake(2));
        // Both events carry reason 0, where SetPath and Get gave 2. The unresolved event already
        // shows "b", so an assignment stores the new path before it lets the old target go.
        EXPECT_EQ(owner.m_Events, (std::vector<std::string>{"unresolved 0 b", "resolved 0 b"}));
        owner.m_Events.clear();
        pointer = other;
        EXPECT_TRUE(owner.m_Events.empty()) << "the same path changes nothing";

        // An inactive pointer only takes the path.
        qCTGoPtrImpl<qCGoPtrTestTarget> idle(&owner, 3);
        // Get was not called on this pointer, so the assignment does not start a lookup.
        idle = other;
        EXPECT_EQ(idle.GetTarget(), nullptr);
        EXPECT_TRUE(owner.m_Events.empty());

        // Through the reflected member: assignment, not a rebuild.
        qCGoPtrTestHolder holder;
        holder.m_pTarget = qCTGoPtr<qCGoPtrTestTarget>(&owner, 3);
        EXPECT_EQ(holder.m_pTarget.GetOwner(), nullptr) << "assignment keeps the member's owner";
        auto* field = qCGoPtrTestHolder::GetStaticMetaClass()->FindFieldById<qIMetaField>(0x7E5C0611u, false);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValueType(), PointerClass());
        qCVariant value;
        // The variant refers to the pointer without copying it, so that pointer has to live until
        // SetValue is done.
        value.SetReferenceTo(other);
        ASSERT_TRUE(field->SetValue(&holder, value));
        EXPECT_EQ(Path(holder.m_pTarget), "b");
        // Cleared as the last step of the block, so that the log then holds just what the
        // destructors report. Of the pointers in the block, one has a target, hence a single
        // event.
        owner.m_Events.clear();
    }
    // Destruction lets a held target go, the owner told.
    EXPECT_EQ(owner.m_Events, (std::vector<std::string>{"unresolved 2 b"}));
}
} // namespace

namespace
{
// Offers one name in one context, with a class.
class CTestUiExtender : public qIGoPtrUiExtender
{
public:
    // Keeps the bare pointers, so both texts have to outlive the extender; the tests pass string
    // literals. Construction alone puts the extender on the global list.
    CTestUiExtender(const char* context, const char* name, const qIMetaClass* meta)
        : m_pContext(context), m_pName(name), m_pMeta(meta)
    {
    }
    void ListObjects(const qCTStringRef<qChar>& context, qCTVector<qSGoPtrUiExtenderEntry>& out) override
    {
        // The context has to match as a whole; for another one the list is left as it came.
        if (context != qCTStringRef<qChar>(m_pContext))
            return;
        qSGoPtrUiExtenderEntry* entry = out.AppendDefault();
        entry->m_sName.Assign(qCTStringRef<qChar>(m_pName));
        entry->m_pMetaClass = m_pMeta;
    }
    const char* m_pContext;
    const char* m_pName;
    const qIMetaClass* m_pMeta;
};
} // namespace

TEST_F(GoPtrTest, UiExtendersJoinAtTheHeadAndTheListGoesWithTheLast)
{
    // An extender left alive by an earlier test would fail here and would upset the counts below.
    ASSERT_EQ(qIGoPtrUiExtender::GetGlobalList(), nullptr) << "the program registers none";
    const qIMetaClass* target = qCGoPtrTestTarget::GetStaticMetaClass();
    const qIMetaClass* holder = qCGoPtrTestHolder::GetStaticMetaClass();
    const qIMetaClass* found = nullptr;
    {
        CTestUiExtender first("level", "door", target);
        // Created on the heap so that it can go before the older one. Both offer the same name in
        // the same context with different classes, so the class found tells which of them
        // answered.
        auto* second = new CTestUiExtender("level", "door", holder);
        // This pointer is good only while an extender is alive, since the list goes with the last
        // one.
        qIGoPtrUiExtender::GlobalList* list = qIGoPtrUiExtender::GetGlobalList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(list->GetFirst(), second) << "the newest first";
        // The search starts at the head, so the newest extender wins over an older one with the
        // same entry.
        EXPECT_TRUE(FindGoPtrUiExtenderEntry("level"_qs, "door"_qs, &found));
        EXPECT_EQ(found, holder);
        EXPECT_FALSE(FindGoPtrUiExtenderEntry("scene"_qs, "door"_qs, nullptr)) << "another context";
        EXPECT_FALSE(FindGoPtrUiExtenderEntry("level"_qs, "Door"_qs, nullptr)) << "names count case";
        delete second;
        EXPECT_EQ(list->GetCount(), 1u);
        // With the newer one gone, the same question is answered by the older one.
        EXPECT_TRUE(FindGoPtrUiExtenderEntry("level"_qs, "door"_qs, &found));
        EXPECT_EQ(found, target);

        // The pointer asks in its context: a path without ":" or starting with it asks "level".
        const struct
        {
            const char* path;
            bool known;
        } kPaths[] = {{"level:door", true}, {"door", true}, {":door", true}, {"scene:door", false},
                      {"B:door", false},    {"level:", false}, {"", false}};
        for (const auto& p : kPaths)
        {
            // No owner is given, so the answer comes from the extenders alone. "B:door" asks in
            // context "B" and finds nothing, and the paths without a name are not known either.
            qCTGoPtrImpl<qCGoPtrTestTarget> pointer(nullptr, 3);
            pointer.SetPath(qCTStringRef<qChar>(p.path));
            EXPECT_EQ(pointer.IsKnownToUiExtender(), p.known) << p.path;
        }
    }
    EXPECT_EQ(qIGoPtrUiExtender::GetGlobalList(), nullptr) << "empty again once the count is back to zero";
    // A search with no list at all has to answer false.
    EXPECT_FALSE(FindGoPtrUiExtenderEntry("level"_qs, "door"_qs, &found));
}
