/*
 * Moves the head of a trail frame by frame and feeds it into the trail, and serializes the emitter
 * settings in their several stored layouts. BeginTrail takes a head from the graphic and places it
 * at the emission point. The concrete Update first calls the base Update for position, speed and
 * stop countdown, then sets the head's direction and U and calls AddPoint. Without a head, only
 * the base part has an effect.
 */
#include "effects/trails/TrailEmitters.h"

#include "effects/ParticleEffector.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cmath>

namespace
{
// Below this a move keeps the head's direction.
constexpr f32 kMinDirectionMove = 0.05f;

u32 gSharedEmitterState = 1;

void FillEmitterSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 5);
}
Q_RS_CLASS_FILL(FillStick, "Stick emitter", 1, 2)
Q_RS_CLASS_FILL(FillPoint, "Point emitter", 1, 2)

void FillUvMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {{TrailUvMode_Fetch, "Fetch", nullptr}, {TrailUvMode_Repeat, "Repeat", nullptr}};
    FillEnumMetaClass(meta, "qS3dTrailUvMode", "3d Trail UV mode", kValues, 2);
}

bool SkipStoredFloats(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    return true;
}

bool SkipStoredBool(qISerializer& s)
{
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

bool SerializeTrailColor(qISerializer& s, qCColor& c)
{
    return s.SerializeFloat(c.m_fR, nullptr) && s.SerializeFloat(c.m_fG, nullptr) &&
           s.SerializeFloat(c.m_fB, nullptr) && s.SerializeFloat(c.m_fA, nullptr);
}

bool SerializeUvMode(qISerializer& s, qS3dTrailUvMode& mode)
{
    i32 value = i32(mode);
    if (!s.SerializeInt(value, nullptr))
        return false;
    if (value < 0 || value > 1)
    {
        s.ReportError("qI3dTrailEmitterSetting: UV mode %d is not 0 (Fetch) or 1 (Repeat)", value);
        return false;
    }
    mode = qS3dTrailUvMode(value);
    return true;
}

// The unit direction between two points, or the direction kept when they nearly coincide.
void SetTrailDirectionBetween(qCVec3& direction, const qCVec3& from, const qCVec3& to)
{
    const qCVec3 d = to - from;
    // The limit below applies to the squared length: 1e-7 is a distance of about 0.0003. It also
    // keeps the division away from zero.
    const f32 squared = d.GetSquaredNorm();
    if (squared < 1e-7f)
        return;
    direction = d * (1.0f / std::sqrt(squared));
}
} // namespace

Q_META_ENUM_REGISTER(qS3dTrailUvMode, &FillUvMode)

Q_META_CLASS_REGISTER(qI3dTrailEmitterSetting, qIRsSettings, MetaClassOption_Abstract, &FillEmitterSetting)
Q_META_CLASS_REGISTER(qI3dTrailEmitter, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC3dTrailEmitterPointSettings, qI3dTrailEmitterSetting, MetaClassOption_NoCopy, &FillPoint)
Q_META_CLASS_REGISTER(qC3dTrailEmitterPoint, qI3dTrailEmitter, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dTrailEmitterStickSettings, qI3dTrailEmitterSetting, MetaClassOption_NoCopy, &FillStick)
Q_META_CLASS_REGISTER(qC3dTrailEmitterStick, qI3dTrailEmitter, MetaClassOption_None, nullptr)

u32& GetSharedTrailEmitterRandomState()
{
    return gSharedEmitterState;
}

// ---- settings -----------------------------------------------------------------------------------

bool qI3dTrailEmitterSetting::Serialize(qISerializer& s)
{
    // An older class version (as read, or as the meta class carries it) has that version's layout.
    const u32 minor = GetEffectClassMinor(s, qI3dTrailEmitterSetting::GetStaticMetaClass());
    if (!s.SerializeBool(m_bActive, nullptr) || !m_v3Offset.Serialize(s) ||
        !s.SerializeFloat(m_fPointLifetime, nullptr) || !s.SerializeFloat(m_fMinSegmentLength, nullptr))
        return false;
    if (minor <= 3 && !SkipStoredBool(s))
        return false;
    // Data before 1.5 store half the width.
    const f32 scale = minor <= 4 ? 2.0f : 1.0f;
    // Dividing first lets one path serve reading and writing. With minor 4 a width of 1.0 goes out
    // as 0.5, and a stored 0.5 comes back as 1.0; from minor 5 the scale is 1 and nothing changes.
    f32 width = m_fWidth / scale;
    if (!s.SerializeFloat(width, nullptr))
        return false;
    m_fWidth = width * scale;
    if (minor >= 1 && minor <= 3 && !SkipStoredFloats(s, 3))
        return false;
    // Minor 2 stands for two layouts: after the three dropped floats comes either a colour or a UV
    // mode with its length. The presence of the named resource decides, so the resource root must
    // be filled before such data are read.
    if (minor == 2)
    {
        if (!GetResourceRoot().Find(qCTStringRef<>("Vantor1Resources")).IsEmpty())
            return SerializeTrailColor(s, m_oTrailColor);
        return SerializeUvMode(s, m_eUvMode) && s.SerializeFloat(m_fUvLength, nullptr);
    }
    // Minors 0 and 1 end here; colour, UV mode and UV length keep the values they had.
    if (minor < 3)
        return true;
    return SerializeTrailColor(s, m_oTrailColor) && SerializeUvMode(s, m_eUvMode) &&
           s.SerializeFloat(m_fUvLength, nullptr);
}

// The base part comes first and has its own version; the minor used here belongs to this class.
// Minor 0 has three floats and a bool to drop, minor 1 only the bool, and minor 2 adds nothing to
// the base part.
bool qC3dTrailEmitterPointSettings::Serialize(qISerializer& s)
{
    if (!qI3dTrailEmitterSetting::Serialize(s))
        return false;
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (minor == 0 && !SkipStoredFloats(s, 3))
        return false;
    return minor > 1 || SkipStoredBool(s);
}

qIMetaClass* qC3dTrailEmitterPointSettings::GetRuntimeMetaClass() const
{
    return qC3dTrailEmitterPoint::GetStaticMetaClass();
}

bool qC3dTrailEmitterStickSettings::Serialize(qISerializer& s)
{
    if (!qI3dTrailEmitterSetting::Serialize(s))
        return false;
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    // Minor 0 has three floats to drop, minor 1 has no data of its own, and minor 2 brings the
    // axis. Older data therefore leave the axis at its present value.
    if (minor == 0 && !SkipStoredFloats(s, 3))
        return false;
    return minor < 2 || m_v3StickAxis.Serialize(s);
}

qIMetaClass* qC3dTrailEmitterStickSettings::GetRuntimeMetaClass() const
{
    return qC3dTrailEmitterStick::GetStaticMetaClass();
}

// ---- base runtime -------------------------------------------------------------------------------

void qI3dTrailEmitter::_ApplySettings(qIRsSettings* settings)
{
    m_fWidth = static_cast<const qI3dTrailEmitterSetting*>(settings)->m_fWidth;
}

void qI3dTrailEmitter::SetRandomState(u32* state)
{
    m_pRandomState = state ? state : &GetSharedTrailEmitterRandomState();
}

qCVec3 qI3dTrailEmitter::_EmissionPoint(const qSTrailUpdateContext& context) const
{
    const qCVec3& offset = GetEmitterSettings()->m_v3Offset;
    return context.m_pSimulationMatrix ? context.m_pSimulationMatrix->TransformPoint(offset) : offset;
}

void qI3dTrailEmitter::BeginTrail(const qSTrailUpdateContext& context)
{
    const qI3dTrailEmitterSetting* s = GetEmitterSettings();
    m_bEmitting = true;
    m_fStopCountdown = s->m_fPointLifetime;
    m_bStopRequested = false;
    // A head that still exists is kept, with only the flags and the countdown restarted. Without a
    // graphic the emitter counts as emitting but has no head.
    if (m_pEmitPoint || !context.m_pGraphic)
        return;
    m_pEmitPoint = context.m_pGraphic->CreateEmitPoint(s->m_fPointLifetime, 1.0f);
    qSTrailPoint& head = m_pEmitPoint->m_oPoint;
    head.m_fSize = m_fWidth;
    head.m_fBaseSize = m_fWidth;
    m_pEmitPoint->m_pTrail->m_bUvByDistance = s->m_eUvMode == TrailUvMode_Repeat;
    m_pEmitPoint->m_pTrail->m_fUvLength = s->m_fUvLength;
    m_pEmitPoint->m_fMinSegmentLength = s->m_fMinSegmentLength;
    const qCVec3 p = _EmissionPoint(context);
    // Also the base for the speed, so the first Update measures from here and not from where an
    // earlier trail ended.
    m_v3LastPosition = p;
    head.m_v3Position = p;
    m_pEmitPoint->SetStartIfUnset(p);
    _InitHead(context);
}

void qI3dTrailEmitter::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    const qCVec3 p = _EmissionPoint(context);
    // A move of 0.5 in 0.02 seconds gives 25. A frame of almost no length gives 0 instead of a
    // division by zero.
    m_fSpeed = dt > 1e-7f ? (p - m_v3LastPosition).GetNorm() / dt : 0.0f;
    m_v3LastPosition = p;
    // With a point lifetime of 0.5, IsFinished turns true half a second after the stop request.
    if (m_bStopRequested)
        m_fStopCountdown -= dt;
}

// ---- point --------------------------------------------------------------------------------------

void qC3dTrailEmitterPoint::_InitHead(const qSTrailUpdateContext&)
{
    m_pEmitPoint->m_oPoint.m_v3Direction.Set(1.0f, 0.0f, 0.0f);
}

void qC3dTrailEmitterPoint::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    qI3dTrailEmitter::Update(context, time);
    if (!m_pEmitPoint || !m_pEmitPoint->m_pTrail)
        return;
    qCTrailGraphic3dObject::_qCEmitPoint& emit = *m_pEmitPoint;
    qCTrailTank::_qCTrail& trail = *emit.m_pTrail;
    qSTrailPoint& head = emit.m_oPoint;
    head.m_v3Position = m_v3LastPosition;
    emit.SetStartIfUnset(m_v3LastPosition);
    // A UV length of 0 would divide by zero: U then stays 0.
    const f32 inverseLength = trail.m_fUvLength != 0.0f ? 1.0f / trail.m_fUvLength : 0.0f;
    qCTVector<qSTrailPoint>& points = trail.m_oPoints;
    // The count is from before this frame's feed: with two or more points, points[n - 1] is still
    // the head as last fed and points[n - 2] the last fixed point.
    const u32 n = points.GetCount();
    if (n == 0)
    {
        const qCVec3 move = head.m_v3Position - emit.m_v3PreviousPosition;
        const f32 h = move.GetNorm();
        if (h > kMinDirectionMove)
            head.m_v3Direction = move * (1.0f / h);
        // The empty trail gets two points here, the start and the head. The newer one takes its U
        // from the distance between them: 3 units at a UV length of 2 give 1.5.
        emit.AddPoint();
        if (points.GetCount() >= 2)
            points[1].m_fDistanceU = h * inverseLength;
        return;
    }
    if (n >= 2)
    {
        // Measured from the fixed point and not from last frame, so slow travel can still add up
        // to more than the direction limit.
        const qSTrailPoint& before = points[n - 2];
        const qCVec3 move = head.m_v3Position - before.m_v3Position;
        const f32 d = move.GetNorm();
        if (d > kMinDirectionMove)
            head.m_v3Direction = move * (1.0f / d);
        // This is the fixed point's U plus d over the UV length: with length 2, U 1.5 and d 1 it
        // is (2 * 1.5 + 1) * 0.5 = 2.
        head.m_fDistanceU = (trail.m_fUvLength * before.m_fDistanceU + d) * inverseLength;
    }
    // The last fixed point faces along the line between its neighbours, which softens corners:
    // points at (0,0,0), (1,0,0) and (1,1,0) give the middle one (0.71,0.71,0). With two points
    // the start faces the newest.
    if (n >= 3)
        SetTrailDirectionBetween(points[n - 2].m_v3Direction, points[n - 3].m_v3Position, points[n - 1].m_v3Position);
    else if (n == 2)
        SetTrailDirectionBetween(points[0].m_v3Direction, points[0].m_v3Position, points[1].m_v3Position);
    emit.AddPoint();
}

// ---- stick --------------------------------------------------------------------------------------

void qC3dTrailEmitterStick::_InitHead(const qSTrailUpdateContext& context)
{
    qCVec3 axis = static_cast<const qC3dTrailEmitterStickSettings*>(GetSettings())->m_v3StickAxis;
    // If Normalize returns false, the axis held so far stays, (1,0,0) at first. Update works from
    // this copy, so a changed setting takes effect with the next new head.
    if (axis.Normalize())
        m_v3StickAxis = axis;
    qSTrailPoint& head = m_pEmitPoint->m_oPoint;
    head.m_v3Direction =
        context.m_pSimulationMatrix ? context.m_pSimulationMatrix->TransformDirection(m_v3StickAxis) : m_v3StickAxis;
    head.m_oColor = m_oColor;
}

void qC3dTrailEmitterStick::Update(const qSTrailUpdateContext& context, const qSTime& time)
{
    qI3dTrailEmitter::Update(context, time);
    if (!m_pEmitPoint || !m_pEmitPoint->m_pTrail)
        return;
    qCTrailGraphic3dObject::_qCEmitPoint& emit = *m_pEmitPoint;
    qCTrailTank::_qCTrail& trail = *emit.m_pTrail;
    qSTrailPoint& head = emit.m_oPoint;
    head.m_v3Position = m_v3LastPosition;
    emit.SetStartIfUnset(m_v3LastPosition);
    // Taken anew each frame, so the ribbon turns with the simulation matrix even when the emitter
    // stays in place. Points already fixed are not turned here.
    head.m_v3Direction =
        context.m_pSimulationMatrix ? context.m_pSimulationMatrix->TransformDirection(m_v3StickAxis) : m_v3StickAxis;
    const f32 inverseLength = trail.m_fUvLength != 0.0f ? 1.0f / trail.m_fUvLength : 0.0f;
    qCTVector<qSTrailPoint>& points = trail.m_oPoints;
    const u32 n = points.GetCount();
    if (n == 0)
    {
        emit.AddPoint();
        if (points.GetCount() >= 2)
            points[1].m_fDistanceU = (head.m_v3Position - emit.m_v3PreviousPosition).GetNorm() * inverseLength;
        return;
    }
    if (n >= 2)
    {
        const qSTrailPoint& before = points[n - 2];
        head.m_fDistanceU =
            ((head.m_v3Position - before.m_v3Position).GetNorm() + trail.m_fUvLength * before.m_fDistanceU) *
            inverseLength;
    }
    emit.AddPoint();
}

void qI3dTrailEmitterSetting::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const
{
    if (m_bActive)
        renderer.DrawMarker(m.TransformPoint(m_v3Offset), 0.2f, 0.0f, qSImDrawParams(qCColor(1.0f, 1.0f, 1.0f, 1.0f)));
}

void qI3dTrailEmitter::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode* node, const qCMatrix4& m)
{
    if (const qI3dTrailEmitterSetting* s = GetEmitterSettings(); s && node)
        s->DebugDraw(EditorDrawMatrix(node, m), renderer);
}
