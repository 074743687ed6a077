// A link between two points of a tiled navigation mesh that the walkable surface does not join (a
// jump, a ladder, a gap). Links are registered with one mesh and become Detour off-mesh
// connections when its tiles are built; enabling and flags can be pushed into built tiles at once.
#pragma once

#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/NodeList.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCDetourNavMeshByTiles;
class qCImRenderer;

class qCDetourOffMeshLink : public qISerializable, public qCTNodeListNode<qCDetourOffMeshLink>
{
    Q_META_CLASS(qCDetourOffMeshLink, 0x015FA1CBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    static constexpr u32 kNoId = 0xFFFFFFFFu;

    qCDetourOffMeshLink() = default;
    qCDetourOffMeshLink(const qCDetourOffMeshLink&) = delete;
    qCDetourOffMeshLink& operator=(const qCDetourOffMeshLink&) = delete;
    // Leaves its mesh first.
    ~qCDetourOffMeshLink() override;

    // Minors up to 5 start with a dropped u32 and hold a dropped reference after the ends; minor
    // 0 keeps its flags in the low byte of an i32 after the ends and nothing else.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad&) override {}
    bool NeedsPostLoad() const override { return true; }

    void SetEnds(const qCVec3& start, const qCVec3& end)
    {
        m_v3Start = start;
        m_v3End = end;
    }
    const qCVec3& GetStartWorldPosition() const { return m_v3Start; }
    const qCVec3& GetEndWorldPosition() const { return m_v3End; }
    void Ui_SetStartPosition(const qCVec3& start) { m_v3Start = start; }
    void Ui_SetEndPosition(const qCVec3& end) { m_v3End = end; }

    u8 GetEffectiveFlags() const { return m_bEnabled ? m_oFlags.m_u8Flags : 0; }
    // The own radius when asked for or without a mesh; else the mesh's agent radius.
    f32 GetEffectiveRadius() const;
    bool IsRegistered() const { return m_uId != kNoId; }
    qCDetourNavMeshByTiles* GetOwner() const { return m_pOwner; }
    // Both ends lie in tiles of the mesh's grid (false before the grid has a Detour mesh).
    bool IsInsideGrid(const qCDetourNavMeshByTiles& mesh) const;
    bool TryAddToNavMesh(qCDetourNavMeshByTiles& mesh);
    // Disables the link and takes it out of its mesh.
    void RemoveFromNavMesh();
    // The same, leaving enabled alone (the mesh's own clean-up).
    void LeaveNavMesh();
    // The effective flags into the built connections that start or end within 0.1 of this link's
    // ends, in the tiles around its start; nothing for a link in no mesh.
    void UpdateFlagsInNavMesh();
    // Both ends raised by the mesh's debug lift + 0.1: a circle of the radius the mesh would use
    // around each (light blue start, dark blue end) and a half circle above joining them, red
    // outside the mesh's grid, magenta while in no mesh, green otherwise.
    void DebugDraw(qCImRenderer& renderer, const qCDetourNavMeshByTiles& mesh) const;

    qCVec3 m_v3Start{0.0f, 0.0f, -1.0f};
    qCVec3 m_v3End{0.0f, 0.0f, 1.0f};
    f32 m_fRadius = 0.5f;
    bool m_bUseRadius = false;
    bool m_bBidirectional = true;
    bool m_bEnabled = true;
    u32 m_uId = kNoId;
    qCDetourFlagSet m_oFlags;

private:
    friend class qCDetourNavMeshByTiles;
    qCDetourNavMeshByTiles* m_pOwner = nullptr;
};
