// What each draw of a material pass hands the GL program, seen in the picture: one view layer of a
// pipeline draws the sample meshes, filed by a point of view as graphic objects submit them, into a
// 160 x 90 target made through the engine's own target operations (no GPU object by hand). The
// deferred pipeline's forward layer draws into its composited picture.
#include "render/Camera.h"
#include "render/DrawItem.h"
#include "render/Geometry.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderCollector.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Skeleton.h"
#include "render/Texture.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTexture.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Named: the test folder builds as one unit.
namespace PipelineDraws
{
namespace
{
constexpr u32 kWidth = 160;
constexpr u32 kHeight = 90;
constexpr u32 kForwardOpaquePass = 0x7A110001u;
constexpr u32 kForwardAdditivePass = 0x7A110002u;

// Submits its records once culling is over, as graphic objects do (it has no culler of its own).
class CSubmittingPov : public qCRenderPov
{
public:
    void EndFrame() override
    {
        for (const qSRenderDrawRecord& record : m_vRecords)
            Submit(record, false, nullptr);
    }
    std::vector<qSRenderDrawRecord> m_vRecords;
};

// A target of the layer's kind, committed as the pipeline's own layers commit theirs.
qCRenderTargetPtr MakeTarget(u32 colourSlots)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    target->Lock();
    target->m_uWidth = kWidth;
    target->m_uHeight = kHeight;
    target->m_bUsesFramebuffer = true;
    for (u32 slot = 0; slot < colourSlots; ++slot)
        target->CreateColorTexture(TextureFormat_RGBA8, slot);
    target->CreateDepthTexture(TextureFormat_Depth);
    target->Unlock();
    if (target->m_iHasApiObject != 1)
        target->Restore();
    return target;
}

f32 Luminance(const u8* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

bool IsClearBlue(const u8* p)
{
    return p[0] < 8 && p[1] < 8 && p[2] > 247;
}

// The sample capsule's part names its skeleton's three bones in skeleton order.
bool BuildCapsuleBoneMap(const qCSkeleton& skeleton, qSSkinBoneMap& map)
{
    qCTVector<qCTString<>> names;
    for (const char* name : {"Root", "Spine", "Tip"})
        names.Append(qCTString<>(name));
    return map.Build(names, skeleton);
}

class GlPipelineDraws : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        m_oView.Init(MakeTarget(1));
        m_pPipeline = std::make_unique<qCRenderPipeline>();
        qSRenderPassFamily* main = m_pPipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
        const qSRenderPassDesc* opaque = main->AddPass(kForwardOpaquePass, "Forward Opaque"_qs, 0);
        const qSRenderPassDesc* additive = main->AddPass(kForwardAdditivePass, "Forward Additive"_qs, 4);
        m_pPipeline->AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

        m_pLayer = new qCViewRenderLayer;
        m_pLayer->m_bEnabled = true;
        m_pLayer->m_fSizeScale = 1.0f;
        m_pLayer->m_bForwardLighting = true;
        m_pLayer->AddOpaquePass(opaque);
        m_pLayer->AddAdditivePass(additive);
        m_pLayer->SetCamera(&m_oCamera);
        m_pPools = std::make_unique<qSForwardLightPools>();
        m_pLayer->m_pLightHarvester = m_pPools.get();
        m_pPipeline->AddLayer(m_pLayer);
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();
        UseTarget(1);

        m_oPov.m_vpPasses.Append(m_pLayer->m_vpPasses[0]);
        m_oPov.m_vpPasses.Append(m_pLayer->m_vpPasses[1]);
        m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
        m_pPipeline->AddPov(&m_oPov);

        m_oCamera.SetEye(qCVec3(0.0f, 1.0f, 6.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 1.0f, 0.0f));
        m_oCamera.m_fFov = 50.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 50.0f;
        m_oCamera.m_oClear.m_cClearColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    }
    void ReleaseHeld() override
    {
        m_oPov.m_vRecords.clear();
        m_pOutput.Release();
        for (qCGeometryPtr& geometry : m_apGeometries)
            geometry.Release();
        if (m_pPipeline)
        {
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    // The layer draws into a target of that many colour slots (three: the G-buffer's fields).
    void UseTarget(u32 colourSlots) { m_pLayer->m_oTarget = MakeTarget(colourSlots); }

    qCGeometry* Load(u32 index, const char* file)
    {
        const u32 flags = ResourceLoad_CreateApiObject;
        GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, qCTStringRef<>(file)), &flags, m_apGeometries[index]);
        qCGeometry* geometry = m_apGeometries[index].Get();
        if (!geometry || !geometry->HasApiObject() || geometry->m_vMeshes.IsEmpty() || !geometry->m_vMeshes[0] ||
            !geometry->m_vMeshes[0]->m_pMaterial)
            return nullptr;
        // The pipeline's pass table, as a loaded material gets it.
        m_pPipeline->ResolveMaterialPasses(*geometry->m_vMeshes[0]->m_pMaterial);
        return geometry;
    }

    // One draw of the geometry's first part, as a graphic object submits it.
    qSRenderDrawRecord& Submit(const qCGeometry& geometry, const qCMatrix4& world, const qCBox3& box)
    {
        qSRenderDrawRecord record;
        const qCMesh& mesh = *geometry.m_vMeshes[0];
        record.m_pRenderData = mesh.m_pMeshBuffer.Get();
        record.m_pMaterial = mesh.m_pMaterial.Get();
        m_vWorlds.push_back(std::make_unique<qCMatrix4>(world));
        m_vBoxes.push_back(std::make_unique<qCBox3>(box));
        record.m_pWorldMatrix = m_vWorlds.back().get();
        record.m_pWorldBox = m_vBoxes.back().get();
        m_oPov.m_vRecords.push_back(record);
        return m_oPov.m_vRecords.back();
    }

    qSGlTestImage Render()
    {
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        qSGlTestImage image;
        image.m_uWidth = kWidth;
        image.m_uHeight = kHeight;
        image.m_vPixels.resize(kWidth * kHeight * 4);
        m_pModule->ReadRenderTargetPixels(m_pLayer->m_oTarget.Get(), image.m_vPixels.data());
        return image;
    }

    // The pixel (rows from the top) where a world point shows.
    void PixelOf(const qCVec3& point, u32& x, u32& y) const
    {
        qCMatrix4 viewProjection;
        m_oCamera.GetViewProjMatrix(qCUInt2(kWidth, kHeight), viewProjection);
        qCVec3 clip;
        viewProjection.TransformPointsProjective(&point, &clip, 1);
        x = u32(std::clamp(i32((clip.m_fX * 0.5f + 0.5f) * f32(kWidth)), 0, i32(kWidth) - 1));
        y = u32(std::clamp(i32((0.5f - clip.m_fY * 0.5f) * f32(kHeight)), 0, i32(kHeight) - 1));
    }
    const u8* At(const qSGlTestImage& image, const qCVec3& point) const
    {
        u32 x = 0, y = 0;
        PixelOf(point, x, y);
        return image.At(x, y);
    }

    static const qCBox3& UnitBox()
    {
        static const qCBox3 box(qCVec3(-0.5f, -0.5f, -0.5f), qCVec3(0.5f, 0.5f, 0.5f));
        return box;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    qCViewRenderLayer* m_pLayer = nullptr; // owned by the pipeline
    std::unique_ptr<qSForwardLightPools> m_pPools;
    CSubmittingPov m_oPov;
    qCGeometryPtr m_apGeometries[2];
    std::vector<std::unique_ptr<qCMatrix4>> m_vWorlds;
    std::vector<std::unique_ptr<qCBox3>> m_vBoxes;
    qCTexturePtr m_pOutput;
};
} // namespace

// The sample capsule stands from 0 to 2 on its skeleton's Root, Spine and Tip. A pose that moves
// Spine and Tip 1 m along +x leaves the foot in place and carries the upper half sideways: the
// bones reach the program, which skins the vertices, instead of the bind pose showing.
TEST_F(GlPipelineDraws, SkinnedPartShowsItsPoseNotItsBindPose)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* capsule = Load(0, "SkinnedCapsule.ogeo");
    ASSERT_NE(capsule, nullptr);
    const qCSkeleton* skeleton = capsule->m_pSkeleton.Get();
    ASSERT_TRUE(skeleton && skeleton->GetBoneCount() == 3u);

    qSWorldPose pose;
    skeleton->InitWorldPose(pose);
    for (u32 bone = 1; bone < 3; ++bone)
        pose.m_vMatrices[bone].m_af[3][0] += 1.0f;
    qSSkinBoneMap map;
    ASSERT_TRUE(BuildCapsuleBoneMap(*skeleton, map));

    qSRenderDrawRecord& record =
        Submit(*capsule, qCMatrix4::Identity, qCBox3(qCVec3(-1.0f, -1.0f, -1.0f), qCVec3(3.0f, 3.0f, 1.0f)));
    record.m_pSkinningData = &pose;
    record.m_pSkinningMatrices = &map;
    record.m_pSkinningContext = skeleton;
    const qSGlTestImage image = Render();

    EXPECT_FALSE(IsClearBlue(At(image, qCVec3(0.0f, 0.1f, 0.3f)))) << "the foot stays: " << SaveGlTestImage(image);
    EXPECT_FALSE(IsClearBlue(At(image, qCVec3(1.0f, 1.7f, 0.3f)))) << "the top moved: " << SaveGlTestImage(image);
    EXPECT_TRUE(IsClearBlue(At(image, qCVec3(0.0f, 1.7f, 0.3f)))) << "nothing where it was: " << SaveGlTestImage(image);
}

// Two draws of the one skinned capsule, 3 m apart, the first in the bind pose and the second bent
// 1 m along +x (and the other way round): each shows its own pose, whichever is filed first.
TEST_F(GlPipelineDraws, TwoDrawsOfOneSkinnedMeshEachShowTheirOwnPose)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* capsule = Load(0, "SkinnedCapsule.ogeo");
    ASSERT_NE(capsule, nullptr);
    const qCSkeleton* skeleton = capsule->m_pSkeleton.Get();
    ASSERT_TRUE(skeleton && skeleton->GetBoneCount() == 3u);
    qSWorldPose poses[2];
    for (qSWorldPose& pose : poses)
        skeleton->InitWorldPose(pose);
    for (u32 bone = 1; bone < 3; ++bone)
        poses[1].m_vMatrices[bone].m_af[3][0] += 1.0f;
    qSSkinBoneMap map;
    ASSERT_TRUE(BuildCapsuleBoneMap(*skeleton, map));

    const f32 left = -2.5f, right = 0.5f;
    for (bool bentFirst : {false, true})
    {
        SCOPED_TRACE(bentFirst ? "bent draw filed first" : "bind-pose draw filed first");
        m_oPov.m_vRecords.clear();
        for (u32 i = 0; i < 2; ++i)
        {
            const u32 which = bentFirst ? 1 - i : i;
            const f32 x = which == 0 ? left : right;
            qCMatrix4 world = qCMatrix4::Identity;
            world.SetTranslation(qCVec3(x, 0.0f, 0.0f));
            qSRenderDrawRecord& record =
                Submit(*capsule, world, qCBox3(qCVec3(x - 1.0f, -1.0f, -1.0f), qCVec3(x + 3.0f, 3.0f, 1.0f)));
            record.m_pSkinningData = &poses[which];
            record.m_pSkinningMatrices = &map;
            record.m_pSkinningContext = skeleton;
        }
        const qSGlTestImage image = Render();
        EXPECT_FALSE(IsClearBlue(At(image, qCVec3(left, 1.7f, 0.3f)))) << "bind pose upright: " << SaveGlTestImage(image);
        EXPECT_TRUE(IsClearBlue(At(image, qCVec3(left + 1.0f, 1.7f, 0.3f))))
            << "bind pose not bent: " << SaveGlTestImage(image);
        EXPECT_FALSE(IsClearBlue(At(image, qCVec3(right, 0.1f, 0.3f)))) << "bent foot stays: " << SaveGlTestImage(image);
        EXPECT_FALSE(IsClearBlue(At(image, qCVec3(right + 1.0f, 1.7f, 0.3f))))
            << "bent top moved: " << SaveGlTestImage(image);
        EXPECT_TRUE(IsClearBlue(At(image, qCVec3(right, 1.7f, 0.3f)))) << "bent top gone: " << SaveGlTestImage(image);
    }
}

// A forward-lit cube: an omni light in front of it brightens the face the camera sees far above
// the ambient light alone; the same light behind the cube leaves that face as it was.
TEST_F(GlPipelineDraws, OmniLightLightsTheFaceTurnedTowardsIt)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    Submit(*cube, qCMatrix4::Identity, UnitBox());
    const qCVec3 face(0.0f, 0.0f, 0.5f);
    const f32 ambient = Luminance(At(Render(), face));

    struct Case
    {
        f32 z;
        bool lit;
    };
    for (const Case& c : {Case{2.0f, true}, Case{-2.0f, false}})
    {
        m_pPools->Reset();
        qSForwardLightData* omni = m_pPools->Take(qSForwardLightPools::Pool_Omni);
        ASSERT_NE(omni, nullptr);
        omni->m_uKindCode = ForwardLightCode_Omni;
        omni->m_fDiffuseIntensity = 1.0f;
        omni->m_vPosition = qCVec3(0.0f, 0.0f, c.z);
        omni->m_fMinDistance = 0.0f;
        omni->m_fMaxDistance = 10.0f;
        const qSGlTestImage image = Render();
        const f32 seen = Luminance(At(image, face));
        if (c.lit)
            EXPECT_GT(seen, ambient * 3.0f + 10.0f) << SaveGlTestImage(image);
        else
            EXPECT_NEAR(seen, ambient, 2.0f) << SaveGlTestImage(image);
    }
}

// One instanced draw of the sample cube with the vertex-colour program over the checker texture:
// each copy stands where its matrix puts it, tinted by its own colour, and a copy whose texture
// offset is one check along u shows the checks of the other inverted. Front faces lie parallel to
// the picture, so the same point of both faces is the same texel but for the offset.
TEST_F(GlPipelineDraws, InstancedCopiesTakeTheirColoursAndTextureOffsets)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    qCTexturePtr checker;
    const u32 flags = ResourceLoad_CreateApiObject;
    GetTextureLibrary().GetResource(qCResourceRef("Textures"_qs, "Checker.png"_qs), &flags, checker);
    ASSERT_TRUE(checker && checker->HasApiObject());
    qCMaterialPtr material = CreateDynamicMaterial();
    ASSERT_NE(material.Get(), nullptr);
    material->Lock();
    material->SetShader("u_DiffuseVxColor"_qs);
    material->m_eCullMode = 0;
    material->m_oParams.FindOrAddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(checker);
    material->Unlock();
    m_pPipeline->ResolveMaterialPasses(*material);

    constexpr f32 kSide = 1.6f;
    const qCVec3 centres[2] = {qCVec3(-1.0f, 1.0f, 0.0f), qCVec3(1.0f, 1.0f, 0.0f)};
    qCMatrix4 places[2];
    for (u32 i = 0; i < 2; ++i)
    {
        places[i].m_af[0][0] = places[i].m_af[1][1] = places[i].m_af[2][2] = kSide;
        places[i].SetTranslation(centres[i]);
    }
    const qCColor colours[2] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f)};
    const qSInstanceData offsets[2] = {qSInstanceData{{0.0f, 0.0f, 0.0f, 0.0f}}, qSInstanceData{{0.125f, 0.0f, 0.0f, 0.0f}}};
    qSRenderDrawRecord& record = Submit(*cube, qCMatrix4::Identity, qCBox3(-2.0f, 0.0f, -1.0f, 2.0f, 2.0f, 1.0f));
    record.m_pMaterial = material.Get();
    record.m_pInstanceMatrices = places;
    record.m_pInstanceColors = colours;
    record.m_pInstanceData = offsets;
    record.m_uInstanceCount = 2;
    m_oCamera.SetEye(qCVec3(0.0f, 1.0f, 4.0f));
    m_oCamera.SetTarget(qCVec3(0.0f, 1.0f, 0.0f));
    const qSGlTestImage image = Render();

    // The centres of the front faces' 8 x 8 checks, away from the faces' edges.
    u32 red = 0, green = 0, inverted = 0, samples = 0;
    for (u32 j = 1; j < 7; ++j)
        for (u32 k = 1; k < 7; ++k)
        {
            const qCVec3 local((f32(k) + 0.5f) / 8.0f - 0.5f, (f32(j) + 0.5f) / 8.0f - 0.5f, 0.5f);
            const u8* a = At(image, centres[0] + local * kSide);
            const u8* b = At(image, centres[1] + local * kSide);
            red += a[0] > 20 && a[1] < 8 && a[2] < 8;
            green += b[1] > 20 && b[0] < 8 && b[2] < 8;
            // Checks are 40 or 230 before the tint.
            inverted += (a[0] > 135) != (b[1] > 135);
            ++samples;
        }
    EXPECT_EQ(red, samples) << SaveGlTestImage(image);
    EXPECT_EQ(green, samples) << SaveGlTestImage(image);
    EXPECT_GE(inverted, samples - 2) << inverted << " of " << samples << " " << SaveGlTestImage(image);
    record.m_pMaterial = nullptr;
    m_oPov.m_vRecords.clear();
    checker.Release();
}

// More copies than one instanced call takes: the last copy, the only one in view, is drawn too.
TEST_F(GlPipelineDraws, InstancedCopiesPastOneCallsWorthAreDrawn)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    qCMaterialPtr material = CreateDynamicMaterial();
    ASSERT_NE(material.Get(), nullptr);
    material->Lock();
    material->SetShader("u_DiffuseVxColor"_qs);
    material->m_oParams.FindOrAddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(m_pModule->GetWhiteTexture());
    material->Unlock();
    m_pPipeline->ResolveMaterialPasses(*material);

    const u32 count = qCMaterialRenderPass::kInstancesPerCall + 1;
    // Every copy but the last stands behind the camera.
    std::vector<qCMatrix4> places(count);
    for (qCMatrix4& place : places)
        place.SetTranslation(qCVec3(0.0f, 1.0f, 20.0f));
    places.back().SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
    std::vector<qCColor> colours(count, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    colours.back() = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    qSRenderDrawRecord& record = Submit(*cube, qCMatrix4::Identity, qCBox3(-1.0f, 0.0f, -1.0f, 1.0f, 2.0f, 21.0f));
    record.m_pMaterial = material.Get();
    record.m_pInstanceMatrices = places.data();
    record.m_pInstanceColors = colours.data();
    record.m_uInstanceCount = count;
    const qSGlTestImage image = Render();
    const u8* p = At(image, qCVec3(0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(p[0] > 200 && p[1] < 8 && p[2] < 8)
        << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " " << SaveGlTestImage(image);
    record.m_pMaterial = nullptr;
    m_oPov.m_vRecords.clear();
}

// The view's fog reaches the fogged variant: a cube beyond the fog's end takes the fog colour.
TEST_F(GlPipelineDraws, FogTintsTheDrawTowardsTheFogColour)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    Submit(*cube, qCMatrix4::Identity, UnitBox());
    qCFogSettings fog(1.0f, 3.0f);
    fog.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    fog.m_bEnabled = true;
    m_pLayer->SetFog(fog);
    const qSGlTestImage image = Render();
    const u8* p = At(image, qCVec3(0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(p[0] > 240 && p[1] < 16 && p[2] < 16)
        << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " " << SaveGlTestImage(image);
    // Nearer than the fog's start: untinted.
    fog.m_fStart = 20.0f;
    fog.m_fEnd = 40.0f;
    m_pLayer->SetFog(fog);
    const qSGlTestImage near = Render();
    EXPECT_LT(At(near, qCVec3(0.0f, 0.0f, 0.5f))[0], 200) << SaveGlTestImage(near);
}

// A cube turned 30 degrees about y, then stretched 2 x 0.5 x 1: the G-buffer's normals are those
// of its faces under the inverse transpose of its world matrix, which the world matrix itself
// would tilt the other way.
TEST_F(GlPipelineDraws, NonUniformlyScaledCubeKeepsItsFaceNormals)
{
    ASSERT_TRUE(IsReady());
    UseTarget(3);
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    const f32 c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    const f32 scale[3] = {2.0f, 0.5f, 1.0f};
    // Rows are the images of the axes (row vectors): rotation first, then the scale.
    qCMatrix4 world;
    const f32 rotated[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    for (u32 r = 0; r < 3; ++r)
        for (u32 k = 0; k < 3; ++k)
            world.m_af[r][k] = rotated[r][k] * scale[k];
    Submit(*cube, world, qCBox3(qCVec3(-2.0f, -1.0f, -2.0f), qCVec3(2.0f, 1.0f, 2.0f)));
    m_oCamera.SetEye(qCVec3(1.2f, 1.2f, 2.8f));
    m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    // Uncovered texels keep alpha 0.
    m_oCamera.m_oClear.m_cClearColor = qCColor(0.0f, 0.0f, 0.0f, 0.0f);
    Render();

    // Each face's normal: rotated, divided by the scale, normalised.
    std::vector<qCVec3> expected;
    for (u32 axis = 0; axis < 3; ++axis)
        for (const f32 sign : {1.0f, -1.0f})
        {
            qCVec3 n(0.0f, 0.0f, 0.0f);
            f32* v = &n.m_fX;
            for (u32 k = 0; k < 3; ++k)
                v[k] = sign * rotated[axis][k] / scale[k];
            n.Normalize();
            expected.push_back(n);
        }
    const qCTexture* normals = m_pLayer->m_oTarget->m_aColorTextures[2].Get();
    ASSERT_NE(normals, nullptr);
    const auto* object = static_cast<const qCGlTexture*>(normals->GetGpuObject());
    ASSERT_NE(object, nullptr);
    std::vector<u8> pixels(size_t(kWidth) * kHeight * 4);
    glBindTexture(GL_TEXTURE_2D, object->m_uName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    u32 covered = 0, matching = 0, tilted = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        if (pixels[i + 3] != 255)
            continue;
        ++covered;
        const qCVec3 n(pixels[i] / 127.5f - 1.0f, pixels[i + 1] / 127.5f - 1.0f, pixels[i + 2] / 127.5f - 1.0f);
        for (const qCVec3& e : expected)
            if ((n - e).GetNorm() < 0.06f)
            {
                ++matching;
                tilted += std::fabs(e.m_fY) < 0.5f;
                break;
            }
    }
    ASSERT_GT(covered, kWidth * kHeight / 20);
    // Edge texels aside, every covered texel holds one of the faces' normals, side faces included.
    EXPECT_GT(matching, covered * 9 / 10) << matching << " of " << covered;
    EXPECT_GT(tilted, covered / 4);
}

// The render module's red colour material sets "u_color": its draws are red, not the colour the
// program was left with.
TEST_F(GlPipelineDraws, RedColourMaterialDrawsRed)
{
    ASSERT_TRUE(IsReady());
    qCGeometry* cube = Load(0, "Cube.ogeo");
    ASSERT_NE(cube, nullptr);
    qCMaterial* red = m_pModule->GetDefaults()->m_apColorMaterials[qCRenderDefaults::MaterialRed].Get();
    ASSERT_NE(red, nullptr);
    m_pPipeline->ResolveMaterialPasses(*red);
    Submit(*cube, qCMatrix4::Identity, UnitBox()).m_pMaterial = red;
    const qSGlTestImage image = Render();
    const u8* p = At(image, qCVec3(0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0)
        << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " " << SaveGlTestImage(image);
}

namespace
{
// A panorama face rendered on its own.
class CFacePipeline : public qCDefaultDeferredPBRRenderPipeline
{
public:
    using qCDefaultDeferredPBRRenderPipeline::RenderPanoramaFace;
};

// The deferred pipeline with nothing in its scene: an additive draw filed into its forward layer.
class GlDeferredForwardLayer : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        m_oView.Init(MakeTarget(1));
        m_pPipeline = std::make_unique<CFacePipeline>();
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->CreateGlobalParams();
        m_oPov.m_vpPasses.Append(m_pPipeline->GetForwardLayer()->m_vpPasses[2]);
        m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
        m_pPipeline->AddPov(&m_oPov);
        m_oCamera.SetEye(qCVec3(0.0f, 1.0f, 6.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 50.0f;
    }
    void ReleaseHeld() override
    {
        m_oPov.m_vRecords.clear();
        m_pOutput.Release();
        m_pMaterial.Release();
        m_pCube.Release();
        if (m_pPipeline)
        {
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline.reset();
        }
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    // An additive cube of that colour at the origin, filed into the forward layer.
    void AddCube(const qCVec4& colour)
    {
        const u32 flags = ResourceLoad_CreateApiObject;
        GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pCube);
        ASSERT_TRUE(m_pCube && m_pCube->HasApiObject() && !m_pCube->m_vMeshes.IsEmpty());
        m_pMaterial = CreateEmissiveMaterial(&colour);
        m_pMaterial->m_eTransparency = MaterialTransparency_Additive;
        m_pPipeline->ResolveMaterialPasses(*m_pMaterial);
        static const qCBox3 box(qCVec3(-0.5f, -0.5f, -0.5f), qCVec3(0.5f, 0.5f, 0.5f));
        qSRenderDrawRecord record;
        record.m_pRenderData = m_pCube->m_vMeshes[0]->m_pMeshBuffer.Get();
        record.m_pMaterial = m_pMaterial.Get();
        record.m_pWorldMatrix = &qCMatrix4::Identity;
        record.m_pWorldBox = &box;
        m_oPov.m_vRecords.push_back(record);
    }
    qSGlTestImage ReadView() const { return ReadTarget(m_oView.m_pTarget.Get()); }
    qSGlTestImage ReadLayer(const qIRenderLayer& layer) const { return ReadTarget(layer.m_oTarget.Get()); }
    qSGlTestImage ReadTarget(qCRenderTarget* target) const
    {
        qSGlTestImage view;
        view.m_uWidth = kWidth;
        view.m_uHeight = kHeight;
        view.m_vPixels.resize(kWidth * kHeight * 4);
        m_pModule->ReadRenderTargetPixels(target, view.m_vPixels.data());
        for (u32 i = 3; i < view.m_vPixels.size(); i += 4)
            view.m_vPixels[i] = 255;
        return view;
    }

    std::unique_ptr<CFacePipeline> m_pPipeline;
    CSubmittingPov m_oPov;
    qCGeometryPtr m_pCube;
    qCMaterialPtr m_pMaterial;
    qCTexturePtr m_pOutput;
};
} // namespace

// The forward layer draws into the composited picture through a frame buffer of its own: an
// additive red cube shows in the view's final picture, nowhere else.
TEST_F(GlDeferredForwardLayer, AdditiveDrawReachesTheFinalPicture)
{
    ASSERT_TRUE(IsReady());
    AddCube(qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(HasFatalFailure());
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const qSGlTestImage view = ReadView();
    const u8* centre = view.At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(centre[0] > 128 && centre[1] < 64 && centre[2] < 64)
        << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]) << " " << SaveGlTestImage(view);
    const u8* corner = view.At(2, 2);
    EXPECT_LT(corner[0], 64) << SaveGlTestImage(view);
}

// A panorama face is the composited HDR scene the pipeline names as its output, not the final
// picture: a dim red cube keeps its linear value there, while the final compositing's gamma lifts it.
TEST_F(GlDeferredForwardLayer, PanoramaFaceReadsTheOutputTextureNotTheFinalPicture)
{
    ASSERT_TRUE(IsReady());
    AddCube(qCVec4(0.3f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(HasFatalFailure());
    qCImage face;
    ASSERT_TRUE(m_pPipeline->RenderPanoramaFace(m_oCamera, 0, face));
    ASSERT_EQ(face.GetWidth(), kWidth);
    ASSERT_EQ(face.GetHeight(), kHeight);
    const u8* hdr = face.GetPixels() + (size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
    const u8 final = ReadView().At(kWidth / 2, kHeight / 2)[0];
    EXPECT_NEAR(hdr[0], 77, 6);
    EXPECT_GT(final, hdr[0] + 40);
}

// A pipeline that draws below its view's size (a resolution factor) hands its face back at the
// view's size, resampled, so that a probe's panorama keeps its size.
TEST_F(GlDeferredForwardLayer, PanoramaFaceDrawnBelowTheViewsSizeComesBackAtTheViewsSize)
{
    ASSERT_TRUE(IsReady());
    AddCube(qCVec4(0.3f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(HasFatalFailure());
    // The layers keep the size they were set up at while the view's doubles.
    m_oView.m_oViewport.m_uWidth = 2 * kWidth;
    m_oView.m_oViewport.m_uHeight = 2 * kHeight;
    qCImage face;
    const bool drawn = m_pPipeline->RenderPanoramaFace(m_oCamera, 0, face);
    m_oView.m_oViewport.m_uWidth = kWidth;
    m_oView.m_oViewport.m_uHeight = kHeight;
    ASSERT_TRUE(drawn);
    ASSERT_EQ(face.GetWidth(), 2 * kWidth);
    ASSERT_EQ(face.GetHeight(), 2 * kHeight);
    EXPECT_NEAR(face.GetPixels()[(size_t(kHeight) * 2 * kWidth + kWidth) * 4], 77, 8);
    EXPECT_LT(face.GetPixels()[(size_t(2) * 2 * kWidth + 2) * 4], 20);
}

// A small over-bright additive box saturates to white in the final picture, bloom off and on: every
// one of its pixels sits on an edge, where the colour table was once read at a coarse level (its mean
// grey), so they and the glow ring around them stopped at half.
TEST_F(GlDeferredForwardLayer, SmallBrightBoxIsWhiteInTheFinalPicture)
{
    ASSERT_TRUE(IsReady());
    AddCube(qCVec4(30.0f, 30.0f, 30.0f, 1.0f));
    ASSERT_FALSE(HasFatalFailure());
    qCMatrix4 small = qCMatrix4::Identity;
    small.m_af[0][0] = small.m_af[1][1] = small.m_af[2][2] = 0.2f;
    m_oPov.m_vRecords[0].m_pWorldMatrix = &small;
    m_oCamera.SetEye(qCVec3(0.0f, 0.0f, -10.0f));
    for (const f32 glowMix : {0.0f, 1.0f})
    {
        qCBloomRenderBlocSettings bloom;
        bloom.m_fGlowMix = glowMix;
        m_pPipeline->ApplySettings(&bloom);
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        const qSGlTestImage view = ReadView();
        const qSGlTestImage forward = ReadLayer(*m_pPipeline->GetForwardLayer());
        u32 box = 0, ring = 0;
        for (u32 y = 1; y + 1 < kHeight; ++y)
            for (u32 x = 1; x + 1 < kWidth; ++x)
            {
                const u8* p = view.At(x, y);
                if (forward.At(x, y)[0] == 255)
                {
                    ++box;
                    EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255)
                        << glowMix << " at " << x << "," << y << ": " << int(p[0]) << " " << SaveGlTestImage(view);
                }
                else if (forward.At(x + 1, y)[0] == 255 || forward.At(x - 1, y)[0] == 255)
                    ring = std::max(ring, u32(p[0]));
            }
        EXPECT_GT(box, 0u) << SaveGlTestImage(view);
        if (glowMix > 0.0f)
            EXPECT_GT(ring, 160u) << SaveGlTestImage(view);
        else
            EXPECT_EQ(ring, 0u) << SaveGlTestImage(view);
    }
}

} // namespace PipelineDraws
