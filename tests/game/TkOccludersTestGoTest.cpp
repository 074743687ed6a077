// The occluders test object: its stored camera settings, and one culler of the main view's game
// pipeline per stay in a scene.
#include "game/core/TkOccludersTestGo.h"
#include "game/core/TkRenderPipeline.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <memory>

// Round-trips an object's camera settings through text, then walks another through scene stays
// with and without a main view pipeline. The culler exists only between OnEnterScene and
// OnExitScene, and only if a pipeline is set at entry. The pipeline is global state, so the test
// puts the previous one back before destroying its own.
TEST(TkOccludersTestGoTest, StoresItsCameraSettingsAndOwnsOneCullerPerStay)
{
    EnsureMetaStarted();
    qCTkOccludersTestGo object;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&object, text));
    qCTkOccludersTestGo copy;
    // Differs from the default, as do the next two, so a load that skipped a member would show.
    copy.m_fFar = 1.0f;
    copy.m_auResolution[0] = 7;
    copy.m_bOption = true;
    ASSERT_TRUE(LoadObjectFromTextString(&copy, text));
    EXPECT_FLOAT_EQ(copy.m_fNear, 0.1f);
    EXPECT_FLOAT_EQ(copy.m_fFar, 5000.0f);
    // 70 degrees in radians.
    EXPECT_FLOAT_EQ(copy.m_fFov, 1.2217305f);
    EXPECT_EQ(copy.m_auResolution[0], 1920u);
    EXPECT_EQ(copy.m_auResolution[1], 1080u);
    EXPECT_FALSE(copy.m_bOption);

    // Without the game's pipeline no culler; with it, one per stay.
    object.OnEnterScene();
    EXPECT_EQ(object.GetCuller(), nullptr);
    object.OnExitScene();

    // Declared before the view and the pipeline, so the render module outlives both.
    qCRecordingRenderModuleScope module;
    qCRenderView view;
    view.Init(CreateDynamicRenderTarget());
    view.m_pTarget->m_uWidth = 64;
    view.m_pTarget->m_uHeight = 36;
    auto pipeline = std::make_unique<qCTkRenderPipeline>();
    pipeline->Setup(&view);
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(pipeline.get());
    // The second stay shows that leaving does not stop a new culler from being made.
    for (int stay = 0; stay < 2; ++stay)
    {
        object.OnEnterScene();
        EXPECT_NE(object.GetCuller(), nullptr);
        object.OnExitScene();
        EXPECT_EQ(object.GetCuller(), nullptr);
    }
    // Must come before the reset, or the global would point at a destroyed pipeline.
    SetMainViewPipeline(previous);
    pipeline.reset();
    view.Release();
}

TEST(TkOccludersTestGoTest, ListsUnderTheGamesCategoryWithoutIcon)
{
    EnsureMetaStarted();
    const qCMetaClassCategory* category = FindCategory(qCTkOccludersTestGo::GetStaticMetaClass());
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->GetName(), qCTString<qChar>("Tiklins"));
    EXPECT_EQ(category->GetIconPath().GetLength(), 0u);
}
