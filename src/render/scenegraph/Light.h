// Scene lights: nodes of the scene graph that join their graph's list of lights of their kind
// while they are in it. Each frame the render pipeline walks the lists and has each light fill a
// plain light record.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "render/Material.h"
#include "render/scenegraph/SceneGraph.h"

class qISerializer;

enum ELightKind : i32
{
    LightKind_None = -1,
    LightKind_Ambient = 0,
    LightKind_Directional = 1,
    LightKind_Spot = 2,
    LightKind_Omni = 3,
};

// Stored as a u32; a value above 3 fails the serialise call.
enum ELightRenderPath : u32
{
    LightRenderPath_None = 0,
    LightRenderPath_Forward = 1,
    LightRenderPath_Deferred = 2,
    LightRenderPath_ForwardAndDeferred = 3,
};
const char* GetLightRenderPathName(u32 path);
// The render settings' light-shadow level: a light casts shadows only when it is at least the
// light's own level. Starts at 0xFFFFFFFF, which lets every light pass.
u32& GetGlobalLightShadowLevel();
bool SerializeLightRenderPath(qISerializer& s, u32& path);

// What the render pipeline reads of one light, in this order.
struct qSLightRenderData
{
    qCColor m_cColor;
    bool m_bCastShadows = false;
    bool m_bFlagH = false;
    i32 m_iKind = LightKind_None;
    // Entry of the kind's light type material list.
    u8 m_uMaterialIndex = 0;
    // Directional lights are drawn by ascending order.
    i8 m_iDrawOrder = 0;
    qCMaterial* m_pMaterial = nullptr; // borrowed
    qCMatrix4 m_mWorld;
    bool m_bUseRangeAsFar = false;
    f32 m_fRange = 0.0f;
    f32 m_fDiffuseIntensity = 0.0f;
    f32 m_fSecondIntensity = 0.0f;
    bool m_bFlagG = false;
    f32 m_afDirectionalBox[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // width, height, near, far
    f32 m_fDistMin = 0.0f;
    f32 m_fDistMax = 0.0f;
    f32 m_fSpotAngle = 0.0f;
    f32 m_fFalloff = 0.0f;
};

class qC3dLightBase : public qCBasic3dGraphNode
{
    Q_META_CLASS(qC3dLightBase, 0x0150D7C2)

public:
    qC3dLightBase() = default;

    virtual void FillLightData(qSLightRenderData& data) const;
    // The stored part of a light that has a format of its own: its render path.
    bool Serialize(qISerializer& s) { return SerializeLightRenderPath(s, m_uRenderPath); }
    i32 GetLightKind() const { return m_iLightKind; }

    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fAmbientIntensity = 0.0f;
    f32 m_fDiffuseIntensity = 1.0f;
    f32 m_fSpecularPower = 1.0f;
    f32 m_fSpecularIntensity = 1.0f;
    f32 m_fShadowParamA = 0.0f;
    f32 m_fShadowParamB = 0.0f;
    bool m_bCastShadows = false;
    void* m_pShadowManager = nullptr;
    u32 m_uShadowParamC = 2;
    u32 m_uSpotProjectionMode = 0;
    // The shadow map is this many times the base shadow-map size.
    u32 m_uShadowParamD = 1;
    qCTString<qChar> m_sName;
    struct qSShadowMask
    {
        bool m_bActive = false;
        qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};
        f32 m_fExtent = 0.0f;
    } m_oShadowMask;
    // Entry of the kind's light type material list the light is drawn with.
    u8 m_uMaterialIndex = 0;
    bool m_bUseRangeAsFar = false;
    f32 m_fRange = 1.0f;
    qCMaterialPtr m_pLightMaterial;
    // Directional lights are drawn by ascending order.
    i8 m_iDrawOrder = 0;
    u32 m_uRenderPath = LightRenderPath_ForwardAndDeferred;
    // Two-way light (0 or 1); directional light components set it.
    u32 m_uTwoWay = 0;
    bool m_bFlagG = false;
    bool m_bFlagH = false;
    f32 m_fUnusedMax = kFloatHighest;

protected:
    i32 m_iLightKind = LightKind_None;

    // Joins or leaves list in the graph the node is in.
    template <class TLight>
    void JoinList(qCTNodeList<TLight, 0> qSScenePartitionSet::*list, TLight* self);
    template <class TLight>
    void LeaveList(TLight* self);
};

class qC3dAmbientLight : public qC3dLightBase, public qCTNodeListNode<qC3dAmbientLight, 0>
{
    Q_META_CLASS(qC3dAmbientLight, 0x10A6D3C6)

public:
    qC3dAmbientLight() { m_iLightKind = LightKind_Ambient; }
    ~qC3dAmbientLight() override;
    void OnAttachToGraph() override;
    void OnDetachFromGraph() override;
};

class qC3dDirectionalLight : public qC3dLightBase, public qCTNodeListNode<qC3dDirectionalLight, 0>
{
    Q_META_CLASS(qC3dDirectionalLight, 0x016CC9D0)

public:
    qC3dDirectionalLight() { m_iLightKind = LightKind_Directional; }
    ~qC3dDirectionalLight() override;
    void OnAttachToGraph() override;
    void OnDetachFromGraph() override;
    void FillLightData(qSLightRenderData& data) const override;

    // {-width/2, -height/2, near} to {width/2, height/2, far}; the range is the far plane when the
    // use-range-as-far flag is set.
    qCBox3 GetShadowBox() const;
    // Both components above 0: taken; otherwise each is raised to at least 1.
    void SetSize(const qCVec2& size);
    // The shadow box placed by the parent's world matrix (the light's own transform left out).
    qCBox3& GetWorldBox(qCBox3& out) const;

    // 0 or 1, from the directional light component.
    u32 m_uMode = 0;
    f32 m_fWidth = 100.0f;
    f32 m_fHeight = 100.0f;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 100.0f;
};

class qC3dSpotLight : public qC3dLightBase, public qCTNodeListNode<qC3dSpotLight, 0>
{
    Q_META_CLASS(qC3dSpotLight, 0x0150FA04)

public:
    qC3dSpotLight() { m_iLightKind = LightKind_Spot; }
    ~qC3dSpotLight() override;
    void OnAttachToGraph() override;
    void OnDetachFromGraph() override;
    void FillLightData(qSLightRenderData& data) const override;
    // The radius of the sphere through the cone's apex and the rim of its base.
    f32 GetBoundingRadius() const;

    f32 m_fDistMin = 0.0f;
    f32 m_fDistMax = 20.0f;
    // Half-angle between the axis and the side, radians (5 pi / 16).
    f32 m_fAngle = 0.9817477f;
};

class qC3dOmniLight : public qC3dLightBase, public qCTNodeListNode<qC3dOmniLight, 0>
{
    Q_META_CLASS(qC3dOmniLight, 0x000016AC)

public:
    qC3dOmniLight() { m_iLightKind = LightKind_Omni; }
    ~qC3dOmniLight() override;
    void OnAttachToGraph() override;
    void OnDetachFromGraph() override;
    void FillLightData(qSLightRenderData& data) const override;

    f32 m_fDistMin = 0.0f;
    f32 m_fDistMax = 20.0f;
    f32 m_fFalloff = 2.0f;
};
