// The sun identifier: the entity's rotated z axis becomes the depth fog's sun direction of the main
// view's game pipeline, only while the component is active.
#include "entity/EntityLogicTestSupport.h"

#include "game/core/TkEntityCpntSunIdentifier.h"
#include "game/core/TkRenderPipeline.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"

#include <cmath>
#include <memory>

namespace
{
void ExpectNear(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
}

class TkSunIdentifierTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSun, "Sun");
        Add(m_oSun);
    }

    qCTkEntityCpntSunIdentifierSettings m_oSun;
};
} // namespace

TEST(TkSunDirectionTest, RotatedZAxis)
{
    ExpectNear(qCTkEntityCpntSunIdentifier::GetSunDirection(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f)),
               qCVec3(0.0f, 0.0f, 1.0f));
    const f32 h = std::sqrt(0.5f);
    // A quarter turn about x: z turns to -y (or +y the other way round).
    ExpectNear(qCTkEntityCpntSunIdentifier::GetSunDirection(qCQuaternion(h, 0.0f, 0.0f, h)), qCVec3(0.0f, -1.0f, 0.0f));
    ExpectNear(qCTkEntityCpntSunIdentifier::GetSunDirection(qCQuaternion(-h, 0.0f, 0.0f, h)), qCVec3(0.0f, 1.0f, 0.0f));
}

TEST_F(TkSunIdentifierTest, WritesTheFogSunDirectionOfTheMainPipeline)
{
    qCRecordingRenderModuleScope module;
    qCRenderView view;
    view.Init(CreateDynamicRenderTarget());
    view.m_pTarget->m_uWidth = 64;
    view.m_pTarget->m_uHeight = 36;
    auto pipeline = std::make_unique<qCTkRenderPipeline>();
    pipeline->Setup(&view);
    pipeline->CreateGlobalParams();
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(pipeline.get());

    Build();
    const f32 h = std::sqrt(0.5f);
    m_pEntity->SetRotation(qCQuaternion(h, 0.0f, 0.0f, h));
    auto* sun = Get<qCTkEntityCpntSunIdentifier>("Sun");
    ASSERT_NE(sun, nullptr);
    sun->Activate();
    EXPECT_TRUE(sun->IsPhaseRegistered(EntityPhase_PostUpdate));
    sun->PostUpdate(qSTime{0.02f, 0.02f});
    auto* param = dynamic_cast<qCVec3ShaderParam*>(pipeline->GetParamSet().FindParam(qCHashId("s_FogSunDirection"_qs)));
    ASSERT_NE(param, nullptr);
    ExpectNear(param->GetValue(), qCVec3(0.0f, -1.0f, 0.0f));
    sun->Deactivate();
    EXPECT_FALSE(sun->IsPhaseRegistered(EntityPhase_PostUpdate));
    sun->Deactivate();

    // Without the game's pipeline nothing is written (and nothing breaks).
    SetMainViewPipeline(previous);
    sun->Activate();
    sun->PostUpdate(qSTime{0.02f, 0.02f});
    EXPECT_EQ(sun->GetPipeline(), nullptr);
    sun->Deactivate();
    m_pEntity.reset();
    pipeline.reset();
    view.Release();
}
