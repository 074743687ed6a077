// The lit sample's scattered cubes and 3D label through the deferred chain at 320 x 180: each frame
// is compared with the same frame without them. The cubes change the ground in many separate
// places; the label changes one region of its own. The demo stands 40 units beside the first
// ground: far enough from the origin to catch a camera culler whose planes only hold near it.
#include "entity/graphics/EntityCpnt3dText.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelTestSupport.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTexture.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace LitSceneComponents
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

// Every attached object of the graph, depth first.
void CollectObjects(const qI3dGraphNode& node, std::vector<qI3dObject*>& out)
{
    for (qI3dObject* object : node.GetObjects())
        out.push_back(object);
    for (qI3dGraphNode* child : node.GetChildren())
        CollectObjects(*child, out);
}

class GlLitSceneComponents : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        qCRenderTarget& target = *m_oView.m_pTarget;
        target.m_uWidth = kWidth;
        target.m_uHeight = kHeight;
        target.m_bUsesFramebuffer = true;
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        m_pPipeline = std::make_unique<qCDefaultDeferredPBRRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget.Get() != m_oView.m_pTarget.Get())
                m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
        m_pPipeline->CreateGlobalParams();

        m_pScene = std::make_unique<qCGameScene>();
        ASSERT_TRUE(m_pScene->InstallScenePartitions());
        AddEntitySceneContext(*m_pScene);
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(m_pScene->GetLevelSet().LoadLevel(
            qSResourcePath("Levels"_qs, "Game\\Sample_Lit.level.ot"_qs), &record, true));
        const bool noFlags[2] = {false, false};
        m_pScene->StartGame();
        // The placer hands its points over in its first last-update.
        for (u32 i = 0; i < 2; ++i)
            m_pScene->Frame(qSTime{0.02f, 0.02f}, noFlags);
        m_pPipeline->SetScene(0, &m_pScene->GetSceneGraph());

        // The demo stands 40 units beside the sample's first ground, seen from above so that the
        // cubes stand apart.
        m_oCamera.SetEye(qCVec3(40.0f, 9.0f, -7.0f));
        m_oCamera.SetTarget(qCVec3(40.0f, 0.0f, 0.0f));
        m_oCamera.SetFov(40.0f);
        m_oCamera.SetNear(0.1f);
        m_oCamera.SetFar(500.0f);
    }
    void ReleaseHeld() override
    {
        if (m_pPipeline)
        {
            m_pPipeline->SetScene(0, nullptr);
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline.reset();
        }
        if (m_pScene)
        {
            m_pScene->StopGame();
            m_pScene->GetLevelSet().UnloadAll();
            m_pScene.reset();
        }
        m_pOutput.Release();
        m_oView.Release();
    }
    // The frame as a layer holds it: the G-buffer's colour for what the geometry pass draws, the
    // compositing layer for what is drawn forward.
    qSGlTestImage Render(bool geometry)
    {
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        qSGlTestImage image;
        image.m_uWidth = kWidth;
        image.m_uHeight = kHeight;
        image.m_vPixels.resize(kWidth * kHeight * 4);
        const qIRenderLayer* layer = geometry ? static_cast<const qIRenderLayer*>(m_pPipeline->GetGeometryLayer())
                                              : m_pPipeline->GetCompositingLayer();
        m_pModule->ReadRenderTargetPixels(layer->m_oTarget.Get(), image.m_vPixels.data());
        for (u32 i = 3; i < image.m_vPixels.size(); i += 4)
            image.m_vPixels[i] = 255;
        return image;
    }
    // Renders without object (detached meanwhile), then with it: the pixels that differ. The frame
    // without comes first: the compositing target keeps what forward draws left over the sky.
    std::vector<bool> Difference(qI3dObject* object, qSGlTestImage& with, bool geometry)
    {
        qI3dGraphNode* node = object->GetNode();
        node->Detach3dObject(object);
        m_pScene->GetSceneGraph().Execute(qSTime());
        // A first frame settles what the chain keeps between frames.
        Render(geometry);
        const qSGlTestImage without = Render(geometry);
        node->Attach3dObject(object);
        m_pScene->GetSceneGraph().Execute(qSTime());
        with = Render(geometry);
        std::vector<bool> changed(kWidth * kHeight);
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x)
            {
                const u8* a = with.At(x, y);
                const u8* b = without.At(x, y);
                changed[y * kWidth + x] = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12;
            }
        return changed;
    }
    template <class T>
    T* Find()
    {
        std::vector<qI3dObject*> objects;
        CollectObjects(m_pScene->GetSceneGraph().GetRoot(), objects);
        for (qI3dObject* object : objects)
            if (auto* found = dynamic_cast<T*>(object))
                return found;
        return nullptr;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCDefaultDeferredPBRRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTexturePtr m_pOutput;
};

// Separate groups of changed pixels (4-connected).
u32 CountRegions(std::vector<bool> mask)
{
    u32 regions = 0;
    std::vector<u32> stack;
    for (u32 start = 0; start < mask.size(); ++start)
    {
        if (!mask[start])
            continue;
        ++regions;
        stack.push_back(start);
        mask[start] = false;
        while (!stack.empty())
        {
            const u32 at = stack.back();
            stack.pop_back();
            const u32 x = at % kWidth, y = at / kWidth;
            const u32 next[4] = {x > 0 ? at - 1 : at, x + 1 < kWidth ? at + 1 : at, y > 0 ? at - kWidth : at,
                                 y + 1 < kHeight ? at + kWidth : at};
            for (u32 n : next)
                if (mask[n])
                {
                    mask[n] = false;
                    stack.push_back(n);
                }
        }
    }
    return regions;
}

TEST_F(GlLitSceneComponents, ScatteredCubesChangeTheGroundInManyPlaces)
{
    ASSERT_TRUE(IsReady());
    qCGraphicInstance3dObject* cubes = Find<qCGraphicInstance3dObject>();
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes->GetInstanceCount(), 50u);
    qSGlTestImage with;
    const std::vector<bool> changed = Difference(cubes, with, true);
    const u32 pixels = u32(std::count(changed.begin(), changed.end(), true));
    EXPECT_GT(pixels, 50u) << SaveGlTestImage(with);
    const u32 regions = CountRegions(changed);
    EXPECT_GE(regions, 10u) << SaveGlTestImage(with);
    RecordProperty("regions", int(regions));
}

TEST_F(GlLitSceneComponents, LabelChangesItsOwnRegion)
{
    ASSERT_TRUE(IsReady());
    std::vector<qI3dObject*> objects;
    CollectObjects(m_pScene->GetSceneGraph().GetRoot(), objects);
    qI3dObject* label = nullptr;
    for (qI3dObject* object : objects)
        if (object->GetOwnerClass() == qCEntityCpnt3dText::GetStaticMetaClass())
            label = object;
    ASSERT_NE(label, nullptr);
    qSGlTestImage with;
    const std::vector<bool> changed = Difference(label, with, false);
    u32 minX = kWidth, maxX = 0, minY = kHeight, maxY = 0, pixels = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            if (changed[y * kWidth + x])
            {
                ++pixels;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_GT(pixels, 30u) << SaveGlTestImage(with);
    // One region of its own: a small box of the frame, well filled by the glyphs.
    const u32 box = (maxX - minX + 1) * (maxY - minY + 1);
    EXPECT_LT(box, kWidth * kHeight / 4) << SaveGlTestImage(with);
    EXPECT_GT(pixels * 10, box) << SaveGlTestImage(with);
}

// The label's material writes colour only: the G-buffer's specular and normal slots keep what the
// clear left there, or what a G-buffer material wrote (alpha 1), never undefined values.
TEST_F(GlLitSceneComponents, LabelLeavesTheOtherGBufferSlotsDefined)
{
    ASSERT_TRUE(IsReady());
    Render(true);
    const qCRenderTarget* gbuffer = m_pPipeline->GetGeometryLayer()->m_oTarget.Get();
    ASSERT_NE(gbuffer, nullptr);
    for (u32 slot : {1u, 2u})
    {
        const qCTexture* texture = gbuffer->m_aColorTextures[slot].Get();
        ASSERT_NE(texture, nullptr);
        const auto* object = static_cast<const qCGlTexture*>(texture->GetGpuObject());
        ASSERT_NE(object, nullptr);
        std::vector<f32> pixels(size_t(object->m_iWidth) * size_t(object->m_iHeight) * 4);
        glBindTexture(GL_TEXTURE_2D, object->m_uName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const f32 cleared = m_oCamera.m_oClear.m_cClearColor.m_fA;
        u32 undefined = 0;
        for (size_t i = 3; i < pixels.size(); i += 4)
            if (std::abs(pixels[i] - 1.0f) > 1e-3f && std::abs(pixels[i] - cleared) > 1e-3f)
                ++undefined;
        EXPECT_EQ(undefined, 0u) << "slot " << slot;
    }
}

} // namespace LitSceneComponents
