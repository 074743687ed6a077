/*
 * Exercises upkeep of loaded resources: freeing unused ones, reloading, dropping and restoring API
 * objects, statistics, reference lists, editors and the final teardown. Most tests write a small
 * file, open the database, get resources through two test libraries and then compare load counts,
 * contents and list sizes. The libraries outlive a single test, so a test that changes their state
 * puts it back. The reference list tests need no library and work on one text file in the
 * temporary root.
 */
#include "resources/LibraryTestSupport.h"
#include "resources/ResourceMaintenance.h"

#include "kernel/system/LogTestSupport.h"

#include <sys/stat.h>

namespace
{
// Listener that stores each event together with the content the resource had at that moment, so a
// test can tell whether an event came before or after the new content was read.
struct SEventRecorder
{
    std::vector<std::pair<u32, std::string>> m_Events;

    // Static because a listener is registered as a function with a separate object pointer; self
    // is the recorder given to AddListener.
    static void Record(void* self, qIResource* resource, u32 event)
    {
        const auto* test = static_cast<qCTestResource*>(resource);
        static_cast<SEventRecorder*>(self)->m_Events.emplace_back(event, test->m_sContent.CStr());
    }
};

// Keeps the test library at a kind for the length of a test.
struct SScopedKind
{
    explicit SScopedKind(u32 kind) : m_uPrevious(GetTestResourceLibrary().m_uKind)
    {
        GetTestResourceLibrary().m_uKind = kind;
    }
    // Restores the kind even when a failed ASSERT leaves the test early, since the library is
    // shared with the other tests.
    ~SScopedKind() { GetTestResourceLibrary().m_uKind = m_uPrevious; }
    u32 m_uPrevious;
};

// Gives the name a dump is expected to print for a class: its label, or the class name when the
// label is empty.
std::string ClassLabel(const qIMetaClass* meta)
{
    return (meta->GetLabel().IsEmpty() ? meta->GetName() : meta->GetLabel()).CStr();
}
} // namespace

using ResourceMaintenanceTest = LibraryTest;

TEST_F(ResourceMaintenanceTest, RepeatedPassesFollowChainsAndStopAtARefusingResource)
{
    auto holder = Get(">DYN", "");
    {
        // Held in a library that a pass visits before the holder's.
        qCTResourcePtr<qCTestCookedResource> held;
        u32 flags = 1;
        GetTestCookedResourceLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, held);
        // The holder keeps its own reference, so the resource stays in use after the local pointer
        // goes out of scope and becomes unused only when the holder is freed.
        holder->m_pHeld = held.Get();
    }
    auto refusing = Get(">DYN", "");
    refusing->m_bRefuseDeletion = true;
    // The raw pointer takes no reference. It stays valid after the release below because a
    // resource that refuses deletion is kept in the unused list.
    qCTestResource* refusingRaw = refusing.Get();
    holder.Release();
    refusing.Release();

    // One pass frees the holder only; the resource it held goes in the next pass.
    EXPECT_EQ(DeleteAllUnusedResources(false), 1u);
    EXPECT_EQ(GetTestCookedResourceLibrary().GetUnusedList().GetCount(), 1u);
    // With true, passes repeat until one frees nothing: the first frees the held resource, the
    // next finds only the refusing one and ends the loop. The refusing resource must not keep the
    // loop running.
    EXPECT_EQ(DeleteAllUnusedResources(true), 1u);
    EXPECT_EQ(GetTestCookedResourceLibrary().GetUnusedList().GetCount(), 0u);
    EXPECT_EQ(GetTestResourceLibrary().GetUnusedList().GetCount(), 1u);
    EXPECT_TRUE(GetTestResourceLibrary().GetUnusedList().Contains(refusingRaw));
    EXPECT_EQ(DeleteAllUnusedResources(true), 0u);
    // Lets the resource be deleted later, so it does not stay behind in the shared library.
    refusingRaw->m_bRefuseDeletion = false;
}

TEST_F(ResourceMaintenanceTest, ReloadReadsTheFileAgainBetweenTheTwoListenerEvents)
{
    Write("Root/Ui/A.txt", "old");
    Open();
    auto a = Get("Ui", "A.txt");
    ASSERT_TRUE(a->HasApiObject());
    SEventRecorder recorder;
    a->AddListener(&recorder, &SEventRecorder::Record);

    Write("Root/Ui/A.txt", "new");
    a->Reload();
    // Event 1 still sees "old" and event 3 sees "new", so the first is sent before the content is
    // replaced and the second after the load.
    EXPECT_EQ(recorder.m_Events, (std::vector<std::pair<u32, std::string>>{{1, "old"}, {3, "new"}}));
    EXPECT_EQ(a->m_sContent, "new"_qs);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(a->HasApiObject());
    EXPECT_FALSE(a->IsMissing());

    // A file that can no longer be read leaves a missing resource, still told both events.
    Write("Root/Ui/A.txt", "fail");
    // Drops the events of the first reload, so the count of 2 below belongs to the failed one
    // alone.
    recorder.m_Events.clear();
    a->Reload();
    EXPECT_TRUE(a->IsMissing());
    EXPECT_EQ(recorder.m_Events.size(), 2u);
    // The recorder is declared after the resource pointer and so is destroyed first; left
    // registered, the resource would keep a pointer to a dead object.
    a->RemoveListener(&recorder, &SEventRecorder::Record);
}

TEST_F(ResourceMaintenanceTest, ReloadByReferenceIgnoresCaseAndReloadLibrarySkipsTheDefault)
{
    Write("Root/Ui/Deep/A.txt", "a1");
    Write("Root/Ui/B.txt", "b1");
    Open();
    auto a = Get("Ui", "Deep\\A.txt");
    auto b = Get("Ui", "B.txt");
    // A folder that does not exist yields the library's default resource, as the next line
    // confirms.
    auto placeholder = Get("Nowhere", "X.txt");
    ASSERT_EQ(placeholder.Get(), GetTestResourceLibrary().GetCurrentDefaultResource());
    // The default is shared and may have been loaded before this test, so its count is compared
    // with this value and not with a fixed number.
    const u32 defaultLoads = placeholder->m_uLoadCount;

    // The same file as a resource of another library is reloaded too.
    qCTResourcePtr<qCTestCookedResource> other;
    // Makes the other library read the source file and not a cooked copy, so the reload of that
    // file concerns its resource as well.
    u32 noCookedCopy = ResourceLoad_NoCookedCopy;
    GetTestCookedResourceLibrary().GetResource(qCResourceRef("Ui"_qs, "Deep\\A.txt"_qs), &noCookedCopy, other);
    ASSERT_TRUE(other.Get());
    // Forgets the first load, so "Load" below can only come from the reload.
    other->m_sReadFrom.clear();

    Write("Root/Ui/Deep/A.txt", "a2");
    // Folder and name both differ in case from the loaded reference. The result says whether any
    // loaded resource matched, which is why "None.txt" gives false further down.
    EXPECT_TRUE(ReloadResource(qCResourceRef("ui"_qs, "DEEP\\a.txt"_qs)));
    EXPECT_EQ(a->m_sContent, "a2"_qs);
    EXPECT_EQ(other->m_sReadFrom, "Load");
    EXPECT_EQ(b->m_uLoadCount, 1u);
    EXPECT_FALSE(ReloadResource(qCResourceRef("Ui"_qs, "None.txt"_qs)));

    Write("Root/Ui/B.txt", "b2");
    ReloadLibrary(GetTestResourceLibrary());
    EXPECT_EQ(b->m_sContent, "b2"_qs);
    // Three loads: the first Get, the reload by reference and the reload of the whole library.
    EXPECT_EQ(a->m_uLoadCount, 3u);
    EXPECT_EQ(placeholder->m_uLoadCount, defaultLoads);
}

TEST_F(ResourceMaintenanceTest, ReloadFromDatabaseFindsTheEntryOfARebuiltDatabase)
{
    Write("Root/Ui/A.txt", "old");
    Open();
    auto a = Get("Ui", "A.txt");
    Write("Root/Ui/A.txt", "new");
    a->ReloadFromDatabase();
    EXPECT_EQ(a->m_sContent, "new"_qs);
    // The entry is looked up after the reload, so the resource must point into the present
    // database and not at the entry it was first loaded from.
    EXPECT_EQ(a->GetDatabaseEntry(), FindArchive("Ui"_qs, false)->FindEntry("A.txt"_qs));
}

TEST_F(ResourceMaintenanceTest, UnloadedResourcesComeBackWithTheirApiObjects)
{
    Write("Root/Ui/A.txt", "a");
    Open();
    auto a = Get("Ui", "A.txt");
    auto missing = Get("Ui", "Gone.txt");
    qCTVector<qIResource*> unloaded;
    // Fills the list with the resources it unloaded, and the same list is what LoadResources takes
    // to bring them back.
    UnloadLoadedResources(GetTestResourceLibrary(), unloaded);
    // The missing resource is not unloaded.
    ASSERT_EQ(unloaded.GetCount(), 1u);
    EXPECT_EQ(unloaded[0], a.Get());
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_FALSE(a->HasApiObject());

    LoadResources(unloaded);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(a->HasApiObject());
    // One load from Get and one from LoadResources.
    EXPECT_EQ(a->m_uLoadCount, 2u);
}

TEST_F(ResourceMaintenanceTest, ApiObjectsAreReleasedAndRestoredByLibraryKindButNeverTheDefault)
{
    Write("Root/Ui/A.txt", "a");
    Open();
    auto a = Get("Ui", "A.txt");
    auto dynamic = Get(">DYN", "");
    auto placeholder = Get("Nowhere", "X.txt");
    ASSERT_TRUE(placeholder->HasApiObject());

    // Another kind leaves the library alone.
    ReleaseApiObjects(7);
    EXPECT_TRUE(a->HasApiObject());

    // Set only now, so the call above ran with another kind and had to skip this library. From
    // here on kind 7 selects it.
    SScopedKind kind(7);
    ReleaseApiObjects(7);
    // Release covers file, dynamic and default resources alike; the difference comes with the
    // restore, which passes over the default.
    for (qCTestResource* resource : {a.Get(), dynamic.Get(), placeholder.Get()})
    {
        EXPECT_FALSE(resource->HasApiObject());
        EXPECT_TRUE(resource->m_bApiObjectReleased);
    }
    RestoreApiObjects(7);
    EXPECT_FALSE(a->m_bApiObjectReleased);
    EXPECT_FALSE(dynamic->m_bApiObjectReleased);
    // The flag stays set on the default resource because RestoreApiObjects leaves it released.
    EXPECT_TRUE(placeholder->m_bApiObjectReleased);
}

TEST_F(ResourceMaintenanceTest, MemoryStatsCountsAndTheDumpListFileAndDynamicResources)
{
    qCTString<> dump;
    DumpLibraries(dump);
    // With nothing loaded the dump is the header line alone.
    EXPECT_EQ(dump, "F/D;Type;Path;Refs;Ram;VRam;Info;DbgName;\n"_qs);

    Write("Root/Ui/Sub/A.txt", "a");
    Open();
    auto a = Get("Ui", "Sub\\A.txt");
    // A second reference to the same resource, which makes the Refs column 2 for the file while
    // the dynamic one shows 1.
    auto a2 = a;
    auto dynamic = Get(">DYN", "");
    u64 size = 0, vram = 0;
    a->GetMemoryUsage(size, vram);
    // A size of zero would let the memory comparisons below pass without proving anything.
    ASSERT_GT(size, 0u);

    qSLibraryMemoryStats stats;
    GetTestResourceLibrary().GetMemoryStats(stats);
    EXPECT_EQ(stats.m_uTypeId, qCTestResource::kTypeId);
    EXPECT_EQ(stats.m_iFileCount, 1);
    EXPECT_EQ(stats.m_uFileRam, size);
    EXPECT_EQ(stats.m_iDynamicCount, 1);
    EXPECT_EQ(stats.m_uDynamicRam, size);
    EXPECT_EQ(stats.m_uVram, 0u);
    EXPECT_EQ(CountFileResources(), 1u);
    EXPECT_EQ(CountDynamicResources(), 1u);

    dump.Clear();
    DumpLibraries(dump);
    const std::string label = ClassLabel(qCTestResource::s_pMetaClass);
    // File resources come before dynamic ones. Each row fills the header's eight columns; after
    // the VRam value 0, Info and DbgName are empty, which gives the closing ";;;". The dynamic
    // resource has no path, hence the two semicolons after its label.
    const std::string expected = "F/D;Type;Path;Refs;Ram;VRam;Info;DbgName;\n"
                                 "FILE;" + label + ";Ui\\Sub\\A.txt;2;" + std::to_string(size) + ";0;;;\n"
                                 "DYNA;" + label + ";;1;" + std::to_string(size) + ";0;;;\n";
    EXPECT_EQ(std::string(dump.CStr()), expected);
}

TEST_F(ResourceMaintenanceTest, LoadedFlagsAreFoundByExactPathAndClass)
{
    Write("Root/Ui/A.txt");
    Open();
    auto a = Get("Ui", "A.txt", 0x11);
    u32 flags = 0;
    EXPECT_TRUE(FindLoadedFlags(qCResourceRef("Ui"_qs, "A.txt"_qs), *qCTestResource::s_pMetaClass, flags));
    EXPECT_EQ(flags, 0x11u);
    // Unlike the reload by reference, this search minds case: "a.txt" does not find "A.txt".
    EXPECT_FALSE(FindLoadedFlags(qCResourceRef("Ui"_qs, "a.txt"_qs), *qCTestResource::s_pMetaClass, flags));
    // The path matches but the class does not, so a resource of another class at the same path is
    // not reported.
    EXPECT_FALSE(FindLoadedFlags(qCResourceRef("Ui"_qs, "A.txt"_qs), *qCTestCookedResource::s_pMetaClass, flags));
}

// ---- reference lists

class ReferenceListTest : public ResourceFolderTest
{
protected:
    qCTString<> ListPath() const { return EnginePath("Root/Refs.txt"); }
    // Reads the raw bytes in binary mode with the standard library, so line ends are compared
    // exactly as they were written.
    std::string ReadBack() const
    {
        std::ifstream file(m_sTemp + "/Root/Refs.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Makes a list item; a null class is allowed and is written as NONE.
    static qSReferenceListItem Item(const char* folder, const char* name, const qIMetaClass* meta)
    {
        qSReferenceListItem item;
        item.m_oRef.Set(qCTStringRef<>(folder), qCTStringRef<>(name));
        item.m_pClass = meta;
        return item;
    }
};

TEST_F(ReferenceListTest, WrittenSortedWithoutEmptyReferencesAndReadBack)
{
    qTReferenceList list;
    list.Append(Item("Ui", "B.png", qCTestResource::s_pMetaClass));
    // Has neither folder nor name, so it is left out: five items go in and four lines come out.
    list.Append(Item("", "", qCTestResource::s_pMetaClass));
    list.Append(Item("Levels", "Z.level.ot", nullptr));
    list.Append(Item("Ui", "B.png", qCTestCookedResource::s_pMetaClass));
    list.Append(Item("Ui", "A.png", qCTestResource::s_pMetaClass));
    ASSERT_TRUE(WriteReferenceList(list, ListPath()));
    // Sorted by folder, then name, then class name. The two "B.png" lines were added with
    // qCTestResource first, and the class name puts qCTestCookedResource ahead of it.
    EXPECT_EQ(ReadBack(), "Levels|Z.level.ot|NONE\n"
                          "Ui|A.png|qCTestResource\n"
                          "Ui|B.png|qCTestCookedResource\n"
                          "Ui|B.png|qCTestResource\n");

    qTReferenceList read;
    // Must be gone after the read: the list is emptied first, so the count is 4 and not 5.
    read.Append(Item("Old", "Stale", nullptr));
    ASSERT_TRUE(ReadReferenceList(read, ListPath()));
    ASSERT_EQ(read.GetCount(), 4u);
    EXPECT_EQ(read[0].m_oRef, qCResourceRef("Levels"_qs, "Z.level.ot"_qs));
    EXPECT_EQ(read[0].m_pClass, nullptr);
    EXPECT_EQ(read[2].m_pClass, qCTestCookedResource::s_pMetaClass);
    EXPECT_FALSE(read[3].m_oRef.IsEmpty());
}

TEST_F(ReferenceListTest, ReadingStopsAtTheFirstLineItCannotTake)
{
    // The line is 1109 characters long with its line end, more than the reader takes, so reading
    // stops there.
    const std::string longLine = "Ui|" + std::string(1100, 'x') + "|NONE\n";
    // The count is the number of items read before the reader stops. Line ends with a carriage
    // return are accepted, and an unknown class still gives an item, with a null class. A blank
    // line, missing separators or an overlong line end the reading, even when a good line follows.
    // "|||" counts as one item with empty texts, while "Ui|A" lacks its second separator and gives
    // none.
    const struct
    {
        std::string m_sText;
        u32 m_uCount;
    } cases[] = {
        {"Ui|A|NONE\r\nUi|B|qCNoSuchClass\r\n", 2},
        {"Ui|A|NONE\n\nUi|B|NONE\n", 1},
        {"Ui|A|NONE\nUi-B-NONE\nUi|C|NONE\n", 1},
        {"Ui|A|NONE\n" + longLine + "Ui|C|NONE\n", 1},
        {"Ui|A\n", 0},
        {"", 0},
        {"|||\n", 1},
    };
    for (const auto& c : cases)
    {
        Write("Root/Refs.txt", c.m_sText);
        qTReferenceList read;
        // Stopping early is not a failure: the call returns true and keeps what it had. It returns
        // false below, where the file does not exist.
        EXPECT_TRUE(ReadReferenceList(read, ListPath())) << c.m_sText;
        EXPECT_EQ(read.GetCount(), c.m_uCount) << c.m_sText;
        for (const qSReferenceListItem& item : read)
            EXPECT_EQ(item.m_pClass, nullptr) << c.m_sText;
    }
    qTReferenceList read;
    EXPECT_FALSE(ReadReferenceList(read, EnginePath("Root/None.txt")));
}

TEST_F(ReferenceListTest, AReadOnlyListIsReplacedWhole)
{
    Write("Root/Refs.txt", "Old|Old|NONE\n");
    // With mode 0444 an ordinary user cannot simply open the file for writing, so the writer has
    // to get past the read-only state. The old line must not survive either.
    ASSERT_EQ(::chmod((m_sTemp + "/Root/Refs.txt").c_str(), 0444), 0);
    qTReferenceList list;
    list.Append(Item("Ui", "A.png", nullptr));
    ASSERT_TRUE(WriteReferenceList(list, ListPath()));
    EXPECT_EQ(ReadBack(), "Ui|A.png|NONE\n");
}

TEST_F(ReferenceListTest, AddReferencesAppendsOnlyNewReferences)
{
    qTReferenceList list;
    list.Append(Item("Ui", "A.png", nullptr));
    qTReferenceList other;
    // Same folder and name as the item already in the list, but another class. Only the reference
    // is compared, so it is not added and the first item keeps its null class.
    other.Append(Item("Ui", "A.png", qCTestResource::s_pMetaClass));
    // Differs only in case, which makes it a new reference.
    other.Append(Item("Ui", "a.png", nullptr));
    AddReferences(list, other);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0].m_pClass, nullptr);
    EXPECT_EQ(list[1].m_oRef.GetName(), "a.png"_qs);
}

TEST(ResourceEditors, SetReplacesAndRemoveNeedsTheSameEditor)
{
    EnsureMetaStarted();
    qIMetaClass& meta = *qCTestOrphanResource::s_pMetaClass;
    qIResourceEditor first, second;
    EXPECT_EQ(GetResourceEditor(meta), nullptr);
    SetResourceEditor(meta, &first);
    SetResourceEditor(meta, &second);
    EXPECT_EQ(GetResourceEditor(meta), &second);
    // The first editor has already been replaced, so removing it changes nothing and the second
    // stays registered.
    RemoveResourceEditor(meta, &first);
    EXPECT_EQ(GetResourceEditor(meta), &second);
    // Also needed because both editors are local objects; the class must not keep a pointer to one
    // after the test.
    RemoveResourceEditor(meta, &second);
    EXPECT_EQ(GetResourceEditor(meta), nullptr);
}

TEST(ResourceToolTypes, RegisteredWithTheirIdsAndTheRecordStoresItsFieldsInOrder)
{
    EnsureMetaStarted();
    EXPECT_EQ(FindMetaClassById(0x0000235Du, false), qIResourceAccess::s_pMetaClass);
    EXPECT_EQ(FindMetaClassById(0x06F05897u, false), qIResourceAction::s_pMetaClass);
    EXPECT_EQ(FindMetaClassById(0x1123463Fu, false), qCResourceDbInfo::s_pMetaClass);

    // A writable array, because mkdtemp replaces the X characters in place; afterwards it holds
    // the real folder name.
    char pattern[] = "/tmp/qDbInfoXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/Info.ot";
    qCResourceDbInfo info;
    info.m_sFirst = "first"_qs;
    info.m_sSecond = "second"_qs;
    info.m_aTriple[2] = 7;
    info.m_fValue = 0.5f;
    // False selects the text form here, which lets the test search the file for field names and
    // values. The load below must pass the same value.
    ASSERT_TRUE(SaveObjectToFile(&info, FromPosixPath(file.c_str()), false));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second string follows the first; the float comes last.
    size_t at = 0;
    // Each search begins where the previous part was found, so a field stored too early is not
    // found and the check fails. Finding all parts therefore proves their order.
    for (const char* part : {"first", "second", "Value0", "Value1", "PairA", "PairB", "Triple0", "Triple2", "0.5"})
    {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in\n" << text;
        at = found;
    }
    qCResourceDbInfo back;
    ASSERT_TRUE(LoadObjectFromFile(&back, FromPosixPath(file.c_str()), false));
    EXPECT_EQ(back.m_sSecond, "second"_qs);
    EXPECT_EQ(back.m_aTriple[2], 7u);
    EXPECT_EQ(back.m_fValue, 0.5f);
    std::filesystem::remove_all(pattern);
}

TEST_F(ResourceMaintenanceTest, TeardownFreesChainsAcrossLibrariesThenEverythingAndTheRegistry)
{
    Write("Root/Ui/Holder.txt");
    Write("Root/Ui/Held.txt");
    Open();
    qCTestCookedResource* heldRaw = nullptr;
    {
        auto holder = Get("Ui", "Holder.txt");
        qCTResourcePtr<qCTestCookedResource> held;
        u32 flags = ResourceLoad_NoCookedCopy;
        GetTestCookedResourceLibrary().GetResource(qCResourceRef("Ui"_qs, "Held.txt"_qs), &flags, held);
        holder->m_pHeld = held.Get();
        // Kept for comparing addresses only; it holds no reference, so the holder alone keeps the
        // resource alive.
        heldRaw = held.Get();
    }
    auto dynamic = Get(">DYN", "");
    // Leaves an unused dynamic resource behind, so the teardown meets resources in use as well as
    // unused ones.
    dynamic.Release();
    ASSERT_EQ(GetTestCookedResourceLibrary().GetFileList().GetCount(), 1u);
    ASSERT_EQ(GetTestCookedResourceLibrary().GetFileList().GetFirst(), heldRaw);

    // The held resource is still referenced by a holder in another library, so the holder has to
    // go first for the chain to come free.
    UnloadAllResources();
    EXPECT_EQ(GetLibraryRegistry(), nullptr);
    EXPECT_EQ(GetLibraries().GetCount(), 0u);
    // The library objects still exist after the teardown; what must be gone is their contents and
    // the link from each resource class to its library.
    for (qILibrary* library : {static_cast<qILibrary*>(&GetTestResourceLibrary()),
                               static_cast<qILibrary*>(&GetTestCookedResourceLibrary())})
    {
        EXPECT_EQ(library->GetFileList().GetCount(), 0u);
        EXPECT_EQ(library->GetDynamicList().GetCount(), 0u);
        EXPECT_EQ(library->GetUnusedList().GetCount(), 0u);
        EXPECT_EQ(library->GetResourceMetaClass()->FindUserData(MetaUserData_Library), nullptr);
    }
    // The fixture's teardown runs it again: nothing is left to do.
    UnloadAllResources();
    // The teardown removed the registry, so the libraries are registered again before the test
    // ends.
    RegisterLibraries();
}
