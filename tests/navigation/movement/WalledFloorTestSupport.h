// The 16 m floor of 2 x 2 built tiles with a wall across x = 8 up to z = 12, for agents of radius
// 0.5, in a scene's navigation world context: what the path-following components walk on.
#pragma once

#include "game_framework/GameScene.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

struct CWalledFloor
{
    // Builds the tiles; the mesh joins the world only when a test adds it.
    void Build(qIGameScene& scene)
    {
        m_pContext = scene.CreateContext<qCDetourSceneContext>();
        m_oMesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
        m_oMesh.m_oConfig.SetProbeCellWidth(0.25f);
        m_oMesh.m_oConfig.SetWalkableRadius(0.5f);
        m_oMesh.m_oConfig.m_oRecast.tileSize = 32;
        m_oMesh.m_bBuildEnabled = true;
        m_oMesh.m_bActive = true;
        m_oBuilder.m_bWall = true;
        m_oMesh.m_pTriangleBuilder = &m_oBuilder;
        ASSERT_TRUE(m_oMesh.InitGrid());
        for (i32 i = 0; i < 4; ++i)
        {
            m_aTiles[i].SetCoordinates(i % 2, i / 2);
            m_oMesh.AttachTile(m_aTiles[i]);
        }
        m_oMesh.BuildAllTiles();
        ASSERT_EQ(m_oMesh.m_iTilesInDetourCount, 4);
    }
    void Leave()
    {
        if (m_oMesh.GetWorld())
            m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    }

    qCDetourSceneContext* m_pContext = nullptr;
    CNavFloorBuilder m_oBuilder;
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
};
