// The spot light shadow mask: its cone angle, when its record is on the light (scripts, game
// start and stop, the scene's camera), and its stored form.
#include "cameras/SpotLightShadowMaskGo.h"

#include "cameras/CameraGameObject.h"
#include "cameras/CameraSceneTestSupport.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoCptLight.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // Moving a mask that is not in force leaves it off the light.
    m_pMask->SetPosition(qCVec3(0.0f, 0.0f, 10.0f));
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
