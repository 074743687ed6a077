// Render passes: a pass collects the draws of one frame that belong to it and issues them into
// its layer's target with one render state. Also the per-pass view record and the forward light
// records that draws select their lights from.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "render/Camera.h"
#include "render/RenderState.h"

struct qSRenderDraw;
struct qSRenderPassDesc;
class qCViewRenderLayer;
class qIRenderLayer;

// The view as a pass sees it; one copy per pass.
struct qSRenderViewData
{
    qSRenderViewData() = default;
    // From a view and a projection matrix: view-projection, inverse view, frustum planes.
    qSRenderViewData(const qCMatrix4& view, const qCMatrix4& projection);

    // The camera position (last row of the inverse view), the reference point of sorting.
    qCVec3 GetCameraPosition() const;

    qCVec4 m_av4Planes[6] = {};
    u32 m_uPlaneCount = 6;
    qCMatrix4 m_mView = qCMatrix4::Identity;
    qCMatrix4 m_mCamera = qCMatrix4::Identity;
    qCMatrix4 m_mView2 = qCMatrix4::Identity;
    qCMatrix4 m_mProjection = qCMatrix4::Identity;
    qCMatrix4 m_mViewProjection = qCMatrix4::Identity;
    qCMatrix4 m_mInverseView = qCMatrix4::Identity;
    qCFogSettings m_oFog;
    u32 m_uVariantFlags = 0;
    bool m_bLighting = true;
    bool m_bMaterialOverride = true;
    bool m_bSceneParams = true;
};

// Light kind codes of a forward light record.
enum : u32
{
    ForwardLightCode_Omni = 0,
    ForwardLightCode_Spot = 1,
    ForwardLightCode_Directional = 2,
    ForwardLightCode_Cascaded = 3,
    ForwardLightCode_Ambient = 6,
};

struct qSShadowInfo;
class qC3dLightBase;
struct qSLightRenderData;

// One forward-lit light of a frame, as the light selection and the shadow managers read it.
struct qSForwardLightData
{
    // The light it was filled from (not owned).
    const void* m_pLightNode = nullptr;
    // Written by a shadow manager: the shadow of this frame, null without one.
    const qSShadowInfo* m_pShadowData = nullptr;
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fDiffuseIntensity = 0.0f;
    f32 m_fAmbientIntensity = 0.0f;
    // The light's specular power and intensity; the second weights the light in the selection.
    f32 m_afFactors[2] = {1.0f, 1.0f};
    // Depth-bias coefficients of the light's shadow: constant, slope.
    f32 m_afBias[2] = {0.0f, 0.0f};
    qCVec3 m_vPosition{0.0f, 0.0f, 0.0f};
    bool m_bInUse = false;
    bool m_bHasShadow = false;
    // 1 draws back faces into the map without depth bias; 0 front faces with it.
    u8 m_uShadowQuality = 0;
    // Directional: the light's mode; non-zero makes samples outside the shadow map count as lit.
    u32 m_uDirectionalMode = 0;
    u32 m_uKindCode = ForwardLightCode_Omni;
    // Omni and spot: inner and outer range.
    f32 m_fMinDistance = 4.0f;
    f32 m_fMaxDistance = 6.0f;
    // Spot and directional: the light's world Z axis as it stands.
    qCVec3 m_vDirection{0.0f, 0.0f, 0.0f};
    // Directional: the up vector of the shadow frame.
    qCVec3 m_vUp{0.0f, 0.0f, 0.0f};
    f32 m_fHalfAngle = 0.0f;
    // The shadow projected from elsewhere when m_bAltProjection is set.
    f32 m_fAltHalfAngle = 0.0f;
    qCVec3 m_vAltDirection{0.0f, 0.0f, 0.0f};
    qCVec3 m_vAltPosition{0.0f, 0.0f, 0.0f};
    bool m_bAltProjection = false;
    // Directional: a light that casts shadows only reaches draws that touch its shadow box.
    bool m_bCastsShadow = false;
    // Directional: the larger of the shadow width and height, its near and far distances.
    f32 m_fBoxSize = 0.0f;
    f32 m_fBoxNear = 0.0f;
    f32 m_fBoxDepth = 0.0f;
    f32 m_afBox[6] = {};
    // The shadow map is this many times the base size.
    u32 m_uShadowSizeFactor = 1;
};
// One light copied for the frame by the light harvester.
using qSHarvestedLight = qSForwardLightData;

// The forward lights of a frame: pool 0 omni, 1 spot, 2 directional, 3 ambient.
struct qSForwardLightPools
{
    static constexpr u32 kPoolSize = 128;
    enum : u32
    {
        Pool_Omni = 0,
        Pool_Spot = 1,
        Pool_Directional = 2,
        Pool_Ambient = 3,
    };

    // The next record of pool, null when it is full.
    qSForwardLightData* Take(u32 pool);
    // The next record of the light's kind filled from light and its record data (defined with the
    // harvester's fill); null when that kind already holds kPoolSize records.
    qSForwardLightData* AddOmni(const qC3dLightBase& light, const qSLightRenderData& data);
    qSForwardLightData* AddSpot(const qC3dLightBase& light, const qSLightRenderData& data);
    qSForwardLightData* AddDirectional(const qC3dLightBase& light, const qSLightRenderData& data);
    qSForwardLightData* AddAmbient(const qC3dLightBase& light, const qSLightRenderData& data);
    // A field-for-field copy of record appended to the directional pool; null when it is full.
    qSForwardLightData* AddDirectionalCopy(const qSForwardLightData& record);
    // The first record of the pool filled from light, or null.
    const qSForwardLightData* FindSpot(const void* light) const;
    const qSForwardLightData* FindDirectional(const void* light) const;
    // The first directional record whose shadow was prepared, or null.
    const qSForwardLightData* FindShadowedDirectional() const;
    u32 GetTotalCount() const { return u32(m_auCounts[0]) + m_auCounts[1] + m_auCounts[2] + m_auCounts[3]; }
    // Every record of the four pools (used or not), the counts and the rejected count; the
    // copy bit of this set stays as it was.
    void CopyFrom(const qSForwardLightPools& other);
    // Counts and rejected count to 0; the records keep their contents.
    void Reset();

    qSForwardLightData m_aaLights[4][kPoolSize];
    u8 m_auCounts[4] = {};
    // Low 31 bits: forward-capable lights rejected this frame; top bit: the set is a copy.
    u32 m_uRejected = 0;
};

// Process-wide switches of variant selection.
// The shader quality of draw keys is the engine's (GetEngineShadowQuality), as every other key's.
struct qSMaterialPassSwitches
{
    bool m_bShadows = true;
    bool m_bFog = true;
    // Every lit draw takes light mode 7.
    bool m_bForceLightMode = false;
    // A fifth light stops the selection with light mode 5; off, it is left out.
    bool m_bStopAtLightLimit = true;
};
qSMaterialPassSwitches& GetMaterialPassSwitches();

class qIRenderPass
{
public:
    virtual ~qIRenderPass() = default;
};

class qCRenderPass : public qIRenderPass, public qCTNodeListNode<qCRenderPass>
{
public:
    qCRenderPass() = default;
    qCRenderPass(const qCRenderPass&) = delete;
    qCRenderPass& operator=(const qCRenderPass&) = delete;
    ~qCRenderPass() override = default;

    virtual bool IsQueryPass() const { return false; }
    // The stored copy; null when refused or postponed.
    virtual qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32 mode);
    // Applies the render state.
    virtual void Render();
    virtual void Clear() {}

    void ResetRenderState() { m_oRenderState.Reset(); }
    // Blend mode and sort of colour slot 0 through the blend-state table.
    void SetBlendMode(i32 mode);

    qSRenderViewData m_oViewData;
    i32 m_bEnabled = 1;
    const qSRenderPassDesc* m_pPassDesc = nullptr;
    qIRenderLayer* m_pLayer = nullptr;
    qSRenderState m_oRenderState;
};

class qCImRenderer;

// An opaque pass of immediate drawing: depth tested (less) and written, pulled slightly in front
// of coplanar surfaces (polygon offset -1, -1). It takes no draws; its immediate renderer comes
// from the render module and goes with the pass.
class qCImRenderPassOpaque : public qCRenderPass
{
public:
    qCImRenderPassOpaque();
    ~qCImRenderPassOpaque() override;

    // Null without a render module.
    qCImRenderer* GetImRenderer() const { return m_pImRenderer; }

    i32 m_iMode = 0;

private:
    qCImRenderer* m_pImRenderer = nullptr;
};
