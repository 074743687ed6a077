/*
 * Checks a link directly against a mesh, with no scene or game objects between them. A link holds
 * its ends, radius, flags and switches, and the mesh that accepts it becomes its owner and gives
 * it an id; until then it answers with its own values. Adding straight to the mesh asks just for a
 * free place, while the link's own try also needs a grid with both ends inside. The remaining
 * tests cover drawing, where the mesh supplies radius and height, and reading back data of older
 * minors.
 */
#include "navigation/navmesh/DetourOffMeshLink.h"

#include "OlderMinor.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRecorderTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DetourOffMeshLinkTest
{
// A 2 x 2 grid of 8 m tiles from the origin, as the grid set-up makes it.
void SetUpGrid(qCDetourNavMeshByTiles& mesh)
{
    // The bounds stop just short of 16 m, so with tiles of 32 x 0.25 = 8 m they need two tiles
    // each way. That matches the tile size and the four tiles given to Detour below.
    mesh.m_oConfig.Ui_SetBounding(qCBox3(0.0f, -1.0f, 0.0f, 15.9f, 1.0f, 15.9f));
    mesh.m_oConfig.SetProbeCellWidth(0.25f);
    mesh.m_oConfig.m_oRecast.tileSize = 32;
    mesh.m_pDetourMesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    params.tileWidth = 8.0f;
    params.tileHeight = 8.0f;
    params.maxTiles = 4;
    params.maxPolys = 256;
    ASSERT_TRUE(dtStatusSucceed(mesh.m_pDetourMesh->init(&params)));
}

TEST(DetourOffMeshLink, DefaultsAndEffectiveValues)
{
    qCDetourOffMeshLink link;
    EXPECT_EQ(link.m_v3Start[2], -1.0f);
    EXPECT_EQ(link.m_v3End[2], 1.0f);
    EXPECT_TRUE(link.m_bBidirectional && link.m_bEnabled);
    EXPECT_FALSE(link.m_bUseRadius);
    EXPECT_FALSE(link.IsRegistered());
    EXPECT_EQ(link.GetEffectiveRadius(), 0.5f);
    link.m_oFlags.Set(0x05);
    EXPECT_EQ(link.GetEffectiveFlags(), 0x05);
    qCDetourNavMeshByTiles mesh;
    // This mesh has no grid, and adding directly does not ask for one. From here the effective
    // radius is the mesh's 0.6 until the link is told to use its own 0.5.
    ASSERT_TRUE(mesh.AddOffMeshLink(link));
    EXPECT_FLOAT_EQ(link.GetEffectiveRadius(), 0.6f);
    link.m_bUseRadius = true;
    EXPECT_EQ(link.GetEffectiveRadius(), 0.5f);
    link.RemoveFromNavMesh();
    // Leaving the mesh disables the link, so its effective flags drop to 0 although the stored
    // 0x05 was not changed.
    EXPECT_EQ(link.GetEffectiveFlags(), 0);
    EXPECT_FALSE(link.IsRegistered());
    EXPECT_EQ(link.GetOwner(), nullptr);
}

TEST(DetourOffMeshLink, IdsAreNeverReusedAndTheMeshHoldsAtMost256)
{
    auto mesh = std::make_unique<qCDetourNavMeshByTiles>();
    std::vector<std::unique_ptr<qCDetourOffMeshLink>> links;
    for (u32 i = 0; i < 3; ++i)
    {
        links.push_back(std::make_unique<qCDetourOffMeshLink>());
        ASSERT_TRUE(mesh->AddOffMeshLink(*links.back()));
        EXPECT_EQ(links.back()->m_uId, i);
    }
    links[1]->RemoveFromNavMesh();
    ASSERT_TRUE(mesh->AddOffMeshLink(*links[1]));
    // The ids 0, 1 and 2 were given out, and the freed 1 is not handed out again. The link also
    // goes to the end of the list, not back to its old place.
    EXPECT_EQ(links[1]->m_uId, 3u);
    EXPECT_EQ(mesh->GetOffMeshLinks().GetLast(), links[1].get());
    while (mesh->CanAddOffMeshLink())
    {
        links.push_back(std::make_unique<qCDetourOffMeshLink>());
        ASSERT_TRUE(mesh->AddOffMeshLink(*links.back()));
    }
    EXPECT_EQ(mesh->GetOffMeshLinks().GetCount(), 256u);
    qCDetourOffMeshLink extra;
    EXPECT_FALSE(mesh->AddOffMeshLink(extra));
    EXPECT_FALSE(extra.IsRegistered());
    // The mesh going away takes every link out of it, disabled.
    mesh.reset();
    EXPECT_FALSE(links[0]->IsRegistered());
    EXPECT_FALSE(links[0]->m_bEnabled);
    EXPECT_EQ(links[0]->GetOwner(), nullptr);
}

TEST(DetourOffMeshLink, OnlyLinksInsideTheGridAreAdded)
{
    qCDetourNavMeshByTiles mesh;
    qCDetourOffMeshLink link;
    link.SetEnds(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(15.0f, 0.0f, 9.0f));
    EXPECT_FALSE(link.TryAddToNavMesh(mesh)) << "no grid yet";
    SetUpGrid(mesh);
    EXPECT_TRUE(link.IsInsideGrid(mesh));
    // The grid spans 0 to 16 on x and z: 17 lies past its far side, and the -0.5 tried next lies
    // before its near side.
    link.Ui_SetEndPosition(qCVec3(17.0f, 0.0f, 9.0f));
    EXPECT_FALSE(link.TryAddToNavMesh(mesh));
    link.Ui_SetEndPosition(qCVec3(15.0f, 0.0f, -0.5f));
    EXPECT_FALSE(link.IsInsideGrid(mesh));
    link.Ui_SetEndPosition(qCVec3(15.0f, 0.0f, 15.0f));
    EXPECT_TRUE(link.TryAddToNavMesh(mesh));
    // Refused attempts use up no id, so the first accepted link still gets 0.
    EXPECT_EQ(link.m_uId, 0u);
}

// Circles and the arc record what the link hands the renderer; the arc is the half circle's strip.
class CLinkRecorder : public CImCallRecorder
{
public:
    void DrawLineStrip(const qSImPointView& v, const qSImDrawParams& p) override
    {
        // The view merely points at the caller's points, so they are copied to be readable after
        // the call.
        m_vStrips.push_back(std::vector<qCVec3>(v.m_pPoints, v.m_pPoints + v.m_uCount));
        m_vStripColours.push_back(p.m_oColor);
    }
    std::vector<std::vector<qCVec3>> m_vStrips;
    std::vector<qCColor> m_vStripColours;
};

TEST(DetourOffMeshLink, DrawsRaisedEndCirclesAndAnArcInItsStateColour)
{
    qCDetourNavMeshByTiles mesh;
    SetUpGrid(mesh); // walkable radius 0.75 on 0.25 m cells
    qCDetourOffMeshLink link;
    link.SetEnds(qCVec3(1.0f, 0.0f, 1.0f), qCVec3(5.0f, 0.0f, 1.0f));
    // The order of the cases matters: the link stays registered once added, so the case in no mesh
    // has to come first.
    const struct
    {
        const char* what;
        bool registered, useRadius;
        qCVec3 end;
        f32 radius;
        qCColor arc;
    } cases[] = {
        {"in no mesh", false, false, {5.0f, 0.0f, 1.0f}, 0.75f, {1.0f, 0.0f, 1.0f, 1.0f}},
        {"registered, own radius", true, true, {5.0f, 0.0f, 1.0f}, 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"end beyond the grid", true, false, {17.0f, 0.0f, 1.0f}, 0.75f, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        if (c.registered && !link.IsRegistered())
        {
            ASSERT_TRUE(mesh.AddOffMeshLink(link));
        }
        link.m_bUseRadius = c.useRadius;
        link.Ui_SetEndPosition(c.end);
        CLinkRecorder r;
        link.DebugDraw(r, mesh);
        ASSERT_EQ(r.Count("Circle"), 2u) << c.what;
        EXPECT_EQ(r.m_vCalls[0].m_vPoints[0], qCVec3(1.0f, 0.2f, 1.0f)) << c.what;
        EXPECT_EQ(r.m_vCalls[0].m_vValues[0], c.radius) << c.what;
        EXPECT_EQ(r.m_vCalls[0].m_oParams.m_oColor, qCColor(0.5f, 0.5f, 1.0f, 1.0f)) << c.what;
        EXPECT_EQ(r.m_vCalls[1].m_vPoints[0], c.end + qCVec3(0.0f, 0.2f, 0.0f)) << c.what;
        EXPECT_EQ(r.m_vCalls[1].m_oParams.m_oColor, qCColor(0.0f, 0.0f, 0.5f, 1.0f)) << c.what;
        ASSERT_EQ(r.m_vStrips.size(), 1u) << c.what;
        EXPECT_EQ(r.m_vStripColours[0], c.arc) << c.what;
        const std::vector<qCVec3>& arc = r.m_vStrips[0];
        // The arc is a half circle over the distance between the ends. For ends at x = 1 and 5 the
        // radius is 2 and the top lies at 0.2 + 2 = 2.2; for an end at 17 it is 8 and 8.2. The
        // strip runs from the end back to the start.
        const f32 half = (c.end[0] - 1.0f) * 0.5f;
        EXPECT_NEAR(arc.front()[0], c.end[0], 1e-4f) << c.what;
        EXPECT_NEAR(arc.back()[0], 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(arc[arc.size() / 2][1], 0.2f + half, 1e-3f) << c.what << ": the arc rises in the vertical plane";
        EXPECT_NEAR(arc[arc.size() / 2][2], 1.0f, 1e-4f) << c.what;
    }
}

TEST(DetourOffMeshLink, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    const auto fill = [](qCDetourOffMeshLink& l) {
        l.SetEnds(qCVec3(1, 2, 3), qCVec3(4, 5, 6));
        l.m_fRadius = 0.75f;
        l.m_bUseRadius = true;
        l.m_bBidirectional = false;
        l.m_oFlags.Set(0x2A);
    };
    ExpectByteIdenticalRoundTrips<qCDetourOffMeshLink>(fill);
    for (u16 minor = 0; minor <= qCDetourOffMeshLink::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCDetourOffMeshLink written;
        fill(written);
        std::string text;
        {
            const COlderMinor<qCDetourOffMeshLink> older(minor);
            text = SaveAsText(written);
        }
        qCDetourOffMeshLink r;
        ASSERT_TRUE(LoadFromText(r, text)) << text;
        EXPECT_EQ(r.m_v3Start[1], 2.0f);
        EXPECT_EQ(r.m_v3End[2], 6.0f);
        // Minor 0 keeps the flags in an i32's low byte and nothing after them.
        EXPECT_EQ(r.m_oFlags.m_u8Flags, 0x2A);
        // Radius and direction came with minor 1. Data of minor 0 leaves them at their defaults,
        // 0.5 and both ways, although 0.75 and one-way were set when it was written.
        EXPECT_EQ(r.m_fRadius, minor >= 1 ? 0.75f : 0.5f);
        EXPECT_EQ(r.m_bBidirectional, minor < 1);
        EXPECT_FALSE(r.IsRegistered());
    }
}
} // namespace DetourOffMeshLinkTest
