/*
 * Builds a small scene graph by hand and checks which objects the collector returns from it, and
 * in which order. The graph is walked twice, with different nodes switched off between the walks.
 */
#include "render/SceneObjectsPass.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

namespace
{
// A 3D object that is not a graphic object. Its Render does nothing, because the collector is to
// skip it by its kind.
class CPlainObject : public qI3dObject
{
public:
    void Render(qIRenderCollector&) override {}
};
} // namespace

// The pass draws the graphic objects of the graph's active subtrees, parents first; other 3D
// objects and hidden subtrees are left out.
TEST(SceneObjectsPass, CollectsTheGraphicObjectsOfActiveSubtrees)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallNullPartitioners();
    auto* top = new qCBasic3dGraphNode;
    auto* child = new qCBasic3dGraphNode;
    auto* hidden = new qCBasic3dGraphNode;
    top->AddChild(child);
    top->AddChild(hidden);
    auto* a = new qCGraphic3dObject;
    auto* b = new qCGraphicInstance3dObject;
    auto* c = new qCGraphic3dObject;
    top->Attach3dObject(a);
    top->Attach3dObject(new CPlainObject);
    child->Attach3dObject(b);
    hidden->Attach3dObject(c);
    hidden->SetEnabled(false);
    graph.GetRoot().AddChild(top);

    qCTVector<qCGraphic3dObject*> objects;
    CollectGraphicObjects(graph.GetRoot(), objects);
    // Objects a and b remain: the plain object has the wrong kind, and c sits under a disabled
    // node.
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_EQ(objects[0], a);
    EXPECT_EQ(objects[1], b);

    // The node is enabled again but its parent is now off, so c is still left out: one disabled
    // ancestor is enough.
    hidden->SetEnabled(true);
    top->SetEnabled(false);
    objects.Resize(0);
    CollectGraphicObjects(graph.GetRoot(), objects);
    EXPECT_TRUE(objects.IsEmpty());
}
