// The advanced flare: a ghost sprite on the line from the screen centre through the projected
// source, scaled by how directly the source emits towards the camera (emission angle) and by how
// far it lies off the view axis (incidence angle). Several entries with different dispersals make
// the chain of ghosts across the screen.
#pragma once

#include "effects/lens_flares/LensFlare.h"
#include "kernel/color/Color.h"
#include "maths/ControlPoint.h"

class qCAdvancedLensRenderQuadParam
{
    Q_META_CLASS(qCAdvancedLensRenderQuadParam, 0x0000D3D7u)

public:
    static constexpr u32 kStreamVersion = 6;

    qCAdvancedLensRenderQuadParam();
    // Member-wise; the references keep their loaded resources.
    qCAdvancedLensRenderQuadParam(const qCAdvancedLensRenderQuadParam&) = default;
    qCAdvancedLensRenderQuadParam& operator=(const qCAdvancedLensRenderQuadParam&) = default;
    virtual ~qCAdvancedLensRenderQuadParam() = default;

    // Own stream version (written 6), then the members; the references are loaded at the end.
    bool Serialize(qISerializer& s);
    // At most one quad for source.
    void EmitQuad(qSTriangleMesh& mesh, const qCMatrix4& viewProj, const qCCamera& camera, f32 viewportAspect,
                  const qSLensFlareSource& source) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCMaterialRef m_oMaterial;
    qCTextureRef m_oTexture;
    f32 m_fEmissionAngleMax;
    qCControlPointCurve m_oEmissionAngleIntensity;
    f32 m_fIncidenceAngleMax;
    qCControlPointCurve m_oIncidenceAngleIntensity;
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec2 m_v2TextureClamp{1.0f, 1.0f};
    f32 m_fScreenHalfHeight = 0.2f;
    f32 m_fWidthHeightRatio = 1.0f;
    f32 m_fImageRotation = 0.0f;
    f32 m_fRotationOffset = 0.0f;
    f32 m_fDispersal = 1.0f;
};

class qCAdvancedLensFlareSettings : public qILensFlareRsSettings
{
    Q_META_CLASS(qCAdvancedLensFlareSettings, 0x04BEBF2Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override { return m_oParam.Serialize(s); }
    // The texture's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    qCMaterial* GetLoadedMaterial() const override { return m_oParam.m_oMaterial.Get(); }
    qCTexture* GetLoadedTexture() const override { return m_oParam.m_oTexture.Get(); }

    static void _RegisterMembers(qIMetaClass* meta);

    qCAdvancedLensRenderQuadParam m_oParam;
};

class qCAdvancedLensFlareRuntime : public qILensFlareRsRuntime
{
    Q_META_CLASS(qCAdvancedLensFlareRuntime, 0x04BEBF2Du)

public:
    // The block's quad for the source; with the depth check a hidden source takes it back out.
    void FillMesh(qSTriangleMesh& mesh, const qCMatrix4& viewProj, qCCamera* camera, f32 aspectRatio,
                  const qCRenderTargetPtr& depthTarget, bool depthCheck) override;
};
