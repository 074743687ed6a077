// The render-UI-to-texture component on the GL module: a red label of its private tree lands in
// the 320 x 180 texture it publishes, on transparent black.
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "render/Font.h"
#include "render/RenderTarget.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "ui/toolkit/UILabel.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

class GlRenderUiToTexture : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        // When the root fixture isn't ready, the manager, entity and component stay null, so
        // ReleaseHeld and the test body must cope with null.
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        m_pManager = std::make_unique<qCUIManager>();
        m_pManager->Init();
        SetMainViewPipeline(&m_oPipeline);
        m_oSettings.m_uWidth = kWidth;
        m_oSettings.m_uHeight = kHeight;
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        // The vector only lives in this scope, but the settings it points to are a member declared
        // before m_pEntity, so they outlive the entity even in plain member destruction.
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        m_pCpnt = static_cast<qCEntityCpntRenderUiToTexture*>(
            m_pEntity->FindCpnt(qCEntityCpntRenderUiToTexture::GetStaticMetaClass()));
    }
    void ReleaseHeld() override
    {
        if (!m_pModule)
            return;
        // The test leaves the component's target bound, so it is unbound before the entity that
        // holds the component goes.
        m_pModule->SetRenderTarget(nullptr);
        m_pEntity.reset();
        SetMainViewPipeline(nullptr);
        // Its font and skin go before the resources close.
        if (m_pManager)
            m_pManager->Uninit();
        m_pManager.reset();
        // The fonts leave while their page textures are still there.
        GetFontLibrary().DestroyAll();
        m_pModule->ReleaseDefaultResources();
    }

    std::unique_ptr<qCUIManager> m_pManager;
    qCRenderPipeline m_oPipeline;
    qIGameScene m_oScene;
    qCEntityCpntRenderUiToTextureSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    // Not owned: it points into m_pEntity and is good only while that lives.
    qCEntityCpntRenderUiToTexture* m_pCpnt = nullptr;
};
} // namespace

TEST_F(GlRenderUiToTexture, TheTextureHoldsTheLabelColourOnTransparentBlack)
{
    ASSERT_NE(m_pCpnt, nullptr);
    qCUILabel* label = m_pCpnt->GetRoot().AddLabel(qCTString<>("RENDERED"));
    label->SetTextColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    label->SetPosition(20, 20);
    label->SetSize(280, 60);
    m_pCpnt->Activate();
    m_oPipeline.Execute();

    const qCRenderTargetPtr& target = m_pCpnt->GetRenderTarget();
    ASSERT_TRUE(target);
    // In GL, framebuffer 0 is the default one, so a non-zero id shows that the target has its own.
    ASSERT_NE(target->m_uFramebufferId, 0u);
    m_pModule->SetRenderTarget(target.Get());
    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    u32 red = 0, clear = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
        {
            const u8* p = image.At(x, y);
            // The margins leave out blended glyph edges: a half-covered pixel of about (128, 0, 0,
            // 128) counts neither as red nor as clear.
            red += p[0] > 160 && p[1] < 60 && p[2] < 60 && p[3] > 160 ? 1 : 0;
            clear += p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0 ? 1 : 0;
        }
    EXPECT_GT(red, 20u) << "the label's text is in the texture";
    // The bound is 28800 of 57600 pixels. The label's rectangle covers 280 x 60 = 16800, so at
    // least 40800 stay clear even if the text filled it.
    EXPECT_GT(clear, kWidth * kHeight / 2) << "the rest is transparent black";
    if (HasFailure())
        SaveGlTestImage(image);
}
