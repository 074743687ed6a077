/*
 * Registers three resource classes, gives two of them a library, and drives the library code
 * through requests, releases and purges. A request names an archive folder, a path and load flags;
 * the answer is a cached resource, a new one, a missing one or the library's shared placeholder.
 * When the last reference goes, a file resource normally stays cached until a purge, while a
 * dynamic one moves to the unused list. The two libraries live as long as the program, so the
 * exact counts checked here need lists that start out empty.
 */
#include "resources/LibraryTestSupport.h"
#include "resources/TextStream.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Progress.h"

#include <vector>

// The orphan class gets a meta class like the others but no registered library, which is what the
// tests of failing lookups need.
Q_META_CLASS_REGISTER(qCTestResource, qIResource, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestCookedResource, qIResource, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestOrphanResource, qIResource, MetaClassOption_None, nullptr)

namespace
{
qCTLibrary<qCTestResource> gTestLibrary;
// Order 0, as the texture library: it comes before every other library.
qCTLibrary<qCTestCookedResource> gTestCookedLibrary;
// Runs while the file's static objects are set up. It has to stand below the library it changes,
// since that object must be constructed first, and the order has to be set before the libraries
// are sorted.
[[maybe_unused]] const bool gCookedFirst = [] {
    gTestCookedLibrary.m_iOrder = 0;
    return true;
}();

} // namespace

// The library has internal linkage, so this function is how code in other source files reaches the
// same object.
qCTLibrary<qCTestResource>& GetTestResourceLibrary()
{
    return gTestLibrary;
}
qCTLibrary<qCTestCookedResource>& GetTestCookedResourceLibrary()
{
    return gTestCookedLibrary;
}

// The cache key is the path, without regard to case or to the kind of slash, together with the
// load flags. The three equal requests share one object with a reference count of 3 and a single
// load.
TEST_F(LibraryTest, OneResourcePerPathAndFlagsWhateverTheCaseAndSeparators)
{
    Write("Root/Ui/Textures/Rock.png", "rock");
    Open();
    auto a = Get("Ui", "Textures\\Rock.png", 1);
    auto b = Get("Ui", "Textures\\Rock.png", 1);
    auto c = Get("ui", "textures/rock.PNG", 1);
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    EXPECT_EQ(a->GetReferenceCount(), 3);
    EXPECT_EQ(a->m_sContent, "rock"_qs);
    EXPECT_EQ(a->m_uLoadCount, 1u);
    EXPECT_FALSE(a->IsMissing());
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(a->HasApiObject());
    EXPECT_EQ(a->GetLibrary(), &gTestLibrary);

    // Other flags make a second resource for the same file. Without bit 0x1 it gets no API object.
    auto other = Get("Ui", "Textures\\Rock.png", 0);
    EXPECT_NE(other.Get(), a.Get());
    EXPECT_FALSE(other->HasApiObject());
    EXPECT_EQ(gTestLibrary.GetFileList().GetCount(), 2u);

    qCTString<> label;
    a->GetClassLabel(label);
    EXPECT_EQ(label, "Textures\\Rock.png"_qs);
}

TEST_F(LibraryTest, UnreferencedFileResourceStaysCachedUntilPurged)
{
    Write("Root/Ui/A.txt", "old");
    Open();
    // The temporary slot is gone at the end of this line, yet the raw pointer stays good: the
    // library keeps the resource listed with a count of 0.
    qCTestResource* first = Get("Ui", "A.txt").Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetReferenceCount(), 0);
    EXPECT_TRUE(gTestLibrary.GetFileList().Contains(first));
    EXPECT_EQ(first->m_uUnusedCalls, 0u);

    // Changing the file does not refresh a cached resource. The second request gets the same
    // object with the old text, and the new text appears only after a purge has removed it.
    Write("Root/Ui/A.txt", "new");
    auto again = Get("Ui", "A.txt");
    EXPECT_EQ(again.Get(), first);
    EXPECT_EQ(again->m_sContent, "old"_qs);
    // A referenced resource survives the purge, so this slot has to let go first.
    again.Release();

    EXPECT_EQ(PurgeUnusedResources(), 1u);
    EXPECT_EQ(gTestLibrary.GetFileList().GetCount(), 0u);
    EXPECT_EQ(Get("Ui", "A.txt")->m_sContent, "new"_qs);
}

// A missing file gets a resource of its own, not the shared placeholder, and it is cached like a
// found one. Load is never called on it.
TEST_F(LibraryTest, MissingFileGivesOneCachedMissingResource)
{
    MakeFolder("Root/Ui");
    Open();
    qCArchive* ui = FindArchive("Ui"_qs, true);
    ASSERT_NE(ui, nullptr);
    auto a = Get("Ui", "Nope\\Gone.png");
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_TRUE(a->IsMissing());
    EXPECT_FALSE(a->IsLocked());
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(a->m_uLoadCount, 0u);
    EXPECT_NE(a.Get(), gTestLibrary.GetCurrentDefaultResource());
    // The database keeps the entry so that later requests find it.
    const qSResourceDbEntry* entry = ui->FindEntry("nope/gone.png"_qs);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(a->GetDatabaseEntry(), entry);
    EXPECT_EQ(Get("Ui", "Nope\\Gone.png").Get(), a.Get());
}

// Found, missing and placeholder resources all point into the database, and all three can outlive
// it. Closing it has to clear their entry pointers while the resources themselves stay alive.
TEST_F(LibraryTest, ResourcesForgetTheEntriesOfAClosedDatabase)
{
    Write("Root/Ui/A.txt", "a");
    Open();
    auto a = Get("Ui", "A.txt");
    auto missing = Get("Ui", "Gone.txt");
    qIResource* placeholder = gTestLibrary.GetDefaultResource();
    ASSERT_NE(a->GetDatabaseEntry(), nullptr);
    ASSERT_NE(missing->GetDatabaseEntry(), nullptr);
    ASSERT_NE(placeholder->GetDatabaseEntry(), nullptr);
    // The entries' texts are freed with them: nothing may still read them.
    CloseResourceDatabase();
    EXPECT_EQ(a->GetDatabaseEntry(), nullptr);
    EXPECT_EQ(missing->GetDatabaseEntry(), nullptr);
    EXPECT_EQ(placeholder->GetDatabaseEntry(), nullptr);
}

// Here the file exists and one load was tried, so the resource is both missing and loaded. For an
// absent file it is missing, not loaded, with a load count of 0.
TEST_F(LibraryTest, FailedLoadGivesMissingResourceMarkedLoaded)
{
    Write("Root/Ui/Bad.txt", "fail");
    Open();
    {
        auto a = Get("Ui", "Bad.txt");
        EXPECT_TRUE(a->IsMissing());
        EXPECT_TRUE(a->IsLoaded());
        EXPECT_FALSE(a->IsLocked());
        EXPECT_EQ(a->m_uLoadCount, 1u);
    }
}

TEST_F(LibraryTest, CancelledLoadGivesMissingResource)
{
    Write("Root/Ui/A.txt");
    Open();
    const qTProgressCallback previous = GetProgressCallback();
    // The callback cancels at its first report. The load count of 0 shows that this happens before
    // the resource's own Load is called.
    SetProgressCallback([](u32, const qSProgressRecord*) -> i32 { return qProgressCancel; });
    auto a = Get("Ui", "A.txt");
    // The callback is global, so the former one is put back at once, before the checks and before
    // other tests can be cancelled by it.
    SetProgressCallback(previous);
    EXPECT_TRUE(a->IsMissing());
    EXPECT_TRUE(a->IsLoadCancelled());
    EXPECT_EQ(a->m_uLoadCount, 0u);
}

// Requests that name no file at all get the library's placeholder. Each round drops its slot, and
// the next still finds the same object, because the placeholder stays cached like other file
// resources.
TEST_F(LibraryTest, UnservedRequestsGetTheDefaultResource)
{
    MakeFolder("Root/Ui");
    Open();
    const std::vector<std::pair<const char*, const char*>> requests = {
        {"Nowhere", "A.png"},         // unknown archive
        {">DEFARCHIVE", ">DEFRSC"},   // the default archive
        {"Ui", "Textures\\"},         // a folder
    };
    qIResource* placeholder = nullptr;
    for (const auto& [folder, name] : requests)
    {
        SCOPED_TRACE(std::string(folder) + "/" + name);
        auto slot = Get(folder, name);
        ASSERT_NE(slot.Get(), nullptr);
        EXPECT_EQ(slot.Get(), gTestLibrary.GetCurrentDefaultResource());
        EXPECT_TRUE(slot->IsMissing());
        EXPECT_EQ(slot->GetLoadFlags(), 0u);
        if (placeholder)
        {
            EXPECT_EQ(slot.Get(), placeholder);
        }
        placeholder = slot.Get();
    }
    EXPECT_EQ(gTestLibrary.GetDefaultResourcePath(), qCResourceRef::GetDefaultResourcePath());
    // Unreferenced it stays listed, until a purge.
    EXPECT_TRUE(gTestLibrary.GetFileList().Contains(placeholder));
    // The placeholder is an ordinary purge candidate once unreferenced. Afterwards the library has
    // none, and the next request of this kind makes a new one.
    EXPECT_EQ(PurgeUnusedResources(), 1u);
    EXPECT_EQ(gTestLibrary.GetCurrentDefaultResource(), nullptr);
    EXPECT_NE(Get("Nowhere", "A.png").Get(), nullptr);
}

TEST_F(LibraryTest, AReferenceIntoAMissingArchiveIsNamedOncePerResource)
{
    // A file in the place of an archive folder is no archive either.
    Write("Root/NotAFolder", "x");
    MakeFolder("Root/Ui");
    Open();
    // Counts how often a text occurs in the log. The search resumes one character after each hit,
    // so overlapping hits would count too.
    const auto countLines = [](const CLogCapture& log, const std::string& part) {
        const std::string text = log.Text();
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    };
    // Nine requests follow, three folders in three passes. GoneArchive and goneARCHIVE are one
    // archive to the database, so just two lines are expected, and the spelling seen first is the
    // one logged.
    CLogCapture log;
    for (int pass = 0; pass < 3; ++pass)
        for (const char* folder : {"GoneArchive", "NotAFolder", "goneARCHIVE"})
        {
            auto slot = Get(folder, "Meshes\\Rock.ogeo");
            ASSERT_NE(slot.Get(), nullptr);
            EXPECT_EQ(slot.Get(), gTestLibrary.GetCurrentDefaultResource());
        }
    // The log is limited per resource, not per archive: another path in the same absent archive
    // gets a line of its own.
    auto other = Get("GoneArchive", "Meshes\\Tree.ogeo");
    EXPECT_EQ(countLines(log, "GoneArchive\\Meshes\\Rock.ogeo of class qCTestResource"), 1u) << log.Text();
    EXPECT_EQ(countLines(log, "NotAFolder\\Meshes\\Rock.ogeo of class qCTestResource"), 1u) << log.Text();
    EXPECT_EQ(countLines(log, "goneARCHIVE"), 0u) << "the same archive whatever its case: " << log.Text();
    EXPECT_EQ(countLines(log, "GoneArchive\\Meshes\\Tree.ogeo"), 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"no archive folder GoneArchive", "placeholder"}, qSLogLevel::Error)) << log.Text();
    // The placeholder's own path says nothing.
    log.Clear();
    // Asking for the placeholder by its own path is no mistake in the data, so it must not be
    // reported as a missing archive.
    auto placeholder = Get(">DEFARCHIVE", ">DEFRSC");
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(LibraryTest, AMissingFileIsNamedOnceAndStaysEmpty)
{
    Write("Root/Ui/A.txt");
    Open();
    CLogCapture log;
    for (int pass = 0; pass < 3; ++pass)
    {
        auto slot = Get("Ui", "Icon\\Gone.png");
        ASSERT_NE(slot.Get(), nullptr);
        EXPECT_TRUE(slot->IsMissing());
    }
    auto found = Get("Ui", "A.txt");
    EXPECT_FALSE(found->IsMissing());
    // One line in the whole log: the repeated requests add nothing, and neither does the file that
    // was found.
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains({"Ui\\Icon\\Gone.png of class qCTestResource", "no file"}, qSLogLevel::Warn)) << log.Text();
}

// Paths that climb out with "..", or that are absolute, are refused before the disk is touched.
// The file outside really exists, so a check that failed would show up as a read.
TEST_F(LibraryTest, PathsLeavingTheResourceFoldersAreNeverRead)
{
    Write("Outside.txt", "secret");
    Write("Root/Ui/A.txt");
    Open();
    qCArchive* ui = FindArchive("Ui"_qs, true);
    const u32 entries = ui->GetEntryCount();
    const std::vector<std::pair<const char*, const char*>> requests = {
        {"Ui", "..\\..\\Outside.txt"}, {"Ui", "../../Outside.txt"}, {"..", "Outside.txt"},
        {"Ui", "\\tmp\\Outside.txt"},  {"Ui", "C:\\Outside.txt"},
    };
    for (const auto& [folder, name] : requests)
    {
        SCOPED_TRACE(std::string(folder) + "/" + name);
        CLogCapture log;
        // Flags 0x11 add the search by file name, which must not find the outside file either.
        for (u32 flags : {1u, 0x11u})
        {
            auto slot = Get(folder, name, flags);
            ASSERT_NE(slot.Get(), nullptr);
            EXPECT_TRUE(slot->IsMissing());
        }
        EXPECT_TRUE(log.Contains({"leaves the resource folders", "qCTestResource"}, qSLogLevel::Error));
    }
    EXPECT_TRUE(qCTestResource::s_vFilesRead.empty());
    // An ordinary missing file leaves an entry in its archive. A refused path must not, so the
    // count is unchanged.
    EXPECT_EQ(ui->GetEntryCount(), entries);
}

// Bit 0x10 of the flags lets a request that fails at its own path look for the bare file name
// elsewhere. Editor has no Other\Icon.png, so the file is found in archive Ui as Deep\Icon.png,
// and the resource points to that entry.
TEST_F(LibraryTest, SearchByFileNameFindsTheFileInAnotherFolder)
{
    Write("Root/Ui/Deep/Icon.png", "icon");
    MakeFolder("Root/Editor");
    Open();
    auto found = Get("Editor", "Other\\Icon.png", 0x11);
    EXPECT_FALSE(found->IsMissing());
    EXPECT_EQ(found->m_sContent, "icon"_qs);
    EXPECT_EQ(found->GetDatabaseEntry()->GetRelativePath(), "Deep\\Icon.png"_qs);
    // Without the flag the same request is missing.
    EXPECT_TRUE(Get("Editor", "Other\\Icon.png", 0x1)->IsMissing());
}

TEST_F(LibraryTest, OverrideChainIsFollowedAndALoopEnds)
{
    Write("Root/Base/A.txt", "base");
    Write("Root/Mod/B.txt", "mod");
    Open();
    qCArchive* base = FindArchive("Base"_qs, false);
    qCArchive* mod = FindArchive("Mod"_qs, false);
    ASSERT_TRUE(base && mod);
    // A file absent from Mod is now looked for in Base, so asking Mod for A.txt reads Base's copy.
    mod->SetFallback(base);
    EXPECT_EQ(Get("Mod", "A.txt")->m_sContent, "base"_qs);
    // A loop is reported and the file counts as missing in the last archive looked at.
    base->SetFallback(mod);
    CLogCapture log;
    EXPECT_TRUE(Get("Mod", "None.txt")->IsMissing());
    EXPECT_TRUE(log.Contains("loops", qSLogLevel::Error));
    // Both links are cleared so that the loop does not outlast the test.
    base->SetFallback(nullptr);
    mod->SetFallback(nullptr);
}

// A dynamic resource stands for no file, so two equal requests give two objects, each loaded and
// with its API object at once. No resource database needs to be open for this.
TEST_F(LibraryTest, DynamicResourcesGoThroughTheUnusedList)
{
    auto a = Get(">DYN", "");
    auto b = Get(">DYN", "");
    ASSERT_TRUE(a.Get() && b.Get());
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(a->HasApiObject());
    EXPECT_EQ(gTestLibrary.GetDynamicList().GetCount(), 2u);
    qCTString<> label;
    a->GetClassLabel(label);
    EXPECT_EQ(label, "[dynamic qCTestResource]"_qs);

    qCTestResource* raw = a.Get();
    // Releasing the last reference moves the object from the dynamic list to the unused one and
    // tells it so once. It still exists, which keeps the raw pointer usable until the delete call
    // below.
    a.Release();
    EXPECT_TRUE(gTestLibrary.GetUnusedList().Contains(raw));
    EXPECT_EQ(raw->m_uUnusedCalls, 1u);
    EXPECT_EQ(gTestLibrary.DeleteUnusedResources(), 1u);
    EXPECT_EQ(gTestLibrary.GetUnusedList().GetCount(), 0u);
    // The one left is the resource that slot b still holds.
    EXPECT_EQ(gTestLibrary.GetDynamicList().GetCount(), 1u);
}

TEST_F(LibraryTest, DeleteUnusedKeepsAResourceThatRefusesAndDeletesTheNewer)
{
    std::vector<qCTResourcePtr<qCTestResource>> slots;
    for (int i = 0; i < 3; ++i)
        slots.push_back(Get(">DYN", ""));
    qCTestResource* oldest = slots[0].Get();
    oldest->m_bRefuseDeletion = true;
    // Each release puts its resource at the front of the unused list, so the one released first
    // ends up last.
    for (auto& slot : slots)
        slot.Release();
    EXPECT_EQ(gTestLibrary.GetUnusedList().GetLast(), oldest);
    // The resource that refuses is passed over and the other two are still deleted. A walk that
    // stopped at the first refusal would delete none, if it began at the oldest.
    EXPECT_EQ(gTestLibrary.DeleteUnusedResources(), 2u);
    EXPECT_EQ(gTestLibrary.GetUnusedList().GetCount(), 1u);
    EXPECT_EQ(gTestLibrary.GetUnusedList().GetFirst(), oldest);
    oldest->m_bRefuseDeletion = false;
    EXPECT_EQ(gTestLibrary.DeleteUnusedResources(), 1u);
}

TEST_F(LibraryTest, ReleaseWhenUnusedSendsAFileResourceToTheUnusedList)
{
    Write("Root/Ui/A.txt");
    Open();
    auto a = Get("Ui", "A.txt");
    qCTestResource* raw = a.Get();
    // This mark makes a file resource behave like a dynamic one when its last reference goes: it
    // leaves the cache for the unused list.
    raw->m_uReleaseWhenUnused = 1;
    a.Release();
    EXPECT_TRUE(gTestLibrary.GetUnusedList().Contains(raw));
    // Never handed out again: a new request loads a new instance.
    auto b = Get("Ui", "A.txt");
    EXPECT_NE(b.Get(), raw);
    EXPECT_EQ(b->m_uLoadCount, 1u);
}

// A purge goes through the libraries in order and starts over as long as a pass has deleted
// something, because deleting one resource can free another in a library already passed.
TEST_F(LibraryTest, PurgePassesLibrariesInOrderUntilNothingIsDeleted)
{
    Write("Root/Ui/Holder.txt");
    Write("Root/Ui/Held.txt");
    Write("Root/_Cooking/Ui/Held.txt.TestCookedResource.gen", "cooked");
    Open();
    // The registry puts the order-0 library first.
    ASSERT_GE(GetLibraries().GetCount(), 2u);
    EXPECT_EQ(GetLibraries()[0], &gTestCookedLibrary);
    EXPECT_EQ(FindLibrary(qCTestResource::s_pMetaClass), &gTestLibrary);

    {
        // The inner block drops both slots at its end. After it, the cooked resource is kept alive
        // by the holder's m_pHeld alone.
        auto holder = Get("Ui", "Holder.txt");
        qCTResourcePtr<qCTestCookedResource> held;
        u32 flags = 1;
        gTestCookedLibrary.GetResource(qCResourceRef("Ui"_qs, "Held.txt"_qs), &flags, held);
        holder->m_pHeld = held.Get();
    }
    EXPECT_EQ(gTestCookedLibrary.GetFileList().GetCount(), 1u);
    // The held resource survives the first pass (its library came first), not the second.
    EXPECT_EQ(PurgeUnusedResources(), 2u);
    EXPECT_EQ(gTestCookedLibrary.GetFileList().GetCount(), 0u);
    EXPECT_EQ(gTestLibrary.GetFileList().GetCount(), 0u);
    EXPECT_EQ(PurgeUnusedResources(), 0u);
}

// The cooked file's name is built from the path: the archive and first folder stay folders, deeper
// separators become "!", and the class name without its prefix and ".gen" are added.
// Test\Sub\Hub.level.ot thus gives Test/Sub!Hub.level.ot.TestCookedResource.gen.
TEST_F(LibraryTest, CookedCopyIsReadUnlessFlagEightAsksForTheFile)
{
    Write("Root/Levels/Test/Sub/Hub.level.ot", "text");
    Write("Root/_Cooking/Levels/Test/Sub!Hub.level.ot.TestCookedResource.gen", "cooked");
    Write("Root/Levels/Test/NoCopy.level.ot", "text");
    Open();
    u32 flags = 1;
    qCTResourcePtr<qCTestCookedResource> cooked;
    gTestCookedLibrary.GetResource(qCResourceRef("Levels"_qs, "Test\\Sub\\Hub.level.ot"_qs), &flags, cooked);
    EXPECT_FALSE(cooked->IsMissing());
    EXPECT_EQ(cooked->m_sContent, "cooked"_qs);
    EXPECT_NE(cooked->m_sReadFrom.find("Sub!Hub.level.ot.TestCookedResource.gen"), std::string::npos);

    // The flag gives a different cache key, so this is a second resource beside the cooked one,
    // and it is filled by its own Load.
    flags = 1 | ResourceLoad_NoCookedCopy;
    qCTResourcePtr<qCTestCookedResource> direct;
    gTestCookedLibrary.GetResource(qCResourceRef("Levels"_qs, "Test\\Sub\\Hub.level.ot"_qs), &flags, direct);
    EXPECT_NE(direct.Get(), cooked.Get());
    EXPECT_EQ(direct->m_sReadFrom, "Load");

    // No cooked copy: missing, with no fall back to the file.
    flags = 1;
    qCTResourcePtr<qCTestCookedResource> none;
    gTestCookedLibrary.GetResource(qCResourceRef("Levels"_qs, "Test\\NoCopy.level.ot"_qs), &flags, none);
    EXPECT_TRUE(none->IsMissing());
}

// A typed reference finds the library through its resource class, so the caller names just the
// folder and the path.
TEST_F(LibraryTest, TypedReferencesResolveThroughTheRegistry)
{
    Write("Root/Ui/A.txt", "a");
    Open();
    qCTResourceRef<qCTestResource> ref("Ui"_qs, "A.txt"_qs);
    ASSERT_TRUE(ref.Load());
    ASSERT_NE(ref.Get(), nullptr);
    EXPECT_EQ(ref.Get()->m_sContent, "a"_qs);
    // Null flags: the library's default (0x1).
    EXPECT_EQ(ref.Get()->GetLoadFlags(), 1u);
    qCTResourceRef<qCTestResource> empty;
    EXPECT_FALSE(empty.Load());
    EXPECT_EQ(empty.Get(), nullptr);
    // Resolving an empty reference releases what it held.
    ref.Clear();
    // Clear empties the path; resolving then has nothing to look up and has to drop the resource
    // held so far, not keep a stale one.
    ref.Resolve();
    EXPECT_EQ(ref.Get(), nullptr);

    CLogCapture log;
    qCTResourceRef<qCTestOrphanResource> orphan("Ui"_qs, "A.txt"_qs);
    // Load returns true even though no resource results: false is the answer for an empty
    // reference. Callers have to test Get for null, and the log names the class that has no
    // library.
    EXPECT_TRUE(orphan.Load());
    EXPECT_EQ(orphan.Get(), nullptr);
    EXPECT_TRUE(log.Contains("qCTestOrphanResource", qSLogLevel::Error));
}

// Every library of the list adds an entry to its class; of two libraries serving one class the
// one at the front of the list (the newer) is found, and registering again keeps one per library.
TEST_F(LibraryTest, EachLibraryAddsAnEntryToTheClassItServes)
{
    const qIMetaClass* meta = qCTestResource::GetStaticMetaClass();
    // Collects the libraries noted on the class, in the order they are found. The id is compared
    // before the cast because other kinds of user data can hang on the same class, and the
    // static_cast does not check the type.
    auto entries = [meta] {
        std::vector<qILibrary*> found;
        for (const qIMetaItemUserData* entry : meta->GetUserData())
            if (entry->GetUserDataId() == MetaUserData_Library)
                found.push_back(static_cast<const qCTMetaItemUserData<qILibrary*>*>(entry)->GetValue());
        return found;
    };
    EXPECT_EQ(entries(), std::vector<qILibrary*>{&GetTestResourceLibrary()});
    {
        // Constructing the library is enough to put it at the front of the list; RegisterLibraries
        // then notes it on the class. The second call must not add the entries twice.
        qCTLibrary<qCTestResource> second;
        RegisterLibraries();
        RegisterLibraries();
        EXPECT_EQ(entries(), (std::vector<qILibrary*>{&second, &GetTestResourceLibrary()}));
        EXPECT_EQ(qCResourceRef::FindLibrary(meta), &second);
        // The class entries point to the libraries, so they have to go before the local one is
        // destroyed at the end of this block.
        UnloadAllResources();
        EXPECT_TRUE(entries().empty());
    }
    // The unload also took away the entry of the remaining test library. Registering again
    // restores it for the tests that follow.
    RegisterLibraries();
    EXPECT_EQ(qCResourceRef::FindLibrary(meta), &GetTestResourceLibrary());
}

// A data-writing tool asks the database not to resolve references: nothing is read through them,
// a missing archive or a class without library answers quietly, and what is already loaded stays.
TEST_F(LibraryTest, UnresolvedReferencesReadNothingAndSayNothing)
{
    Write("Root/Ui/A.txt", "a");
    Write("Root/Ui/B.txt", "b");
    Open();
    auto loaded = Get("Ui", "A.txt");
    ASSERT_EQ(loaded->m_sContent, "a"_qs);
    // The list of files read is static and already holds the load above; it is emptied so that a
    // later entry can come only from the requests under test.
    qCTestResource::s_vFilesRead.clear();
    // The switch is global. The destructor sets it again even when a failed assertion leaves the
    // test early.
    struct SResolveAgain
    {
        ~SResolveAgain() { GetResourceDatabase().m_bResolveReferences = true; }
    } resolveAgain;
    GetResourceDatabase().m_bResolveReferences = false;
    CLogCapture log;
    // The file exists, but with resolving off the library answers with its placeholder and reads
    // nothing. An absent archive gets the same object.
    auto placeholder = Get("Ui", "B.txt");
    ASSERT_NE(placeholder.Get(), nullptr);
    EXPECT_EQ(placeholder.Get(), gTestLibrary.GetCurrentDefaultResource());
    EXPECT_EQ(Get("GoneArchive", "C.txt").Get(), placeholder.Get());
    // A resource already in the cache is still handed out, since that needs no reading.
    EXPECT_EQ(Get("Ui", "A.txt").Get(), loaded.Get());
    qCTResourceRef<qCTestResource> ref("Ui"_qs, "B.txt"_qs);
    ref.Resolve();
    // A typed reference stays null here instead of taking the placeholder, so it can be resolved
    // later.
    EXPECT_EQ(ref.Get(), nullptr);
    qCTResourceRef<qCTestOrphanResource> orphan("Ui"_qs, "A.txt"_qs);
    orphan.Resolve();
    EXPECT_EQ(orphan.Get(), nullptr);
    // A path leaving the resource folders is still refused aloud.
    EXPECT_EQ(Get("Ui", "..\\..\\Outside.txt").Get(), placeholder.Get());
    GetResourceDatabase().m_bResolveReferences = true;
    EXPECT_TRUE(qCTestResource::s_vFilesRead.empty());
    EXPECT_EQ(log.Text().find("no archive folder"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("no library"), std::string::npos) << log.Text();
    EXPECT_TRUE(log.Contains("leaves the resource folders", qSLogLevel::Error)) << log.Text();
    // Resolving again once it is set reads the file.
    ref.Resolve();
    ASSERT_NE(ref.Get(), nullptr);
    EXPECT_EQ(ref.Get()->m_sContent, "b"_qs);
}

TEST_F(LibraryTest, ResourceApplicationPurgeSlotRunsTheRegistryPurge)
{
    Write("Root/Ui/A.txt");
    Open();
    // The returned slot is dropped at once, which leaves one cached, unreferenced resource for the
    // purge to count.
    Get("Ui", "A.txt");
    qIApplication* previous = qIApplication::GetInstance();
    {
        qCResourceApplication application("TestResources\\"_qs);
        EXPECT_EQ(application.PurgeUnusedResources(), 1u);
        Get("Ui", "A.txt");
        // Idle time purges as well: the resource requested just before is gone afterwards.
        application.OnIdle();
        EXPECT_EQ(gTestLibrary.GetFileList().GetCount(), 0u);
    }
    // The current application is a global pointer, so the one that was current before is made
    // current again once the local one is gone.
    if (previous)
        previous->SetInstance();
}

TEST(LibraryList, SortsByOrderAndInsertsAtAnIndex)
{
    qCTLibrary<qCTestOrphanResource> a, b, c;
    a.m_iOrder = 1;
    b.m_iOrder = -1;
    c.m_iOrder = 0;
    qCTVector<qILibrary*> list;
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    // Appended with orders 1, -1 and 0, the libraries come out ascending: b, c, a.
    SortLibraries(list);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &c);
    EXPECT_EQ(list[2], &a);
    // Index 3 equals the count and so appends, giving b, c, a, b. Inserting at 0 then shifts all
    // of them: a, b, c, a, b. The list accepts the same library twice.
    InsertLibrary(list, 3, &b);
    InsertLibrary(list, 0, &a);
    ASSERT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);
    EXPECT_EQ(list[4], &b);
}

TEST(ResourceBase, LockPropertyAndApiObjectHelpers)
{
    EnsureMetaStarted();
    qCTestResource resource;
    EXPECT_EQ(resource.GetTypeId(), 0x7E570001u);
    EXPECT_TRUE(resource.GetMetaClass()->IsKindOf(qIResource::s_pMetaClass));
    resource.Ui_SetLocked(true);
    EXPECT_TRUE(resource.IsLocked());
    resource.Ui_SetLocked(false);
    EXPECT_FALSE(resource.IsLocked());
    {
        // The resource is locked by hand before the guard gets it, and the end of the guard alone
        // leaves it unlocked.
        resource.Lock();
        qCResourceLock lock(&resource);
    }
    EXPECT_FALSE(resource.IsLocked());

    // A back end that cannot make the object: the resource becomes missing.
    resource.m_bFailApiObject = true;
    // The loaded mark is set by hand so that the check below shows it being taken away: a resource
    // without its API object must not pass for loaded.
    resource.m_uLoaded = 1;
    resource.EnsureApiObject();
    EXPECT_TRUE(resource.IsMissing());
    EXPECT_FALSE(resource.IsLoaded());
    EXPECT_FALSE(resource.HasApiObject());
    resource.m_bFailApiObject = false;
    // Once the back end works again the object can be made, even though the earlier failure marked
    // the resource missing.
    EXPECT_TRUE(resource.AcquireApiObject());
    EXPECT_TRUE(resource.DropApiObject(true));
    EXPECT_FALSE(resource.HasApiObject());
    EXPECT_TRUE(resource.m_bApiObjectReleased);

    u64 ram = 0, vram = 0;
    resource.GetMemoryUsage(ram, vram);
    EXPECT_EQ(ram, sizeof(qCTestResource));
}

// The file exists, yet the text stream is missing with an empty text and is still marked loaded:
// the class brings no loader, and the attempt counts as done. The null flags stand for the
// library's default of 1.
TEST_F(LibraryTest, TextStreamsHaveTheirLibraryAndNoLoader)
{
    Write("Root/Texts/Hello.txt", "hello");
    Open();
    EXPECT_EQ(FindLibrary(qCTextStream::s_pMetaClass), &GetTextStreamLibrary());
    EXPECT_EQ(qCTextStream::s_pMetaClass->GetLabel(), "Text resource"_qs);
    qCTResourcePtr<qCTextStream> text = GetTextStream(qCResourceRef("Texts"_qs, "Hello.txt"_qs), nullptr);
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_TRUE(text->IsMissing());
    EXPECT_TRUE(text->IsLoaded());
    EXPECT_TRUE(text->m_sText.IsEmpty());
    EXPECT_EQ(text->GetLoadFlags(), 1u);
}

TEST_F(LibraryTest, EveryResourceClassReachesItsLibraryWithItsDefaultFlags)
{
    // The program's libraries and their default load flags; a class not linked into this
    // program is skipped.
    struct Entry
    {
        const char* m_pClass;
        u32 m_uFlags;
    };
    const Entry table[] = {
        {"qCGameStream", 0x1},    {"qCTextStream", 0x1},    {"qCSound", 0x1},         {"qCMusic", 0x1},
        {"qCVideo", 0x1},         {"qCFModEventProject", 0x1}, {"qCLocalText", 0x1},  {"qCFont", 0x1},
        {"qCTexture", 0x1},       {"qCCubeMapTexture", 0x1}, {"qCRenderTarget", 0x1}, {"qCShader", 0x1},
        {"qCShaderVariant", 0x1}, {"qCMesh", 0x1},          {"qCMeshBuffer", 0x1},    {"qCGeometry", 0x1},
        {"qCAnimation", 0x1},     {"qCSkeleton", 0x1},      {"qCParticleTank", 0x1},  {"qCTrailTank", 0x1},
        {"qCMaterial", 0x5},
    };
    u32 found = 0;
    for (const Entry& entry : table)
    {
        // A null result means the class is not part of this program, and the table line is
        // skipped.
        const qIMetaClass* meta = FindMetaClassByName(entry.m_pClass, false);
        if (!meta)
            continue;
        ++found;
        const qILibrary* library = FindLibrary(meta);
        // This assertion protects the two lines below, which use the library pointer.
        ASSERT_NE(library, nullptr) << entry.m_pClass;
        EXPECT_EQ(library->GetResourceMetaClass(), meta) << entry.m_pClass;
        EXPECT_EQ(*library->GetDefaultFlags(), entry.m_uFlags) << entry.m_pClass;
    }
    // Because absent classes are skipped, the loop could pass without checking anything; this
    // demands at least two real matches.
    EXPECT_GE(found, 2u);

    // No creatable resource class is left without a library (the test's orphan on purpose).
    qCTVector<qIMetaClass*> classes;
    // The first half starts from a fixed table; this one starts from the meta classes themselves,
    // so a resource class added without a library is caught even when nobody extends the table.
    CollectMetaClassesOfKind(qIResource::s_pMetaClass, classes, false);
    for (const qIMetaClass* meta : classes)
    {
        if (meta == qCTestOrphanResource::s_pMetaClass)
            continue;
        CLogCapture log;
        EXPECT_NE(FindLibrary(meta), nullptr) << meta->GetName().CStr();
    }
}
