// What the layers below navigation need of a scene's navigation world: the mesh that serves an
// agent of a given radius at a place, and notice of meshes joining and leaving. The navigation
// folder's scene context implements the context side and its world the rest.
#pragma once

#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qIDetourRequestMesh;
class qIGameScene;

class qIDetourMeshWorld
{
public:
    using MeshCall = void (*)(void* object, qIDetourRequestMesh* mesh);
    struct SMeshListener
    {
        void* m_pObject;
        MeshCall m_pCall;
        bool operator==(const SMeshListener& other) const
        {
            return m_pObject == other.m_pObject && m_pCall == other.m_pCall;
        }
    };

    virtual ~qIDetourMeshWorld() = default;
    // Among the active meshes overlapping centre +- half extents, the one with the smallest agent
    // radius not below radius (the first of equals); null when none.
    virtual qIDetourRequestMesh* FindMeshForRadius(f32 radius, const qCVec3& centre,
                                                   const qCVec3& halfExtents) const = 0;
    // The mesh's world bounds overlap centre +- half extents (faces included).
    virtual bool MeshOverlapsBox(const qIDetourRequestMesh& mesh, const qCVec3& centre,
                                 const qCVec3& halfExtents) const = 0;

    // Called in order after a mesh joined, respectively left, the world. Owners append their entry
    // and remove it (the first equal one) when they leave.
    qCTVector<SMeshListener> m_vNavMeshAddedListeners;
    qCTVector<SMeshListener> m_vNavMeshRemovedListeners;
};

// The scene context that gives a scene its navigation.
class qIDetourSceneContext : public qIGameSceneContext
{
public:
    virtual qIDetourMeshWorld& GetMeshWorld() = 0;
};

// The navigation world of the scene's navigation context; null without one (no navigation).
qIDetourMeshWorld* FindDetourMeshWorld(const qIGameScene* scene);
