// Fuzz seeds of the world-building meshes at every stored version: a curve, a quick mesh, a
// distribution with its values, a curved mesh, a merge configuration and a static wall in levels
// (plain and cooked), and the cook's "MergeMesh" settings for the ini corpus.
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"
#include "physics/StaticWall.h"
#include "world/CurvedMeshGo.h"
#include "world/DistribSettingsGo.h"
#include "world/MergeMeshCookConfigGo.h"
#include "world/OlderVersionTestSupport.h"
#include "world/QuickMeshGo.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The object names are a contract with the rest of the file: the fence finds its curve and its
// distribution by the names "Rail" and "Parts", and EveryLayoutReadsBackInALevel looks up all six.
// Rename one here and both places must follow.
void FillMeshLevel(qCGameLevel& level)
{
    auto* curve = new qCCurve3dGo;
    curve->SetName("Rail"_qs);
    level.AddGameObject(curve);
    auto* quick = new qCQuickMeshGo;
    quick->SetName("Block"_qs);
    quick->m_fBorderWidth = 0.5f;
    quick->m_iSubdivision = 2;
    level.AddGameObject(quick);
    auto* settings = new qCDistribSettingsGo;
    settings->SetName("Parts"_qs);
    // Two entries, so that the read-back test can check the count of 2 and the layouts of
    // qCDistribValue have something to act on.
    settings->AddValue(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), 2.0f);
    settings->AddValue(qCResourceRef("Meshes"_qs, "Sphere.ogeo"_qs), 1.0f);
    level.AddGameObject(settings);
    auto* fence = new qCCurvedMeshGo;
    fence->SetName("Fence"_qs);
    fence->m_pCurve.SetPath("Rail"_qs);
    fence->m_pDistribSettings.SetPath("Parts"_qs);
    fence->m_bSeparateObjects = false;
    level.AddGameObject(fence);
    auto* merge = new qCMergeMeshCookConfigGo;
    merge->SetName("Merge"_qs);
    merge->m_uMaxVertexCluster = 1000;
    merge->m_uMaxGameObjectVertex = 100;
    level.AddGameObject(merge);
    auto* wall = new qCStaticWallGo;
    wall->SetName("Wall"_qs);
    level.AddGameObject(wall);
}

// Stores the same content twice under one file name, as text and as binary, so both corpora stay
// in step. The && stops at the first failure: if the text file cannot be written, the binary one
// is not attempted.
bool WriteMeshLevels(const std::string& dir, const std::string& name, bool cooked)
{
    qCGameLevel level;
    FillMeshLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    return WriteLevelTextFile(&level, (dir + "/LevelTextFuzz/" + name).c_str(), cooked, &identifier, &links) &&
           WriteLevelBinaryFile(&level, (dir + "/LevelBinaryFuzz/" + name).c_str(), cooked, &identifier, &links);
}

// One class whose older layouts are walked. The name is only a short tag for trace messages and
// seed file names, as in "World_Meshes_Quick_1_0".
struct SMeshClass
{
    const qIMetaClass* m_pMeta;
    // Highest minor version. The read-back test includes it in its loop, while the seed writer
    // stops one below it.
    u16 m_uNewest;
    const char* m_pName;
};

// qCDistribValue is reached through the values held by "Parts", not as an object of its own. The
// curve and the wall are not listed, so no older layout is requested for them.
std::vector<SMeshClass> MeshClasses()
{
    return {SMeshClass{qCQuickMeshGo::GetStaticMetaClass(), qCQuickMeshGo::kVersionMinor, "Quick"},
            SMeshClass{qCCurvedMeshGo::GetStaticMetaClass(), qCCurvedMeshGo::kVersionMinor, "Curved"},
            SMeshClass{qCDistribValue::GetStaticMetaClass(), qCDistribValue::kVersionMinor, "Value"},
            SMeshClass{qCMergeMeshCookConfigGo::GetStaticMetaClass(), qCMergeMeshCookConfigGo::kVersionMinor, "Merge"}};
}

// Every stored layout of each class reads back in a level with all the objects in place.
TEST(WorldMeshSeeds, EveryLayoutReadsBackInALevel)
{
    EnsureMetaStarted();
    // The inner loop uses <=, so the current layout is tested with the older ones: a newest minor
    // of 2 gives three rounds, 0, 1 and 2.
    for (const SMeshClass& c : MeshClasses())
        for (u16 minor = 0; minor <= c.m_uNewest; ++minor)
        {
            SCOPED_TRACE(std::string(c.m_pName) + " 1." + std::to_string(minor));
            qCMemoryBinaryStream stream;
            {
                // Scoped to the inner block, so the older version covers the write only and has
                // ended before the read. The reader then meets an old layout with the classes back
                // at their normal version.
                const COlderClassVersion older(c.m_pMeta, minor);
                qCGameLevel level;
                FillMeshLevel(level);
                ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, false, nullptr, nullptr));
            }
            // A fresh level, so whatever is found below must have come out of the stream and not
            // from the level that was written.
            qCGameLevel read;
            ASSERT_TRUE(ReadLevelBinaryStream(&read, stream, nullptr, nullptr));
            for (const char* name : {"Rail", "Block", "Parts", "Fence", "Merge", "Wall"})
                EXPECT_NE(read.FindGo(qCTStringRef<qChar>(name)), nullptr) << name;
            const auto* parts = dynamic_cast<const qCDistribSettingsGo*>(read.FindGo("Parts"_qs));
            // The cast gives null both for a missing object and for one of another class, so this
            // has to stop the test before the values are counted.
            ASSERT_NE(parts, nullptr);
            EXPECT_EQ(parts->m_oValues.GetCount(), 2u);
        }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus.
TEST(WorldMeshSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* env = std::getenv("Q_SEED_DIR");
    // Must come before the string is built, since constructing std::string from a null pointer is
    // undefined.
    ASSERT_NE(env, nullptr);
    const std::string dir(env);
    // These two files hold the newest layouts, which is why the loop below runs with < and writes
    // only the older ones.
    ASSERT_TRUE(WriteMeshLevels(dir, "World_Meshes", false));
    ASSERT_TRUE(WriteMeshLevels(dir, "World_Meshes_Cooked", true));
    for (const SMeshClass& c : MeshClasses())
        for (u16 minor = 0; minor < c.m_uNewest; ++minor)
        {
            // Lives until the end of the iteration, so both the text and the binary file are
            // written at this minor version.
            const COlderClassVersion older(c.m_pMeta, minor);
            ASSERT_TRUE(WriteMeshLevels(dir, std::string("World_Meshes_") + c.m_pName + "_1_" + std::to_string(minor),
                                        false));
        }
    // Binary mode keeps the \r\n line ends exactly as given. The same key appears in two sections,
    // once with a number and once with text, so the seed exercises section matching as well as
    // number parsing. The temporary stream closes the file at the end of the statement.
    std::ofstream(dir + "/IniFuzz/merge_mesh.ini", std::ios::binary)
        << "[MergeMesh]\r\nMaxVertexCluster=60000\r\nMaxGameObjectVertex=-1\r\n[Other]\r\nMaxVertexCluster=x\r\n";
}
} // namespace
