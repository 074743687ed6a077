// One rectangular terrain patch: it lies in the X-Z plane from the object's position over its
// size, owns input layers (heights, colours, masks), the generators that turn them into render
// tiles and physics, and layer effectors, and answers ground queries for game code.
#pragma once

#include "app/Flags.h"
#include "game_framework/physics/PhysicFlags.h"
#include "game_objects/PosRotGo.h"
#include "kernel/containers/Vector.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "world/HmGenerator.h"
#include "world/HmInputLayer.h"

class qCBasicHeightMapLimiterGo;
class qCHmCharacterInteractionLayerEffector;
class qIHmLayerEffector;
class qCLine3d;
class qCScheduler;

class qCBasicHeightMapGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicHeightMapGo, 0x1085D8CAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 12;
    static constexpr i32 kStepPriority = 1000;
    static constexpr u32 kLimiterTypeId = 0x11E23861u;

    // Load flags of the own colour texture.
    static constexpr u32 kColorTextureFlags = 417;
    // Names of the tile materials' parameters that place the patch and its colours.
    static const qCHashId& FloorOffsetParam();
    static const qCHashId& FloorScaleParam();
    static const qCHashId& MixMapParam();

    qCBasicHeightMapGo();
    // Generators, effectors, then input layers.
    ~qCBasicHeightMapGo() override;

    // Every gate of the stored versions 1.0 to 1.12; reading attaches the children and derives
    // the cell sizes.
    bool Serialize(qISerializer& s) override;
    // Limiters gathered, generators entered, the array step joined, a first refresh.
    void OnEnterScene() override;
    // The pending refresh; then the colour layer's pixels are freed (the map keeps a copy).
    void OnSceneChanged() override;
    void OnExitScene() override;
    // Every generator, enabled or not.
    void GameUpdate(const qSTime& time) override;
    // Stored, and shown or hidden on every generator.
    void SetActive(bool active) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // (0, -100, 0) to (size X, 100, size Z) at the world position.
    void GetDebugBox(qCOBox3& out) const override;
    // The patch is never rotated.
    void GetRotateAxes(bool out[3]) const override;
    // The generators follow.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion&) override {}

    virtual void Spawn();
    // Tiles with a bottom corner inside the line's outline (in X-Z) gain a reveal; true when any
    // enabled tiled generator holds tiles.
    virtual bool RevealTilesInside(const qCLine3d& line);
    virtual void Despawn();
    virtual bool HideTilesInside(const qCLine3d& line);
    virtual bool IsSpawned() const { return m_bSpawned; }
    virtual void ChangeState();

    // The colour texture, then each enabled generator generates (the others clear); every
    // layer's dirty region is then cleared.
    void Refresh(const qSHmGenerateFlags& flags);
    // What depends on one layer is generated again (layer 0: everything).
    void RefreshLayer(u32 index);
    void MarkAllDirty();
    // The colour layer's pixels fill the map's own colour texture (made on first use), which the
    // tile materials read as their "u_mixmap".
    void UpdateColorTexture();
    // The own colour texture once filled; else the "u_mixmap" texture of the map's loaded
    // material; else null.
    qCTexture* GetColorTexture() const;
    // "u_flooroffset" = (-X, -Z) of the position and "u_floorscale" = (1 / size X, 1 / size Z),
    // each written only when instance has it; the values are kept as the map's UV offset and scale.
    void ApplyFloorParameters(qCMaterial& instance);
    // The same two parameters without keeping them; bit 0 the offset written, bit 1 the scale.
    u32 WriteFloorParameters(qCMaterial& instance) const;
    const qCVec2& GetUvOffset() const { return m_v2UvOffset; }
    const qCVec2& GetUvScale() const { return m_v2UvScale; }
    // Layer 1 when it is a colour layer.
    qCHmInputLayerColor* GetColorLayer() const;
    bool HasOwnColor() const { return m_bUsesOwnColorTexture; }

    // World Y of the ground at world (x, z): the own heights, plus the world Y. Inline: game code
    // asks it in tight loops. The patch never moves at run time: its world position is the stored one.
    f32 GetHeightAt(f32 x, f32 z) const
    {
        const qCVec3 origin = qCPosRotGo::GetPosition();
        return m_oSampler.SampleFloat(m_vOwnHeights.GetData(), m_vOwnHeights.GetCount(), x - origin.m_fX,
                                      z - origin.m_fZ) +
               origin.m_fY;
    }
    // The normal and tangents at grid point (i, j) of the own heights (up at the border).
    void GetNormalAt(u32 i, u32 j, qCVec3& normal, qCVec3& tangentZ, qCVec3& tangentX) const;
    // 4 for alpha, 3 blue, 2 green, 1 red, 0 nothing, of the colour sampled there.
    u32 GetGroundChannelAt(f32 x, f32 z) const;
    qCBox3 GetWorldBox() const;
    // Walks the layers' channel counts; (0, 0) when the channels run out.
    void FindLayerChannel(u32 channel, u32& layer, u32& layerChannel) const;
    // The first enabled generator that reports a hit.
    bool RayCast(const qCVec3& from, const qCVec3& to, qCVec3& hit, qCBox3& box) const;
    // Every enabled tiled generator holds tiles and its first tile is built (cooked files then
    // leave the heights out).
    bool IsAllGeometryBuilt() const;

    const qCVec2& GetSize() const { return m_v2Size; }
    void SetSize(const qCVec2& size);
    u32 GetCountX() const { return m_uCountX; }
    u32 GetCountZ() const { return m_uCountZ; }
    // Cell sizes follow.
    void SetCounts(u32 countX, u32 countZ);
    const qCVec2& GetCellSize() const { return m_v2CellSize; }
    qSHmGrid GetGrid() const { return qSHmGrid{m_uCountX, m_uCountZ, m_v2CellSize.m_fX, m_v2CellSize.m_fY}; }
    qCTVector<f32>& GetOwnHeights() { return m_vOwnHeights; }
    const qCTVector<f32>& GetOwnHeights() const { return m_vOwnHeights; }

    u32 GetLayerCount() const { return m_vpLayers.GetCount(); }
    qIHmInputLayer* GetLayer(u32 index) const { return m_vpLayers[index]; }
    // The map owns what it is given; the child is attached.
    void AddLayer(qIHmInputLayer* layer);
    void AddGenerator(qIHmGenerator* generator);
    u32 GetGeneratorCount() const { return m_vpGenerators.GetCount(); }
    qIHmGenerator* GetGenerator(u32 index) const { return m_vpGenerators[index]; }
    const qCTVector<qCBasicHeightMapLimiterGo*>& GetLimiters() const { return m_vpLimiters; }
    // A limiter of the list contains the world box.
    bool IsInsideAnyLimiter(const qCBox3& box) const;
    // The map owns what it is given; the effector is attached.
    void AddEffector(qIHmLayerEffector* effector);
    u32 GetEffectorCount() const { return m_vpEffectors.GetCount(); }
    qIHmLayerEffector* GetEffector(u32 index) const { return m_vpEffectors[index]; }
    // The first character-interaction effector on the colour layer's channel of the ground at
    // world (x, z); null when none.
    qCHmCharacterInteractionLayerEffector* FindEffectorForChannel(f32 x, f32 z) const;
    qCMaterialRef& GetMaterial() { return m_oMaterial; }
    // Set by other code (nothing here fills it); the grass reads its named floor parameters.
    qCMaterial* GetMaterialInstance() const { return m_pMaterialInstance.Get(); }
    void SetMaterialInstance(qCMaterial* instance) { m_pMaterialInstance = instance; }

    qCPhysicUserFlagSet m_oPhysicUserFlags;
    qCObjectFlagSet m_oObjectFlags;
    bool m_bLegacyFlag = true;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void Sc_ChangeState() { ChangeState(); }
    void Sc_Spawn() { Spawn(); }
    void Sc_Despawn() { Despawn(); }
    void DeriveCellSize();
    qCVec2 GetFloorScale() const;
    void AttachChildren();
    void DeleteChildren();
    void LeaveStep();

    qCVec2 m_v2CellSize{0.0f, 0.0f};
    qCTexturePtr m_pOwnColorTexture;
    // The colour layer's pixels for the ground queries, kept after the layer frees its own: the
    // texture drops its CPU copy once uploaded.
    qCTVector<u32> m_vColorPixels;
    u32 m_uColorCountX = 0;
    u32 m_uColorCountZ = 0;
    qCVec2 m_v2UvOffset{0.0f, 0.0f};
    qCVec2 m_v2UvScale{0.0f, 0.0f};
    bool m_bRefreshPending = false;
    bool m_bSpawned = true;
    bool m_bUsesOwnColorTexture = false;
    qCMaterialRef m_oMaterial;
    qCMaterialPtr m_pMaterialInstance;
    qCVec2 m_v2Size{512.0f, 512.0f};
    u32 m_uCountX = 0;
    u32 m_uCountZ = 0;
    // The grid as GetHeightAt samples it, made again with the cell size.
    qSHmGridSampler m_oSampler;
    qCTVector<f32> m_vOwnHeights;
    qCTVector<qIHmGenerator*> m_vpGenerators;
    qCTVector<qIHmLayerEffector*> m_vpEffectors;
    qCTVector<qIHmInputLayer*> m_vpLayers;
    qCTVector<qCBasicHeightMapLimiterGo*> m_vpLimiters;
    qCScheduler* m_pSteps = nullptr;
};
