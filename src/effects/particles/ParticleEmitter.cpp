/*
 * Creates particles and gives them their first state. Emit and EmitBurst work out how many are due
 * and go through Append to EmitParticle, which leads to EmitShapedParticle: it samples a position
 * and velocity, takes a tank slot and has InitNewParticle draw the rest. The older point, sphere,
 * box and cylinder emitters describe themselves as general shape settings in a per-thread scratch
 * object and then share that path. Draws advance a random state, so their order decides what a
 * given seed produces. The settings also serialize by minor version, report bounds and draw
 * themselves in the editor.
 */
#include "effects/particles/ParticleEmitter.h"

#include "app/EngineSettings.h"
#include "effects/PartHolder3dObject.h"
#include "effects/framework/VisualEffect.h"
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "render/scenegraph/SceneGraph.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Starts from a constant, so the same sequence of draws gives the same numbers in each run.
// GetSharedEmitterRandomState hands it out by reference.
u32 gEmitterRandomState = 1;

void FillEmitterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Emitter"_qs);
    metaClass->SetVersion(qC3dParticleEmitterSettings::kVersionMajor, qC3dParticleEmitterSettings::kVersionMinor);
}

// Reads or writes the values in order and stops at the first failure; the values before it have
// then already been transferred.
bool SerializeFloats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}

// The scale the matrix applies along one of its axes: a row of (0, 2, 0) gives 2. InitNewParticle
// uses it to size particles with the effect.
f32 RowLength(const qCMatrix4& m, u32 row)
{
    const qCVec3 r = m.GetRow(row);
    return std::sqrt(r.Dot(r));
}

// Components u(mean - bias, mean + bias), drawn z first.
qCVec3 DrawMeanBias(qI3dParticleEmitter& emitter, const qCVec3& mean, const qCVec3& bias)
{
    qCVec3 v;
    // Separate statements keep the order z, y, x. As constructor arguments the draws would run in
    // an order that C++ leaves open, and the same seed could give different particles.
    v.m_fZ = emitter.Draw(mean.m_fZ - bias.m_fZ, mean.m_fZ + bias.m_fZ);
    v.m_fY = emitter.Draw(mean.m_fY - bias.m_fY, mean.m_fY + bias.m_fY);
    v.m_fX = emitter.Draw(mean.m_fX - bias.m_fX, mean.m_fX + bias.m_fX);
    return v;
}

constexpr f32 kPi = 3.14159265f;

// The direction of shapes without a radius: z, y, x each in [-1, 1] from the process-wide
// generator of the general emitter (never the emitter's own state), normalised.
u32 gFallbackState = 1;

// The fallback of the general emitter uses the process-wide state; older shape emitters their own.
qCVec3 FallbackDirection(u32* own = nullptr)
{
    // Whichever state is chosen is advanced by three draws, through the reference.
    u32& state = own ? *own : gFallbackState;
    qCVec3 d;
    d.m_fZ = -1.0f + RandomUnit(state) * 2.0f;
    d.m_fY = -1.0f + RandomUnit(state) * 2.0f;
    d.m_fX = -1.0f + RandomUnit(state) * 2.0f;
    // The length is zero only if the three draws land exactly in the middle; the zero vector is
    // then returned instead of being divided by zero.
    const f32 length = std::sqrt(d.Dot(d));
    return length > 0.0f ? d * (1.0f / length) : d;
}

bool IsZero(const qCVec3& v)
{
    return v.m_fX == 0.0f && v.m_fY == 0.0f && v.m_fZ == 0.0f;
}

// S.x along the horizontal part of d, S.y around the vertical axis, S.z up by d.y.
qCVec3 MapNTY(const qCVec3& s, const qCVec3& d)
{
    if (IsZero(s))
        return s;
    // Here d is an outward direction and s holds the outward, tangential and vertical speeds. With
    // d = (1, 0.5, 0) and s = (3, 2, 4) the result is (3, 2, -2): outward along x, half the
    // vertical speed, and the tangential part along z.
    return qCVec3(s.m_fX * d.m_fX + s.m_fY * d.m_fZ, s.m_fZ * d.m_fY, s.m_fX * d.m_fZ - s.m_fY * d.m_fX);
}

// S.x along d in all three axes.
qCVec3 MapNXZY(const qCVec3& s, const qCVec3& d)
{
    if (IsZero(s))
        return s;
    // Differs from MapNTY in the vertical part, where the outward speed counts too. Straight up, d
    // = (0, 1, 0) with s = (3, 0, 1) gives (0, 4, 0).
    return qCVec3(s.m_fX * d.m_fX + s.m_fY * d.m_fZ, (s.m_fX + s.m_fZ) * d.m_fY, s.m_fX * d.m_fZ - s.m_fY * d.m_fX);
}

// Gives a point p of an upright cylinder centred on the origin and the direction d that MapNTY
// turns into a velocity. On the surface d's horizontal part has length 1; inside, it is the
// point's share of the radius, so a particle born halfway out gets half the outward speed.
void SampleCylinder(qI3dParticleEmitter& e, f32 radius, f32 height, bool onSurface, qCVec3& p, qCVec3& d,
                    u32* fallback)
{
    // Written as a negation so that a NaN radius also lands here. The emitter's own state is not
    // advanced in this case.
    if (!(radius > 0.0f))
    {
        p = qCVec3(0.0f, 0.0f, 0.0f);
        d = FallbackDirection(fallback);
        return;
    }
    f32 x = 0.0f, z = 0.0f;
    do
    {
        // Inside the cylinder, pairs outside the unit circle are thrown away and drawn again,
        // which spreads points evenly over the disc. The number of draws therefore varies from
        // particle to particle.
        z = 2.0f * e.Draw() - 1.0f;
        x = 2.0f * e.Draw() - 1.0f;
        if (onSurface)
        {
            const f32 squared = x * x + z * z;
            // A pair this close to the axis has no usable direction, so the point goes on the axis
            // and has no outward part.
            if (squared > 3e-6f)
            {
                const f32 length = std::sqrt(squared);
                x /= length;
                z /= length;
            }
            else
                x = z = 0.0f;
            // The surface case takes the first pair whatever its length, since it has just been
            // moved onto the circle.
            break;
        }
    } while (std::sqrt(x * x + z * z) > 1.0f);
    // Ranges over [-0.5, 0.5). It places the point within the height, so a height of 4 reaches
    // from -2 to 2, and as d.y it also makes the vertical speed grow away from the middle.
    const f32 y = e.Draw() - 0.5f;
    d = qCVec3(x, y, z);
    p = qCVec3(x * radius, height * y, z * radius);
}

// Draws an azimuth and an elevation and builds a unit direction d from them, with the point p
// along it. The outward direction and the position therefore agree, and MapNXZY can use d
// directly.
void SampleSphere(qI3dParticleEmitter& e, f32 radius, bool onSurface, bool hemisphere, qCVec3& p, qCVec3& d,
                  u32* fallback)
{
    if (!(radius > 0.0f))
    {
        p = qCVec3(0.0f, 0.0f, 0.0f);
        d = FallbackDirection(fallback);
        return;
    }
    const f32 azimuth = e.Draw() * 2.0f * kPi - kPi;
    const f32 v = 2.0f * e.Draw() - 1.0f;
    // Squaring v crowds the points toward the equator: v = 0.5 gives a quarter of pi, or 45
    // degrees. Values past half of pi lean over to the opposite azimuth, where the sine is still
    // not negative.
    f32 elevation = v * v * kPi;
    // For a full sphere the sign lost by squaring is put back, so v = -0.5 gives -45 degrees. A
    // hemisphere keeps the positive elevation and stays in the upper half.
    if (!hemisphere && v < 0.0f)
        elevation = -elevation;
    // One more draw, taken only inside the sphere. Scaling the radius evenly makes points denser
    // toward the centre.
    if (!onSurface)
        radius *= e.Draw();
    d = qCVec3(std::sin(azimuth) * std::cos(elevation), std::sin(elevation), std::cos(azimuth) * std::cos(elevation));
    p = d * radius;
}
} // namespace

Q_META_CLASS_REGISTER(qI3dParticleEmitterSetting, qIRsSettings, MetaClassOption_Abstract,
                      &qI3dParticleEmitterSetting::_RegisterMembers)

void qI3dParticleEmitterSetting::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    SetPendingMemberGroup("Emitter settings"_qs);
}
Q_META_CLASS_REGISTER(qI3dParticleEmitter, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC3dParticleEmitterSettings, qI3dParticleEmitterSetting, MetaClassOption_NoCopy,
                      &FillEmitterSettings)
Q_META_CLASS_REGISTER(qC3dParticleEmitter, qI3dParticleEmitter, MetaClassOption_None, nullptr)

u32& GetSharedEmitterRandomState()
{
    // Returned by reference, so a draw through it advances the state for all who share it.
    return gEmitterRandomState;
}

// ---- settings ---------------------------------------------------------------------------------

qI3dParticleEmitterSetting::qI3dParticleEmitterSetting()
{
    // The defaults are copied when the object is built; changing them later affects newly built
    // settings only.
    const ParticleEmitterDefaults& d = GetParticleEmitterDefaults();
    m_v2LifeTime = qCVec2(d.m_afLifeTime[0], d.m_afLifeTime[1]);
    m_bInfiniteLifeTime = d.m_bInfiniteLifeTime;
    m_fEmissionRate = d.m_fEmissionRate;
    m_uEmissionBurst = u32(d.m_iEmissionBurst);
    m_uEmissionBurstBias = u32(d.m_iEmissionBurstBias);
}

// The order of the fields is the data format, and a field is present only in the minor versions
// its test names. Superseded fields are still transferred where a layout has them, because
// skipping one would shift the rest. When reading, they are converted into the present members.
bool qI3dParticleEmitterSetting::Serialize(qISerializer& s)
{
    // Writing follows the layout of the version the meta class carries (older corpora are written
    // that way); fields of older layouts are written from the present members.
    const bool saving = s.IsSaving();
    // Asked for this base class, not the derived one: the derived settings have a minor version of
    // their own for the fields that follow.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    const auto from = [&](u32 n) { return minor >= n; };
    if (!s.SerializeFloat(m_fEmissionRate, nullptr) || !s.SerializeBool(m_bCountsForPreWarm, nullptr))
        return false;
    if (from(1) && !s.SerializeUInt(m_uEmissionBurst, nullptr))
        return false;
    if (from(2) && !m_v2LifeTime.Serialize(s))
        return false;
    // Present in minor 3 alone. The values are not kept, and zeros go out when that layout is
    // written.
    f32 dropped[3] = {};
    if (minor == 3 && !SerializeFloats(s, dropped, 3))
        return false;
    // F1 to F3 of the oldest spin data: rotation range, mean and half spread of the angular speed.
    f32 old[3] = {m_oRotation.m_fSingleMax, 0.5f * (m_v2AngularSpeed.m_fX + m_v2AngularSpeed.m_fY),
                  0.5f * (m_v2AngularSpeed.m_fY - m_v2AngularSpeed.m_fX)};
    // When reading, the members must not leak into the result. Layouts before minor 5 don't have
    // these three values, and the zeros then give no spin and no start rotation at the end of the
    // method.
    if (!saving)
        old[0] = old[1] = old[2] = 0.0f;
    if (minor >= 5 && minor <= 7 && !SerializeFloats(s, old, 3))
        return false;
    if (from(6))
    {
        if (!s.SerializeUInt(m_uEmissionBurstBias, nullptr))
            return false;
        // Data up to minor 9 has its bias capped at 32766, so 40000 is read as 32766. Later data
        // keeps the number, and EmitBurst applies its own limit of 32767.
        if (!saving && minor <= 9 && m_uEmissionBurstBias > 32766)
            m_uEmissionBurstBias = 32766;
    }
    // Data before minor 7 doesn't hold the duration or the continuous flag; the flag is then
    // cleared and the duration keeps its present value.
    if (from(7))
    {
        if (!s.SerializeFloat(m_fEmissionDuration, nullptr) || !s.SerializeBool(m_bContinuousEmission, nullptr))
            return false;
    }
    else if (!saving)
        m_bContinuousEmission = false;
    // Minors 8 to 10 hold one colour. It has to be read in all three to stay in step, but only
    // minor 10's is used, as both ends of the interval so that it doesn't vary.
    if (minor >= 8 && minor <= 10)
    {
        const qCColor& c = m_oColor.m_oInterval.m_cMin;
        f32 colour[4] = {c.m_fR, c.m_fG, c.m_fB, c.m_fA};
        if (!saving)
            colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
        if (!SerializeFloats(s, colour, 4))
            return false;
        if (!saving && minor == 10)
            m_oColor.m_oInterval.m_cMin = m_oColor.m_oInterval.m_cMax =
                qCColor(colour[0], colour[1], colour[2], colour[3]);
    }
    if (from(8) && (!m_v2Size.Serialize(s) || !m_v2AngularSpeed.Serialize(s)))
        return false;
    if (from(13))
    {
        if (!m_oRotation.Serialize(s))
            return false;
    }
    else if (minor >= 9)
    {
        f32 range[2] = {m_oRotation.m_fSingleMin, m_oRotation.m_fSingleMax};
        if (!SerializeFloats(s, range, 2))
            return false;
        if (!saving)
        {
            // Stored in the single value and in the interval's x alike, so both input methods in
            // InitNewParticle find the same range.
            m_oRotation.m_fSingleMin = m_oRotation.m_oInterval.m_v3Min.m_fX = range[0];
            m_oRotation.m_fSingleMax = m_oRotation.m_oInterval.m_v3Max.m_fX = range[1];
        }
    }
    if (from(12))
    {
        if (!m_oColor.Serialize(s))
            return false;
    }
    else if (minor == 11)
    {
        // Minor 11 holds the two ends of the colour interval as eight floats; from minor 12 the
        // colour serializes itself.
        const qCColor& lo = m_oColor.m_oInterval.m_cMin;
        const qCColor& hi = m_oColor.m_oInterval.m_cMax;
        f32 colours[8] = {lo.m_fR, lo.m_fG, lo.m_fB, lo.m_fA, hi.m_fR, hi.m_fG, hi.m_fB, hi.m_fA};
        if (!SerializeFloats(s, colours, 8))
            return false;
        if (!saving)
        {
            m_oColor.m_oInterval.m_cMin = qCColor(colours[0], colours[1], colours[2], colours[3]);
            m_oColor.m_oInterval.m_cMax = qCColor(colours[4], colours[5], colours[6], colours[7]);
        }
    }
    if (from(14) && !s.SerializeBool(m_bInfiniteLifeTime, nullptr))
        return false;
    // Turns the oldest spin data into the present ranges, the reverse of how it is prepared for
    // writing. A mean of 2 with a half spread of 0.5 becomes 1.5 to 2.5, and a rotation range of 3
    // becomes -3 to 3.
    if (!saving && minor <= 7)
    {
        m_v2AngularSpeed = qCVec2(old[1] - old[2], old[1] + old[2]);
        m_oRotation.m_fSingleMin = m_oRotation.m_oInterval.m_v3Min.m_fX = -old[0];
        m_oRotation.m_fSingleMax = m_oRotation.m_oInterval.m_v3Max.m_fX = old[0];
    }
    return true;
}

// Takes the larger end of the size range. If a particle can be turned, its square's corners reach
// out by half the diagonal instead of half the side, hence the square root of 2: a size of 2 then
// counts as about 2.83.
f32 qI3dParticleEmitterSetting::GetMaxParticleSize() const
{
    const f32 size = std::max(m_v2Size.m_fX, m_v2Size.m_fY);
    const bool still = m_v2AngularSpeed.m_fX == 0.0f && m_v2AngularSpeed.m_fY == 0.0f && m_oRotation.IsZero();
    return still ? size : size * 1.4142135f;
}

// Leaves both outputs as the caller set them; settings that have a shape override this.
void qI3dParticleEmitterSetting::GetBounds(const qCMatrix4&, qCMatrix4&, qCBox3&) const {}

qC3dParticleEmitterSettings::qC3dParticleEmitterSettings()
{
    const ParticleEmitterDefaults& d = GetParticleEmitterDefaults();
    m_eShapeType = d.m_uShapeType;
    m_v3SpeedMean = qCVec3(d.m_afSpeedMean[0], d.m_afSpeedMean[1], d.m_afSpeedMean[2]);
    m_v3SpeedBias = qCVec3(d.m_afSpeedBias[0], d.m_afSpeedBias[1], d.m_afSpeedBias[2]);
}

bool qC3dParticleEmitterSettings::Serialize(qISerializer& s)
{
    // The base class's fields come first and follow its own minor version; the version asked for
    // further down is this class's.
    if (!qI3dParticleEmitterSetting::Serialize(s) || !m_v3SpeedMean.Serialize(s) ||
        !m_v3SpeedBias.Serialize(s))
        return false;
    // Goes through a local, so a shape outside the known ones never reaches m_eShapeType and the
    // switches on it. Fields read before that point have already been replaced when this fails.
    u32 shape = m_eShapeType;
    if (!s.SerializeUInt(shape, nullptr))
        return false;
    if (shape >= EmitterShape_Count)
    {
        s.ReportError("qC3dParticleEmitterSettings: emitter shape %u is not one of 0 to 6", shape);
        return false;
    }
    m_eShapeType = shape;
    if (!m_oBox.m_v3Min.Serialize(s) || !m_oBox.m_v3Max.Serialize(s) ||
        !s.SerializeFloat(m_fConeAngle, nullptr) || !s.SerializeFloat(m_fHeight, nullptr) ||
        !s.SerializeBool(m_bCylinderOnSurface, nullptr) || !s.SerializeFloat(m_fRandomRadius, nullptr) ||
        !m_v3LocalOffset.Serialize(s) || !s.SerializeBool(m_bInterpolateBetweenFrames, nullptr) ||
        !s.SerializeFloat(m_fRadius, nullptr) || !s.SerializeBool(m_bOnSurface, nullptr))
        return false;
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    // The orientation was added at the end of the layout, so minor 0 data simply stops before it
    // and the quaternion keeps its present value.
    if (minor >= 1)
        return s.SerializeFloat(m_qOrientation.m_fX, nullptr) && s.SerializeFloat(m_qOrientation.m_fY, nullptr) &&
               s.SerializeFloat(m_qOrientation.m_fZ, nullptr) && s.SerializeFloat(m_qOrientation.m_fW, nullptr);
    return true;
}

qIMetaClass* qC3dParticleEmitterSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEmitter::GetStaticMetaClass();
}

// Returns the box in the emitter's own space and the matrix beside it, unchanged, so the caller
// has to combine them. GetShapeLocalBounds, in contrast, gives a box already placed by the matrix.
void qC3dParticleEmitterSettings::GetBounds(const qCMatrix4& m, qCMatrix4& outMatrix, qCBox3& outBox) const
{
    outMatrix = m;
    f32 half = 0.0f;
    switch (m_eShapeType)
    {
    case EmitterShape_Box:
        outBox = m_oBox;
        return;
    case EmitterShape_Cone:
        half = m_fHeight;
        break;
    case EmitterShape_Point:
        half = m_fRandomRadius;
        break;
    case EmitterShape_Cylinder:
    case EmitterShape_Hemisphere:
    case EmitterShape_Sphere:
        half = m_fRadius;
        break;
    // With no shape the half size stays 0 and the box shrinks to the origin.
    default:
        break;
    }
    outBox.SetCenterHalfSize(qCVec3(0.0f, 0.0f, 0.0f), half);
}

// ---- editor drawing ---------------------------------------------------------------------------

namespace
{
// The emitter's editor icon, in white.
void DrawEmitterIcon(qCImRenderer& renderer, const qCVec3& at)
{
    renderer.DrawIcon("Editor\\Icon\\particle-16.png"_qs, at,
                      qSImDrawParams(qSImDrawParams::GetDefault(), qCColor(1.0f, 1.0f, 1.0f, 1.0f)));
}

qSImDrawParams ParamsAt(const qCMatrix4& m)
{
    qSImDrawParams params(qSImDrawParams::GetDefault());
    params.m_m4Transform = m;
    return params;
}

// An arrow of length 1 from `from` along Mrot(the normalised speed mean), when the mean is not zero.
void DrawSpeedArrow(qCImRenderer& renderer, const qCMatrix4& m, const qCVec3& from, const qCVec3& mean)
{
    const f32 lengthSq = mean.Dot(mean);
    // Below a length of about 0.0017 the mean has no dependable direction, and normalising it
    // could divide by zero.
    if (lengthSq <= 3e-6f)
        return;
    const qCVec3 direction = m.TransformDirection(mean * (1.0f / std::sqrt(lengthSq)));
    renderer.DrawArrow(from, from + direction, 0.3f, qSImDrawParams::GetDefault());
}

// Old sphere and cylinder: drawn at the transform's translation.
void DrawOlderShape(const qC3dParticleEmitterSettings& shape, const qCMatrix4& m, qCImRenderer& renderer)
{
    const qCVec3 t = m.GetTranslation();
    DrawEmitterIcon(renderer, t);
    if (shape.m_fRadius <= 0.0f)
        return;
    // The sphere takes only the translation, so the matrix's rotation and scale don't show in it.
    // The cylinder is built around the origin and drawn under the whole matrix.
    if (shape.m_eShapeType == EmitterShape_Sphere)
        renderer.DrawSphere(qSImSphere(t, shape.m_fRadius, shape.m_fRadius * shape.m_fRadius),
                            qSImDrawParams::GetDefault());
    else
        renderer.DrawCylinder(qSImCylinder(qCVec3(0.0f, 0.0f, 0.0f), shape.m_fRadius, shape.m_fHeight * 0.5f,
                                           -shape.m_fHeight * 0.5f, false, 16, 4),
                              ParamsAt(m));
}
} // namespace

// Draws the shape where EmitShapedParticle would place particles, and so follows the same rules
// about which shapes use the local offset. Shapes without a size show their icon alone, except the
// cone, which then shows nothing.
void qC3dParticleEmitterSettings::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32) const
{
    const qCVec3 origin(0.0f, 0.0f, 0.0f);
    switch (m_eShapeType)
    {
    case EmitterShape_Point:
    {
        const qCVec3 at = m.TransformPoint(m_v3LocalOffset);
        DrawEmitterIcon(renderer, at);
        if (m_fRandomRadius > 0.0f)
            renderer.DrawSphere(qSImSphere(at, m_fRandomRadius, m_fRandomRadius * m_fRandomRadius),
                                qSImDrawParams::GetDefault());
        DrawSpeedArrow(renderer, m, at, m_v3SpeedMean);
        return;
    }
    case EmitterShape_Box:
    {
        // The box need not surround the origin, so the icon and the arrow go to its own centre.
        const qCVec3 centre = m.TransformPoint(m_oBox.GetCenter());
        DrawEmitterIcon(renderer, centre);
        renderer.DrawBox(m_oBox, m, qSImDrawParams::GetDefault());
        DrawSpeedArrow(renderer, m, centre, m_v3SpeedMean);
        return;
    }
    case EmitterShape_Cone:
    {
        if (m_fHeight <= 0.0f || m_fConeAngle <= 0.0f)
            return;
        DrawEmitterIcon(renderer, m.GetTranslation());
        const qCVec3 apex = m.TransformPoint(m_v3LocalOffset);
        // The cone opens along local z, turned first by the settings' orientation and then by the
        // matrix. EmitShapedParticle starts from the same axis.
        qCVec3 axis = m.TransformDirection(m_qOrientation.Rotate(qCVec3(0.0f, 0.0f, 1.0f)));
        const f32 lengthSq = axis.Dot(axis);
        // The matrix may scale, so the axis is brought back to length 1 before the cone is built
        // from it.
        if (lengthSq > 0.0f)
            axis = axis * (1.0f / std::sqrt(lengthSq));
        // m_fConeAngle is the full opening in degrees, and the cone wants half of it in radians:
        // 60 becomes about 0.524.
        const f32 halfAngle = m_fConeAngle * 0.5f * 0.017453292f;
        // The same test as in EmitShapedParticle: with a radius, particles start on a base disc,
        // and without one they start at the tip.
        if (m_fRadius != 0.0f)
            renderer.DrawTruncatedCone(qCTruncatedCone(apex, axis, m_fRadius, m_fHeight, halfAngle),
                                       qSImDrawParams::GetDefault());
        else
            renderer.DrawCone(qCCone(apex, axis, m_fHeight, halfAngle), qSImDrawParams::GetDefault(), true);
        return;
    }
    case EmitterShape_Cylinder:
    {
        const qCVec3 at = m.TransformPoint(m_v3LocalOffset);
        DrawEmitterIcon(renderer, at);
        if (m_fRadius <= 0.0f || m_fHeight <= 0.0f)
            return;
        qCMatrix4 placed = m;
        // The offset has already gone through the matrix, so it replaces the translation instead
        // of being added to it; rotation and scale stay.
        placed.SetTranslation(at);
        renderer.DrawCylinder(qSImCylinder(origin, m_fRadius, m_fHeight * 0.5f, -m_fHeight * 0.5f, false, 16, 4),
                              ParamsAt(placed));
        return;
    }
    case EmitterShape_Hemisphere:
        DrawEmitterIcon(renderer, m.GetTranslation());
        if (m_fRadius > 0.0f)
            renderer.DrawHemisphere(origin, m_fRadius, ParamsAt(m));
        return;
    case EmitterShape_Sphere:
        DrawEmitterIcon(renderer, m.GetTranslation());
        if (m_fRadius > 0.0f)
            renderer.DrawSphere(qSImSphere(origin, m_fRadius, m_fRadius * m_fRadius), ParamsAt(m));
        return;
    default:
        return;
    }
}

// ---- runtime ----------------------------------------------------------------------------------

void qI3dParticleEmitter::DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent,
                                    const qCMatrix4& simulation)
{
    const qI3dParticleEmitterSetting* settings = GetEmitterSettings();
    if (!settings || !parent)
        return;
    settings->DebugDraw(EditorDrawMatrix(parent, simulation), renderer, view);
}

void qI3dParticleEmitter::Append(const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation,
                                 qCTVector<u32>& newIndices)
{
    // Negative when there are no settings, no tank or no free slot. Nothing is recorded then, and
    // the caller's loop goes on to the next particle.
    const i32 index = EmitParticle(context, interpolation);
    if (index >= 0)
        newIndices.Append(u32(index));
}

// Emits the base count plus a random extra, at once and without spreading over the step.
void qI3dParticleEmitter::EmitBurst(const qSParticleEmitContext& context, qCTVector<u32>& newIndices)
{
    const qI3dParticleEmitterSetting* settings = GetEmitterSettings();
    if (!settings)
        return;
    // Starts the countdown that Emit works through. A duration of zero means no time limit, and
    // the remaining time is then neither set nor read.
    if (settings->m_fEmissionDuration != 0.0f)
        m_fRemainingDuration = settings->m_fEmissionDuration;
    const u32 bias = std::min<u32>(settings->m_uEmissionBurstBias, 32767);
    // The state is stepped even with a bias of 0, so changing the bias to or from 0 doesn't shift
    // the draws that follow.
    const u32 v = RandomStep(*m_pRandomState);
    // The extra runs from 0 to bias inclusive: a burst of 10 with a bias of 5 gives 10 to 15
    // particles.
    const u32 count = settings->m_uEmissionBurst + v % (bias + 1);
    // A burst passes no interpolation record. A point shape that interpolates then applies the
    // whole offset to its previous position and leaves that position as it is.
    for (u32 i = 0; i < count; ++i)
        Append(context, nullptr, newIndices);
}

// Emits at a steady rate whatever the step length. m_fNextEmissionTime is the time from the start
// of the step to the next particle, and what is left after the loop carries over to the next step.
void qI3dParticleEmitter::Emit(const qSParticleEmitContext& context, qCTVector<u32>& newIndices)
{
    const qI3dParticleEmitterSetting* settings = GetEmitterSettings();
    if (!settings)
        return;
    const f32 dt = context.m_oTime.m_fElapsed;
    if (settings->m_fEmissionDuration != 0.0f)
    {
        // Tested before the step is subtracted, so the step in which the time runs out still emits
        // over its full length. The countdown also runs when the rate is zero.
        if (!(m_fRemainingDuration > 0.0f))
            return;
        m_fRemainingDuration -= dt;
    }
    // Both values are divided by below. The negated comparisons turn away NaN as well.
    if (!(settings->m_fEmissionRate > 1e-7f) || !(dt > 0.0f))
        return;
    const f32 period = 1.0f / settings->m_fEmissionRate;
    const f32 step = period / dt;
    f32 fraction = step;
    f32 t = m_fNextEmissionTime;
    qSParticleEmitInterpolation record;
    // With a rate of 20, dt = 0.1 and t = 0.02, the period is 0.05. Particles come out as t goes
    // to 0.07 and then 0.12, the loop ends, and 0.02 is kept for the next step. If t is already
    // past dt, nothing is emitted and t just shrinks by dt.
    while (dt > t)
    {
        fraction += step;
        t += period;
        // The fraction weights the way back to the previous position, so it must not go beyond 1.
        if (!(fraction < 1.0f))
            fraction = 1.0f;
        record.m_fFraction = fraction;
        // The same condition that ends the loop, so exactly one particle of a step that emits is
        // marked last. EmitShapedParticle relies on it to move the previous position on once.
        record.m_bLast = t >= dt;
        Append(context, &record, newIndices);
    }
    m_fNextEmissionTime = t - dt;
}

// Fills in what doesn't depend on the shape: size, life, colour, spin and orientation. Position
// and velocity are left to the caller. The settings must exist, which the EmitParticle methods
// check first. The draws run in a set order, so inserting one changes what existing seeds produce.
void qI3dParticleEmitter::InitNewParticle(qSParticle& p, const qCMatrix4& m)
{
    const qI3dParticleEmitterSetting& s = *GetEmitterSettings();
    const f32 half = Draw(s.m_v2Size.m_fX, s.m_v2Size.m_fY) * 0.5f;
    const f32 life = Draw(s.m_v2LifeTime.m_fX, s.m_v2LifeTime.m_fY);
    // The width is scaled by the matrix's z row and the height by its y row. A drawn size of 2
    // under a uniform scale of 3 gives a half size of 3 both ways.
    p.m_afHalfSize[0] = half * RowLength(m, 2);
    p.m_afHalfSize[1] = half * RowLength(m, 1);
    p.m_fLife = life;
    // Kept above zero, since the age ratio divides by the total life.
    p.m_fTotalLife = std::max(life, 1e-7f);
    p.m_bInfiniteLife = s.m_bInfiniteLifeTime;
    const qCColor colour = s.m_oColor.Compute();
    p.m_afColor[0] = colour.m_fR;
    p.m_afColor[1] = colour.m_fG;
    p.m_afColor[2] = colour.m_fB;
    p.m_afColor[3] = colour.m_fA;
    p.m_afPivot[0] = p.m_afPivot[1] = 0.0f;
    p.m_fAngularSpeed = Draw(s.m_v2AngularSpeed.m_fX, s.m_v2AngularSpeed.m_fY);
    p.m_afUvOffset[0] = p.m_afUvOffset[1] = 0.0f;
    // A placeholder until an effector assigns a sub-image; the sub-image effector does so at birth
    // or in its update.
    p.m_fSubImage = FLT_MAX;
    p.m_fRandom = Draw();
    const qCVec3ValueCompute& r = s.m_oRotation;
    // In single mode the orientation comes straight from the matrix, and only the angle is drawn.
    // Otherwise three angles turn the axes first.
    if (r.m_uInputMethod == qEInputMethod_Single)
    {
        p.m_v3At = m.GetRow(1);
        p.m_v3Up = m.GetRow(2);
        p.m_fRotation = Draw(r.m_fSingleMin, r.m_fSingleMax);
        return;
    }
    qCVec3 euler;
    euler.m_fX = Draw(r.m_oInterval.m_v3Min.m_fX, r.m_oInterval.m_v3Max.m_fX);
    euler.m_fY = Draw(r.m_oInterval.m_v3Min.m_fY, r.m_oInterval.m_v3Max.m_fY);
    euler.m_fZ = Draw(r.m_oInterval.m_v3Min.m_fZ, r.m_oInterval.m_v3Max.m_fZ);
    qCQuaternion q;
    q.SetFromEuler(euler);
    // The same two axes as in single mode, local y and z, but turned by the drawn rotation before
    // the matrix applies.
    p.m_v3At = m.TransformDirection(q.Rotate(qCVec3(0.0f, 1.0f, 0.0f)));
    p.m_v3Up = m.TransformDirection(q.Rotate(qCVec3(0.0f, 0.0f, 1.0f)));
    // A fresh draw from the x interval, so this angle is generally not the x angle used just
    // above.
    p.m_fRotation = Draw(r.m_oInterval.m_v3Min.m_fX, r.m_oInterval.m_v3Max.m_fX);
}

i32 qC3dParticleEmitter::EmitParticle(const qSParticleEmitContext& context,
                                      const qSParticleEmitInterpolation* interpolation)
{
    const auto* s = static_cast<const qC3dParticleEmitterSettings*>(GetSettings());
    // The added velocity and the previous position are this emitter's members, and the position
    // goes in by reference so that it lasts from step to step. The null selects the process-wide
    // fallback state.
    return s ? EmitShapedParticle(*this, *s, context, interpolation, m_v3AddedVelocity, m_v3PreviousPosition, nullptr)
             : -1;
}

// Samples a position and velocity for the shape, then allocates the slot and fills it. Size, life
// and colour come from the emitter's own settings through InitNewParticle, not from the shape
// passed in, which is what lets the older emitters pass a temporary description.
i32 EmitShapedParticle(qI3dParticleEmitter& e, const qC3dParticleEmitterSettings& shape,
                       const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation,
                       const qCVec3& addedVelocity, qCVec3& previousPosition, u32* fallback)
{
    const qC3dParticleEmitterSettings* s = &shape;
    qCParticleTank* tank = context.m_pHolder ? context.m_pHolder->GetTank() : nullptr;
    if (!tank)
        return -1;
    const qCMatrix4& m = context.m_mSimulation;
    const qCVec3 t = m.GetTranslation();
    qCVec3 position;
    qCVec3 velocity;
    switch (s->m_eShapeType)
    {
    case EmitterShape_Box:
        // The box draws its point straight from the emitter's state, before the speed is drawn.
        position = m.TransformPoint(s->m_oBox.GetRandomPoint(e.m_pRandomState));
        velocity = m.TransformDirection(DrawMeanBias(e, s->m_v3SpeedMean, s->m_v3SpeedBias));
        break;
    case EmitterShape_Cone:
    {
        const qCVec3 axis = s->m_qOrientation.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
        if (s->m_fRadius != 0.0f)
        {
            // The base disc draws from the process-wide rand(), not the emitter's state.
            const f32 f = qRandFraction1000();
            const f32 angle = qRandFraction1000() * 2.0f * kPi;
            // The distance from the centre is spread evenly over the radius, so particles gather
            // toward the middle of the disc.
            const qCVec3 disc = qCVec3(std::cos(angle), std::sin(angle), 0.0f) * (f * s->m_fRadius);
            position = m.TransformPoint(s->m_qOrientation.Rotate(disc) + s->m_v3LocalOffset);
        }
        else
            position = m.TransformPoint(s->m_v3LocalOffset);
        // Half the opening in radians; each of the three angles is drawn between minus and plus
        // this value, so 60 degrees allows about 0.524 either way.
        const f32 a = s->m_fConeAngle * 0.5f * 0.017453292f;
        qCVec3 euler;
        euler.m_fX = (2.0f * e.Draw() - 1.0f) * a;
        euler.m_fY = (2.0f * e.Draw() - 1.0f) * a;
        euler.m_fZ = (2.0f * e.Draw() - 1.0f) * a;
        qCMatrix4 r;
        r.SetRotationEuler(euler);
        // The axis as a row vector times the rotation matrix, the convention used for points and
        // directions elsewhere.
        qCVec3 d(axis.m_fX * r.m_af[0][0] + axis.m_fY * r.m_af[1][0] + axis.m_fZ * r.m_af[2][0],
                 axis.m_fX * r.m_af[0][1] + axis.m_fY * r.m_af[1][1] + axis.m_fZ * r.m_af[2][1],
                 axis.m_fX * r.m_af[0][2] + axis.m_fY * r.m_af[1][2] + axis.m_fZ * r.m_af[2][2]);
        if (d.Dot(d) > 3e-6f)
            d = d * (1.0f / std::sqrt(d.Dot(d)));
        velocity = m.TransformDirection(MapNTY(DrawMeanBias(e, s->m_v3SpeedMean, s->m_v3SpeedBias), d));
        break;
    }
    case EmitterShape_Cylinder:
    {
        qCVec3 p, d;
        SampleCylinder(e, s->m_fRadius, s->m_fHeight, s->m_bCylinderOnSurface, p, d, fallback);
        position = m.TransformPoint(p + s->m_v3LocalOffset);
        // With a fixed speed nothing is drawn here, so the emitter's state moves on less than with
        // a mean and bias.
        const qCVec3 speed = s->m_bFixedSpeed ? s->m_v3SpeedMean : DrawMeanBias(e, s->m_v3SpeedMean, s->m_v3SpeedBias);
        velocity = m.TransformDirection(MapNTY(speed, d));
        break;
    }
    case EmitterShape_Hemisphere:
    case EmitterShape_Sphere:
    {
        qCVec3 p, d;
        SampleSphere(e, s->m_fRadius, s->m_bOnSurface, s->m_eShapeType == EmitterShape_Hemisphere, p, d, fallback);
        position = m.TransformPoint(p);
        // Spheres and hemispheres take the mean speed as it is and use neither the bias nor the
        // local offset.
        velocity = m.TransformDirection(MapNXZY(s->m_v3SpeedMean, d));
        break;
    }
    default: // point and none
    {
        qCVec3 local = s->m_v3LocalOffset;
        if (s->m_fRandomRadius > 0.0f)
        {
            // The three draws are independent, so the points fill a cube of half side rr and its
            // corners lie about 1.73 times rr away.
            const f32 rr = s->m_fRandomRadius;
            local.m_fX += e.Draw(-rr, rr);
            local.m_fY += e.Draw(-rr, rr);
            local.m_fZ += e.Draw(-rr, rr);
        }
        position = m.TransformPoint(local);
        // The added velocity joins after the transform, so the matrix neither turns nor scales it.
        // No other shape uses it.
        velocity = m.TransformDirection(DrawMeanBias(e, s->m_v3SpeedMean, s->m_v3SpeedBias)) + addedVelocity;
        if (s->m_bInterpolateBetweenFrames)
        {
            // FLT_MAX in all three components means no previous position is known yet; the
            // particle then stays at the present one.
            if (!(previousPosition == qCVec3(FLT_MAX, FLT_MAX, FLT_MAX)))
            {
                // Points from the present position back to the previous one. Moving from x = 0 to
                // x = 10 with a fraction of 0.25 shifts the particle by -2.5, to 7.5; a fraction
                // of 1 puts it at the previous position.
                qCVec3 offset = previousPosition - t;
                if (interpolation)
                    offset = offset * interpolation->m_fFraction;
                position += offset;
            }
            // Waits for the step's last particle, so the others of the same step still measure
            // from the same starting point.
            if (interpolation && interpolation->m_bLast)
                previousPosition = t;
        }
        break;
    }
    }
    // Taken after the sampling, so a full tank still uses up the draws and may have moved the
    // previous position on.
    const i32 index = tank->Allocate();
    if (index < 0)
        return index;
    qSParticle& p = tank->m_vParticles[u32(index)];
    // Runs before the position and velocity are stored, and its draws follow those of the shape.
    e.InitNewParticle(p, m);
    p.m_v3Position = position;
    p.m_v3Velocity = velocity;
    return index;
}

void qC3dParticleEmitter::GetLocalBounds(qCBox3& out, const qCMatrix4& simulation) const
{
    // Without settings the caller's box is left as it was.
    if (const auto* s = static_cast<const qC3dParticleEmitterSettings*>(GetSettings()))
        GetShapeLocalBounds(*s, out, simulation);
}

void GetShapeLocalBounds(const qC3dParticleEmitterSettings& shape, qCBox3& out, const qCMatrix4& simulation)
{
    const qC3dParticleEmitterSettings* s = &shape;
    // No shape has no extent, so the box passed in stays unchanged.
    if (s->m_eShapeType == EmitterShape_None)
        return;
    if (s->m_eShapeType == EmitterShape_Box)
    {
        // Only the box is carried through the whole matrix. The other shapes get a cube around its
        // translation, with a half size the matrix doesn't scale.
        out.SetTransformed(simulation, s->m_oBox);
        return;
    }
    const f32 half = s->m_eShapeType == EmitterShape_Point ? s->m_fRandomRadius : s->m_fRadius;
    out.SetCenterHalfSize(simulation.GetTranslation(), half);
}

// ---- older emitters ---------------------------------------------------------------------------

namespace
{
// The older emitters are kept for their files: hidden from the classes tools offer.
void DescribeOlderEmitter(qIMetaClass* meta, const qCTStringRef<qChar>& label, u16 major, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(label);
    metaClass->SetVersion(major, minor);
    metaClass->SetFlags(MetaClass_Hidden, true);
}

// A property "Get<Name>/UiSet<Name>" with its label, unit and minimum (a null unit: none; a
// negative minimum: none).
template <class C, class G, class S>
void OlderProperty(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name, G getter, S setter,
                   const qCTStringRef<qChar>& label, const qCUnit* unit = nullptr, bool minimumZero = false)
{
    auto* property = RegisterMetaProperty<C>(meta, id, name, getter, setter);
    if (!property)
        return;
    // An empty label leaves the property without one, as for the cylinder's last property.
    if (!label.IsEmpty())
        property->SetLabel(label);
    if (unit)
        property->SetUnit(*unit);
    // The constraint is typed for f32, so minimumZero suits float properties such as a radius or a
    // height.
    if (minimumZero)
        property->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
}

void FillPointSettings(qIMetaClass* meta)
{
    using C = qC3dParticleEmitterPointSettings;
    DescribeOlderEmitter(meta, "Point emitter"_qs, C::kVersionMajor, C::kVersionMinor);
    OlderProperty<C>(meta, 0x0E41CF7Du, "GetLocalOffset/UiSetLocalOffset"_qs, &C::GetLocalOffset, &C::UiSetLocalOffset,
                     "Local offset"_qs, &qUnits::Meters);
    OlderProperty<C>(meta, 0x0E41CF7Cu, "GetRandomRadius/UiSetRandomRadius"_qs, &C::GetRandomRadius,
                     &C::UiSetRandomRadius, "Random radius"_qs, &qUnits::Meters, true);
    OlderProperty<C>(meta, 0x0E41CF7Bu, "GetSpeedMean/UiSetSpeedMean"_qs, &C::GetSpeedMean, &C::UiSetSpeedMean,
                     "Speed mean"_qs, &qUnits::MetersPerSecond);
    OlderProperty<C>(meta, 0x0E41CF7Au, "GetSpeedBias/UiSetSpeedBias"_qs, &C::GetSpeedBias, &C::UiSetSpeedBias,
                     "Speed bias"_qs, &qUnits::MetersPerSecond);
    OlderProperty<C>(meta, 0x0E41CC65u, "GetInterpolateBetweenFrames/UiSetInterpolateBetweenFrames"_qs,
                     &C::GetInterpolateBetweenFrames, &C::UiSetInterpolateBetweenFrames,
                     "Interpolate between frames"_qs);
}

void FillSphereSettings(qIMetaClass* meta)
{
    using C = qC3dParticleEmitterSphereSettings;
    DescribeOlderEmitter(meta, "Sphere emitter"_qs, C::kVersionMajor, C::kVersionMinor);
    OlderProperty<C>(meta, 0x04BEF9B9u, "GetSpeed/UiSetSpeed"_qs, &C::GetSpeed, &C::UiSetSpeed, "Speed *(N,XZ,Y)"_qs,
                     &qUnits::MetersPerSecond);
    OlderProperty<C>(meta, 0x04BEF9BAu, "GetRadius/UiSetRadius"_qs, &C::GetRadius, &C::UiSetRadius, "Radius"_qs,
                     &qUnits::Meters, true);
    OlderProperty<C>(meta, 0x04BEF9BBu, "GetOnSurface/UiSetOnSurface"_qs, &C::GetOnSurface, &C::UiSetOnSurface,
                     "On surface"_qs);
}

void FillBoxSettings(qIMetaClass* meta)
{
    using C = qC3dParticleEmitterBoxSettings;
    DescribeOlderEmitter(meta, "Box emitter"_qs, C::kVersionMajor, C::kVersionMinor);
    OlderProperty<C>(meta, 0x06D4F006u, "GetExtent/UiSetExtent"_qs, &C::GetExtent, &C::UiSetExtent, "Extent"_qs);
    OlderProperty<C>(meta, 0x06D4F008u, "GetSpeedMean/UiSetSpeedMean"_qs, &C::GetSpeedMean, &C::UiSetSpeedMean,
                     "Speed mean"_qs, &qUnits::MetersPerSecond);
    OlderProperty<C>(meta, 0x06D4F00Au, "GetSpeedBias/UiSetSpeedBias"_qs, &C::GetSpeedBias, &C::UiSetSpeedBias,
                     "Speed bias"_qs, &qUnits::MetersPerSecond);
}

void FillCylinderSettings(qIMetaClass* meta)
{
    using C = qC3dParticleEmitterCylinderSettings;
    DescribeOlderEmitter(meta, "Cylinder emitter"_qs, C::kVersionMajor, C::kVersionMinor);
    OlderProperty<C>(meta, 0x0E41D44Au, "GetSpeed/UiSetSpeed"_qs, &C::GetSpeed, &C::UiSetSpeed, "Speed *(N,T,Y)"_qs,
                     &qUnits::MetersPerSecond);
    OlderProperty<C>(meta, 0x0E41D44Bu, "GetRadius/UiSetRadius"_qs, &C::GetRadius, &C::UiSetRadius, "Radius"_qs,
                     &qUnits::Meters, true);
    OlderProperty<C>(meta, 0x0E41D44Cu, "GetHeight/UiSetHeight"_qs, &C::GetHeight, &C::UiSetHeight, "Height"_qs,
                     &qUnits::Meters, true);
    OlderProperty<C>(meta, 0x04BEF9BCu, "GetCorrolarPosition/UiSetCorrolarPosition"_qs, &C::GetCorrolarPosition,
                     &C::UiSetCorrolarPosition, qCTStringRef<qChar>());
}

// Three floats of the first files, read and dropped.
bool SkipThreeFloats(qISerializer& s)
{
    // Zeros, so that writing the first layout puts out defined values.
    f32 dropped[3] = {0.0f, 0.0f, 0.0f};
    return SerializeFloats(s, dropped, 3);
}

// The shape description of the emitter's settings; false without settings.
bool DescribeOlderShape(const qIRsSettings* settings, qC3dParticleEmitterSettings& out)
{
    // The cast gives null both for missing settings and for settings that aren't of the older
    // kind, so this one test covers the two.
    const auto* older = dynamic_cast<const qIOlderParticleEmitterSetting*>(settings);
    if (!older)
        return false;
    older->DescribeShape(out);
    return true;
}

// One described shape per thread: the older emitters describe theirs before each use.
qC3dParticleEmitterSettings& ShapeScratch()
{
    // Keeps its contents between uses, and a DescribeShape sets only some of the fields. Each must
    // therefore set every field its shape reads, or a value left by another emitter on this thread
    // shows through. The reference is good until the next description on the same thread.
    static thread_local qC3dParticleEmitterSettings s_Shape;
    return s_Shape;
}
} // namespace

Q_META_CLASS_REGISTER(qC3dParticleEmitterPointSettings, qI3dParticleEmitterSetting, MetaClassOption_NoCopy,
                      &FillPointSettings)
Q_META_CLASS_REGISTER(qC3dParticleEmitterSphereSettings, qI3dParticleEmitterSetting, MetaClassOption_NoCopy,
                      &FillSphereSettings)
Q_META_CLASS_REGISTER(qC3dParticleEmitterBoxSettings, qI3dParticleEmitterSetting, MetaClassOption_NoCopy,
                      &FillBoxSettings)
Q_META_CLASS_REGISTER(qC3dParticleEmitterCylinderSettings, qI3dParticleEmitterSetting, MetaClassOption_NoCopy,
                      &FillCylinderSettings)
Q_META_CLASS_REGISTER(qC3dParticleEmitterPoint, qI3dParticleEmitter, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dParticleEmitterSphere, qI3dParticleEmitter, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dParticleEmitterBox, qI3dParticleEmitter, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dParticleEmitterCylinder, qI3dParticleEmitter, MetaClassOption_None, nullptr)

void qIOlderParticleEmitterSetting::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 view) const
{
    qC3dParticleEmitterSettings& shape = ShapeScratch();
    DescribeShape(shape);
    // Spheres and cylinders have their own older drawing; points and boxes look the same as in the
    // general emitter.
    if (shape.m_eShapeType == EmitterShape_Sphere || shape.m_eShapeType == EmitterShape_Cylinder)
        DrawOlderShape(shape, m, renderer);
    else
        shape.DebugDraw(m, renderer, view);
}

qCVec3 qIOlderParticleEmitterSetting::ClampedSpeedBias(const qCVec3& bias)
{
    // Component by component, so (-1, 0.5, 0) becomes (0, 0.5, 0). A negative bias would put the
    // lower bound of DrawMeanBias above the upper one.
    return qCVec3(std::max(bias.m_fX, 0.0f), std::max(bias.m_fY, 0.0f), std::max(bias.m_fZ, 0.0f));
}

void qIOlderParticleEmitterSetting::GetBounds(const qCMatrix4& m, qCMatrix4& outMatrix, qCBox3& outBox) const
{
    qC3dParticleEmitterSettings& shape = ShapeScratch();
    DescribeShape(shape);
    shape.GetBounds(m, outMatrix, outBox);
}

// Minor 0 starts with three dropped floats, and the random radius is in every layout. Minor 2 adds
// the speeds, minor 3 the local offset and minor 4 the interpolation flag; members a layout lacks
// keep their values.
bool qC3dParticleEmitterPointSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!qI3dParticleEmitterSetting::Serialize(s) || (minor == 0 && !SkipThreeFloats(s)) ||
        !s.SerializeFloat(m_fRandomRadius, nullptr))
        return false;
    if (minor >= 2 && (!m_v3SpeedMean.Serialize(s) || !m_v3SpeedBias.Serialize(s)))
        return false;
    if (minor >= 3 && !m_v3LocalOffset.Serialize(s))
        return false;
    return minor < 4 || s.SerializeBool(m_bInterpolateBetweenFrames, nullptr);
}

qIMetaClass* qC3dParticleEmitterPointSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEmitterPoint::GetStaticMetaClass();
}

void qC3dParticleEmitterPointSettings::DescribeShape(qC3dParticleEmitterSettings& out) const
{
    // Sets every field that the point case of EmitShapedParticle reads, apart from those that come
    // from the emitter itself.
    out.m_eShapeType = EmitterShape_Point;
    out.m_v3LocalOffset = m_v3LocalOffset;
    out.m_fRandomRadius = m_fRandomRadius;
    out.m_v3SpeedMean = m_v3SpeedMean;
    out.m_v3SpeedBias = m_v3SpeedBias;
    out.m_bInterpolateBetweenFrames = m_bInterpolateBetweenFrames;
}

bool qC3dParticleEmitterSphereSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    // The chain's order is the data's order, and a failure stops it. The three dropped floats
    // exist in minor 0 alone.
    return qI3dParticleEmitterSetting::Serialize(s) && (minor != 0 || SkipThreeFloats(s)) && m_v3Speed.Serialize(s) &&
           s.SerializeFloat(m_fRadius, nullptr) && s.SerializeBool(m_bOnSurface, nullptr);
}

qIMetaClass* qC3dParticleEmitterSphereSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEmitterSphere::GetStaticMetaClass();
}

void qC3dParticleEmitterSphereSettings::DescribeShape(qC3dParticleEmitterSettings& out) const
{
    out.m_eShapeType = EmitterShape_Sphere;
    // No bias is set, because the sphere case doesn't read one.
    out.m_v3SpeedMean = m_v3Speed;
    out.m_fRadius = m_fRadius;
    out.m_bOnSurface = m_bOnSurface;
}

bool qC3dParticleEmitterBoxSettings::Serialize(qISerializer& s)
{
    // A single layout: the extent's two corners, then the mean and bias of the speed.
    return qI3dParticleEmitterSetting::Serialize(s) && m_oExtent.m_v3Min.Serialize(s) && m_oExtent.m_v3Max.Serialize(s) &&
           m_v3SpeedMean.Serialize(s) && m_v3SpeedBias.Serialize(s);
}

qIMetaClass* qC3dParticleEmitterBoxSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEmitterBox::GetStaticMetaClass();
}

void qC3dParticleEmitterBoxSettings::DescribeShape(qC3dParticleEmitterSettings& out) const
{
    out.m_eShapeType = EmitterShape_Box;
    out.m_oBox = m_oExtent;
    out.m_v3SpeedMean = m_v3SpeedMean;
    out.m_v3SpeedBias = m_v3SpeedBias;
}

bool qC3dParticleEmitterCylinderSettings::Serialize(qISerializer& s)
{
    return qI3dParticleEmitterSetting::Serialize(s) && m_v3Speed.Serialize(s) && s.SerializeFloat(m_fRadius, nullptr) &&
           s.SerializeFloat(m_fHeight, nullptr) && s.SerializeBool(m_bCorrolarPosition, nullptr);
}

qIMetaClass* qC3dParticleEmitterCylinderSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEmitterCylinder::GetStaticMetaClass();
}

void qC3dParticleEmitterCylinderSettings::DescribeShape(qC3dParticleEmitterSettings& out) const
{
    out.m_eShapeType = EmitterShape_Cylinder;
    out.m_v3SpeedMean = m_v3Speed;
    // These settings hold one speed and no spread. The flag keeps EmitShapedParticle from reading
    // the bias, which may still hold another emitter's values.
    out.m_bFixedSpeed = true;
    out.m_fRadius = m_fRadius;
    out.m_fHeight = m_fHeight;
    out.m_bCylinderOnSurface = m_bCorrolarPosition;
    // Cleared on purpose: the cylinder case adds the offset, and the scratch may hold one from a
    // point emitter.
    out.m_v3LocalOffset = qCVec3(0.0f, 0.0f, 0.0f);
}

i32 qIOlderParticleEmitter::EmitParticle(const qSParticleEmitContext& context,
                                         const qSParticleEmitInterpolation* interpolation)
{
    // Described anew for each particle, since another emitter on this thread may have used the
    // scratch in between.
    qC3dParticleEmitterSettings& shape = ShapeScratch();
    if (!DescribeOlderShape(GetSettings(), shape))
        return -1;
    return _EmitShaped(shape, context, interpolation);
}

i32 qIOlderParticleEmitter::_EmitShaped(const qC3dParticleEmitterSettings& shape, const qSParticleEmitContext& context,
                                        const qSParticleEmitInterpolation* interpolation)
{
    const qCVec3 noVelocity(0.0f, 0.0f, 0.0f);
    // A local holding the "no previous position" mark, so these emitters don't interpolate and
    // anything stored in it is dropped on return.
    qCVec3 noPosition(FLT_MAX, FLT_MAX, FLT_MAX);
    return EmitShapedParticle(*this, shape, context, interpolation, noVelocity, noPosition, _GetFallbackState());
}

i32 qC3dParticleEmitterPoint::_EmitShaped(const qC3dParticleEmitterSettings& shape, const qSParticleEmitContext& context,
                                          const qSParticleEmitInterpolation* interpolation)
{
    // The point emitter passes its own members instead, so its velocity is added and its previous
    // position lasts between steps. Points never need a fallback direction, hence the null.
    return EmitShapedParticle(*this, shape, context, interpolation, m_v3AddedVelocity, m_v3PreviousPosition, nullptr);
}

u32* qC3dParticleEmitterSphere::_GetFallbackState()
{
    // One state shared by all sphere emitters and kept apart from the cylinders' and the general
    // emitter's, so that draws in one group don't shift the directions in another.
    static u32 s_uState = 1;
    return &s_uState;
}

u32* qC3dParticleEmitterCylinder::_GetFallbackState()
{
    // The cylinders' counterpart, with a sequence of its own.
    static u32 s_uState = 1;
    return &s_uState;
}

void qIOlderParticleEmitter::GetLocalBounds(qCBox3& out, const qCMatrix4& simulation) const
{
    qC3dParticleEmitterSettings& shape = ShapeScratch();
    // With settings of another kind, or none, the caller's box is left alone.
    if (DescribeOlderShape(GetSettings(), shape))
        GetShapeLocalBounds(shape, out, simulation);
}

void qC3dParticleEmitterPoint::EmitBurst(const qSParticleEmitContext& context, qCTVector<u32>& newIndices)
{
    // Must come before the burst. Burst particles carry no fraction and would take the whole
    // offset to the previous position; making that the present one turns the offset into zero, so
    // the burst appears where the effect is now.
    m_v3PreviousPosition = context.m_mSimulation.GetTranslation();
    qIOlderParticleEmitter::EmitBurst(context, newIndices);
}
