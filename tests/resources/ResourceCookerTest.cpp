/*
 * Checks how resources become cooked copies: which extension is chosen, which settings files count
 * and in what order, where the copy and its temporary files go, and when a copy is up to date.
 * Most tests write files below a temporary folder, open the database over them, make a cook job
 * from an entry and then look at the job or the disk. The last group cooks a whole root with
 * CookResourceRoot and compares the streams loaded from the folders with those loaded from a cache
 * copy. The cooking platform is global, and so are the resource roots and the database, so the
 * order of set-up calls matters.
 */
#include "resources/CookTestSupport.h"
#include "resources/LibraryTestSupport.h"
#include "resources/ResourceCooker.h"

#include "kernel/system/LogTestSupport.h"
#include "platform/FileSystem.h"

#include <ctime>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// The cooking platform for the length of a test.
struct SScopedPlatform
{
    explicit SScopedPlatform(const char* name) { SetCookingPlatform(qCTStringRef<>(name)); }
    // Goes back to "Editor" and not to the platform set before, so two of these must not be
    // nested: the inner one would leave the outer test on "Editor".
    ~SScopedPlatform() { SetCookingPlatform("Editor"_qs); }
};

class CookerTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        m_oCooker.SetResourceClass(qCTestResource::s_pMetaClass);
    }
    // The reference points into the open database, so a change to the entry, such as setting
    // m_sCookedPath, is seen by each job made from it later.
    qSResourceDbEntry& Entry(const char* archive, const char* path)
    {
        qCArchive* found = FindArchive(qCTStringRef<>(archive), false);
        EXPECT_NE(found, nullptr) << archive;
        qSResourceDbEntry* entry = found ? found->FindEntry(qCTStringRef<>(path)) : nullptr;
        EXPECT_NE(entry, nullptr) << path;
        return *entry;
    }
    void SetTime(const std::string& relative, i64 seconds) const
    {
        ASSERT_TRUE(SetPlatformModificationTime((m_sTemp + "/" + relative).c_str(), seconds));
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_sTemp + "/" + relative); }
    std::string Read(const std::string& relative) const
    {
        // A file that does not open reads as an empty string, so compare with a non-empty text or
        // use Exists where the difference matters.
        std::ifstream file(m_sTemp + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    qCCopyResourceCooker m_oCooker;
};
} // namespace

// Import settings win over the cooking platforms file, and without either the generic extension
// ".gen" is used. The result of ChooseCookedExtension tells whether the generic one was chosen.
TEST_F(CookerTest, CookedExtensionComesFromImportSettingsThenCookingPlatforms)
{
    SScopedPlatform platform("PC");
    Write("Root/Ui/Textures/UI/Logo.png");
    Write("Root/Ui/Textures/UI/Frame.png");
    Write("Root/Ui/Textures/Rock.png");
    Write("Root/Ui/Icon.png");
    Write("Root/Ui/Other.png");
    Open();
    struct SCase
    {
        const char* m_pPath;
        const char* m_pExtension;
        bool m_bGeneric;
    };
    // Settings are collected again for each case, because the stages below add files after Open;
    // what is found must reflect the disk at that moment.
    auto check = [&](const char* stage, std::initializer_list<SCase> cases) {
        for (const SCase& c : cases)
        {
            qCIniFileList settings;
            CollectAllImportSettings(Entry("Ui", c.m_pPath), settings);
            qCTString<> extension;
            EXPECT_EQ(m_oCooker.ChooseCookedExtension("PC", qCResourceRef("Ui"_qs, qCTStringRef<>(c.m_pPath)),
                                                      settings, extension),
                      c.m_bGeneric)
                << stage << " " << c.m_pPath;
            EXPECT_EQ(std::string(extension.CStr()), c.m_pExtension) << stage << " " << c.m_pPath;
        }
    };
    check("no settings", {{"Icon.png", ".gen", true}});

    // The "_gen" key lists files that stay generic, written as archive and path and separated by
    // commas; the empty item between the two commas is skipped. Icon.png is not in the list and
    // takes .dds from [PC], which goes before the .tex of [Default].
    Write("Root/qCookingPlatforms.ini", "[PC]\nqCTestResource=.dds\nqCTestResource_gen=Ui\\Other.png,,"
                                        "Ui\\Textures\\UI\\Logo.png\n[Default]\nqCTestResource=.tex\n");
    check("cooking platforms", {{"Icon.png", ".dds", false},
                                {"Textures\\UI\\Logo.png", ".gen", true},
                                {"Other.png", ".gen", true}});

    Write("Root/Ui/Textures/qImport.ini", "[Default]\nqCTestResource=.imp\n");
    // Logo.png is on the generic list and its parent folder says .imp, yet it must get .pc: the
    // platform's own file in the nearest folder decides. The Xbox file beside it must be ignored
    // while cooking for PC.
    Write("Root/Ui/Textures/UI/qImport_PC.ini", "[PC]\nqCTestResource=.pc\n");
    Write("Root/Ui/Textures/UI/qImport_Xbox.ini", "[Xbox]\nqCTestResource=.xb\n");
    check("import settings", {{"Textures\\Rock.png", ".imp", false},
                              {"Textures\\UI\\Frame.png", ".pc", false},
                              {"Textures\\UI\\Logo.png", ".pc", false},
                              {"Icon.png", ".dds", false}});

    // A value without a dot is no extension.
    Write("Root/Ui/Icon.png.ini", "[Default]\nqCTestResource=gen\n");
    // The value comes back as written, "gen", and is not taken for the generic choice although it
    // differs from ".gen" only by the dot.
    check("per-file settings", {{"Icon.png", "gen", false}});
}

TEST_F(CookerTest, ImportSettingsRunFromTheFileUpToItsArchiveThenTheRoot)
{
    Write("Root/Ui/A/B/C.png");
    Write("Root/Ui/A/B/C.png_Editor.ini");
    Write("Root/Ui/A/B/C.png.ini", "[Default]\nqCTexture=.own\n");
    Write("Root/Ui/A/qImport_Editor.ini");
    Write("Root/Ui/A/qImport.ini", "[Default]\nqCTexture=.folder\nqCFont=.font\n");
    Write("Root/Ui/qImport.ini");
    Write("Root/qImport.ini");
    // Above the root: never read.
    Write("qImport.ini");
    Open();
    qCIniFileList settings;
    CollectAllImportSettings(Entry("Ui", "A\\B\\C.png"), settings);
    std::vector<std::string> names;
    // The names are full paths; cutting off the root's length leaves short ones to compare.
    for (const qCIniFile& ini : settings.m_Files)
        names.push_back(std::string(ini.GetFileName().CStr()).substr(m_sRoot.GetLength()));
    // The list is built in two runs from the file upward: first the files with the platform
    // suffix, then the plain ones. So A\qImport_Editor.ini comes before the file's own C.png.ini.
    // Folder B has no settings and adds nothing. "Editor" applies because this test sets no other
    // platform.
    EXPECT_EQ(names, (std::vector<std::string>{"Ui\\A\\B\\C.png_Editor.ini", "Ui\\A\\qImport_Editor.ini",
                                               "Ui\\A\\B\\C.png.ini", "Ui\\A\\qImport.ini", "Ui\\qImport.ini",
                                               "qImport.ini"}));
    // The most specific file that holds the key answers.
    struct SCase
    {
        const char* m_pKey;
        bool m_bFound;
        const char* m_pValue;
    };
    // qCTexture is in two files and the file's own .own beats .folder. qCFont is only in the
    // folder's file. qCMesh is nowhere, so the call returns false and the value stays empty.
    for (const SCase& c : {SCase{"qCTexture", true, ".own"}, SCase{"qCFont", true, ".font"}, SCase{"qCMesh", false, ""}})
    {
        qCTString<> value;
        EXPECT_EQ(settings.GetString("Default", c.m_pKey, value), c.m_bFound) << c.m_pKey;
        EXPECT_STREQ(value.CStr(), c.m_pValue) << c.m_pKey;
    }
}

TEST_F(CookerTest, UpToDateFollowsTheFileTimesOfSourceOutputAndSettings)
{
    Write("Root/Ui/A.png", "source");
    Write("Root/_Cooking/Ui/A.png.TestResource.gen", "cooked");
    Open();
    qCIniFileList settings;
    qSCookJob job;
    // The job keeps a pointer to settings: files collected into it later count for the same job,
    // and it must outlive the job's use.
    MakeCookJob(job, *qCTestResource::s_pMetaClass, Entry("Ui", "A.png"), ".gen"_qs, "_Cooking"_qs, &settings);
    const i64 now = i64(std::time(nullptr));
    EXPECT_TRUE(m_oCooker.IsJobUpToDate(job));

    // The times lie in the future because a file's creation time can count in place of an earlier
    // modification time. With now + 100 and above, the values set here decide.
    SetTime("Root/Ui/A.png", now + 100);
    EXPECT_FALSE(m_oCooker.IsJobUpToDate(job));
    SetTime("Root/_Cooking/Ui/A.png.TestResource.gen", now + 200);
    EXPECT_TRUE(m_oCooker.IsJobUpToDate(job));

    // A settings file changed after the cook makes the copy out of date.
    Write("Root/Ui/qImport.ini", "[Default]\n");
    SetTime("Root/Ui/qImport.ini", now + 300);
    CollectAllImportSettings(*job.m_pEntry, settings);
    // Makes sure the settings file was found, so that the false below is due to its time, 300
    // against the output's 200.
    ASSERT_EQ(settings.m_Files.GetCount(), 1u);
    EXPECT_FALSE(m_oCooker.IsJobUpToDate(job));

    std::filesystem::remove(m_sTemp + "/Root/_Cooking/Ui/A.png.TestResource.gen");
    // A missing output is never up to date, and neither is a missing source, even when the output
    // exists.
    EXPECT_FALSE(m_oCooker.IsJobUpToDate(job));
    EXPECT_FALSE(m_oCooker.IsUpToDate(EnginePath("Root/Ui/None.png"), EnginePath("Root/Ui/A.png"), settings));
}

TEST_F(CookerTest, AFileCreatedAfterItsSourceIsNewerWhateverItsModificationTime)
{
    Write("Root/Source.txt");
    const i64 now = i64(std::time(nullptr));
    SetTime("Root/Source.txt", now - 500);
    Write("Root/Output.txt");
    // By modification time the output is 500 seconds older than its source. It was created after
    // it, though, and the creation time must win.
    SetTime("Root/Output.txt", now - 1000);
    i64 birth = 0;
    // Without a recorded creation time the rule cannot be tested, so the test is skipped instead
    // of failing.
    if (!GetPlatformFileBirthTimeNanoseconds((m_sTemp + "/Root/Output.txt").c_str(), birth))
        GTEST_SKIP() << "the temporary folder's file system records no creation time";
    i64 outputTime = 0;
    ASSERT_TRUE(GetCookFileTime(EnginePath("Root/Output.txt"), outputTime));
    EXPECT_EQ(outputTime, birth);
    EXPECT_TRUE(m_oCooker.IsUpToDate(EnginePath("Root/Source.txt"), EnginePath("Root/Output.txt"), qCIniFileList()));
}

TEST_F(CookerTest, CookJobPathsAndTemporaryNames)
{
    Write("Root/Levels/Test/Sub/Hub.level.ot");
    Write("Root/main/Textures/Rock.png");
    Write("Root/@shaders/Dummy.px.ot");
    Open();
    qSCookJob job;
    MakeCookJob(job, *qCTestResource::s_pMetaClass, Entry("Levels", "Test\\Sub\\Hub.level.ot"), ".gen"_qs,
                "_Cooking"_qs, nullptr);
    // Cook folder, archive, path, then resource type and extension. In this path the last
    // separator becomes "!", while Textures\Rock.png further down keeps its own.
    EXPECT_EQ(job.m_sOutputPath, m_sRoot + "_Cooking\\Levels\\Test\\Sub!Hub.level.ot.TestResource.gen"_qs);
    EXPECT_EQ(job.m_sTempFolder, m_sRoot + "_Temp\\_Cooking\\"_qs);
    EXPECT_EQ(job.m_pPlatform, &GetCookingPlatform());

    MakeCookJob(job, *qCTestResource::s_pMetaClass, Entry("shaders", "Dummy.px.ot"), ".bin"_qs, "..\\Out\\Cook"_qs,
                nullptr);
    // A cook folder may lead out of the root: "..\Out\Cook" ends up beside it. The temporary
    // folder stays below the root, and its name loses the dots and separators, giving "OutCook".
    EXPECT_STREQ(job.m_sOutputPath.CStr(), (EnginePath("Out/Cook/") + "@shaders\\Dummy.px.ot.TestResource.bin"_qs).CStr());
    EXPECT_EQ(job.m_sTempFolder, m_sRoot + "_Temp\\OutCook\\"_qs);

    qSResourceDbEntry& rock = Entry("main", "Textures\\Rock.png");
    MakeCookJob(job, *qCTestResource::s_pMetaClass, rock, ".gen"_qs, "_Cooking"_qs, nullptr);
    qCTString<> temp;
    // Archive and path are joined with underscores into one flat name, followed by the number 2
    // and the suffix. The call also creates the folder, which is checked below.
    ASSERT_TRUE(job.MakeTempPath(temp, ".tmp"_qs, 2));
    EXPECT_EQ(temp, m_sRoot + "_Temp\\_Cooking\\main_Textures_Rock.png_2.tmp"_qs);
    EXPECT_TRUE(Exists("Root/_Temp/_Cooking"));

    // A cooked path from the list of used resources wins when it has the extension.
    rock.m_sCookedPath = m_sRoot + "_Cooking\\main\\Rock.[RSCTYPE].gen"_qs;
    MakeCookJob(job, *qCTestResource::s_pMetaClass, rock, ".gen"_qs, "_Cooking"_qs, nullptr);
    // The [RSCTYPE] part is replaced by the resource's type name. With .dds the listed path does
    // not end in the wanted extension, so the next job builds the usual path.
    EXPECT_EQ(job.m_sOutputPath, m_sRoot + "_Cooking\\main\\Rock.TestResource.gen"_qs);
    MakeCookJob(job, *qCTestResource::s_pMetaClass, rock, ".dds"_qs, "_Cooking"_qs, nullptr);
    EXPECT_STREQ(job.m_sOutputPath.CStr(), (m_sRoot + "_Cooking\\main\\Textures\\Rock.png.TestResource.dds"_qs).CStr());

    MakeCookJob(job, *qCTestResource::s_pMetaClass, rock, ".gen"_qs, ""_qs, nullptr);
    EXPECT_EQ(job.m_pEntry, &rock);
    // Without a cook folder the job still knows its entry but has no place to write to.
    EXPECT_TRUE(job.m_sOutputPath.IsEmpty() && job.m_sTempFolder.IsEmpty());
}

TEST_F(CookerTest, CopyCookerOverwritesAReadOnlyOutputAndNullCookerNeverCooks)
{
    Write("Root/Ui/A.png", "new");
    Write("Root/Ui/Sub/Gone.png", "gone");
    Write("Root/_Cooking/Ui/A.png.TestResource.gen", "old");
    const std::string output = m_sTemp + "/Root/_Cooking/Ui/A.png.TestResource.gen";
    ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
    // A time far in the past: if the copy kept the old file's time, the check for a time within
    // the last 60 seconds would fail.
    SetTime("Root/_Cooking/Ui/A.png.TestResource.gen", 1000);
    Open();
    qSCookJob job;
    MakeCookJob(job, *qCTestResource::s_pMetaClass, Entry("Ui", "A.png"), ".gen"_qs, "_Cooking"_qs, nullptr);
    ASSERT_TRUE(m_oCooker.Cook(job));
    EXPECT_EQ(Read("Root/_Cooking/Ui/A.png.TestResource.gen"), "new");
    struct stat st;
    ASSERT_EQ(::stat(output.c_str(), &st), 0);
    EXPECT_GE(i64(st.st_mtime), i64(std::time(nullptr)) - 60);

    EXPECT_FALSE(CopyFileForCook(EnginePath("Root/Ui/None.png"), EnginePath("Root/Out.png")));
    EXPECT_FALSE(Exists("Root/Out.png"));
    // A cook whose source has gone writes nothing, not even the output's folder.
    qSCookJob gone;
    // The job is made while the source exists, since it needs the database entry; only then is the
    // file deleted.
    MakeCookJob(gone, *qCTestResource::s_pMetaClass, Entry("Ui", "Sub/Gone.png"), ".gen"_qs, "_Cooking"_qs, nullptr);
    std::filesystem::remove(m_sTemp + "/Root/Ui/Sub/Gone.png");
    EXPECT_FALSE(m_oCooker.Cook(gone));
    EXPECT_FALSE(Exists("Root/_Cooking/Ui/Sub"));

    qCNullResourceCooker null(qCTestResource::s_pMetaClass);
    // With the output deleted, the null cooker's answers cannot come from a file on disk: it
    // reports success without writing one.
    std::filesystem::remove(output);
    EXPECT_TRUE(null.IsJobUpToDate(job));
    EXPECT_TRUE(null.Cook(job));
    EXPECT_FALSE(Exists("Root/_Cooking/Ui/A.png.TestResource.gen"));
}

TEST(CookOptions, ContainsIgnoresCase)
{
    EXPECT_TRUE(Contains("Mip DXT5 fast"_qs, "dxt5"_qs));
    EXPECT_FALSE(Contains("Mip"_qs, "dxt"_qs));
    // Both words must occur, in whatever case; one that is missing is enough for false.
    EXPECT_TRUE(ContainsBoth("Mip DXT5"_qs, "MIP"_qs, "dxt"_qs));
    EXPECT_FALSE(ContainsBoth("Mip DXT5"_qs, "MIP"_qs, "bc7"_qs));
}

// ---- the project's cook of a whole root

class CookRootTest : public LibraryTest
{
protected:
    std::string Read(const std::string& relative) const
    {
        // Binary mode passes the list's "\r\n" line ends on unchanged, which the checks below rely
        // on.
        std::ifstream file(m_sTemp + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The buffers of the streams as the level set asks for them (cooked copies).
    std::map<std::string, std::string> LoadStreams(std::initializer_list<const char*> paths)
    {
        std::map<std::string, std::string> buffers;
        for (const char* path : paths)
        {
            qCTResourcePtr<qCGameStream> stream;
            // GetResource gets the address of the flags, so they are set again for each request.
            u32 flags = 0x21;
            GetGameStreamLibrary().GetResource(qCResourceRef("Levels"_qs, qCTStringRef<>(path)), &flags, stream);
            // A stream that is missing gets no key in the map; the at() calls in the test then
            // throw instead of comparing an empty buffer.
            if (stream && !stream->IsMissing())
                buffers[path] = std::string(reinterpret_cast<const char*>(stream->GetBuffer().m_Buffer.GetData()),
                                            stream->GetBuffer().GetSize());
        }
        return buffers;
    }

    CTextLevelReader m_oReader;
};

TEST_F(CookRootTest, CooksLevelsOnceAndTheCacheCopyLoadsTheSameStreams)
{
    Write("Root/Levels/Test/Hub.level.ot", "hub");
    Write("Root/Levels/Test/Sub/Deep.level.ot", "deep");
    Write("Root/Levels/Bad.level.ot", "fail");
    Write("Root/Ui/A.txt", "not a level");
    qSCookReport report;
    {
        CLogCapture log;
        EXPECT_FALSE(CookResourceRoot(true, report));
        EXPECT_TRUE(log.Contains({"Bad.level.ot", "no cooked copy"}, qSLogLevel::Error)) << log.Text();
    }
    EXPECT_EQ(report.m_uCooked, 2u);
    EXPECT_EQ(report.m_uFailed, 1u);
    // Cache mode reads no folder: every other file is copied as it is, and listed.
    EXPECT_EQ(report.m_uCopied, 3u);
    EXPECT_FALSE(std::filesystem::exists(m_sTemp + "/Root/_Cooking/Levels/Bad.level.ot.GameStream.gen"));
    EXPECT_FALSE(std::filesystem::exists(m_sTemp + "/Root/_Cooking/Levels/Bad.level.ot"));
    EXPECT_EQ(Read("Root/_Cooking/Ui/A.txt"), "not a level");
    EXPECT_EQ(Read("Root/_Cooking/Levels/Test/Sub!Deep.level.ot"), "deep");
    const std::string list = Read("Root/UsedRscList.ot");
    // An entry takes three lines: archive, path, and the copy's path below the cook folder.
    EXPECT_NE(list.find("Levels\r\nTest\\Sub\\Deep.level.ot\r\nLevels\\Test\\Sub!Deep.level.ot.GameStream.gen\r\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("Ui\r\nA.txt\r\nUi\\A.txt\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("Bad"), std::string::npos) << list;

    std::filesystem::remove(m_sTemp + "/Root/Levels/Bad.level.ot");
    // With the bad level gone the cook succeeds. The same report is passed again, so its counts
    // must start over: nothing is cooked and both levels are up to date.
    EXPECT_TRUE(CookResourceRoot(false, report));
    EXPECT_EQ(report.m_uCooked, 0u);
    EXPECT_EQ(report.m_uUpToDate, 2u);

    ASSERT_TRUE(BuildDatabaseFromFolders());
    const auto folderMode = LoadStreams({"Test\\Hub.level.ot", "Test\\Sub\\Deep.level.ot"});
    EXPECT_EQ(folderMode.at("Test\\Hub.level.ot"), CTextLevelReader::Buffer("hub"));
    EXPECT_EQ(folderMode.at("Test\\Sub\\Deep.level.ot"), CTextLevelReader::Buffer("deep"));
    // The streams loaded from the folders must be out of memory and the database closed; otherwise
    // the second load could be answered without touching the cache copy.
    PurgeUnusedResources();
    CloseResourceDatabase();

    // The cache-mode copy holds only the cooked copies and the list.
    std::filesystem::create_directories(m_sTemp + "/Cache");
    std::filesystem::copy(m_sTemp + "/Root/_Cooking", m_sTemp + "/Cache/_Cooking",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(m_sTemp + "/Root/UsedRscList.ot", m_sTemp + "/Cache/UsedRscList.ot");
    // The roots must point to the cache before the list is read, because the listed copies are
    // looked for below them.
    SetResourceRoots(EnginePath("Cache/"));
    GetResourceDatabase().m_bUseCache = true;
    ASSERT_TRUE(BuildDatabaseFromList(EnginePath("Cache/UsedRscList.ot")));
    EXPECT_EQ(LoadStreams({"Test\\Hub.level.ot", "Test\\Sub\\Deep.level.ot"}), folderMode);
    // A file read as it is comes from its copy; the listed entry's full path stays empty.
    qCTString<> path;
    qCResourceRef("Ui"_qs, "A.txt"_qs).GetFullPath(path);
    EXPECT_TRUE(path.IsEmpty());
    qCResourceRef("Ui"_qs, "A.txt"_qs).GetReadPath(path);
    EXPECT_EQ(path, EnginePath("Cache/_Cooking/Ui/A.txt"));
    qCTString<> text;
    EXPECT_TRUE(ReadTextFile(qCFilePath(path), text));
    EXPECT_STREQ(text.CStr(), "not a level");
}

// A level whose source is a folder is no file the scan lists: its stale cooked copy would be kept
// and played. The cook fails and names it; other folders are walked as before.
TEST_F(CookRootTest, ALevelWhoseSourceIsAFolderFailsTheCookByName)
{
    Write("Root/Levels/Test/Hub.level.ot", "hub");
    // Writing a file below it makes Stale.level.ot a folder on disk.
    Write("Root/Levels/Test/Sub/Stale.level.ot/inside.txt", "a folder in the level's place");
    Write("Root/Levels/Test/Sub/Deep.level.ot", "deep");
    qSCookReport report;
    CLogCapture log;
    EXPECT_FALSE(CookResourceRoot(false, report));
    EXPECT_TRUE(log.Contains({"Stale.level.ot", "is a folder, not a file"}, qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(report.m_uFailed, 1u);
    EXPECT_EQ(report.m_uCooked, 2u) << "the levels that are files are still cooked";
}

// A source saved again within the second of its cook is newer than the output: whole seconds would
// call the output up to date and the edit would never be cooked.
TEST_F(CookerTest, ASourceEditedWithinTheSecondOfItsCookIsNewer)
{
    Write("Root/Output.txt");
    Write("Root/Source.txt");
    // In the future, so that the files' creation times (now) do not decide.
    const i64 second = i64(std::time(nullptr)) + 1000;
    const auto at = [&](const char* relative, long nanoseconds) {
        // Index 0 is the access time, which UTIME_OMIT leaves as it is; index 1 sets the
        // modification time down to the nanosecond.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(second), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_sTemp + "/" + relative).c_str(), times, 0), 0);
    };
    at("Root/Output.txt", 200000000);
    // Both files share the same second, so 0.7 against 0.2 decides and the source is newer. Moving
    // the output to 0.9 turns the answer round.
    at("Root/Source.txt", 700000000);
    EXPECT_FALSE(m_oCooker.IsUpToDate(EnginePath("Root/Source.txt"), EnginePath("Root/Output.txt"), qCIniFileList()));
    at("Root/Output.txt", 900000000);
    EXPECT_TRUE(m_oCooker.IsUpToDate(EnginePath("Root/Source.txt"), EnginePath("Root/Output.txt"), qCIniFileList()));
}
