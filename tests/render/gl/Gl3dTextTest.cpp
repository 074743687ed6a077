#include "game_objects/render/3dTextGo.h"
#include "kernel/color/Color.h"
#include "maths/Quaternion.h"
#include "render/ManualMesh.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/SceneObjectsPass.h"
#include "render/ViewUtils.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr u32 kText3dWidth = 320;
constexpr u32 kText3dHeight = 180;

// A ring built in code and a 3D text drawn by the scene pass into the back buffer.
class GlScenePass : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        ASSERT_NE(m_pModule->GetDefaults(), nullptr);
        glViewport(0, 0, kText3dWidth, kText3dHeight);
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    }
    void ReleaseHeld() override
    {
        m_oText.Stop();
        m_oRing.Release();
        m_oRingMaterial.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    qCManualMesh m_oRing;
    qCMaterialRef m_oRingMaterial;
    qCGoCpt3dText m_oText;
};

struct SPixelRect
{
    f32 m_fX0 = 1e9f, m_fY0 = 1e9f, m_fX1 = -1e9f, m_fY1 = -1e9f;

    void Add(f32 x, f32 y)
    {
        m_fX0 = std::min(m_fX0, x);
        m_fY0 = std::min(m_fY0, y);
        m_fX1 = std::max(m_fX1, x);
        m_fY1 = std::max(m_fY1, y);
    }
    bool Contains(u32 x, u32 y, f32 margin) const
    {
        return f32(x) + 0.5f >= m_fX0 - margin && f32(x) + 0.5f <= m_fX1 + margin && f32(y) + 0.5f >= m_fY0 - margin &&
               f32(y) + 0.5f <= m_fY1 + margin;
    }
    f32 GetArea() const { return (m_fX1 - m_fX0) * (m_fY1 - m_fY0); }
};

// The pixel (x right, y up from the bottom row, as read back) a world point lands on.
void ProjectToPixel(const qCMatrix4& viewProj, const qCVec3& p, f32& x, f32& y)
{
    const f32* m = viewProj.GetData();
    f32 clip[4];
    for (u32 j = 0; j < 4; ++j)
        clip[j] = p.m_fX * m[j] + p.m_fY * m[4 + j] + p.m_fZ * m[8 + j] + m[12 + j];
    x = (clip[0] / clip[3] + 1.0f) * 0.5f * f32(kText3dWidth);
    y = (clip[1] / clip[3] + 1.0f) * 0.5f * f32(kText3dHeight);
}

// The pixel bounds of a local box under a world matrix.
SPixelRect ProjectBox(const qCMatrix4& viewProj, const qCMatrix4& world, const qCBox3& box)
{
    SPixelRect rect;
    for (u32 i = 0; i < 8; ++i)
    {
        const qCVec3 local((i & 1) ? box.m_v3Max.m_fX : box.m_v3Min.m_fX, (i & 2) ? box.m_v3Max.m_fY : box.m_v3Min.m_fY,
                           (i & 4) ? box.m_v3Max.m_fZ : box.m_v3Min.m_fZ);
        const qCVec3 w = world.GetRow(0) * local.m_fX + world.GetRow(1) * local.m_fY + world.GetRow(2) * local.m_fZ +
                         world.GetTranslation();
        f32 x = 0.0f, y = 0.0f;
        ProjectToPixel(viewProj, w, x, y);
        rect.Add(x, y);
    }
    return rect;
}

bool IsNear(const u8* p, u8 r, u8 g, u8 b, i32 tolerance)
{
    return std::abs(i32(p[0]) - r) <= tolerance && std::abs(i32(p[1]) - g) <= tolerance &&
           std::abs(i32(p[2]) - b) <= tolerance;
}

// Cyan, perhaps darkened where filtered glyph edges blend with the black behind.
bool IsCyanish(const u8* p)
{
    return p[0] < 40 && p[1] > 60 && std::abs(i32(p[1]) - i32(p[2])) <= 24;
}
} // namespace

// A red ring (left) and the cyan text "Tiklins" (right), both facing the camera: each colour lies
// inside its object's projected bounds only, the ring's hole and the space between them stay
// black, and each object covers a fair share of its bounds.
TEST_F(GlScenePass, RingAndTextCoverTheirAreasInTheirColours)
{
    // The ring: vertex colours through the white texture, both faces drawn.
    m_oRingMaterial.GetPointer() = CreateDynamicMaterial();
    qCMaterial* material = m_oRingMaterial.Get();
    ASSERT_NE(material, nullptr);
    material->Lock();
    material->SetShader("u_DiffuseVxColor"_qs);
    material->m_eCullMode = 0;
    material->m_oParams.FindOrAddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(m_pModule->GetWhiteTexture());
    material->Unlock();
    ASSERT_NE(material->UiGetShader(), nullptr);
    m_oRing.Create(nullptr, m_oRingMaterial);
    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    m_oRing.BuildRing(qCVec3(0.0f, 0.0f, 0.0f), 1.2f, 0.5f, 48, 0.0f, 1.0f, false, 0.0f, red, red);
    // Flat in XZ: turned to face +Z, then moved left.
    m_oRing.GetNode()->SetRotation(qCQuaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)));
    m_oRing.GetNode()->SetPosition(qCVec3(-2.5f, 0.0f, 0.0f));
    m_oRing.Show();

    // The text in the system font, 4 units wide, centred at (2.3, 0, 0).
    m_oText.SetText("Tiklins"_qs);
    m_oText.m_cColor = qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    m_oText.Start();
    ASSERT_NE(m_oText.GetGraphicObject(), nullptr);
    const qCBox3 textBox = m_oText.GetTextBox();
    const f32 textWidth = textBox.m_v3Max.m_fX - textBox.m_v3Min.m_fX;
    ASSERT_GT(textWidth, 0.0f);
    m_oText.SetScale(400.0f / textWidth);
    qCMatrix4 placement;
    placement.SetTranslation(qCVec3(2.3f, 0.0f, 0.0f));
    m_oText.SetTransform(placement);

    qCMatrix4 view, projection, viewProj;
    SetLookAt(view, qCVec3(0.0f, 0.0f, 7.0f), qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f));
    projection.SetPerspective(1.0f, f32(kText3dWidth) / f32(kText3dHeight), 0.1f, 100.0f);
    viewProj.SetProduct(projection, view);
    qCTVector<qCGraphic3dObject*> objects;
    objects.Append(m_oRing.GetGraphicObject());
    objects.Append(m_oText.GetGraphicObject());
    EXPECT_EQ(qCSceneObjectsPass::DrawObjects(*m_pModule, objects, view, projection), 2u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const qSGlTestImage image = ReadGlTestImage(kText3dWidth, kText3dHeight);
    m_oRing.GetNode()->UpdateTransformNow();
    const SPixelRect ringRect = ProjectBox(viewProj, m_oRing.GetNode()->GetWorldMatrix(),
                                           qCBox3(-1.45f, -0.01f, -1.45f, 1.45f, 0.01f, 1.45f));
    const SPixelRect textRect = ProjectBox(viewProj, m_oText.GetNodeMatrix(), textBox);
    u32 redInside = 0, cyanInside = 0, strays = 0;
    for (u32 y = 0; y < kText3dHeight; ++y)
        for (u32 x = 0; x < kText3dWidth; ++x)
        {
            const u8* p = image.At(x, y);
            if (IsNear(p, 255, 0, 0, 40))
                ringRect.Contains(x, y, 1.5f) ? ++redInside : ++strays;
            else if (IsCyanish(p))
                textRect.Contains(x, y, 1.5f) ? ++cyanInside : ++strays;
            else if (!IsNear(p, 0, 0, 0, 100))
                strays += !ringRect.Contains(x, y, 1.5f) && !textRect.Contains(x, y, 1.5f);
        }
    EXPECT_EQ(strays, 0u) << SaveGlTestImage(image);
    // The ring's annulus covers (1.45^2 - 0.95^2) pi / 2.9^2 of its square: about 45 %.
    EXPECT_GT(f32(redInside), 0.3f * ringRect.GetArea()) << SaveGlTestImage(image);
    EXPECT_LT(f32(redInside), 0.6f * ringRect.GetArea()) << SaveGlTestImage(image);
    // Glyph strokes cover a fair share of the text's box, some in the text's full colour.
    EXPECT_GT(f32(cyanInside), 0.15f * textRect.GetArea()) << SaveGlTestImage(image);
    u32 fullCyan = 0;
    for (u32 y = 0; y < kText3dHeight; ++y)
        for (u32 x = 0; x < kText3dWidth; ++x)
            fullCyan += IsNear(image.At(x, y), 0, 255, 255, 24);
    EXPECT_GT(fullCyan, 10u) << SaveGlTestImage(image);
    // The ring's hole and the gap between the objects stay black.
    f32 cx = 0.0f, cy = 0.0f;
    ProjectToPixel(viewProj, qCVec3(-2.5f, 0.0f, 0.0f), cx, cy);
    EXPECT_TRUE(IsNear(image.At(u32(cx), u32(cy)), 0, 0, 0, 10)) << SaveGlTestImage(image);
    ProjectToPixel(viewProj, qCVec3(-0.3f, 0.0f, 0.0f), cx, cy);
    EXPECT_TRUE(IsNear(image.At(u32(cx), u32(cy)), 0, 0, 0, 10)) << SaveGlTestImage(image);

    // Hidden objects are left out.
    m_oText.SetVisible(false);
    EXPECT_EQ(qCSceneObjectsPass::DrawObjects(*m_pModule, objects, view, projection), 1u);
    m_oRing.Hide();
    EXPECT_EQ(qCSceneObjectsPass::DrawObjects(*m_pModule, objects, view, projection), 0u);
}
