// Terrain heights for the navigation tiles: a height-map generator that, while its height map is in
// a scene with a Detour context, is listed there, and gives a tile build the triangles of the map
// under the tile, every resolution-step-th sample, carrying its navigation flags.
#pragma once

#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/NodeList.h"
#include "maths/IntVector.h"
#include "navigation/navmesh/DetourShapeGather.h"
#include "world/HmGenerator.h"

class qIGameScene;

class qCDetourHmGenerator : public qIHmGenerator, public qCTNodeListNode<qCDetourHmGenerator>
{
    Q_META_CLASS(qCDetourHmGenerator, 0x10F68003u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static const char* const kResolutionHelp;

    qCDetourHmGenerator() { m_oFlags.SetAll(); }
    // The base generator's data (enabled, layer choice, name), flags and resolution; the copy is
    // in no list and on no height map.
    qCDetourHmGenerator(const qCDetourHmGenerator& other);
    qCDetourHmGenerator& operator=(const qCDetourHmGenerator&) = delete;
    ~qCDetourHmGenerator() override;

    // The generator part, the flags (all six for minor 0), then the resolution (minor 2 on).
    bool Serialize(qISerializer& s) override;
    // Listed in, or taken out of, the height map's scene's Detour context.
    void OnEnterScene() override;
    void OnExitScene() override;
    // Tiles take the heights when they are built: nothing to make or drop here.
    void Generate(const qSHmGenerateFlags&) override {}
    void Clear() override {}

    // At the head of the scene's Detour context's list (nothing without a context).
    void Attach(qIGameScene* scene);
    // Out of that list.
    void Detach(qIGameScene* scene);

    // An edited step stays only when both axes are above the minimum (1, 1); otherwise (1, 1).
    void SetResolution(const qCUInt2& resolution);
    const qCUInt2& GetResolution() const { return m_u2Resolution; }

    // The height map's grid, or its selected height layer's; empty without a map.
    qSDetourHeightSamples GetSamples() const;
    // The grid's samples under the tile as one world-space source with the flags as its area.
    void Gather(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCDetourFlagSet m_oFlags;

private:
    qCUInt2 m_u2Resolution{2, 2};
};

namespace DetourGather
{
// Every enabled generator of the context's list, from its head.
void AddHeightMaps(qCDetourSceneContext& context, const qSDetourTileBuildRequest& request,
                   qCDetourTileBuildInput& input);
} // namespace DetourGather
