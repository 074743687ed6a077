#include "navigation/pathfinding/RVOResult.h"

#include "game_framework/navigation/Gpn.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRecorderTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RVOResultTest
{
// Registers an older minor for the scope, so that saving writes that layout.
class COlderRVOSettings
{
public:
    explicit COlderRVOSettings(u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCRVOSettings::GetStaticMetaClass())))
    {
        m_pMeta->SetVersion(qCRVOSettings::kVersionMajor, minor);
    }
    ~COlderRVOSettings() { m_pMeta->SetVersion(qCRVOSettings::kVersionMajor, qCRVOSettings::kVersionMinor); }
    COlderRVOSettings(const COlderRVOSettings&) = delete;
    COlderRVOSettings& operator=(const COlderRVOSettings&) = delete;

private:
    qCMetaClass* m_pMeta;
};

qCRVOSettings Custom()
{
    qCRVOSettings s;
    s.m_fPenetrationWeight = 11.0f;
    s.m_fTOIWeight = 12.0f;
    s.m_fSideWeight = 13.0f;
    s.m_fDVelWeight = 14.0f;
    s.m_fDCurVelWeight = 15.0f;
    s.m_fDNormVelWeight = 16.0f;
    s.m_fVelocityScale = 17.0f;
    s.m_uCellSideCount = 18;
    s.m_fBiasRatio = 0.19f;
    s.m_uAdaptiveIteration = 20;
    return s;
}

std::unique_ptr<qCGpn> Node(const qCVec3& position, f32 radius)
{
    auto node = std::make_unique<qCGpn>();
    node->SetPosition(position);
    node->SetRadius(radius);
    return node;
}

TEST(RVOSettings, ReflectionNamesGroupsAndLimits)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCRVOSettings::GetStaticMetaClass();
    EXPECT_EQ(meta->GetTypeId(), 0x0CB3DB5Cu);
    EXPECT_EQ(ToStdString(meta->GetLabel()), "RVO settings");
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 9u);
    std::vector<std::string> names, groups;
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
    {
        names.push_back(ToStdString(attribute->GetName()));
        groups.push_back(ToStdString(attribute->GetGroup()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_fPenetrationWeight", "m_fTOIWeight", "m_fSideWeight", "m_fDVelWeight",
                                               "m_fDCurVelWeight", "m_fDNormVelWeight", "m_uCellSideCount",
                                               "m_fBiasRatio", "m_uAdaptiveIteration", "m_fVelocityScale"}));
    EXPECT_EQ(groups, (std::vector<std::string>{"Weight", "Weight", "Weight", "Weight", "Weight", "Weight", "Setup",
                                                "Setup", "Setup", "Setup"}));
}

// Each stored minor keeps the values it holds and the defaults of the rest; minors 2 and 3 carry
// a dropped float in front, minor 4 a dropped bool where the bias ratio is now.
TEST(RVOSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    const qCRVOSettings d;
    const qCRVOSettings c = Custom();
    for (u16 minor = 0; minor <= qCRVOSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCRVOSettings written = Custom();
        std::string text, binary;
        {
            const COlderRVOSettings older(minor);
            text = SaveAsText(written);
            binary = SaveAsBinary(written);
        }
        for (const bool fromText : {true, false})
        {
            qCRVOSettings read;
            ASSERT_TRUE(fromText ? LoadFromText(read, text) : LoadFromBinary(read, binary)) << text;
            EXPECT_EQ(read.m_fPenetrationWeight, minor >= 7 ? c.m_fPenetrationWeight : d.m_fPenetrationWeight);
            EXPECT_EQ(read.m_fTOIWeight, minor >= 3 ? c.m_fTOIWeight : d.m_fTOIWeight);
            EXPECT_EQ(read.m_fSideWeight, minor >= 3 ? c.m_fSideWeight : d.m_fSideWeight);
            EXPECT_EQ(read.m_fDVelWeight, minor >= 3 ? c.m_fDVelWeight : d.m_fDVelWeight);
            EXPECT_EQ(read.m_fDCurVelWeight, minor >= 6 ? c.m_fDCurVelWeight : d.m_fDCurVelWeight);
            EXPECT_EQ(read.m_fDNormVelWeight, minor >= 8 ? c.m_fDNormVelWeight : d.m_fDNormVelWeight);
            EXPECT_EQ(read.m_uCellSideCount, minor >= 4 ? c.m_uCellSideCount : d.m_uCellSideCount);
            EXPECT_EQ(read.m_fBiasRatio, minor >= 5 ? c.m_fBiasRatio : d.m_fBiasRatio);
            EXPECT_EQ(read.m_uAdaptiveIteration, minor >= 4 ? c.m_uAdaptiveIteration : d.m_uAdaptiveIteration);
            EXPECT_EQ(read.m_fVelocityScale, minor >= 9 ? c.m_fVelocityScale : d.m_fVelocityScale);
        }
    }
    // The values are stored without names.
    qCRVOSettings written = Custom();
    const std::string text = SaveAsText(written);
    EXPECT_EQ(text.find("|m_"), std::string::npos) << text;
    EXPECT_NE(text.find("u|(null)=18\n"), std::string::npos) << text;
    // A cut record fails instead of reading defaults.
    const std::string binary = SaveAsBinary(written);
    qCRVOSettings read;
    EXPECT_FALSE(LoadFromBinary(read, binary.substr(0, binary.size() - 6)));
}

TEST(RVOResultSample, GridIndexingAndOffsets)
{
    struct Case
    {
        u32 sides;
        i32 offset;
    };
    for (const Case& k : {Case{7, 3}, Case{2, 0}, Case{4, 1}, Case{1, 0}})
    {
        SCOPED_TRACE(k.sides);
        qCRVOResultSample grid;
        EXPECT_EQ(grid.SetSideCount(k.sides), k.offset);
        EXPECT_EQ(grid.GetCellCount(), k.sides * k.sides);
        grid.m_fCellSize = 0.5f;
        grid.SetOrigin({10.0f, 4.0f, -2.0f});
        for (u32 i = 0; i < grid.GetCellCount(); ++i)
        {
            i32 a = 0, b = 0;
            grid.IndexToCell(i, a, b);
            EXPECT_EQ(a, i32(i % k.sides) - k.offset);
            EXPECT_EQ(b, i32(i / k.sides) - k.offset);
            EXPECT_EQ(grid.CellToIndex(a, b), i);
            EXPECT_TRUE(grid.IsCellInside(a, b));
            EXPECT_TRUE(grid.m_vCells[i].m_bInvalid);
        }
        // Even counts reach one cell further on the positive side.
        const i32 last = i32(k.sides) - 1 - k.offset;
        EXPECT_FALSE(grid.IsCellInside(last + 1, 0));
        EXPECT_FALSE(grid.IsCellInside(-k.offset - 1, 0));
        EXPECT_FALSE(grid.IsCellInside(0, last + 1));
        EXPECT_EQ(grid.GetCellPosition(1, -1), (qCVec3{10.5f, 0.0f, -2.5f}));
    }
}

TEST(RVOResult, WithoutObstaclesTheResultIsThePreferredVelocity)
{
    for (const f32 scale : {1.0f, 2.5f, 0.1f})
    {
        qCRVOSettings settings;
        settings.m_fVelocityScale = scale;
        qCRVOResult result;
        result.SetSettings(&settings);
        EXPECT_EQ(result.m_vLevels.GetCount(), 3u);
        result.SetMaxSpeed(4.0f);
        result.SetPreferredVelocity({1.0f, 0.5f, -2.0f});
        EXPECT_FLOAT_EQ(result.m_fMaxSpeed, 4.0f * scale);
        EXPECT_FLOAT_EQ(result.GetMaxSpeed(), 4.0f);
        const qCVec3 v = result.Solve();
        EXPECT_FLOAT_EQ(v.m_fX, 1.0f);
        EXPECT_FLOAT_EQ(v.m_fY, 0.5f);
        EXPECT_FLOAT_EQ(v.m_fZ, -2.0f);
        // Kept in the solver's units, so the chosen arrow covers the preferred one.
        EXPECT_FLOAT_EQ(result.m_v3ChosenVelocity.m_fX, 1.0f * scale);
        EXPECT_FLOAT_EQ(result.m_v3ChosenVelocity.m_fY, 0.5f * scale);
        EXPECT_FLOAT_EQ(result.m_v3ChosenVelocity.m_fZ, -2.0f * scale);
    }
}

TEST(RVOResult, UnusableNeighboursAreSkippedAndAtMostAHundredKept)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_v3Position = {1.0f, 0.0f, 1.0f};
    std::vector<std::unique_ptr<qCGpn>> nodes;
    nodes.push_back(Node({1.0f, 5.0f, 1.0f}, 1.0f)); // on the agent (heights ignored)
    nodes.push_back(std::make_unique<qCGpn>());      // takes no part
    nodes.back()->SetRadius(1.0f);
    nodes.push_back(std::make_unique<qCGpn>()); // no radius
    nodes.back()->SetPosition({3.0f, 0.0f, 1.0f});
    for (int i = 0; i < 120; ++i)
        nodes.push_back(Node({2.0f + f32(i), 0.0f, 1.0f}, 0.5f));
    qCTVector<const qCGpn*> pointers;
    for (const auto& node : nodes)
        pointers.Append(node.get());
    result.SetObstacles(pointers);
    EXPECT_EQ(result.m_uObstacleCount, 100u);
    EXPECT_EQ(result.m_aObstacles[0].m_pNode, nodes[3].get());
    EXPECT_EQ(result.m_aObstacles[99].m_pNode, nodes[102].get());
    qCRVOObstacle slot;
    EXPECT_FALSE(result.AddObstacle(slot, *nodes[0]));
    EXPECT_EQ(slot.m_pNode, nullptr);
}

TEST(RVOResult, ObstacleGeometryAndSide)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_fRadius = 0.5f;
    result.SetPreferredVelocity({1.0f, 0.0f, 1.0f}); // passes the neighbour on its left
    const auto still = Node({0.0f, 0.0f, 2.0f}, 0.5f);
    qCRVOObstacle o;
    ASSERT_TRUE(result.AddObstacle(o, *still));
    EXPECT_FLOAT_EQ(o.m_fDistance, 2.0f);
    EXPECT_FLOAT_EQ(o.m_fCombinedRadius, 1.0f);
    EXPECT_FLOAT_EQ(o.m_fConeAngle, 2.0f * std::asin(0.5f));
    EXPECT_EQ(o.m_v3Direction, (qCVec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(o.m_v3LeftNormal, (qCVec3{-1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(o.m_fSideSign, 1.0f);
    result.SetPreferredVelocity({-1.0f, 0.0f, 1.0f});
    ASSERT_TRUE(result.AddObstacle(o, *still));
    EXPECT_EQ(o.m_fSideSign, -1.0f);

    // A moving neighbour shifts apex and centre by half the summed velocities.
    auto moving = Node({0.0f, 0.0f, 2.0f}, 0.5f);
    moving->SetVelocity({1.0f, 2.0f, -3.0f});
    ASSERT_TRUE(result.AddObstacle(o, *moving));
    EXPECT_EQ(o.m_v3Apex, (qCVec3{0.0f, 1.0f, -1.0f}));
    EXPECT_EQ(o.m_v3NodePosition, (qCVec3{0.0f, 1.0f, 1.0f}));
    // Closer than the combined radius: the cone is a half plane.
    const auto touching = Node({0.0f, 0.0f, 0.25f}, 0.5f);
    ASSERT_TRUE(result.AddObstacle(o, *touching));
    EXPECT_FLOAT_EQ(o.m_fConeAngle, 3.14159265f);
}

// The defaults: 7 x 7 cells of 0.2 x the maximum speed on position + 0.3 x preferred velocity,
// then half-size grids on each level's best cell; the chosen velocity is that cell's offset.
TEST(RVOResult, LevelsRefineAroundTheBestCell)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_v3Position = {2.0f, 0.0f, 3.0f};
    result.m_fRadius = 0.5f;
    result.SetMaxSpeed(2.0f);
    result.SetPreferredVelocity({2.0f, 0.0f, 0.0f});
    const auto far = Node({2.0f, 0.0f, 40.0f}, 0.5f);
    qCTVector<const qCGpn*> nodes;
    nodes.Append(far.get());
    result.SetObstacles(nodes);
    const qCVec3 v = result.Solve();

    ASSERT_EQ(result.m_vLevels.GetCount(), 3u);
    const qCRVOResultSample& first = result.m_vLevels[0];
    EXPECT_EQ(first.m_uSideCount, 7u);
    EXPECT_EQ(first.m_iColumnOffset, 3);
    EXPECT_FLOAT_EQ(first.m_fCellSize, 0.4f);
    EXPECT_FLOAT_EQ(first.m_v3Origin.m_fX, 2.0f + 0.6f);
    EXPECT_FLOAT_EQ(first.m_v3Origin.m_fZ, 3.0f);
    for (u32 k = 1; k < 3; ++k)
    {
        const qCRVOResultSample& level = result.m_vLevels[k];
        const qCRVOResultSample& above = result.m_vLevels[k - 1];
        EXPECT_FLOAT_EQ(level.m_fCellSize, above.m_fCellSize * 0.5f);
        // Centred on the lowest valid total of the level above.
        u32 best = above.GetCellCount();
        for (u32 i = 0; i < above.GetCellCount(); ++i)
            if (!above.m_vCells[i].m_bInvalid &&
                (best == above.GetCellCount() || above.m_vCells[i].m_fTotal < above.m_vCells[best].m_fTotal))
                best = i;
        ASSERT_LT(best, above.GetCellCount());
        i32 a = 0, b = 0;
        above.IndexToCell(best, a, b);
        EXPECT_EQ(level.m_v3Origin, above.GetCellPosition(a, b));
        EXPECT_GE(level.m_fHighestTotal, level.m_vCells[0].m_fTotal);
    }
    // Nothing in the way: the preferred velocity is a cell centre of the finest level.
    EXPECT_NEAR(v.m_fX, 2.0f, 1e-5f);
    EXPECT_NEAR(v.m_fZ, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v.m_fY, 0.0f);
    result.ResetCells();
    EXPECT_EQ(result.m_vLevels[1].m_fHighestTotal, 0.0f);
    EXPECT_TRUE(result.m_vLevels[1].m_vCells[24].m_bInvalid);
}

// An overlapping neighbour makes every candidate with a relative velocity of squared length at
// least 1e-4 pay t2, the time to leave the overlap along it; slower ones pay nothing, and
// candidates out of reach are left unscored.
TEST(RVOResult, OverlapPaysTheTimeToLeaveIt)
{
    qCRVOSettings settings;
    settings.m_fPenetrationWeight = 1.0f;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_fRadius = 0.5f;
    result.SetMaxSpeed(1.0f);
    const auto overlapping = Node({0.5f, 0.0f, 0.0f}, 0.5f);
    qCTVector<const qCGpn*> nodes;
    nodes.Append(overlapping.get());
    result.SetObstacles(nodes);
    ASSERT_EQ(result.m_uObstacleCount, 1u);
    qCRVOResultSample grid;
    grid.SetSideCount(5);
    grid.m_fCellSize = 1.0f;
    for (u32 i = 0; i < grid.GetCellCount(); ++i)
    {
        result.ScoreCell(grid, i);
        i32 a = 0, b = 0;
        grid.IndexToCell(i, a, b);
        const f32 wx = f32(a), wz = f32(b);
        const f32 aa = wx * wx + wz * wz;
        const qCRVOResultCell& cell = grid.m_vCells[i];
        // Beyond cell size + maximum speed a candidate is not scored.
        ASSERT_EQ(cell.m_bInvalid, aa > 4.0f) << i;
        if (cell.m_bInvalid)
            continue;
        if (aa < 1e-4f)
        {
            EXPECT_EQ(cell.m_fPenetration, 0.0f);
            EXPECT_EQ(cell.m_fTimeToImpact, 0.0f);
            continue;
        }
        const f32 bb = 0.5f * wx;
        const f32 t2 = (bb + std::sqrt(bb * bb + 0.75f * aa)) / aa;
        EXPECT_FLOAT_EQ(cell.m_fPenetration, t2) << i;
        EXPECT_EQ(cell.m_fTimeToImpact, 0.0f) << i;
    }
}

// Heading straight at a standing neighbour, the agent turns aside rather than slowing into it.
TEST(RVOResult, HeadOnNeighbourIsPassedAside)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_fRadius = 0.5f;
    result.SetMaxSpeed(2.0f);
    result.SetVelocity({0.0f, 0.0f, 2.0f});
    result.SetPreferredVelocity({0.0f, 0.0f, 2.0f});
    const auto ahead = Node({0.0f, 0.0f, 2.5f}, 0.5f);
    qCTVector<const qCGpn*> nodes;
    nodes.Append(ahead.get());
    result.SetObstacles(nodes);
    const qCVec3 v = result.Solve();
    EXPECT_GT(std::fabs(v.m_fX), 0.3f);
    EXPECT_EQ(result.m_v3ChosenVelocity, v);
    // The same run in other units gives the same answer in those units.
    qCRVOSettings scaled;
    scaled.m_fVelocityScale = 2.0f;
    qCRVOResult other;
    other.SetSettings(&scaled);
    other.m_fRadius = 0.5f;
    other.SetMaxSpeed(1.0f);
    other.SetVelocity({0.0f, 0.0f, 1.0f});
    other.SetPreferredVelocity({0.0f, 0.0f, 1.0f});
    other.SetObstacles(nodes);
    const qCVec3 w = other.Solve();
    EXPECT_NEAR(w.m_fX * 2.0f, v.m_fX, 1e-5f);
    EXPECT_NEAR(w.m_fZ * 2.0f, v.m_fZ, 1e-5f);
}

// Stored data may carry counts the editor refuses: the solve answers the preferred velocity.
TEST(RVOResult, NoLevelOrNoCellKeepsThePreferredVelocity)
{
    for (const u32 levels : {0u, 3u})
    {
        qCRVOSettings settings;
        settings.m_uAdaptiveIteration = levels;
        settings.m_uCellSideCount = levels ? 0u : 7u;
        qCRVOResult result;
        result.SetSettings(&settings);
        result.SetMaxSpeed(1.0f);
        result.SetPreferredVelocity({1.0f, 0.0f, 0.0f});
        const auto node = Node({2.0f, 0.0f, 0.0f}, 0.5f);
        qCTVector<const qCGpn*> nodes;
        nodes.Append(node.get());
        result.SetObstacles(nodes);
        EXPECT_EQ(result.Solve(), (qCVec3{1.0f, 0.0f, 0.0f}));
    }
}
// Stored zero counts read as stored, silently: the solve copes with them.
TEST(RVOSettings, StoredZeroCountsReadAsStored)
{
    EnsureMetaStarted();
    for (const auto& [levels, sides] : {std::pair{0u, 5u}, {4u, 0u}, {0u, 0u}})
    {
        qCRVOSettings written;
        written.m_uAdaptiveIteration = levels;
        written.m_uCellSideCount = sides;
        const std::string text = SaveAsText(written);
        const std::string binary = SaveAsBinary(written);
        for (const bool fromText : {true, false})
        {
            CLogCapture log;
            qCRVOSettings read;
            ASSERT_TRUE(fromText ? LoadFromText(read, text) : LoadFromBinary(read, binary));
            EXPECT_EQ(read.m_uAdaptiveIteration, levels);
            EXPECT_EQ(read.m_uCellSideCount, sides);
            EXPECT_EQ(log.Text(), "");
            EXPECT_EQ(SaveAsText(read), text) << "a second save stores the zeros again";
        }
    }
}

// Cells have no height: an agent above the ground keeps the vertical part it asked for, not its
// negated height.
TEST(RVOResult, ChosenVelocityKeepsThePreferredVerticalPart)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_v3Position = {1.0f, 5.0f, 1.0f};
    result.m_fRadius = 0.5f;
    result.SetMaxSpeed(2.0f);
    result.SetVelocity({0.0f, 0.0f, 2.0f});
    result.SetPreferredVelocity({0.0f, 0.25f, 2.0f});
    const auto ahead = Node({1.0f, 5.0f, 3.5f}, 0.5f);
    qCTVector<const qCGpn*> nodes;
    nodes.Append(ahead.get());
    result.SetObstacles(nodes);
    const qCVec3 v = result.ComputeVelocity();
    EXPECT_FLOAT_EQ(v.m_fY, 0.25f);
    EXPECT_GT(std::fabs(v.m_fX), 0.3f);
    result.ResetSamples();
    EXPECT_TRUE(result.m_vLevels[0].m_vCells[0].m_bInvalid);
    EXPECT_EQ(result.m_vLevels[0].m_fHighestTotal, 0.0f);
}
} // namespace RVOResultTest

namespace RVOResultTest
{
// Every level scores all its cells: over crowded scenes and tunings, a cell is left invalid only
// when its centre lies farther than cell size + maximum speed from the agent, the level's highest
// total is the highest of its cells and the next level is centred on the lowest one.
TEST(RVOResult, SolveScoresEveryCellWithinReach)
{
    u32 state = 12345u;
    const auto uniform = [&state](f32 lo, f32 hi) {
        state = state * 214013u + 2531011u;
        return lo + (hi - lo) * f32((state >> 16) & 0x7FFF) / 32767.0f;
    };
    struct Tuning
    {
        f32 penetration, toi, side, dvel, dcur, dnorm;
        u32 sides, levels;
    };
    const Tuning tunings[] = {
        {20.0f, 2.5f, 0.75f, 2.0f, 1.0f, 0.0f, 7, 3},  // the defaults
        {20.0f, 2.5f, 0.75f, 2.0f, 1.0f, 1.5f, 5, 4},  // with the speed part
        {1.0f, 0.0f, 3.0f, 0.5f, 0.0f, 0.0f, 2, 2},    // an even grid
        {20.0f, 2.5f, -0.75f, 2.0f, 1.0f, 0.0f, 9, 1}, // a negative weight
    };
    for (const Tuning& t : tunings)
    {
        qCRVOSettings settings;
        settings.m_fPenetrationWeight = t.penetration;
        settings.m_fTOIWeight = t.toi;
        settings.m_fSideWeight = t.side;
        settings.m_fDVelWeight = t.dvel;
        settings.m_fDCurVelWeight = t.dcur;
        settings.m_fDNormVelWeight = t.dnorm;
        settings.m_uCellSideCount = t.sides;
        settings.m_uAdaptiveIteration = t.levels;
        for (int scene = 0; scene < 60; ++scene)
        {
            SCOPED_TRACE(testing::Message() << "sides " << t.sides << " scene " << scene);
            std::vector<std::unique_ptr<qCGpn>> nodes;
            qCTVector<const qCGpn*> pointers;
            const int count = 1 + scene % 40;
            for (int i = 0; i < count; ++i)
            {
                nodes.push_back(Node({uniform(-6.0f, 6.0f), uniform(-0.5f, 0.5f), uniform(-6.0f, 6.0f)}, uniform(0.2f, 1.0f)));
                if (i % 3 != 0)
                    nodes.back()->SetVelocity({uniform(-2.0f, 2.0f), 0.0f, uniform(-2.0f, 2.0f)});
                pointers.Append(nodes.back().get());
            }
            const qCVec3 position(uniform(-1.0f, 1.0f), 0.0f, uniform(-1.0f, 1.0f));
            const f32 maxSpeed = uniform(0.5f, 4.0f);
            qCRVOResult result;
            result.SetSettings(&settings);
            result.m_v3Position = position;
            result.m_fRadius = 0.5f;
            result.SetMaxSpeed(maxSpeed);
            result.SetVelocity({uniform(-maxSpeed, maxSpeed), 0.0f, uniform(-maxSpeed, maxSpeed)});
            result.SetPreferredVelocity({uniform(-maxSpeed, maxSpeed), 0.0f, uniform(-maxSpeed, maxSpeed)});
            result.SetObstacles(pointers);
            result.Solve();
            ASSERT_EQ(result.m_vLevels.GetCount(), t.levels);
            for (u32 k = 0; k < t.levels; ++k)
            {
                const qCRVOResultSample& level = result.m_vLevels[k];
                f32 highest = 0.0f, lowest = 0.0f;
                u32 best = level.GetCellCount();
                for (u32 i = 0; i < level.GetCellCount(); ++i)
                {
                    i32 a = 0, b = 0;
                    level.IndexToCell(i, a, b);
                    const qCVec3 centre = level.GetCellPosition(a, b);
                    const f32 dx = centre.m_fX - position.m_fX, dz = centre.m_fZ - position.m_fZ;
                    const bool beyond = std::sqrt(dx * dx + dz * dz) > level.m_fCellSize + maxSpeed;
                    const qCRVOResultCell& cell = level.m_vCells[i];
                    ASSERT_EQ(cell.m_bInvalid, beyond) << "level " << k << " cell " << i;
                    if (cell.m_bInvalid)
                        continue;
                    highest = std::max(highest, cell.m_fTotal);
                    if (best == level.GetCellCount() || cell.m_fTotal < lowest)
                        best = i, lowest = cell.m_fTotal;
                }
                EXPECT_EQ(level.m_fHighestTotal, highest) << "level " << k;
                if (k + 1 < t.levels && best < level.GetCellCount())
                {
                    i32 a = 0, b = 0;
                    level.IndexToCell(best, a, b);
                    EXPECT_EQ(result.m_vLevels[k + 1].m_v3Origin, level.GetCellPosition(a, b)) << "level " << k;
                }
            }
        }
    }
}
} // namespace RVOResultTest

namespace RVOResultTest
{
// The shape recorder with the flat quads the grids are drawn with.
class CRvoDrawRecorder : public CImCallRecorder
{
public:
    void DrawQuad(const qSImQuad& quad, const qSImDrawParams& params) override
    {
        m_vQuads.push_back({quad, params});
    }
    std::vector<std::pair<qSImQuad, qSImDrawParams>> m_vQuads;
};

TEST(RVOResult, DebugDrawShowsGridsVelocitiesAndObstacles)
{
    qCRVOSettings settings;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_v3Position = {2.0f, 0.0f, 3.0f};
    result.m_fRadius = 0.5f;
    result.SetMaxSpeed(2.0f);
    result.SetPreferredVelocity({0.0f, 0.0f, 2.0f});
    const auto ahead = Node({2.0f, 0.0f, 5.0f}, 0.5f);
    qCTVector<const qCGpn*> nodes;
    nodes.Append(ahead.get());
    result.SetObstacles(nodes);
    result.Solve();

    CRvoDrawRecorder drawn;
    result.DebugDraw(drawn);
    // Every evaluated cell of grid i, a filled quad of the cell size at height -0.1 + 0.02 i.
    size_t at = 0;
    for (u32 i = 0; i < result.m_vLevels.GetCount(); ++i)
    {
        const qCRVOResultSample& level = result.m_vLevels[i];
        for (u32 c = 0; c < level.GetCellCount(); ++c)
        {
            if (level.m_vCells[c].m_bInvalid)
                continue;
            ASSERT_LT(at, drawn.m_vQuads.size());
            const auto& [quad, params] = drawn.m_vQuads[at++];
            for (const qSImQuadVertex& v : quad.m_aVertices)
                EXPECT_FLOAT_EQ(v.m_v3Position.m_fY, -0.1f + 0.02f * f32(i)) << "grid " << i;
            EXPECT_NEAR(quad.m_aVertices[2].m_v3Position.m_fX - quad.m_aVertices[0].m_v3Position.m_fX,
                        level.m_fCellSize, 1e-5f);
            EXPECT_EQ(params.m_bWireframe, 0u);
            // Collision terms red, velocity terms green, the side blue, over the highest total.
            const qCRVOResultCell& cell = level.m_vCells[c];
            const f32 h = level.m_fHighestTotal;
            EXPECT_NEAR(params.m_oColor.m_fR, (cell.m_fPenetration + cell.m_fTimeToImpact) / h, 1e-5f);
            EXPECT_NEAR(params.m_oColor.m_fG,
                        (cell.m_fPreferredDistance + cell.m_fCurrentDistance + cell.m_fSpeedDifference) / h, 1e-5f);
            EXPECT_NEAR(params.m_oColor.m_fB, cell.m_fSide / h, 1e-5f);
            EXPECT_EQ(params.m_oColor.m_fA, 1.0f);
        }
    }
    EXPECT_EQ(at, drawn.m_vQuads.size());
    EXPECT_GT(at, 3u * 20u) << "every grid shows its cells";

    // Cyan to the preferred velocity, red to the chosen one, the maximum speed in white.
    ASSERT_EQ(drawn.Count("Polyline"), 2u);
    ASSERT_EQ(drawn.Count("Circle"), 1u);
    const auto& preferred = drawn.m_vCalls[0];
    const auto& chosen = drawn.m_vCalls[1];
    const auto& speed = drawn.m_vCalls[2];
    EXPECT_EQ(preferred.m_oParams.m_oColor, qCColor(0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(preferred.m_vPoints[3], result.m_v3Position + result.m_v3PreferredVelocity);
    EXPECT_EQ(chosen.m_oParams.m_oColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(chosen.m_vPoints[3], result.m_v3Position + result.m_v3ChosenVelocity);
    // The arrow's shaft is 0.05 wide at its start.
    EXPECT_NEAR((chosen.m_vPoints[0] - chosen.m_vPoints[6]).GetNorm(), 0.05f, 1e-6f);
    EXPECT_EQ(speed.m_sSlot, "Circle");
    EXPECT_EQ(speed.m_oParams.m_oColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(speed.m_vPoints[0], result.m_v3Position);
    EXPECT_FLOAT_EQ(speed.m_vValues[0], result.m_fMaxSpeed);

    // The obstacle: a red sector of radius 100 from its apex over the opening angle, and its circle.
    CImCallRecorder obstacle;
    result.DrawObstacle(obstacle, result.m_aObstacles[0]);
    const qCRVOObstacle& o = result.m_aObstacles[0];
    ASSERT_EQ(obstacle.Count("Line"), 18u);
    ASSERT_EQ(obstacle.Count("Circle"), 1u);
    for (const auto& call : obstacle.m_vCalls)
        EXPECT_EQ(call.m_oParams.m_oColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    const qCVec3 edge = obstacle.m_vCalls[0].m_vPoints[1] - o.m_v3Apex;
    EXPECT_NEAR(edge.GetNorm(), 100.0f, 1e-3f);
    EXPECT_NEAR(std::acos(edge.Dot(o.m_v3Direction) / 100.0f), o.m_fConeAngle * 0.5f, 1e-4f);
    EXPECT_EQ(obstacle.m_vCalls.back().m_vPoints[0], o.m_v3NodePosition);
    EXPECT_FLOAT_EQ(obstacle.m_vCalls.back().m_vValues[0], o.m_fCombinedRadius);
}
// A cell's colour splits its score: red the penetration and impact time, green the three velocity
// distances, blue the side, each over the level's highest total; black when that total is at most
// 1e-7.
TEST(RVOResult, CellColourSplitsTheScore)
{
    struct Case
    {
        f32 m_fHighest;
        qCColor m_oExpected;
    };
    const Case cases[] = {
        {8.0f, qCColor(3.0f / 8.0f, 1.0f / 8.0f, 3.0f / 8.0f, 1.0f)},
        {16.0f, qCColor(3.0f / 16.0f, 1.0f / 16.0f, 3.0f / 16.0f, 1.0f)},
        {1e-7f, qCColor(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        qCRVOResultSample level;
        level.SetSideCount(2);
        level.m_fCellSize = 1.0f;
        qCRVOResultCell& cell = level.m_vCells[0];
        cell.m_bInvalid = false;
        cell.m_fPenetration = 1.0f;
        cell.m_fTimeToImpact = 2.0f;
        cell.m_fSide = 3.0f;
        cell.m_fPreferredDistance = 0.5f;
        cell.m_fCurrentDistance = 0.25f;
        cell.m_fSpeedDifference = 0.25f;
        cell.m_fTotal = 7.0f;
        level.m_fHighestTotal = c.m_fHighest;
        CRvoDrawRecorder drawn;
        level.Draw(drawn, 0.0f);
        ASSERT_EQ(drawn.m_vQuads.size(), 1u) << "only the valid cell is drawn";
        // The cell on its own is coloured the same.
        level.DrawCell(drawn, 0, 0.5f);
        ASSERT_EQ(drawn.m_vQuads.size(), 2u);
        for (const auto& [quad, params] : drawn.m_vQuads)
        {
            const qCColor& colour = params.m_oColor;
            EXPECT_FLOAT_EQ(colour.m_fR, c.m_oExpected.m_fR) << c.m_fHighest;
            EXPECT_FLOAT_EQ(colour.m_fG, c.m_oExpected.m_fG) << c.m_fHighest;
            EXPECT_FLOAT_EQ(colour.m_fB, c.m_oExpected.m_fB) << c.m_fHighest;
            EXPECT_FLOAT_EQ(colour.m_fA, 1.0f) << c.m_fHighest;
        }
    }
}

// One cell on its own, whatever its state, at the height asked for: a quad of the cell size round
// its centre; an index past the grid draws nothing.
TEST(RVOResult, DrawCellDrawsOneCellAtTheGivenHeight)
{
    qCRVOResultSample level;
    level.SetSideCount(7);
    level.m_fCellSize = 2.0f;
    level.SetOrigin({10.0f, 0.0f, -4.0f});
    CRvoDrawRecorder drawn;
    level.DrawCell(drawn, 25, 0.5f);
    ASSERT_EQ(drawn.m_vQuads.size(), 1u);
    const auto& [quad, params] = drawn.m_vQuads[0];
    const qCVec3 corners[] = {{11.0f, 0.5f, -5.0f}, {13.0f, 0.5f, -5.0f}, {13.0f, 0.5f, -3.0f}, {11.0f, 0.5f, -3.0f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad.m_aVertices[i].m_v3Position, corners[i]) << i;
    EXPECT_EQ(params.m_bWireframe, 0u);
    EXPECT_EQ(params.m_oColor, qCColor(0.0f, 0.0f, 0.0f, 1.0f));

    level.DrawCell(drawn, 49, 0.5f);
    EXPECT_EQ(drawn.m_vQuads.size(), 1u);
}
} // namespace RVOResultTest
