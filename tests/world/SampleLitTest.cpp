// The lit sample level in a headless game scene: its lights join the scene graph's lists and the
// octree finds the ground and the prop at their boxes.
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelTestSupport.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/Partitioning.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "world/StaticMeshGo.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Collects the user objects of the agents that the octree visits for the box. The result is a set,
// so an object reported more than once counts once, and an agent without a user object adds a null
// entry that callers must allow for.
std::set<qI3dObject*> FindGraphics(qCSceneGraph& graph, const qCBox3& box)
{
    struct SFound
    {
        std::set<qI3dObject*> m_Objects;
        // The visitor takes a plain function and a context pointer, so the local struct is handed
        // over as void* and cast back here.
        static void Visit(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
        {
            static_cast<SFound*>(context)->m_Objects.insert(static_cast<qI3dObject*>(agent->m_pUser));
        }
    } found;
    qIPartitioning* octree = graph.GetPartitioner(1);
    qSPartitioningVisitor visitor{&found, &SFound::Visit};
    qIPartitioningTraverser* traverser = octree->CreateTraverser();
    traverser->TraverseBox(octree, &visitor, box);
    // The traverser is created for this one query and has to be handed back to the octree that
    // made it.
    octree->DestroyTraverser(traverser);
    return found.m_Objects;
}

TEST(SampleLit, LightsAndMeshesReachTheSceneGraph)
{
    EnsureMetaStarted();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    {
        // The inner block destroys the scene before the resources are unloaded and the database is
        // closed below.
        qCGameScene scene;
        // The partitions have to be in place before the level loads, since its lights and meshes
        // are entered into them.
        ASSERT_TRUE(scene.InstallScenePartitions());
        AddEntitySceneContext(scene);
        CLogCapture log;
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(scene.GetLevelSet().LoadLevel(qSResourcePath("Levels"_qs, "Game\\Sample_Lit.level.ot"_qs),
                                                      &record, true))
            << log.Text();
        // A load can return true and still have logged errors, so the captured log is checked as
        // well.
        EXPECT_FALSE(log.Contains("", qSLogLevel::Error)) << log.Text();
        const bool noFlags[2] = {false, false};
        scene.StartGame();
        // One frame of 0.02 s runs after the start, and the lists are read only then.
        scene.Frame(qSTime{0.02f, 0.02f}, noFlags);

        qCSceneGraph& graph = scene.GetSceneGraph();
        const qSScenePartitionSet& lists = graph.GetPartitionSet();
        // The lamp, the lantern's and the lamp of the scattered cubes.
        EXPECT_EQ(lists.m_lOmniLights.GetCount(), 3u);
        EXPECT_EQ(lists.m_lDirectionalLights.GetCount(), 1u);
        EXPECT_EQ(lists.m_lAmbientLights.GetCount(), 1u);
        EXPECT_EQ(lists.m_lSpotLights.GetCount(), 0u);
        ASSERT_NE(lists.m_lDirectionalLights.GetFirst(), nullptr);
        EXPECT_TRUE(lists.m_lDirectionalLights.GetFirst()->m_bCastShadows);

        for (const char* name : {"SampleGround", "SampleProp"})
        {
            auto* mesh = dynamic_cast<qCStaticMeshGO*>(record->m_oLevel.FindGo(qCTStringRef<qChar>(name)));
            ASSERT_NE(mesh, nullptr) << name;
            qCGraphic3dObject* object = mesh->GetGeometry().GetGraphicObject();
            ASSERT_NE(object, nullptr) << name;
            const qCBox3& box = object->GetWorldBox();
            EXPECT_FALSE(qI3dObject::IsEmptyBox(box)) << name;
            // The object's own world box is the query, so finding it shows that the octree holds
            // the object where it says it is.
            EXPECT_TRUE(FindGraphics(graph, box).count(object)) << name;
        }
        // The lantern entity shows its body beside its lamp; beside the first ground a second one
        // carries the scattered cubes (one instance object) and the label.
        u32 graphics = 0;
        // Null entries are skipped, so only agents that carry an object are counted.
        for (qI3dObject* object : FindGraphics(graph, qCBox3(-1000, -1000, -1000, 1000, 1000, 1000)))
            graphics += object ? 1u : 0u;
        // The six are the first ground, the prop, the lantern's body, the second ground, the
        // instance object of the cubes and the label.
        EXPECT_EQ(graphics, 6u);
        scene.StopGame();
        // The game is stopped first and the levels are unloaded while the scene still exists.
        scene.GetLevelSet().UnloadAll();
    }
    UnloadAllResources();
    CloseResourceDatabase();
}
} // namespace
