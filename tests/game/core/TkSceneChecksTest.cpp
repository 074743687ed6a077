// The game's texture size rules: powers of two where the rule applies, multiples of 4 always.
#include "game/core/TkSceneChecks.h"
#include "game_framework/CheckReport.h"
#include "meta/MetaTestSupport.h"
#include "render/Texture.h"
#include "world/BasicHeightMapGo.h"
#include "world/HmGeneratorPhysicTerrain.h"
#include "world/HmGeneratorTileMesh.h"
#include "world/HmInputLayer.h"

#include <iterator>

#include <gtest/gtest.h>

#include <string>

// Feeds small textures and height maps, built in memory, to the check functions and reads the
// warnings back from a report. The meta system is started before any object is made, and a new
// report goes into each check call so that counts and entry positions belong to that call alone.
// Messages are matched by their wording and order, so rewording a warning or moving a rule means
// changing the expectations here.
TEST(TkSceneChecksTest, TextureSizesWarnByRule)
{
    EnsureMetaStarted();
    struct Case
    {
        // The input size and rule switch come first, then the warnings expected from them.
        u32 m_uWidth, m_uHeight;
        bool m_bPowerOfTwoRule;
        bool m_bPowerOfTwoWarning, m_bDxtWarning;
    };
    // 102 is neither a power of two nor a multiple of 4, so 102x100 warns twice with the rule on
    // and once with it off. A width of 0 fails as a power of two yet passes as a multiple of 4,
    // and 6x8 shows that one bad side is enough.
    const Case cases[] = {
        // 100 is a multiple of 4: only its power-of-two rule can fail.
        {256, 128, true, false, false}, {100, 100, true, true, false}, {102, 100, true, true, true},
        {256, 100, true, true, false},  {0, 64, true, true, false},    {102, 100, false, false, true},
        {6, 8, false, false, true},
    };
    for (const Case& c : cases)
    {
        qCTexture texture;
        texture.SetSizeOnly(qCUInt2(c.m_uWidth, c.m_uHeight));
        qCCheckReport report;
        CheckTkTextureSize(texture, c.m_bPowerOfTwoRule, report);
        const std::string label = std::to_string(c.m_uWidth) + "x" + std::to_string(c.m_uHeight);
        // The flags add up as 0 or 1 each. It is an ASSERT because the entries read below must
        // exist.
        ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), u32(c.m_bPowerOfTwoWarning) + u32(c.m_bDxtWarning)) << label;
        EXPECT_EQ(report.GetEntryCount(), report.GetCount(qSCheckSeverity::Warn)) << "warnings only";
        // The power-of-two warning comes first when both are given, so the DXT one is entry 1
        // after it and entry 0 on its own.
        u32 entry = 0;
        if (c.m_bPowerOfTwoWarning)
        {
            const std::string text = report.GetEntry(entry++)->m_sMessage.GetData();
            EXPECT_NE(text.find("should preferably be powers of 2. Instead : " + std::to_string(c.m_uWidth) + "," +
                                std::to_string(c.m_uHeight) + "."),
                      std::string::npos)
                << text;
        }
        if (c.m_bDxtWarning)
        {
            const std::string text = report.GetEntry(entry)->m_sMessage.GetData();
            // This message has a space after the comma, as in "102, 100.", where the one above has
            // none.
            EXPECT_NE(text.find("multiples of 4 for DXT compression. Instead : " + std::to_string(c.m_uWidth) + ", " +
                                std::to_string(c.m_uHeight) + "."),
                      std::string::npos)
                << text;
        }
    }
}

namespace
{
// Joins the messages, one per line, so a search covers the whole report; an empty report gives an
// empty string, in which no text is found.
std::string SceneCheckWarnings(const qCCheckReport& report)
{
    std::string all;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        all += std::string(report.GetEntry(i)->m_sMessage.GetData()) + "\n";
    return all;
}
} // namespace

// Each rule at its limit and just past it: only the broken ones warn, in layer then generator order.
TEST(TkSceneChecksTest, HeightMapLimitsWarnPastThem)
{
    EnsureMetaStarted();
    qCBasicHeightMapGo map;
    // 2048 points over 300 m are 0.146 m apart; 1025 colour points over 100 m are 0.0976 m apart.
    map.SetSize(qCVec2(300.0f, 100.0f));
    auto* heights = new qCHmInputLayerHeight();
    heights->SetName("Ground"_qs);
    // X is at the count limit and must stay silent. Y is one past it and, over 100 m, its points
    // are about 0.049 m apart, so it warns for both count and spacing.
    heights->SetCounts(2048, 2049);
    map.AddLayer(heights);
    auto* colour = new qCHmInputLayerColor();
    colour->SetName("Paint"_qs);
    // X has 1024 points over 300 m, about 0.29 m apart, and passes; Y again breaks both rules.
    colour->SetCounts(1024, 1025);
    map.AddLayer(colour);
    auto* mesh = new qCHmGeneratorTileMesh();
    mesh->SetName("Surface"_qs);
    // The one broken rule of this mesh: step 2 and a slope limit of 1.3089969 rad, which is 75
    // degrees, are just allowed.
    mesh->m_bSimplify = false;
    mesh->m_uStep = 2;
    mesh->m_fSlopeLimit = 1.3089969f;
    map.AddGenerator(mesh);
    auto* steep = new qCHmGeneratorTileMesh();
    steep->SetName("Steep"_qs);
    steep->m_bSimplify = true;
    steep->m_uStep = 1;
    // Radians here, degrees in the message: 1 rad is 57.2957 degrees, hence the expected text
    // "57.29".
    steep->m_fSlopeLimit = 1.0f;
    map.AddGenerator(steep);
    auto* terrain = new qCHmGeneratorPhysicTerrain();
    terrain->SetName("Collision"_qs);
    terrain->m_uPointStep = 3;
    map.AddGenerator(terrain);

    qCCheckReport report;
    CheckTkHeightMap(map, report);
    EXPECT_EQ(report.GetEntryCount(), report.GetCount(qSCheckSeverity::Warn)) << "warnings only";
    const std::string all = SceneCheckWarnings(report);
    // Only the start of each message; the spacing lines stop before the computed figure, so its
    // formatting is left open.
    const char* const expected[] = {
        "Heightmap heights layer 'Ground' has 'Points counts Y' equal to 2049 instead of 2048",
        "Heightmap heights layer 'Ground' has 'Points spacing Y' equal to ",
        "Heightmap color layer 'Paint' has 'Points counts Y' equal to 1025 instead of 1024",
        "Heightmap color layer 'Paint' has 'Points spacing Y' equal to ",
        "Heightmap tiled height mesh 'Surface' has 'Simplify mesh' equal to false",
        "Heightmap tiled height mesh 'Steep' has 'Step' equal to 1 instead of 2",
        "Heightmap tiled height mesh 'Steep' has 'Slope limit' equal to 57.29",
        "Heightmap physic terrain 'Collision' has 'Point step' equal to 3 instead of 4",
    };
    ASSERT_EQ(report.GetEntryCount(), std::size(expected)) << all;
    for (u32 i = 0; i < std::size(expected); ++i)
    {
        const std::string text = report.GetEntry(i)->m_sMessage.GetData();
        // Searching backwards from position 0 can match only there, so this tests that the text
        // starts with the expected words.
        EXPECT_EQ(text.rfind(expected[i], 0), 0u) << text;
        // The subject is the map itself, even for a warning about one of its layers or generators.
        EXPECT_EQ(report.GetEntry(i)->m_pSubject, &map);
    }
    // These two look at the allowed values, which come after the part the prefixes cover.
    EXPECT_NE(all.find("deg instead of 75 deg"), std::string::npos) << all;
    EXPECT_NE(all.find("instead of 0.13"), std::string::npos) << all;
}

// The scene's data rules run in the data pass only.
TEST(TkSceneChecksTest, HeightMapRulesRunInTheDataPassOnly)
{
    EnsureMetaStarted();
    qCBasicHeightMapGo map;
    auto* terrain = new qCHmGeneratorPhysicTerrain();
    terrain->m_uPointStep = 1;
    map.AddGenerator(terrain);
    qCTVector<qIGameSceneObject*> objects;
    objects.Append(&map);
    for (u32 pass : {0u, 2u})
    {
        // Made anew for each pass; otherwise the warning from pass 0 would still be found in pass
        // 2.
        qCCheckReport report;
        CheckTkSceneData(pass, objects, report);
        const std::string all = SceneCheckWarnings(report);
        // One comparison for both cases: the warning must be there in pass 0 and missing in pass
        // 2. Searching the text rather than counting entries lets other rules warn without failing
        // this test.
        EXPECT_EQ(all.find("'Point step' equal to 1 instead of 4") != std::string::npos, pass == 0) << pass << all;
    }
}
