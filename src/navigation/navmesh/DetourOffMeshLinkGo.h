// Off-mesh links placed in levels: a component owning one link, placing its ends from its owner
// (and an optional end object) and registering it with the tiled mesh of a nav-mesh object when
// the owner moves, and the object that embeds it and lets scripts open and close the link.
// Closing leaves the link registered: its connections in the built tiles get flags 0.
#pragma once

#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"

class qCBasicDetourMultiTileNavMeshGo;
class qCBasicDetourNavMeshByTilesGo;
class qCDetourNavMeshByTiles;
class qCDetourOffMeshLink;

class qCDetourOffMeshLinkGoCpt : public qCGoComponent
{
    Q_META_CLASS(qCDetourOffMeshLinkGoCpt, 0x00000F3Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCDetourOffMeshLinkGoCpt();
    qCDetourOffMeshLinkGoCpt(const qCDetourOffMeshLinkGoCpt&) = delete;
    qCDetourOffMeshLinkGoCpt& operator=(const qCDetourOffMeshLinkGoCpt&) = delete;
    ~qCDetourOffMeshLinkGoCpt() override;

    // The component part, the nav-mesh pointer, the multi-tile pointer (minor 2 on), the end
    // object (minor 3 on), the link (a stored null leaves a default link), then the stored switch
    // and follow owner (minor 1 on).
    bool Serialize(qISerializer& s) override;
    // Placed from the owner, pointers resolved, listening to the owner's moves.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // Not listening, pointers released; the link stays registered.
    void OnExitScene() override;
    // The link against the tiled mesh of the first nav-mesh object with a target, else nothing.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    void PlaceLink();
    // Out of its mesh, placed again, into the target's mesh when its ends lie in the grid.
    void Refresh();
    void OpenLink();
    void CloseLink();
    // The nav-mesh object's tiled mesh, else the multi-tile object's; null when neither has a
    // target.
    qCDetourNavMeshByTiles* GetTargetMesh() const;
    qCDetourOffMeshLink& GetLink() const { return *m_pLink; }

    qCTGoPtr<qCBasicDetourNavMeshByTilesGo> m_oNavMeshGo;
    // Used when the nav-mesh object has no target.
    qCTGoPtr<qCBasicDetourMultiTileNavMeshGo> m_oMultiTileNavMeshGo;
    qCTGoPtr<qCGameObject> m_oEndGo;
    qCVec3 m_v3StartOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndOffset{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.5f;
    bool m_bBidirectional = true;
    bool m_bUseOwnRadius = false;
    bool m_bStoredSwitch = false;
    bool m_bFollowOwner = false;

private:
    qCDetourOffMeshLink* m_pLink;
    // Made by a load whose object table may still take it back while the load fails.
    bool m_bLinkFromLoad = false;
    qCGameObject* m_pListenedOwner = nullptr;

    void SetOwnerListeners(bool add);
    void _OnOwnerMoved(u32 mask);
    void SetEnabled(bool enabled);
};

class qCBasicDetourOffMeshLinkGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicDetourOffMeshLinkGo, 0x00000E75u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCBasicDetourOffMeshLinkGo();
    qCBasicDetourOffMeshLinkGo(const qCBasicDetourOffMeshLinkGo&) = delete;
    qCBasicDetourOffMeshLinkGo& operator=(const qCBasicDetourOffMeshLinkGo&) = delete;
    ~qCBasicDetourOffMeshLinkGo() override;

    // Position and rotation, the component, open at start.
    bool Serialize(qISerializer& s) override;
    // The link opened or closed as open at start says.
    void OnGameStart() override;
    // The ends follow the position only: no axis turns.
    void GetRotateAxes(bool out[3]) const override;
    static void _RegisterMembers(qIMetaClass* meta);

    void Sc_Open() { m_oLink.OpenLink(); }
    void Sc_Close() { m_oLink.CloseLink(); }

    qCDetourOffMeshLinkGoCpt m_oLink;
    bool m_bOpenAtStart = true;
};
