// Beam renderers: every frame each one empties its own dynamic mesh buffer, appends one strip per
// beam of the effect's graphic object and queues one draw with its settings' material. The
// billboard renderer draws camera-facing ribbons, the mesh renderer tubes.
#pragma once

#include "effects/Beam.h"
#include "effects/framework/RsRuntime.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"

class qCImRenderer;
class qI3dGraphNode;
class qIRenderCollector;
struct qSTime;
struct qSTriangleMesh;

class qI3dBeamRendererSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamRendererSetting, 0x124FB41Bu)

public:
    static constexpr u32 kActiveMemberId = 0x124FB4BDu;

    // The active flag alone (concrete settings write it first).
    bool Serialize(qISerializer& s) override;
    // Takes ref and resolves it (load flags 5) when not empty.
    void SetMaterial(const qCResourceRef& ref);

    bool m_bActive = true;
    // Resolved after every read.
    qCMaterialRef m_oMaterial;

protected:
    // The material reference, resolved after a read when not empty.
    bool _SerializeMaterial(qISerializer& s);
    static void _RegisterMembers(qIMetaClass* meta);
};

class qI3dBeamRenderer : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamRenderer, 0x124FB422u)

public:
    // Takes a dynamic mesh buffer of its own.
    qI3dBeamRenderer();
    // Follows the same settings and draws into the same mesh buffer.
    qI3dBeamRenderer(const qI3dBeamRenderer& other) = default;

    virtual void Update(const qSBeamUpdateContext&, const qSTime&) {}
    // Draws the object's beams when the settings hold a loaded material; true in every case.
    virtual bool Draw(qIRenderCollector& collector, qCBeamGraphic3dObject& object);
    // The mesh buffer as the immediate renderer draws it by default.
    virtual void DebugDraw(qCImRenderer& renderer, u32 options, const qI3dGraphNode* node, const qCMatrix4& start);
    virtual void Stop(bool /*immediate*/) {}
    // Appends one beam's triangles and vertices, indexed from the mesh's vertex count.
    virtual void _AppendBeamStrip(qSTriangleMesh&, const qSBeam&) {}

    bool IsActive() const;
    // Rebuilds the mesh buffer from every beam of object, then queues one draw of it.
    void _Render(qIRenderCollector& collector, qCBeamGraphic3dObject& object, qCMaterial& material);
    // Empties mesh, then appends every beam of object in order.
    void BuildMesh(qSTriangleMesh& mesh, const qCBeamGraphic3dObject& object);
    // The renderer's buffer, taken again when the library had none to give at construction.
    qCMeshBuffer* _GetMeshBuffer();

    qCMeshBufferPtr m_pMeshBuffer;
};

// The texture coordinate along beam at distance: per texture length in texture length mode,
// else over the beam's length. A zero length or texture length gives 0.
f32 BeamTextureU(const qSBeam& beam, f32 distance);

class qC3dBillboardBeamRendererSetting : public qI3dBeamRendererSetting
{
    Q_META_CLASS(qC3dBillboardBeamRendererSetting, 0x124FB5C5u)

public:
    // The active flag, then the material.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
};

class qC3dBillboardBeamRenderer : public qI3dBeamRenderer
{
    Q_META_CLASS(qC3dBillboardBeamRenderer, 0x124FB677u)

public:
    // With a scene: the camera's Z row becomes the axis, its X row the side reference.
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
    // One vertex pair per point (minus side first), two triangles per segment.
    void _AppendBeamStrip(qSTriangleMesh& mesh, const qSBeam& beam) override;

    // Zero until the first update with a scene: the ribbon then collapses onto the beam's line.
    qCVec3 m_v3Axis{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3SideReference{0.0f, 0.0f, 0.0f};
};

class qC3dMeshBeamRendererSetting : public qI3dBeamRendererSetting
{
    Q_META_CLASS(qC3dMeshBeamRendererSetting, 0x124FB730u)

public:
    // The active flag, the material, the side count (an i32 in 1.0 files, else a u32).
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    u32 m_uSideCount = 6;
};

class qC3dMeshBeamRenderer : public qI3dBeamRenderer
{
    Q_META_CLASS(qC3dMeshBeamRenderer, 0x124FB735u)

public:
    // A ring of side count + 1 vertices around each point (the last repeats the first so that
    // the texture wraps), joined point to point.
    void _AppendBeamStrip(qSTriangleMesh& mesh, const qSBeam& beam) override;
    // The unit ring (diameter 1, XY plane), rebuilt when the settings' side count changed.
    const qCTVector<qCVec3>& GetRing();

    qCTVector<qCVec3> m_vRing;
};
