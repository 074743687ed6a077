// The sample world as qrsc cook leaves it: the merged cluster files below the root, and the cooked
// level showing them in place of the static meshes they merged (the carried box, left out of the
// merge, stays; the configuration is gone).
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "resources/GameStream.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "world/StaticMeshGo.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(WorldMergeCook, TheCookedSampleWorldShowsTheMergedMeshes)
{
    EnsureMetaStarted();
    RegisterLibraries();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    const std::string folder = ToPosixPath(qCFilePath(GetResourceRoot())) + "MergedMesh/Levels/Game/Sample_World/";
    for (const char* name : {"Mesh_0_0.ogeo", "Mesh_1_0.ogeo", "Mesh_2_0.ogeo"})
        EXPECT_TRUE(std::filesystem::exists(folder + name)) << folder << name;

    const u32 flags = 0;
    qCTResourcePtr<qCGameStream> stream;
    GetGameStreamLibrary().GetResource(qCResourceRef("Levels"_qs, "Game\\Sample_World.level.ot"_qs), &flags, stream);
    ASSERT_TRUE(stream && stream->IsLoaded() && !stream->IsMissing());
    qCGameLevel level;
    stream->GetBuffer().m_uReadPos = 0;
    ASSERT_TRUE(ReadLevelBinaryStream(&level, stream->GetBuffer(), nullptr, nullptr));
    for (const char* member : {"SampleWorldCube", "SampleWorldSphere", "SampleWorldCapsule", "SampleWorldMerge"})
        EXPECT_EQ(level.FindGo(qCTStringRef<qChar>(member)), nullptr) << member;
    EXPECT_NE(level.FindGo("SampleWorldCarriedBox"_qs), nullptr);
    u32 merged = 0;
    for (const qCGameObject* object : level.GetGameObjects())
        if (const auto* mesh = dynamic_cast<const qCStaticMeshGO*>(object))
            if (mesh->GetGeometry().m_oGeometry.GetFolder() == "MergedMesh"_qs)
                ++merged;
    EXPECT_EQ(merged, 3u) << "one per material of the three meshes";
    stream.Release();
    CloseResourceDatabase();
}
