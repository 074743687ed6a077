/*
 * Checks that a shake call keeps at most one entry in the camera context's modifier tree, takes it
 * out on scene exit and on destruction, and serialises its parameters in a fixed order. The
 * context is bound by writing the call's pointer directly, without a scene.
 */
#include "cameras/CameraSceneContext.h"
#include "cameras/CameraShakeCall.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(CameraShakeCall, FiresOnceStopsAndLeavesNoPointerWhenDestroyed)
{
    qCCameraSceneContext context;
    qCCameraModifier& root = context.GetRootModifier();
    {
        qCCameraShakeCall call;
        call.Call(); // unbound: inert
        EXPECT_EQ(root.m_vpChildren.GetCount(), 0u);
        call.m_pCameraContext = &context;
        call.Call();
        call.Call();
        EXPECT_EQ(root.m_vpChildren.GetCount(), 1u);
        EXPECT_EQ(call.m_oNoise.m_fWeight, 1.0f);
        call.OnExitScene();
        EXPECT_EQ(root.m_vpChildren.GetCount(), 0u);
        EXPECT_EQ(call.m_pCameraContext, nullptr);
        call.Call(); // after the stop, without a new start
        EXPECT_EQ(root.m_vpChildren.GetCount(), 0u);
        call.OnExitScene(); // never attached: only unbinds

        // Bound and started again so that the closing brace destroys the call while it is
        // attached; the context outlives it and its child list is read afterwards.
        call.m_pCameraContext = &context;
        call.Call();
    }
    EXPECT_EQ(root.m_vpChildren.GetCount(), 0u);
}

TEST(CameraShakeCall, StoredFormIsTheReservedFloatThenTwelveParameters)
{
    qCCameraShakeCall call;
    call.m_fReserved = 0.5f;
    call.m_oNoise.m_v3PosAmplitude = qCVec3(1, 2, 3);
    call.m_oNoise.m_v3RotFrequency = qCVec3(10, 11, 12);
    CValueTape tape;
    ASSERT_TRUE(call.Serialize(tape));
    const std::vector<float> floats = tape.Floats();
    ASSERT_GE(floats.size(), 13u);
    // Counted from the end, so values stored ahead of these thirteen do not shift the checks.
    const size_t first = floats.size() - 13;
    EXPECT_EQ(floats[first], 0.5f);
    EXPECT_EQ(floats[first + 1], 1.0f);
    EXPECT_EQ(floats[first + 12], 12.0f);
    // A write that fails part-way reports it.
    CValueTape failing;
    failing.m_iFailAt = int(first) + 5;
    EXPECT_FALSE(call.Serialize(failing));
}
} // namespace
