/*
 * Tests a store that lists objects for saving as pairs of level short id and object name. A
 * typical case builds named levels in the fixture's scene, fills a store through AddObject and
 * reads the entries back with Paths as "level:object" strings. Stores join a list held by the
 * scene, and an object finds its own store by going through that list, so the order in which
 * stores are added matters. The remaining cases cover the messages of the save check pass and the
 * binary form, including data of the earlier class version.
 */
#include "game_objects/StateStore.h"

#include "StateStoreTestSupport.h"
#include "game_framework/CheckReport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <string>
#include <vector>

namespace
{
class MonoStateStoreTest : public StateSceneTest
{
};

// Keeps the order of the entries, so one comparison in a test covers their count, order and
// spelling.
std::vector<std::string> Paths(const qCMonoStateStoreGo& store)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < store.GetEntryCount(); ++i)
        out.push_back(store.GetEntryPath(i).CStr());
    return out;
}
} // namespace

TEST_F(MonoStateStoreTest, StoresJoinTheSceneListNewestFirstAndLeaveIt)
{
    qCGameLevel& level = Level("L1");
    auto* a = Add<qCMonoStateStoreGo>(level, "A");
    auto* b = Add<qCMonoStateStoreGo>(level, "B");
    qCMonoStateStoreList& list = m_oScene.GetMonoStateStores();
    ASSERT_EQ(list.GetCount(), 2u);
    // B was added last and stands first. The casts turn the object pointers into the interface
    // type that the list hands out, so that like is compared with like.
    EXPECT_EQ(list.GetFirst(), static_cast<qIMonoStateStore*>(b));
    EXPECT_EQ(list.GetLast(), static_cast<qIMonoStateStore*>(a));
    EXPECT_EQ(AsMonoStateStore(b), static_cast<qIMonoStateStore*>(b));
    EXPECT_EQ(AsMultiStateStore(b), nullptr);

    // Removal takes B out of the scene's list at once but does not destroy it. The level no longer
    // owns it, hence the delete below; A stays with the level and goes with UnloadAll.
    level.RemoveGameObject(b);
    EXPECT_EQ(list.GetCount(), 1u);
    delete b;
    m_oScene.GetLevelSet().UnloadAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(MonoStateStoreTest, AddObjectTakesObjectsOfNamedLevelsThatMatchTheFilter)
{
    qCGameLevel& l1 = Level("L1");
    qCGameLevel& l2 = Level("L2");
    qCGameLevel& unnamed = Level("");
    auto* store = Add<qCMonoStateStoreGo>(l1, "Store");
    qCTestLampGo* door = Add(l1, "Door");
    qCTestLampGo* lamp = Add(l2, "Lamp");
    qCTestLampGo* stray = Add(unnamed, "Stray");
    qCTestLampGo outside;
    outside.SetName("Outside"_qs);

    EXPECT_TRUE(store->AddObject(door));
    EXPECT_TRUE(store->AddObject(lamp));
    // Refused in turn: an object of the level held in unnamed, an object that was never added to a
    // level, and null. The path list below shows that none of them left an entry behind.
    EXPECT_FALSE(store->AddObject(stray));
    EXPECT_FALSE(store->AddObject(&outside));
    EXPECT_FALSE(store->AddObject(nullptr));
    EXPECT_EQ(Paths(*store), (std::vector<std::string>{"L1:Door", "L2:Lamp"}));
    EXPECT_TRUE(store->Contains(lamp));
    EXPECT_FALSE(store->Contains(stray));

    // A new filter does not drop entries that are already listed: L1:Door stays although it lies
    // outside L2, and the count remains 2.
    store->SetContextFilter("L2"_qs);
    EXPECT_FALSE(store->AddObject(door));
    EXPECT_EQ(store->GetEntryCount(), 2u);

    // An entry outside the filter can still be removed. The entries behind it move up, so index 0
    // now resolves to the lamp.
    store->RemoveObject(door);
    EXPECT_EQ(Paths(*store), (std::vector<std::string>{"L2:Lamp"}));
    EXPECT_EQ(store->FindEntryObject(0), lamp);
}

TEST_F(MonoStateStoreTest, SaveCheckReportsEntriesOutsideTheFilter)
{
    qCGameLevel& l1 = Level("L1");
    auto* store = Add<qCMonoStateStoreGo>(l1, "Store");
    qCGameLevel& l2 = Level("L2");
    qCGameLevel& l10 = Level("L10");
    ASSERT_TRUE(store->AddObject(Add(l1, "Door")));
    ASSERT_TRUE(store->AddObject(Add(l2, "Lamp")));
    ASSERT_TRUE(store->AddObject(Add(l10, "Gate")));
    // Set after the adds, because AddObject would refuse Lamp and Gate under this filter. L10
    // begins with L1, so its error shows that the filter compares the whole id and not a prefix.
    store->SetContextFilter("L1"_qs);
    qCCheckReport report;
    // The data pass must stay silent about the filter. Both passes share one report, so the zero
    // here proves that the two errors below come from the save pass.
    store->Check(kCheckPassData, report);
    EXPECT_EQ(report.GetCount(qSCheckSeverity::Error), 0u);
    store->Check(kCheckPassSave, report);
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Error), 2u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Save entry 'L2:Lamp' do not match filter 'L1'");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(), "Save entry 'L10:Gate' do not match filter 'L1'");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, static_cast<const qIBase*>(static_cast<qISerializable*>(store)));
}

TEST_F(MonoStateStoreTest, EntriesAndFilterGoThroughAFile)
{
    qCGameLevel& l1 = Level("L1");
    auto* store = Add<qCMonoStateStoreGo>(l1, "Store");
    ASSERT_TRUE(store->AddObject(Add(l1, "Door")));
    ASSERT_TRUE(store->AddObject(Add(l1, "Lamp")));
    store->SetContextFilter("L1"_qs);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(store, bytes));

    // This store is in no level, so its paths and its name can come from the stored bytes alone.
    qCMonoStateStoreGo loaded;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
    EXPECT_EQ(Paths(loaded), (std::vector<std::string>{"L1:Door", "L1:Lamp"}));
    EXPECT_STREQ(loaded.GetContextFilter().CStr(), "L1");
    ASSERT_EQ(loaded.GetEntries().GetCount(), 2u);
    // The owner pointer has to lead to the store that was read, not to the one that was written.
    EXPECT_EQ(loaded.GetEntries()[1]->GetOwningStore(), &loaded);
    EXPECT_EQ(loaded.GetStoreName(), "Store"_qs);
}

TEST_F(MonoStateStoreTest, GameObjectFindsTheNewestStoreThatListsItByNameAndPath)
{
    qCGameLevel& l1 = Level("L1");
    qCGameLevel& l2 = Level("L2");
    // Creation order decides the first case: Newer joins the scene's list last, stands at its head
    // and is found before Older.
    auto* older = Add<qCMonoStateStoreGo>(l1, "Older");
    auto* newer = Add<qCMonoStateStoreGo>(l1, "Newer");
    qCTestLampGo* door = Add(l1, "Door");
    qCTestLampGo* lamp = Add(l1, "Lamp");
    qCTestLampGo* twin = Add(l2, "Door"); // same name, other level
    qCTestLampGo* gate = Add(l1, "Gate");
    qCTestLampGo outside;
    // Shares its name with a listed object but is in no scene, so a match by name alone would show
    // up here.
    outside.SetName("Door"_qs);
    ASSERT_TRUE(older->AddObject(door));
    ASSERT_TRUE(newer->AddObject(door));
    ASSERT_TRUE(older->AddObject(lamp));

    struct Case
    {
        const char* what;
        qCGameObject* object;
        qIGoStateStore* expected;
    } cases[] = {
        {"listed by both: the newest store", door, newer},
        {"listed by the older store only", lamp, older},
        {"same name in another level", twin, nullptr},
        {"listed by no store", gate, nullptr},
        {"no scene", &outside, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->GetStateStore(), c.expected);
        EXPECT_EQ(c.object->IsInStateStore(), c.expected != nullptr);
        EXPECT_EQ(c.object->IsAddedForSave(), c.expected != nullptr);
    }
}

TEST_F(MonoStateStoreTest, SaveCheckWarnsAboutListedObjectsWithoutASaveClass)
{
    qCGameLevel& l1 = Level("L1");
    auto* store = Add<qCMonoStateStoreGo>(l1, "Store");
    qCTestLampGo* bare = Add(l1, "Bare");
    // Makes GetSaveStateClass fall back to the base class, which is what the warning calls having
    // no save class.
    bare->m_bNoState = true;
    qCTestLampGo* lamp = Add(l1, "Lamp");
    // Also without a save class, but in no store: the warning needs both conditions, so this
    // object must not add one.
    qCTestLampGo* unlisted = Add(l1, "Unlisted");
    unlisted->m_bNoState = true;
    ASSERT_TRUE(store->AddObject(bare));
    ASSERT_TRUE(store->AddObject(lamp));

    qCCheckReport report;
    for (qCGameObject* object : {static_cast<qCGameObject*>(bare), static_cast<qCGameObject*>(lamp),
                                 static_cast<qCGameObject*>(unlisted)})
    {
        // Taken anew for each object, since the report is shared: after Bare's save pass it is 1,
        // and Lamp's data pass has to leave it at 1.
        const u32 before = report.GetCount(qSCheckSeverity::Warn);
        object->Check(kCheckPassData, report);
        EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), before);
        object->Check(kCheckPassSave, report);
    }
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Object Bare added for save, but has no save class");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, static_cast<const qIBase*>(static_cast<qISerializable*>(bare)));
}

// Version 1.0 stored no context filter: the entries end the store's body.
TEST_F(MonoStateStoreTest, AVersionOneZeroStoreReadsWithoutAFilter)
{
    qCGameLevel& l1 = Level("L1");
    auto* store = Add<qCMonoStateStoreGo>(l1, "Store");
    ASSERT_TRUE(store->AddObject(Add(l1, "Door")));
    // The store has no filter set, so the filter takes up just its four-byte length in these
    // bytes, which makes it easy to cut out.
    std::vector<u8> bytes = SaveBinaryBytes(*store);
    ASSERT_FALSE(bytes.empty());
    // The version word and the body have to change together. The word 8 bytes past the class entry
    // becomes 0 for version 1.0, and the next line removes the field which that version lacks.
    PutU32(bytes, FindClassEntry(bytes, "qCMonoStateStoreGo") + 8, 0);
    bytes.erase(bytes.end() - 8, bytes.end() - 4); // the empty filter's length, before the close tag

    qCMonoStateStoreGo loaded;
    // A value from before the load must not survive it: old data has no filter to overwrite this
    // one, so the reader has to clear it.
    loaded.SetContextFilter("Stale"_qs);
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_EQ(Paths(loaded), (std::vector<std::string>{"L1:Door"}));
    EXPECT_TRUE(loaded.GetContextFilter().IsEmpty());
}
