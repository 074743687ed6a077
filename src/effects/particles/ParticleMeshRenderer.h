// The mesh particle renderer: one copy of a geometry at every particle, placed, turned and scaled
// from the particle's position, axes, size and rotation. These are its settings, its stored form
// and the placement of one copy; the runtime holds the settings' geometry and draws the copies
// one by one (with per-particle material overrides) or instanced.
#pragma once

#include "effects/particles/ParticleRenderer.h"
#include "kernel/hashing/HashId.h"
#include "render/Geometry.h"
#include "render/MaterialOverride.h"
#include "render/RenderCollector.h"
#include "render/ShaderParam.h"

class qI3dMeshParticleRendererSettings : public qI3dParticleRendererSetting
{
    Q_META_CLASS(qI3dMeshParticleRendererSettings, 0x04BF64E0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    // After the base, by version: the geometry; a dropped flag (0 to 4); the rotation axis and the
    // material (from 1); the colour parameter (from 2); the override modes (from 3: missing ones
    // become 2, extra ones are dropped); the life and size parameters (from 4, a dropped flag after
    // them in 4); the two further parameters (from 7); the scale (from 6, else (1, 1, 1)). After a
    // read the references are resolved and the parameter names bound.
    bool Serialize(qISerializer& s) override;
    // The former class name reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    // size x half the largest scale component.
    f32 AdjustMaxParticleSize(f32 size) const override;
    // The five parameter ids from their names (0 for an empty name).
    void BindParameters();
    // Colour parameter named or any override mode not 2.
    bool UsesOverrides() const;

    qCGeometryRef m_oGeometry;
    // Per-axis weights of the particle's rotation.
    qCVec3 m_v3RotationAxis{0.0f, 0.0f, 0.0f};
    qCMaterialRef m_oMaterial;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    qCHashId m_oColorParam;
    qCHashId m_oLifeParam;
    qCHashId m_oSizeParam;
    qCHashId m_oExtraParam1;
    qCHashId m_oExtraParam2;
    i32 m_aiOverrideModes[4] = {2, 2, 2, 2};
};

class qI3dMeshParticleRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(qI3dMeshParticleRenderer, 0x04BF64E2u)

public:
    qI3dMeshParticleRenderer() = default;
    // Per-particle overrides belong to one renderer: a copy shares the geometry and builds its own.
    qI3dMeshParticleRenderer(const qI3dMeshParticleRenderer& other) : qI3dParticleRenderer(other), m_pGeometry(other.m_pGeometry) {}

    // Takes the settings' geometry.
    void _ApplySettings(qIRsSettings* settings) override;
    // One draw per particle and sub-mesh: the copy's matrix, the settings' material when resolved
    // (else the sub-mesh's), the sub-mesh's box carried by the matrix, the particle's override when
    // overrides are used. With the global instancing option on, more than one particle, no
    // overrides and one sub-mesh: a single draw of every copy instead, bounded by the holder's box
    // widened by the scale. Nothing without particles or geometry; true when something was queued.
    bool Collect(qIRenderCollector& collector, qCPartHolder3dObject& holder) override;
    void Reset(bool clear) override
    {
        if (clear)
            ReleaseOverrides();
    }
    void OnDisabled() override { ReleaseOverrides(); }
    // The copy of the mesh at p under the holder's node world: the particle's frame (Z its unit up
    // axis, X = unit at axis x Z, Y = Z x X) carried by the node, turned by the weighted rotation
    // when both are non-zero, its rows scaled by the drawn size times the settings' scale (the Z
    // row by the width).
    static void ComputeInstanceMatrix(const qSParticle& p, const qCMatrix4& nodeWorld,
                                      const qI3dMeshParticleRendererSettings& settings, qCMatrix4& out);
    // box grown by scale - 1 of its extent past its maximum, per axis, reordered where it turns over;
    // an empty box as it is.
    static qCBox3 ScaleInstancedBox(const qCBox3& box, const qCVec3& scale);
    // The overrides and their parameter handles go; the instance arrays keep their storage.
    void ReleaseOverrides();

    qCGeometryPtr m_pGeometry;
    // Per particle (boxes per particle and sub-mesh), reused from frame to frame: the collector
    // keeps pointers into them until the frame is drawn.
    qCTVector<qCMatrix4> m_vInstanceMatrices;
    qCTVector<qCColor> m_vInstanceColors;
    qCTVector<qSInstanceData> m_vInstanceUvOffsets; // u, v, 0, 0
    qCTVector<qCBox3> m_vInstanceBoxes;
    qCBox3 m_oInstancedBox;
    // The first instanced draw is logged, once a renderer.
    bool m_bInstancedLogged = false;
    // One per particle while overrides are used; the handles point into each override's pixel
    // parameters (null where the settings name no such parameter).
    qCTVector<qCMaterialOverride> m_vOverrides;
    qCTVector<qCVec4ShaderParam*> m_vColorParams;
    qCTVector<qCFloatShaderParam*> m_vLifeParams;
    qCTVector<qCFloatShaderParam*> m_vSizeParams;
};

// Walks an effect's runtimes and gives every mesh renderer among them (that class exactly) its
// geometry, each renderer then holding it counted; the walk always goes on.
class qC3dMeshParticleRendererGeomTraverser : public qIRsRuntimeTraverser
{
public:
    explicit qC3dMeshParticleRendererGeomTraverser(const qCGeometryPtr& geometry) : m_pGeometry(geometry) {}
    bool Visit(qIRsRuntime* runtime) override;

    qCGeometryPtr m_pGeometry;
};
