#include "animation/AnimGraphic3dObject.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

namespace
{
// Render code makes the animated object through its meta class; in a graph its animation tree
// runs once per frame in the local steps, and leaving takes it out of them.
TEST(AnimGraphic3dObject, MadeByMetaClassRunsItsTreeInTheLocalSteps)
{
    EnsureMetaStarted();
    qIMetaClass* meta = FindMetaClassById(0x1600);
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(static_cast<qCMetaClass*>(meta)->CanCopy());
    auto* object = static_cast<qCAnimGraphic3dObject*>(meta->CreateInstance());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTypeId(), 0x1600u);

    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    node->Attach3dObject(object);
    graph.GetRoot().AddChild(node);
    EXPECT_EQ(object->GetPartition(), graph.GetPartitioner(1));
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 1u);
    graph.Execute(qSTime());
    graph.Execute(qSTime());
    EXPECT_EQ(object->GetAnimTreeRuns(), 2u);

    node->Detach3dObject(object);
    graph.Execute(qSTime());
    EXPECT_EQ(object->GetAnimTreeRuns(), 2u);
    EXPECT_EQ(graph.GetLocalSteps().GetStepCount(), 0u);
    delete object;
}
} // namespace
