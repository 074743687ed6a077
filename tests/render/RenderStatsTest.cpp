/*
 * Feeds hand-made draws to a render statistics frame and checks the report text, the kept lists
 * and the log output. A pass has to be opened first, because a primitive is recorded in the pass
 * that is open. Building the report then merges the primitives by mesh name, writes the view
 * section followed by the shadow section, and fills the lists of single instances. The small
 * helpers build distance lists and take the report apart into lines.
 */
#include "render/RenderStats.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
qCTVector<f32> Distances(std::initializer_list<f32> values)
{
    qCTVector<f32> out;
    for (f32 v : values)
        out.Append(v);
    return out;
}

// Splits the report at its line ends. std::getline yields no extra empty line after a final
// newline, so a missing one would go unnoticed here and has to be checked on the raw text.
std::vector<std::string> Lines(const qCTString<>& text)
{
    std::vector<std::string> lines;
    std::istringstream in(std::string(text.CStr(), text.GetLength()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::size_t n = 0;
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test; its result adds 0 or 1.
    for (const std::string& line : lines)
        n += line.rfind(prefix, 0) == 0;
    return n;
}
} // namespace

TEST(RenderStats, HeightMapTilesMergeAndSectionsFollowTheirOrder)
{
    qCRenderStatsFrame frame;
    frame.OpenPass("Main"_qs, 1, 0);
    // Triangles are given per instance. The two heightmap tiles merge into one entry with 2 + 3 =
    // 5 instances and 2 * 100 + 3 * 10 = 230 triangles, although the second name has text before
    // the marker.
    frame.AddPrimitive("HM--Tile 3"_qs, 2, 100, Distances({1.0f, 2.0f}), 1.0f);
    frame.AddPrimitive("Rock"_qs, 0, 500, Distances({5.0f}), 1.0f); // 0 instances count as 1
    frame.AddPrimitive("Tree HM--Tile 9"_qs, 3, 10, Distances({3.0f}), 1.0f);
    // A draw without distances still counts in the totals: Rock reaches 1 + 5 = 6 instances and 1
    // * 500 + 5 * 50 = 750 triangles.
    frame.AddPrimitive("Rock"_qs, 5, 50, Distances({}), 1.0f);
    frame.OpenPass("Shadow"_qs, qCRenderStatsFrame::kShadowPassId, 7);
    frame.AddPrimitive("Rock"_qs, 1, 500, Distances({5.0f}), 1.0f);
    // This pass stays empty, yet the shadow heading counts it: two passes, with the triangles of
    // one draw.
    frame.OpenPass("Shadow"_qs, qCRenderStatsFrame::kShadowPassId, 7);

    qCTString<> text;
    frame.BuildReport(text);
    const std::vector<std::string> expected = {
        "Details from view : ",
        "-- Nb Heightmap Tiles : 5",
        "-- Top 10 representing the most triangles drawn :",
        "---- 750 total triangles for mesh Rock",
        "---- 230 total triangles for mesh HM--Tile",
        "-- Top Most drawn meshes :",
        "---- 6 instances of mesh Rock",
        "---- 5 instances of mesh HM--Tile",
        "Details from Shadows : (2 passes)",
        "-- Top 10 representing the most triangles drawn :",
        "---- 500 total triangles for mesh Rock",
        "-- Top Most drawn meshes :",
        "---- 1 instances of mesh Rock",
    };
    EXPECT_EQ(Lines(text), expected) << text.CStr();
    EXPECT_EQ(text.CStr()[text.GetLength() - 1], '\n');
    // Building the report uses up the draws. The passes remain but their primitive lists are
    // empty, so anything needed from those lists must be read earlier.
    for (const qSRenderStatsPass& pass : frame.m_vPasses)
        EXPECT_TRUE(pass.m_vPrimitives.IsEmpty());
}

TEST(RenderStats, TriangleLinesStopAtTenAndEmptyTablesPrintOnlyTheDrawnLine)
{
    struct SCase
    {
        u32 m_uEntries;
        std::size_t m_uTriangleLines;
    } const cases[] = {{0, 0}, {3, 3}, {25, 10}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uEntries);
        qCRenderStatsFrame frame;
        frame.OpenPass("Main"_qs, 1, 0);
        // Mesh i has i + 1 triangles, so the totals all differ and the last mesh must lead the
        // table.
        for (u32 i = 0; i < c.m_uEntries; ++i)
            frame.AddPrimitive(qCTString<>::FromFormat("Mesh%u", unsigned(i)), 1, i + 1, Distances({1.0f}), 1.0f);
        qCTString<> text;
        frame.BuildReport(text);
        const std::vector<std::string> lines = Lines(text);
        // Only the triangle table is cut at ten. The table of drawn meshes lists every entry, so
        // 25 meshes give 10 + 25 = 35 lines with this prefix.
        EXPECT_EQ(CountStarting(lines, "---- "), c.m_uTriangleLines + c.m_uEntries);
        EXPECT_EQ(CountStarting(lines, "-- Top 10"), c.m_uEntries ? 1u : 0u);
        // No shadow pass: 0 passes and only the drawn-meshes line.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "Details from Shadows : (0 passes)");
        EXPECT_EQ(lines.back(), "-- Top Most drawn meshes :");
        if (c.m_uEntries == 25)
        {
            EXPECT_EQ(lines[2], "---- 25 total triangles for mesh Mesh24");
        }
    }
}

TEST(RenderStats, KeptListsHoldOneRecordPerInstanceNearestFirst)
{
    qCRenderStatsFrame frame;
    frame.OpenPass("Main"_qs, 1, 0);
    // The four distances are out of order on purpose. Each becomes its own record, and Wall at
    // distance 3 has to sort in between the Crowd records.
    frame.AddPrimitive("Crowd"_qs, 4, 250, Distances({9.0f, 1.0f, 4.0f, 2.0f}), 8.0f);
    frame.AddPrimitive("Wall"_qs, 1, 12, Distances({3.0f}), 2.0f);
    qCTString<> text;
    frame.BuildReport(text);
    ASSERT_EQ(frame.m_vView.GetCount(), 5u);
    const f32 order[5] = {1.0f, 2.0f, 3.0f, 4.0f, 9.0f};
    for (u32 i = 0; i < 5; ++i)
    {
        const qCPrimitiveDebugData& r = frame.m_vView[i];
        EXPECT_EQ(r.m_vDistances[0], order[i]) << i;
        EXPECT_EQ(r.m_uInstances, 1u);
        // Position 2 is Wall with its 12 triangles. The Crowd records keep the 250 of one
        // instance, not the 1000 of the whole draw.
        EXPECT_EQ(r.m_uTriangles, i == 2 ? 12u : 250u) << i;
    }
    EXPECT_TRUE(frame.m_vShadows.IsEmpty());
    // Score: (triangles / instances) / size / distance squared.
    EXPECT_FLOAT_EQ(frame.m_vView[1].GetScore(), 250.0f / 8.0f / 4.0f);
}

TEST(RenderStats, ReportGoesToTheLogAtInfoAndStrayDrawsAreDropped)
{
    // The capture is created before the first draw, so that a warning raised by a stray draw is
    // caught as well.
    CLogCapture log;
    qCRenderStatsFrame frame;
    // No pass is open yet, so these two draws have nowhere to go and must not show up in the
    // report.
    frame.AddPrimitive("Early"_qs, 1, 3, Distances({}), 1.0f);
    frame.AddPrimitive("Early"_qs, 1, 3, Distances({}), 1.0f);
    frame.OpenPass("Main"_qs, 1, 0);
    frame.AddPrimitive("Rock"_qs, 2, 6, Distances({1.0f, 2.0f}), 1.0f);
    frame.LogReport();
    EXPECT_TRUE(log.Contains({"Details from view", "---- 2 instances of mesh Rock"}, qSLogLevel::Info)) << log.Text();
    EXPECT_FALSE(log.Contains("mesh Early"));
    std::size_t warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.m_eLevel == qSLogLevel::Warn;
    // Two stray draws give a single warning, which keeps a frame with many of them from flooding
    // the log.
    EXPECT_EQ(warnings, 1u) << log.Text();
}

TEST(RenderStats, ParticleObjectsMeasureTheBoxCentreOrEachInstance)
{
    const qCBox3 box(qCVec3(2.0f, 3.0f, 11.0f), qCVec3(4.0f, 5.0f, 13.0f)); // centre (3, 4, 12), volume 8
    // Seen from the origin, the translations lie at distances 5, 2 and 10. The box centre lies at
    // sqrt(9 + 16 + 144) = 13, so the distances show which source was used.
    qCMatrix4 matrices[3];
    matrices[0].SetTranslation(qCVec3(3.0f, 4.0f, 0.0f));
    matrices[1].SetTranslation(qCVec3(0.0f, 0.0f, 2.0f));
    matrices[2].SetTranslation(qCVec3(6.0f, 8.0f, 0.0f));
    struct Case
    {
        const char* name;
        u32 count;
        const char* expectedName;
        u32 instances;
        std::vector<f32> distances;
    };
    // With a count of 0 or 1 the matrices are ignored and the box centre gives the one distance; a
    // count of 0 is still recorded as one instance. From 3 instances each matrix gives its own
    // distance, and the triangles become 2 * 3 = 6.
    const Case cases[] = {
        {"", 0, "Particles", 1, {13.0f}},
        {"fx/sparks", 1, "fx/sparks", 1, {13.0f}},
        {"fx/sparks", 3, "fx/sparks", 3, {5.0f, 2.0f, 10.0f}},
    };
    for (const Case& c : cases)
    {
        qCRenderStatsFrame frame;
        frame.OpenPass("Main"_qs, 1, 0);
        frame.AddParticleObject(qCTStringRef<>(c.name), c.count, matrices, box, 2, qCVec3(0.0f, 0.0f, 0.0f));
        const qCPrimitiveDebugData& r = frame.m_vPasses[0].m_vPrimitives[0];
        EXPECT_STREQ(r.m_sName.CStr(), c.expectedName) << c.count;
        EXPECT_EQ(r.m_uInstances, c.instances) << c.count;
        EXPECT_EQ(r.m_uTriangles, 2 * c.instances) << c.count;
        // The size is the box volume, 2 * 2 * 2 = 8, and does not grow with the number of
        // instances.
        EXPECT_FLOAT_EQ(r.m_fSize, 8.0f) << c.count;
        ASSERT_EQ(r.m_vDistances.GetCount(), c.distances.size()) << c.count;
        for (u32 i = 0; i < c.distances.size(); ++i)
            EXPECT_FLOAT_EQ(r.m_vDistances[i], c.distances[i]) << c.count << " " << i;
    }
}

TEST(RenderStats, RecordComparisonsOrderLowScoreNearManyTrianglesAndManyInstancesFirst)
{
    qCPrimitiveDebugData near;
    near.m_uInstances = 1;
    near.m_uTriangles = 100;
    near.m_vDistances = Distances({1.0f});
    near.m_fSize = 1.0f; // score 100 / 1 / 1 = 100
    qCPrimitiveDebugData far;
    far.m_uInstances = 2;
    far.m_uTriangles = 400;
    far.m_vDistances = Distances({2.0f, 3.0f});
    far.m_fSize = 10.0f; // score (400 / 2) / 10 / 2² = 5
    EXPECT_FLOAT_EQ(near.GetScore(), 100.0f);
    EXPECT_FLOAT_EQ(far.GetScore(), 5.0f);

    // Each comparison answers whether its first argument goes before the second. The two records
    // differ in all four criteria, so swapping the arguments must swap the answer.
    EXPECT_TRUE(qCPrimitiveDebugData::IsLowerScore(far, near));
    EXPECT_FALSE(qCPrimitiveDebugData::IsLowerScore(near, far));
    EXPECT_TRUE(qCPrimitiveDebugData::IsNearer(near, far));
    EXPECT_FALSE(qCPrimitiveDebugData::IsNearer(far, near));
    EXPECT_TRUE(qCPrimitiveDebugData::HasMoreTriangles(far, near));
    EXPECT_FALSE(qCPrimitiveDebugData::HasMoreTriangles(near, far));
    EXPECT_TRUE(qCPrimitiveDebugData::HasMoreInstances(far, near));
    // A record never goes before itself. Sorting with std::sort needs this strict order, and a
    // comparison that accepts equal values would break it.
    EXPECT_FALSE(qCPrimitiveDebugData::HasMoreInstances(near, near));
}
