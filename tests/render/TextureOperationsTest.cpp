// CPU-side pixel operations of textures (flat colour keeping alpha, grey, copies at the same and at
// another size, locking), render target resizing, a geometry's named transforms found without
// case, and the pass a material is drawn by for a point of view.
#include "render/Texture.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTarget.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderPov.h"
#include "resources/Library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
using SRgba = std::array<u8, 4>;

// A texture of count x 1 pixels, every one rgba.
void MakeFilled(qCTexture& texture, u32 count, const SRgba& rgba)
{
    // One row only, so the index TexelAt takes is also the pixel offset. The size has to be set
    // before the lock, because LockPixels returns null for a texture without one.
    texture.SetSize(qCUInt2(count, 1));
    u8* pixels = texture.LockPixels(4);
    for (u32 i = 0; i < count; ++i)
        std::memcpy(pixels + i * 4, rgba.data(), 4);
}

SRgba TexelAt(const qCTexture& texture, u32 i)
{
    SRgba out;
    // Reads the buffer as it stands, without a null or range check, so the texture must already
    // have pixels and i must lie inside it.
    std::memcpy(out.data(), texture.m_pPixels + i * 4, 4);
    return out;
}
} // namespace

TEST(TextureOperationsTest, FlatColourAndGreyKeepAlpha)
{
    qCTexture texture;
    MakeFilled(texture, 2, {10, 20, 30, 40});
    // Cleared so that the bit checked at the end can come only from FillColor, not from making the
    // texture.
    texture.m_uDirtyFlags = 0;
    texture.FillColor(qCColor(1.0f, 0.5f, 0.0f, 0.25f));
    // 0.5 * 255 is 127.5 and is cut to 127, not rounded to 128. The fill colour's own alpha of
    // 0.25 is ignored: the 40 already there stays.
    EXPECT_EQ(TexelAt(texture, 0), (SRgba{255, 127, 0, 40}));
    EXPECT_EQ(TexelAt(texture, 1), (SRgba{255, 127, 0, 40}));
    EXPECT_NE(texture.m_uDirtyFlags & 2u, 0u);

    const struct
    {
        // Pure red 255 comes out as 54, about 0.21 of it. White must stay 255, so the weighted sum
        // may not slip to 254. A green of 1 is worth less than one grey step and ends as 0. Alpha
        // passes through each time, even when it is 0.
        SRgba m_aIn, m_aOut;
    } greys[] = {{{255, 0, 0, 7}, {54, 54, 54, 7}}, {{255, 255, 255, 0}, {255, 255, 255, 0}}, {{0, 1, 0, 9}, {0, 0, 0, 9}}};
    for (const auto& c : greys)
    {
        qCTexture grey;
        MakeFilled(grey, 1, c.m_aIn);
        grey.ConvertToGrey();
        EXPECT_EQ(TexelAt(grey, 0), c.m_aOut);
    }
}

TEST(TextureOperationsTest, LockingMakesAlignedPixelsOnlyWithASize)
{
    CLogCapture log;
    qCTexture none;
    EXPECT_EQ(none.LockPixels(16), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    qCTexture texture;
    texture.SetSize(qCUInt2(3, 2));
    u8* pixels = texture.LockPixels(64);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 64, 0u);
    // 3 * 2 pixels of 4 bytes: the size counts the pixels alone, without padding for the 64-byte
    // alignment.
    EXPECT_EQ(texture.m_uPixelSize, 24u);
    EXPECT_EQ(texture.LockPixels(4), pixels) << "kept once made";
}

TEST(TextureOperationsTest, CopiesAtTheSameSizeOrResampled)
{
    EnsureMetaStarted();
    qCTexture source;
    source.SetSize(qCUInt2(2, 2));
    // Per channel over the four pixels: red (0 + 100 + 0 + 100) / 4 = 50, green 400 / 4 = 100,
    // blue 40 / 4 = 10, alpha 255.
    const u8 values[16] = {0, 0, 0, 255, 100, 0, 0, 255, 0, 200, 0, 255, 100, 200, 40, 255};
    std::memcpy(source.LockPixels(4), values, 16);
    qCTexture same;
    same.SetSize(qCUInt2(2, 2));
    ASSERT_TRUE(source.CopyPixelsTo(same));
    EXPECT_EQ(std::memcmp(same.m_pPixels, values, 16), 0);
    qCTexture half;
    half.SetSize(qCUInt2(1, 1));
    ASSERT_TRUE(source.CopyPixelsTo(half));
    EXPECT_EQ(TexelAt(half, 0), (SRgba{50, 100, 10, 255})) << "the mean of the four";
    EXPECT_NE(half.m_uDirtyFlags & 2u, 0u);

    // A source without pixels is refused, named, and the destination left alone.
    CLogCapture log;
    qCTexture empty;
    // A size alone makes no pixels; nothing locks or fills this texture before the copy.
    empty.SetSize(qCUInt2(2, 2));
    EXPECT_FALSE(empty.CopyPixelsTo(same));
    EXPECT_EQ(std::memcmp(same.m_pPixels, values, 16), 0);
    EXPECT_TRUE(log.Contains({"CopyPixelsTo", "without its pixels"}, qSLogLevel::Error));
}

TEST(TextureOperationsTest, RenderTargetResizeScalesAndRoundsUp)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    RegisterLibraries();
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    ASSERT_TRUE(target);
    target->Lock();
    target->m_uWidth = 8;
    target->m_uHeight = 8;
    EXPECT_FALSE(target->m_bTexturesChanged);
    ASSERT_TRUE(target->CreateDepthTexture(TextureFormat_Depth));
    target->Unlock();
    EXPECT_TRUE(target->m_bTexturesChanged);
    // The width and height were written straight into the fields, which does not count as a size
    // change.
    EXPECT_FALSE(target->m_bSizeChanged);
    // The rows run in order on one target: the third asks for the 50 x 25 the second left, so
    // Resize has nothing to do and returns false. 101 * 0.5 is 50.5, which gives 51 or 50
    // depending on m_bCeil.
    const struct
    {
        u32 m_uW, m_uH;
        f32 m_fScale;
        bool m_bCeil, m_bChanged;
        u32 m_uOutW, m_uOutH;
    } cases[] = {
        {101, 50, 0.5f, true, true, 51, 25},
        {101, 50, 0.5f, false, true, 50, 25},
        {50, 25, 1.0f, false, false, 50, 25},
        {64, 32, 0.25f, true, true, 16, 8},
    };
    for (const auto& c : cases)
    {
        // Lowered before each call, or the third row would still see the flag raised by the
        // second.
        target->m_bSizeChanged = false;
        EXPECT_EQ(target->Resize(qCUInt2(c.m_uW, c.m_uH), c.m_fScale, c.m_bCeil), c.m_bChanged)
            << c.m_uW << " x " << c.m_uH << " scale " << c.m_fScale;
        EXPECT_EQ(target->m_bSizeChanged, c.m_bChanged);
        EXPECT_EQ(target->m_uWidth, c.m_uOutW);
        EXPECT_EQ(target->m_uHeight, c.m_uOutH);
        EXPECT_EQ(target->m_pDepthTexture->GetWidth(), c.m_uOutW);
        EXPECT_EQ(target->m_pDepthTexture->GetHeight(), c.m_uOutH);
    }
    target.Release();
    PurgeUnusedResources();
}

TEST(TextureOperationsTest, NamedTransformsAndMaterialPassLookups)
{
    qCGeometry geometry;
    for (const char* name : {"Hand_L", "HEAD", "head"})
        geometry.m_vLocators.AppendDefault()->m_sName = qCTString<>(name);
    // Both "HEAD" and "head" match without case, and the first in the list wins. Below, "hea"
    // shows that a mere prefix is no match.
    EXPECT_EQ(geometry.FindNamedTransform("head"_qs), &geometry.m_vLocators[1]);
    EXPECT_EQ(geometry.FindNamedTransform("hand_l"_qs), &geometry.m_vLocators[0]);
    EXPECT_EQ(geometry.FindNamedTransform("hea"_qs), nullptr);

    qCRenderPov pov;
    pov.m_uPassFamilyId = 7;
    qSRenderPassDesc first, second;
    first.m_uPassId = 11;
    second.m_uPassId = 12;
    // The pass called none gets no description and goes first in the list, so the lookup has to
    // get past it to reach the others.
    qCMaterialRenderPass a, b, none;
    a.m_pPassDesc = &first;
    b.m_pPassDesc = &second;
    for (qCMaterialRenderPass* pass : {&none, &a, &b})
        *pov.m_vpPasses.AppendDefault() = pass;
    qCMaterial material;
    EXPECT_EQ(material.FindRenderPass(pov), nullptr) << "no entry";
    *material.m_vPasses.AppendDefault() = qSMaterialPass{false, 7, 11};
    *material.m_vPasses.AppendDefault() = qSMaterialPass{true, 3, 11};
    EXPECT_EQ(material.FindRenderPass(pov), nullptr) << "off, or another family";
    *material.m_vPasses.AppendDefault() = qSMaterialPass{true, 7, 12};
    EXPECT_EQ(material.FindRenderPass(pov), &b);
    // The entry is still on and of family 7, but neither description has the id 13.
    material.m_vPasses[2].m_iValue = 13;
    EXPECT_EQ(material.FindRenderPass(pov), nullptr) << "no pass of that id";
}
