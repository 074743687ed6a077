// The nav-mesh rebuilder: each activation queues, in the scene's Detour world, every tile under a
// box placed on the entity, so that the meshes round it are rebuilt at the next environment step.
// No per-frame work; nothing is undone when the entity goes.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Box.h"

class qCEntityCpntNavMeshRebuilderSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNavMeshRebuilderSettings, 0x0FB87CD0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntNavMeshRebuilderSettings();

    // The settings part, the half extents, the locator, the transform picker. Minor 0 held one
    // embedded object in their place: it is read and kept aside, and the half extents become
    // (1, 1, 1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCVec3 m_v3HalfExtents{0.5f, 0.5f, 0.5f};
    qCEntity3dNodeCpntLocatorSettings m_oLocator;
    qCEntity3dTransformPicker m_oTransform;
    // What version-0 data held, kept only while read.
    qCEntity3dNodeCpntLocatorSettings m_oOldData;
    bool m_bReadOldData = false;
};

class qCEntityCpntNavMeshRebuilder : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNavMeshRebuilder, 0x0FB87CD3u)

public:
    qCEntityCpntNavMeshRebuilder() = default;
    qCEntityCpntNavMeshRebuilder(const qCEntityCpntNavMeshRebuilder& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The box's axes and edges (in the view's colour) with the settings' or the view's request or
    // "Path finding environment"; its world box when the view asks.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // The tiles under the box queued (nothing without a Detour context of exactly that class).
    void OnActivate() override;

    // The node's matrix (the entity's without a resolved node) times the picked offset.
    void ComputeBoxMatrix(qCMatrix4& out) const;
    qCBox3 ComputeWorldBox() const;

private:
    qSEntity3dNodeLocatorRt m_oNode;
    qCEntity3dTransformListener m_oTransform;
};
