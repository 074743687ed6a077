// The light cone: its node follows the entity's spot light (radius tan(half-angle) x range, length
// the range) and its parameters take the light's values; without a spot light nothing changes.
#include "entity/EntityLogicTestSupport.h"

#include "entity/graphics/EntityCpntLight.h"
#include "game/core/TkEntityCpntLightCone.h"
#include "render/ShaderParam.h"

namespace
{
// Prepares the cone's settings but leaves Build to each test, so a test can first add a spot light
// beside the cone or leave it out.
class TkLightConeTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oCone, "Cone");
        Add(m_oCone);
    }
    qCTkEntityCpntLightCone* Cone() const { return Get<qCTkEntityCpntLightCone>("Cone"); }
    template <class T>
    T Value(u32 index) const
    {
        // The cast also checks the parameter's value type: a wrong type or a null parameter
        // records a failure with the index, then yields a default value instead of dereferencing
        // null.
        auto* param = dynamic_cast<qCTShaderParam<T>*>(Cone()->GetParam(index));
        EXPECT_NE(param, nullptr) << index;
        return param ? param->GetValue() : T();
    }

    qCTkEntityCpntLightConeSettings m_oCone;
    qCEntityCpntSpotLightSettings m_oSpot;
};
} // namespace

TEST_F(TkLightConeTest, WithoutASpotLightNothingChanges)
{
    Build();
    ASSERT_NE(Cone(), nullptr);
    const qCVec3 before = Cone()->GetScaleNode().GetScale();
    Cone()->LastUpdate(qSTime{0.02f, 0.02f});
    EXPECT_EQ(Cone()->GetScaleNode().GetScale(), before);
    EXPECT_FLOAT_EQ(Value<f32>(4), 0.0f);
}

TEST_F(TkLightConeTest, FollowsTheSpotLight)
{
    NameSettings(m_oSpot, "Spot");
    Add(m_oSpot);
    Build();
    auto* spot = Get<qCEntityCpntSpotLight>("Spot");
    ASSERT_NE(spot, nullptr);
    // The values are set on the built light itself, so the cone can only pick them up in the
    // LastUpdate call below.
    spot->GetSpotLight().m_fDistMax = 10.0f;
    spot->GetSpotLight().m_fAngle = 0.5f;
    spot->GetSpotLight().m_cColor = qCColor(0.5f, 1.0f, 0.0f, 1.0f);
    spot->GetSpotLight().m_fDiffuseIntensity = 3.0f;
    Cone()->LastUpdate(qSTime{0.02f, 0.02f});
    const qCVec3 scale = Cone()->GetScaleNode().GetScale();
    // The angle counts as the half-angle in radians: tan(0.5) = 0.5463025, times the range 10
    // gives 5.463025 for both X and Y.
    EXPECT_NEAR(scale.m_fX, 5.463025f, 1e-4f);
    EXPECT_NEAR(scale.m_fY, 5.463025f, 1e-4f);
    EXPECT_FLOAT_EQ(scale.m_fZ, 10.0f);
    EXPECT_EQ(Value<qCVec3>(1), qCVec3(0.0f, 0.0f, -1.0f));
    const qCVec4 colour = Value<qCVec4>(3);
    // Red is raised to the power 2.2: 0.5 becomes 0.21763764, while 1 and 0 stay as they are.
    EXPECT_NEAR(colour.m_fX, 0.21763764f, 1e-6f);
    EXPECT_FLOAT_EQ(colour.m_fY, 1.0f);
    EXPECT_FLOAT_EQ(colour.m_fZ, 0.0f);
    EXPECT_FLOAT_EQ(colour.m_fW, 1.0f);
    EXPECT_FLOAT_EQ(Value<f32>(0), 3.0f);
    // Parameter 4 carries the range, which stays 0 in the test without a spot light.
    EXPECT_FLOAT_EQ(Value<f32>(4), 10.0f);

    // Activation joins the last-update phase once; deactivating twice leaves it once.
    Cone()->Activate();
    EXPECT_TRUE(Cone()->IsPhaseRegistered(EntityPhase_Last));
    Cone()->Deactivate();
    Cone()->Deactivate();
    EXPECT_FALSE(Cone()->IsPhaseRegistered(EntityPhase_Last));
}
