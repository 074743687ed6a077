// The mesh particle renderer: one copy of a geometry at every particle, placed, turned and scaled
// from the particle's position, axes, size and rotation. These are its settings, its stored form
// and the placement of one copy; the runtime holds the settings' geometry.
#pragma once

#include "effects/particles/ParticleRenderer.h"
#include "kernel/hashing/HashId.h"
#include "render/Geometry.h"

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
    // Takes the settings' geometry.
    void _ApplySettings(qIRsSettings* settings) override;
    // One draw per particle and sub-mesh: the copy's matrix, the settings' material when resolved
    // (else the sub-mesh's), the sub-mesh's box carried by the matrix. Nothing without particles
    // or geometry; true when something was queued.
    bool Collect(qIRenderCollector& collector, qCPartHolder3dObject& holder) override;
    // The copy of the mesh at p under the holder's node world: the particle's frame (Z its unit up
    // axis, X = unit at axis x Z, Y = Z x X) carried by the node, turned by the weighted rotation
    // when both are non-zero, its rows scaled by the drawn size times the settings' scale (the Z
    // row by the width).
    static void ComputeInstanceMatrix(const qSParticle& p, const qCMatrix4& nodeWorld,
                                      const qI3dMeshParticleRendererSettings& settings, qCMatrix4& out);

    qCGeometryPtr m_pGeometry;
    // Per particle (boxes per particle and sub-mesh), reused from frame to frame: the collector
    // keeps pointers into them until the frame is drawn.
    qCTVector<qCMatrix4> m_vInstanceMatrices;
    qCTVector<qCColor> m_vInstanceColors;
    qCTVector<qCBox3> m_vInstanceBoxes;
};
