/*
 * Draws shapes, points, lines and mesh buffers through the immediate renderer into an off-screen
 * target and checks the pixels that come back. The fixture gives the module and a screen
 * projection the same camera, so a test can turn a world point into the image pixel where it must
 * appear. Draw calls fill batches, and the picture and the recorded GL state are judged after
 * FlushBatches. ReleaseHeld gives the target's GPU objects back through the module. One test
 * leaves the renderer aside and covers the small GLSL program helper by itself.
 */
#include "kernel/color/Color.h"
#include "meta/MetaTestSupport.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/RenderDefaults.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/ViewUtils.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlImRenderer.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSimpleProgram.h"
#include "render/gl/GlslProgram.h"
#include "render/ShaderVariant.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"

#include <epoxy/gl.h>

#include <cmath>
#include <memory>

namespace
{
constexpr u32 kImWidth = 320;
constexpr u32 kImHeight = 180;

// A 320 x 180 target with depth on the sample root, a look-at camera from (0, 0, 10) towards the
// origin and an OpenGL immediate renderer of the module.
class GlImRendererTest : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pTarget = CreateDynamicRenderTarget();
        ASSERT_TRUE(m_pTarget);
        m_pTarget->m_uWidth = kImWidth;
        m_pTarget->m_uHeight = kImHeight;
        ASSERT_TRUE(m_pTarget->CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pTarget->CreateDepthTexture(TextureFormat_Depth16));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*m_pTarget));
        m_pModule->SetRenderTarget(m_pTarget.Get());
        glViewport(0, 0, kImWidth, kImHeight);

        const qCVec3 eye(0, 0, 10);
        qCMatrix4 view, projection, viewProjection;
        SetLookAt(view, eye, qCVec3(0, 0, 0), qCVec3(0, 1, 0));
        projection.SetPerspective(1.0f, f32(kImWidth) / f32(kImHeight), 0.5f, 100.0f);
        m_pModule->SetProjectionMatrix(projection);
        m_pModule->SetViewMatrix(view);
        viewProjection.SetProduct(projection, view);
        // Tests find their pixels with this product of the same two matrices the module was given;
        // changing only one side would move the picture away from the expected points.
        m_oView.Set(viewProjection, f32(kImWidth), f32(kImHeight));

        m_pRenderer.reset(static_cast<qCGlImRenderer*>(m_pModule->CreateImRenderer()));
        ASSERT_TRUE(m_pRenderer);
        m_pRenderer->m_v3CameraPosition = eye;
        m_pRenderer->m_v3CameraUp = qCVec3(0, 1, 0);
        m_pRenderer->m_v3CameraBack = qCVec3(0, 0, 1);
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    }
    void ReleaseHeld() override
    {
        // The renderer goes before the target it drew into. The target is unbound before its GPU
        // objects are destroyed, and its reference is dropped last because its textures are
        // reached through it. Module and target are tested for null because SetUp may have stopped
        // early.
        m_pRenderer.reset();
        m_pMeshBuffer.Release();
        m_pMaterial.Release();
        if (!m_pModule)
            return;
        m_pModule->SetRenderTarget(nullptr);
        if (m_pTarget)
        {
            m_pModule->DestroyRenderTargetGpuObject(*m_pTarget);
            if (m_pTarget->m_aColorTextures[0])
                m_pModule->DestroyTextureGpuObject(*m_pTarget->m_aColorTextures[0]);
            if (m_pTarget->m_pDepthTexture)
                m_pModule->DestroyTextureGpuObject(*m_pTarget->m_pDepthTexture);
        }
        m_pTarget.Release();
    }

    qSGlTestImage Read() { return ReadGlTestImage(kImWidth, kImHeight); }

    // The image pixel (bottom row first) of a world point.
    static bool PixelOf(const qSViewportProjection& view, const qCVec3& p, u32& x, u32& y)
    {
        const qCVec3 s = ProjectToScreen(view, p);
        // Written as a negated range test so that a NaN coordinate also counts as outside;
        // converting a NaN or a value of -1 or less to u32 would be undefined.
        if (!(s.m_fX >= 0.0f && s.m_fX < f32(kImWidth) && s.m_fY >= 0.0f && s.m_fY < f32(kImHeight)))
            return false;
        x = u32(s.m_fX);
        // The projection counts rows from the top and the image from the bottom: row 0 becomes
        // 179.
        y = kImHeight - 1 - u32(s.m_fY);
        return true;
    }

    // The pixel or one of its neighbours within d has the colour (channels above 200 or below 50).
    static bool NearColour(const qSGlTestImage& image, u32 x, u32 y, u32 d, const u8 (&rgb)[3])
    {
        // The lower bounds are clamped before subtracting, since y - d would wrap for y = 0 and d
        // = 1 and the loop would not run. With d = 0 only the pixel itself is tested.
        for (u32 yy = y > d ? y - d : 0; yy <= y + d && yy < kImHeight; ++yy)
            for (u32 xx = x > d ? x - d : 0; xx <= x + d && xx < kImWidth; ++xx)
            {
                const u8* p = image.At(xx, yy);
                bool same = true;
                // A wanted channel of 0 needs less than 50 and any other more than 200, so a
                // blended value such as 128 matches neither. Alpha is not looked at.
                for (u32 c = 0; c < 3; ++c)
                    same = same && (rgb[c] ? p[c] > 200 : p[c] < 50);
                if (same)
                    return true;
            }
        return false;
    }

    qCRenderTargetPtr m_pTarget;
    qCMeshBufferPtr m_pMeshBuffer;
    qCMaterialPtr m_pMaterial;
    qSViewportProjection m_oView;
    std::unique_ptr<qCGlImRenderer> m_pRenderer;
};

const u8 kImRed[3] = {255, 0, 0};
const u8 kImGreen[3] = {0, 255, 0};
const u8 kImBlue[3] = {0, 0, 255};
const u8 kImYellow[3] = {255, 255, 0};
const u8 kImMagenta[3] = {255, 0, 255};
} // namespace

TEST_F(GlImRendererTest, WireBoxFilledSphereAndDepthOrderedBoxes)
{
    qCGlImRenderer& r = *m_pRenderer;
    const qCVec3 wireMin(-5, -1, -1), wireMax(-3, 1, 1);
    r.DrawBoxRecord(qSImBox(wireMin, wireMax), qSImDrawParams(qCColor(1, 0, 0, 1)));
    qSImDrawParams solid(qCColor(0, 1, 0, 1));
    solid.m_bWireframe = 0;
    r.DrawSphere(qSImSphere(qCVec3(3.5f, 0, 0), 1.0f, 1.0f), solid);
    // The nearer blue box first, the farther yellow one after: depth keeps blue in front.
    solid.m_oColor = qCColor(0, 0, 1, 1);
    r.DrawBoxRecord(qSImBox(qCVec3(-0.5f, -0.5f, 1.0f), qCVec3(0.5f, 0.5f, 2.0f)), solid);
    solid.m_oColor = qCColor(1, 1, 0, 1);
    // It is wider than the blue box so that a rim stays visible: the point (1.2, 1.2, -1) is 11 in
    // front of the eye and shows at 1.2 / 11 = 0.11, while the blue front corner at z = 2 reaches
    // only 0.5 / 8 = 0.06.
    r.DrawBoxRecord(qSImBox(qCVec3(-1.5f, -1.5f, -2.0f), qCVec3(1.5f, 1.5f, -1.0f)), solid);
    // A large box wholly behind the camera.
    solid.m_oColor = qCColor(1, 0, 1, 1);
    // A point behind the eye has a negative w, and dividing by it without clipping would mirror
    // the box onto the screen.
    r.DrawBoxRecord(qSImBox(qCVec3(-50, -50, 15), qCVec3(50, 50, 20)), solid);
    r.FlushBatches();

    const qSGlTestImage image = Read();
    // Lines at the wire box's projected corners.
    for (u32 i = 0; i < 8; ++i)
    {
        const qCVec3 corner((i & 1) ? wireMax.m_fX : wireMin.m_fX, (i & 2) ? wireMax.m_fY : wireMin.m_fY,
                            (i & 4) ? wireMax.m_fZ : wireMin.m_fZ);
        u32 x = 0, y = 0;
        ASSERT_TRUE(PixelOf(m_oView, corner, x, y));
        // A line is thin and may be rasterised one pixel beside the projected corner, hence the
        // distance of 1; the filled shapes below are tested at the exact pixel.
        EXPECT_TRUE(NearColour(image, x, y, 1, kImRed)) << "corner " << i << " at " << x << ", " << y << " " << SaveGlTestImage(image);
    }
    u32 x = 0, y = 0;
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(3.5f, 0, 0), x, y));
    EXPECT_TRUE(NearColour(image, x, y, 0, kImGreen)) << SaveGlTestImage(image);
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(0, 0, 0), x, y));
    EXPECT_TRUE(NearColour(image, x, y, 0, kImBlue)) << "the nearer box in front " << SaveGlTestImage(image);
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(1.2f, 1.2f, -1.0f), x, y));
    EXPECT_TRUE(NearColour(image, x, y, 0, kImYellow)) << SaveGlTestImage(image);
    u32 magenta = 0;
    for (u32 yy = 0; yy < kImHeight; ++yy)
        for (u32 xx = 0; xx < kImWidth; ++xx)
            magenta += NearColour(image, xx, yy, 0, kImMagenta) ? 1 : 0;
    EXPECT_EQ(magenta, 0u) << "nothing from the box behind the camera " << SaveGlTestImage(image);

    // The flush leaves the shared batches empty and no per-frame batch.
    EXPECT_EQ(r.GetFrameBatches().GetCount(), 0u);
    for (const qSImBatch* batch : r.GetSharedBatches())
        EXPECT_TRUE(batch->IsEmpty());
}

// Filled shapes are drawn vertex by vertex, with no client array pointed at the batch's mesh, and
// points of several colours in one batch keep theirs.
TEST_F(GlImRendererTest, FilledShapesUseNoClientArraysAndPointsKeepTheirColours)
{
    qCGlImRenderer& r = *m_pRenderer;
    // Known null pointers are put in before the flush. The two read-back variables further down
    // start at a non-null address, so finding null there shows both that GL answered and that the
    // flush left no array set.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    qSImDrawParams solid(qCColor(0, 1, 0, 1));
    solid.m_bWireframe = false;
    r.DrawBoxRecord(qSImBox(qCVec3(-1, -1, -1), qCVec3(1, 1, 1)), solid);
    const qCVec3 red(-4, 0, 0), blue(4, 0, 0);
    qSImDrawParams points(qCColor(1, 0, 0, 1));
    points.m_fSize = 5.0f;
    r.DrawPoints(qSImPointView{1, &red}, points);
    points.m_oColor = qCColor(0, 0, 1, 1);
    r.DrawPoints(qSImPointView{1, &blue}, points);
    r.FlushBatches();
    void* vertices = &r;
    void* colours = &r;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertices);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colours);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(colours, nullptr);

    const qSGlTestImage image = Read();
    u32 x = 0, y = 0;
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(0, 0, 0), x, y));
    EXPECT_TRUE(NearColour(image, x, y, 0, kImGreen)) << SaveGlTestImage(image);
    ASSERT_TRUE(PixelOf(m_oView, red, x, y));
    EXPECT_TRUE(NearColour(image, x, y, 1, kImRed)) << SaveGlTestImage(image);
    ASSERT_TRUE(PixelOf(m_oView, blue, x, y));
    EXPECT_TRUE(NearColour(image, x, y, 1, kImBlue)) << SaveGlTestImage(image);
}

TEST_F(GlImRendererTest, EmptyBatchesChangeNoStateAndOwnBatchesAreDeleted)
{
    qCGlImRenderer& r = *m_pRenderer;
    qSImDrawParams blended(qCColor(1, 0, 0, 1));
    blended.m_bAlphaBlend = true;
    blended.m_bDepthTest = false;
    r.DrawLine(qCVec3(0, 0, 0), qCVec3(1, 0, 0), blended);
    r.FlushBatches();
    EXPECT_TRUE(m_oState.m_bBlend);
    EXPECT_EQ(m_oState.m_uDepthMode, 0u);
    // The batch is kept, empty: flushing it again touches nothing.
    m_oState.SetDepthMode(1);
    m_oState.EnableBlend(false);
    // Blend and depth mode now hold the opposite of what the batch would set, so applying it again
    // would show.
    r.FlushBatches();
    EXPECT_FALSE(m_oState.m_bBlend);
    EXPECT_EQ(m_oState.m_uDepthMode, 1u);

    qSImDrawParams own(qCColor(0, 1, 0, 1));
    // Such a batch goes to the per-frame list, which is empty again after the flush, while shared
    // batches are kept for reuse.
    own.m_bSharedBatch = false;
    r.DrawLine(qCVec3(-3, 0, 0), qCVec3(3, 0, 0), own);
    ASSERT_EQ(r.GetFrameBatches().GetCount(), 1u);
    r.FlushBatches();
    EXPECT_EQ(r.GetFrameBatches().GetCount(), 0u);
    const qSGlTestImage image = Read();
    u32 x = 0, y = 0;
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(0, 0, 0), x, y));
    EXPECT_TRUE(NearColour(image, x, y, 1, kImGreen)) << SaveGlTestImage(image);
}

TEST_F(GlImRendererTest, SimpleProgramBuildsOnceAndRefusesBadSources)
{
    qCGlSimpleProgram program;
    // A failed build leaves the object unbuilt but free to try again, as the good sources below do
    // with the same object.
    EXPECT_FALSE(program.Build("#version 150\nvoid main() { not glsl }", "#version 150\nvoid main() {}"));
    EXPECT_FALSE(program.IsBuilt());
    const char* vertex = "#version 150\nin vec3 vPosition;\nin vec4 vColor;\nout vec4 colour;\nuniform mat4 m4transform;\n"
                         "void main() { colour = vColor; gl_Position = m4transform * vec4(vPosition, 1.0); }\n";
    const char* fragment = "#version 150\nin vec4 colour;\nout vec4 result;\nvoid main() { result = colour; }\n";
    ASSERT_TRUE(program.Build(vertex, fragment));
    EXPECT_TRUE(program.Build(nullptr, nullptr)) << "a built program answers true at once";
    EXPECT_GE(program.GetPositionLocation(), 0);
    EXPECT_GE(program.GetColorLocation(), 0);
    // One triangle over the target's centre, in clip space.
    m_oState.SetDepthMode(0);
    const f32 positions[9] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
    const f32 colours[12] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    program.DrawTriangles3D(1, positions, colours);
    glUseProgram(0);
    const qSGlTestImage image = Read();
    EXPECT_TRUE(NearColour(image, kImWidth / 2, kImHeight / 2, 0, kImBlue)) << SaveGlTestImage(image);

    // A shader's linked program is borrowed: releasing the borrower leaves it to its shader.
    qCShaderVariant variant;
    qCGlSimpleProgram borrower;
    // Adopting needs both a GPU object on the variant and a non-zero program in it; the steps
    // below supply them one at a time.
    EXPECT_FALSE(borrower.Adopt(variant)) << "no GPU object";
    qCGlslShaderInfo info;
    variant.SetGpuObject(&info);
    EXPECT_FALSE(borrower.Adopt(variant)) << "no program";
    info.m_uProgram = program.GetProgram();
    ASSERT_TRUE(borrower.Adopt(variant));
    EXPECT_GE(borrower.GetColorLocation(), 0);
    borrower.Release();
    EXPECT_EQ(glIsProgram(info.m_uProgram), GL_TRUE);
    // The id still belongs to program, and info, declared after variant, is destroyed before it.
    // Both links are cut here so that variant is not left pointing at a dead object.
    info.m_uProgram = 0;
    variant.SetGpuObject(nullptr);

    program.Release();
    EXPECT_FALSE(program.IsBuilt());
}

// A mesh buffer drawn through the flush with its material's program lands where its transform puts
// it; one whose material has no shader (and no wireframe material to stand in) draws nothing; and
// the client-memory batches drawn after the program's vertex arrays still show.
TEST_F(GlImRendererTest, MeshBuffersDrawWithTheirMaterialUnderTheirTransform)
{
    const qCVec3 corners[4] = {qCVec3(-1, -1, 0), qCVec3(1, -1, 0), qCVec3(1, 1, 0), qCVec3(-1, 1, 0)};
    const qCVec2 uv[4] = {qCVec2(0, 0), qCVec2(1, 0), qCVec2(1, 1), qCVec2(0, 1)};
    m_pMeshBuffer = CreateQuadMeshBuffer(corners, uv, qCColor(1, 1, 1, 1));
    ASSERT_TRUE(m_pMeshBuffer);
    if (!m_pMeshBuffer->HasApiObject())
    {
        ASSERT_TRUE(m_pMeshBuffer->CreateApiObject());
    }
    m_pMaterial = CreateDynamicMaterial();
    m_pMaterial->Lock();
    m_pMaterial->SetShader("u_EmissiveColor"_qs);
    m_pMaterial->Unlock();
    ASSERT_NE(m_pMaterial->UiGetShader(), nullptr);
    // Cull mode 0 draws both sides, so the winding of the corners cannot hide the quad.
    m_pMaterial->m_eCullMode = 0;
    m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(qCVec4(1, 0, 0, 1));

    qCGlImRenderer& r = *m_pRenderer;
    qSImDrawParams params;
    params.m_bWireframe = 0;
    params.m_pMaterial = m_pMaterial.Get();
    // The quad spans -1 to 1, so here it covers x from -4 to -2: the cases below take -3.8 as
    // inside and -4.3 as just outside.
    params.m_m4Transform.SetTranslation(qCVec3(-3, 0, 0));
    r.DrawMeshBuffer(m_pMeshBuffer.Get(), params);
    qCMaterialPtr shaderless = CreateDynamicMaterial();
    params.m_pMaterial = shaderless.Get();
    params.m_m4Transform.SetTranslation(qCVec3(3, 0, 0));
    r.DrawMeshBuffer(m_pMeshBuffer.Get(), params);
    // After the instances: a filled box and a line from client memory.
    qSImDrawParams solid(qCColor(0, 0, 1, 1));
    solid.m_bWireframe = 0;
    r.DrawBoxRecord(qSImBox(qCVec3(-0.5f, 1.5f, 0), qCVec3(0.5f, 2.5f, 1)), solid);
    r.DrawLine(qCVec3(-2, -2.5f, 0), qCVec3(2, -2.5f, 0), qSImDrawParams(qCColor(0, 1, 0, 1)));
    r.FlushBatches();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const qSGlTestImage image = Read();
    struct SCase
    {
        qCVec3 m_v3At;
        // Kept as a reference to an array because NearColour takes one of exactly three channels;
        // a plain pointer would not bind.
        const u8 (&m_rColour)[3];
        bool m_bThere;
    };
    const SCase cases[] = {
        {qCVec3(-3, 0, 0), kImRed, true},         {qCVec3(-3.8f, 0.8f, 0), kImRed, true},
        {qCVec3(-4.3f, 0, 0), kImRed, false},     {qCVec3(3, 0, 0), kImRed, false},
        {qCVec3(0, 2, 0.5f), kImBlue, true},      {qCVec3(0, -2.5f, 0), kImGreen, true},
    };
    for (const SCase& c : cases)
    {
        u32 x = 0, y = 0;
        ASSERT_TRUE(PixelOf(m_oView, c.m_v3At, x, y));
        // An expected colour may sit one pixel off, but an expected absence is judged at the exact
        // pixel, so that a neighbouring edge is not counted.
        EXPECT_EQ(NearColour(image, x, y, c.m_bThere ? 1 : 0, c.m_rColour), c.m_bThere)
            << c.m_v3At.m_fX << ", " << c.m_v3At.m_fY << " " << SaveGlTestImage(image);
    }
    for (const qSImBatch* batch : r.GetSharedBatches())
        EXPECT_TRUE(batch->IsEmpty());
    // The one left is the fixture's own handle; a higher count would mean that something drawn
    // still holds the buffer and keeps it alive.
    EXPECT_EQ(m_pMeshBuffer->GetReferenceCount(), 1) << "the flush let the instances' references go";

    // A batch holding only an instance still sets its state and turns 2D texturing back on.
    params.m_pMaterial = m_pMaterial.Get();
    params.m_bDepthTest = false;
    r.DrawMeshBuffer(m_pMeshBuffer.Get(), params);
    // Both values are set opposite to what the flush must leave, so the checks after it can pass
    // only if the flush changed them.
    m_oState.EnableTexture2D(false);
    m_oState.SetDepthMode(2);
    r.FlushBatches();
    EXPECT_TRUE(m_oState.m_bTexture2d);
    EXPECT_EQ(m_oState.m_uDepthMode, 0u);
    shaderless.Release();

    // A mesh instance records no colour of its own: the material's "u_color" stands.
    m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1, 0, 0, 1));
    // The emissive colour turns white so that the red must come from "u_color"; if the draw's
    // green were used instead, the quad would not be red. The parameter was added as a vec4 near
    // the top of this test, which the lookup and the cast both rely on.
    static_cast<qCVec4ShaderParam*>(m_pMaterial->m_oParams.FindParam(qCHashId("u_EmissiveColor"_qs)))
        ->SetValue(qCVec4(1, 1, 1, 1));
    params.m_oColor = qCColor(0, 1, 0, 1);
    params.m_m4Transform.SetTranslation(qCVec3(-3, 0, 0));
    // The first quad left red at this very place, so without the clear the old picture could pass
    // the check.
    m_pModule->Clear(qCColor(0, 0, 0, 1), true, true);
    r.DrawMeshBuffer(m_pMeshBuffer.Get(), params);
    r.FlushBatches();
    const qSGlTestImage tinted = Read();
    u32 x = 0, y = 0;
    ASSERT_TRUE(PixelOf(m_oView, qCVec3(-3, 0, 0), x, y));
    EXPECT_TRUE(NearColour(tinted, x, y, 1, kImRed)) << SaveGlTestImage(tinted);
}
