// A self-contained drawable animated by its own animatics player: the player picks alternates from
// the groups registered with it, cross-fades them and runs their timelines; the mesh turns the
// player's pose into a world pose for its skinned graphic object. The animatics counterpart of the
// basic animated mesh.
#pragma once

#include "animation/Animatics.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"

class qCBasicAnimaticMesh;
class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qCImRenderer;
class qCVec4ShaderParam;
class qIGameScene;

class qCBasicAnimaticMeshSettings : public qISerializable
{
    Q_META_CLASS(qCBasicAnimaticMeshSettings, 0x0C5E37FEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCBasicAnimaticMeshSettings() = default;
    // Member by member: the references share their loaded resources.
    qCBasicAnimaticMeshSettings(const qCBasicAnimaticMeshSettings&) = default;
    qCBasicAnimaticMeshSettings& operator=(const qCBasicAnimaticMeshSettings&) = default;

    // Geometry, material, second material (1.2+), an old dictionary read and dropped (1.0 only),
    // scale, flag (1.3+).
    bool Serialize(qISerializer& s) override;

    // A new mesh bound to these settings, not built. The settings must outlive it.
    qCBasicAnimaticMesh* CreateMesh();
    // Resolves the references that are not empty.
    void LoadResources();
    void UnloadResources();

    qCGeometryRef m_rGeometryRef;
    qCMaterialRef m_rMaterialRef;
    qCMaterialRef m_rSecondMaterialRef; // an extra layer over every part
    f32 m_fUniformScale = 1.0f;
    bool m_bHideWhenSwitched = false; // see qCBasicAnimaticMesh::ApplyNodeFlagFromSettings
};

class qCBasicAnimaticMesh
{
    Q_META_CLASS(qCBasicAnimaticMesh, 0x0C5E3801u)

public:
    // Told of every named event the player's timelines send.
    struct SListener
    {
        void* m_pContext = nullptr;
        void (*m_pfnCall)(void* context, const qCGameNamedEvent& event) = nullptr;
    };

    explicit qCBasicAnimaticMesh(qCBasicAnimaticMeshSettings* settings) : m_pSettings(settings) {}
    // The meta class's instances have no settings.
    qCBasicAnimaticMesh() = default;
    qCBasicAnimaticMesh(const qCBasicAnimaticMesh&) = delete;
    qCBasicAnimaticMesh& operator=(const qCBasicAnimaticMesh&) = delete;
    virtual ~qCBasicAnimaticMesh();

    // Context of the player, nodes, graphic object, overrides and the "u_color" parameter.
    virtual void Build(qIGameScene* scene, void* contextData = nullptr);
    virtual void Release();
    // Under the scene's root node, transforms brought up to date.
    void Attach();
    void Detach();
    // Advances the player and copies its pose.
    void Update(const qSTime& time);
    // The local pose as the graphic object's world pose.
    void ComputeWorldPose();

    // max(0.001, s x the settings' scale) on all three axes.
    void SetScale(f32 scale);
    void SetRawScale(f32 scale);
    qCVec3 GetScale() const;
    void SetColor(const qCVec4& rgba);
    void UseMaterialOverride();
    bool IsNodeEnabled() const;
    void SetNodeEnabled(bool enabled);
    // Render flag 0x10 of the mesh node: off only when the global switch and the settings' flag
    // are both on.
    void ApplyNodeFlagFromSettings();
    static void SetGlobalHideSwitch(bool on) { s_bHideSwitch = on; }
    static bool GetGlobalHideSwitch() { return s_bHideSwitch; }

    // Registers the group with the player's set and stores its id in the group.
    void RegisterExternalGroup(qCExternalAnimaticsGroup* group) { m_oPlayer.AddExternalGroup(group); }
    void RemoveExternalGroup(qCExternalAnimaticsGroup* group) { m_oPlayer.RemoveExternalGroup(group); }
    // Plays only a group that holds alternates.
    void PlayGroup(qCExternalAnimaticsGroup* group, const qSAnimaticPlayParams& params, f32 blendTime);
    qCAnimaticsGroup* GetCurrentGroup() const { return m_oPlayer.GetCurrentGroup(); }
    bool IsPlayingGroup(const qCAnimaticsGroup* group) const;
    // Whether the current group's animatic reaches its end within dt.
    bool IsGroupEnding(const qCAnimaticsGroup* group, f32 dt) const;
    // The blend node's current speed; the player's own speed is kept.
    void SetCurrentSpeed(f32 speed) { m_oPlayer.m_oBlender.SetSpeed(speed); }
    void DrawBlendedPoseText(qCImRenderer& renderer) const;

    // Hands event to every listener in order: the set's named-event delegate while built.
    void RelayNamedEvent(const qCGameNamedEvent& event);
    void AddListener(void* context, void (*call)(void*, const qCGameNamedEvent&));
    void RemoveListener(void* context, void (*call)(void*, const qCGameNamedEvent&));

    bool IsAnimated() const { return m_bAnimated; }
    qCGraphic3dObject* GetGraphicObject() const { return m_pGraphicObject; }
    qCBasic3dGraphNode* GetRootNode() const { return m_pRootNode; }
    qCBasic3dGraphNode* GetMeshNode() const { return m_pMeshNode; }
    const qSLocalPose& GetLocalPose() const { return m_oLocalPose; }
    const qSWorldPose& GetWorldPose() const { return m_oWorldPose; }
    qCMaterialOverride& GetMaterialOverride() { return m_oMaterialOverride; }
    qCMaterialOverride& GetSecondMaterialOverride() { return m_oSecondOverride; }
    qCVec4ShaderParam* GetColorParam() const { return m_pColorParam; }
    qIGameScene* GetOwner() const { return m_pOwner; }

    qCAnimaticsPlayer m_oPlayer;
    bool m_bComputeSecondPose = false;

private:
    const qCSkeleton* GetSkeleton() const;

    static bool s_bHideSwitch;

    qIGameScene* m_pOwner = nullptr;
    qCBasicAnimaticMeshSettings* m_pSettings = nullptr;
    qCBasic3dGraphNode* m_pRootNode = nullptr;
    qCBasic3dGraphNode* m_pMeshNode = nullptr;
    bool m_bAnimated = false;
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qCMaterialOverride m_oMaterialOverride;
    qCMaterialOverride m_oSecondOverride;
    qCVec4ShaderParam* m_pColorParam = nullptr; // held by the first override's set
    qSLocalPose m_oLocalPose;
    qSWorldPose m_oWorldPose;
    qCTVector<SListener> m_vListeners;
    qSWorldPose m_oSecondWorldPose;
};
