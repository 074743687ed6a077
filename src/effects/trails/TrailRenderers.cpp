/*
 * Turns the trails of a tank into textured ribbons and submits them for drawing. Draw calls
 * _Render, which locks the dynamic mesh buffer, lets _BuildGeometry refill the mesh and submits
 * one record for the whole object. The simple renderer joins the trail points directly and the
 * smooth one first resamples them along Bezier splines; both end in _AppendTrailStrip. The
 * Casteljau one bends the two ribbon edges as single curves and writes its own vertices.
 * Camera-facing axes and splines are refreshed in Update, so it has to run before Draw for them to
 * be current.
 */
#include "effects/trails/TrailRenderers.h"

#include "cameras/CameraSceneContext.h"
#include "effects/trails/TrailGraphic3dObject.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/MaterialOverride.h"
#include "render/RenderCollector.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The format word of the 12-float effect vertex, as the beams give it: positions, normals,
// texture coordinates and triangles (45). The colours travel in the same vertex record, which the
// back end uploads whole.
constexpr u32 kStripChannels = MeshChannel_Position | MeshChannel_Normal | MeshChannel_TexCoord | MeshChannel_Triangles;
constexpr u64 kMaxStripSamples = 65536;

Q_RS_CLASS_FILL(FillSimple, "Simple renderer", 1, 0)
Q_RS_CLASS_FILL(FillSmooth, "Smooth renderer", 1, 0)
Q_RS_CLASS_FILL(FillCasteljau, "Casteljau renderer", 1, 0)

f32 TrailLerp(f32 a, f32 b, f32 t)
{
    return a * (1.0f - t) + b * t;
}

qCColor TrailLerp(const qCColor& a, const qCColor& b, f32 t)
{
    return {TrailLerp(a.m_fR, b.m_fR, t), TrailLerp(a.m_fG, b.m_fG, t), TrailLerp(a.m_fB, b.m_fB, t), TrailLerp(a.m_fA, b.m_fA, t)};
}

void SetTrailPair(qSVertex* pair, const qCVec3& left, const qCVec3& right, f32 u, f32 v, const qCColor& color)
{
    // The two edges lie one unit apart in V, so the texture spans the ribbon once whatever its
    // width. The caller provides two vertices at `pair`.
    pair[0].m_v3Position = left;
    pair[1].m_v3Position = right;
    pair[0].m_v2TexCoord = qCVec2(u, v + 1.0f);
    pair[1].m_v2TexCoord = qCVec2(u, v);
    pair[0].m_cColor = color;
    pair[1].m_cColor = color;
}

void EmptyTrailMesh(qSTriangleMesh& mesh)
{
    // Strips are appended to the mesh, so without this the strips of the last frame would stay.
    mesh.m_vTriangles.Clear();
    mesh.m_vVertices.Clear();
    mesh.DeleteVertexLayers();
}

// A direction towards `to`, or zero when the two are (nearly) the same point.
qCVec3 TrailDirectionTo(const qCVec3& from, const qCVec3& to)
{
    qCVec3 d = to - from;
    // Callers scale the result by a length, so a zero direction simply leaves the spline's control
    // point on its trail point.
    if (d.GetSquaredNorm() < 1e-7f)
        return qCVec3(0.0f, 0.0f, 0.0f);
    d.Normalize();
    return d;
}
} // namespace

Q_META_CLASS_REGISTER(qI3dTrailRendererSetting, qIRsSettings, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dTrailRenderer, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC3dSimpleTrailRendererSetting, qI3dTrailRendererSetting, MetaClassOption_NoCopy, &FillSimple)
Q_META_CLASS_REGISTER(qC3dSmoothTrailRendererSetting, qC3dSimpleTrailRendererSetting, MetaClassOption_NoCopy,
                      &FillSmooth)
Q_META_CLASS_REGISTER(qC3dCasteljauTrailRendererSetting, qC3dSimpleTrailRendererSetting, MetaClassOption_NoCopy,
                      &FillCasteljau)
Q_META_CLASS_REGISTER(qC3dSimpleTrailRenderer, qI3dTrailRenderer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dSmoothTrailRenderer, qC3dSimpleTrailRenderer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dCasteljauTrailRenderer, qC3dSimpleTrailRenderer, MetaClassOption_None, nullptr)

// ---- settings -----------------------------------------------------------------------------------

bool qI3dTrailRendererSetting::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    if (!s.SerializeBool(m_bEnabled, nullptr))
        return false;
    if (!saving)
        m_oMaterial.Release();
    if (!m_oMaterial.Serialize(s))
        return false;
    if (!saving && !m_oMaterial.IsEmpty())
    {
        const u32 flags = 5;
        m_oMaterial.Resolve(&flags);
    }
    return s.SerializeBool(m_bDoubleSided, nullptr);
}

void qI3dTrailRendererSetting::SetMaterial(const qCResourceRef& ref)
{
    // A renderer takes its material pointer in _ApplySettings, so one that already exists keeps
    // the old material until settings are applied again.
    m_oMaterial = ref;
    if (!m_oMaterial.IsEmpty())
    {
        const u32 flags = 5;
        m_oMaterial.Resolve(&flags);
    }
}

bool qC3dSimpleTrailRendererSetting::Serialize(qISerializer& s)
{
    return qI3dTrailRendererSetting::Serialize(s) && s.SerializeBool(m_bCameraFacing, nullptr) &&
           m_v3Axis.Serialize(s);
}

qIMetaClass* qC3dSimpleTrailRendererSetting::GetRuntimeMetaClass() const
{
    return qC3dSimpleTrailRenderer::GetStaticMetaClass();
}

qIMetaClass* qC3dSmoothTrailRendererSetting::GetRuntimeMetaClass() const
{
    return qC3dSmoothTrailRenderer::GetStaticMetaClass();
}

bool qC3dCasteljauTrailRendererSetting::Serialize(qISerializer& s)
{
    return qC3dSimpleTrailRendererSetting::Serialize(s) && s.SerializeUInt(m_uSubdivisions, nullptr) &&
           s.SerializeUInt(m_uMaxSamples, nullptr);
}

qIMetaClass* qC3dCasteljauTrailRendererSetting::GetRuntimeMetaClass() const
{
    return qC3dCasteljauTrailRenderer::GetStaticMetaClass();
}

// ---- base renderer ------------------------------------------------------------------------------

qI3dTrailRenderer::qI3dTrailRenderer()
{
    _GetMeshBuffer();
}

qCMeshBuffer* qI3dTrailRenderer::_GetMeshBuffer()
{
    if (!m_pMeshBuffer)
    {
        const u32 flags = 5; // GPU object at once, CPU data kept
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMeshBuffer);
    }
    return m_pMeshBuffer.Get();
}

void qI3dTrailRenderer::_ApplySettings(qIRsSettings* settings)
{
    const auto* s = static_cast<const qI3dTrailRendererSetting*>(settings);
    m_pMaterial = s->m_oMaterial.Get();
}

bool qI3dTrailRenderer::Draw(qIRenderCollector& collector, qITrailGraphic3dObject& object)
{
    // A missing material is not a failure: nothing is submitted and the result is still true.
    if (qCMaterial* material = m_pMaterial.Get())
        _Render(collector, object, *material);
    return true;
}

qCVec3 qI3dTrailRenderer::SideVector(const qSTrailPoint& point) const
{
    // The side stands at right angles to axis and direction: axis (0, 1, 0) and direction (0, 0,
    // 1) give (1, 0, 0).
    const qCVec3 c = m_v3Axis.Cross(point.m_v3Direction);
    // A zero direction, or one along the axis, has no usable cross product. The negated test also
    // sends NaN to the reference side.
    if (!(c.GetSquaredNorm() > kVec3NormalizeLimit))
        return m_v3SideReference;
    qCVec3 side = c;
    side.Normalize();
    return side;
}

void qI3dTrailRenderer::_AppendTrailStrip(const qCTrailTank::_qCTrail& trail, const qCTVector<qSTrailPoint>& points,
                                          qSTriangleMesh& mesh, bool doubleSided) const
{
    // Points run from oldest to newest, so the dead ones gather at the front. One pair at the spot
    // where the life reaches zero replaces them, which lets the tail shrink smoothly instead of
    // losing a whole segment at once.
    const u32 n = points.GetCount();
    if (n < 2)
        return;
    u32 dead = 0;
    // The last point is never counted as dead, so points[dead] stays valid.
    while (dead < n - 1 && points[dead].m_fLife <= -1e-7f)
        ++dead;
    // A strip has one pair more than it has segments. Of 5 points with 2 dead, 3 segments take 4
    // pairs: the crossing and points 2, 3 and 4.
    const u32 segments = dead == 0 ? n - 1 : n - dead;
    qSVertex* pair = mesh.AddQuadStrip(segments, doubleSided);
    if (!pair)
        return;
    // A lifetime of 0 gives U 0 rather than a division by zero.
    const f32 inverseLifetime = trail.m_fLifetime != 0.0f ? 1.0f / trail.m_fLifetime : 0.0f;
    u32 first = 0;
    if (dead > 0)
    {
        const qSTrailPoint& q = points[dead - 1];
        const qSTrailPoint& r = points[dead];
        // Lives of -0.2 and 0.6 give a gap of -0.8 and t = 0.25, a quarter of the way from the
        // dead point to the live one.
        const f32 gap = q.m_fLife - r.m_fLife;
        // Where the life crosses zero; kept on the segment when both points are dead already.
        const f32 t = std::clamp(std::fabs(gap) > 1e-7f ? q.m_fLife / gap : 0.0f, 0.0f, 1.0f);
        qSTrailPoint crossing = q;
        qCVec3::Lerp(crossing.m_v3Position, q.m_v3Position, r.m_v3Position, t);
        qCVec3::Lerp(crossing.m_v3Direction, q.m_v3Direction, r.m_v3Direction, t);
        crossing.m_fSize = TrailLerp(q.m_fSize, r.m_fSize, t);
        // Life is zero at the crossing, so life-based U adds nothing to the offset; distance-based
        // U is interpolated. V and colour come from the dead point unblended.
        const f32 u = q.m_v2UvOffset.m_fX + (trail.m_bUvByDistance ? TrailLerp(q.m_fDistanceU, r.m_fDistanceU, t) : 0.0f);
        const qCVec3 half = SideVector(crossing) * (0.5f * crossing.m_fSize);
        qCColor color = q.m_oColor;
        color.m_fA = q.m_oColor.m_fA * q.m_fAlphaFactor * trail.m_fAlpha;
        SetTrailPair(pair, crossing.m_v3Position + half, crossing.m_v3Position - half, u, q.m_v2UvOffset.m_fY, color);
        pair += 2;
        first = dead;
    }
    for (u32 i = first; i < n; ++i, pair += 2)
    {
        const qSTrailPoint& p = points[i];
        // Life-based U falls as the point ages: 0.5 left of a lifetime of 2 gives 0.25, and death
        // gives 0, which matches the crossing.
        const f32 u = p.m_v2UvOffset.m_fX + (trail.m_bUvByDistance ? p.m_fDistanceU : p.m_fLife * inverseLifetime);
        const qCVec3 half = SideVector(p) * (0.5f * p.m_fSize);
        qCColor color = p.m_oColor;
        color.m_fA = p.m_oColor.m_fA * p.m_fAlphaFactor * trail.m_fAlpha;
        SetTrailPair(pair, p.m_v3Position + half, p.m_v3Position - half, u, p.m_v2UvOffset.m_fY, color);
    }
}

void qI3dTrailRenderer::_Render(qIRenderCollector& collector, qITrailGraphic3dObject& object, qCMaterial& material)
{
    qI3dGraphNode* node = object.GetNode();
    if (!node || !_GetMeshBuffer())
        return;
    const qSRenderDrawRecord record = MakeDynamicMeshRecord(m_pMeshBuffer.Get(), material, *node, object.GetWorldBox());

    qCMeshBuffer& buffer = *m_pMeshBuffer;
    // When the last trail is gone but the buffer still has vertices, one more rebuild empties it;
    // otherwise the old strips would stay visible. After that the lock is skipped until trails
    // return.
    if (!object.m_oTank.m_vpTrails.IsEmpty() || buffer.GetVertexCount() > 0)
    {
        buffer.Lock();
        buffer.m_uChannelMask = kStripChannels;
        buffer.MarkDirty(kStripChannels);
        if (qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh())
            _BuildGeometry(*mesh, object.m_oTank);
        buffer.Unlock();
    }
    collector.Submit(record, record.m_bFlagB, nullptr);
}

// ---- simple -------------------------------------------------------------------------------------

void qC3dSimpleTrailRenderer::_ApplySettings(qIRsSettings* settings)
{
    qI3dTrailRenderer::_ApplySettings(settings);
    const auto* s = static_cast<const qC3dSimpleTrailRendererSetting*>(settings);
    if (s->m_bCameraFacing)
        return;
    qCVec3 axis = s->m_v3Axis;
    // If Normalize reports failure, the former axis stays.
    if (axis.Normalize())
        m_v3Axis = axis;
    if (qCVec3::IsParallel(m_v3SideReference, m_v3Axis))
        m_v3SideReference.Set(0.0f, 0.0f, 1.0f);
}

void qC3dSimpleTrailRenderer::Update(const qSTrailUpdateContext& context, f32)
{
    const auto* s = static_cast<const qC3dSimpleTrailRendererSetting*>(GetSettings());
    if (!s || !s->m_bCameraFacing || !context.m_pScene)
        return;
    const auto* scene = dynamic_cast<const qCGameScene*>(context.m_pScene);
    qCCameraSceneContext* cameras = scene ? scene->GetCameraContext() : nullptr;
    if (!cameras)
        return;
    qCMatrix4 world;
    cameras->GetOutputCamera().GetWorldMatrix(world);
    // With the camera's third row as axis, the sides from SideVector lie in the image plane, which
    // turns the flat of the ribbon to the viewer. The first row serves points that move straight
    // along the view.
    m_v3Axis = world.GetRow(2);
    m_v3SideReference = world.GetRow(0);
}

void qC3dSimpleTrailRenderer::_BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank)
{
    EmptyTrailMesh(mesh);
    const auto* s = static_cast<const qI3dTrailRendererSetting*>(GetSettings());
    const bool doubleSided = s ? s->m_bDoubleSided : true;
    for (const qCTrailTank::_qCTrail* trail : tank.m_vpTrails)
        _AppendTrailStrip(*trail, trail->m_oPoints, mesh, doubleSided);
}

// ---- smooth -------------------------------------------------------------------------------------

void qC3dSmoothTrailRenderer::_UpdateSegment(const qSTrailPoint* previous, const qSTrailPoint& p0,
                                             const qSTrailPoint& p1, const qSTrailPoint* next,
                                             qCBezierSpline& spline) const
{
    // The inner control points sit h times the segment length from the ends. At a shared point the
    // two segments take their handles from the same pair of neighbours, in opposite directions, so
    // the curve has no kink there.
    const auto* s = static_cast<const qC3dSmoothTrailRendererSetting*>(GetSettings());
    const f32 h = s ? s->m_fTension : 0.3f;
    const qCVec3& a = p0.m_v3Position;
    const qCVec3& b = p1.m_v3Position;
    const f32 length = (b - a).GetNorm();
    const qCVec3 delta = (b - a) * h;
    // Without a neighbour the handle lies on the straight segment: ends at x = 0 and x = 10 with h
    // = 0.3 give handles at 3 and 7.
    const qCVec3 c1 = previous ? a + TrailDirectionTo(previous->m_v3Position, b) * (h * length) : a + delta;
    const qCVec3 c2 = next ? b + TrailDirectionTo(next->m_v3Position, a) * (h * length) : b - delta;
    if (!spline.HasControlPoints())
        spline.ResetControlPoints();
    // Trail points are passed in unshifted, so a leftover origin would displace the curve when
    // _BuildGeometry adds it to the samples.
    if (!(spline.m_v3Origin == qCVec3(0.0f, 0.0f, 0.0f)))
    {
        spline.m_v3Origin = qCVec3(0.0f, 0.0f, 0.0f);
        spline.m_bSamplesValid = false;
    }
    spline.SetControlPoint(0, a);
    spline.SetControlPoint(1, c1);
    spline.SetControlPoint(2, c2);
    spline.SetControlPoint(3, b);
    spline.Build();
}

void qC3dSmoothTrailRenderer::UpdateSplines(qCTrailTank& tank) const
{
    for (qCTrailTank::_qCTrail* trail : tank.m_vpTrails)
    {
        // The test for n > 0 below keeps n - 1 from wrapping round on an empty trail. Surplus
        // splines may stay, since the loops over them stop at n - 1.
        const qCTVector<qSTrailPoint>& points = trail->m_oPoints;
        const u32 n = points.GetCount();
        // A trail fed by its emit point has one spline per segment; trails made otherwise get them
        // here.
        while (n > 0 && trail->m_oSplines.GetCount() < n - 1)
            trail->m_oSplines.AppendDefault();
        // Spline j joins points j and j + 1. With 4 points, spline 1 has neighbours 0 and 3,
        // spline 0 none before it and spline 2 none after.
        for (u32 j = 0; j + 1 < n; ++j)
        {
            qCBezierSpline& spline = trail->m_oSplines[j];
            if (spline.m_fMaxSquaredSegmentLength != 0.0f)
            {
                spline.m_fMaxSquaredSegmentLength = 0.0f;
                spline.m_bSamplesValid = false;
            }
            _UpdateSegment(j > 0 ? &points[j - 1] : nullptr, points[j], points[j + 1],
                           j + 2 < n ? &points[j + 2] : nullptr, spline);
        }
    }
}

void qC3dSmoothTrailRenderer::Update(const qSTrailUpdateContext& context, f32 dt)
{
    // Done outside the base call, which returns early when the ribbon does not face the camera.
    if (context.m_pGraphic)
        UpdateSplines(context.m_pGraphic->m_oTank);
    qC3dSimpleTrailRenderer::Update(context, dt);
}

void qC3dSmoothTrailRenderer::_BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank)
{
    EmptyTrailMesh(mesh);
    const auto* s = static_cast<const qI3dTrailRendererSetting*>(GetSettings());
    const bool doubleSided = s ? s->m_bDoubleSided : true;
    qCTVector<qSTrailPoint> resampled;
    for (const qCTrailTank::_qCTrail* trail : tank.m_vpTrails)
    {
        resampled.Clear();
        const qCTVector<qSTrailPoint>& points = trail->m_oPoints;
        const u32 n = points.GetCount();
        // A trail that has gained points since the last UpdateSplines can lack splines; it is
        // skipped rather than read past the end.
        if (n < 2 || trail->m_oSplines.GetCount() < n - 1)
            continue;
        for (u32 j = 0; j + 1 < n; ++j)
        {
            const qCBezierSpline& spline = trail->m_oSplines[j];
            const u32 m = spline.m_v3Samples.GetCount();
            // One index reads all three arrays, so their lengths must match. A spline that fails
            // this is left out and the strip runs straight across the gap.
            if (m == 0 || spline.m_vfSampleDistances.GetCount() != m || spline.m_v3SampleDirections.GetCount() != m)
                continue;
            // The last distance is the length of the curve. A segment of almost no length divides
            // by 1 instead.
            f32 total = spline.m_vfSampleDistances[m - 1];
            if (!(total > 1e-7f))
                total = 1.0f;
            const qSTrailPoint& a = points[j];
            const qSTrailPoint& b = points[j + 1];
            // The last sample is left out because the next spline starts there. Two splines of 10
            // samples give 9 + 9 points, and the final trail point appended below makes 19.
            for (u32 k = 0; k + 1 < m; ++k)
            {
                const f32 g = spline.m_vfSampleDistances[k] / total;
                qSTrailPoint* p = resampled.AppendDefault();
                p->m_v3Position = spline.m_v3Origin + spline.m_v3Samples[k];
                p->m_v3Direction = spline.m_v3SampleDirections[k];
                p->m_fSize = TrailLerp(a.m_fSize, b.m_fSize, g);
                p->m_oColor = TrailLerp(a.m_oColor, b.m_oColor, g);
                // _AppendTrailStrip cuts the tail by life, so interpolated lives let it cut
                // between two trail points.
                p->m_fLife = TrailLerp(a.m_fLife, b.m_fLife, g);
                p->m_fDistanceU = TrailLerp(a.m_fDistanceU, b.m_fDistanceU, g);
                p->m_v2UvOffset = qCVec2(TrailLerp(a.m_v2UvOffset.m_fX, b.m_v2UvOffset.m_fX, g),
                                         TrailLerp(a.m_v2UvOffset.m_fY, b.m_v2UvOffset.m_fY, g));
                qCVec3::Lerp(p->m_v3Velocity, a.m_v3Velocity, b.m_v3Velocity, g);
                p->m_fAlphaFactor = TrailLerp(a.m_fAlphaFactor, b.m_fAlphaFactor, g);
            }
        }
        if (resampled.IsEmpty())
            continue;
        resampled.Append(points[n - 1]);
        _AppendTrailStrip(*trail, resampled, mesh, doubleSided);
    }
}

// ---- Casteljau ----------------------------------------------------------------------------------

void qC3dCasteljauTrailRenderer::_BuildGeometry(qSTriangleMesh& mesh, qCTrailTank& tank)
{
    // Treats each edge of the ribbon as one Bezier curve with the edge points of the whole trail
    // as control points. Inner points pull the curve without having to lie on it, and moving one
    // changes the whole curve. Dead points are not cut off here.
    EmptyTrailMesh(mesh);
    const auto* s = static_cast<const qC3dCasteljauTrailRendererSetting*>(GetSettings());
    const bool doubleSided = s ? s->m_bDoubleSided : true;
    const u32 subdivisions = s ? s->m_uSubdivisions : 5;
    const u32 maxSamples = s ? s->m_uMaxSamples : 200;
    qCTVector<qCVec3> left, right, work;
    for (const qCTrailTank::_qCTrail* trail : tank.m_vpTrails)
    {
        const qCTVector<qSTrailPoint>& points = trail->m_oPoints;
        const u32 n = points.GetCount();
        if (n < 2)
            continue;
        // 64-bit arithmetic keeps a huge subdivision count from wrapping. With 5 subdivisions, 11
        // points want 10 x 6 = 60 samples, while 51 points want 300 and stop at a limit of 200. A
        // limit of 0 or 1 counts as none.
        u64 wanted = u64(n - 1) * (u64(subdivisions) + 1);
        if (maxSamples > 1 && wanted > maxSamples)
            wanted = maxSamples;
        // Every sample costs a de Casteljau pass over the trail: without a sample limit of their
        // own, counts from the data stop at kMaxStripSamples.
        const u32 count = u32(std::min<u64>(wanted, kMaxStripSamples));
        left.Clear();
        right.Clear();
        for (const qSTrailPoint& p : points)
        {
            const qCVec3 half = SideVector(p) * (0.5f * p.m_fSize);
            left.Append(p.m_v3Position + half);
            right.Append(p.m_v3Position - half);
        }
        qSVertex* pair = mesh.AddQuadStrip(count - 1, doubleSided);
        if (!pair)
            continue;
        const f32 inverseLifetime = trail->m_fLifetime != 0.0f ? 1.0f / trail->m_fLifetime : 0.0f;
        auto evaluate = [&work, n](const qCTVector<qCVec3>& control, f32 t) {
            // The passes overwrite their input, so they work on a copy; `control` is needed again
            // for the next sample.
            work.Clear();
            for (const qCVec3& c : control)
                work.Append(c);
            // Each level blends neighbours and leaves one point fewer: 4 control points take 3 + 2
            // + 1 = 6 blends. k must run upwards, because work[k + 1] has to hold the previous
            // level's value still.
            for (u32 level = n - 1; level > 0; --level)
                for (u32 k = 0; k < level; ++k)
                    qCVec3::Lerp(work[k], work[k], work[k + 1], t);
            return work[0];
        };
        for (u32 i = 0; i < count; ++i, pair += 2)
        {
            const f32 t = f32(i) / f32(count);
            // x is the sample's place among the trail points, for the fields that do not go
            // through the curve. With 60 samples over 11 points, sample 30 gives about 5.08, so a
            // = 5 and f = 0.08. A lone sample gets 0, which avoids dividing by zero.
            const f32 x = count > 1 ? f32(i) * f32(n - 1) / f32(count - 1) : 0.0f;
            const u32 a = std::min(u32(std::floor(x)), n - 1);
            const f32 f = x - f32(a);
            const qSTrailPoint& A = points[a];
            const qSTrailPoint& B = points[std::min(a + 1, n - 1)];
            f32 u = TrailLerp(A.m_v2UvOffset.m_fX, B.m_v2UvOffset.m_fX, f);
            // In the first segment the oldest point counts as having life 0, so life-based U
            // starts at the offset alone. With f = 0.5, a next life of 0.5 and a lifetime of 1, U
            // gains 0.25.
            if (trail->m_bUvByDistance)
                u += TrailLerp(A.m_fDistanceU, B.m_fDistanceU, f);
            else if (a > 0)
                u += TrailLerp(A.m_fLife * inverseLifetime, B.m_fLife * inverseLifetime, f);
            else
                u += f * B.m_fLife * inverseLifetime;
            const f32 v = TrailLerp(A.m_v2UvOffset.m_fY, B.m_v2UvOffset.m_fY, f);
            qCColor color = TrailLerp(A.m_oColor, B.m_oColor, f);
            color.m_fA = color.m_fA * TrailLerp(A.m_fAlphaFactor, B.m_fAlphaFactor, f) * trail->m_fAlpha;
            SetTrailPair(pair, evaluate(left, t), evaluate(right, t), u, v, color);
        }
    }
}

// Shows the geometry left by the last _Render and builds none itself. The vertices are in node
// space, so the node's world matrix places them and the matrix argument is ignored.
void qI3dTrailRenderer::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* node, const qCMatrix4&)
{
    if (!m_pMeshBuffer || !node)
        return;
    qSImDrawParams params;
    params.m_m4Transform = node->GetWorldMatrix();
    renderer.DrawMeshBuffer(m_pMeshBuffer.Get(), params);
}
