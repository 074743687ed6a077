// The navigation-mesh scene context in its least form: it keeps the tile triangle builder the game
// scene gives it and answers that it has no navigation world. The navigation meshes, their tiles
// and crowds come with the navigation folder.
#pragma once

#include "game_framework/SceneContext.h"

class qIGameScene;

// Builds the triangles of one navigation tile; the game gives the scene's builder.
class qIDetourMeshTileTriangleBuilder
{
public:
    virtual ~qIDetourMeshTileTriangleBuilder() = default;
    void SetOwner(qIGameScene* owner) { m_pOwner = owner; }
    qIGameScene* GetOwner() const { return m_pOwner; }

private:
    qIGameScene* m_pOwner = nullptr;
};

class qCDetourSceneContext : public qIGameSceneContext
{
public:
    void SetTileTriangleBuilder(qIDetourMeshTileTriangleBuilder* builder) { m_pBuilder = builder; }
    qIDetourMeshTileTriangleBuilder* GetTileTriangleBuilder() const { return m_pBuilder; }

private:
    qIDetourMeshTileTriangleBuilder* m_pBuilder = nullptr;
};
