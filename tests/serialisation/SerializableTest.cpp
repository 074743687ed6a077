// The serialisable roots: registration, labels and the rules that settle class records of old
// files.
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializerTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/RootClasses.h"

#include <gtest/gtest.h>

namespace
{
// Checks the root serialisable classes through the reflection registry, then runs the upgrade
// rules on hand-built class records. MakeRecord fills a record with fixed ids and the given names
// and version, and a test adds the serializer and skip count where the rule works on them. A rule
// that matches returns true and edits the record in place or tells the loader which version to
// answer; a refused record keeps its contents. The reflection is started once for the suite,
// because the tests compare registered class pointers and type ids.
class Serializable : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// The two ids are fixed markers, so a test can tell a rewritten file id from an untouched 0x1234.
// The serializer and skip count pointers are not set here: a caller testing a rule that uses them
// points them at its own objects.
qSClassInfoUpgrade MakeRecord(const char* fileName, u32 major, u32 minor, const char* expected = "qCSerTestHolder")
{
    qSClassInfoUpgrade r;
    r.m_sFileName.Assign(qCTStringRef<qChar>(fileName));
    r.m_sExpectedName.Assign(qCTStringRef<qChar>(expected));
    r.m_uFileId = 0x1234u;
    r.m_uExpectedId = 0x5678u;
    r.m_uFileMajor = major;
    r.m_uFileMinor = minor;
    return r;
}

TEST_F(Serializable, RootClassesAreRegisteredAsDescribed)
{
    const qIMetaClass* serializable = qISerializable::GetStaticMetaClass();
    ASSERT_NE(serializable, nullptr);
    EXPECT_EQ(serializable->GetTypeId(), 0x001DA16Cu);
    EXPECT_STREQ(serializable->GetLabel().CStr(), "Serializable");
    // A null base ends the class chain. In the class table of a save this root gets 0xFFFFFFFF as
    // its parent id.
    EXPECT_EQ(serializable->GetBaseClass(), nullptr);

    const qIMetaClass* api = FindMetaClassByName("qIApiObject", false);
    ASSERT_NE(api, nullptr);
    // Pointers are compared, so the lookup by name must give the registered class itself and not
    // an equal description.
    EXPECT_EQ(api, qIApiObject::GetStaticMetaClass());
    EXPECT_EQ(api->GetTypeId(), 0x0001EFAAu);
    EXPECT_EQ(api->GetBaseClass(), serializable);
    EXPECT_TRUE(api->IsAbstract());
    CMetaMessages messages;
    EXPECT_EQ(api->CreateInstance(), nullptr); // an interface is never built on its own

    qCSerTestHolder holder;
    qCTString<qChar> label;
    holder.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "qCSerTestHolder"); // no label: the name
    qCSerTestValue value;
    // The string still holds the holder's name, so the call must replace the text and not append
    // to it.
    value.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "qCSerTestValue");
}

TEST_F(Serializable, BaseUpgradeAcceptsOnlyTheOldObjectRecordOfVersionOneZero)
{
    struct SCase
    {
        const char* name;
        u32 major, minor;
        bool changed;
        const char* after;
    };
    const SCase cases[] = {
        {"qIObject", 1, 0, true, "qIApiObject"},  {"qIObject", 1, 1, false, "qIObject"},
        {"qIObject", 2, 0, false, "qIObject"},    {"qIObjects", 1, 0, false, "qIObjects"},
        {"qiobject", 1, 0, false, "qiobject"},    {"", 1, 0, false, ""},
    };
    qCSerTestNode node;
    for (const SCase& c : cases)
    {
        // A fresh record for each case, since an accepted upgrade rewrites the record in place.
        qSClassInfoUpgrade r = MakeRecord(c.name, c.major, c.minor);
        EXPECT_EQ(node.UpgradeClassInfo(r), c.changed) << c.name;
        EXPECT_STREQ(r.m_sFileName.CStr(), c.after);
        // Even the accepted "qIObject" 1.0 record keeps file id 0x1234 and its version: this rule
        // changes the name alone, unlike RenameLoadedClass, which also writes the new class's id.
        EXPECT_EQ(r.m_uFileId, 0x1234u);
        EXPECT_EQ(r.m_uFileMajor, c.major);
    }
}

TEST_F(Serializable, RenameAndRetypeChangeOnlyMatchingRecords)
{
    const qCTString<qChar> from("qCOldHolder"), to("qCSerTestHolder");
    qSClassInfoUpgrade r = MakeRecord("qCOldHolder", 2, 4);
    ASSERT_TRUE(RenameLoadedClass(r, from, to));
    EXPECT_STREQ(r.m_sFileName.CStr(), "qCSerTestHolder");
    // The call is given names only, so the new id has to come from the class behind the target
    // name.
    EXPECT_EQ(r.m_uFileId, qCSerTestHolder::kTypeId);
    EXPECT_EQ(r.m_uFileMajor, 2u); // versions kept
    EXPECT_EQ(r.m_uFileMinor, 4u);

    // Either name differing leaves the record alone.
    qSClassInfoUpgrade other = MakeRecord("qCOldHolder", 1, 0, "qCSerTestNode");
    EXPECT_FALSE(RenameLoadedClass(other, from, to));
    // One letter short of the old name: a prefix must not count as a match.
    qSClassInfoUpgrade prefix = MakeRecord("qCOldHolde", 1, 0);
    EXPECT_FALSE(RenameLoadedClass(prefix, from, to));
    EXPECT_STREQ(prefix.m_sFileName.CStr(), "qCOldHolde");
    EXPECT_EQ(prefix.m_uFileId, 0x1234u);

    struct SCase
    {
        u32 fromId, toId;
        bool changed;
    };
    // Both ids must match, the file's and the expected one. The second and third cases each miss
    // by one in a single id. The record's name "qCAny" plays no part.
    const SCase cases[] = {{0x1234u, 0x5678u, true}, {0x1234u, 0x5679u, false}, {0x1235u, 0x5678u, false}};
    for (const SCase& c : cases)
    {
        qSClassInfoUpgrade t = MakeRecord("qCAny", 1, 0);
        EXPECT_EQ(RetypeLoadedClass(t, c.fromId, c.toId), c.changed);
        EXPECT_EQ(t.m_uFileId, c.changed ? c.toId : 0x1234u);
    }
}

TEST_F(Serializable, ReplaceAndKeepMakeTheOldClassAnswerVersionQueries)
{
    // The flag affects the skip count alone: 3 stays 3 when it is kept and becomes 4 otherwise.
    for (bool keepSkipCount : {false, true})
    {
        SCOPED_TRACE(keepSkipCount);
        CRecords none;
        CRecordingLoader loader(none);
        // Versions of classes outside the class table are held in the map of the current nesting
        // level, so a level is entered before the rules run.
        ASSERT_TRUE(loader._EnterLevel());
        u32 skip = 3;
        qSClassInfoUpgrade r = MakeRecord("qCSerTestNode", 4, 2);
        r.m_pSerializer = &loader;
        r.m_pSkipCount = &skip;
        ASSERT_TRUE(ReplaceLoadedClass(r, qCTString<qChar>("qCSerTestNode"), qCTString<qChar>("qCSerTestHolder"),
                                       keepSkipCount));
        EXPECT_STREQ(r.m_sFileName.CStr(), "qCSerTestHolder");
        EXPECT_EQ(r.m_uFileId, qCSerTestHolder::kTypeId);
        // The record's 4.2 counted versions of the old class, so it is not carried over: the new
        // class starts at 1.0.
        EXPECT_EQ(r.m_uFileMajor, 1u);
        EXPECT_EQ(r.m_uFileMinor, 0u);
        EXPECT_EQ(skip, keepSkipCount ? 3u : 4u);
        // The old class answers with its registered version 1.0, not with the 4.2 from the record.
        EXPECT_EQ(loader.GetClassVersion(qCSerTestNode::kTypeId), (qSClassInfo{1, 0}));

        qSClassInfoUpgrade miss = MakeRecord("qCSerTestNode", 4, 2, "qCSerTestValue");
        miss.m_pSerializer = &loader;
        miss.m_pSkipCount = &skip;
        EXPECT_FALSE(ReplaceLoadedClass(miss, qCTString<qChar>("qCSerTestNode"),
                                        qCTString<qChar>("qCSerTestHolder"), keepSkipCount));
        EXPECT_EQ(miss.m_uFileMajor, 4u);
    }

    CRecords none;
    CRecordingLoader loader(none);
    ASSERT_TRUE(loader._EnterLevel());
    qSClassInfoUpgrade r = MakeRecord("qCSerTestHolder", 1, 1);
    r.m_pSerializer = &loader;
    EXPECT_FALSE(KeepLoadedClass(r, qCTString<qChar>("qCSerTestNode")));
    // 0.0 is the answer for a class nobody has recorded, so the refused call above must not have
    // noted anything.
    EXPECT_EQ(loader.GetClassVersion(qCSerTestHolder::kTypeId), (qSClassInfo{0, 0}));
    EXPECT_TRUE(KeepLoadedClass(r, qCTString<qChar>("qCSerTestHolder")));
    // The answer is the registered 1.3, although the record says 1.1.
    EXPECT_EQ(loader.GetClassVersion(qCSerTestHolder::kTypeId), (qSClassInfo{1, 3}));
    EXPECT_STREQ(r.m_sFileName.CStr(), "qCSerTestHolder");
}
TEST_F(Serializable, MapStoragesTakeAnyRecordAndSkipOneClass)
{
    qIMapStorage storage;
    for (const char* name : {"qISerializable", "qCAnything", ""})
    {
        u32 skip = 0;
        qSClassInfoUpgrade r = MakeRecord(name, 3, 1, "qIMapStorage");
        // Starting from 0, the accepted record must raise the count to exactly 1, whatever name
        // the file gave, the empty one included.
        r.m_pSkipCount = &skip;
        EXPECT_TRUE(storage.UpgradeClassInfo(r));
        EXPECT_STREQ(r.m_sFileName.CStr(), "qIMapStorage");
        EXPECT_EQ(skip, 1u);
    }
}
} // namespace
