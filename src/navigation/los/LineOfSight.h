// The line-of-sight component: the part of the ground square of half-size r around a point of its
// entity that the point sees past the scene's occluder outlines, shown as a flat fan mesh at the
// point's height. It recomputes every frame, or only on the events that can change the area
// (teleport, radius change, an occluder near the point coming or going).
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/EdgeMesh2d.h"
#include "render/ManualMesh.h"
#include "render/Material.h"
#include "render/scenegraph/SceneGraph.h"

class qCLosSceneContext;

class qCEntityCpntLineOfSightSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntLineOfSightSettings, 0x0FB7207Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCEntityCpntLineOfSightSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<f32> m_oRadius{this, 10.0f};
    qCEntity3dLocatorSettings m_oLocator;
    bool m_bQuadTreeRays = false;
    bool m_bBoxPreTest = true;
    bool m_bMergeCorners = true;
    bool m_bUpdateEveryFrame = false;
    f32 m_fSideRayAngle = 0.0001f;
    qCMaterialRef m_rMaterial;
};

class qCEntityCpntLineOfSight : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntLineOfSight, 0x0FB7207Fu)

public:
    static constexpr i32 kLastUpdatePriority = 95;

    qCEntityCpntLineOfSight() = default;
    // A copy keeps the radius picker and the update choice; its node, mesh, queries and locator
    // are its own and it listens to no context, as an uninitialised one.
    qCEntityCpntLineOfSight(const qCEntityCpntLineOfSight& other)
        : qIEntityCpnt(other), m_oRadius(other.m_oRadius), m_bEveryFrame(other.m_bEveryFrame)
    {
    }
    ~qCEntityCpntLineOfSight() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void LastUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void UpdateVisibleArea();
    // An occluder came or went: recompute when its box reaches within r of the point.
    void OnOccluderChanged(qC2dEdgeMeshInstance* occluder);

    // Points relative to the viewing point, by decreasing angle.
    const qCTVector<qCVec2>& GetVisiblePolygon() const { return m_vPolygon; }
    const qCTVector<qCVec2>& GetCorners() const { return m_vCorners; }
    const qCTVector<qC2dEdgeMeshInstance*>& GetOccluders() const { return m_vOccluders; }
    const qCManualMesh& GetMesh() const { return m_oMesh; }
    const qCBasic3dGraphNode& GetNode() const { return m_oNode; }
    qCLosSceneContext* GetContext() const { return m_pContext; }
    u32 GetUpdateCount() const { return m_uUpdates; }

private:
    const qCEntityCpntLineOfSightSettings* GetLosSettings() const
    {
        return static_cast<const qCEntityCpntLineOfSightSettings*>(m_pSettings);
    }
    void AttachContext();
    void DetachContext();
    void CastCorner(const qCVec2& c, const qCVec2& d, f32 r);
    void OnRadiusChanged(const qCEntityValueUnion& value);
    void OnTeleported(qCEntity* entity);
    static void OnOccluderChangedCall(void* self, qC2dEdgeMeshInstance* occluder);

    qCLosSceneContext* m_pContext = nullptr;
    qCEntityCpntValuePickerRt m_oRadius;
    qCEntity3dLocator m_oLocator;
    qC2dEdgeMeshCircleQuery m_oCircleQuery;
    qC2dEdgeMeshRayQuery m_oRayQuery;
    qCTVector<qC2dEdgeMeshInstance*> m_vOccluders;
    qCTVector<qCVec2> m_vCorners;
    qCTVector<qCVec2> m_vPolygon;
    qCBasic3dGraphNode m_oNode;
    qCManualMesh m_oMesh;
    u32 m_uUpdates = 0;
    bool m_bEveryFrame = false;
    bool m_bListening = false;
};
