/*
 * The tests write small folder trees to disk, open the global resource database over them and
 * check which archives, entries and paths come out. Settings reach the database through an ini
 * file and through command line switches set by ScopedArguments, which must still be alive when
 * the roots are set up or the database is opened. Lookups run in two steps, from archive name to
 * archive and then from relative path to entry, and can trigger the scan of a folder. The database
 * is one shared object, so a test that opens it afresh closes it first and then sets the roots
 * again, as closing clears them too.
 */
#include "resources/ResourceTestSupport.h"

#include "kernel/files/IniFile.h"
#include "kernel/hashing/HashId.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"
#include "resources/ResourceRef.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The copy goes by pointer and length, so it does not rely on a terminating zero in the referenced
// text.
std::string Str(const qCTStringRef<>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

std::vector<std::string> ArchiveNames()
{
    std::vector<std::string> names;
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
        names.push_back(Str(archive->GetName()));
    // Sorting frees the expected lists from the order in which folders were found. It goes by
    // character code: capitals, then the underscore, then small letters, hence "Ui", "_Temp",
    // "shaders".
    std::sort(names.begin(), names.end());
    return names;
}

class ResourceDatabaseTest : public ResourceFolderTest
{
protected:
    // Folder mode, as "UseRscCache=0" asks.
    bool OpenFolders(const char* extraIni = "")
    {
        // The extra text lands after the [Debug] section, so a caller setting keys of another
        // section must begin with that section's header, as "[Resource]\nLoadCooking=0\n" does.
        Write("Root/EngineSettings.ini", std::string("[Debug]\nUseRscCache=0\n") + extraIni);
        qCIniFile ini;
        // A fatal ASSERT would not compile here, because it returns nothing and this function
        // returns bool.
        EXPECT_TRUE(ini.Open(m_sRoot + "EngineSettings.ini"_qs));
        return OpenResourceDatabase(ini);
    }
};

TEST_F(ResourceDatabaseTest, FoldersBecomeArchivesScannedNowOrOnFirstLookup)
{
    // Levels switches both values off and so is scanned while the database opens. Ui has no such
    // file and shows the defaults, where both are on.
    Write("Root/Levels/Archive.ini", "[Updates]\nLoadOnDemand=0\nWatchUpdates=0\n");
    Write("Root/Levels/Test/Hub.level.ot");
    Write("Root/Ui/Icons/A.png");
    Write("Root/@shaders/Light.px.ot");
    // This cooked file exists to show that LoadCooking=0 keeps it out; the last check of the test
    // asks for it.
    Write("Root/_Cooking/Levels/Test/Hub.level.ot.GameStream.gen");
    Write("Root/_CookingOld/x.txt");
    Write("Root/_Temp/t.txt");
    ASSERT_TRUE(OpenFolders("[Resource]\nLoadCooking=0\n"));

    // "_Cooking…" folders are never archives; "_Temp" is one, though not a listed one.
    EXPECT_EQ(ArchiveNames(), (std::vector<std::string>{"Levels", "Ui", "_Temp", "shaders"}));
    EXPECT_FALSE(IsListedArchiveName("_Temp"_qs));

    qCArchive* levels = FindArchive("LEVELS"_qs, true);
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(levels->m_bLoaded);
    EXPECT_FALSE(levels->m_bWatchUpdates);
    EXPECT_EQ(levels->GetEntryCount(), 2u); // Archive.ini is a file of the archive too

    qCArchive* ui = FindArchive("Ui"_qs, true);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->m_bLoadOnDemand);
    EXPECT_TRUE(ui->m_bWatchUpdates);
    // This count must be read before the first FindEntry: that call scans the folder, and the
    // archive would no longer be empty.
    EXPECT_EQ(ui->GetEntryCount(), 0u);
    // Case and separators do not matter to lookups.
    qSResourceDbEntry* icon = ui->FindEntry("icons/a.PNG"_qs);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(ui->m_bLoaded);
    // Comparing pointers shows that both spellings reach the same entry, not two equal ones.
    EXPECT_EQ(icon, ui->FindEntry("Icons\\A.png"_qs));
    EXPECT_EQ(Str(icon->GetRelativePath()), "Icons\\A.png");
    EXPECT_EQ(icon->m_sFullPath, m_sRoot + "Ui\\Icons\\A.png"_qs);
    EXPECT_TRUE(icon->FileExists());
    EXPECT_EQ(ui->FindEntry("Icons\\B.png"_qs), nullptr);

    qCArchive* shaders = FindArchive("shaders"_qs, true);
    ASSERT_NE(shaders, nullptr);
    EXPECT_TRUE(shaders->m_bAtFolder);
    // The "@" belongs to the folder name but not to the archive name: the archive is found as
    // "shaders", while its source and cooked folders keep the sign.
    EXPECT_EQ(Str(shaders->GetShortFolderName()), "@shaders\\");
    EXPECT_EQ(shaders->GetCookedFolder(), m_sRoot + "_Cooking\\@shaders\\"_qs);
    // No cooked entries without LoadCooking.
    EXPECT_EQ(levels->FindEntry("Test\\Hub.level.ot.GameStream.gen"_qs), nullptr);
}

TEST_F(ResourceDatabaseTest, NamesDifferingOnlyInCaseGiveOneEntry)
{
    // Data made on a case-insensitive file system cannot hold both: the first one listed wins.
    Write("Root/Ui/Icons/A.png");
    // Where case matters this makes a third file, elsewhere it writes to the first one again.
    // Either way two entries are expected, one for A.png and one for B.png.
    Write("Root/Ui/icons/a.PNG");
    Write("Root/Ui/Icons/B.png");
    ASSERT_TRUE(OpenFolders());
    qCArchive* ui = FindArchive("Ui"_qs, true);
    ASSERT_NE(ui, nullptr);
    // The archive loads on demand, so this lookup has to come before the counts.
    ASSERT_NE(ui->FindEntry("ICONS\\A.PNG"_qs), nullptr);
    EXPECT_EQ(ui->GetEntryCount(), 2u);
    // The index is counted as well, so a dropped duplicate may not leave a hash behind that points
    // to no entry of its own.
    EXPECT_EQ(ui->GetIndex().GetCount(), 2u);
}

TEST_F(ResourceDatabaseTest, IncludedFoldersComeAfterTheArchivesOwnAndStayBesideTheRoot)
{
    // Include0 leads to the folder beside the root and is accepted, Include1 climbs too far and is
    // refused, and Include2 names a folder that does not exist. Include4 is not reached, because
    // numbering must run without gaps.
    Write("Root/Main/Archive.ini",
          "[Updates]\nLoadOnDemand=0\n[Include]\nInclude0=../CommonResources/Shared\nInclude1=../../Outside\n"
          "Include2=Missing\nInclude4=Extra\n");
    Write("Root/Main/A.txt", "own");
    Write("CommonResources/Shared/A.txt", "shared");
    Write("CommonResources/Shared/B.txt", "shared");
    Write("Root/Extra/C.txt");
    Write("Outside/Secret.txt");
    CLogCapture log;
    ASSERT_TRUE(OpenFolders());

    qCArchive* main = FindArchive("Main"_qs, true);
    ASSERT_NE(main, nullptr);
    // The two folders are Main itself and Shared.
    ASSERT_EQ(main->GetFolders().GetCount(), 2u);
    // A.txt exists in both folders, so the full path tells which one won: the archive's own file
    // comes before an included one.
    EXPECT_EQ(main->FindEntry("A.txt"_qs)->m_sFullPath, m_sRoot + "Main\\A.txt"_qs);
    ASSERT_NE(main->FindEntry("B.txt"_qs), nullptr);
    EXPECT_EQ(main->FindEntry("Secret.txt"_qs), nullptr);
    EXPECT_EQ(main->FindEntry("C.txt"_qs), nullptr); // the list ends at the missing Include3
    EXPECT_TRUE(log.Contains({"Archive.ini", "Include1", "leaves the resource folders"}, qSLogLevel::Warn));
}

TEST_F(ResourceDatabaseTest, BadArchiveIniValuesCountAsOneAndAreReported)
{
    // "soon" cannot be read as a number and is taken as 1, so the archive stays on demand just as
    // if the key were absent.
    Write("Root/Main/Archive.ini", "[Updates]\nLoadOnDemand=soon\n");
    Write("Root/Main/A.txt");
    CLogCapture log;
    ASSERT_TRUE(OpenFolders());
    qCArchive* main = FindArchive("Main"_qs, true);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->m_bLoadOnDemand);
    EXPECT_TRUE(log.Contains({"Archive.ini", "LoadOnDemand=soon", "not a number"}, qSLogLevel::Warn));
}

TEST_F(ResourceDatabaseTest, OverrideLooksInTheOverridingArchiveFirst)
{
    Write("Root/Main/A.txt");
    Write("Root/Main/Only.txt");
    Write("Root/Patch/A.txt");
    // The switch has to be in place before SetUpResourceRoots, which fills the list of overrides.
    // That call also picks a root of its own, so SetResourceRoots puts the test's root back
    // afterwards.
    ScopedArguments args({"-override@Patch@Main"});
    SetUpResourceRoots(m_sRoot); // an absolute name is not found: the last candidate is kept
    SetResourceRoots(m_sRoot);
    ASSERT_EQ(GetResourceDatabase().m_vOverrides.GetCount(), 1u);
    ASSERT_TRUE(OpenFolders());

    // With false, FindArchive returns the archive that bears the name; with true, it follows the
    // redirect. Both are needed here to tell Main from the Patch archive standing in for it.
    qCArchive* main = FindArchive("Main"_qs, false);
    qCArchive* patch = FindArchive("Patch"_qs, false);
    ASSERT_TRUE(main && patch);
    EXPECT_EQ(FindArchive("main"_qs, true), patch);
    EXPECT_EQ(patch->GetFallback(), main);
    EXPECT_EQ(main->GetRedirect(), patch);

    qCTString<> path;
    // The reference names Main, yet the path comes from Patch, because references follow the
    // redirect as well.
    qCResourceRef("Main"_qs, "A.txt"_qs).GetFullPath(path);
    EXPECT_EQ(path, m_sRoot + "Patch\\A.txt"_qs);
    // What Patch lacks is looked up along its fallback by the loader; the path stays in Patch.
    EXPECT_EQ(FindEntryForReference("Main"_qs, "Only.txt"_qs), nullptr);
    EXPECT_NE(patch->GetFallback()->FindEntry("Only.txt"_qs), nullptr);
}

TEST_F(ResourceDatabaseTest, OverrideSwitchForms)
{
    struct Case
    {
        const char* m_pArgument;
        bool m_bAccepted;
        const char* m_pOverriding;
        const char* m_pOverridden;
    };
    // The overriding name runs from the first "@" to the second and the overridden name takes the
    // rest, so "@A@B@C" gives "A" and "B@C". Both must be non-empty, and the first "@" must
    // directly follow "-override".
    const Case cases[] = {
        {"-override@Patch@Main", true, "Patch", "Main"},
        {"-override@Patch", false, "", ""},
        {"-override@@Main", false, "", ""},
        {"-override@Patch@", false, "", ""},
        {"-override@A@B@C", true, "A", "B@C"},
        {"-overrideX@A@B", false, "", ""},
    };
    for (const Case& c : cases)
    {
        qCTString<> overriding, overridden;
        EXPECT_EQ(ParseOverrideSwitch(c.m_pArgument, overriding, overridden), c.m_bAccepted) << c.m_pArgument;
        // The output names are compared just for accepted switches; what a refused switch leaves
        // in them is not part of the contract tested here.
        if (c.m_bAccepted)
        {
            EXPECT_EQ(Str(overriding), c.m_pOverriding);
            EXPECT_EQ(Str(overridden), c.m_pOverridden);
        }
    }
}

TEST_F(ResourceDatabaseTest, EachArchiveJoinsTheFirstPairNamingItSoOverridesNeverCircle)
{
    Write("Root/Main/A.txt");
    Write("Root/Patch/A.txt");
    Write("Root/Mod/A.txt");
    // The first pair names one archive twice, as case is ignored, and must not link it to itself.
    // The second puts Patch before Mod. If the third were linked too, Patch and Mod would be each
    // other's fallback and a walk along the fallbacks would not end.
    ScopedArguments args({"-override@Main@main", "-override@Patch@Mod", "-override@Mod@Patch"});
    SetUpResourceRoots(m_sRoot);
    SetResourceRoots(m_sRoot);
    ASSERT_TRUE(OpenFolders());
    qCArchive* main = FindArchive("Main"_qs, true);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetRedirect(), nullptr);
    EXPECT_EQ(main->GetFallback(), nullptr);
    EXPECT_NE(main->FindEntry("A.txt"_qs), nullptr);
    // Patch and Mod both joined the first pair naming them; the reversed pair links nothing.
    qCArchive* patch = FindArchive("Patch"_qs, false);
    qCArchive* mod = FindArchive("Mod"_qs, false);
    // Mod redirects to Patch, while Patch, asked for by its own name, stays itself. The chain is
    // Patch, then Mod, then nothing.
    EXPECT_EQ(FindArchive("Mod"_qs, true), patch);
    EXPECT_EQ(FindArchive("Patch"_qs, true), patch);
    EXPECT_EQ(patch->GetFallback(), mod);
    EXPECT_EQ(mod->GetFallback(), nullptr);
}

TEST_F(ResourceDatabaseTest, CookedCopiesAreFlattenedAndRegisteredBack)
{
    // This archive is made by hand, without opening the database, because building a cooked path
    // needs no more than its name and folder.
    qCArchive* main = CreateArchive("main"_qs, false);
    main->SetFolder(m_sRoot + "main"_qs);
    qCTString<> cooked;
    // The first folder level is kept, later separators become "!", and "#" becomes "_". So
    // "Textures\Rocks\Stone#1.png" lies in the folder Textures as "Rocks!Stone_1.png", while a
    // name without folders stays as it is.
    BuildCookedPath(*main, "Textures\\Rocks\\Stone#1.png"_qs, "_Cooking"_qs, cooked);
    EXPECT_EQ(cooked, m_sRoot + "_Cooking\\main\\Textures\\Rocks!Stone_1.png"_qs);
    BuildCookedPath(*main, "Top.png"_qs, "_Cooking"_qs, cooked);
    EXPECT_EQ(cooked, m_sRoot + "_Cooking\\main\\Top.png"_qs);

    // The way back turns "!" into separators and drops ".gen" together with the type before it:
    // "Rocks!Stone.png.Texture.gen" loses ".Texture.gen". A name not ending in ".gen" is left
    // alone, and "a!b!c.gen" has no type to drop.
    const std::pair<const char*, const char*> names[] = {
        {"Textures\\Rocks!Stone.png.Texture.gen", "Textures\\Rocks\\Stone.png"},
        {"Levels\\Hub.level.ot", "Levels\\Hub.level.ot"},
        {"a!b!c.gen", "a\\b\\c"},
    };
    for (const auto& [from, to] : names)
    {
        qCTString<> name(from);
        CookedNameToResourcePath(name);
        EXPECT_EQ(Str(name), to) << from;
    }
    // This removes the hand-made archive, so that the "main" found below comes from the folders.
    // Closing also forgets the roots, which is why they are set again.
    CloseResourceDatabase();
    SetResourceRoots(m_sRoot);

    Write("Root/main/Textures/Rocks/Stone.png");
    Write("Root/_Cooking/main/Textures/Rocks!Stone.png.Texture.gen");
    Write("Root/_Cooking/main/Textures/New!Only.png.Texture.gen");
    Write("Root/_Cooking/@gone/Menu.ui.UiDesktop.gen");
    ASSERT_TRUE(OpenFolders()); // LoadCooking is 1 by default
    main = FindArchive("main"_qs, true);
    ASSERT_NE(main, nullptr);
    const qSResourceDbEntry* stone = main->FindEntry("Textures\\Rocks\\Stone.png"_qs);
    ASSERT_NE(stone, nullptr);
    EXPECT_FALSE(stone->m_sFullPath.IsEmpty()); // the source file keeps its entry
    const qSResourceDbEntry* only = main->FindEntry("Textures\\New\\Only.png"_qs);
    ASSERT_NE(only, nullptr);
    // An empty full path marks an entry that has a cooked copy but no source file. Code that opens
    // source files has to expect it.
    EXPECT_TRUE(only->m_sFullPath.IsEmpty());
    // A cooked archive without a source folder exists only by its cooked entries.
    qCArchive* gone = FindArchive("gone"_qs, true);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->m_bAtFolder);
    EXPECT_TRUE(gone->GetFolders().IsEmpty());
    EXPECT_NE(gone->FindEntry("Menu.ui"_qs), nullptr);
}

TEST_F(ResourceDatabaseTest, EqualHashesAreToldApartByTheirPaths)
{
    // Two names with one CRC-32.
    ASSERT_EQ(MakeHashId("guszrictzu"_qs, HashId_LowerCase), MakeHashId("kpgfslzdni"_qs, HashId_LowerCase));
    qCArchive* archive = CreateArchive("A"_qs, false);
    archive->AddEntry("\\x\\guszrictzu"_qs, "guszrictzu"_qs);
    // The sole entry so far has the same hash as the name asked for. A lookup trusting the hash
    // alone would return the wrong entry here.
    EXPECT_EQ(archive->FindEntry("kpgfslzdni"_qs), nullptr);
    qSResourceDbEntry* second = archive->AddEntry("\\x\\kpgfslzdni"_qs, "kpgfslzdni"_qs);
    archive->AddEntry("\\x\\other"_qs, "other"_qs);
    EXPECT_EQ(archive->FindEntry("KPGFSLZDNI"_qs), second);
    EXPECT_EQ(Str(archive->FindEntry("GUSZRICTZU"_qs)->GetRelativePath()), "guszrictzu");
    // Removal has to pick the right one of two equal hashes. Of the three index items two remain,
    // for "guszrictzu" and "other".
    archive->RemoveEntry(second);
    EXPECT_EQ(archive->FindEntry("kpgfslzdni"_qs), nullptr);
    EXPECT_EQ(archive->GetIndex().GetCount(), 2u);
    // The index stays ordered by hash.
    for (u32 i = 1; i < archive->GetIndex().GetCount(); ++i)
        EXPECT_LE(archive->GetIndex()[i - 1].m_uHash, archive->GetIndex()[i].m_uHash);
}

TEST_F(ResourceDatabaseTest, NameSearchesMatchWholeNamesOfExistingFiles)
{
    Write("Root/Main/Rocks/Stone.png");
    // Neither part of this path may match "Stone.png": the folder has a letter in front, the file
    // has an extension behind. A plain text search would accept both.
    Write("Root/Main/XStone.png/Stone.png.txt");
    Write("Root/Main/Deep/Rocks/Other.png");
    Write("Root/Main/Deep/Rocks/Materials/Stone.mat");
    ASSERT_TRUE(OpenFolders());
    qCArchive* main = FindArchive("Main"_qs, true);
    ASSERT_NE(main, nullptr);
    // The name fits, but there is no file behind the entry, so the search has to pass over it and
    // return the one in Rocks.
    main->AddEntry(m_sRoot + "Main\\XStone.png\\Stone.png"_qs, "XStone.png\\Stone.png"_qs); // no file

    qSResourceDbEntry* found = main->FindEntryByName("Stone.png"_qs, qCTStringRef<>());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Str(found->GetRelativePath()), "Rocks\\Stone.png");
    // The second argument narrows the search to a folder: the file exists in the archive, but not
    // below Deep.
    EXPECT_EQ(main->FindEntryByName("Stone.png"_qs, "Deep"_qs), nullptr);

    // The reference starts filled, so a success must overwrite it, and the later failure must
    // empty it instead of leaving the previous result.
    qCResourceRef out("x"_qs, "y"_qs);
    // The path lies outside the resource folders, yet its end is enough to find the file inside
    // the archive.
    EXPECT_TRUE(FindResourceByFileName("Main"_qs, "C:\\Elsewhere\\Rocks\\Stone.png"_qs, out, qCTStringRef<>()));
    EXPECT_EQ(out, qCResourceRef("Main"_qs, "Rocks\\Stone.png"_qs));
    EXPECT_FALSE(FindResourceByFileName("Main"_qs, "Nothing.png"_qs, out, qCTStringRef<>()));
    EXPECT_TRUE(out.IsEmpty());

    // Near a resource: its folder, then each parent; the file itself or in the sub-folder.
    const qCResourceRef base("Main"_qs, "Deep\\Rocks\\Other.png"_qs);
    // The search starts in Deep\Rocks, where Stone.mat itself is missing, and then finds it one
    // level down in Materials.
    EXPECT_TRUE(FindFileNearResource(base, "Stone.mat"_qs, "Materials"_qs, out));
    EXPECT_EQ(out, qCResourceRef("Main"_qs, "Deep\\Rocks\\Materials\\Stone.mat"_qs));
    EXPECT_FALSE(FindFileNearResource(base, "Stone.png"_qs, "Materials"_qs, out)); // the archive folder is not tried

    EXPECT_EQ(FindEntryBySuffix("rocks\\stone.PNG"_qs), main->FindEntry("Rocks\\Stone.png"_qs));
    EXPECT_EQ(FindEntryByFullPath(m_sRoot + "MAIN\\rocks\\stone.png"_qs), main->FindEntry("Rocks\\Stone.png"_qs));
}

TEST_F(ResourceDatabaseTest, CacheModeReadsOnlyTheListAndNeedsIt)
{
    Write("Root/Main/A.txt");
    Write("Root/_Cooking/Main/B.txt.Texture.gen");
    {
        // No key and no switch: the cache is used, and without its list that is an error.
        CLogCapture log;
        // The settings object is never opened, so it holds no key and the default applies.
        qCIniFile none;
        EXPECT_FALSE(OpenResourceDatabase(none));
        EXPECT_TRUE(GetResourceDatabase().m_bUseCache);
        EXPECT_TRUE(log.Contains({"UsedRscList.ot", "-usenocache", "UseRscCache=0"}, qSLogLevel::Error));
        // A failed opening leaves no archives behind, although the mode has already been recorded.
        EXPECT_TRUE(GetResourceDatabase().m_lArchives.IsEmpty());
    }
    // The list has three lines per entry: archive, resource path, cooked path. Both line endings
    // are accepted. The third group repeats Textures\Rock.png and is ignored, so Main ends with
    // two entries, and the cooked path of the first group stands.
    Write("Root/UsedRscList.ot", "Main\r\nTextures\\Rock.png\r\nMain\\Textures\\Rock.png.[RSCTYPE].gen\r\n"
                                 "Fx\nSmoke.px\n@shaders\\Smoke.px.Shader.gen\n"
                                 "Main\nTextures\\Rock.png\nMain\\Twice.gen\n"
                                 "Main\nPlain.txt\nMain\\Plain.txt\n");
    Write("Root/_Cooking/Main/Textures/Rock.png");
    Write("Root/_Cooking/Main/Plain.txt");
    // The three ways to the cache: no settings, "UseRscCache=0" overruled by "-usecache", and a
    // value that is no number (the default stands).
    struct SCase
    {
        const char* m_pName;
        const char* m_pIni;
        bool m_bUseCacheSwitch;
    };
    for (const SCase& c : {SCase{"no settings", nullptr, false}, SCase{"-usecache", "[Debug]\nUseRscCache=0\n", true},
                           SCase{"not a number", "[Debug]\nUseRscCache=abc\n", false}})
    {
        SCOPED_TRACE(c.m_pName);
        qCIniFile ini;
        // Without settings text a null pointer is passed below, which is a valid way to open the
        // database and leaves the defaults in force.
        if (c.m_pIni)
        {
            Write("Root/EngineSettings.ini", c.m_pIni);
            ASSERT_TRUE(ini.Open(m_sRoot + "EngineSettings.ini"_qs));
        }
        // The optional keeps the switch alive past the if block until the database is open, and
        // drops it at the end of the round so that the next case starts without it.
        std::optional<ScopedArguments> args;
        if (c.m_bUseCacheSwitch)
            args.emplace(std::initializer_list<const char*>{"-usecache"});
        ASSERT_TRUE(OpenResourceDatabase(c.m_pIni ? &ini : nullptr));
        EXPECT_TRUE(GetResourceDatabase().m_bUseCache);
        EXPECT_EQ(ArchiveNames(), (std::vector<std::string>{"Fx", "Main"}));
        qCArchive* main = FindArchive("Main"_qs, true);
        EXPECT_EQ(main->GetEntryCount(), 2u);
        // A.txt lies in the source folder but is not in the list, which shows that the folders are
        // not scanned in this mode.
        EXPECT_EQ(main->FindEntry("A.txt"_qs), nullptr);
        const qSResourceDbEntry* rock = main->FindEntry("textures/rock.png"_qs);
        ASSERT_NE(rock, nullptr);
        // A listed entry is known by its cooked copy alone: its full path is empty, and so is a
        // reference's; files read as they are come from their copies beside the cooked ones.
        EXPECT_TRUE(rock->m_sFullPath.IsEmpty());
        EXPECT_FALSE(rock->FileExists());
        qCTString<> path;
        qCResourceRef("Main"_qs, "Textures\\Rock.png"_qs).GetFullPath(path);
        EXPECT_TRUE(path.IsEmpty());
        // The read path is the listed cooked path without its type and ".gen":
        // "Main\Textures\Rock.png.[RSCTYPE].gen" leads to "_Cooking\Main\Textures\Rock.png".
        rock->GetReadPath(path);
        EXPECT_EQ(path, m_sRoot + "_Cooking\\Main\\Textures\\Rock.png"_qs);
        EXPECT_TRUE(rock->ReadPathExists());
        qCResourceRef("Main"_qs, "Plain.txt"_qs).GetReadPath(path);
        EXPECT_EQ(path, m_sRoot + "_Cooking\\Main\\Plain.txt"_qs);
        EXPECT_TRUE(qCResourceRef("Main"_qs, "Plain.txt"_qs).ReadPathExists());
        EXPECT_FALSE(qCResourceRef("Main"_qs, "Plain.txt"_qs).FileExists());
        const qSResourceDbEntry* smoke = FindArchive("Fx"_qs, true)->FindEntry("Smoke.px"_qs);
        EXPECT_TRUE(smoke->m_sFullPath.IsEmpty());
        smoke->GetReadPath(path);
        // The folder comes from the listed cooked path, not from the archive name Fx. No such file
        // was written, so the path is known but does not exist.
        EXPECT_EQ(path, m_sRoot + "_Cooking\\@shaders\\Smoke.px"_qs);
        EXPECT_FALSE(smoke->ReadPathExists());
        qCTString<> cooked;
        rock->GetCookedPath(*qCArchive::s_pMetaClass, cooked);
        // The class passed in replaces "[RSCTYPE]" in the listed path, here giving ".Archive.gen".
        EXPECT_EQ(cooked, m_sRoot + "_Cooking\\Main\\Textures\\Rock.png.Archive.gen"_qs);
        qCArchive* fx = FindArchive("Fx"_qs, true);
        // The "@" is learnt from the cooked path "@shaders\...", and the source folder is then
        // formed from the archive's own name, giving "@Fx\".
        EXPECT_TRUE(fx->m_bAtFolder);
        EXPECT_EQ(fx->GetFolderPath(), m_sRoot + "@Fx\\"_qs);
        // The next round, and the opening after the loop, must not find archives left from this
        // one.
        CloseResourceDatabase();
        SetResourceRoots(m_sRoot);
    }

    // "-usenocache" wins over "-usecache" and over the settings.
    ScopedArguments args({"-usecache", "-usenocache"});
    EXPECT_TRUE(OpenResourceDatabase(nullptr));
    EXPECT_FALSE(GetResourceDatabase().m_bUseCache);
    // Folder mode finds both kinds: A.txt from the source folder and B.txt from its cooked copy,
    // as cooked entries are loaded by default.
    EXPECT_NE(FindEntryForReference("Main"_qs, "A.txt"_qs), nullptr);
    EXPECT_NE(FindEntryForReference("Main"_qs, "B.txt"_qs), nullptr);
}

TEST_F(ResourceDatabaseTest, SwitchesChooseCookedEntriesAndSourceFolders)
{
    Write("Root/Main/A.txt");
    Write("Root/_Cooking/Main/B.txt.Texture.gen");
    {
        // A.txt has just a source and B.txt just a cooked copy, so each lookup shows whether one
        // of the two kinds was loaded. This switch leaves out the cooked kind; the one in the next
        // block leaves out the sources.
        ScopedArguments args({"-usenocache", "-UseNoCookEntries"});
        ASSERT_TRUE(OpenResourceDatabase(nullptr));
        EXPECT_FALSE(GetResourceDatabase().m_bUseCookEntries);
        EXPECT_EQ(FindEntryForReference("Main"_qs, "B.txt"_qs), nullptr);
    }
    CloseResourceDatabase();
    SetResourceRoots(m_sRoot);
    {
        ScopedArguments args({"-usenocache", "-DoNotLoadNotCooked"});
        ASSERT_TRUE(OpenResourceDatabase(nullptr));
        EXPECT_FALSE(GetResourceDatabase().m_bLoadNotCooked);
        EXPECT_EQ(FindEntryForReference("Main"_qs, "A.txt"_qs), nullptr);
        EXPECT_NE(FindEntryForReference("Main"_qs, "B.txt"_qs), nullptr);
    }
    CloseResourceDatabase();
    // The settings file is still read from m_sRoot, so the opening fails because of the missing
    // root folder, not for lack of settings.
    SetResourceRoots(m_sRoot + "Missing\\"_qs);
    CLogCapture log;
    EXPECT_FALSE(OpenFolders());
    EXPECT_TRUE(log.Contains({"Missing", "not found"}, qSLogLevel::Error));
}

TEST_F(ResourceDatabaseTest, PathsNeverLeaveTheResourceFolders)
{
    Write("Root/Ui/A.png");
    ASSERT_TRUE(OpenFolders());
    struct Case
    {
        const char* m_pFolder;
        const char* m_pName;
        bool m_bSafe;
    };
    // What counts is a whole ".." part, so "..x" is an ordinary folder name. Both separators are
    // checked, and the folder is tested as well as the name. "Icons/../../Secret.txt" is refused
    // because it goes up twice after going down once.
    const Case cases[] = {
        {"Ui", "A.png", true},
        {"Ui", "Icons\\..x\\A.png", true},
        {"Ui", "..\\..\\Secret.txt", false},
        {"Ui", "Icons/../../Secret.txt", false},
        {"..", "Secret.txt", false},
        {"Unknown", "..\\Secret.txt", false},
        {"Ui", "\\etc\\passwd", false},
        {"Ui", "/etc/passwd", false},
        {"C:", "Windows\\A.txt", false},
        {"Ui", "C:\\A.txt", false},
        {"\\tmp", "A.txt", false},
        {">DEFARCHIVE", "A.txt", false}, // no folder: the name alone would be read from the working folder
    };
    for (const Case& c : cases)
    {
        CLogCapture log;
        qCTString<> path;
        qCResourceRef(qCTStringRef<>(c.m_pFolder), qCTStringRef<>(c.m_pName)).GetFullPath(path);
        EXPECT_EQ(path.IsEmpty(), !c.m_bSafe) << c.m_pFolder << " " << c.m_pName;
        // A refusal must be reported with the folder's name, and an accepted path must not raise
        // that warning.
        EXPECT_EQ(log.Contains({c.m_pFolder, "resource folders"}, qSLogLevel::Warn), !c.m_bSafe);
        if (c.m_bSafe)
        {
            EXPECT_TRUE(IsInsideResourceFolders(path)) << Str(path);
        }
    }
    // Both folders lie beside the root, but just CommonResources belongs to the resource folders.
    EXPECT_FALSE(IsInsideResourceFolders(EnginePath("Elsewhere/A.txt")));
    EXPECT_TRUE(IsInsideResourceFolders(EnginePath("CommonResources/A.txt")));
}

TEST_F(ResourceDatabaseTest, RootSearchTriesTheWorkingFolderAndKeepsTheLastCandidate)
{
    MakeFolder("Work/MyRoot");
    // The working folder belongs to the whole process, so it is put back right after the two
    // searches, before results are checked.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_sTemp + "/Work");
    // A relative name is found under the working folder, and the result is the full path.
    const qCTString<> found = FindResourceRootFolder("MyRoot\\"_qs);
    const qCTString<> absolute = FindResourceRootFolder(EnginePath("Work/MyRoot/") );
    std::filesystem::current_path(previous);
    EXPECT_EQ(found, EnginePath("Work/MyRoot/"));

    // An absolute name is appended to every base: none exists, the last candidate is kept.
    qCTString<> last;
    // This rebuilds the last candidate by hand: the executable's folder, four levels up, with the
    // absolute name appended and the whole normalised.
    AppendExecutableFolder(last);
    last.Append("..\\..\\..\\..\\"_qs);
    last.Append(EnginePath("Work/MyRoot/"));
    NormalisePath(last, true);
    EXPECT_EQ(absolute, last);

    // The common root sits beside the root.
    SetResourceRoots(EnginePath("Work/MyRoot/"));
    EXPECT_EQ(GetCommonRoot(), EnginePath("Work/CommonResources"));
}

TEST_F(ResourceDatabaseTest, CloseEmptiesEverything)
{
    Write("Root/Main/A.txt");
    ASSERT_TRUE(OpenFolders());
    // The default archive gets an entry so that closing has something to clear there.
    GetDefaultArchive()->AddEntry(qCTStringRef<>(), ">DEFRSC"_qs);
    EXPECT_EQ(FindArchive(">DEFARCHIVE"_qs, true), GetDefaultArchive());
    EXPECT_NE(FindEntryForReference(">DEFARCHIVE"_qs, ">DEFRSC"_qs), nullptr);
    CloseResourceDatabase();
    EXPECT_TRUE(GetResourceDatabase().m_lArchives.IsEmpty());
    // The default archive outlives closing and can still be used, but its entries are gone.
    EXPECT_EQ(GetDefaultArchive()->GetEntryCount(), 0u);
    EXPECT_FALSE(HasResourceRoot());
    EXPECT_TRUE(GetCommonRoot().IsEmpty());
    EXPECT_TRUE(GetEmptyResourceDbEntry().GetRelativePath().IsEmpty());
    // The shared empty entry also remains available and belongs to no archive.
    EXPECT_EQ(GetEmptyResourceDbEntry().m_pArchive, nullptr);
}
} // namespace
