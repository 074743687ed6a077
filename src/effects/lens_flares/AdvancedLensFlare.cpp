/*
 * Turns one light source into at most one ghost quad, and stores and describes the parameters for
 * it. FillMesh asks the pool for the source and EmitQuad does the geometry: two angles give a size
 * through their curves, the projected position is turned and scaled about the screen centre, and a
 * quad that still touches the screen goes into the mesh. The occlusion test comes last and takes
 * the quad back out.
 */
#include "effects/lens_flares/AdvancedLensFlare.h"

#include "effects/lens_flares/HaloLensFlare.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Q_META_CLASS_REGISTER(qCAdvancedLensRenderQuadParam, qCNullClass, MetaClassOption_None,
                      &qCAdvancedLensRenderQuadParam::_RegisterMembers)
Q_META_CLASS_REGISTER(qCAdvancedLensFlareSettings, qILensFlareRsSettings, MetaClassOption_NoCopy,
                      &qCAdvancedLensFlareSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCAdvancedLensFlareRuntime, qILensFlareRsRuntime, MetaClassOption_None, nullptr)

qCAdvancedLensRenderQuadParam::qCAdvancedLensRenderQuadParam()
    : m_fEmissionAngleMax(std::numbers::pi_v<f32>), m_fIncidenceAngleMax(std::numbers::pi_v<f32>)
{
    // Both curves start at a constant 1, so with the default maximum angles of pi the angles
    // neither reject a source nor change the ghost's size.
    SetDefaultLensFlareMaterial(m_oMaterial);
    ResetLensFlareCurve(m_oEmissionAngleIntensity);
    ResetLensFlareCurve(m_oIncidenceAngleIntensity);
}

void qCAdvancedLensRenderQuadParam::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAdvancedLensRenderQuadParam;
    meta->SetLabel("Advanced lens quad"_qs);
    const f32 pi = std::numbers::pi_v<f32>;
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_fImageRotation>(meta, 0x0E41D027u, "m_fImageRotation"_qs, "Image rotation"_qs),
        qUnits::Radians);
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_fRotationOffset>(meta, 0x0E41D028u, "m_fRotationOffset"_qs, "Rotation offset"_qs),
        qUnits::Radians);
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_fDispersal>(meta, 0x0E41D029u, "m_fDispersal"_qs, "Dispersal"_qs),
        qUnits::RatioUnit);
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fScreenHalfHeight>(meta, 0x0E41D02Au, "m_fScreenHalfHeight"_qs,
                                                                            "Screen height"_qs),
                           qUnits::RatioUnit, new qCTClampMetaConstraint<f32>(0.0f, 100.0f));
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fWidthHeightRatio>(meta, 0x0E41D02Bu, "m_fWidthHeightRatio"_qs,
                                                                            "Width/height ratio"_qs),
                           qUnits::RatioUnit, new qCTClampMetaConstraint<f32>(0.0f, 100.0f));
    // The lower limit of 0.01 keeps an edited maximum away from zero, since EmitQuad divides the
    // angle by it.
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fEmissionAngleMax>(meta, 0x0E41D02Cu, "m_fEmissionAngleMax"_qs,
                                                                            "Emission max"_qs),
                           qUnits::Radians, new qCTClampMetaConstraint<f32>(0.01f, pi));
    RegisterMetaAttribute<C, &C::m_oEmissionAngleIntensity>(meta, 0x0E41D02Du, "m_oEmissionAngleIntensity"_qs,
                                                            "Emission ramp"_qs);
    DescribeLensFlareField(RegisterMetaAttribute<C, &C::m_fIncidenceAngleMax>(meta, 0x0E41D02Eu, "m_fIncidenceAngleMax"_qs,
                                                                             "Incidence max"_qs),
                           qUnits::Radians, new qCTClampMetaConstraint<f32>(0.01f, pi));
    RegisterMetaAttribute<C, &C::m_oIncidenceAngleIntensity>(meta, 0x0E41D02Fu, "m_oIncidenceAngleIntensity"_qs,
                                                             "Incidence ramp"_qs);
    RegisterMetaAttribute<C, &C::m_cColor>(meta, 0x0E41D030u, "m_cColor"_qs, "Color"_qs);
    DescribeLensFlareField(
        RegisterMetaAttribute<C, &C::m_v2TextureClamp>(meta, 0x0E41D031u, "m_v2TextureClamp"_qs, "Texture clamp"_qs),
        qUnits::RatioUnit);
}

bool qCAdvancedLensRenderQuadParam::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // When saving, v stays 6 and the tests below take the newest layout; when reading, the
    // stream's own number replaces it. The order of the calls is the stream layout, so a new
    // member needs a higher version and a test of its own.
    u32 v = kStreamVersion;
    if (!s.SerializeUInt(v, "version"))
        return false;
    // Streams up to version 5 hold the two angle curves as float ramps, the only difference
    // between versions 5 and 6.
    const bool ramps = !saving && v <= 5;
    if (!m_oMaterial.Serialize(s) || (v >= 1 && !m_oTexture.Serialize(s)) ||
        !s.SerializeFloat(m_fEmissionAngleMax, "m_fEmissionAngleMax") ||
        !SerializeLensFlareCurve(s, m_oEmissionAngleIntensity, ramps) ||
        !s.SerializeFloat(m_fIncidenceAngleMax, "m_fIncidenceAngleMax") ||
        !SerializeLensFlareCurve(s, m_oIncidenceAngleIntensity, ramps) ||
        !s.SerializeFloat(m_cColor.m_fR, "r") || !s.SerializeFloat(m_cColor.m_fG, "g") ||
        !s.SerializeFloat(m_cColor.m_fB, "b") || !s.SerializeFloat(m_cColor.m_fA, "a"))
        return false;
    if (v >= 2)
    {
        if (!s.SerializeFloat(m_fScreenHalfHeight, "m_fScreenHalfHeight") ||
            !s.SerializeFloat(m_fWidthHeightRatio, "m_fWidthHeightRatio"))
            return false;
    }
    else
    {
        // Versions 0 and 1 hold a width and a height instead: w 0.3 and h 0.2 become half height
        // 0.2 and ratio 1.5.
        f32 w = 0.0f, h = 0.0f;
        if (!s.SerializeFloat(w, "w") || !s.SerializeFloat(h, "h"))
            return false;
        m_fScreenHalfHeight = h;
        // A zero height would make the ratio infinite: such a ghost keeps its width as ratio 0.
        m_fWidthHeightRatio = h != 0.0f ? w / h : 0.0f;
    }
    if (!s.SerializeFloat(m_fImageRotation, "m_fImageRotation") || !s.SerializeFloat(m_fDispersal, "m_fDispersal"))
        return false;
    if (v >= 3)
    {
        // Streams from version 3 on hold a flag here that nothing uses; it still has to be read
        // and written to keep the fields after it in place.
        bool unused = true;
        if (!s.SerializeBool(unused, "unused"))
            return false;
    }
    if (v >= 4 && (!s.SerializeFloat(m_v2TextureClamp.m_fX, "x") || !s.SerializeFloat(m_v2TextureClamp.m_fY, "y")))
        return false;
    if (v >= 5 && !s.SerializeFloat(m_fRotationOffset, "m_fRotationOffset"))
        return false;
    LoadLensFlareResources(m_oMaterial, m_oTexture);
    return true;
}

void qCAdvancedLensRenderQuadParam::EmitQuad(qSTriangleMesh& mesh, const qCMatrix4& viewProj, const qCCamera& camera,
                                             f32 viewportAspect, const qSLensFlareSource& source) const
{
    const qCVec3 back = LensFlareBackVector(camera);
    const f32 alpha = m_cColor.m_fA * source.m_fIntensity;
    if (alpha == 0.0f || m_cColor.m_fR + m_cColor.m_fG + m_cColor.m_fB == 0.0f)
        return;
    const qCVec3 d = camera.m_v3Target - source.m_v3Position;
    const f32 sq = d.Dot(d);
    // A source nearly on the camera's target gives no usable direction; the negated test also
    // rejects a NaN.
    if (!(sq > 3e-6f))
        return;
    const qCVec3 n = d * (1.0f / std::sqrt(sq));
    // The clamp keeps rounding from pushing the cosine past 1, where acos would give NaN.
    const f32 emission = std::acos(std::clamp(n.Dot(source.m_v3Direction), -1.0f, 1.0f));
    if (emission > m_fEmissionAngleMax)
        return;
    // The curve is read over [0, 1]: an emission of 0.5 with a maximum of 2 reads it at 0.25. The
    // test above keeps the quotient from passing 1.
    const f32 e = m_oEmissionAngleIntensity.GetPointAt(emission / m_fEmissionAngleMax).m_fY;
    const f32 incidence = std::acos(std::clamp(-n.Dot(back), -1.0f, 1.0f));
    if (incidence > m_fIncidenceAngleMax)
        return;
    const f32 i = m_oIncidenceAngleIntensity.GetPointAt(incidence / m_fIncidenceAngleMax).m_fY;
    // Intensity counts twice, in the size here and in alpha. Intensity 0.5, e 1 and i 0.5 give
    // size 0.25, which turns the default half height of 0.2 into 0.05.
    const f32 size = source.m_fIntensity * e * i;
    const qCVec3 p = ProjectLensFlarePoint(viewProj, source.m_v3Position);
    if (p.m_fZ > 1.0f)
        return;
    f32 x = p.m_fX, y = p.m_fY;
    if (m_fRotationOffset != 0.0f)
    {
        // The offset turns the ghost's position about the screen centre; the image itself is
        // turned only by m_fImageRotation. The new x waits in rx because y still needs the old
        // one.
        const f32 c = std::cos(m_fRotationOffset), s = std::sin(m_fRotationOffset);
        const f32 rx = x * c - y * s;
        y = x * s + y * c;
        x = rx;
    }
    // Dispersal slides the ghost along the line through the screen centre: 1 leaves it in place, 0
    // puts it in the centre, and -0.5 moves (0.6, 0.4) to (-0.3, -0.2).
    x *= m_fDispersal;
    y *= m_fDispersal;
    const f32 halfHeight = size * m_fScreenHalfHeight;
    // Dividing by the viewport's aspect undoes the stretch of clip space: half height 0.05 with
    // ratio 1 and aspect 2 gives half width 0.025, a square on screen.
    const f32 halfWidth = halfHeight * m_fWidthHeightRatio / viewportAspect;
    if (!LensQuadTouchesClip(x, y, halfWidth, halfHeight))
        return;
    EmitLensQuad(mesh, x, y, halfWidth, halfHeight, m_fImageRotation, m_v2TextureClamp,
                 qCVec4(m_cColor.m_fR, m_cColor.m_fG, m_cColor.m_fB, alpha));
}

void qCAdvancedLensFlareSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCAdvancedLensFlareSettings;
    // This class version does not choose the stream layout; the parameter's own version number
    // does.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Advanced lens flare"_qs);
    RegisterMetaAttribute<C, &C::m_oParam>(meta, 0x00001A62u, "m_oParam"_qs, "Lens quad parameters"_qs);
}

void qCAdvancedLensFlareSettings::GetClassLabel(qCTString<qChar>& out) const
{
    GetLensFlareTextureLabel(m_oParam.m_oTexture, out);
}

qIMetaClass* qCAdvancedLensFlareSettings::GetRuntimeMetaClass() const
{
    return qCAdvancedLensFlareRuntime::GetStaticMetaClass();
}

void qCAdvancedLensFlareRuntime::FillMesh(qSTriangleMesh& mesh, const qCMatrix4& viewProj, qCCamera* camera,
                                          f32 aspectRatio, const qCRenderTargetPtr& depthTarget, bool depthCheck)
{
    const auto* settings = static_cast<const qCAdvancedLensFlareSettings*>(GetSettings());
    if (!settings || !camera)
        return;
    const qSLensFlareSource source = ComputeSource(viewProj, *camera);
    if (!(source.m_fIntensity > 0.0f))
        return;
    // The counts from before EmitQuad serve to undo it, so nothing else may be added to the mesh
    // in between.
    const u32 vertices = mesh.GetNbVertices();
    const u32 triangles = mesh.GetNbTriangles();
    settings->m_oParam.EmitQuad(mesh, viewProj, *camera, aspectRatio, source);
    // The mesh grows only if EmitQuad kept the ghost, so a rejected one needs no depth test. The
    // point tested is the source, not the ghost's place on screen.
    if (depthCheck && LensFlareDepthTest() && mesh.GetNbVertices() > vertices && depthTarget &&
        qCLensRenderLayer::IsOccluded(source.m_v3Position, *camera, depthTarget))
    {
        mesh.m_vVertices.Resize(vertices);
        mesh.m_vTriangles.Resize(triangles);
    }
}
