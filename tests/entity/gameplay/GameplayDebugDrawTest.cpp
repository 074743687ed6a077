// Debug drawing of the attacks and movement helpers: nothing unless the settings' debug-draw flag
// is on, then their shapes in their colours.
#include "entity/EntityTestSupport.h"

#include "entity/gameplay/AttackPos.h"
#include "entity/gameplay/HitEjection.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Records the draw calls that a component's DebugDraw makes, so that a test can compare shapes,
// radii and colours without rendering. The fixture builds an entity around one settings object and
// hands back its component; the test then draws that component into a fresh recorder, once with
// the debug-draw flag off and once with it on. Values are appended in call order, so the order of
// drawing is part of what is checked.
class CShapeRecorder : public qCImRenderer
{
public:
    void DrawAxes(const qCMatrix4&, f32, f32, const qSImDrawParams& params) override { Note("axes", params); }
    // Shares the name "sphere" with DrawSphere but leaves m_vfRadiiSq alone, so that list's size
    // tells how many came through DrawSphere.
    void DrawSphereCircles(const qCVec3&, f32 r, const qSImDrawParams& params) override
    {
        Note("sphere", params);
        m_vfRadii.push_back(r);
    }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        Note("sphere", params);
        m_vfRadii.push_back(sphere.m_fRadius);
        m_vfRadiiSq.push_back(sphere.m_fRadiusSq);
        // Packs both counts into one number that compares in one step: 16 segments and 8 rings
        // give 16 * 100 + 8 = 1608. The two stay separable as long as there are fewer than 100
        // rings.
        m_vuSegments.push_back(sphere.m_uSegments * 100 + sphere.m_uRings);
    }
    void DrawCircleAxes(const qCVec3&, f32 r, const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        Note("circle", params);
        m_vfRadii.push_back(r);
    }
    void Note(const char* shape, const qSImDrawParams& params)
    {
        m_vShapes.emplace_back(shape);
        m_vColors.push_back(params.m_oColor);
    }
    std::vector<std::string> m_vShapes;
    std::vector<qCColor> m_vColors;
    std::vector<f32> m_vfRadii;
    std::vector<f32> m_vfRadiiSq;
    // Segments x 100 + rings of each sphere.
    std::vector<u32> m_vuSegments;
};

class GameplayDebugDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
    void TearDown() override { m_pEntity.reset(); }

    // The list holds just these settings, so component 0 is the one built from them. The next call
    // replaces the entity in m_pEntity, so a component must be used before Make runs again.
    qIEntityCpnt* Make(qIEntityCpntSettings& settings)
    {
        m_vpSettings.Clear();
        m_vpSettings.Append(&settings);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        return m_pEntity->GetCpnts()[0];
    }

    CTestEntityHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(GameplayDebugDrawTest, DrawnOnlyWithTheFlag)
{
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    for (bool flag : {false, true})
    {
        SCOPED_TRACE(flag);
        qCEntityCpntHitEjectionSettings ejection;
        ejection.m_bDebugDraw = flag;
        ejection.m_oRadiusValuePicker.m_oDefault.SetFloat(3.0f);
        CShapeRecorder ejectionShapes;
        Make(ejection)->DebugDraw(&ejectionShapes, nullptr);
        if (flag)
        {
            // The frame, the origin and the falloff radius, all white.
            EXPECT_EQ(ejectionShapes.m_vShapes, (std::vector<std::string>{"axes", "sphere", "sphere"}));
            // Three shapes give two radii, since DrawAxes records none: 0.1 for the origin and the
            // 3 set as the picker's default above.
            EXPECT_EQ(ejectionShapes.m_vfRadii, (std::vector<f32>{0.1f, 3.0f}));
            // Whole spheres of 16 x 8 segments, handed their squared radii.
            ASSERT_EQ(ejectionShapes.m_vfRadiiSq.size(), 2u);
            // 0.1f squared is not exactly 0.01f, hence the tolerant comparison.
            EXPECT_FLOAT_EQ(ejectionShapes.m_vfRadiiSq[0], 0.01f);
            EXPECT_FLOAT_EQ(ejectionShapes.m_vfRadiiSq[1], 9.0f);
            EXPECT_EQ(ejectionShapes.m_vuSegments, (std::vector<u32>{1608u, 1608u}));
            for (const qCColor& colour : ejectionShapes.m_vColors)
                EXPECT_EQ(colour, white);
        }
        else
            EXPECT_TRUE(ejectionShapes.m_vShapes.empty());

        // The attack band: out of range (dark red) at rim distance 8 of a target 10 away.
        qCEntityCpntAttackPosComputerSettings attack;
        attack.m_bDebugDraw = flag;
        // Rim distance is the 10 to the target's centre less its radius of 2, set on the next
        // line.
        attack.m_oTargetPosPicker.m_oDefault.SetVec3(qCVec3(10.0f, 0.0f, 0.0f));
        attack.m_oTargetRadiusPicker.m_oDefault.SetFloat(2.0f);
        CShapeRecorder attackShapes;
        Make(attack)->DebugDraw(&attackShapes, nullptr);
        if (flag)
        {
            EXPECT_EQ(attackShapes.m_vfRadii, (std::vector<f32>{2.0f, 4.0f, 3.0f}));
            EXPECT_EQ(attackShapes.m_vColors,
                      (std::vector<qCColor>{qCColor(0.5f, 0.0f, 0.0f, 1.0f), qCColor(0.5f, 0.0f, 0.0f, 1.0f), red}));
        }
        else
            EXPECT_TRUE(attackShapes.m_vShapes.empty());
    }
}
