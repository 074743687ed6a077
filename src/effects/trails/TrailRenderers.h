// Trail renderers turn the trails of a trail object into camera-facing or axis-aligned ribbons:
// one vertex pair per point, two triangles per segment (four when double-sided), one material,
// rebuilt into the renderer's own dynamic mesh buffer every frame in which the object has trails.
// The simple renderer strips the points as they are, the smooth one strips a cubic spline through
// each segment, the Casteljau one resamples the whole trail as one Bezier curve.
#pragma once

#include "effects/trails/TrailTank.h"
#include "effects/trails/TrailUpdateContext.h"
#include "effects/framework/RsRuntime.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"

class qI3dGraphNode;
class qIGameScene;
class qIRenderCollector;
class qITrailGraphic3dObject;
struct qSTriangleMesh;

class qI3dTrailRendererSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dTrailRendererSetting, 0x13A8E5E1u)

public:
    // The enabled flag, the material (resolved after a read when not empty), double-sided.
    bool Serialize(qISerializer& s) override;
    virtual void DebugDraw(const qCMatrix4&, qCImRenderer&, u32) const {}

    void SetMaterial(const qCResourceRef& ref);

    bool m_bEnabled = true;
    qCMaterialRef m_oMaterial;
    bool m_bDoubleSided = true;
};

class qC3dSimpleTrailRendererSetting : public qI3dTrailRendererSetting
{
    Q_META_CLASS(qC3dSimpleTrailRendererSetting, 0x13A8E5E7u)

public:
    // The base, camera-facing, the axis.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    bool m_bCameraFacing = true;
    // The ribbon's fixed axis when not camera-facing.
    qCVec3 m_v3Axis{0.0f, 1.0f, 0.0f};
};

class qC3dSmoothTrailRendererSetting : public qC3dSimpleTrailRendererSetting
{
    Q_META_CLASS(qC3dSmoothTrailRendererSetting, 0x13AA4F58u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Not stored: every smooth renderer uses it.
    f32 m_fTension = 0.3f;
};

class qC3dCasteljauTrailRendererSetting : public qC3dSimpleTrailRendererSetting
{
    Q_META_CLASS(qC3dCasteljauTrailRendererSetting, 0x13B0DE0Du)

public:
    // The simple record, then the subdivisions and the sample limit.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    u32 m_uSubdivisions = 5;
    u32 m_uMaxSamples = 200;
};

class qI3dTrailRenderer : public qIRsRuntime
{
    Q_META_CLASS(qI3dTrailRenderer, 0x13A8E5E3u)

public:
    qI3dTrailRenderer();
    qI3dTrailRenderer(const qI3dTrailRenderer& other) = default;

    virtual void Start() {}
    virtual void Stop(bool /*immediate*/) {}
    // Renders when a material is held; true in every case.
    virtual bool Draw(qIRenderCollector& collector, qITrailGraphic3dObject& object);
    // Once a frame, after the effect's emitters and effectors.
    virtual void Update(const qSTrailUpdateContext&, f32 /*dt*/) {}
    // The strips last built, placed by the node's world matrix (the points already live in the
    // node's space: the matrix is not applied).
    virtual void DebugDraw(qCImRenderer& renderer, u32 options, const qI3dGraphNode* node, const qCMatrix4& m);

    // Empties the mesh, then the strips of the tank's trails.
    virtual void _BuildGeometry(qSTriangleMesh&, qCTrailTank&) {}
    // One strip of points (the trail's own or resampled ones); leading dead points collapse into
    // one pair where the life crosses zero.
    void _AppendTrailStrip(const qCTrailTank::_qCTrail& trail, const qCTVector<qSTrailPoint>& points,
                           qSTriangleMesh& mesh, bool doubleSided) const;
    // normalise(axis x direction), or the side reference when they are (nearly) parallel.
    qCVec3 SideVector(const qSTrailPoint& point) const;

    // The renderer's own dynamic buffer, taken at construction and shared by copies.
    qCMeshBufferPtr m_pMeshBuffer;
    qCVec3 m_v3Axis{0.0f, 1.0f, 0.0f};
    qCVec3 m_v3SideReference{1.0f, 0.0f, 0.0f};
    qCMaterialPtr m_pMaterial;

protected:
    // Takes the settings' material.
    void _ApplySettings(qIRsSettings* settings) override;
    // Rebuilds the mesh buffer while there are trails (once more to empty it), then one draw.
    void _Render(qIRenderCollector& collector, qITrailGraphic3dObject& object, qCMaterial& material);
    // Takes a buffer from the library when none is held.
    qCMeshBuffer* _GetMeshBuffer();
};

class qC3dSimpleTrailRenderer : public qI3dTrailRenderer
{
    Q_META_CLASS(qC3dSimpleTrailRenderer, 0x13A8E5EAu)

public:
    // With camera facing and a scene: the camera's Z row becomes the axis, its X row the side.
    void Update(const qSTrailUpdateContext& context, f32 dt) override;
    void _BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank) override;

protected:
    // The material, then a fixed axis (normalised; a near-zero one is ignored) and a side
    // reference that is not parallel to it.
    void _ApplySettings(qIRsSettings* settings) override;
};

class qC3dSmoothTrailRenderer : public qC3dSimpleTrailRenderer
{
    Q_META_CLASS(qC3dSmoothTrailRenderer, 0x13AA4F76u)

public:
    // Refreshes every segment spline of the object's trails first.
    void Update(const qSTrailUpdateContext& context, f32 dt) override;
    void _BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank) override;

    // Every segment spline of the tank through its points and their neighbours.
    void UpdateSplines(qCTrailTank& tank) const;
    void _UpdateSegment(const qSTrailPoint* previous, const qSTrailPoint& p0, const qSTrailPoint& p1,
                        const qSTrailPoint* next, qCBezierSpline& spline) const;
};

class qC3dCasteljauTrailRenderer : public qC3dSimpleTrailRenderer
{
    Q_META_CLASS(qC3dCasteljauTrailRenderer, 0x13B0DE1Au)

public:
    void _BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank) override;
};
