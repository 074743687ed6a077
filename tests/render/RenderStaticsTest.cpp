/*
 * Checks the shared objects that the render statics hand out: the GPU timers, the parameter names
 * and the references to global resources. Each getter returns a reference to one object, so a
 * change made through it is seen by later callers.
 */
#include "render/RenderStatics.h"

#include <gtest/gtest.h>

TEST(RenderStatics, TimersAndParameterNames)
{
    qCGpuTimer& root = GetRootGpuTimer();
    qCGpuTimer& shadows = GetShadowsGpuTimer();
    EXPECT_STREQ(root.GetName().CStr(), "Root");
    ASSERT_EQ(root.GetChildren().GetCount(), 1u);
    EXPECT_EQ(root.GetChildren().GetFirst(), &shadows);
    qCTString<qChar> path;
    shadows.AppendPath(path);
    EXPECT_STREQ(path.CStr(), "Root > Shadows");
    // Without its own measurement the root reads its child's time.
    shadows.m_fElapsed = 125.0;
    EXPECT_EQ(root.GetElapsed(), 125.0);
    // The timer is shared, so the 125 written above is cleared before another user can read it.
    shadows.ResetMeasurements();

    const qSRenderParamNames& names = GetRenderParamNames();
    EXPECT_EQ(names.m_oColor.GetId(), MakeHashId("u_color"_qs, 0));
    EXPECT_STREQ(names.m_oGsViewProj.GetNameString().CStr(), "GsViewProj");
    EXPECT_NE(names.m_oViewPos.GetId(), names.m_oGsViewPos.GetId());
}

TEST(RenderStatics, GlobalReferencesNameTheirResourcesAndLoadNothingUntilAsked)
{
    struct SCase
    {
        qIGlobalResourceRef* ref;
        const char* folder;
        const char* name;
    };
    const SCase cases[] = {
        {&GetHeatAccumulatorMaterialRef(), "shaders", "HeatMap\\Mat_HeatAccumulator.mat.ot"},
        {&GetWireframeMaterialRef(), "samples", "Materials\\default_wireframe.mat.ot"},
        {&Get2dDefaultShaderRef(), "shaders", "_q2dDefaultShader.px.ot"},
        {&GetShadowShaderRef(), "shaders", "shadow.px.ot"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_STREQ(c.ref->GetFolder().CStr(), c.folder);
        EXPECT_STREQ(c.ref->GetName().CStr(), c.name);
        EXPECT_EQ(c.ref->GetGroup(), 0u);
        // Reading the folder, name and group must not start a load, so the resource is still null
        // after those calls.
        EXPECT_EQ(c.ref->GetResource(), nullptr) << c.name;
    }
}
