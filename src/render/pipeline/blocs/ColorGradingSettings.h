// Settings acting on the final image: a colour lookup table (RGBA8 texels, blended texel by texel
// so that moving between zones fades one grading into the other) and a gamma factor.
#pragma once

#include "render/Texture.h"
#include "render/pipeline/RenderPipelineSettings.h"

class qCColorGradingSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCColorGradingSettings, 0x0F7243DAu)

public:
    // The identity table of the "shaders" archive and the load flags of every table.
    static constexpr const char* kNeutralTableFile = "RGBTable16x1.png";
    // Tables keep their texels on the CPU (bit 2), which blending needs.
    static constexpr u32 kTableLoadFlags = 5;
    static constexpr u32 kWorkingTableFlags = 0x125;

    // Takes the neutral table and, when it is loaded, a private working copy of it.
    qCColorGradingSettings();
    // Shares the working table (one more count).
    qCColorGradingSettings(const qCColorGradingSettings& other);
    qCColorGradingSettings& operator=(const qCColorGradingSettings&) = delete;
    ~qCColorGradingSettings() override;

    // The settings header, then the table reference (folder and file).
    bool Serialize(qISerializer& s) override;
    // The referenced table replaces the working copy, whatever its format (blending then ignores a
    // table that is not RGBA8); a missing table leaves the working copy.
    void LoadResources() override;
    void UnloadResources() override;
    // The working table becomes a copy of the neutral table (made when absent); nothing while the
    // neutral table is not loaded.
    void ResetToDefaults() override;
    // Texel by texel, truncated: this = this x (1 - t) + other x t. Only from an RGBA8 table.
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    qCTexturePtr m_oNeutralTable;
    qCTextureRef m_oTableRef;
    qCTexturePtr m_oTable;
};

class qCGammaRenderSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCGammaRenderSettings, 0x11EB75B3u)

public:
    static constexpr f32 kDefaultGammaFactor = 0.4545f;

    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override { m_fGammaFactor = kDefaultGammaFactor; }
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    f32 m_fGammaFactor = kDefaultGammaFactor;
};

// The neutral table of the shaders archive (loaded through the texture library).
qCTexturePtr GetNeutralColorTable();
// Whether table holds the neutral table's texels (256 x 16, channel = index x 17): grading by it
// changes no colour beyond the rounding of its reads. False without CPU texels.
bool IsNeutralColorTable(const qCTexture* table);
// src's texels into dst (RGBA8), stretched to dst's size (nearest texel) when the sizes differ.
void CopyColorTable(const qCTexture& src, qCTexture& dst);
