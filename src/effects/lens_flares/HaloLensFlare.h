// The halo: the flare sprite on the light itself, a textured, tinted quad centred on the projected
// source whose world radius becomes a screen size, grown or shrunk by the source's intensity and by
// how directly it faces the view.
#pragma once

#include "effects/lens_flares/LensFlare.h"
#include "kernel/color/Color.h"
#include "maths/ControlPoint.h"

class qCHaloLensFlareSettings : public qILensFlareRsSettings
{
    Q_META_CLASS(qCHaloLensFlareSettings, 0x07E5EA6Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCHaloLensFlareSettings();

    // Size, material and texture, colour, aspect ratio, world offset, rotation, the intensity
    // curve (a float ramp up to 1.3), the texture clamp (from 1.2), the angle curve; then the
    // references are loaded.
    bool Serialize(qISerializer& s) override;
    // The texture's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    qCMaterial* GetLoadedMaterial() const override { return m_oMaterial.Get(); }
    qCTexture* GetLoadedTexture() const override { return m_oTexture.Get(); }

    // Intensity curve at clamp(intensity) x size x angle curve at clamp(facing).
    f32 ComputeRadius(f32 intensity, f32 facing) const;

    void SetColor(const qCColor& colour) { m_oColor = colour; }
    void SetSize(f32 size) { m_fSize = size; }
    f32 GetRotation() const { return m_fRotation; }
    f32 GetAspectRatio() const { return m_fAspectRatio; }
    const qCVec3& GetWorldOffset() const { return m_v3WorldOffset; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCMaterialRef m_oMaterial;
    qCTextureRef m_oTexture;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fSize = 1.0f;
    f32 m_fRotation = 0.0f;
    f32 m_fAspectRatio = 1.0f;
    qCVec2 m_v2TextureClamp{1.0f, 1.0f};
    qCVec3 m_v3WorldOffset{0.0f, 0.0f, 0.0f};
    qCControlPointCurve m_oIntensityToRadius;
    qCControlPointCurve m_oAngleToRadius;
};

class qCHaloLensFlareRuntime : public qILensFlareRsRuntime
{
    Q_META_CLASS(qCHaloLensFlareRuntime, 0x07E5EAC4u)

public:
    // One quad at the projected source, unless the source is invisible, behind the far plane,
    // wholly off screen or (with the depth check) hidden.
    void FillMesh(qSTriangleMesh& mesh, const qCMatrix4& viewProj, qCCamera* camera, f32 aspectRatio,
                  const qCRenderTargetPtr& depthTarget, bool depthCheck) override;
};

// The default material of new flare entries.
void SetDefaultLensFlareMaterial(qCMaterialRef& ref);
// Reads a curve, or (old data) a float ramp turned into one.
bool SerializeLensFlareCurve(qISerializer& s, qCControlPointCurve& curve, bool asRamp);
// The default curves of flare entries: 1 over [0, 1].
void ResetLensFlareCurve(qCControlPointCurve& curve);
// Loads the non-empty references: the material with flags 5, the texture with flags 1.
void LoadLensFlareResources(qCMaterialRef& material, qCTextureRef& texture);
// The text after the reference's last backslash.
void GetLensFlareTextureLabel(const qCResourceRef& texture, qCTString<qChar>& out);
