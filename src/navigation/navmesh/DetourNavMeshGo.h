// A single, whole navigation mesh placed in a level with its build configuration and the agent
// settings of the crowd that walks it. The first such object to enter a scene makes its mesh the
// Detour world's current one and has a crowd made for it, which it steps every frame; the others
// stay out.
#pragma once

#include "game_objects/ExtentGo.h"
#include "kernel/text/String.h"
#include "navigation/navmesh/DetourCrowd.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"

class qCBasicDetourNavMeshGo : public qCExtentGo
{
    Q_META_CLASS(qCBasicDetourNavMeshGo, 0x4CBEC1D2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCBasicDetourNavMeshGo();
    qCBasicDetourNavMeshGo(const qCBasicDetourNavMeshGo&) = delete;
    qCBasicDetourNavMeshGo& operator=(const qCBasicDetourNavMeshGo&) = delete;

    // Extent data, the configuration (class and object), the mesh's slots (from 1.1), the agent
    // settings (class and object) and the built flag (from 1.2), the folder filter and the
    // collision flag (from 1.3).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // The components first, then the crowd by the frame's seconds.
    void GameUpdate(const qSTime& time) override;
    // The extent in red; nothing for a state-colour request before the first build.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The scene's debug pass (play): the extent is an editing aid, drawn only while the
    // path-finding environment's debug flag is on.
    void DrawDebug(qCImRenderer& renderer) override;
    // The editor's build: marks the mesh built and takes its first tile out of it.
    void Ui_Build();

    qCDetourNavMesh& GetMesh() { return m_oMesh; }
    qCDetourCrowd* GetCrowd() const { return m_pCrowd; }
    bool IsBuilt() const { return m_bBuilt; }

    qCDetourNavMeshConfig m_oConfig;
    qCDetourCrowdAgentSettings m_oAgentSettings;
    qCTString<qChar> m_sGoSelect;
    bool m_bUseCollision = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCDetourNavMesh m_oMesh;
    qCDetourCrowd* m_pCrowd = nullptr;
    bool m_bBuilt = false;
};
