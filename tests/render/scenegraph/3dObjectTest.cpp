/*
 * Exercises how 3D objects enter and leave a scene graph's spatial partitions as nodes are
 * attached, enabled, moved and removed. The fixture gives each test a new graph with a null
 * partitioner at index 0, an octree at index 1 and a listener that records add and remove events
 * as strings. Tests change a node or a box, run Execute where a new transform has to reach the
 * world box, then check the object's own state against the partition's agent count or a box query.
 * Nodes held on the stack are taken off the root before they go out of scope, because the graph
 * outlives them.
 */
#include "render/scenegraph/3dObject.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include "render/scenegraph/SceneGraphTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// A plain 3D object of its own class (partition 0).
class CBoxObject : public qI3dObject
{
public:
    void Render(qIRenderCollector&) override {}
};

struct CListener
{
    std::vector<std::string> m_vEvents;
    static void Callback(void* context, const qSSceneGraphEvent* event)
    {
        // The context is the raw address given to AddListener, so it must point to a CListener
        // that stays alive as long as the graph can send events.
        auto* self = static_cast<CListener*>(context);
        // Told while the object is still filed when it leaves.
        self->m_vEvents.push_back(std::string(event->m_bAdded ? "add" : "remove") +
                                  (event->m_pObject->IsInserted() ? ":filed" : ":unfiled"));
    }
};

// Counts visits during one box traversal. The visitor carries the address of the local counter as
// its context, so both have to live until TraverseBox returns, and the traverser goes back to the
// partition that created it.
u32 CountIn(qIPartitioning* partition, const qCBox3& box)
{
    struct SCount
    {
        u32 m_uCount = 0;
        static void Visit(void* context, qIPartitioningTraverser*, qIPartitioningAgent*)
        {
            ++static_cast<SCount*>(context)->m_uCount;
        }
    } count;
    qSPartitioningVisitor visitor{&count, &SCount::Visit};
    qIPartitioningTraverser* traverser = partition->CreateTraverser();
    traverser->TraverseBox(partition, &visitor, box);
    partition->DestroyTraverser(traverser);
    return count.m_uCount;
}

class Objects3d : public ::testing::Test
{
protected:
    // Runs once before the first fixture is constructed, so the meta system is up before any
    // m_oGraph exists.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_oGraph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        m_oGraph.AddListener({&m_oListener, &CListener::Callback});
    }
    qIPartitioning* Part(u32 index) { return m_oGraph.GetPartitioner(index); }

    // Outlives the graph, which tells it about the objects it deletes.
    CListener m_oListener;
    qCSceneGraph m_oGraph;
};

const qCBox3 kUnitBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);

TEST_F(Objects3d, FilingFollowsEnableDisableAndEmptyBoxes)
{
    CHeldNode parent, node;
    parent.AddChild(&node);
    parent.SetEnabled(false);
    auto* object = new CBoxObject;
    object->SetLocalBox(kUnitBox);
    node.Attach3dObject(object);
    EXPECT_EQ(object->GetSceneGraph(), nullptr);
    EXPECT_TRUE(object->IsBoxStale());

    // In a disabled subtree: an agent, not filed.
    m_oGraph.GetRoot().AddChild(&parent);
    // Entering the graph creates the agent even under a disabled parent. The partition's count
    // stays 0, so GetAgentCount reflects filed agents, not existing ones.
    EXPECT_NE(object->GetAgent(), nullptr);
    EXPECT_FALSE(object->IsInserted());
    EXPECT_EQ(Part(0)->GetAgentCount(), 0u);
    parent.SetEnabled(true);
    EXPECT_TRUE(object->IsInserted());
    EXPECT_EQ(CountIn(Part(0), kUnitBox), 1u);

    // A translation reaches the world box in the next Execute: the box then spans x 50 to 51, and
    // a query over 0 to 1 no longer finds the object.
    node.SetTranslation(qCVec3(50.0f, 0.0f, 0.0f));
    m_oGraph.Execute(qSTime());
    EXPECT_EQ(object->GetWorldBox().m_v3Min, qCVec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(CountIn(Part(0), kUnitBox), 0u);

    // An empty box takes it out; a box again files it; the same box twice changes nothing.
    object->ClearLocalBox();
    // Changing the local box files or unfiles the object at once, with no Execute in between. The
    // node's last transform is kept, which is why the refiled box starts at x = 50 again.
    EXPECT_FALSE(object->IsInserted());
    EXPECT_TRUE(qI3dObject::IsEmptyBox(object->GetWorldBox()));
    object->SetLocalBox(kUnitBox);
    EXPECT_TRUE(object->IsInserted());
    object->SetLocalBox(kUnitBox);
    EXPECT_TRUE(object->IsInserted());
    EXPECT_EQ(object->GetWorldBox().m_v3Min, qCVec3(50.0f, 0.0f, 0.0f));

    parent.SetEnabled(false);
    EXPECT_FALSE(object->IsInserted());
    EXPECT_FALSE(object->IsInPartition());

    // Leaving tells the listeners while the object is still as it was, then destroys the agent.
    parent.SetEnabled(true);
    node.Detach3dObject(object);
    EXPECT_EQ(object->GetAgent(), nullptr);
    EXPECT_EQ(Part(0)->GetAgentCount(), 0u);
    // Enabling, disabling and clearing the box sent no events: a single add and a single remove
    // cover the whole stay in the graph. The add arrives before the object is filed.
    EXPECT_EQ(m_oListener.m_vEvents, (std::vector<std::string>{"add:unfiled", "remove:filed"}));
    // Detaching hands the object back to the caller, so it has to be deleted here.
    delete object;
    m_oGraph.GetRoot().RemoveChild(&parent);
}

TEST_F(Objects3d, AGraphThatGoesTakesItsFiledObjectsOutBeforeItsPartitions)
{
    CListener listener;
    {
        // The inner scope destroys the graph while the listener is still alive to record the
        // removal. Node and object are left attached on purpose, so that teardown has a filed
        // object to take out.
        qCSceneGraph graph;
        graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        graph.InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        graph.AddListener({&listener, &CListener::Callback});
        auto* node = new qCBasic3dGraphNode;
        graph.GetRoot().AddChild(node);
        auto* object = new CBoxObject;
        object->SetLocalBox(qCBox3(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
        node->Attach3dObject(object);
        graph.Execute(qSTime());
        ASSERT_TRUE(object->IsInserted());
    }
    // The object left its partition while the partition still stood (the sanitizer sees any
    // later use).
    ASSERT_EQ(listener.m_vEvents.size(), 2u);
    EXPECT_EQ(listener.m_vEvents[1], "remove:filed");
}

TEST_F(Objects3d, ObjectsOnTheRootTakeTheIdentityInTheNextPass)
{
    auto* object = new CBoxObject;
    m_oGraph.GetRoot().Attach3dObject(object);
    // Not filed yet because no local box has been set; setting one files it before any pass has
    // run.
    EXPECT_FALSE(object->IsInserted());
    object->SetLocalBox(qCBox3(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(object->IsInserted());
    m_oGraph.Execute(qSTime());
    EXPECT_FALSE(object->IsBoxStale());
    // The root adds no transform, so the world maximum equals the local one, (4, 5, 6).
    EXPECT_EQ(object->GetWorldBox().m_v3Max, qCVec3(4.0f, 5.0f, 6.0f));
    // The graph deletes what is still attached to its root.
}

TEST_F(Objects3d, PartitionChoiceIsByExactTypeId)
{
    struct SCase
    {
        u32 m_uTypeId;
        u32 m_uIndex;
    };
    // 0x16AB maps to 1 but 0x16AC, one higher, maps to 0, so matching on the shared high byte 0x16
    // would fail here.
    const SCase cases[] = {{0x16AB, 1}, {0x1600, 1}, {0x12CB83E2, 1}, {0x16FC, 0},
                           {0x12C3, 0}, {0x4E67568, 0}, {0x124FBE08, 0}, {0x16AC, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(qCSceneGraph::GetPartitionIndex(c.m_uTypeId), c.m_uIndex) << std::hex << c.m_uTypeId;

    CHeldNode node;
    m_oGraph.GetRoot().AddChild(&node);
    auto* graphic = new qCGraphic3dObject;
    auto* instance = new qCGraphicInstance3dObject;
    node.Attach3dObject(graphic);
    node.Attach3dObject(instance);
    EXPECT_EQ(graphic->GetPartition(), Part(1));
    EXPECT_EQ(instance->GetPartition(), Part(1));
    // Without a geometry: an agent, never filed.
    EXPECT_FALSE(graphic->IsInserted());
    node.Delete3dObjects();
    EXPECT_EQ(Part(1)->GetAgentCount(), 0u);
    m_oGraph.GetRoot().RemoveChild(&node);
}

TEST_F(Objects3d, AGraphWithoutPartitionsFilesNothingAndSaysSoOnce)
{
    CLogCapture log;
    qCSceneGraph bare;
    CHeldNode node;
    bare.GetRoot().AddChild(&node);
    // Two objects are attached so that an error logged per object would show up as a second line.
    for (int i = 0; i < 2; ++i)
    {
        auto* object = new CBoxObject;
        object->SetLocalBox(kUnitBox);
        node.Attach3dObject(object);
        EXPECT_FALSE(object->IsInserted());
        EXPECT_EQ(object->GetAgent(), nullptr);
    }
    bare.Execute(qSTime());
    // One line in total, counting both attachments and the Execute pass.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"partitions were installed"}, qSLogLevel::Error));
    node.Delete3dObjects();
    bare.GetRoot().RemoveChild(&node);
}

TEST_F(Objects3d, NonFiniteBoxesNeverBreakAPartition)
{
    CHeldNode node;
    m_oGraph.GetRoot().AddChild(&node);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const qCBox3 boxes[] = {qCBox3(nan, nan, nan, nan, nan, nan), qCBox3(-inf, -inf, -inf, inf, inf, inf),
                            qCBox3(0.0f, 0.0f, 0.0f, inf, nan, 1.0f)};
    // Each box goes to both kinds of object, so the octree and the null partitioner both meet NaN
    // and infinite bounds.
    for (const qCBox3& box : boxes)
    {
        auto* graphic = new qCGraphic3dObject;
        graphic->SetLocalBox(box);
        node.Attach3dObject(graphic);
        auto* plain = new CBoxObject;
        plain->SetLocalBox(box);
        node.Attach3dObject(plain);
    }
    node.SetTranslation(qCVec3(nan, inf, 0.0f));
    m_oGraph.Execute(qSTime());
    // The count is ignored; what matters is that the traversal returns with such objects attached.
    CountIn(Part(1), qCBox3(-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f));
    // Going back to a finite translation makes the objects update once more from a non-finite
    // state before they are deleted, and the octree must still end up with no agents.
    node.SetTranslation(qCVec3(0.0f, 0.0f, 0.0f));
    m_oGraph.Execute(qSTime());
    node.Delete3dObjects();
    EXPECT_EQ(Part(1)->GetAgentCount(), 0u);
    m_oGraph.GetRoot().RemoveChild(&node);
}
} // namespace
