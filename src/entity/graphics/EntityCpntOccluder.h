// The entity occluder: a quad (optionally with a window), a cylinder or a plane with a window,
// placed by the entity's 3D node, that the occlusion culler uses to skip what lies behind it. The
// component keeps its occluder record in step with its value pickers and its node's world matrix,
// and puts the record into the scene's occluder list while it is active.
#pragma once

#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/pipeline/culling/OcclusionCuller.h"

class qCOcclusionSceneContext;

class qCEntityCpntOccluderSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(qCEntityCpntOccluderSettings, 0x13E7F7DAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr u32 kPickerCount = 12;

    qCEntityCpntOccluderSettings();

    // The node part, the first flag, the shape (past 3 fails the read), the pickers; older data
    // derive the bottoms from the tops and keep the window's defaults.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Picker i of members 3 to 14 (half width ... second switch).
    qCEntityCpntValuePicker& GetPicker(u32 i) { return *m_apPickers[i]; }
    const qCEntityCpntValuePicker& GetPicker(u32 i) const { return *m_apPickers[i]; }

    // Stored and bound; nothing reads it.
    bool m_bFirstFlag = true;
    u32 m_eShape = RenderOccluderShape_Quad;
    qCTEntityCpntValuePicker<f32> m_oHalfWidth{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oTop{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oBottom{this, -1.0f};
    qCTEntityCpntValuePicker<f32> m_oWindowLeft{this, -0.5f};
    qCTEntityCpntValuePicker<f32> m_oWindowRight{this, 0.5f};
    qCTEntityCpntValuePicker<f32> m_oWindowTop{this, 0.5f};
    qCTEntityCpntValuePicker<f32> m_oWindowBottom{this, -0.5f};
    qCTEntityCpntValuePicker<f32> m_oCylinderRadius{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oCylinderTop{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oCylinderBottom{this, -1.0f};
    // Bound and stored; the occluder reads neither.
    qCTEntityCpntValuePicker<bool> m_oFirstSwitch{this, false};
    qCTEntityCpntValuePicker<bool> m_oSecondSwitch{this, false};

private:
    qCEntityCpntValuePicker* m_apPickers[kPickerCount];
};

class qCEntityCpntOccluder : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qCEntityCpntOccluder, 0x13E7F7DBu)

public:
    qCEntityCpntOccluder() = default;
    qCEntityCpntOccluder(const qCEntityCpntOccluder&) = delete;
    ~qCEntityCpntOccluder() override;

    // The node's links, the transform delegates (once), the scene's occluder list, the pickers.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The shape from the current values, then into the scene's list.
    void OnActivate() override;
    void OnDeactivate() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    const qSRenderOccluder& GetShape() const { return m_oShape; }
    const qCBox3& GetLocalBox() const { return m_oLocalBox; }
    bool IsInList() const { return m_bInList; }
    // The scene's occlusion context, kept while the links are resolved (null without one).
    qCOcclusionSceneContext* GetSceneContext() const { return m_pContext; }

    void _OnValueChanged(const qCEntityValueUnion& value);
    void _OnTransformChanged();
    void _UpdateShape();
    void _UpdateBounds();

private:
    void OnPosition(const qCVec3&) { _OnTransformChanged(); }
    void OnRotation(const qCQuaternion&) { _OnTransformChanged(); }
    qCOcclusionSceneContext* FindSceneContext() const;

    qCEntityCpntValuePickerRt m_aoPickers[qCEntityCpntOccluderSettings::kPickerCount];
    qSRenderOccluder m_oShape;
    qCBox3 m_oLocalBox = qCBox3::Empty;
    qCOcclusionSceneContext* m_pContext = nullptr;
    bool m_bInList = false;
    bool m_bDelegatesAdded = false;
};
