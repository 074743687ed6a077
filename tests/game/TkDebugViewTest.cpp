#include "game/TkDebugView.h"

#include "game_framework/GameScene.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/GameObject.h"
#include "meta/MetaTestSupport.h"
#include "render/ImRenderModule.h"
#include "render/ImRenderer.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"

#include <gtest/gtest.h>

namespace
{
// Counts what reaches each flush, then empties the batches as a back end would.
class CTkCountingRenderer : public qIRenderImRenderer
{
public:
    explicit CTkCountingRenderer(u32* lines) : m_pLines(lines) {}
    void FlushBatches() override
    {
        for (const qSImBatch* batch : GetSharedBatches())
            *m_pLines += batch->m_oLines.m_vVertices.GetCount();
        EndFlush();
    }
    u32* m_pLines;
};

// A plain game object: its debug box is the unit box around its position.
class CTkBoxGo : public qCGameObject
{
};

// An object that draws a line whatever the flags say, as editing aids do, and counts its calls.
class CTkAidGo : public qCGameObject
{
public:
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&) override
    {
        ++m_uCalls;
        if (renderer)
            renderer->DrawLine(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qSImDrawParams::GetDefault());
    }
    u32 m_uCalls = 0;
};

class CTkDebugModule : public qCRecordingRenderModule
{
public:
    qCImRenderer* CreateImRenderer() override { return new CTkCountingRenderer(&m_uLines); }
    u32 m_uLines = 0;
};
} // namespace

TEST(TkDebugView, DrawsTheScenesShapesAndTimedSpheresUnderItsCamera)
{
    EnsureMetaStarted();
    CTkDebugModule module;
    qCGameScene scene;
    CTkBoxGo object;
    scene.AddGameObject(&object);
    qCRenderView view;
    view.m_oViewport.m_uWidth = 320;
    view.m_oViewport.m_uHeight = 180;

    qCTkDebugView debug;
    debug.Attach(nullptr, scene);
    EXPECT_FALSE(debug.IsAttached()) << "no module, no step";
    debug.Attach(&module, scene);
    ASSERT_EQ(module.GetViewDrawStepCount(), 1u);
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::WorldOBox, false);
        module.EndViewFrame(view);
        EXPECT_EQ(module.m_uLines, 0u);
    }
    {
        CDebugDrawFlagScope on(qDebugDrawFlagId::WorldOBox, true);
        module.EndViewFrame(view);
        EXPECT_EQ(module.m_uLines, 24u) << "the object's box";
    }
    // An editing aid draws only while some debug-draw flag is on: none in a plain play picture.
    CTkAidGo aid;
    scene.AddGameObject(&aid);
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::WorldOBox, false);
        module.m_uLines = 0;
        module.EndViewFrame(view);
        EXPECT_EQ(module.m_uLines, 0u);
        EXPECT_EQ(aid.m_uCalls, 1u) << "still called: samples read their state there";
    }
    {
        CDebugDrawFlagScope on(qDebugDrawFlagId::Detector, true);
        module.m_uLines = 0;
        module.EndViewFrame(view);
        EXPECT_EQ(module.m_uLines, 2u) << "the aid's line";
    }
    scene.RemoveGameObject(&aid);
    // The fixed camera looks at the origin.
    EXPECT_NE(module.GetProjectionMatrix(), qCMatrix4::Identity);
    EXPECT_EQ(module.GetViewMatrix().TransformPoint(qCTkDebugView::kTarget).m_fX, 0.0f);

    qCImRenderModule* immediate = qCImRenderModule::GetInstance();
    ASSERT_NE(immediate, nullptr);
    immediate->AddTimedSphere(qCVec3(), qCVec3(1, 0, 0), 1.0f, 1.0f, 0.5f);
    module.m_uLines = 0;
    module.EndViewFrame(view);
    EXPECT_GT(module.m_uLines, 0u) << "the timed sphere";
    debug.Update(1.0f);
    EXPECT_EQ(immediate->GetTimedSpheres().GetCount(), 0u);

    debug.Detach();
    EXPECT_EQ(module.GetViewDrawStepCount(), 0u);
    scene.RemoveGameObject(&object);
}
