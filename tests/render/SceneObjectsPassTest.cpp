#include "render/SceneObjectsPass.h"

#include "render/scenegraph/Graphic3dObject.h"

#include <gtest/gtest.h>

// Each object is listed once, in the order added; removing an object not listed does nothing.
TEST(SceneObjectsPass, RegistryListsEachObjectOnce)
{
    qCGraphic3dObject a, b;
    AddSceneDrawObject(&a);
    AddSceneDrawObject(&b);
    AddSceneDrawObject(&a);
    AddSceneDrawObject(nullptr);
    ASSERT_EQ(GetSceneDrawObjects().GetCount(), 2u);
    EXPECT_EQ(GetSceneDrawObjects()[0], &a);
    EXPECT_EQ(GetSceneDrawObjects()[1], &b);
    RemoveSceneDrawObject(&a);
    RemoveSceneDrawObject(&a);
    ASSERT_EQ(GetSceneDrawObjects().GetCount(), 1u);
    EXPECT_EQ(GetSceneDrawObjects()[0], &b);
    RemoveSceneDrawObject(&b);
    EXPECT_TRUE(GetSceneDrawObjects().IsEmpty());
}
