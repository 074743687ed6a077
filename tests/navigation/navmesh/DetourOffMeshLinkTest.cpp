#include "navigation/navmesh/DetourOffMeshLink.h"

#include "OlderMinor.h"
#include "game_objects/RoundTripTestSupport.h"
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
    ASSERT_TRUE(mesh.AddOffMeshLink(link));
    EXPECT_FLOAT_EQ(link.GetEffectiveRadius(), 0.6f);
    link.m_bUseRadius = true;
    EXPECT_EQ(link.GetEffectiveRadius(), 0.5f);
    link.RemoveFromNavMesh();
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
    link.Ui_SetEndPosition(qCVec3(17.0f, 0.0f, 9.0f));
    EXPECT_FALSE(link.TryAddToNavMesh(mesh));
    link.Ui_SetEndPosition(qCVec3(15.0f, 0.0f, -0.5f));
    EXPECT_FALSE(link.IsInsideGrid(mesh));
    link.Ui_SetEndPosition(qCVec3(15.0f, 0.0f, 15.0f));
    EXPECT_TRUE(link.TryAddToNavMesh(mesh));
    EXPECT_EQ(link.m_uId, 0u);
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
        EXPECT_EQ(r.m_fRadius, minor >= 1 ? 0.75f : 0.5f);
        EXPECT_EQ(r.m_bBidirectional, minor < 1);
        EXPECT_FALSE(r.IsRegistered());
    }
}
} // namespace DetourOffMeshLinkTest
