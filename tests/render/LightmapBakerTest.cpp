#include "render/LightmapBaker.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "render/LightmapSettings.h"
#include "render/LmOctree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
struct SLmCellDesc
{
    qCVec3 m_v3Position;
    qCVec3 m_v3Normal;
};

// A one-row grid of filled cells, or width x height empty cells with the given ones filled first.
std::unique_ptr<qSLmGrid> LmMakeGrid(std::initializer_list<SLmCellDesc> cells, u32 width = 0, u32 height = 1)
{
    auto grid = std::make_unique<qSLmGrid>();
    grid->m_uWidth = width ? width : u32(cells.size());
    grid->m_uHeight = height;
    grid->m_uCellCount = grid->m_uWidth * grid->m_uHeight;
    grid->m_vCells.Resize(grid->m_uCellCount);
    u32 i = 0;
    for (const SLmCellDesc& c : cells)
    {
        qSLmCell& cell = grid->m_vCells[i];
        cell.m_v3Position = c.m_v3Position;
        cell.m_v3Normal = c.m_v3Normal;
        cell.m_bFilled = 1;
        cell.m_uSourceTriangle = i++;
    }
    return grid;
}

const qCVec3 kBakerUp(0, 1, 0);

u8 LmPixel(const qCLmBaker& baker, u32 image, u32 x, u32 y, u32 channel)
{
    const qSLmImage& i = *baker.m_vImages[image];
    return i.m_vPixels[(y * i.m_uWidth + x) * 4 + channel];
}

qSLmPointLight LmPointLight(const qCVec3& at, f32 minD, f32 maxD)
{
    qSLmPointLight l;
    l.m_v3Position = at;
    l.m_fMinDistance = minD;
    l.m_fMaxDistance = maxD;
    l.m_fDiffuse = 0.5f;
    l.m_fAmbient = 0.1f;
    l.m_cColor = qCColor(1, 0.5f, 0.25f, 1);
    return l;
}
} // namespace

TEST(LightmapBaker, SettingsClassDefaultsAndMembers)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCLmSettings::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x00D006B1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 1u);
    const u32 ids[] = {0x030ACD13u, 0x008F0611u, 0x008F0612u, 0x008F0613u, 0x008F0614u,
                       0x008F0615u, 0x030ACCFEu, 0x030AD84Au, 0x030AD84Bu};
    const char* names[] = {"m_bAmbientOc",   "m_bGlobalIllum",   "m_fGiEmissiveFactor",
                           "m_fGiDistanceMax", "m_fLumelRatio",  "m_uGiPassCount",
                           "m_fAoDistanceMax", "m_fAoContrast",  "m_uAoRaysCount"};
    const auto attributes = meta->GetAttributes();
    ASSERT_EQ(attributes.GetCount(), 9u);
    for (u32 i = 0; i < 9; ++i)
    {
        EXPECT_EQ(attributes[i]->GetId(), ids[i]) << i;
        EXPECT_EQ(std::string(attributes[i]->GetName().CStr()), names[i]) << i;
    }
    qCLmSettings s;
    EXPECT_FALSE(s.m_bAmbientOc);
    EXPECT_FALSE(s.m_bGlobalIllum);
    EXPECT_EQ(s.m_uPageWidth, 1024u);
    EXPECT_EQ(s.m_uPageHeight, 1024u);
    EXPECT_EQ(s.m_fGiEmissiveFactor, 0.1f);
    EXPECT_EQ(s.m_fGiDistanceMax, 15.0f);
    EXPECT_EQ(s.m_fLumelRatio, 1.0f);
    EXPECT_EQ(s.m_uGiPassCount, 30u);
    EXPECT_EQ(s.m_fAoDistanceMax, 3.0f);
    EXPECT_EQ(s.m_fAoContrast, 10.0f);
    EXPECT_EQ(s.m_uAoRaysCount, 1000u);
    s.m_uPageWidth = 7;
    s.m_fAoContrast = 2.0f;
    const qCLmSettings copy(s);
    EXPECT_EQ(copy.m_uPageWidth, 7u);
    EXPECT_EQ(copy.m_fAoContrast, 2.0f);
}

TEST(LightmapBaker, WithoutLightsEveryLumelIsWhiteAndOpaque)
{
    // Two filled cells with an empty one between: the empty pixel stays zero.
    auto grid = LmMakeGrid({{{0, 0, 0}, kBakerUp}, {{1, 0, 0}, kBakerUp}}, 3, 1);
    std::swap(grid->m_vCells[1], grid->m_vCells[2]);
    qCLmBaker baker;
    ASSERT_TRUE(baker.AddObject(grid.get(), qCMatrix4()));
    qCLmSettings settings;
    settings.m_bAmbientOc = true; // no ray caster: occlusion changes nothing
    ASSERT_TRUE(baker.Bake(settings));
    ASSERT_EQ(baker.m_vImages.GetCount(), 1u);
    EXPECT_EQ(baker.m_vImages[0]->m_uWidth, 1024u);
    EXPECT_EQ(baker.m_vImages[0]->m_uBytesPerPixel, 4u);
    for (u32 x : {0u, 2u})
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(LmPixel(baker, 0, x, 0, c), 255) << x << " " << c;
    for (u32 c = 0; c < 4; ++c)
        EXPECT_EQ(LmPixel(baker, 0, 1, 0, c), 0);
    EXPECT_EQ(baker.m_vObjects[0]->m_uImage, 0u);
    EXPECT_EQ(baker.m_uRayCount, 2u * 1000u); // occlusion rays still counted
}

TEST(LightmapBaker, PointLightFallsOffWithDistance)
{
    // Lumels facing the light at distances 0.5 (inside min 1), 1, 5.5 (half way to max 10), 10, 12.
    const qCVec3 light(0, 20, 0);
    const f32 distances[] = {0.5f, 1.0f, 5.5f, 10.0f, 12.0f};
    const f32 strength[] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
    auto grid = LmMakeGrid({{{0, 20 - distances[0], 0}, kBakerUp},
                          {{0, 20 - distances[1], 0}, kBakerUp},
                          {{0, 20 - distances[2], 0}, kBakerUp},
                          {{0, 20 - distances[3], 0}, kBakerUp},
                          {{0, 20 - distances[4], 0}, kBakerUp}});
    qCLmBaker baker;
    baker.AddObject(grid.get(), qCMatrix4());
    baker.m_vPointLights.push_back(LmPointLight(light, 1.0f, 10.0f));
    qCLmSettings settings;
    ASSERT_TRUE(baker.Bake(settings));
    EXPECT_EQ(baker.m_uRayCount, 0u); // no shadows asked
    for (u32 i = 0; i < 5; ++i)
    {
        const qCColor& c = baker.m_vLumels[i].m_cColor;
        const f32 k = 0.5f + 0.1f; // facing the light: diffuse + ambient
        EXPECT_NEAR(c.m_fR, k * strength[i], 1e-5f) << i;
        EXPECT_NEAR(c.m_fG, 0.5f * k * strength[i], 1e-5f) << i;
        EXPECT_NEAR(c.m_fA, 1.0f + k * strength[i], 1e-5f) << i; // alpha grows too
        EXPECT_EQ(LmPixel(baker, 0, i, 0, 3), 255);
        EXPECT_EQ(LmPixel(baker, 0, i, 0, 0), u8(k * strength[i] * 255.0f)) << i;
    }
    // A lumel facing away gets the ambient share only; one at the light gets the ambient share.
    auto away = LmMakeGrid({{{0, 15, 0}, qCVec3(0, -1, 0)}, {light, kBakerUp}});
    qCLmBaker second;
    second.AddObject(away.get(), qCMatrix4());
    second.m_vPointLights.push_back(LmPointLight(light, 1.0f, 10.0f));
    second.m_vPointLights.push_back(LmPointLight(light, 3.0f, 3.0f)); // no fall-off range
    ASSERT_TRUE(second.Bake(settings));
    EXPECT_NEAR(second.m_vLumels[0].m_cColor.m_fR, 0.1f * (10 - 5) / 9.0f, 1e-5f);
    EXPECT_NEAR(second.m_vLumels[1].m_cColor.m_fR, 0.1f + 0.1f, 1e-5f);
}

TEST(LightmapBaker, ShadowsComeFromTheRayCaster)
{
    // Lumels on the floor y = 0 around a roof quad at y = 1 over x in [-1, 1], z in [-1, 1].
    qCTVector<qSLmTriangle> roof;
    const qCVec3 down(0, -1, 0);
    qSLmTriangle a, b;
    a.Setup(qCVec3(-1, 1, -1), qCVec3(1, 1, -1), qCVec3(1, 1, 1), down, down, down);
    b.Setup(qCVec3(-1, 1, -1), qCVec3(1, 1, 1), qCVec3(-1, 1, 1), down, down, down);
    roof.Append(a);
    roof.Append(b);
    qCLmOctreeRayCaster caster;
    caster.Build(roof);
    // Under the roof (off its diagonal edge), and out of reach of it.
    auto grid = LmMakeGrid({{{0.3f, 0, -0.2f}, kBakerUp}, {{8, 0, 0}, kBakerUp}});

    qSLmDirectionalLight sun;
    sun.m_v3Direction = qCVec3(0, -1, 0);
    sun.m_fDiffuse = 0.75f;
    sun.m_fAmbient = 0.0f;
    sun.m_bCastShadows = 1;
    sun.m_cColor = qCColor(1, 1, 1, 0);
    qCLmSettings settings;
    qCLmBaker baker;
    baker.AddObject(grid.get(), qCMatrix4());
    baker.m_vDirectionalLights.push_back(sun);
    baker.m_pRayCaster = &caster;
    ASSERT_TRUE(baker.Bake(settings));
    EXPECT_EQ(baker.m_uRayCount, 2u);
    EXPECT_EQ(baker.m_vLumels[0].m_cColor.m_fR, 0.0f);
    EXPECT_NEAR(baker.m_vLumels[1].m_cColor.m_fR, 0.75f, 1e-6f);

    // A shadowing point light right above the roof: 1000 jittered rays, some pass beside the roof.
    baker.m_vDirectionalLights.clear();
    qSLmPointLight bulb = LmPointLight(qCVec3(0, 3, 0), 0.0f, 100.0f);
    bulb.m_bCastShadows = 1;
    baker.m_vPointLights.push_back(bulb);
    ASSERT_TRUE(baker.Bake(settings));
    EXPECT_EQ(baker.m_uRayCount, 2000u);
    const f32 under = baker.m_vLumels[0].m_cColor.m_fR;
    // Unshadowed, the same lumel would get (diffuse + ambient) x fall-off.
    const f32 unshadowed = 0.6f * (100.0f - (qCVec3(0.3f, 0, -0.2f) - qCVec3(0, 3, 0)).GetNorm()) / 100.0f;
    EXPECT_GT(under, 0.1f * unshadowed);
    EXPECT_LT(under, 0.8f * unshadowed);
    // Bakes repeat exactly.
    ASSERT_TRUE(baker.Bake(settings));
    EXPECT_EQ(baker.m_vLumels[0].m_cColor.m_fR, under);
    EXPECT_EQ(baker.m_vImages.GetCount(), 3u); // each bake appends its pages
    EXPECT_EQ(baker.m_vImages[1]->m_vPixels, baker.m_vImages[2]->m_vPixels);

    // Occlusion under the roof darkens; in the open nothing is hit.
    qCLmBaker ao;
    ao.AddObject(grid.get(), qCMatrix4());
    ao.m_pRayCaster = &caster;
    settings.m_bAmbientOc = true;
    settings.m_uAoRaysCount = 200;
    ASSERT_TRUE(ao.Bake(settings));
    EXPECT_LT(ao.m_vLumels[0].m_cColor.m_fR, 0.9f);
    EXPECT_GT(ao.m_vLumels[0].m_cColor.m_fR, 0.0f);
    EXPECT_EQ(ao.m_vLumels[1].m_cColor.m_fR, 1.0f);
    EXPECT_EQ(ao.m_uRayCount, 400u);
    // A zero reach still casts and counts every ray; none can hit.
    settings.m_fAoDistanceMax = 0.0f;
    ASSERT_TRUE(ao.Bake(settings));
    EXPECT_EQ(ao.m_uRayCount, 400u);
    EXPECT_EQ(ao.m_vLumels[0].m_cColor.m_fR, 1.0f);
}

TEST(LightmapBaker, BounceLinksAndPasses)
{
    // Two lumels facing each other 2 apart, a third facing away.
    auto grid = LmMakeGrid({{{0, 0, 0}, kBakerUp}, {{0, 2, 0}, qCVec3(0, -1, 0)}, {{0, 1, 0}, qCVec3(1, 0, 0)}});
    qCLmSettings settings;
    settings.m_bGlobalIllum = true;
    settings.m_uGiPassCount = 0;
    qCLmBaker linked;
    linked.AddObject(grid.get(), qCMatrix4());
    linked.m_vPointLights.push_back(LmPointLight(qCVec3(0, 1, 0), 5.0f, 10.0f));
    ASSERT_TRUE(linked.Bake(settings));
    // No ray caster: the facing pair links; zero passes leave the colours alone.
    EXPECT_EQ(linked.m_vLumels[0].m_vVisible.GetCount(), 1u);
    EXPECT_EQ(linked.m_vLumels[0].m_vVisible[0], 1u);
    EXPECT_EQ(linked.m_vLumels[1].m_vVisible[0], 0u);
    EXPECT_TRUE(linked.m_vLumels[2].m_vVisible.IsEmpty());
    EXPECT_EQ(linked.m_uRayCount, 1u);
    const qCColor direct = linked.m_vLumels[0].m_cColor;
    EXPECT_NEAR(direct.m_fR, 0.6f, 1e-6f);

    // One pass: each gathers the other's colour times the form factor (q = 4, both cosines 2).
    settings.m_uGiPassCount = 1;
    qCLmBaker bounced;
    bounced.AddObject(grid.get(), qCMatrix4());
    bounced.m_vPointLights.push_back(LmPointLight(qCVec3(0, 1, 0), 5.0f, 10.0f));
    ASSERT_TRUE(bounced.Bake(settings));
    const f32 ff = (1.0f - 4.0f / 225.0f) * 2 * 2 * 0.1f / 4.0f * 5e-4f;
    EXPECT_NEAR(bounced.m_vLumels[0].m_cColor.m_fR, direct.m_fR + 0.6f * ff, 1e-7f);
    EXPECT_GT(bounced.m_vLumels[0].m_cColor.m_fR, direct.m_fR);
    // The bounce lists grow with each bake.
    ASSERT_TRUE(bounced.Bake(settings));
    EXPECT_EQ(bounced.m_vLumels[0].m_vVisible.GetCount(), 2u);

    // A ceiling between the pair blocks the link ray: nothing bounces.
    qCTVector<qSLmTriangle> ceiling;
    const qCVec3 down(0, -1, 0);
    ceiling.AppendDefault()->Setup(qCVec3(-1, 1, -1), qCVec3(1, 1, -1), qCVec3(0, 1, 2), down, down, down);
    qCLmOctreeRayCaster caster;
    caster.Build(ceiling);
    qCLmBaker blocked;
    blocked.AddObject(grid.get(), qCMatrix4());
    blocked.m_pRayCaster = &caster;
    ASSERT_TRUE(blocked.Bake(settings));
    EXPECT_EQ(blocked.m_uRayCount, 1u);
    EXPECT_TRUE(blocked.m_vLumels[0].m_vVisible.IsEmpty());
    EXPECT_EQ(blocked.m_vLumels[0].m_cColor.m_fR, 1.0f); // no light: white, and nothing gathered
}

TEST(LightmapBaker, PagesAlphaAndPlacement)
{
    // Channels at or above 1 give 255; negative ones 0; alpha is 255 whatever the colour's.
    auto small = LmMakeGrid({{{0, 0, 0}, kBakerUp}});
    qCLmBaker baker;
    baker.AddObject(small.get(), qCMatrix4());
    qSLmDirectionalLight light;
    light.m_cColor = qCColor(4, -1, 0.5f, -3);
    light.m_fDiffuse = 1.0f;
    baker.m_vDirectionalLights.push_back(light);
    qCLmSettings settings;
    ASSERT_TRUE(baker.Bake(settings));
    EXPECT_EQ(LmPixel(baker, 0, 0, 0, 0), 255);
    EXPECT_EQ(LmPixel(baker, 0, 0, 0, 1), 0);
    EXPECT_EQ(LmPixel(baker, 0, 0, 0, 2), 127);
    EXPECT_EQ(LmPixel(baker, 0, 0, 0, 3), 255);

    // Two 600 x 600 grids cannot share a 1024 page; a 2000-wide one fits no page.
    auto first = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 600, 600);
    auto second = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 600, 600);
    auto huge = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 2000, 1);
    qCLmBaker pages;
    pages.AddObject(first.get(), qCMatrix4());
    pages.AddObject(second.get(), qCMatrix4());
    pages.AddObject(huge.get(), qCMatrix4());
    CLogCapture log;
    ASSERT_TRUE(pages.Bake(settings));
    EXPECT_TRUE(log.Contains({"object 2", "larger than a 1024 x 1024 page"}, qSLogLevel::Warn)) << log.Text();
    ASSERT_EQ(pages.m_vImages.GetCount(), 3u);
    EXPECT_EQ(pages.m_vObjects[0]->m_uImage, 0u);
    EXPECT_EQ(pages.m_vObjects[1]->m_uImage, 1u);
    EXPECT_EQ(pages.m_vObjects[2]->m_uImage, kLmNone);
    EXPECT_EQ(pages.m_vObjects[1]->m_uX, 0u);
    EXPECT_EQ(pages.m_vObjects[1]->m_fOffsetU, 0.0f);
    EXPECT_EQ(LmPixel(pages, 1, 0, 0, 3), 255);

    // A smaller page: the second object goes right of the first, one lumel apart.
    settings.m_uPageWidth = 8;
    settings.m_uPageHeight = 4;
    auto a = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 3, 2);
    auto b = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 3, 2);
    qCLmBaker side;
    side.AddObject(a.get(), qCMatrix4());
    side.AddObject(b.get(), qCMatrix4());
    ASSERT_TRUE(side.Bake(settings));
    ASSERT_EQ(side.m_vImages.GetCount(), 1u);
    EXPECT_EQ(side.m_vObjects[1]->m_uX, 4u);
    EXPECT_EQ(side.m_vObjects[1]->m_fOffsetU, 0.5f);
    EXPECT_EQ(LmPixel(side, 0, 4, 0, 3), 255);
}

TEST(LightmapBaker, WorldMatrixMovesLumelsAndTurnsNormals)
{
    auto grid = LmMakeGrid({{{1, 2, 3}, qCVec3(1, 1, 0)}});
    qCMatrix4 world; // scale x by 2, then move by (10, 0, 0)
    world.m_af[0][0] = 2.0f;
    world.m_af[3][0] = 10.0f;
    qCLmBaker baker;
    ASSERT_TRUE(baker.AddObject(grid.get(), world));
    const qSLmLumel& l = baker.m_vLumels[0];
    EXPECT_EQ(l.m_v3Position, qCVec3(12, 2, 3));
    // The inverse transpose halves x; not renormalised.
    EXPECT_NEAR(l.m_v3Normal.m_fX, 0.5f, 1e-6f);
    EXPECT_NEAR(l.m_v3Normal.m_fY, 1.0f, 1e-6f);
    EXPECT_NEAR(l.m_fPlane, 0.5f * 12 + 2, 1e-5f);
    EXPECT_EQ(l.m_uSourceId, 0u);
    EXPECT_EQ(l.m_cNextColor.m_fR, 1.0f);
    EXPECT_EQ(baker.m_vObjects[0]->m_vLumels.GetCount(), 1u);
}

TEST(LightmapBaker, BadInputIsRefused)
{
    CLogCapture log;
    qCLmBaker baker;
    EXPECT_FALSE(baker.AddObject(nullptr, qCMatrix4()));
    EXPECT_TRUE(log.Contains("no lumel grid", qSLogLevel::Error));
    auto grid = LmMakeGrid({{{0, 0, 0}, qCVec3(0, 0, 0)}}); // no normal: no hemisphere to sample
    baker.AddObject(grid.get(), qCMatrix4());
    qCLmSettings settings;
    settings.m_uPageWidth = qCLmBaker::kMaxPageSize + 1;
    EXPECT_FALSE(baker.Bake(settings));
    EXPECT_TRUE(log.Contains("page size", qSLogLevel::Error));
    EXPECT_TRUE(baker.m_vImages.IsEmpty());

    // A page of width 0 still bakes: lumels lit, one empty page image, the object unplaced.
    {
        auto square = LmMakeGrid({{{0, 0, 0}, kBakerUp}}, 4, 4);
        qCLmBaker zero;
        zero.AddObject(square.get(), qCMatrix4());
        zero.m_vLumels[0].m_cColor = qCColor(0, 0, 0, 0);
        qCLmSettings flat;
        flat.m_uPageWidth = 0;
        ASSERT_TRUE(zero.Bake(flat));
        EXPECT_EQ(zero.m_vLumels[0].m_cColor.m_fR, 1.0f);
        ASSERT_EQ(zero.m_vImages.GetCount(), 1u);
        EXPECT_EQ(zero.m_vImages[0]->m_uWidth, 0u);
        EXPECT_TRUE(zero.m_vImages[0]->m_vPixels.empty());
        EXPECT_EQ(zero.m_vObjects[0]->m_uImage, kLmNone);
    }
    settings.m_uPageWidth = 16;
    settings.m_bAmbientOc = true;
    settings.m_uAoRaysCount = 3;
    qCLmOctreeRayCaster caster;
    baker.m_pRayCaster = &caster;
    ASSERT_TRUE(baker.Bake(settings)); // ends although no direction can be drawn
    EXPECT_EQ(baker.m_vLumels[0].m_cColor.m_fR, 1.0f);

    qSLmLumel lumel;
    lumel.m_fOcclusion = 5.0f;
    baker.ApplyAoContrast(lumel); // contrast 10: half
    EXPECT_EQ(lumel.m_cColor.m_fR, 0.5f);
    settings.m_fAoContrast = 0.0f;
    baker.ApplyAoContrast(lumel);
    EXPECT_EQ(lumel.m_cColor.m_fG, 0.0f);
}
