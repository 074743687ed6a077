// The collision of a height map: samples of the selected height layer (every point, or every
// n-th with a window maximum), kept as floats or 16-bit integers with the level, and a height
// field in the scene's physics world centred on the patch.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "kernel/containers/Vector.h"
#include "world/HmGenerator.h"

class qIPhysicTerrain;

class qCHmGeneratorPhysicTerrain : public qIHmGenerator
{
    Q_META_CLASS(qCHmGeneratorPhysicTerrain, 0x10F68002u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    // 32767 / 200: heights within +-200 fill the 16-bit range.
    static constexpr f32 kQuantise = 163.835f;
    static constexpr f32 kHeightScale16 = 0.0061037019f;

    qCHmGeneratorPhysicTerrain() = default;
    ~qCHmGeneratorPhysicTerrain() override;

    // The generator part, filter, point step, use maximum; (1.1) user flags; (1.2) 16-bit switch;
    // (1.2, 1.3) both arrays as vectors; (1.3) range, scale, counts, spacing; (1.4) the samples
    // in use as one chunk.
    bool Serialize(qISerializer& s) override;
    // Stored samples are kept unless forced, missing or touched by a layer change; the terrain
    // is made again.
    void Generate(const qSHmGenerateFlags& flags) override;
    void Clear() override;
    void OnPositionChanged() override;
    void SetVisible(bool visible) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& view) override;
    u64 GetMemoryUsage() const override { return u64(m_vfHeights.GetCapacity()) * 4u; }

    // t = h x 163.835, rounded half up by its fraction, as i16 (saturated).
    static i16 Quantise(f32 height);
    // World position of the height field's centre.
    qCVec3 GetCentre() const;

    qCPhysicFilter m_oFilter{-1, 0, 0};
    qCPhysicUserFlagSet m_oUserFlags;
    u32 m_uPointStep = 1;
    bool m_bUseMaximum = true;
    bool m_bDebugDraw = false;
    bool m_b16BitHeights = true;

    const qCTVector<f32>& GetFloatSamples() const { return m_vfHeights; }
    const qCTVector<i16>& GetShortSamples() const { return m_vi16Heights; }
    u32 GetSampleCountX() const { return m_uSamplesX; }
    u32 GetSampleCountZ() const { return m_uSamplesZ; }
    const qCVec2& GetSpacing() const { return m_v2Spacing; }
    f32 GetMinHeight() const { return m_fMinHeight; }
    f32 GetMaxHeight() const { return m_fMaxHeight; }
    f32 GetHeightScale() const { return m_fHeightScale; }
    qIPhysicTerrain* GetTerrain() const { return m_pTerrain; }

private:
    void ResetSamples();
    void BuildSamples();
    void CreateTerrain();
    void DestroyTerrain();

    qCTVector<f32> m_vfHeights;
    qCTVector<i16> m_vi16Heights;
    f32 m_fMinHeight = 3.4028235e38f;
    f32 m_fMaxHeight = -3.4028235e38f;
    f32 m_fHeightScale = 1.0f;
    u32 m_uSamplesX = 0;
    u32 m_uSamplesZ = 0;
    qCVec2 m_v2Spacing{0.0f, 0.0f};
    qIPhysicTerrain* m_pTerrain = nullptr;
};
