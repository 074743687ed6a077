#include "app/EngineSettings.h"
#include "kernel/color/Color.h"
#include "meta/MetaTestSupport.h"
#include "render/DrawItem.h"
#include "render/Geometry.h"
#include "render/LightShaderParams.h"
#include "render/MeshBufferItem.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "render/gl/GlslProgram.h"
#include "render/pipeline/layers/RenderPass.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <epoxy/gl.h>

#include <cmath>
#include <memory>

namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

// The sample geometries drawn through the GL module, on the sample root.
class GlGeometry : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
    }
    void ReleaseHeld() override
    {
        m_pGeometry.Release();
    }

    qCGeometryPtr m_pGeometry;
};

qCVec3 Normalized(qCVec3 v)
{
    v.Normalize();
    return v;
}

// World to view (the camera looks down its -Z) for an eye looking at the origin, Y up.
qCMatrix4 LookAtOrigin(const qCVec3& eye)
{
    const qCVec3 f = Normalized(qCVec3() - eye);
    const qCVec3 r = Normalized(f.Cross(qCVec3(0, 1, 0)));
    const qCVec3 u = r.Cross(f);
    qCMatrix4 view;
    f32* m = view.GetData();
    const qCVec3 columns[3] = {r, u, qCVec3() - f};
    for (u32 c = 0; c < 3; ++c)
    {
        m[0 * 4 + c] = columns[c].m_fX;
        m[1 * 4 + c] = columns[c].m_fY;
        m[2 * 4 + c] = columns[c].m_fZ;
        m[3 * 4 + c] = -columns[c].Dot(eye);
    }
    return view;
}

// The pixel a model-space point lands on.
void Project(const qCMatrix4& mvp, const qCVec3& p, u32& x, u32& y)
{
    const f32* m = mvp.GetData();
    f32 clip[4];
    for (u32 j = 0; j < 4; ++j)
        clip[j] = p.m_fX * m[j] + p.m_fY * m[4 + j] + p.m_fZ * m[8 + j] + m[12 + j];
    x = u32((clip[0] / clip[3] + 1.0f) * 0.5f * f32(kWidth));
    y = u32((clip[1] / clip[3] + 1.0f) * 0.5f * f32(kHeight));
}

// Mean of r + g + b over the 5 x 5 pixels about (x, y).
f32 Brightness(const qSGlTestImage& image, u32 x, u32 y)
{
    u32 sum = 0;
    for (u32 dy = 0; dy < 5; ++dy)
        for (u32 dx = 0; dx < 5; ++dx)
        {
            const u8* p = image.At(x + dx - 2, y + dy - 2);
            sum += u32(p[0]) + p[1] + p[2];
        }
    return f32(sum) / 25.0f;
}
} // namespace

// The sample cube read from its file, given its GPU objects as the library loads it, and drawn
// from its OpenGL mesh buffer with its lit material under one directional light coming from +X
// and +Y. Seen from -X, +Y, -Z: the top face is lit, the -X and -Z faces turned from the light get
// the ambient light only. The hidden +X and +Z faces come after them in the file and +X is lit:
// only the depth test keeps them behind. The background stays.
TEST_F(GlGeometry, LitCubeFromItsFileFollowsTheLightAndDepth)
{
    const u32 flags = ResourceLoad_CreateApiObject;
    GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pGeometry);
    ASSERT_TRUE(m_pGeometry && !m_pGeometry->IsMissing());
    ASSERT_TRUE(m_pGeometry->HasApiObject());
    ASSERT_EQ(m_pGeometry->GetMeshCount(), 1u);
    const qCMesh& mesh = *m_pGeometry->m_vMeshes[0];
    qCMaterial* lit = mesh.m_pMaterial.Get();
    ASSERT_TRUE(lit && !lit->m_bPlaceholder && lit->UiGetShader());
    qCMeshBuffer* buffer = mesh.m_pMeshBuffer.Get();
    ASSERT_TRUE(buffer && buffer->HasApiObject() && !buffer->IsMissing());
    EXPECT_EQ(buffer->GetGpuTriangleCount(), 12u);

    u64 key = 0;
    qShaderVariantKey::SetField(key, ShaderVariantField_LightCount, 1);
    // The light kind the pipeline writes into the key for a directional light.
    qShaderVariantKey::SetLightType(key, 0, ForwardLightCode_Directional);
    const qCShaderVariantPtr* slot = lit->UiGetShader()->GetVariant(key, nullptr);
    ASSERT_TRUE(slot && *slot && (*slot)->GetGpuObject());
    qCShaderVariant* variant = slot->Get();
    m_pModule->BindShaderProgram(*variant);

    glViewport(0, 0, kWidth, kHeight);
    m_pModule->Clear(qCColor(0.0f, 0.0f, 1.0f, 1.0f), true, true);
    qSRenderState depth;
    depth.m_iDepthTest = 1;
    depth.m_bDepthWrite = true;
    m_pModule->ApplyRenderState(depth);
    // Both sides drawn: the depth test alone decides what shows.
    lit->m_eCullMode = 0;
    qSDrawContext context;
    context.m_pVariant = variant;
    m_pModule->ApplyMaterialPass(*lit, context);

    qCMatrix4 projection;
    projection.SetPerspective(0.9f, f32(kWidth) / f32(kHeight), 0.5f, 20.0f);
    qCMatrix4 mvp;
    mvp.SetProduct(projection, LookAtOrigin(qCVec3(-2.0f, 1.6f, -2.6f)));
    // The engine's matrices as the transform parameters carry them (the model is the identity).
    qCShaderParamSet transform;
    transform.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(mvp);
    transform.AddMatrix4Param(qCHashId("normalWorld"_qs))->SetValue(qCMatrix4());
    m_pModule->ApplyShaderParams(*variant, transform, {});
    qSForwardLight sun;
    sun.m_v4Colour = qCVec4(1.0f, 1.0f, 1.0f, 1.0f);
    sun.m_v3Direction = Normalized(qCVec3(-1.0f, -1.0f, 0.0f));
    qSForwardLightList lights;
    lights.m_apLights[0] = &sun;
    lights.m_uHeader = 1 | ForwardLights_Directions;
    qCShaderParamSet lightSet;
    qCLightShaderParams lightParams;
    lightParams.FillLightParams(lights, lightSet, context);
    m_pModule->ApplyShaderParams(*variant, lightSet, {});

    qSRenderItem item;
    item.m_pMeshBuffer = buffer;
    m_pModule->DrawRenderItem(item);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    u32 x = 0, y = 0;
    Project(mvp, qCVec3(0.0f, 0.5f, 0.0f), x, y);
    const f32 top = Brightness(image, x, y);
    Project(mvp, qCVec3(-0.5f, 0.0f, 0.0f), x, y);
    const f32 side = Brightness(image, x, y);
    Project(mvp, qCVec3(0.0f, 0.0f, -0.5f), x, y);
    const f32 front = Brightness(image, x, y);
    EXPECT_GT(side, 0.0f) << SaveGlTestImage(image);
    EXPECT_GT(top, side * 3.0f) << SaveGlTestImage(image);
    EXPECT_GT(top, front * 3.0f) << SaveGlTestImage(image);
    for (const u8* corner : {image.At(2, 2), image.At(kWidth - 3, kHeight - 3)})
        EXPECT_TRUE(corner[0] == 0 && corner[1] == 0 && corner[2] == 255) << SaveGlTestImage(image);
}
