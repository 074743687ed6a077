// The fog camera modifier: the switch always follows, colour and distances blend by the weight.
#include "cameras/FogCameraModifier.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

TEST(FogCameraModifierTest, SwitchFollowsAndValuesBlendByWeight)
{
    EnsureMetaStarted();
    EXPECT_EQ(FindMetaClassById(0x0C09DECCu), qCFogCameraModifier::GetStaticMetaClass());
    qCCamera camera;
    camera.m_oFog.m_oColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    camera.m_oFog.m_fStart = 100.0f;
    camera.m_oFog.m_fEnd = 300.0f;

    qCFogCameraModifier off;
    off.m_bEnabled = false;
    // Set to true beforehand, so the false read back can only come from the modifier, even at
    // weight 0.
    camera.m_oFog.m_bEnabled = true;
    off.ApplyFog(camera, 0.0f);
    EXPECT_FALSE(camera.m_oFog.m_bEnabled);
    EXPECT_EQ(camera.m_oFog.m_fStart, 100.0f);

    qCFogCameraModifier half;
    half.m_fStart = 20.0f;
    half.m_fEnd = 40.0f;
    // Halfway from the camera's values to the modifier's: start 100 to 20 gives 60, end 300 to 40
    // gives 170, and red 0 to the default 1 gives 0.5. Alpha is 1 on both sides and stays 1.
    half.ApplyFog(camera, 0.5f);
    EXPECT_TRUE(camera.m_oFog.m_bEnabled);
    EXPECT_EQ(camera.m_oFog.m_fStart, 60.0f);
    EXPECT_EQ(camera.m_oFog.m_fEnd, 170.0f);
    EXPECT_EQ(camera.m_oFog.m_oColor.m_fR, 0.5f);
    EXPECT_EQ(camera.m_oFog.m_oColor.m_fA, 1.0f);

    qCFogCameraModifier defaults;
    // Full weight leaves nothing of the earlier blend, so these checks pin the defaults: enabled,
    // opaque white, both distances 0.
    defaults.ApplyFog(camera, 1.0f);
    EXPECT_TRUE(camera.m_oFog.m_bEnabled);
    EXPECT_EQ(camera.m_oFog.m_fStart, 0.0f);
    EXPECT_EQ(camera.m_oFog.m_fEnd, 0.0f);
    EXPECT_EQ(camera.m_oFog.m_oColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
}
