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
        m_oBuilder.m_bWall = true;
        ASSERT_TRUE(BuildFloorMesh(m_oMesh, m_aTiles, m_oBuilder));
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
