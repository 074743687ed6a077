/*
 * Checks how a state save captures the stores of a scene and puts their states back. The fixture
 * builds three levels with one lamp object each and a mono store that lists all three. Capture()
 * attaches the save, brings its entries up to date, stores the states and detaches again; Apply()
 * attaches a save and writes its states back into the same scene. Tests change the objects between
 * the two calls, so that a restored value can be told from one that was never touched. The entries
 * live on in m_oSave from one capture to the next.
 */
#include "game_framework/StateSave.h"

#include "StateStoreTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/SavesManager.h"
#include "game_objects/MultiState.h"
#include "game_objects/StateStore.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "serialisation/ObjectBinary.h"

#include <string>
#include <vector>

namespace
{
// Keeps the order of the entries, which the tests compare as well as the paths. Serves multi and
// mono entries alike, as both have m_oStore.
template <class TEntry>
std::vector<std::string> StorePaths(const qCTVector<TEntry*>& entries)
{
    std::vector<std::string> out;
    for (const TEntry* entry : entries)
        out.push_back(entry->m_oStore.GetPath().CStr());
    return out;
}

// Lists items whether or not they hold a state, so an object without a save class still shows up.
std::vector<std::string> ItemPaths(const qCMonoStateSaveEntry& entry)
{
    std::vector<std::string> out;
    for (const qCMonoStateSaveEntryItem* item : entry.GetItems())
        out.push_back(item->m_oObject.GetPath().CStr());
    return out;
}

// Gives 0xFFFFFFFF when the item has no state or one that is not a lamp state, so that a missing
// state is not mistaken for a stored brightness of 0.
u32 Brightness(const qCMonoStateSaveEntryItem* item)
{
    const auto* state = dynamic_cast<const qCTestLampState*>(item->GetState());
    return state ? state->m_uBrightness : 0xFFFFFFFFu;
}

// Scene with the levels L1, L2 and L10. L1 and L10 both hold an object named Door and L1 is a
// prefix of L10, so a filter that compared bare prefixes would pick up the wrong door.
class StateSaveTest : public StateSceneTest
{
protected:
    void SetUp() override
    {
        m_pL1 = &Level("L1");
        m_pL2 = &Level("L2");
        m_pL10 = &Level("L10");
        m_pDoor = Add(*m_pL1, "Door");
        m_pLamp = Add(*m_pL2, "Lamp");
        m_pGate = Add(*m_pL10, "Door");
        m_pStore = Add<qCMonoStateStoreGo>(*m_pL1, "Store");
        // The items of the store's entry come out in this order, and tests index them by it: 0 is
        // L1:Door, 1 is L2:Lamp, 2 is L10:Door.
        for (qCGameObject* object : {static_cast<qCGameObject*>(m_pDoor), static_cast<qCGameObject*>(m_pLamp),
                                     static_cast<qCGameObject*>(m_pGate)})
            ASSERT_TRUE(m_pStore->AddObject(object));
    }
    void TearDown() override
    {
        // Comes before the base class takes the scene down, because a test may end with the save
        // still attached, either by design or after a failed ASSERT.
        m_oSave.DetachScene();
        StateSceneTest::TearDown();
    }
    // Attach, update and store with filter, as a capture does.
    void Capture(const char* filter = "")
    {
        m_oSave.AttachScene(&m_oScene);
        // Makes the entries that StoreStates then fills, so it has to run first. Entries already
        // there are kept and not doubled.
        m_oSave.UpdateEntries();
        m_oSave.StoreStates(qCTStringRef<qChar>(filter));
        m_oSave.DetachScene();
    }
    // Takes the save as a parameter so that one loaded from a file can be applied too. Entries are
    // used as they stand, with no update beforehand.
    void Apply(qCStateSave& save, const char* filter = "")
    {
        save.AttachScene(&m_oScene);
        save.ApplyStates(qCTStringRef<qChar>(filter));
        save.DetachScene();
    }

    qCGameLevel* m_pL1 = nullptr;
    qCGameLevel* m_pL2 = nullptr;
    qCGameLevel* m_pL10 = nullptr;
    qCTestLampGo* m_pDoor = nullptr;
    qCTestLampGo* m_pLamp = nullptr;
    // Named Door like the object in L1; the level part of the path tells the two apart.
    qCTestLampGo* m_pGate = nullptr;
    // One test removes and deletes this store itself, and the pointer must not be used after that.
    qCMonoStateStoreGo* m_pStore = nullptr;
    qCStateSave m_oSave;
};
} // namespace

TEST(StateSaveText, TheDebugLineQuotesTheNameAndCountsInBothWidths)
{
    qCTString<qChar> narrow;
    FormatStateSaveDebugText(narrow, qCTStringRef<qCharW>(u"Village"), 3u, 12u, 0u);
    EXPECT_STREQ(narrow.CStr(), "'Village',M3/S12/D0");
    qCTString<qCharW> wide;
    // 4000000000 lies above the i32 maximum of 2147483647, so formatting it as signed would print
    // -294967296.
    FormatStateSaveDebugText(wide, qCTStringRef<qCharW>(u""), 4000000000u, 1u, 7u);
    EXPECT_EQ(std::u16string(wide.GetData(), wide.GetLength()), u"'',M4000000000/S1/D7");
}

TEST_F(StateSaveTest, UpdateEntriesAddsOneEntryPerNamedStoreNewestFirst)
{
    Add<qCMultiStateStoreGo>(*m_pL1, "A");
    Add<qCMultiStateStoreGo>(*m_pL1, "B");
    Add<qCMultiStateStoreGo>(*m_pL1, "");
    m_oSave.AttachScene(&m_oScene);
    m_oSave.UpdateEntries();
    // Three multi stores were added but two get an entry, and the later one, B, comes first.
    EXPECT_EQ(StorePaths(m_oSave.GetMultiEntries()), (std::vector<std::string>{"scene:B", "scene:A"}));
    EXPECT_EQ(StorePaths(m_oSave.GetMonoEntries()), (std::vector<std::string>{"scene:Store"}));
    // A second update finds the same stores and must not add their entries again.
    m_oSave.UpdateEntries();
    EXPECT_EQ(m_oSave.GetMultiEntries().GetCount(), 2u);
    EXPECT_EQ(m_oSave.GetMonoEntries().GetCount(), 1u);
}

TEST_F(StateSaveTest, CaptureThenApplyThroughAFileRestoresMonoAndMultiStates)
{
    auto* bridge = Add<qCMultiStateStoreGo>(*m_pL1, "Bridge");
    auto* apply = Add<qCMultiStateApplyGo>(*m_pL1, "Apply");
    apply->m_pStore.SetPath("scene:Bridge"_qs);
    apply->AddTarget("L2:Lamp"_qs);
    // State 0, left empty. The next AddState makes state 1, which sets the lamp to 77.
    apply->AddState();
    auto* on = new qCTestLampState();
    on->m_uBrightness = 77;
    apply->AddState()->m_oState.m_vpGoStates.Append(on);
    m_oScene.StartGame();
    bridge->SetState(1, false);
    m_pDoor->m_uBrightness = 3;
    m_pLamp->m_uBrightness = 4;
    // Takes away the gate's save class. It stays listed as an item without a state, hence 2/3 in
    // the label and three paths after loading.
    m_pGate->m_bNoState = true;
    Capture();
    ASSERT_EQ(m_oSave.GetMonoEntries().GetCount(), 1u);
    qCTString<qChar> label;
    m_oSave.GetMonoEntries()[0]->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "scene:Store: 2/3 entries saved"); // the gate has no save class

    qCMemoryBinaryStream image;
    ASSERT_TRUE(WriteSaveImage(&m_oSave, image));
    qCStateSave loaded;
    ASSERT_EQ(LoadSaveImageSafely(&loaded, image.m_Buffer.GetData(), image.GetSize(), nullptr, nullptr, nullptr, "t"),
              SaveResult_Ok);
    ASSERT_EQ(loaded.GetMultiEntries().GetCount(), 1u);
    EXPECT_EQ(loaded.GetMultiEntries()[0]->m_uState, 1u);
    EXPECT_EQ(ItemPaths(*loaded.GetMonoEntries()[0]), (std::vector<std::string>{"L1:Door", "L2:Lamp", "L10:Door"}));

    // Moves the bridge and both lamps away from the captured values, so the checks below can pass
    // only if the loaded save wrote them back.
    bridge->SetState(0, false);
    m_pDoor->m_uBrightness = 30;
    m_pLamp->m_uBrightness = 40;
    // Two sources want to set the lamp: the bridge's state 1 says 77 and the lamp's own item says
    // 4. Ending at 4 means the mono entry had the last word.
    Apply(loaded);
    EXPECT_EQ(bridge->GetState(), 1u);
    EXPECT_EQ(m_pDoor->m_uBrightness, 3u);
    // The lamp took its saved state, then the bridge's state 1 (the multi entries apply first).
    EXPECT_EQ(m_pLamp->m_uBrightness, 4u);
    EXPECT_EQ(m_pLamp->m_uApplied, 2u);
    m_oScene.StopGame();
}

TEST_F(StateSaveTest, ContextFiltersChooseWhatIsStoredAndApplied)
{
    Capture("L1");
    ASSERT_EQ(m_oSave.GetMonoEntries().GetCount(), 1u);
    // Stays valid over the later captures because the update keeps the entry of a known store
    // instead of making a new one.
    const qCMonoStateSaveEntry& entry = *m_oSave.GetMonoEntries()[0];
    EXPECT_EQ(ItemPaths(entry), (std::vector<std::string>{"L1:Door"}));
    Capture("");
    EXPECT_EQ(ItemPaths(entry), (std::vector<std::string>{"L1:Door", "L2:Lamp", "L10:Door"}));

    // A store with a filter of its own takes nothing under another filter.
    m_pStore->SetContextFilter("L2"_qs);
    m_pDoor->m_uBrightness = 8;
    Capture("L1");
    // Still the 0 from the capture before: the store's own filter is L2, so a capture under L1
    // passes it by and the door's 8 is not taken.
    EXPECT_EQ(Brightness(entry.GetItems()[0]), 0u);
    m_pStore->SetContextFilter(""_qs);

    m_pDoor->m_uBrightness = 5;
    m_pGate->m_uBrightness = 6;
    Capture("");
    // Both doors were captured, with 5 and 6. Clearing them shows which one the filtered apply
    // brings back.
    m_pDoor->m_uBrightness = m_pGate->m_uBrightness = 0;
    Apply(m_oSave, "L1");
    EXPECT_EQ(m_pDoor->m_uBrightness, 5u);
    EXPECT_EQ(m_pGate->m_uBrightness, 0u); // L10:Door does not lie in L1
}

TEST_F(StateSaveTest, StoringAgainReusesItemsAndReplacesStatesOfAnotherClass)
{
    Capture();
    const qCMonoStateSaveEntry& entry = *m_oSave.GetMonoEntries()[0];
    ASSERT_EQ(entry.GetItems().GetCount(), 3u);
    const qISerializable* doorState = entry.GetItems()[0]->GetState();
    // Kept for its address alone and not read again, since the next capture replaces this state.
    const qISerializable* lampState = entry.GetItems()[1]->GetState();
    // Changes the class of state the lamp saves, so its old state object cannot be filled again.
    // The door keeps its class, and its state object is reused with the new value 12.
    m_pLamp->m_bDimmer = true;
    m_pDoor->m_uBrightness = 12;
    Capture();
    ASSERT_EQ(entry.GetItems().GetCount(), 3u);
    EXPECT_EQ(entry.GetItems()[0]->GetState(), doorState);
    EXPECT_EQ(Brightness(entry.GetItems()[0]), 12u);
    EXPECT_NE(entry.GetItems()[1]->GetState(), lampState);
    EXPECT_NE(dynamic_cast<const qCTestDimmerState*>(entry.GetItems()[1]->GetState()), nullptr);

    // A dimmer state fits a lamp (derived class); a lamp state does not fit a dimmer.
    m_pLamp->m_bDimmer = false;
    m_pLamp->m_uApplied = 0;
    // The saved classes now cross the live ones: the lamp's item holds a dimmer state and the
    // door's item a lamp state. Clearing the counters makes them count this apply alone.
    m_pDoor->m_bDimmer = true;
    m_pDoor->m_uApplied = 0;
    Apply(m_oSave);
    EXPECT_EQ(m_pLamp->m_uApplied, 1u);
    EXPECT_EQ(m_pDoor->m_uApplied, 0u);
}

TEST_F(StateSaveTest, AnEntryWhoseStoreIsGoneKeepsItsData)
{
    auto* bridge = Add<qCMultiStateStoreGo>(*m_pL1, "Bridge");
    bridge->SetState(4, false);
    m_pDoor->m_uBrightness = 2;
    Capture();
    m_pL1->RemoveGameObject(bridge);
    delete bridge;
    m_pL1->RemoveGameObject(m_pStore);
    delete m_pStore;
    // The update no longer finds either store, yet it drops no entry, and storing leaves their
    // data as it was.
    Capture();
    EXPECT_EQ(m_oSave.GetMultiEntries()[0]->m_uState, 4u);
    EXPECT_EQ(Brightness(m_oSave.GetMonoEntries()[0]->GetItems()[0]), 2u);
}

TEST_F(StateSaveTest, OlderFilesKeepTheLastMonoEntryOfEachStore)
{
    Add<qCMonoStateStoreGo>(*m_pL1, "X");
    Add<qCMonoStateStoreGo>(*m_pL1, "Y");
    Capture();
    // Newest store first: Y, X, Store. An older version could list a store twice: the entry of Y
    // is made a second entry of Store (with no items; the last one holds three).
    ASSERT_EQ(StorePaths(m_oSave.GetMonoEntries()), (std::vector<std::string>{"scene:Y", "scene:X", "scene:Store"}));
    // The list now reads Store, X, Store, with the emptier of the two entries first.
    m_oSave.GetMonoEntries()[0]->m_oStore.SetPath("scene:Store"_qs);
    qCTVector<u8> current, older;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&m_oSave, current));
    qCMetaClass* meta = static_cast<qCMetaClass*>(qCStateSave::GetStaticMetaClass());
    // The version belongs to the class and not to this object, so it affects each save written
    // until it is set back.
    meta->SetVersion(1, 1);
    const bool saved = SaveObjectToBinaryBuffer(&m_oSave, older);
    // Set back before the result is checked: a failing ASSERT would leave the test at once, and
    // later tests would then write version 1.1.
    meta->SetVersion(1, 2);
    ASSERT_TRUE(saved);

    qCStateSave fromCurrent, fromOlder;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromCurrent, current));
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromOlder, older));
    EXPECT_EQ(StorePaths(fromCurrent.GetMonoEntries()),
              (std::vector<std::string>{"scene:Store", "scene:X", "scene:Store"}));
    // The older data loses the first Store entry and keeps the last, the one with three items.
    // Data of the current version is read back with the double in place.
    EXPECT_EQ(StorePaths(fromOlder.GetMonoEntries()), (std::vector<std::string>{"scene:X", "scene:Store"}));
    EXPECT_EQ(fromOlder.GetMonoEntries()[1]->GetItems().GetCount(), 3u);
    EXPECT_EQ(fromOlder.GetMonoEntries()[1]->GetOwningStateSave(), &fromOlder);
}

TEST_F(StateSaveTest, MasterLevelRequestsMarkTheSceneChangedOnlyWhileAttached)
{
    m_oSave.AttachScene(&m_oScene);
    m_oScene.RequestMasterLevel(qSResourcePath("Levels"_qs, "A"_qs));
    EXPECT_TRUE(m_oSave.IsSceneChanged());
    m_oSave.UpdateEntries();
    EXPECT_FALSE(m_oSave.IsSceneChanged());
    m_oSave.DetachScene();
    // After the detach the save no longer hears of requests, so the mark cleared by the update
    // stays cleared.
    m_oScene.RequestMasterLevel(qSResourcePath("Levels"_qs, "B"_qs));
    EXPECT_FALSE(m_oSave.IsSceneChanged());
}

TEST_F(StateSaveTest, CheckReportsSceneContextsSceneReferencesAndMissingItems)
{
    Add<qCMultiStateStoreGo>(*m_pL1, "Bridge");
    // Captures L2:Lamp alone, which leaves the other two objects of the store, L1:Door and
    // L10:Door, for the check to report.
    Capture("L2");
    qCStateSave& save = m_oSave;
    qCCheckReport report;
    save.AttachScene(&m_oScene);
    save.Check(report);
    save.DetachScene();
    std::vector<std::string> messages;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        messages.push_back(report.GetEntry(i)->m_sMessage.CStr());
    // Comparing whole lists fixes the order too: the multi entry is reported ahead of the gaps in
    // the mono entry, and those follow the order of the store's objects.
    EXPECT_EQ(messages, (std::vector<std::string>{": Pointer (Multi State Store): scene:Bridge is defined in the Scene context",
                                                  "Save misses entry for L1:Door of scene:Store",
                                                  "Save misses entry for L10:Door of scene:Store"}));
    EXPECT_FALSE(save.HasSceneReferences());
}
