/*
 * Tests a component that renders a UI tree into a texture and publishes that texture as an entity
 * value. The fixture makes its own pipeline the main view's: activation leaves a deferred call
 * there, running the pipeline by hand carries it out, and a value listener counts what is
 * published. Two plain tests go without the fixture: one streams the settings through a recorder
 * under two versions, the other filters the children of a window tree built in place.
 */
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

#include "entity/Entity.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "render/Texture.h"
#include "render/pipeline/RenderPipeline.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An entity with one render-to-texture component, the main view's pipeline a plain one, and a log
// of the published textures.
class RenderUiToTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        SetMainViewPipeline(&m_oPipeline);
        m_oSettings.m_uWidth = 64;
        m_oSettings.m_uHeight = 32;
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        m_pCpnt = static_cast<qCEntityCpntRenderUiToTexture*>(
            m_pEntity->FindCpnt(qCEntityCpntRenderUiToTexture::GetStaticMetaClass()));
        ASSERT_NE(m_pCpnt, nullptr);
        m_pCpnt->GetValueListeners(qCEntityCpntRenderUiToTexture::kTextureValueId)
            ->Append(qCEntityValueListener::FromMember<&RenderUiToTextureTest::OnTexture>(this));
    }
    void TearDown() override
    {
        // The entity goes while the pipeline is still the main view's, because a component with a
        // rendering pending takes its deferred call back on the way out.
        m_pEntity.reset();
        SetMainViewPipeline(nullptr);
    }
    void OnTexture(const qCEntityValueUnionArg& value)
    {
        ++m_uPublished;
        // A value without a texture payload still counts but leaves m_pLast null, so the tests
        // check the count and the pointer together.
        const qSEntityValueTexture* payload = value.GetTexturePayload();
        m_pLast = payload ? payload->m_pTexture.Get() : nullptr;
    }

    qCRenderPipeline m_oPipeline;
    qIGameScene m_oScene;
    qCEntityCpntRenderUiToTextureSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    qCEntityCpntRenderUiToTexture* m_pCpnt = nullptr;
    u32 m_uPublished = 0;
    const qCTexture* m_pLast = nullptr;
};
} // namespace

TEST(RenderUiToTextureSettings, DefaultsAndEveryVersionStreamsTheFourFields)
{
    EnsureMetaStarted();
    qCEntityCpntRenderUiToTextureSettings defaults;
    EXPECT_EQ(defaults.m_uWidth, 512u);
    EXPECT_EQ(defaults.m_uHeight, 512u);
    EXPECT_EQ(defaults.GetCpntMetaClass(), qCEntityCpntRenderUiToTexture::s_pMetaClass);
    qCEntityCpntRenderUiToTextureSettings written;
    written.m_uWidth = 320;
    written.m_uHeight = 180;
    written.m_sWindowName = qCTString<>("Panel");
    written.m_oUiLevel.Set(qCTStringRef<>("Levels"), qCTStringRef<>("Tag.level.ot"));
    for (const u16 minor : {u16(0), u16(4)})
    {
        SCOPED_TRACE(minor);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
        CRecordingLoader loader(records);
        // The records are saved the same way on both passes; the version set here is what differs.
        // A field skipped for 1.0 would come back as its default, 512 instead of 320 for the
        // width.
        loader.m_FileVersions[written.GetMetaClass()->GetTypeId()] = {1, minor};
        qCEntityCpntRenderUiToTextureSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_uWidth, 320u);
        EXPECT_EQ(read.m_uHeight, 180u);
        EXPECT_EQ(read.m_sWindowName, qCTString<>("Panel"));
        EXPECT_EQ(read.m_oUiLevel, written.m_oUiLevel);
    }
}

// Each activation asks for one rendering at the pipeline's next frame; the texture is the target's
// and stays the same object from one rendering to the next.
TEST_F(RenderUiToTextureTest, EachActivationPublishesTheTargetsTextureOnceAtTheNextFrame)
{
    const qCRenderTargetPtr& target = m_pCpnt->GetRenderTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->m_uWidth, 64u);
    EXPECT_EQ(target->m_uHeight, 32u);
    ASSERT_TRUE(target->m_aColorTextures[0]);
    EXPECT_EQ(target->m_aColorTextures[0]->m_eFormat, u32(TextureFormat_RGBA8));
    EXPECT_EQ(m_pCpnt->GetRoot().GetRect().m_iWidth, 64);
    // The component's window tree is its own root, so it hangs under no other desktop.
    EXPECT_EQ(m_pCpnt->GetRoot().GetRoot(), &m_pCpnt->GetRoot());

    m_pCpnt->Activate();
    EXPECT_EQ(m_uPublished, 0u);
    m_oPipeline.Execute();
    EXPECT_EQ(m_uPublished, 1u);
    EXPECT_EQ(m_pLast, target->m_aColorTextures[0].Get());
    // The first frame uses the request up, so a second one with the component still active leaves
    // the count at 1.
    m_oPipeline.Execute();
    EXPECT_EQ(m_uPublished, 1u);

    m_pCpnt->Deactivate();
    m_pCpnt->Activate();
    m_oPipeline.Execute();
    EXPECT_EQ(m_uPublished, 2u);
    EXPECT_EQ(m_pLast, target->m_aColorTextures[0].Get());
}

TEST_F(RenderUiToTextureTest, DeactivatingBeforeTheFrameCancelsTheRenderingAndLaterChangesNothing)
{
    m_pCpnt->Activate();
    m_pCpnt->Deactivate();
    EXPECT_FALSE(m_pCpnt->IsRenderPending());
    EXPECT_EQ(m_oPipeline.GetDeferredCallCount(), 0u);
    m_oPipeline.Execute();
    EXPECT_EQ(m_uPublished, 0u);

    // Once the frame has run there is nothing left to cancel, so deactivating and running another
    // frame keep the count at 1.
    m_pCpnt->Activate();
    m_oPipeline.Execute();
    m_pCpnt->Deactivate();
    m_oPipeline.Execute();
    EXPECT_EQ(m_uPublished, 1u);

    // An entity that goes with a rendering pending leaves nothing behind in the pipeline.
    m_pCpnt->Activate();
    m_pEntity.reset();
    EXPECT_EQ(m_oPipeline.GetDeferredCallCount(), 0u);
}

TEST(RenderUiToTexture, AWindowNameShowsOnlyThatChildOfTheLoadedRoot)
{
    EnsureMetaStarted();
    qCUIDesktop root;
    qCUIWindow::SetRoot(&root, &root);
    qCUIWindow* screen = root.AddWindow();
    qCUIWindow* children[3];
    const char* names[3] = {"Left", "Panel", "Right"};
    for (u32 i = 0; i < 3; ++i)
    {
        children[i] = screen->AddWindow();
        children[i]->SetName(qCTString<>(names[i]));
        // Panel starts hidden and its neighbours shown, the reverse of what is wanted, so the call
        // has to hide two children and show one for the checks to pass.
        children[i]->Show(i != 1, true);
    }
    // This second Panel lies a level deeper, below Left. The name is matched against direct
    // children, so it does not keep Left visible.
    qCUIWindow* grandChild = children[0]->AddWindow();
    grandChild->SetName(qCTString<>("Panel"));
    qCEntityCpntRenderUiToTexture::ShowOnlyChildNamed(*screen, qCTString<>("Panel"));
    EXPECT_FALSE(children[0]->IsVisibleInTree());
    EXPECT_TRUE(children[1]->IsVisibleInTree());
    EXPECT_FALSE(children[2]->IsVisibleInTree());
    // A name no child has hides them all.
    qCEntityCpntRenderUiToTexture::ShowOnlyChildNamed(*screen, qCTString<>("None"));
    EXPECT_FALSE(children[1]->IsVisibleInTree());
}
