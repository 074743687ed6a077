/*
 * Exercises how an object's reflected fields follow a parent object. The fillers attach a
 * synchronisation mode to some fields, switching an object on turns those declarations into a list
 * of entries, and attaching or pushing then copies values down the tree for entries in Sync mode.
 * The tests go from registration and the built list, through the tree and its links, to reading
 * entries back from saved bytes, some of them edited by hand. The metaclasses are shared between
 * tests, so a test that changes a field's label or user data has to put it back.
 */
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"
#include "serialisation/Synchronizable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

// A value type whose base declares Desync: fields of the derived type inherit the declaration.
struct qSSyncTestPartBase
{
    Q_META_VALUE_CLASS(qSSyncTestPartBase, 0x7E5C0101u)
public:
    i32 m_iValue = 0;
};

// Registered with a null filler, so it declares nothing itself: a Desync mode found for a field of
// this type can only have come from the base.
struct qSSyncTestPart : qSSyncTestPartBase
{
    Q_META_VALUE_CLASS(qSSyncTestPart, 0x7E5C0102u)
};

// The members cover the cases the list build has to tell apart. Speed, count, clamped and part get
// entries; the hidden and locked fields, the array and the derived property do not.
class qCSyncTestThing : public qISynchronizable
{
    Q_META_CLASS(qCSyncTestThing, 0x7E5C0103u)

public:
    f32 m_fSpeed = 0;       // Sync (undeclared: default mode)
    i32 m_iCount = 0;       // declared Desync on the field
    u32 m_uHidden = 0;      // declared Disabled
    u8 m_aBytes[4] = {};    // array: never synchronised
    u32 m_uLocked = 0;      // flagged read-only
    f32 m_fClamped = 0;     // Sync, clamped to [0, 10]
    qSSyncTestPart m_oPart; // Desync through its type's base
    // Registered as a property with a getter and no setter, so a parent's value could not be
    // written to it.
    i32 GetDerived() const { return m_iCount * 2; }
};

// Another class with a field of the same id layout: never a source for qCSyncTestThing's fields.
class qCSyncTestOther : public qISynchronizable
{
    Q_META_CLASS(qCSyncTestOther, 0x7E5C0104u)

public:
    // One byte wide, yet registered under the same id as the four-byte m_fSpeed. Matching fields
    // by id alone would read beyond it or take 200 for a speed.
    u8 m_uTiny = 0;
};

namespace
{
// Saved entries name their field by these ids, which is what lets the tests below patch a stored
// entry by searching the bytes for one.
constexpr u32 kSpeedId = 0x7E5C0201u;
constexpr u32 kCountId = 0x7E5C0202u;
constexpr u32 kHiddenId = 0x7E5C0203u;
constexpr u32 kBytesId = 0x7E5C0204u;
constexpr u32 kLockedId = 0x7E5C0205u;
constexpr u32 kClampedId = 0x7E5C0206u;
constexpr u32 kPartId = 0x7E5C0207u;
constexpr u32 kDerivedId = 0x7E5C0208u;

void FillPartBase(qIMetaClass* meta)
{
    // The mode sits on the metaclass and not on a field. GetDeclaredSyncMode reaches it for
    // m_oPart through the field's type and then that type's base.
    meta->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Desync);
    RegisterMetaAttributeAt<i32>(meta, 0x7E5C0209u, "Value"_qs, 0);
}

void FillThing(qIMetaClass* meta)
{
    // No user data is attached, so the declared mode is kUndeclared and the entry takes whatever
    // default mode the object has when its list is built.
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_fSpeed, kSpeedId);
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_iCount, kCountId)
        ->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Desync);
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_uHidden, kHiddenId)
        ->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Disabled);
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_aBytes, kBytesId);
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_uLocked, kLockedId)->SetReadOnly(true);
    // The clamp acts on values written through the field; a plain assignment to the member
    // bypasses it. A parent can therefore hold 50 while its children receive 10.
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_fClamped, kClampedId)
        ->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 10.0f));
    Q_META_ATTRIBUTE(meta, qCSyncTestThing, m_oPart, kPartId);
    RegisterMetaProperty<qCSyncTestThing>(meta, kDerivedId, "Derived"_qs, &qCSyncTestThing::GetDerived);
}

void FillOther(qIMetaClass* meta)
{
    // Reuses the speed id for a field of another class and type, so a lookup by id in the wrong
    // class would find a match.
    Q_META_ATTRIBUTE(meta, qCSyncTestOther, m_uTiny, kSpeedId);
}
} // namespace

Q_META_CLASS_REGISTER(qSSyncTestPartBase, qCNullClass, MetaClassOption_None, &FillPartBase)
Q_META_CLASS_REGISTER(qSSyncTestPart, qSSyncTestPartBase, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSyncTestThing, qISynchronizable, MetaClassOption_None, &FillThing)
Q_META_CLASS_REGISTER(qCSyncTestOther, qISynchronizable, MetaClassOption_None, &FillOther)

namespace
{
class SynchronizableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Returns the field object that belongs to the class itself, not a copy, so setting a label or
    // user data on it is seen by every later user of the class.
    static qIMetaField* Field(u32 id)
    {
        return qCSyncTestThing::GetStaticMetaClass()->FindFieldById<qIMetaField>(id, true);
    }
    // Keeps the order of the list, so comparing two results checks the order of the entries as
    // well as their presence.
    static std::vector<u32> EntryIds(const qISynchronizable& object)
    {
        std::vector<u32> ids;
        for (const qSSyncFieldInfo& entry : object.GetSyncFields())
            ids.push_back(entry.m_pField->GetId());
        return ids;
    }
    // The check is not fatal: after a failed save the caller goes on with an empty vector.
    static std::vector<u8> SaveBinary(qISerializable& object)
    {
        std::vector<u8> bytes = SaveBinaryBytes(object);
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
    static bool LoadBinary(const std::vector<u8>& bytes, qISerializable& object) { return LoadBinaryBytes(bytes, object); }
    // Replaces the first occurrence of the u32 from by to; false when absent.
    static bool PatchU32(std::vector<u8>& bytes, u32 from, u32 to, u32 occurrence = 0)
    {
        // Advances one byte at a time because a stored word may begin at any offset. Writing the
        // bound as i + 4 keeps buffers shorter than four bytes from underflowing the unsigned
        // size.
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        {
            u32 word;
            std::memcpy(&word, &bytes[i], 4);
            // The counter goes down only on a match, since the right side is not evaluated
            // otherwise. With occurrence 1 the first match is passed over and the second is
            // replaced.
            if (word == from && occurrence-- == 0)
            {
                std::memcpy(&bytes[i], &to, 4);
                return true;
            }
        }
        return false;
    }
};

TEST_F(SynchronizableTest, RegistrationMatchesTheReflectedNames)
{
    const qIMetaClass* sync = qISynchronizable::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(sync));
    EXPECT_EQ(sync->GetTypeId(), 0x000CC3DAu);
    EXPECT_TRUE(sync->IsAbstract());
    EXPECT_EQ(Str(sync->GetLabel()), "Synchronized");
    EXPECT_EQ(sync->GetClassVersion(), (qSClassVersion{1, 1}));
    EXPECT_EQ(sync->GetBaseClass(), qISerializable::GetStaticMetaClass());
    // An abstract class has no instance to give, so creation yields null rather than an object.
    EXPECT_EQ(sync->CreateInstance(), nullptr);

    auto* modes = dynamic_cast<qCEnumMetaClass*>(GetMetaType<qSSyncMode::EType>());
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(Str(modes->GetLabel()), "Synchronization mode");
    const struct
    {
        u32 value;
        const char* name;
        u32 id;
    } kModes[] = {{0, "Desync", 0x0D06F164u}, {1, "Sync", 0x0D06F165u}, {2, "Disabled", 0x0D06F166u}};
    // Together with the lookups below, the exact count rules out additional values in the
    // enumeration.
    ASSERT_EQ(modes->GetValueCount(), 3u);
    for (const auto& mode : kModes)
    {
        const qCMetaEnumValue* value = modes->FindValue(mode.value);
        ASSERT_NE(value, nullptr) << mode.name;
        EXPECT_EQ(Str(value->GetName()), mode.name);
        EXPECT_EQ(value->GetId(), mode.id) << mode.name;
    }

    const qIMetaClass* info = qSSyncFieldInfo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(info));
    EXPECT_EQ(info->GetTypeId(), 0x0D06F131u);
    EXPECT_EQ(Str(info->GetLabel()), "Synchronization field info");
    EXPECT_FALSE(info->IsAbstract());
    EXPECT_FALSE(info->HasNoVTable());
    auto* fieldProperty = info->FindPropertyById<qIMetaField>(0x0D06F17Cu, false);
    auto* modeProperty = info->FindPropertyById<qIMetaField>(0x0D06F17Du, false);
    ASSERT_NE(fieldProperty, nullptr);
    ASSERT_NE(modeProperty, nullptr);
    EXPECT_EQ(Str(fieldProperty->GetName()), "Field");
    EXPECT_EQ(Str(modeProperty->GetName()), "Mode");
    EXPECT_FALSE(fieldProperty->CanWrite());
    // The property must use the very enumeration metaclass fetched above, because the last check
    // of this test reads the mode back through it.
    EXPECT_EQ(modeProperty->GetValueType(), modes);

    // "Field" shows the label, else the name; "Mode" the entry's mode.
    qSSyncFieldInfo entry{Field(kSpeedId), qSSyncMode::Desync};
    qCVariant value;
    // Held by value so the original label can be restored after the two changes below; the field
    // is shared with the other tests.
    const qCTString<qChar> label = Field(kSpeedId)->GetLabel();
    Field(kSpeedId)->SetLabel("Fast"_qs);
    ASSERT_TRUE(fieldProperty->GetValue(&entry, value));
    EXPECT_EQ(Str(*value.GetValueAs<qCTString<qChar>>()), "Fast");
    Field(kSpeedId)->SetLabel(""_qs);
    ASSERT_TRUE(fieldProperty->GetValue(&entry, value));
    EXPECT_EQ(Str(*value.GetValueAs<qCTString<qChar>>()), "m_fSpeed");
    Field(kSpeedId)->SetLabel(label);
    ASSERT_TRUE(modeProperty->GetValue(&entry, value));
    EXPECT_EQ(modes->ReadValue(value.GetValue()), u32(qSSyncMode::Desync));
}

TEST_F(SynchronizableTest, BuildListsSynchronizableFieldsWithDeclaredModes)
{
    // Array, read-only, read-only property and Disabled fields never get entries; undeclared ones
    // take the default mode.
    const struct
    {
        u32 defaultMode;
        // 1 is Sync and 0 is Desync. Speed and clamped declare nothing and follow the default,
        // while count and part are declared Desync and stay 0 in both cases.
        std::vector<u32> modes; // speed, count, clamped, part
    } kCases[] = {{qSSyncMode::Sync, {1, 0, 1, 0}}, {qSSyncMode::Desync, {0, 0, 0, 0}}};
    for (const auto& c : kCases)
    {
        qCSyncTestThing thing;
        // Calling the build directly has no effect while the object is switched off;
        // SetSynchronized(true) further down is what fills the list.
        thing._BuildSyncFields();
        EXPECT_TRUE(thing.GetSyncFields().IsEmpty()) << "not synchronised: nothing is built";
        EXPECT_FALSE(thing.IsBuilt());
        EXPECT_EQ(thing.GetSyncMode(Field(kSpeedId)), qSSyncMode::kUndeclared);

        // The default has to be in place first, because switching on builds the list and gives
        // undeclared fields their mode from it.
        thing.SetDefaultMode(c.defaultMode);
        thing.SetSynchronized(true);
        EXPECT_TRUE(thing.IsBuilt());
        EXPECT_EQ(EntryIds(thing), (std::vector<u32>{kSpeedId, kCountId, kClampedId, kPartId}));
        std::vector<u32> modes;
        for (const qSSyncFieldInfo& entry : thing.GetSyncFields())
            modes.push_back(entry.m_uMode);
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(thing.GetSyncMode(Field(kHiddenId)), u32(qSSyncMode::Disabled));
        // The array declares no mode, yet it reports Disabled: a switched-on object answers that
        // for a field it holds no entry for. kUndeclared is the answer of an object that is
        // switched off.
        EXPECT_EQ(thing.GetSyncModeById(kBytesId), u32(qSSyncMode::Disabled));
        EXPECT_EQ(thing.GetSyncModeById(kCountId), u32(qSSyncMode::Desync));

        thing.SetSynchronized(false);
        EXPECT_TRUE(thing.GetSyncFields().IsEmpty());
        EXPECT_FALSE(thing.IsBuilt());
    }
    // Null is accepted and simply counts as not synchronisable.
    EXPECT_FALSE(qISynchronizable::IsFieldSynchronizable(nullptr));
    EXPECT_FALSE(qISynchronizable::IsFieldSynchronizable(Field(kDerivedId)));
    // This looks at the declaration alone and needs no object, so no default mode is mixed in.
    EXPECT_EQ(qISynchronizable::GetDeclaredSyncMode(Field(kPartId)), u32(qSSyncMode::Desync));
    EXPECT_EQ(qISynchronizable::GetDeclaredSyncMode(Field(kSpeedId)), qSSyncMode::kUndeclared);
}

TEST_F(SynchronizableTest, FieldsFollowTheParentByMode)
{
    qCSyncTestThing root, child, grandChild;
    for (qCSyncTestThing* t : {&root, &child, &grandChild})
        t->SetSynchronized(true);
    // Every field of the root gets a nonzero value, while the others keep zeros. A field copied by
    // mistake would therefore show up below.
    root.m_fSpeed = 3;
    root.m_iCount = 7;
    root.m_uHidden = 9;
    root.m_uLocked = 11;
    root.m_aBytes[0] = 5;
    root.m_oPart.m_iValue = 4;
    root.m_fClamped = 4;

    // Attaching the grandchild first, then the child: the child's attach pushes on down.
    ASSERT_TRUE(grandChild.AttachToParent(&child));
    ASSERT_TRUE(child.AttachToParent(&root));
    for (qCSyncTestThing* t : {&child, &grandChild})
    {
        EXPECT_EQ(t->m_fSpeed, 3.0f);
        EXPECT_EQ(t->m_fClamped, 4.0f);
        EXPECT_EQ(t->m_iCount, 0) << "Desync keeps its own value";
        EXPECT_EQ(t->m_uHidden, 0u);
        EXPECT_EQ(t->m_uLocked, 0u);
        EXPECT_EQ(t->m_aBytes[0], 0);
        EXPECT_EQ(t->m_oPart.m_iValue, 0);
    }

    // An edit reaches Sync descendants through propagation, one field only.
    root.m_fSpeed = 8;
    // Changed but not propagated, so the grandchild must still hold the earlier 4 after the speed
    // alone has been sent down.
    root.m_fClamped = 6;
    root._PropagateField(Field(kSpeedId));
    EXPECT_EQ(grandChild.m_fSpeed, 8.0f);
    EXPECT_EQ(grandChild.m_fClamped, 4.0f);

    // A child's Desync entry stops the value there; its own children then follow it.
    child.SetSyncMode(Field(kSpeedId), qSSyncMode::Desync);
    child.m_fSpeed = 1;
    root.m_fSpeed = 2;
    root._PropagateField(Field(kSpeedId));
    EXPECT_EQ(child.m_fSpeed, 1.0f);
    // The walk from the root ends at the child's Desync entry. The grandchild is Sync itself but
    // keeps the 8 from the previous propagation.
    EXPECT_EQ(grandChild.m_fSpeed, 8.0f);
    // The search climbs while entries are Sync. Speed stops at the child, whose entry is Desync;
    // clamped climbs to the root; a field without an entry, or an object without a parent, has
    // itself as source.
    EXPECT_EQ(grandChild.FindSyncSource(kSpeedId), &child);
    EXPECT_EQ(grandChild.FindSyncSource(kClampedId), &root);
    EXPECT_EQ(grandChild.FindSyncSource(kHiddenId), &grandChild);
    EXPECT_EQ(root.FindSyncSource(kSpeedId), &root);
    // Assigning the member directly notified nobody, so the child's 1 reaches the grandchild only
    // through this push.
    child._PushToChildren();
    EXPECT_EQ(grandChild.m_fSpeed, 1.0f);

    // Switching the entry to Sync and attaching again copies the parent's value.
    child.SetSyncMode(Field(kCountId), qSSyncMode::Sync);
    // Attaching to the current parent again is allowed and copies the values once more. Count is
    // now Sync and becomes 7, while speed is still Desync and stays 1.
    ASSERT_TRUE(child.AttachToParent(&root));
    EXPECT_EQ(child.m_iCount, 7);
    EXPECT_EQ(child.m_fSpeed, 1.0f);

    // Values pass through the field's constraints.
    root.m_fClamped = 50;
    root._PropagateField(Field(kClampedId));
    EXPECT_EQ(child.m_fClamped, 10.0f);
    EXPECT_EQ(grandChild.m_fClamped, 10.0f);
}

TEST_F(SynchronizableTest, ChildrenListKeepsOrderAndRefusesLoops)
{
    // Has to exist before the refused attaches, so that their report is captured.
    CLogCapture log;
    qCSyncTestThing a, b, c, d;
    for (qCSyncTestThing* t : {&a, &b, &c, &d})
        t->SetSynchronized(true);
    ASSERT_TRUE(b.AttachToParent(&a));
    ASSERT_TRUE(c.AttachToParent(&a));
    // The tree is now a with children c and b, in that order, and d below c.
    ASSERT_TRUE(d.AttachToParent(&c));
    EXPECT_EQ(a.GetSyncChildCount(), 2u);
    EXPECT_EQ(a.GetFirstSyncChild(), &c) << "the most recently attached child comes first";
    EXPECT_EQ(c.GetNextSyncSibling(), &b);

    // Itself and its descendants are refused, with a report; nothing changes.
    EXPECT_FALSE(a.AttachToParent(&a));
    // d lies below c, which lies below a, so accepting this would close a ring and an upward
    // search for a source would never end.
    EXPECT_FALSE(a.AttachToParent(&d));
    EXPECT_FALSE(c.AttachToParent(&d));
    EXPECT_FALSE(c.AttachToParent(nullptr));
    EXPECT_TRUE(log.Contains({"qCSyncTestThing", "descendants"}, qSLogLevel::Warn)) << log.Text();
    EXPECT_EQ(a.GetSyncParent(), nullptr);
    EXPECT_EQ(c.GetSyncParent(), &a);
    EXPECT_EQ(d.GetSyncParent(), &c);

    // Attaching an attached object moves it: the old list lets it go.
    ASSERT_TRUE(c.AttachToParent(&b));
    EXPECT_EQ(a.GetSyncChildCount(), 1u);
    EXPECT_EQ(a.GetFirstSyncChild(), &b);
    EXPECT_EQ(b.GetFirstSyncChild(), &c);
    // d moved along with c. The chain is now d, c, b, a with Sync speed entries throughout, so the
    // search climbs three levels.
    EXPECT_EQ(d.FindSyncSource(kSpeedId), &a);
    // Attaching twice to the same parent lists it once.
    ASSERT_TRUE(c.AttachToParent(&b));
    EXPECT_EQ(b.GetSyncChildCount(), 1u);

    c.DetachFromParent();
    // Detaching an object that has no parent does nothing.
    c.DetachFromParent();
    EXPECT_EQ(b.GetSyncChildCount(), 0u);
    EXPECT_EQ(b.GetFirstSyncChild(), nullptr);
    EXPECT_EQ(c.GetSyncParent(), nullptr);

    // Switching off forgets the parent but stays listed until detached.
    ASSERT_TRUE(c.AttachToParent(&b));
    c.SetSynchronized(false);
    // The link is one-sided at this point: c reports no parent, but b still lists it.
    // DetachFromParent must therefore still find b's list, even though GetSyncParent returns null.
    EXPECT_EQ(c.GetSyncParent(), nullptr);
    EXPECT_EQ(b.GetSyncChildCount(), 1u);
    c.DetachFromParent();
    EXPECT_EQ(b.GetSyncChildCount(), 0u);
}

TEST_F(SynchronizableTest, DestructionAndCopiesLeaveNoDanglingLinks)
{
    qCSyncTestThing root;
    root.SetSynchronized(true);
    // Allocated on the heap so that it can be destroyed while the objects above and below it are
    // still alive.
    auto* middle = new qCSyncTestThing;
    middle->SetSynchronized(true);
    qCSyncTestThing leaf;
    leaf.SetSynchronized(true);
    ASSERT_TRUE(middle->AttachToParent(&root));
    ASSERT_TRUE(leaf.AttachToParent(middle));

    // A copy takes the modes, never the place in the tree.
    qCSyncTestThing copy(*middle);
    EXPECT_TRUE(copy.IsSynchronized());
    EXPECT_EQ(copy.GetSyncFields().GetCount(), middle->GetSyncFields().GetCount());
    EXPECT_EQ(copy.GetSyncParent(), nullptr);
    EXPECT_EQ(copy.GetSyncChildCount(), 0u);
    EXPECT_EQ(root.GetSyncChildCount(), 1u);
    // leaf has a parent here, so the assignment shows that the link is not taken over from its
    // source.
    copy = leaf;
    EXPECT_EQ(copy.GetSyncParent(), nullptr);

    // Destruction has to repair both directions: the root's child list drops the object, and the
    // leaf's parent pointer is cleared.
    delete middle;
    EXPECT_EQ(root.GetSyncChildCount(), 0u);
    EXPECT_EQ(leaf.GetSyncParent(), nullptr);
    ASSERT_TRUE(leaf.AttachToParent(&root));
    // Walks the root's child list once more; an entry left behind for the deleted object would be
    // dereferenced here.
    root._PushToChildren();
}

TEST_F(SynchronizableTest, ParentOfAnotherClassIsNeverRead)
{
    qCSyncTestOther other;
    other.SetSynchronized(true);
    other.m_uTiny = 200;
    qCSyncTestThing thing;
    thing.SetSynchronized(true);
    thing.m_fSpeed = 1.5f;
    // Attaching across classes succeeds. The field with the same id in the parent is ignored, so
    // the speed stays 1.5.
    ASSERT_TRUE(thing.AttachToParent(&other));
    EXPECT_EQ(thing.m_fSpeed, 1.5f);
}

TEST_F(SynchronizableTest, ModesRoundTripAndReloadsFollowTheClass)
{
    qCSyncTestThing thing;
    thing.SetDefaultMode(qSSyncMode::Desync);
    thing.SetSynchronized(true);
    // Sync differs both from the declared mode of this field and from the object's default, so
    // reading it back proves that it came from the stored entry.
    thing.SetSyncMode(Field(kCountId), qSSyncMode::Sync);
    const std::vector<u8> bytes = SaveBinary(thing);

    qCSyncTestThing back;
    ASSERT_TRUE(LoadBinary(bytes, back));
    EXPECT_TRUE(back.IsSynchronized());
    EXPECT_TRUE(back.IsBuilt());
    EXPECT_EQ(back.GetDefaultMode(), u32(qSSyncMode::Desync));
    EXPECT_EQ(EntryIds(back), EntryIds(thing));
    EXPECT_EQ(back.GetSyncModeById(kCountId), u32(qSSyncMode::Sync));
    EXPECT_EQ(back.GetSyncModeById(kSpeedId), u32(qSSyncMode::Desync));
    EXPECT_EQ(SaveBinary(back), bytes) << "binary round trips are byte-identical";

    // The text form carries the same modes.
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&thing, text));
    qCSyncTestThing fromText;
    ASSERT_TRUE(LoadObjectFromTextString(&fromText, text));
    // Comparing binary saves checks the flag, the default mode and the entries at once.
    EXPECT_EQ(SaveBinary(fromText), bytes);

    // A not synchronised object stores only its flag, and reads back not synchronised; the
    // reading object keeps its list, so switching it on again finds its own modes.
    qCSyncTestThing plain;
    qCSyncTestThing loaded;
    loaded.SetSynchronized(true);
    loaded.SetSyncMode(Field(kSpeedId), qSSyncMode::Desync);
    ASSERT_TRUE(LoadBinary(SaveBinary(plain), loaded));
    EXPECT_FALSE(loaded.IsSynchronized());
    EXPECT_EQ(loaded.GetSyncModeById(kSpeedId), qSSyncMode::kUndeclared);
    loaded.SetSynchronized(true);
    EXPECT_EQ(loaded.GetSyncModeById(kSpeedId), u32(qSSyncMode::Desync));

    // An entry of a field the class no longer has is skipped; a field stored twice is listed once,
    // with the first stored mode.
    std::vector<u8> edited = bytes;
    // The stored Sync mode of count is lost with its id. The rebuilt entry therefore shows the
    // declared Desync.
    ASSERT_TRUE(PatchU32(edited, kCountId, 0x7E5CFFFFu));
    qCSyncTestThing skipped;
    ASSERT_TRUE(LoadBinary(edited, skipped));
    EXPECT_EQ(skipped.GetSyncFields().GetCount(), thing.GetSyncFields().GetCount())
        << "the build adds the field back with its declared mode";
    EXPECT_EQ(skipped.GetSyncModeById(kCountId), u32(qSSyncMode::Desync));
    edited = bytes;
    // The data now holds two entries for count: the former speed entry with Desync, then the real
    // one with Sync. The first wins, so the result is Desync.
    ASSERT_TRUE(PatchU32(edited, kSpeedId, kCountId));
    qCSyncTestThing twice;
    ASSERT_TRUE(LoadBinary(edited, twice));
    const std::vector<u32> ids = EntryIds(twice);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kCountId), 1);
    EXPECT_EQ(twice.GetSyncModeById(kCountId), u32(qSSyncMode::Desync)) << "the speed entry, stored first";

    // A field declared Disabled since the save loses its stored entry.
    qIMetaField* speed = Field(kSpeedId);
    speed->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Disabled);
    qCSyncTestThing reloaded;
    const bool ok = LoadBinary(bytes, reloaded);
    // Undone before any fatal check can leave the test, otherwise the shared class would keep the
    // Disabled declaration for later tests.
    speed->RemoveUserData(MetaUserData_SyncMode);
    ASSERT_TRUE(ok);
    // The declaration is already removed again, so Disabled here comes from the missing entry.
    EXPECT_EQ(reloaded.GetSyncModeById(kSpeedId), u32(qSSyncMode::Disabled));
    EXPECT_EQ(reloaded.GetSyncFields().GetCount(), thing.GetSyncFields().GetCount() - 1);
}

TEST_F(SynchronizableTest, FilesRecordingVersionOneZeroHoldNoSynchronization)
{
    // A file of a not synchronised object, edited to record qISynchronizable as 1.0 and to hold
    // nothing of it in the body.
    qCSyncTestThing plain;
    std::vector<u8> old = SaveBinary(plain);
    // The array includes a terminating zero that is not searched for, hence the sizeof minus one
    // here and in the offset below.
    const char name[] = "qISynchronizable";
    auto at = std::search(old.begin(), old.end(), name, name + sizeof(name) - 1);
    ASSERT_NE(at, old.end());
    // Skips the 16 characters of the name and two four-byte words. The assertion on the old value
    // guards against a changed layout being patched blindly.
    const size_t minorAt = size_t(at - old.begin()) + sizeof(name) - 1 + 8; // after id and major
    ASSERT_EQ(old[minorAt], 1);
    old[minorAt] = 0;
    // The closing tag takes four bytes, so the single flag byte is the fifth from the end.
    const size_t flagAt = old.size() - 5; // the flag byte, before the closing tag
    ASSERT_EQ(old[flagAt], 0);
    old.erase(old.begin() + long(flagAt));

    qCSyncTestThing back;
    // A mode other than the initial one, set before loading, shows that a 1.0 file leaves the
    // default mode as it was.
    back.SetDefaultMode(qSSyncMode::Desync);
    ASSERT_TRUE(LoadBinary(old, back));
    EXPECT_FALSE(back.IsSynchronized());
    EXPECT_TRUE(back.GetSyncFields().IsEmpty());
    EXPECT_EQ(back.GetDefaultMode(), u32(qSSyncMode::Desync));
}

TEST_F(SynchronizableTest, DamagedEntriesFailTheLoad)
{
    CLogCapture log;
    qCSyncTestThing thing;
    thing.SetSynchronized(true);
    const std::vector<u8> bytes = SaveBinary(thing);
    const u32 count = thing.GetSyncFields().GetCount();
    // The entry count sits before the entries and the closing tag.
    const size_t countAt = bytes.size() - 4 - count * 8 - 4;
    u32 stored = 0;
    std::memcpy(&stored, &bytes[countAt], 4);
    ASSERT_EQ(stored, count);
    // One too many runs into the closing tag and past the end. For the two large counts, the count
    // times eight does not fit into 32 bits, so a size check done in that width would wrap.
    for (u32 wrong : {count + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        std::vector<u8> edited = bytes;
        std::memcpy(&edited[countAt], &wrong, 4);
        qCSyncTestThing back;
        EXPECT_FALSE(LoadBinary(edited, back)) << wrong;
    }
    std::vector<u8> truncated = bytes;
    // Removes the closing tag and the last entry, 4 + 8 bytes, while the stored count still
    // announces it.
    truncated.resize(truncated.size() - 12);
    qCSyncTestThing back;
    EXPECT_FALSE(LoadBinary(truncated, back));
}
} // namespace
