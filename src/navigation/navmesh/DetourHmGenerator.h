// Terrain heights for the navigation tiles: a generator that, while its height grid is in a scene
// with a Detour context, is listed there, and gives a tile build the triangles of the grid under
// the tile, every resolution-step-th sample, carrying its navigation flags.
//
// The height-map object and its generator base do not exist yet: the grid is given as height
// samples and the enabled flag is the generator's own, until they land.
#pragma once

#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/NodeList.h"
#include "maths/IntVector.h"
#include "navigation/navmesh/DetourShapeGather.h"

class qIGameScene;

class qCDetourHmGenerator : public qCTNodeListNode<qCDetourHmGenerator>
{
public:
    qCDetourHmGenerator() { m_oFlags.SetAll(); }
    // Data, flags and resolution; the copy is in no list.
    qCDetourHmGenerator(const qCDetourHmGenerator&) = default;

    // Scene entry of the grid: at the head of the scene's Detour context's list (nothing without a
    // context).
    void Attach(qIGameScene* scene);
    // Scene exit: out of that list.
    void Detach(qIGameScene* scene);

    // An edited step stays only when both axes are above the minimum (1, 1); otherwise (1, 1).
    void SetResolution(const qCUInt2& resolution);
    const qCUInt2& GetResolution() const { return m_u2Resolution; }

    // The grid's samples under the tile as one world-space source with the flags as its area.
    void Gather(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) const;

    qCDetourFlagSet m_oFlags;
    bool m_bEnabled = true;
    qSDetourHeightSamples m_oSamples; // heights not owned

private:
    qCUInt2 m_u2Resolution{2, 2};
};

namespace DetourGather
{
// Every enabled generator of the context's list, from its head.
void AddHeightMaps(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                   qCDetourTileBuildInput& input);
} // namespace DetourGather
