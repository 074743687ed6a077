// Shadow maps: a shadow render layer draws the depth of the scene as one light sees it into a
// square depth-only target, through one shadow pass and one point of view per face or cascade,
// and publishes what lighting reads of it (qSShadowInfo). Also the shadow settings class, the
// clear command and the size rule of shadow maps.
#pragma once

#include "render/RenderCommand.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/RenderPipelineSettings.h"
#include "render/pipeline/RenderPov.h"
#include "render/pipeline/culling/RenderCuller.h"

#include <memory>
#include <vector>

class qCCamera;
class qCGpuTimer;
class qCRenderPipeline;

// What makes a free shadow layer reusable for a light.
struct qSShadowLayerKey
{
    u32 m_uSizeFactor = 1;
    // 6 for an omni light, else 1 (a cascaded layer: its cascade count).
    u32 m_uPassCount = 1;
    u32 m_uDepthFormat = 0;

    bool operator==(const qSShadowLayerKey&) const = default;
};

// What lighting reads of a shadow map.
struct qSShadowInfo
{
    static constexpr u32 kMaxMatrices = 4;

    qCTexturePtr m_pShadowMap;
    u8 m_uShadowQuality = 0;
    u32 m_uCascadeCount = 0;
    // World position to shadow-map texture space (x, y in [0, 1], z the depth) per pass or cascade.
    qCMatrix4 m_amMatrices[kMaxMatrices];
    qSShadowLayerKey m_oKey;
};

// Process-wide shadow switches of the renderer (the on/off switch is the material passes' one).
struct qSShadowRenderSwitches
{
    // Every pass renders every frame, whatever its update period.
    bool m_bRefreshEveryFrame = false;
    // Non-zero: the size of every shadow map, as it stands.
    u32 m_uSizeOverride = 0;
    // The shadow quality of lights whose own setting is neither 0 nor 1.
    u8 m_uDefaultShadowQuality = 0;
};
qSShadowRenderSwitches& GetShadowRenderSwitches();
bool AreShadowsEnabled();

constexpr u32 kDefaultShadowMapSize = 2048;
// The side a zero size becomes: an empty depth target would make no map and a texel size of 1/0.
constexpr u32 kMinShadowMapSize = 16;
// The "ShadowMapSize" text of the ini read as "%d": the leading decimal integer (sign allowed,
// blanks skipped, clamped to 32 bits). Text without one answers the default with valid false.
i32 ParseShadowMapSize(const char* text, bool* valid);
// The override when it is not 0, as it stands; else factor x base (base taken as unsigned,
// the product in 64 bits) up to maxTexture; a zero result gives kMinShadowMapSize.
u32 ComputeShadowMapSize(u32 factor, u32 base, u32 maxTexture, u32 sizeOverride);
// The base size: the "Render" section's value for the current profile when the settings hold
// one, else the ini's "ShadowMapSize" of section "Render" (text without a number logged once),
// else 2048.
i32 GetBaseShadowMapSize();

// One face or cascade of a shadow map. Draws take the layer's shadow material unless their
// material brings a shadow mode of its own.
class qCShadowRenderPass : public qCMaterialRenderPass
{
public:
    qCShadowRenderPass();
    ~qCShadowRenderPass() override;

    // Mode 0 with the shadow material; otherwise the material's own shadow material (or itself)
    // with mode 1.
    qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32 mode) override;
    // The pass's frustum into the view data, the render state, a depth clear, then the draws.
    void Render() override;
    // The pass renders this frame.
    bool IsDue() const;

    qCMatrix4 m_mView = qCMatrix4::Identity;
    qCMatrix4 m_mCameraView = qCMatrix4::Identity;
    qSFrustumPlaneList m_oFrustum;
    u32 m_uUpdatePeriod = 1;
    u32 m_uFrameCounter = 0;
    qCMaterialPtr m_pShadowMaterial;
    qCMatrix4 m_mProjection = qCMatrix4::Identity;
};

class qCShadowRenderLayer : public qIRenderLayer
{
    Q_META_CLASS(qCShadowRenderLayer, 0x04827A9Bu)

public:
    qCShadowRenderLayer();
    ~qCShadowRenderLayer() override;

    // Shadow layers depend on nothing.
    void AddDependencies(const qCTVector<qIRenderLayer*>&, qCTVector<u32>&) override {}
    void PrepareFrame(qCRenderPipeline& pipeline, qCRenderView& view) override;
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    void EndFrame(qCRenderPipeline& pipeline, qCRenderView& view) override;
    // When a pool gives the layer to a light.
    virtual void OnAssigned(void*) {}

    // Shadow material and a depth-only target of size (0: from the key's size factor).
    void Setup(u32 size, const qSShadowLayerKey& key);
    // Passes, points of view and cullers for light (made once), the due points of view into the
    // pipeline, and the projection of the light's kind.
    void SetupForLight(qCRenderPipeline& pipeline, qSForwardLightData& light, qSScenePartitionSet* sceneData,
                       qCCamera* camera);
    qCShadowRenderPass* CreatePass();
    u32 ShadowMapSize(u32 factor) const;

    // Perspective from the light's position (or its alternate projection) into the last pass.
    void ProjectSpot(const qSForwardLightData& light);
    // Orthographic box of a directional light into the last pass.
    void ProjectDirectional(const qSForwardLightData& light);
    // The depth bias of light on pass.
    static void ApplyDepthBias(qCShadowRenderPass& pass, const qSForwardLightData& light);

    qSShadowInfo& GetShadowInfo() { return m_oShadowInfo; }
    const std::vector<qCShadowRenderPass*>& GetPasses() const { return m_vpPasses; }
    std::vector<std::unique_ptr<qCRenderPov>>& GetPovs() { return m_vPovs; }
    const qCMaterialPtr& GetShadowMaterial() const { return m_pShadowMaterial; }

    qCCamera* m_pCamera = nullptr;
    const qSForwardLightData* m_pLight = nullptr;
    // Not owned; when set, it times Render on the GPU.
    qCGpuTimer* m_pGpuTimer = nullptr;
    // Largest texture side the device takes.
    u32 m_uMaxTextureSize = 8192;

private:
    void FinishProjection(qCShadowRenderPass& pass, const qCMatrix4& view, const qCMatrix4& projection,
                          const qSForwardLightData& light, f32 nearDistance, f32 farDistance, bool orthographic);

    qSShadowInfo m_oShadowInfo;
    qCMaterialPtr m_pShadowMaterial;
    std::vector<qCShadowRenderPass*> m_vpPasses;         // owned
    std::vector<std::unique_ptr<qCRenderPov>> m_vPovs;   // one per pass
    std::vector<std::unique_ptr<qIRenderCuller>> m_vpCullers; // one per point of view
};

// Clears the bound target's depth with the default render state.
class qCClearShadowRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qSRenderState m_oRenderState;
};

class qCShadowRenderSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCShadowRenderSettings, 0x10BE6C58u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kDefaultFilteringLevel = 0;
    // 16X PCF: reported as invalid.
    static constexpr i32 kInvalidFilteringLevel = 4;
    static constexpr const char* kInvalidLevelWarning =
        "ShadowRenderSettings {0} has invalid filtering level of 16X PCF, it should never be this high";

    qCShadowRenderSettings() = default;
    qCShadowRenderSettings(const qCShadowRenderSettings&) = default;
    qCShadowRenderSettings& operator=(const qCShadowRenderSettings&) = default;

    // The base part, then the level as a signed 32-bit integer.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override { m_iFilteringLevel = kDefaultFilteringLevel; }
    // Truncated towards zero.
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    // The data pass (0) of a level-4 object: the warning text with {0} replaced by name; false
    // when there is nothing to report.
    bool Check(u32 pass, const qCTStringRef<>& name, qCTString<>& warning) const;
    void Check(u32 pass, const qCTStringRef<>& name, qCTVector<qCTString<>>& warnings) const override
    {
        qCTString<> warning;
        if (Check(pass, name, warning))
            warnings.Append(warning);
    }

    i32 m_iFilteringLevel = kDefaultFilteringLevel;
};
