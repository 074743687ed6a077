#include "render/scenegraph/Light.h"

#include "maths/Scalar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectBox(const qCBox3& box, qCVec3 min, qCVec3 max)
{
    const f32 e = 1e-3f;
    EXPECT_NEAR(box.m_v3Min.m_fX, min.m_fX, e);
    EXPECT_NEAR(box.m_v3Min.m_fY, min.m_fY, e);
    EXPECT_NEAR(box.m_v3Min.m_fZ, min.m_fZ, e);
    EXPECT_NEAR(box.m_v3Max.m_fX, max.m_fX, e);
    EXPECT_NEAR(box.m_v3Max.m_fY, max.m_fY, e);
    EXPECT_NEAR(box.m_v3Max.m_fZ, max.m_fZ, e);
}

qCQuaternion QuarterTurnAboutY()
{
    qCQuaternion q;
    q.SetFromAxisAngle(0.5f * kPi, qCVec3(0.0f, 1.0f, 0.0f));
    return q;
}
} // namespace

TEST(DirectionalLight, WorldBoxFollowsTheParentOnly)
{
    qCBasic3dGraphNode parent;
    qC3dDirectionalLight light;
    qCBox3 box;
    // Without a parent the identity places the box.
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});

    parent.AddChild(&light);
    parent.UpdateTransformNow();
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});
    light.m_bUseRangeAsFar = true;
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 1});
    light.m_bUseRangeAsFar = false;

    // The light's own rotation leaves the box; its parent's turns and moves it.
    light.SetRotation(QuarterTurnAboutY());
    light.UpdateTransformNow();
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});
    parent.SetRotation(QuarterTurnAboutY());
    parent.SetPosition(qCVec3(0.0f, 10.0f, 0.0f));
    parent.UpdateTransformNow();
    light.GetWorldBox(box);
    EXPECT_NEAR(box.m_v3Max.m_fX - box.m_v3Min.m_fX, 99.0f, 1e-3f);
    EXPECT_NEAR(box.m_v3Max.m_fZ - box.m_v3Min.m_fZ, 100.0f, 1e-3f);
    EXPECT_NEAR(box.m_v3Min.m_fY, -40.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(box.m_v3Min.m_fX + box.m_v3Max.m_fX), 101.0f, 1e-3f);
    parent.RemoveChild(&light);
}
