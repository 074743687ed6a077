// The geometry component: shows a geometry resource at its owner's place through a graphic object
// on a node of its own, with per-material overrides and an optional sliding of the texture
// coordinates ("UvSlide") driven by a scene step.
#pragma once

#include "app/Scheduler.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoComponent.h"
#include "maths/Box.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;
class qCOBox3;
class qCScheduler;
class qCVec2ShaderParam;
class qI3dGraphNode;

class qCGoCptGeometry : public qCGoComponent
{
    Q_META_CLASS(qCGoCptGeometry, 0x003AF12Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;
    static constexpr u32 kOverrideSlots = 128;
    static constexpr i32 kUvSlidePriority = 20;

    using ScaleListener = void (*)(void* user, qCGoCptGeometry& component);

    qCGoCptGeometry();
    ~qCGoCptGeometry() override;

    bool Serialize(qISerializer& s) override;
    // Empty reference: the name, else the class's label; otherwise the geometry's file name
    // without ".fbx".
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnSceneChanged() override {}
    void OnExitScene() override;
    // Data pass: "Geometry {0} not found" for a reference the library cannot find.
    void Check(u32 pass, qCCheckReport& report) override;
    // When asked and under the mesh wireframe flag: each mesh part's box at the node.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    void SetScale(const qCVec3& scale);
    void SetUniformScale(f32 scale);
    void SetEnabled(bool enabled);
    void SetNodeFlag40(bool on);
    void ClearNodeFlag10();
    void ClearNodeFlag20();
    void SetGraphicFlag(bool on);
    void SetFollowOwner(bool follow);
    void SetParentNode(qI3dGraphNode* node);
    // Entries that are set win over the component's own references; the overrides are applied again.
    void SetExternalMaterialTable(const qCTVector<qCMaterialRef>* table);
    void SetScaleListener(ScaleListener listener, void* user)
    {
        m_pfnScaleListener = listener;
        m_pScaleUser = user;
    }

    // Slots of 128 and above are ignored.
    void SetMaterialIntParam(u32 slot, const qCHashId& id, i32 value);
    void SetMaterialFloatParam(u32 slot, const qCHashId& id, f32 value);
    void SetMaterialVec2Param(u32 slot, const qCHashId& id, const qCVec2& value);
    void SetMaterialVec3Param(u32 slot, const qCHashId& id, const qCVec3& value);
    void SetMaterialVec4Param(u32 slot, const qCHashId& id, const qCVec4& value);
    // The parameter holds a reference to the texture.
    void SetMaterialTextureParam(u32 slot, const qCHashId& id, const qCTexturePtr& texture);

    const qCMaterialRef& GetMaterialReference(u32 slot) const;
    qCMaterialRef& GetMaterialReferenceForWrite(u32 slot);
    void SetMaterialReferenceCount(u32 count);
    u32 GetMaterialReferenceCount() const { return m_vMaterials.GetCount(); }
    u32 GetMaterialCount() const;
    bool HasGeometry() const;
    const qCBox3& GetGeometryBox() const;
    // Where the mesh is drawn: its graphic object's local box under its node's world matrix, the
    // node brought up to date first. False, out untouched, while there is no node or object.
    bool GetWorldBox(qCOBox3& out) const;
    qI3dGraphNode* GetParentNode() const;
    f32 GetScaleX() const { return m_v3Scale.m_fX; }
    qCMaterialOverride& GetMaterialOverride(u32 slot) { return m_aOverrides[slot]; }
    void ClearFlagV() { m_bFlagV = false; }

    qCGraphic3dObject* GetGraphicObject() const { return m_pGraphicObject; }
    qCBasic3dGraphNode* GetNode() const { return m_pNode; }
    bool IsSkinned() const { return m_bSkinned; }
    bool IsInUvSlideStep() const { return m_bInUvStep; }
    // The "UvSlide" value, or null before it was first needed.
    const qCVec2ShaderParam* GetUvSlideParam() const { return m_pUvSlide; }

    // The step: the slide value becomes total seconds x speed.
    void _UpdateSlidingUvs(const qSTime& time);
    // Builds the graphic object and its node when the geometry is loaded and has materials.
    void BuildGraphicObject();
    void ApplyMaterialOverrides();

    qCGeometryRef m_oGeometry;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    bool m_bFlagU = true;
    bool m_bFlagV = false;
    bool m_bNodeFlag10 = true;
    bool m_bNodeFlag20 = true;
    bool m_bNodeFlag40 = false;
    bool m_bGraphicFlag = false;
    bool m_bFlagW = true;
    qCTString<qChar> m_sLabel;
    qCVec2 m_v2UvSlideSpeed{0.0f, 0.0f};
    qCTVector<qCMaterialRef> m_vMaterials;

private:
    qCMaterialOverride& OverrideForParam(u32 slot);
    void OnOverrideChanged(u32 slot);
    void MoveNodeTo(const qCVec3& position, const qCQuaternion& rotation);
    void OnOwnerLocal(u32);
    void OnOwnerWorld(u32);
    void ListenToOwner(bool listen);
    void ApplyNodeFlags();

    qI3dGraphNode* m_pParentNode = nullptr;
    qCMaterialOverride m_aOverrides[kOverrideSlots];
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qCBasic3dGraphNode* m_pNode = nullptr;
    bool m_bEnabled = true;
    bool m_bSkinned = false;
    bool m_bFollowOwner = false;
    bool m_bInUvStep = false;
    bool m_bListening = false;
    qCVec2ShaderParam* m_pUvSlide = nullptr;
    ScaleListener m_pfnScaleListener = nullptr;
    void* m_pScaleUser = nullptr;
    const qCTVector<qCMaterialRef>* m_pExternalMaterials = nullptr;
    qCScheduler* m_pStepList = nullptr;
    qCGameObject::TransformListeners::Delegate m_oLocalListener;
    qCGameObject::TransformListeners::Delegate m_oWorldListener;
};
