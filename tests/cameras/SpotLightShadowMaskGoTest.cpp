// The spot light shadow mask: its cone angle, when its record is on the light (scripts, game
// start and stop, the scene's camera), and its stored form.
#include "cameras/SpotLightShadowMaskGo.h"

#include "cameras/CameraGameObject.h"
#include "cameras/CameraSceneTestSupport.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoCptLight.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
class SpotShadowMaskTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pLight = m_oScene.Add<qCSpotLightGo>("Lamp");
        m_pLight->SetPosition(qCVec3(0.0f, 0.0f, 0.0f));
        m_pMask = m_oScene.Add<qCSpotLightShadowMaskGo>("Mask");
        m_pMask->SetPosition(qCVec3(0.0f, 0.0f, 10.0f));
        m_pCamera = m_oScene.Add<qCCameraGameObject>("Cam");
        m_pOther = m_oScene.Add<qCCameraGameObject>("Other");
    }
    void Bind()
    {
        m_pMask->m_oLight.SetTargetObject(*m_pLight);
        m_pMask->m_oCamera.SetTargetObject(*m_pCamera);
        ASSERT_EQ(m_pMask->m_oLight.Get(), m_pLight);
        ASSERT_EQ(m_pMask->m_oCamera.Get(), m_pCamera);
    }
    u32 MaskCount() const { return m_pLight->GetLightComponent()->GetShadowMasks().GetCount(); }

    CCameraScene m_oScene;
    qCSpotLightGo* m_pLight = nullptr;
    qCSpotLightShadowMaskGo* m_pMask = nullptr;
    qCCameraGameObject* m_pCamera = nullptr;
    qCCameraGameObject* m_pOther = nullptr;
};
} // namespace

TEST_F(SpotShadowMaskTest, RegistersWithItsScriptMethodsAndPointerClass)
{
    qIMetaClass* meta = qCSpotLightShadowMaskGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x019DA503u);
    EXPECT_EQ(meta->GetLabel(), "Spot shadow mask"_qs);
    EXPECT_EQ(meta->GetBaseClass(), qCMatrixGo::GetStaticMetaClass());
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 0u);
    EXPECT_EQ(GetClassCategory(meta).GetName(), "Render"_qs);
    ASSERT_NE(meta->FindMemberById(0x066A79D1u, false), nullptr);
    EXPECT_EQ(meta->FindMemberById(0x066A79D1u, false)->GetName(), "Sc_Activate"_qs);
    ASSERT_NE(meta->FindMemberById(0x066A79D2u, false), nullptr);
    EXPECT_EQ(meta->FindMemberById(0x066A79D2u, false)->GetName(), "Sc_Deactivate"_qs);
    EXPECT_NE(GetMetaType<qCTGoPtr<qCSpotLightShadowMaskGo>>(), nullptr);
}

TEST_F(SpotShadowMaskTest, TheConeJustContainsTheBox)
{
    m_oScene.Enter(false);
    EXPECT_FLOAT_EQ(m_pMask->ComputeAngle(), 0.7853982f) << "no light";
    Bind();
    // The unit cube 10 ahead: its nearer corners (+-1, +-1, 9) are the farthest off the axis.
    EXPECT_NEAR(m_pMask->ComputeAngle(), std::acos(9.0f / std::sqrt(83.0f)), 1e-5f);
    // Stretched sideways, turned boxes widen the cone.
    m_pMask->m_v3HalfSize = qCVec3(3.0f, 1.0f, 1.0f);
    EXPECT_NEAR(m_pMask->ComputeAngle(), std::acos(9.0f / std::sqrt(91.0f)), 1e-5f);
    // A box around the light is capped just below a right angle.
    m_pMask->m_v3HalfSize = qCVec3(20.0f, 20.0f, 20.0f);
    EXPECT_FLOAT_EQ(m_pMask->ComputeAngle(), 1.5607964f);
}

TEST_F(SpotShadowMaskTest, ScriptsApplyOnceAndRemoveTheRecord)
{
    m_oScene.Enter();
    // Without a light the scripts only switch the flag.
    m_pMask->Sc_Activate();
    EXPECT_TRUE(m_pMask->IsActive());
    EXPECT_FALSE(m_pMask->IsApplied());
    m_pMask->Sc_Deactivate();

    Bind();
    m_pMask->Sc_Activate();
    m_pMask->Sc_Activate();
    ASSERT_EQ(MaskCount(), 1u);
    const qC3dLightBase::qSShadowMask& record = m_pLight->GetLightComponent()->GetShadowMasks()[0].m_oMask;
    EXPECT_EQ(record.m_v3Direction, qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(record.m_v3Origin, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(record.m_fExtent, m_pMask->ComputeAngle(), 1e-6f);
    // Moving an applied mask re-applies it from there: still one record.
    m_pMask->SetPosition(qCVec3(0.0f, 10.0f, 0.0f));
    ASSERT_EQ(MaskCount(), 1u);
    EXPECT_EQ(m_pLight->GetLightComponent()->GetShadowMasks()[0].m_oMask.m_v3Direction, qCVec3(0.0f, 1.0f, 0.0f));

    m_pMask->Sc_Deactivate();
    m_pMask->Sc_Deactivate();
    EXPECT_EQ(MaskCount(), 0u);
    EXPECT_FALSE(m_pMask->IsApplied());
    // Moving the mask puts it on the resolved light from its new place, in force or not.
    m_pMask->SetPosition(qCVec3(0.0f, 0.0f, 10.0f));
    ASSERT_EQ(MaskCount(), 1u);
    EXPECT_TRUE(m_pMask->IsApplied());
    EXPECT_EQ(m_pLight->GetLightComponent()->GetShadowMasks()[0].m_oMask.m_v3Direction, qCVec3(0.0f, 0.0f, 1.0f));
}

// Outside play (nothing stops the mask first), a mask that leaves its scene and is then destroyed
// leaves no record on the light that stays, owned by freed memory.
TEST_F(SpotShadowMaskTest, LeavingTheSceneTakesTheRecordOffTheLightThatStays)
{
    m_oScene.Enter(false);
    Bind();
    m_pMask->OnCameraChanged(m_pCamera);
    ASSERT_EQ(MaskCount(), 1u);
    m_oScene.m_oLevel.RemoveGameObject(m_pMask);
    EXPECT_EQ(MaskCount(), 0u);
    EXPECT_FALSE(m_pMask->IsApplied());
    delete m_pMask;
    m_pMask = nullptr;
    EXPECT_EQ(MaskCount(), 0u);
}

TEST_F(SpotShadowMaskTest, AMaskAtTheLightIsNotApplied)
{
    m_oScene.Enter();
    Bind();
    m_pMask->SetPosition(qCVec3(0.05f, -0.05f, 0.05f));
    m_pMask->Sc_Activate();
    EXPECT_EQ(MaskCount(), 0u);
    EXPECT_FALSE(m_pMask->IsApplied());
    // Just outside the tolerance on one axis it is.
    m_pMask->SetPosition(qCVec3(0.11f, 0.0f, 0.0f));
    m_pMask->Sc_Deactivate();
    m_pMask->Sc_Activate();
    EXPECT_EQ(MaskCount(), 1u);
}

TEST_F(SpotShadowMaskTest, FollowsTheScenesCameraAndTheGame)
{
    m_pMask->m_bActivateAtStart = true;
    m_oScene.Enter(false);
    Bind();
    m_oScene.m_oScene.StartGame();
    EXPECT_TRUE(m_pMask->IsActive());
    EXPECT_EQ(MaskCount(), 1u);
    m_oScene.m_oScene.StopGame();
    EXPECT_FALSE(m_pMask->IsActive());
    EXPECT_EQ(MaskCount(), 0u);

    // The camera manager tells the mask: its camera applies it, another removes it.
    for (qCCameraGameObject* camera : {m_pCamera, m_pOther, m_pCamera, m_pCamera})
        m_pMask->OnCameraChanged(camera);
    EXPECT_EQ(MaskCount(), 1u) << "exactly one record after switching away and back";
    m_pMask->OnCameraChanged(nullptr);
    EXPECT_EQ(MaskCount(), 0u);

    // The mask listens while in the scene: a listener call reaches it, and leaving takes it away.
    const size_t listening = m_oScene.m_pContext->GetCameraChangedListeners().size();
    ASSERT_GE(listening, 1u);
    m_oScene.m_oScene.RemoveGameObject(m_pMask);
    EXPECT_EQ(m_oScene.m_pContext->GetCameraChangedListeners().size(), listening - 1);
    m_oScene.m_oScene.AddGameObject(m_pMask);
    EXPECT_EQ(m_oScene.m_pContext->GetCameraChangedListeners().size(), listening);
    Bind();
    m_oScene.m_pContext->GetCameraChangedListeners().back()(m_pCamera);
    EXPECT_EQ(MaskCount(), 1u);
    m_oScene.m_oScene.RemoveGameObject(m_pMask);
    EXPECT_EQ(MaskCount(), 0u) << "leaving the scene removes the record";
    m_oScene.m_oScene.AddGameObject(m_pMask);
}

TEST_F(SpotShadowMaskTest, RoundTripsItsStoredFields)
{
    qCSpotLightShadowMaskGo original;
    original.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    original.m_oLight.SetPath("Lamp"_qs);
    original.m_oCamera.SetPath("Cam"_qs);
    original.m_bActivateAtStart = true;
    original.m_v3HalfSize = qCVec3(2.0f, 3.0f, 4.0f);
    const std::vector<u8> bytes = SaveBinaryBytes(original);
    qCSpotLightShadowMaskGo loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_EQ(loaded.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded.m_oLight.GetPath(), original.m_oLight.GetPath());
    EXPECT_EQ(loaded.m_oCamera.GetPath(), original.m_oCamera.GetPath());
    EXPECT_TRUE(loaded.m_bActivateAtStart);
    EXPECT_EQ(loaded.m_v3HalfSize, qCVec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(SaveBinaryBytes(loaded), bytes);
    std::vector<u8> cut = bytes;
    cut.erase(cut.end() - 6);
    EXPECT_FALSE(LoadBinaryBytes(cut, loaded));
}

namespace
{
// Notes the mask's own shapes: boxes at their half sizes, lines and cones.
class CMaskShapes : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams&) override
    {
        m_vBoxes.push_back(max - min);
    }
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override { m_vLines.push_back({a, b}); }
    void DrawCone(const qCCone& cone, const qSImDrawParams&, bool) override { m_vCones.push_back(cone); }
    bool HasLine(const qCVec3& a, const qCVec3& b) const
    {
        for (const auto& line : m_vLines)
            if (line.first == a && line.second == b)
                return true;
        return false;
    }
    std::vector<qCVec3> m_vBoxes;
    std::vector<std::pair<qCVec3, qCVec3>> m_vLines;
    std::vector<qCCone> m_vCones;
};
} // namespace

// Selected, the mask shows only its tie to the light; otherwise its box, and with the links request
// the tie, the cone it narrows the shadows to, and the light and camera drawn as they draw themselves.
TEST_F(SpotShadowMaskTest, DebugDrawingBySelectionAndLinks)
{
    m_oScene.Enter(false);
    m_pMask->m_v3HalfSize = qCVec3(1.0f, 2.0f, 3.0f);
    const qCVec3 lamp(0.0f, 0.0f, 0.0f), centre(0.0f, 0.0f, 10.0f), box(2.0f, 4.0f, 6.0f);
    auto drawInto = [&](CMaskShapes& shapes, bool selected, bool links) -> const CMaskShapes& {
        qSGoDebugDrawParams params;
        params.m_abRequests[0] = selected;
        params.m_abRequests[1] = links;
        m_pMask->DebugDraw(&shapes, params);
        return shapes;
    };
    CMaskShapes s1, s2, s3, s4, s5, s6, s7, s8;
    // Without a light: the box alone, selected or not asked for links.
    EXPECT_TRUE(drawInto(s1, true, false).m_vBoxes.empty());
    EXPECT_EQ(drawInto(s2, false, true).m_vBoxes, std::vector<qCVec3>{box});
    EXPECT_TRUE(drawInto(s3, false, true).m_vLines.empty());

    Bind();
    const CMaskShapes& selected = drawInto(s4, true, true);
    EXPECT_TRUE(selected.m_vBoxes.empty());
    EXPECT_TRUE(selected.m_vCones.empty());
    ASSERT_EQ(selected.m_vLines.size(), 1u);
    EXPECT_TRUE(selected.HasLine(lamp, centre));

    const CMaskShapes& plain = drawInto(s5, false, false);
    EXPECT_EQ(plain.m_vBoxes, std::vector<qCVec3>{box});
    EXPECT_TRUE(plain.m_vLines.empty());
    EXPECT_TRUE(plain.m_vCones.empty());

    const CMaskShapes& linked = drawInto(s6, false, true);
    EXPECT_EQ(linked.m_vBoxes.front(), box);
    EXPECT_TRUE(linked.HasLine(lamp, centre));
    bool cone = false;
    for (const qCCone& c : linked.m_vCones)
        cone |= c.m_v3Apex == lamp && c.m_v3At == qCVec3(0.0f, 0.0f, 1.0f) && c.m_fHeight == 10.0f &&
                std::fabs(c.m_fHalfAngle - m_pMask->ComputeAngle()) < 1e-6f;
    EXPECT_TRUE(cone);

    // At the light (within 0.1) nothing ties them.
    m_pMask->SetPosition(qCVec3(0.05f, 0.0f, 0.0f));
    EXPECT_TRUE(drawInto(s7, true, true).m_vLines.empty());
    EXPECT_TRUE(drawInto(s8, false, true).m_vCones.empty());
}
