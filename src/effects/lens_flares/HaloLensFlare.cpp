/*
 * Draws the halo quad over a light and holds the helpers for material, curves, loading and label
 * that the advanced flare also uses. FillMesh takes the source from the pool, turns its intensity
 * and direction into a world radius through ComputeRadius, and measures that radius on screen by
 * projecting two points. A test that fails leaves the mesh untouched, since the quad is added as
 * the last step.
 */
#include "effects/lens_flares/HaloLensFlare.h"

#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Ramp.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCHaloLensFlareSettings, qILensFlareRsSettings, MetaClassOption_NoCopy,
                      &qCHaloLensFlareSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCHaloLensFlareRuntime, qILensFlareRsRuntime, MetaClassOption_None, nullptr)

void SetDefaultLensFlareMaterial(qCMaterialRef& ref)
{
    ref.Set("samples"_qs, "Lens1.mat.ot"_qs);
}

void ResetLensFlareCurve(qCControlPointCurve& curve)
{
    curve.m_fSampleStep = qCControlPointCurve::kDefaultSampleStep;
    curve.ResetToOne();
}

bool SerializeLensFlareCurve(qISerializer& s, qCControlPointCurve& curve, bool asRamp)
{
    if (!asRamp)
        return curve.Serialize(s);
    // The two flare settings ask for a ramp only when not saving. It is read whole before the
    // curve is replaced, so a failed read leaves the curve as it was.
    qCFloatRamp ramp;
    if (!ramp.Serialize(s))
        return false;
    curve.SetFromFloatRamp(ramp);
    return true;
}

void LoadLensFlareResources(qCMaterialRef& material, qCTextureRef& texture)
{
    const u32 materialFlags = 5;
    const u32 textureFlags = 1;
    // An entry may leave either reference empty; Resolve is then not called for it.
    if (!material.IsEmpty())
        material.Resolve(&materialFlags);
    if (!texture.IsEmpty())
        texture.Resolve(&textureFlags);
}

void GetLensFlareTextureLabel(const qCResourceRef& texture, qCTString<qChar>& out)
{
    qCTStringRef<> name;
    texture.GetFileName(name);
    out.Assign(name);
}

qCHaloLensFlareSettings::qCHaloLensFlareSettings()
{
    SetDefaultLensFlareMaterial(m_oMaterial);
    ResetLensFlareCurve(m_oIntensityToRadius);
    ResetLensFlareCurve(m_oAngleToRadius);
}

void qCHaloLensFlareSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCHaloLensFlareSettings;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Halo lens flare"_qs);
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fSize>(meta, 0x07E5EF2Bu, "m_fSize"_qs), qUnits::Meters,
                           new qCTMinMetaConstraint<f32>(0.0f));
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_fAspectRatio>(meta, 0x07E5EF2Cu, "m_fAspectRatio"_qs, "Width/height ratio"_qs),
        qUnits::RatioUnit);
    RegisterMetaAttribute<C, &C::m_oColor>(meta, 0x07E5EF2Du, "m_oColor"_qs);
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_v3WorldOffset>(meta, 0x07E5EF2Eu, "m_v3WorldOffset"_qs),
                           qUnits::Meters);
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fRotation>(meta, 0x07E5EF2Fu, "m_fRotation"_qs), qUnits::Radians);
    RegisterMetaAttribute<C, &C::m_oIntensityToRadius>(meta, 0x07E9A07Au, "m_oIntensityToRadius"_qs);
    RegisterMetaAttribute<C, &C::m_oAngleToRadius>(meta, 0x0BC285DDu, "m_oAngleToRadius"_qs);
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_v2TextureClamp>(meta, 0x08E2B1EDu, "m_v2TextureClamp"_qs, "Texture clamp"_qs),
        qUnits::RatioUnit);
}

bool qCHaloLensFlareSettings::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // Only a read depends on this number: both version tests below let saving take the newest
    // layout.
    const u32 version = GetEffectClassMinor(s, GetStaticMetaClass());
    const bool ramps = !saving && version <= 3;
    if (!s.SerializeFloat(m_fSize, "m_fSize") || !m_oMaterial.Serialize(s) || !m_oTexture.Serialize(s) ||
        !s.SerializeFloat(m_oColor.m_fR, "r") || !s.SerializeFloat(m_oColor.m_fG, "g") ||
        !s.SerializeFloat(m_oColor.m_fB, "b") || !s.SerializeFloat(m_oColor.m_fA, "a") ||
        !s.SerializeFloat(m_fAspectRatio, "m_fAspectRatio") || !s.SerializeFloat(m_v3WorldOffset.m_fX, "x") ||
        !s.SerializeFloat(m_v3WorldOffset.m_fY, "y") || !s.SerializeFloat(m_v3WorldOffset.m_fZ, "z") ||
        !s.SerializeFloat(m_fRotation, "m_fRotation") || !SerializeLensFlareCurve(s, m_oIntensityToRadius, ramps))
        return false;
    // Minor versions below 2 have no texture clamp, so the member keeps the value it had, (1, 1)
    // in a new object. The angle curve follows in every version.
    if ((saving || version >= 2) &&
        (!s.SerializeFloat(m_v2TextureClamp.m_fX, "x") || !s.SerializeFloat(m_v2TextureClamp.m_fY, "y")))
        return false;
    if (!SerializeLensFlareCurve(s, m_oAngleToRadius, ramps))
        return false;
    // The references are resolved only once every field has gone through; saving leaves them as
    // they are.
    if (!saving)
        LoadLensFlareResources(m_oMaterial, m_oTexture);
    return true;
}

void qCHaloLensFlareSettings::GetClassLabel(qCTString<qChar>& out) const
{
    GetLensFlareTextureLabel(m_oTexture, out);
}

qIMetaClass* qCHaloLensFlareSettings::GetRuntimeMetaClass() const
{
    return qCHaloLensFlareRuntime::GetStaticMetaClass();
}

f32 qCHaloLensFlareSettings::ComputeRadius(f32 intensity, f32 facing) const
{
    // Clamping keeps both lookups in [0, 1], so an intensity of 3 gives the same radius as 1,
    // while the alpha in FillMesh keeps growing. With the default curves the result is m_fSize.
    return m_oIntensityToRadius.GetPointAt(std::clamp(intensity, 0.0f, 1.0f)).m_fY * m_fSize *
           m_oAngleToRadius.GetPointAt(std::clamp(facing, 0.0f, 1.0f)).m_fY;
}

void qCHaloLensFlareRuntime::FillMesh(qSTriangleMesh& mesh, const qCMatrix4& viewProj, qCCamera* camera,
                                      f32 aspectRatio, const qCRenderTargetPtr& depthTarget, bool depthCheck)
{
    const auto* settings = static_cast<const qCHaloLensFlareSettings*>(GetSettings());
    if (!settings || !camera)
        return;
    // ComputeSource also updates the pool's occlusion query, so that happens even for an entry
    // that has no material and draws nothing.
    const qSLensFlareSource source = ComputeSource(viewProj, *camera);
    if (!settings->GetLoadedMaterial())
        return;
    const qCColor& c = settings->m_oColor;
    const f32 alpha = c.m_fA * source.m_fIntensity;
    // Also drops a source of zero intensity, since the intensity is a factor of alpha.
    if (alpha == 0.0f || c.m_fR + c.m_fG + c.m_fB == 0.0f)
        return;
    const qCVec3 back = LensFlareBackVector(*camera);
    const f32 facing = -source.m_v3Direction.Dot(back);
    const f32 radius = settings->ComputeRadius(source.m_fIntensity, facing);
    if (!(radius > 0.0f))
        return;
    const qCVec3 p = source.m_v3Position + settings->m_v3WorldOffset;
    const qCVec3 centre = ProjectLensFlarePoint(viewProj, p);
    if (centre.m_fZ > 1.0f)
        return;
    // A second point, one radius along the camera's right axis, is projected too, and its distance
    // from the centre is the half width on screen. Under perspective the halo therefore shrinks as
    // the source moves away.
    const qCVec3 edge = ProjectLensFlarePoint(viewProj, p + camera->GetRightAxis() * radius);
    const qCVec3 d = edge - centre;
    const f32 u = std::sqrt(d.Dot(d));
    const f32 halfWidth = u;
    // Clip space spans -1 to 1 both ways whatever the viewport's shape, so the height is scaled by
    // the aspect: u 0.1 with aspect 2 and m_fAspectRatio 1 gives 0.1 by 0.2, a square on screen.
    const f32 halfHeight = u * aspectRatio * settings->m_fAspectRatio;
    if (!LensQuadTouchesClip(centre.m_fX, centre.m_fY, halfWidth, halfHeight))
        return;
    // The depth test uses the offset point p, where the halo is drawn, and comes last, so a halo
    // off screen never asks for it.
    if (depthCheck && LensFlareDepthTest() && depthTarget && qCLensRenderLayer::IsOccluded(p, *camera, depthTarget))
        return;
    EmitLensQuad(mesh, centre.m_fX, centre.m_fY, halfWidth, halfHeight, settings->m_fRotation,
                 settings->m_v2TextureClamp, qCVec4(c.m_fR, c.m_fG, c.m_fB, alpha));
}
