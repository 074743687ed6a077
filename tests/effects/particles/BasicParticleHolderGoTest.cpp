/*
 * Saves a particle holder object through a recording serializer, loads the records into a second
 * object and takes that one through a scene's life. Data runs from the first object into the
 * records and on to the second, so the later checks work on loaded state. Entering the scene links
 * node, holder and scene graph, and leaving undoes both links.
 */
#include "effects/particles/BasicParticleHolderGo.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

TEST(BasicParticleHolderGo, KeepsItsParticlesAndNodeTransformThroughItsFileAndHangsThemInTheScene)
{
    EnsureMetaStarted();
    qCBasicParticleHolderGo go;
    go.m_oHolder.AddParticle(qCVec3(1, 0, 0), 0.5f);
    go.m_oHolder.AddParticle(qCVec3(2, 1, 0), 0.5f);
    go.m_oHolder.SetParticleMargin(0.5f);
    go.m_oNode.SetPosition(qCVec3(4, 5, 6));
    go.m_oNode.SetScale(qCVec3(2, 2, 2));
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&go, "Go"));

    qCBasicParticleHolderGo back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Go"));
    EXPECT_EQ(back.m_oHolder.GetParticleCount(), 2u);
    EXPECT_EQ(back.m_oHolder.GetParticle(1)->m_v3Position, qCVec3(2, 1, 0));
    // The particle centres span x 1 to 2 and y 0 to 1; the box is wider by 0.5 on every side.
    EXPECT_EQ(back.m_oHolder.GetLocalBox(), qCBox3(0.5f, -0.5f, -0.5f, 2.5f, 1.5f, 0.5f));
    EXPECT_EQ(back.m_oNode.GetPosition(), qCVec3(4, 5, 6));
    EXPECT_EQ(back.m_oNode.GetScale(), qCVec3(2, 2, 2));

    qCOBox3 box;
    back.GetDebugBox(box);
    EXPECT_TRUE(box.m_b3Box.IsInverted()) << "outside a scene";
    qCGameScene scene;
    scene.GetSceneGraph().InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    back.SetScene(&scene);
    // Set before entering, this position replaces the loaded (4, 5, 6) on the node; once inside, a
    // new position reaches the node at once.
    back.SetPosition(qCVec3(7, 0, 0));
    back.OnEnterScene();
    EXPECT_EQ(back.m_oNode.GetParent(), &scene.GetSceneGraph().GetRoot());
    EXPECT_EQ(back.m_oHolder.GetNode(), &back.m_oNode);
    EXPECT_EQ(back.m_oNode.GetPosition(), qCVec3(7, 0, 0));
    back.SetPosition(qCVec3(8, 0, 0));
    EXPECT_EQ(back.m_oNode.GetPosition(), qCVec3(8, 0, 0));
    back.GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box, back.m_oHolder.GetLocalBox());
    back.SetEnabledInPlay(false);
    EXPECT_FALSE(back.IsEnabledInPlay());
    EXPECT_FALSE(back.m_oNode.IsEnabled()) << "a disabled object hides its particles";
    back.SetEnabledInPlay(true);
    EXPECT_TRUE(back.m_oNode.IsEnabled());
    back.OnExitScene();
    EXPECT_EQ(back.m_oNode.GetParent(), nullptr);
    EXPECT_EQ(back.m_oHolder.GetNode(), nullptr);
    // The scene is declared after the object and so destroyed first, hence the pointer is cleared
    // here.
    back.SetScene(nullptr);
}
