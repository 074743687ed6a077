// A self-contained drawable for any scene-graph node of a game scene: one geometry with an
// optional material forced on it, and for skinned geometry its own cross-fade node playing the
// animations of a dictionary. The mesh computes the pose itself and hands the world pose to its
// animated graphic object (whose own tree stays unused).
#pragma once

#include "animation/AnimBlendNode.h"
#include "animation/AnimDictionary.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"

class qCBasicAnimatedMesh;
class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qCImRenderer;
class qI3dGraphNode;
class qIGameScene;

class qCBasicAnimatedMeshSettings : public qISerializable
{
    Q_META_CLASS(qCBasicAnimatedMeshSettings, 0x0C3A8903u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The dictionary starts with one entry, "Static", without animation.
    qCBasicAnimatedMeshSettings();
    qCBasicAnimatedMeshSettings(const qCBasicAnimatedMeshSettings&) = default;
    qCBasicAnimatedMeshSettings& operator=(const qCBasicAnimatedMeshSettings&) = default;

    // Geometry, material, dictionary (embedded), scale.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // A new mesh bound to these settings, not built. The settings must outlive it.
    qCBasicAnimatedMesh* CreateMesh();
    // Resolves the geometry and material references that are not empty.
    void LoadResources();
    void UnloadResources();
    // Adds an entry without animation unless a visible one has the name.
    void AddAnimation(const qCTStringRef<>& name);
    void RemoveAnimation(const qCTStringRef<>& name);

    qCGeometryRef m_rGeometryRef;
    qCMaterialRef m_rMaterialRef;
    qCAnimDictionnary m_oAnimDictionary;
    f32 m_fUniformScale = 1.0f;
};

class qCBasicAnimatedMesh
{
    Q_META_CLASS(qCBasicAnimatedMesh, 0x0C3A8906u)

public:
    explicit qCBasicAnimatedMesh(qCBasicAnimatedMeshSettings* settings) : m_pSettings(settings) {}
    // The meta class's instances have no settings: they build nodes only.
    qCBasicAnimatedMesh() = default;
    qCBasicAnimatedMesh(const qCBasicAnimatedMesh&) = delete;
    qCBasicAnimatedMesh& operator=(const qCBasicAnimatedMesh&) = delete;
    // Nodes and the graphic object go with Release, not here.
    virtual ~qCBasicAnimatedMesh() = default;

    // Nodes, graphic object and poses; the default ("Static") animation starts, else the bind pose.
    virtual void Build(qIGameScene* owner);
    virtual void Release();
    // Under the owner scene's root node (or root when given), transforms brought up to date.
    void Attach(qI3dGraphNode* root = nullptr);
    void Detach();
    void Update(const qSTime& time);
    // The local pose as the graphic object's world pose.
    void ComputeWorldPose();

    void PlayDefaultAnimation(f32 blendTime = 0.0f);
    void PlayAnimation(const qCTResourceRef<qCAnimation>& animation, f32 blendTime = 0.0f, f32 speed = 1.0f);
    bool IsPlayingDefaultAnimation() const;
    bool IsPlaying(const qCTResourceRef<qCAnimation>& animation) const;
    // Whether the current animation passes its end (its start backwards) within dt.
    bool WillCurrentAnimationEnd(f32 dt) const;
    bool IsAnimationEnding(const qCTResourceRef<qCAnimation>& animation, f32 dt) const;
    void SetCurAnimTime(f32 t) { m_oBlendNode.SetTime(t); }
    void SetCurAnimSpeed(f32 s) { m_oBlendNode.SetSpeed(s); }
    const qCAnimationPtr& GetCurrentAnimationRef() const { return m_oBlendNode.m_oCurrentState.m_pAnimation; }
    void UseMaterialOverride();
    bool IsNodeEnabled() const;
    void SetNodeEnabled(bool enabled);
    // "Label(xspeed) : time/duration", with the faded-out side first while fading, at the root.
    void DrawBlendedPoseText(qCImRenderer& renderer) const;
    void GetBlendedPoseText(qCTString<>& out) const;

    bool IsAnimated() const { return m_bAnimated; }
    qCGraphic3dObject* GetGraphicObject() const { return m_pGraphicObject; }
    qCBasic3dGraphNode* GetRootNode() const { return m_pRootNode; }
    qCBasic3dGraphNode* GetMeshNode() const { return m_pMeshNode; }
    const qSLocalPose& GetLocalPose() const { return m_oLocalPose; }
    const qSWorldPose& GetWorldPose() const { return m_oWorldPose; }
    const qCAnimationPtr& GetDefaultAnimation() const { return m_pDefaultAnimation; }

    bool m_bComputeSecondPose = false;

private:
    const qCSkeleton* GetSkeleton() const;

    qIGameScene* m_pOwner = nullptr;
    qCBasicAnimatedMeshSettings* m_pSettings = nullptr;
    qCBasic3dGraphNode* m_pRootNode = nullptr;
    qCBasic3dGraphNode* m_pMeshNode = nullptr;
    bool m_bAnimated = false;
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qCMaterialOverride m_oMaterialOverride;
    qCAnimBlendNode m_oBlendNode;
    qSLocalPose m_oLocalPose;
    qSWorldPose m_oWorldPose;
    qSWorldPose m_oSecondWorldPose;
    qCAnimationPtr m_pDefaultAnimation;
};
