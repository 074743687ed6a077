// The merged-mesh cook: collection rules, clusters by material within radius and budget, the
// cluster files and the replacement objects, the settings from the cook and the hook.
#include "world/MergeMeshCookConfigGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/DummyGo.h"
#include "game_objects/MultiGameObject.h"
#include "resources/GameStream.h"
#include "resources/ResourceDatabase.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaMethod.h"
#include "render/MeshBuffer.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "world/OlderVersionTestSupport.h"
#include "world/StaticColMeshGo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace
{
// Fixture with a level that holds the cook configuration and whatever meshes a test adds. The
// level owns all of them, so the pointers kept here and in the tests last only as long as the
// level, the merge or the hook leaves the objects alone.
class MergeMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        RegisterLibraries();
        // A failure here skips the test body but still runs TearDown, which therefore does not
        // touch m_pConfig, null at that point.
        ASSERT_TRUE(OpenSampleResourceDatabase());
        m_pConfig = new qCMergeMeshCookConfigGo;
        m_pConfig->SetName("Merge"_qs);
        // Wide limits, so that by default only the radius separates meshes. Tests about the budget
        // lower these values themselves.
        m_pConfig->m_uMaxGameObjectVertex = 100000;
        m_pConfig->m_uMaxVertexCluster = 100000;
        m_pConfig->m_fRadiusMaxCluster = 10.0f;
        m_oLevel.AddGameObject(m_pConfig);
        // The trailing slash lets tests append file names directly. The folder is cleared but not
        // created: a merge has to make it, and tests that put files there first create it.
        m_sFolder = std::string(::testing::TempDir()) + "/merge_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(m_sFolder);
    }
    void TearDown() override
    {
        // The objects go while the resource database that their geometry references name is still
        // open.
        m_oLevel.Clear();
        std::filesystem::remove_all(m_sFolder);
        CloseResourceDatabase();
    }

    // Builds an active mesh at the given position and hands it to the level. The template
    // parameter lets a test put in a collision mesh, which the merge treats differently. Do not
    // use the returned pointer after a merge: the object may have been deleted, so look it up by
    // name.
    template <class T = qCStaticMeshGO>
    T* AddMesh(const char* name, const char* file, const qCVec3& position)
    {
        auto* mesh = new T;
        mesh->SetName(qCTStringRef<qChar>(name));
        mesh->GetGeometry().m_oGeometry.Set("Meshes"_qs, qCTStringRef<qChar>(file));
        mesh->SetPosition(position);
        mesh->SetActive(true);
        m_oLevel.AddGameObject(mesh);
        return mesh;
    }
    // Counts only clusters that have members. Clustering leaves emptied clusters in the array, so
    // its size can be larger than the number of clusters that matter.
    u32 ValidClusters(u32 group) const
    {
        u32 n = 0;
        for (const auto& cluster : m_pConfig->GetGroups()[group].m_vClusters)
            n += cluster.m_vpMembers.IsEmpty() ? 0 : 1;
        return n;
    }
    // Compares the meta class itself, so an object of a derived class is not counted. The merge
    // tests rely on this to count plain static meshes apart from collision meshes.
    u32 CountClass(const qIMetaClass* meta) const
    {
        u32 n = 0;
        for (const qCGameObject* object : m_oLevel.GetGameObjects())
            n += object->GetMetaClass() == meta ? 1 : 0;
        return n;
    }

    qCGameLevel m_oLevel;
    // Owned by m_oLevel once added; it dangles after the level merge hook has run.
    qCMergeMeshCookConfigGo* m_pConfig = nullptr;
    std::string m_sFolder;
};

TEST_F(MergeMeshTest, CollectionRulesAndLimits)
{
    // Four cubes cover the rule: with the merge flag left at its default, activity decides; state
    // 0 takes a mesh in even when inactive, and state 1 leaves it out even when active. The two
    // that qualify stand at x 0 and 2, well within the radius of 10, hence one cluster.
    auto* active = AddMesh("Active", "Cube.ogeo", qCVec3(0, 0, 0));
    auto* inactive = AddMesh("Inactive", "Cube.ogeo", qCVec3(1, 0, 0));
    inactive->SetActive(false);
    auto* forced = AddMesh("Forced", "Cube.ogeo", qCVec3(2, 0, 0));
    forced->SetActive(false);
    forced->m_bIgnoredByMerge.m_uState = 0;
    auto* ignored = AddMesh("Ignored", "Cube.ogeo", qCVec3(3, 0, 0));
    ignored->m_bIgnoredByMerge.m_uState = 1;
    (void)active;
    m_pConfig->GenerateClusters();
    ASSERT_EQ(m_pConfig->GetGroups().size(), 1u);
    EXPECT_EQ(m_pConfig->GetGroups()[0].m_vMembers.size(), 2u) << "the active one and the forced one";
    EXPECT_EQ(ValidClusters(0), 1u);
    EXPECT_EQ(m_pConfig->UI_GetNumValidCluster(), 1u);
    EXPECT_NE(m_pConfig->Ui_GetMatName(), "<None>"_qs);

    // Both limits 0 (the defaults): nothing takes part.
    m_pConfig->m_uMaxGameObjectVertex = 0;
    // Generating again starts from scratch, so the group found above must be gone and not merely
    // left unextended.
    m_pConfig->GenerateClusters();
    EXPECT_TRUE(m_pConfig->GetGroups().empty());
    EXPECT_EQ(m_pConfig->Ui_GetMatName(), "<None>"_qs);
}

TEST_F(MergeMeshTest, ClustersByRadiusAndBudget)
{
    // The near cubes stand at x 0, 2 and 4, so their mean is 2 and each is within the radius of
    // 10. The one at 100 is out of reach and has to open a second cluster.
    for (u32 i = 0; i < 3; ++i)
        AddMesh(("Near" + std::to_string(i)).c_str(), "Cube.ogeo", qCVec3(f32(2 * i), 0, 0));
    AddMesh("Far", "Cube.ogeo", qCVec3(100, 0, 0));
    m_pConfig->GenerateClusters();
    ASSERT_EQ(m_pConfig->GetGroups().size(), 1u);
    EXPECT_EQ(ValidClusters(0), 2u) << "the near three, and the far one alone";
    const auto& near = m_pConfig->GetGroups()[0].m_vClusters[0];
    EXPECT_EQ(near.m_vpMembers.GetCount(), 3u);
    EXPECT_NEAR(near.m_v3Centre.m_fX, 2.0f, 0.6f);

    // A budget that one cube alone reaches: every cube gets clusters of its own.
    const u32 cube = m_pConfig->GetGroups()[0].m_vMembers[0].m_uVertexCount;
    // A cluster accepts a mesh only while the new total stays below the budget. With the budget
    // equal to one cube, 0 + cube is not below cube, so even an empty cluster refuses it.
    m_pConfig->m_uMaxVertexCluster = cube;
    m_pConfig->m_iMaxKMeanIteration = 3;
    m_pConfig->GenerateClusters();
    EXPECT_EQ(ValidClusters(0), 4u);
    EXPECT_GT(m_pConfig->GetGroups()[0].m_vClusters.size(), 4u) << "each pass left the old ones empty";
    // Two cubes make 2 * cube, just below 2 * cube + 1, and a third would go over. The three near
    // cubes therefore split into two and one, and with the far one that makes 3 clusters.
    m_pConfig->m_uMaxVertexCluster = 2 * cube + 1;
    m_pConfig->GenerateClusters();
    EXPECT_EQ(ValidClusters(0), 3u) << "two near cubes per cluster at most";
}

TEST_F(MergeMeshTest, MergeWritesClusterFilesAndReplacesMembers)
{
    // A and B are 2 apart and share cluster 0, while Far gets cluster 1. The file names carry the
    // group index and then the cluster index: Mesh_0_0 and Mesh_0_1.
    AddMesh("A", "Cube.ogeo", qCVec3(0, 0, 0));
    AddMesh<qCStaticColMeshGO>("B", "Cube.ogeo", qCVec3(2, 0, 0));
    AddMesh("Far", "Cube.ogeo", qCVec3(100, 0, 0));
    m_pConfig->GenerateClusters();
    ASSERT_TRUE(m_pConfig->Merge(FromPosixPath(m_sFolder.c_str())));
    EXPECT_TRUE(std::filesystem::exists(m_sFolder + "Mesh_0_0.ogeo"));
    EXPECT_TRUE(std::filesystem::exists(m_sFolder + "Mesh_0_1.ogeo"));
    EXPECT_EQ(m_oLevel.FindGo("A"_qs), nullptr) << "deleted";
    auto* kept = dynamic_cast<qCStaticColMeshGO*>(m_oLevel.FindGo("B"_qs));
    ASSERT_NE(kept, nullptr) << "a collision mesh stays";
    EXPECT_TRUE(kept->GetGeometry().m_oGeometry.IsEmpty());
    // A and Far are gone and B has another class, so the two plain static meshes left can only be
    // the replacements.
    EXPECT_EQ(CountClass(qCStaticMeshGO::GetStaticMetaClass()), 2u) << "one replacement per cluster";
    for (const qCGameObject* object : m_oLevel.GetGameObjects())
        if (object->GetMetaClass() == qCStaticMeshGO::GetStaticMetaClass())
        {
            EXPECT_EQ(object->GetName(), ""_qs) << "a replacement is not named";
        }
    EXPECT_TRUE(m_pConfig->GetGroups().empty()) << "the clusters are used up";
    // Each file's geometry, released once written, is not kept by its library.
    EXPECT_TRUE(GetGeometryLibrary().GetUnusedList().IsEmpty());

    // The merged file reads back with both members' triangles, in world space.
    qCGeometry merged;
    ASSERT_TRUE(LoadObjectFromFile(&merged, FromPosixPath((m_sFolder + "Mesh_0_0.ogeo").c_str()), true));
    ASSERT_EQ(merged.GetMeshCount(), 1u);
    // The cubes are one unit wide and centred on x 0 and x 2, so the merged box runs from 0 - 0.5
    // to 2 + 0.5. Vertices left in local space would give -0.5 to 0.5 instead.
    EXPECT_NEAR(merged.m_oBounds.m_v3Min.m_fX, -0.5f, 1e-4f);
    EXPECT_NEAR(merged.m_oBounds.m_v3Max.m_fX, 2.5f, 1e-4f);
}

// Sub-level files of the test's own, listed in the sample's level archive with their cooked copies
// beside them, so that prefab holders load them as the game does.
class MergeSubLevelTest : public MergeMeshTest
{
protected:
    // WriteSubLevel registers its archive entry under the same MergeTest path. The two must stay
    // equal, or a holder's reference would not lead to the file written for it.
    static qCResourceRef SubLevel(const char* name)
    {
        return qCResourceRef("Levels"_qs, qCTStringRef<>(("MergeTest\\" + std::string(name)).c_str()));
    }
    // Returns an object that no level owns yet; the caller passes it to m_oLevel or to
    // WriteSubLevel. Its position is the offset applied to everything in the sub-level.
    static qCMultiGameObject* Holder(const char* name, const char* level, const qCVec3& position)
    {
        auto* holder = new qCMultiGameObject;
        holder->SetName(qCTStringRef<qChar>(name));
        holder->SetLevelReference(SubLevel(level));
        holder->SetPosition(position);
        return holder;
    }
    static qCStaticMeshGO* Cube(const char* name, const qCVec3& position)
    {
        auto* mesh = new qCStaticMeshGO;
        mesh->SetName(qCTStringRef<qChar>(name));
        mesh->GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
        mesh->SetPosition(position);
        return mesh;
    }
    // An object without a mesh: the merge has nothing to take from it, so it shows whether the
    // rest of a sub-level is carried over.
    static qCDummyGo* Marker(const char* name, const qCVec3& position)
    {
        auto* dummy = new qCDummyGo;
        dummy->SetName(qCTStringRef<qChar>(name));
        dummy->SetPosition(position);
        return dummy;
    }
    // The level file (its level deletes the objects) and the game stream the cook makes of it.
    void WriteSubLevel(const char* name, const std::vector<qCGameObject*>& objects)
    {
        std::filesystem::create_directories(m_sFolder);
        const std::string text = m_sFolder + name;
        {
            // The level lives only in this block, so its objects are destroyed before the text is
            // read back. The cooked stream thus comes from the file alone, and callers must not
            // use the pointers they passed in.
            qCGameLevel level;
            for (qCGameObject* object : objects)
                level.AddGameObject(object);
            qCGameLevelIdentifier identifier;
            identifier.m_oIdentifier.m_oRef = SubLevel(name);
            identifier.m_oIdentifier.m_oId.m_u32Val1 = 1;
            qCGameLevelLinks links;
            // An ASSERT in this helper only leaves the helper; the calling test goes on without
            // the sub-level being listed.
            ASSERT_TRUE(WriteLevelTextFile(&level, FromPosixPath(text.c_str()).CStr(), false, &identifier, &links));
        }
        qIGameStreamLevelReader* reader = GetGameStreamLevelReader();
        ASSERT_NE(reader, nullptr);
        qSGameStreamLevel parts;
        reader->CreateLevel(parts);
        qCGameStream stream;
        // The binary is written only if the text was read. Both results are kept in variables so
        // that DestroyLevel frees the parts before the assertion can leave the function.
        const bool read = reader->ReadLevelText(parts, FromPosixPath(text.c_str()));
        const bool written = read && reader->WriteLevelBinary(parts, stream.m_oBuffer);
        reader->DestroyLevel(parts);
        ASSERT_TRUE(written);
        stream.m_sSourcePath = FromPosixPath(text.c_str());
        const qCTString<> cooked = FromPosixPath((text + ".GameStream.gen").c_str());
        ASSERT_TRUE(SaveObjectToFile(&stream, cooked, true));
        qCArchive* archive = FindArchive("Levels"_qs, false);
        ASSERT_NE(archive, nullptr);
        // The entry ties the name used by holders to the text file, and its cooked path to the
        // stream saved beside it.
        qSResourceDbEntry* entry =
            archive->AddEntry(FromPosixPath(text.c_str()), qCTStringRef<>(("MergeTest\\" + std::string(name)).c_str()));
        ASSERT_NE(entry, nullptr);
        entry->m_sCookedPath = cooked;
    }
    // Uses EXPECT because ASSERT needs a function returning void. If the load fails, the bounds of
    // an unfilled geometry are returned and the caller's comparisons run on them.
    static qCBox3 MergedBounds(const std::string& path)
    {
        qCGeometry merged;
        EXPECT_TRUE(LoadObjectFromFile(&merged, FromPosixPath(path.c_str()), true)) << path;
        return merged.m_oBounds;
    }
};

// A prefab holder and the holder inside its level are loaded for the merge (out of the scene);
// their meshes cluster with the level's own by where the prefabs put them, the merge replaces
// them all, the other objects of both sub-levels end up in the level and the holders go.
TEST_F(MergeSubLevelTest, SubLevelMeshesClusterWithTheLevelsAndTheSubLevelsAreFlattened)
{
    // Placed through the holders, OuterCube stands at (4, 0, 0) and InnerCube at (4, 0, 0) + (0,
    // 0, 50) = (4, 0, 50). A, at the origin, is 4 away from the first and joins it; the second is
    // 50 further on, beyond the radius of 10, and stays alone.
    WriteSubLevel("Inner.level.ot", {Cube("InnerCube", qCVec3(0, 0, 0)), Marker("InnerMarker", qCVec3(0, 2, 0))});
    WriteSubLevel("Outer.level.ot", {Cube("OuterCube", qCVec3(0, 0, 0)), Marker("OuterMarker", qCVec3(0, 1, 0)),
                                     Holder("Inner", "Inner.level.ot", qCVec3(0, 0, 50))});
    AddMesh("A", "Cube.ogeo", qCVec3(0, 0, 0));
    qCMultiGameObject* outer = Holder("Outer", "Outer.level.ot", qCVec3(4, 0, 0));
    m_oLevel.AddGameObject(outer);
    // Refers to the same level file as the nested holder, which shows that the flag works per
    // holder and not per file.
    auto* ignored = Holder("Ignored", "Inner.level.ot", qCVec3(-30, 0, 0));
    ignored->m_bIgnoreMerge = true;
    m_oLevel.AddGameObject(ignored);

    // This step also loads the sub-levels, nested ones included, because their meshes must be
    // known before they can be clustered.
    m_pConfig->GenerateClusters();
    const auto& holders = m_pConfig->GetSubLevelHolders();
    ASSERT_EQ(holders.GetCount(), 2u) << "the outer prefab, then the one inside it";
    EXPECT_EQ(holders[0], outer);
    EXPECT_STREQ(holders[1]->GetName().GetData(), "Inner");
    for (qCMultiGameObject* holder : holders)
    {
        EXPECT_TRUE(holder->IsLoaded());
        EXPECT_FALSE(holder->GetAddOnLoad()) << "kept out of the scene";
    }
    EXPECT_FALSE(ignored->IsLoaded());
    ASSERT_EQ(m_pConfig->GetGroups().size(), 1u);
    EXPECT_EQ(m_pConfig->GetGroups()[0].m_vMembers.size(), 3u);
    ASSERT_EQ(ValidClusters(0), 2u) << "the level's cube with the outer one, the inner one alone";

    // Runs between clustering and merging: the sub-levels have to be loaded before their objects
    // can move, and the merge then finds the members in the level. The holders reference above
    // empties with the merge, so nothing reads its elements after this.
    m_pConfig->MoveSubLevelObjects();
    ASSERT_TRUE(m_pConfig->Merge(FromPosixPath(m_sFolder.c_str())));
    // A reaches down to 0 - 0.5 and OuterCube up to 4 + 0.5 on X.
    const qCBox3 near = MergedBounds(m_sFolder + "Mesh_0_0.ogeo");
    EXPECT_NEAR(near.m_v3Min.m_fX, -0.5f, 1e-4f);
    EXPECT_NEAR(near.m_v3Max.m_fX, 4.5f, 1e-4f) << "the outer cube where its prefab put it";
    const qCBox3 far = MergedBounds(m_sFolder + "Mesh_0_1.ogeo");
    // InnerCube is centred on z 50 and x 4, giving 50 - 0.5 and 4 + 0.5. An offset lost from
    // either holder would show in one of the two values.
    EXPECT_NEAR(far.m_v3Min.m_fZ, 49.5f, 1e-4f);
    EXPECT_NEAR(far.m_v3Max.m_fX, 4.5f, 1e-4f) << "the inner cube through both prefabs";

    for (const char* gone : {"A", "OuterCube", "InnerCube", "Outer", "Inner"})
        EXPECT_EQ(m_oLevel.FindGo(qCTStringRef<qChar>(gone)), nullptr) << gone;
    const qCGameObject* outerMarker = m_oLevel.FindGo("OuterMarker"_qs);
    const qCGameObject* innerMarker = m_oLevel.FindGo("InnerMarker"_qs);
    ASSERT_NE(outerMarker, nullptr) << "moved into the level";
    ASSERT_NE(innerMarker, nullptr);
    // Each marker adds the offsets of its holders: (4, 0, 0) + (0, 1, 0) for the outer one, (4, 0,
    // 0) + (0, 0, 50) + (0, 2, 0) for the inner one.
    EXPECT_EQ(outerMarker->GetPosition(), qCVec3(4, 1, 0));
    EXPECT_EQ(innerMarker->GetPosition(), qCVec3(4, 2, 50));
    EXPECT_EQ(CountClass(qCStaticMeshGO::GetStaticMetaClass()), 2u) << "one replacement per cluster";
    EXPECT_EQ(m_oLevel.FindGo("Ignored"_qs), ignored) << "a prefab left out of the merge stays";
    EXPECT_TRUE(m_pConfig->GetSubLevelHolders().IsEmpty());
}

// The sub-levels are flattened before the merge: a folder that cannot be made leaves their objects
// in the level, the sub-levels loaded and the clusters for another try.
TEST_F(MergeSubLevelTest, AMergeThatStopsEarlyKeepsTheFlattenedObjects)
{
    WriteSubLevel("Flat.level.ot", {Cube("FlatCube", qCVec3(0, 0, 0)), Marker("FlatMarker", qCVec3(0, 1, 0))});
    qCMultiGameObject* holder = Holder("Flat", "Flat.level.ot", qCVec3(4, 0, 0));
    m_oLevel.AddGameObject(holder);
    AddMesh("A", "Cube.ogeo", qCVec3(0, 0, 0));
    // A file where the export folder's parent would be.
    const std::string blocked = m_sFolder + "blocked";
    // The temporary stream is closed at the end of the statement, so the file is there before the
    // merge. WriteSubLevel has already made the folder it needs. No directory can be made below a
    // regular file, which holds for root as well, unlike a folder without write permission.
    std::ofstream(blocked) << "x";
    const std::string root = ToPosixPath(qCFilePath(GetResourceRoot()));
    // DirectMerge takes no folder argument and exports to the configured name below the resource
    // root, so the blocked path has to be given relative to that root.
    const std::string relative = std::filesystem::relative(blocked, root).string() + "/Out";
    m_pConfig->m_sDirectoryName = qCTStringRef<qChar>(relative.c_str());

    CLogCapture log;
    // One call does the clustering, the flattening and the merge; the folder fails only in the
    // last step, after the objects have moved.
    EXPECT_FALSE(m_pConfig->DirectMerge());
    EXPECT_TRUE(log.Contains({"Merge"}, qSLogLevel::Error)) << log.Text();
    EXPECT_NE(m_oLevel.FindGo("FlatMarker"_qs), nullptr) << "moved into the level";
    EXPECT_NE(m_oLevel.FindGo("FlatCube"_qs), nullptr);
    EXPECT_NE(m_oLevel.FindGo("A"_qs), nullptr) << "nothing removed";
    EXPECT_EQ(m_oLevel.FindGo("Flat"_qs), nullptr) << "the holder left the level";
    // The holder is out of the level, yet it must still be alive, as this goes through the
    // pointer. Its sub-level stays loaded because the remaining clusters refer to meshes that came
    // from it.
    EXPECT_TRUE(holder->IsLoaded());
    EXPECT_EQ(m_pConfig->GetGroups().size(), 1u);
}

TEST_F(MergeMeshTest, AFileThatCannotBeWrittenChangesNothing)
{
    AddMesh("A", "Cube.ogeo", qCVec3(0, 0, 0));
    m_pConfig->GenerateClusters();
    // A folder that exists but cannot take files.
    std::filesystem::create_directories(m_sFolder);
    std::filesystem::permissions(m_sFolder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CLogCapture log;
    // The result is kept and checked later so that the permissions are restored first. A check
    // that left the test before that would leave a folder that TearDown cannot empty.
    const bool merged = m_pConfig->Merge(FromPosixPath(m_sFolder.c_str()));
    std::filesystem::permissions(m_sFolder, std::filesystem::perms::owner_all);
    // Root ignores the missing write permission, so the failure under test would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    EXPECT_FALSE(merged);
    EXPECT_NE(m_oLevel.FindGo("A"_qs), nullptr);
    // The one mesh is A itself; no replacement was added for a file that was not written.
    EXPECT_EQ(CountClass(qCStaticMeshGO::GetStaticMetaClass()), 1u);
    EXPECT_TRUE(log.Contains({"Merge", "Mesh_0_0.ogeo"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(MergeMeshTest, FoldersSettingsAndTheHook)
{
    m_pConfig->m_sDirectoryName.Clear();
    // An empty name falls back to a default folder below the resource root.
    EXPECT_EQ(m_pConfig->GetExportFolder(), GetResourceRoot() + "Mesh\\Merged\\Default\\"_qs);
    m_pConfig->m_sDirectoryName = "A/B"_qs;
    const qCTString<> slashed = m_pConfig->GetExportFolder();
    m_pConfig->m_sDirectoryName = "A\\B"_qs;
    EXPECT_EQ(slashed, m_pConfig->GetExportFolder());

    const std::string iniPath = m_sFolder + "cook.ini";
    std::filesystem::create_directories(m_sFolder);
    std::ofstream(iniPath) << "[MergeMesh]\r\nMaxVertexCluster=0\r\nMaxGameObjectVertex=321\r\n";
    qSLevelCookContext context;
    context.m_sSourcePath = "C:\\Root\\Levels\\Game\\Town.level.ot"_qs;
    context.m_vRootFolders.Append("D:\\Elsewhere\\"_qs);
    context.m_vRootFolders.Append("C:\\Root\\"_qs);
    qCIniFile ini;
    ASSERT_TRUE(ini.Open(FromPosixPath(iniPath.c_str())));
    context.m_vIniFiles.Append(ini);
    qCMergeMeshCookConfigGo config;
    // Zero counts as not set, so the file's value is taken for this limit, and it happens to be 0
    // too. The other limit starts at its default of 0 and picks up 321.
    config.m_uMaxVertexCluster = 0;
    config.ConfigureFromContext(&context);
    EXPECT_EQ(config.m_uMaxVertexCluster, 0u) << "0 in the file keeps 0";
    EXPECT_EQ(config.m_uMaxGameObjectVertex, 321u);
    EXPECT_EQ(config.m_sDirectoryName, "MergedMesh\\Levels\\Game\\Town"_qs);
    qCMergeMeshCookConfigGo set;
    set.m_uMaxGameObjectVertex = 5;
    set.m_sDirectoryName = "Mine"_qs;
    // Without roots nothing can be cut from the source path, so the rootless configuration below
    // keeps the whole path, drive included. The set one has a name of its own and does not depend
    // on the roots.
    context.m_vRootFolders.Clear();
    set.ConfigureFromContext(&context);
    EXPECT_EQ(set.m_uMaxGameObjectVertex, 5u) << "the object's own value wins";
    EXPECT_EQ(set.m_sDirectoryName, "Mine"_qs);
    qCMergeMeshCookConfigGo rootless;
    rootless.ConfigureFromContext(&context);
    EXPECT_EQ(rootless.m_sDirectoryName, "MergedMesh\\C:\\Root\\Levels\\Game\\Town"_qs);

    // The hook takes the configuration out of the level and deletes it; its folder goes below a
    // root of the test's own.
    ASSERT_NE(LevelMergeCallback, nullptr);
    SetResourceRoots(FromPosixPath(m_sFolder.c_str()));
    // The level holds no mesh here, so the folder is made even when there is nothing to merge.
    // m_pConfig must not be used after this call.
    LevelMergeCallback(m_oLevel, context);
    EXPECT_TRUE(std::filesystem::exists(m_sFolder + "A/B")) << "the object's own folder";
    EXPECT_EQ(m_oLevel.FindGoOfClass(qCMergeMeshCookConfigGo::kTypeId), nullptr);
}

TEST_F(MergeMeshTest, ShownGroupAndStoredVersions)
{
    m_pConfig->Ui_NextMat();
    EXPECT_EQ(m_pConfig->m_uDrawClusterMat, 0u) << "no groups: nothing";
    for (u16 minor = 0; minor <= qCMergeMeshCookConfigGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCMergeMeshCookConfigGo source;
        source.m_sDirectoryName = "Out"_qs;
        // These values differ from the defaults 2.0 and 0, so a field missing from an older
        // version shows up as its default after reading.
        source.m_fMinKMeanMovement = 0.5f;
        source.m_uMaxGameObjectVertex = 77;
        std::string text;
        {
            // The older version applies only inside this block; the text is then read with the
            // class at its current version. For minor 1, for example, the folder name comes back,
            // but the movement reads 2.0 and the vertex limit 0.
            const COlderClassVersion older(qCMergeMeshCookConfigGo::GetStaticMetaClass(), minor);
            text = SaveAsText(source);
        }
        qCMergeMeshCookConfigGo read;
        ASSERT_TRUE(LoadFromText(read, text));
        EXPECT_EQ(read.m_sDirectoryName.IsEmpty(), minor < 1);
        EXPECT_EQ(read.m_fMinKMeanMovement, minor >= 2 ? 0.5f : 2.0f);
        EXPECT_EQ(read.m_uMaxGameObjectVertex, minor >= 3 ? 77u : 0u);
    }
}
// The editor shows the steps as buttons and the settings under their headings.
TEST_F(MergeMeshTest, EditorHeadingsAndButtons)
{
    struct SRow
    {
        EMetaMemberList m_eList;
        const char* m_pName;
        const char* m_pGroup;
        const char* m_pLabel; // null: no label of its own checked
    };
    const SRow rows[] = {
        {EMetaMemberList::Methods, "UI_GenerateCluster", "", "Preview Cluster"},
        {EMetaMemberList::Methods, "UI_MergeFromGeneratedCluster", "", nullptr},
        {EMetaMemberList::Methods, "UI_DirectMerge", "", nullptr},
        {EMetaMemberList::Attributes, "m_sDirectoryName", "Export", nullptr},
        {EMetaMemberList::Attributes, "m_uMaxGameObjectVertex", "GOs Option", nullptr},
        {EMetaMemberList::Attributes, "m_uMaxVertexCluster", "Cluster", nullptr},
        {EMetaMemberList::Attributes, "m_iMaxKMeanIteration", "Cluster", nullptr},
        {EMetaMemberList::Methods, "Ui_PrevMat", "Debug", "<"},
        {EMetaMemberList::Methods, "Ui_NextMat", "Debug", ">"},
        {EMetaMemberList::Attributes, "m_uDrawClusterMat", "Debug", nullptr},
        {EMetaMemberList::Properties, "UI_GetNumValidCluster", "Debug", nullptr},
        {EMetaMemberList::Attributes, "m_bDrawClusterNum", "Debug", nullptr},
    };
    const qIMetaClass* meta = qCMergeMeshCookConfigGo::GetStaticMetaClass();
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.m_pName);
        const qIMetaMember* member = meta->FindMemberByName(row.m_eList, qCTStringRef<qChar>(row.m_pName), false);
        // The member is dereferenced below, so a missing one ends the test, with the trace naming
        // the row.
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(std::string(member->GetGroup().CStr()), row.m_pGroup);
        if (row.m_eList == EMetaMemberList::Methods)
        {
            EXPECT_TRUE(member->HasFlags(kMetaMethodFlag_ToolAction));
        }
        if (row.m_pLabel)
        {
            EXPECT_EQ(std::string(member->GetLabel().CStr()), row.m_pLabel);
        }
    }
}
// The shown group's members are tied to their cluster's centre in that cluster's colour.
TEST_F(MergeMeshTest, DebugDrawTiesMembersToTheirClusters)
{
    // Records each line instead of drawing it. The list grows over several DebugDraw calls, so a
    // test has to clear it between checks.
    struct CLines : qCImRenderer
    {
        struct SLine
        {
            qCVec3 m_v3From, m_v3To;
            qCColor m_oColour;
        };
        void DrawLine(const qCVec3& from, const qCVec3& to, const qSImDrawParams& params) override
        {
            m_vLines.push_back({from, to, params.m_oColor});
        }
        std::vector<SLine> m_vLines;
    };
    for (u32 i = 0; i < 3; ++i)
        AddMesh(("Near" + std::to_string(i)).c_str(), "Cube.ogeo", qCVec3(f32(2 * i), 0, 0));
    AddMesh("Far", "Cube.ogeo", qCVec3(100, 0, 0));
    CLines lines;
    qSGoDebugDrawParams params;
    m_pConfig->DebugDraw(&lines, params);
    EXPECT_TRUE(lines.m_vLines.empty()) << "no groups yet";

    m_pConfig->GenerateClusters();
    ASSERT_EQ(m_pConfig->GetGroups().size(), 1u);
    m_pConfig->DebugDraw(&lines, params);
    const auto& group = m_pConfig->GetGroups()[0];
    // One line per member, in member order, which lets the loop pair them by index.
    ASSERT_EQ(lines.m_vLines.size(), group.m_vMembers.size());
    for (size_t m = 0; m < group.m_vMembers.size(); ++m)
    {
        const auto& member = group.m_vMembers[m];
        const auto& line = lines.m_vLines[m];
        EXPECT_EQ(line.m_v3From, group.m_vClusters[member.m_uCluster].m_v3Centre);
        EXPECT_EQ(line.m_v3To, member.m_v3Position);
        // The world-building sequence seeded per cluster: one value skipped, then blue, green, red.
        u32 state = 1234u * member.m_uCluster;
        const auto next = [&state]() {
            // For cluster 0 the seed is 0 and the generator yields 38, 7719, 21238 and 2437. The
            // 38 is skipped, so blue is 7719 / 32767 = 0.236, green 0.648 and red 0.074.
            state = state * 214013u + 2531011u;
            return f32((state >> 16) & 0x7FFFu) / 32767.0f;
        };
        next();
        // Declarators are evaluated left to right, so the order of the names here is the order of
        // the draws and must not change.
        const f32 blue = next(), green = next(), red = next();
        EXPECT_EQ(line.m_oColour.m_fR, red);
        EXPECT_EQ(line.m_oColour.m_fG, green);
        EXPECT_EQ(line.m_oColour.m_fB, blue);
    }
    // The first member is a near cube and the last the far one, so their lines belong to different
    // clusters and need different colours.
    EXPECT_NE(lines.m_vLines.front().m_oColour.m_fR, lines.m_vLines.back().m_oColour.m_fR);

    lines.m_vLines.clear();
    // The only group has index 0, so 1 is the first index past the end.
    m_pConfig->m_uDrawClusterMat = 1;
    m_pConfig->DebugDraw(&lines, params);
    EXPECT_TRUE(lines.m_vLines.empty()) << "past the last group: nothing";
}
} // namespace

// A cluster on its own: defaults, the centre from stored positions, the three conditions of
// acceptance against the object's live position, and member bookkeeping.
TEST(MergeMeshClusterTest, CentreAcceptanceAndMembers)
{
    EnsureMetaStarted();
    qSMergeMeshCluster cluster;
    EXPECT_EQ(cluster.m_uMaxVertexCount, 65535u);
    EXPECT_EQ(cluster.m_fRadius, 2.0f);
    EXPECT_EQ(cluster.m_iVertexTotal, 0);
    EXPECT_TRUE(cluster.m_vpMembers.IsEmpty());

    qCStaticMeshGO objects[2];
    objects[0].SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    // The stored position set below is 3, not 10. UpdateCentre reads the stored one and CanAccept
    // the live one, so the two objects tell the sources apart.
    objects[1].SetPosition(qCVec3(10.0f, 0.0f, 0.0f)); // stands far from where it was stored
    qSMergeMeshEntry a, b;
    a.m_pObject = &objects[0];
    a.m_uVertexCount = 100;
    a.m_v3Position = qCVec3(1.0f, 0.0f, 0.0f);
    b.m_pObject = &objects[1];
    b.m_uVertexCount = 50;
    b.m_v3Position = qCVec3(3.0f, 0.0f, 0.0f);

    EXPECT_TRUE(cluster.CanAccept(a));
    EXPECT_FALSE(cluster.CanAccept(b)) << "the live position is out of reach";
    // Adding updates the members and the vertex total but leaves the centre at the origin until
    // UpdateCentre is called.
    cluster.AddMember(a);
    EXPECT_EQ(cluster.m_iVertexTotal, 100);
    EXPECT_FALSE(cluster.CanAccept(a)) << "already a member";
    // With a radius of 20 distance no longer matters, so the next two checks depend on the budget
    // alone.
    cluster.m_fRadius = 20.0f;
    cluster.m_uMaxVertexCount = 150;
    EXPECT_FALSE(cluster.CanAccept(b)) << "100 + 50 is not below 150";
    cluster.m_uMaxVertexCount = 151;
    ASSERT_TRUE(cluster.CanAccept(b));
    cluster.AddMember(b);
    EXPECT_EQ(cluster.m_iVertexTotal, 150);

    // The mean of the stored positions, and how far the centre went.
    EXPECT_FLOAT_EQ(cluster.UpdateCentre(), 2.0f);
    EXPECT_FLOAT_EQ(cluster.m_v3Centre.m_fX, 2.0f);
    EXPECT_FLOAT_EQ(cluster.UpdateCentre(), 0.0f);

    qSMergeMeshEntry stranger;
    stranger.m_uVertexCount = 7;
    // Removing an entry that is no member must not subtract its 7 vertices from the total.
    EXPECT_FALSE(cluster.RemoveMember(stranger));
    EXPECT_EQ(cluster.m_iVertexTotal, 150);
    EXPECT_TRUE(cluster.RemoveMember(a));
    EXPECT_EQ(cluster.m_iVertexTotal, 50);
    ASSERT_EQ(cluster.m_vpMembers.GetCount(), 1u);
    // The cluster holds pointers to the entries, not copies, so entries must stay at their address
    // for as long as a cluster lists them.
    EXPECT_EQ(cluster.m_vpMembers[0], &b);
    EXPECT_TRUE(cluster.RemoveMember(b));
    // Removing members did not move the centre, which still stood at 2. With no members there is
    // no mean to take, so the centre is reset and the way back is returned.
    EXPECT_FLOAT_EQ(cluster.UpdateCentre(), 2.0f) << "no members: back to the origin";
    EXPECT_EQ(cluster.m_v3Centre, qCVec3(0.0f, 0.0f, 0.0f));
}
