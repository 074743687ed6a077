/*
 * Writes small archive trees to a test folder, builds the resource database from them and checks
 * which level files the level database lists and how they are looked up. The list is not made when
 * the object is constructed but on the first GetEntries call, and an explicit Build replaces it.
 * The folder tree and the resource database therefore have to be in place before the entries are
 * first asked for.
 */
#include "game_framework/LevelDatabase.h"

#include "kernel/system/LogTestSupport.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/SerializableText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class LevelDatabaseTest : public ResourceFolderTest
{
protected:
    static std::vector<std::string> Names(qCGameLevelDatabase& database)
    {
        std::vector<std::string> names;
        for (const qCResourceUniqueId& entry : database.GetEntries())
            names.push_back(std::string(entry.m_oRef.m_sFolder.CStr()) + "|" + entry.m_oRef.m_sName.CStr());
        return names;
    }
};
} // namespace

TEST_F(LevelDatabaseTest, ListsLevelFilesOfListedArchives)
{
    Write("Root/Levels/Archive.ini", "[Updates]\nLoadOnDemand=0\n");
    Write("Root/Levels/Game/Hub.level.ot");
    Write("Root/Levels/Game/Hub.level.ot.bak"); // a backup copy is not a level
    Write("Root/Levels/Game/Notes.ot");
    Write("Root/Extra/Hub.level.ot");           // on demand: scanned by the build
    Write("Root/_Hidden/Secret.level.ot");      // "_" archives are not listed
    Write("Root/Upper/Case.LEVEL.OT");          // the suffix is case-sensitive
    ASSERT_TRUE(BuildDatabaseFromFolders());

    qCGameLevelDatabase database;
    EXPECT_FALSE(database.IsBuilt());
    // Reading the entries is what triggers the build, hence the IsBuilt checks on both sides.
    // Sorting follows because the test does not depend on the list order.
    std::vector<std::string> names = Names(database);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Extra|Hub.level.ot", "Levels|Game\\Hub.level.ot"}));
    EXPECT_TRUE(database.IsBuilt());

    // Same file name in two archives: told apart by folder; ids are not compared.
    qCResourceUniqueId key;
    key.m_oRef.Set("Extra"_qs, "Hub.level.ot"_qs);
    const qCResourceUniqueId* extra = database.FindByUniqueId(key);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->m_oRef.m_sFolder, "Extra"_qs);
    EXPECT_EQ(extra->m_oId.m_u32Val1, 1u);
    EXPECT_EQ(extra->m_oId.m_u32Val2, 0u);
    key.m_oRef.Set("extra"_qs, "Hub.level.ot"_qs);
    EXPECT_EQ(database.FindByUniqueId(key), nullptr);

    // Back to the archive's file entry and from it.
    const qSResourceDbEntry* entry = qCGameLevelDatabase::GetFileEntry(*extra);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetRelativePath(), "Hub.level.ot"_qs);
    // Pointer equality shows that both lookups return the same element of the list, not copies.
    EXPECT_EQ(database.FindByFileEntry(entry), extra);
    EXPECT_EQ(database.FindByFileEntry(nullptr), nullptr);

    // Paths below the root.
    const qCResourceUniqueId* hub = database.FindByPath(EnginePath("Root/Levels/Game/Hub.level.ot"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->m_oRef.m_sFolder, "Levels"_qs);
    EXPECT_EQ(database.FindByPath(EnginePath("Root/Levels/Game/Notes.ot")), nullptr);
}

TEST_F(LevelDatabaseTest, UnusablePathBuildsNothingAndStoringFails)
{
    Write("Root/Levels/A.level.ot");
    ASSERT_TRUE(BuildDatabaseFromFolders());
    qCGameLevelDatabase database;
    // These lookups must come before GetEntries, since afterwards IsBuilt would be true whatever
    // they did.
    EXPECT_EQ(database.FindByPath(""_qs), nullptr);
    EXPECT_EQ(database.FindByPath("NoSeparator"_qs), nullptr);
    EXPECT_FALSE(database.IsBuilt());

    CLogCapture log;
    qCTString<qChar> text;
    EXPECT_FALSE(SaveObjectToTextString(&database, text));
    EXPECT_TRUE(log.Contains("never stored", qSLogLevel::Error)) << log.Text();

    // A later build replaces the list.
    EXPECT_EQ(database.GetEntries().GetCount(), 1u);
    Write("Root/Levels/B.level.ot");
    // The resource database is closed and built anew so that it sees B; roots and the load flag
    // are set again before that. Build is then called explicitly, as the list already exists. A
    // count of 2 rather than 3 shows that the old entry for A was not kept alongside the new ones.
    CloseResourceDatabase();
    SetResourceRoots(m_sRoot);
    GetResourceDatabase().m_bLoadNotCooked = true;
    ASSERT_TRUE(BuildDatabaseFromFolders());
    database.Build();
    EXPECT_EQ(database.GetEntries().GetCount(), 2u);
}
