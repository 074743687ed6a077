/*
 * Draws, picks and edits a 3D line as a whole, by point or by segment; the whole line takes
 * drawing, picking and moving, its points and segments also rotation, scaling, duplication and
 * deletion. A subject carries the line object and an element index: GetSubjectLine turns it into a
 * line or null, and the element operations check the index against the point count before they
 * touch m_v3Points, which all of them share. The adapter templates near the end forward virtual
 * calls to these static operations. AttachLine3dAccesses registers the adapters and must run
 * before the two aspects can be found by name.
 */
#include "meta/maths/LineAccess.h"

#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Line.h"
#include "maths/OBox.h"
#include "maths/PhaseOscillator.h"
#include "maths/ShapeTests.h"
#include "maths/VectorOps.h"
#include "meta/Aspect.h"
#include "meta/MetaClass.h"
#include "meta/maths/MathsReflection.h"

#include <cfloat>
#include <cmath>

namespace
{
// Half the side of the pick cube around a point, and the padding of the whole line's pick box.
// Segments take their box from GetSegmentBox instead.
constexpr f32 kPickMargin = 0.5f;

// Puts the minimum above the maximum on every axis, so the box holds no point. The segment and
// whole-line Pick methods see this through IsUnpickableBox and stop there, which is also what
// keeps them from using a null line.
void SetInverted(qCBox3& box)
{
    box.m_v3Min = qCVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_v3Max = qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// Picking needs both flags set, while drawing goes by IsShown() in GetDrawnLine.
bool IsPickable(const qCLine3d& line)
{
    return line.m_bVisible && line.m_bOption;
}

// p rotated about c by the unit quaternion (s n, cos(a / 2)), s = sin(a / 2).
void RotatePoint(qCVec3& p, const qCVec3& c, const qCVec3& n, f32 angle)
{
    // Expands the quaternion product to v + 2w(q x v) + 2 q x (q x v). The axis n has to be of
    // unit length, otherwise the point is also stretched. With n = (0, 1, 0), a quarter turn and v
    // = (1, 0, 0), s and w are about 0.707, the two added terms are (0, 0, -1) and (-1, 0, 0), and
    // the offset becomes (0, 0, -1).
    const f32 s = std::sin(angle * 0.5f);
    const f32 w = std::cos(angle * 0.5f);
    const qCVec3 q = n * s;
    const qCVec3 v = p - c;
    const qCVec3 qv = q.Cross(v);
    p = c + v + qv * (2.0f * w) + q.Cross(qv) * 2.0f;
}

// Scales the offset from c per axis, so a point at c stays put, a factor of 0 flattens onto c and
// a negative one mirrors. With c = (1, 0, 0), k = (2, 1, 1) and p = (3, 5, 0) the offset (2, 5, 0)
// becomes (4, 5, 0) and p ends at (5, 5, 0).
void ScalePoint(qCVec3& p, const qCVec3& k, const qCVec3& c)
{
    const qCVec3 d = p - c;
    p = c + qCVec3(d.GetX() * k.GetX(), d.GetY() * k.GetY(), d.GetZ() * k.GetZ());
}

// The two ends of segment i (one index twice on a one-point line); false past the count.
bool SegmentEnds(const qCLine3d& line, u32 i, u32& a, u32& b)
{
    const u32 count = line.GetPointCount();
    // Also keeps an empty line away from the modulo below, which would divide by zero.
    if (i >= count)
        return false;
    a = i;
    // The last point wraps to the first: with 4 points, index 1 gives (1, 2) and index 3 gives (3,
    // 0). m_bClosed is not consulted here; IsValidSegment is the test that does so.
    b = (i + 1) % count;
    return true;
}

// Applies f in place to both ends of the subject's segment. The points are shared with the
// neighbouring segments, so those change shape as well.
template <class F>
void ForSegmentEnds(const qCSubject& subject, F&& f)
{
    qCLine3d* line = GetSubjectLine(subject);
    u32 a = 0, b = 0;
    if (!line || !SegmentEnds(*line, subject.GetIndex(), a, b))
        return;
    f(line->m_v3Points[a]);
    // On a one-point line both ends are the same point; without this test a move by 3 would shift
    // it by 6.
    if (b != a)
        f(line->m_v3Points[b]);
}

// Applies f in place to the subject's point, and does nothing when there is no line or the index
// is past its end.
template <class F>
void ForPoint(const qCSubject& subject, F&& f)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (line && subject.GetIndex() < line->GetPointCount())
        f(line->m_v3Points[subject.GetIndex()]);
}

// The view's marks, else the "3d Lines" flag, and then the line being shown.
const qCLine3d* GetDrawnLine(const qCSubject& subject, const qSDraw3dState& state)
{
    const qCLine3d* line = GetSubjectLine(subject);
    // Comes before the marks, so selecting or highlighting a hidden line does not make it draw.
    if (!line || !line->IsShown())
        return nullptr;
    if (!state.m_uSelected && !state.m_uHighlighted && !qIDebugDrawFlags::IsOn(qDebugDrawFlagId::Lines3d))
        return nullptr;
    return line;
}

// Fills out with the subject at another index and returns that same out, so the result lives only
// as long as the caller's object.
const qCSubject& Designate(const qCSubject& subject, qCSubject& out, u32 index)
{
    out = subject;
    out.SetIndex(index);
    // A subject without an aspect gets its type's default one; an aspect already set is kept, so a
    // duplicated point or segment stays under the aspect it was edited in.
    if (!out.GetAspect() && out.GetValueType())
        out.SetAspect(out.GetValueType()->GetDefaultAspect());
    return out;
}
} // namespace

// The gateway from a subject to its line: null unless the value exists and its type is qCLine3d or
// derives from it. The kind test must come before the cast, since a static_cast from void* checks
// nothing. The pointer refers to the subject's own object, so writes through it edit that line.
qCLine3d* GetSubjectLine(const qCSubject& subject)
{
    const qIMetaType* type = subject.GetValueType();
    void* value = subject.GetValueObject();
    if (!type || !value || !type->IsKindOf(GetMetaType<qCLine3d>()))
        return nullptr;
    return static_cast<qCLine3d*>(value);
}

u32 GetPointCount(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    return line ? line->GetPointCount() : 0;
}

u32 GetSegmentCount(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line)
        return 0;
    const u32 count = line->GetPointCount();
    // An open line has one segment fewer than points, a closed one has as many: 4 points give 3 or
    // 4. A single point counts as 1 segment when closed and 0 when open.
    return (count < 2 ? 1 : count) - (line->m_bClosed ? 0 : 1);
}

// Leaves out untouched when it returns false.
bool GetPointValue(const qCSubject& subject, qCVec3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || subject.GetIndex() >= line->GetPointCount())
        return false;
    out = line->m_v3Points[subject.GetIndex()];
    return true;
}

bool SetPointValue(const qCSubject& subject, const qCVec3& value)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line || subject.GetIndex() >= line->GetPointCount())
        return false;
    line->m_v3Points[subject.GetIndex()] = value;
    return true;
}

// --- Points ------------------------------------------------------------------------------------

void qCLine3dPointAccess::GetPickBox(const qCSubject& subject, qCBox3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || !IsPickable(*line) || i >= line->GetPointCount())
    {
        SetInverted(out);
        return;
    }
    const qCVec3 margin(kPickMargin, kPickMargin, kPickMargin);
    // A cube of side 1 centred on the point: for a point at (2, 0, 0) it runs from (1.5, -0.5,
    // -0.5) to (2.5, 0.5, 0.5).
    out.m_v3Min = line->m_v3Points[i] - margin;
    out.m_v3Max = line->m_v3Points[i] + margin;
}

// Tells a point that cannot be picked at all (no line, a flag off, index past the end) from one
// the pick segment merely misses.
qEPickResult qCLine3dPointAccess::Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t)
{
    const qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || !IsPickable(*line) || i >= line->GetPointCount())
        return qEPickResult_NotPickable;
    return line->PickPoint(i, from, to, t) ? qEPickResult_Hit : qEPickResult_Missed;
}

void qCLine3dPointAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    ForPoint(subject, [&](qCVec3& p) { p += delta; });
}

void qCLine3dPointAccess::Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle)
{
    ForPoint(subject, [&](qCVec3& p) { RotatePoint(p, centre, axis, angle); });
}

void qCLine3dPointAccess::Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre)
{
    ForPoint(subject, [&](qCVec3& p) { ScalePoint(p, scale, centre); });
}

// Copies the point in place and designates the copy, which coincides with the original until one
// of them is moved. With points A B C, index 1 gives A B B C and designates 1; index 2 gives A B C
// C and designates 3. If there is nothing to copy, the line is unchanged and out still receives
// the subject's own index.
const qCSubject& qCLine3dPointAccess::Duplicate(const qCSubject& subject, qCSubject& out)
{
    qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || i >= line->GetPointCount())
        return Designate(subject, out, i);
    // Held by value, because a reference into m_v3Points might not survive the insertion.
    const qCVec3 copy = line->m_v3Points[i];
    if (i + 1 == line->GetPointCount())
    {
        line->AddPoint(copy);
        return Designate(subject, out, i + 1);
    }
    line->InsertPoint(i, copy);
    return Designate(subject, out, i);
}

bool qCLine3dPointAccess::Delete(const qCSubject& subject)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line || line->GetPointCount() <= 2 || subject.GetIndex() >= line->GetPointCount())
        return false; // a line keeps at least two points
    line->RemovePoint(subject.GetIndex());
    return true;
}

// --- Segments ----------------------------------------------------------------------------------

void qCLine3dSegmentAccess::GetPickBox(const qCSubject& subject, qCBox3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    // The index is checked: the end index wraps by the count.
    if (!line || !IsPickable(*line) || subject.GetIndex() >= line->GetPointCount())
    {
        SetInverted(out);
        return;
    }
    line->GetSegmentBox(subject.GetIndex(), &out);
}

qEPickResult qCLine3dSegmentAccess::Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t)
{
    // GetPickBox does the checks on line, flags and index; a box that passes means the line
    // pointer fetched below is not null and the index is in range.
    qCOBox3 bounds;
    GetPickBox(subject, bounds.m_b3Box);
    if (IsUnpickableBox(bounds))
        return qEPickResult_NotPickable;
    const qCLine3d* line = GetSubjectLine(subject);
    // A one-point line can get past the box test but has no length to hit, so it reports a miss.
    return line->GetPointCount() > 1 && line->PickSegment(subject.GetIndex(), from, to, t) ? qEPickResult_Hit
                                                                                           : qEPickResult_Missed;
}

void qCLine3dSegmentAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { p += delta; });
}

void qCLine3dSegmentAccess::Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { RotatePoint(p, centre, axis, angle); });
}

void qCLine3dSegmentAccess::Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre)
{
    ForSegmentEnds(subject, [&](qCVec3& p) { ScalePoint(p, scale, centre); });
}

// Gives the segment an orientation whose third row is its direction from first to second end.
// Identity is returned when there is no such segment, when it is too short to normalise, or when
// it runs along the y axis.
const qCQuaternion& qCLine3dSegmentAccess::GetRotation(const qCSubject& subject, qCQuaternion& out)
{
    out.SetIdentity();
    const qCLine3d* line = GetSubjectLine(subject);
    u32 a = 0, b = 0;
    if (!line || !SegmentEnds(*line, subject.GetIndex(), a, b))
        return out;
    qCVec3 d = line->m_v3Points[b] - line->m_v3Points[a];
    // Written as a negated comparison so that a NaN length is turned away along with lengths too
    // small to normalise.
    if (!(d.GetSquaredNorm() > kVec3NormalizeLimit))
        return out;
    d.Normalize();
    qCVec3 rows[3] = {qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1)};
    // The right and up axes are built from the direction and world y, which fix no unique pair
    // when the two are parallel. A segment from (0, 0, 0) to (0, 5, 0) therefore keeps the
    // identity rows.
    if (!qCVec3::IsParallel(d, qCVec3(0, 1, 0)))
    {
        ComputeRightUpAxes(d, qCVec3(0, 1, 0), rows[0], rows[1]);
        rows[2] = d;
    }
    out.SetFromRotationRows(rows[0], rows[1], rows[2]);
    return out;
}

// With 4 points, indices 0 to 2 are segments of any line and 3 only of a closed one. The empty
// line is turned away first because count - 1 would wrap around in unsigned arithmetic.
bool qCLine3dSegmentAccess::IsValidSegment(const qCSubject& subject)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || line->GetPointCount() == 0)
        return false;
    const u32 i = subject.GetIndex();
    const u32 last = line->GetPointCount() - 1;
    return i < last || (i == last && line->m_bClosed);
}

const qCSubject& qCLine3dSegmentAccess::Duplicate(const qCSubject& subject, qCSubject& out)
{
    qCLine3d* line = GetSubjectLine(subject);
    const u32 i = subject.GetIndex();
    if (!line || i >= line->GetPointCount())
        return Designate(subject, out, i);
    const u32 count = line->GetPointCount();
    if (i + 1 < count)
    {
        // Both ends are copied before the first insertion, which shifts the later points and may
        // move the storage.
        const qCVec3 start = line->m_v3Points[i];
        const qCVec3 end = line->m_v3Points[i + 1];
        // The end goes in first and the start then at the same index, which leaves them in the
        // right order. For A B C and i = 0 the steps are A B B C, then A A B B C; the copy is
        // segment 1, joined to the originals by the zero-length segments 0 and 2.
        line->InsertPoint(i + 1, end);
        line->InsertPoint(i + 1, start);
    }
    else
    {
        // The segment from the last point back to the first has no later point to insert before,
        // so the copies go at the end: A B C with i = 2 becomes A B C C A, and segment 3 is the
        // copy from C to A.
        const qCVec3 last = line->m_v3Points[i];
        const qCVec3 first = line->m_v3Points[0];
        line->InsertPoint(i + 1, last);
        line->InsertPoint(i + 2, first);
    }
    return Designate(subject, out, i + 1);
}

// Removes a segment by removing points, and refuses whenever fewer than two points would be left.
// A closed line loses both ends of the segment and its neighbours become joined; an open one loses
// only the outer point when the segment is the first or last.
bool qCLine3dSegmentAccess::Delete(const qCSubject& subject)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (!line)
        return false;
    const u32 count = line->GetPointCount();
    const u32 i = subject.GetIndex();
    if (line->m_bClosed)
    {
        if (count < 4 || i >= count)
            return false;
        line->RemovePoint(i);
        // After the first removal the old i + 1 sits at i, except for the closing segment, whose
        // other end is point 0. With 5 points, i = 1 removes the old points 1 and 2, and i = 4
        // removes 4 and 0.
        line->RemovePoint(i == count - 1 ? 0 : i);
        return true;
    }
    // An open line of count points has segments 0 to count - 2. The two-point removal further down
    // is reached only with 4 or more points, so two remain there too.
    if (count < 3 || i >= count - 1)
        return false;
    if (i == 0)
        line->RemovePoint(0);
    else if (i == count - 2)
        line->RemovePoint(count - 1);
    else
    {
        // The same index twice: the first call removes the start and shifts the end into its
        // place. For A B C D and i = 1 this leaves A D.
        line->RemovePoint(i);
        line->RemovePoint(i);
    }
    return true;
}

// --- Whole line --------------------------------------------------------------------------------

void qCLine3dAccess::GetPickBox(const qCSubject& subject, qCBox3& out)
{
    const qCLine3d* line = GetSubjectLine(subject);
    if (!line || !IsPickable(*line))
    {
        SetInverted(out);
        return;
    }
    line->GetBounds(&out);
    const qCVec3 margin(kPickMargin, kPickMargin, kPickMargin);
    // The padding gives thickness to a box that would be flat, such as that of a line running
    // along one axis.
    out.m_v3Min -= margin;
    out.m_v3Max += margin;
}

qEPickResult qCLine3dAccess::Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t)
{
    qCOBox3 bounds;
    GetPickBox(subject, bounds.m_b3Box);
    if (IsUnpickableBox(bounds))
        return qEPickResult_NotPickable;
    // A cheap rejection against the padded box before the segments are tested one by one. The box
    // test gets no output for its parameter, since the reported t comes from the segments.
    const qCVec3 localFrom = bounds.m_m4Transform.WorldToLocalScaled(from);
    const qCVec3 localTo = bounds.m_m4Transform.WorldToLocalScaled(to);
    const qCLine3d* line = GetSubjectLine(subject);
    if (!SegmentIntersectsBox(localFrom, localTo, bounds.m_b3Box.m_v3Min, bounds.m_b3Box.m_v3Max, nullptr) ||
        line->GetPointCount() < 2)
        return qEPickResult_Missed;
    bool hit = false;
    f32 nearest = 0.0f;
    for (u32 i = 0; i + 1 < line->GetPointCount(); ++i)
    {
        f32 segmentT = 0.0f;
        // Keeps the smallest parameter, so the hit closest to from wins: hits at 0.7 and then 0.3
        // report 0.3. The hit flag is tested first because nearest means nothing until there has
        // been a hit.
        if (line->PickSegment(i, from, to, &segmentT) && (!hit || segmentT < nearest))
        {
            hit = true;
            nearest = segmentT;
        }
    }
    if (!hit)
        return qEPickResult_Missed;
    // t may be null, and it is written only on a hit.
    if (t)
        *t = nearest;
    return qEPickResult_Hit;
}

void qCLine3dAccess::Move(const qCSubject& subject, const qCVec3& delta)
{
    qCLine3d* line = GetSubjectLine(subject);
    if (line)
        for (qCVec3& p : line->m_v3Points)
            p += delta;
}

// --- Drawing -----------------------------------------------------------------------------------

void qCLine3dPointAccess::Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state)
{
    const qCLine3d* line = GetDrawnLine(subject, state);
    const u32 i = subject.GetIndex();
    if (!line || i >= line->GetPointCount())
        return;
    const qCVec3& point = line->m_v3Points[i];
    // A copy, because the state is const and shared by whatever else is drawn with it. Selection
    // wins over highlight when both are set, and an unmarked point keeps the state's colour.
    qSImDrawParams params = state.m_oParams;
    if (state.m_uSelected)
        params.m_oColor = GetSelectionColor();
    else if (state.m_uHighlighted)
        params.m_oColor = GetHighlightColor();
    renderer.DrawSolidBox(qSImBox(point, 0.1f), params);
    renderer.DrawCircle(point, 0.5f, qCVec3(0.0f, 1.0f, 0.0f), params);
}

void qCLine3dSegmentAccess::Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state)
{
    const qCLine3d* line = GetDrawnLine(subject, state);
    u32 a = 0, b = 0;
    if (!line || !SegmentEnds(*line, subject.GetIndex(), a, b))
        return;
    // Only the wireframe mode and size are overridden; unlike points, segments keep the state's
    // colour even when selected or highlighted.
    qSImDrawParams params = state.m_oParams;
    params.m_bWireframe = true;
    params.m_fSize = 3.0f;
    renderer.DrawLine(line->m_v3Points[a], line->m_v3Points[b], params);
}

void qCLine3dAccess::Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state)
{
    const qCLine3d* line = GetDrawnLine(subject, state);
    if (!line)
        return;
    renderer.DrawPolyline(line->m_v3Points, line->m_bClosed, state.m_oParams);
}

// --- Adapters ----------------------------------------------------------------------------------

namespace
{
// Used both to register the aspects and to look them up in FindLineAspect, so the two sides cannot
// drift apart.
const qCTStringRef<qChar> kPointAspectName = "Line3dPoints"_qs;
const qCTStringRef<qChar> kSegmentAspectName = "Line3dSegments"_qs;

// The element being edited is told by the subject's index, so each access is a thin forwarder to
// the element kind's operations.
template <class Kind>
class qCTLinePick3dAccess : public qIPick3dAccess
{
public:
    qEPickResult PickSegment(const qCSubject& subject, void*, const qCVec3& from, const qCVec3& to, f32* t) override
    {
        return Kind::Pick(subject, from, to, t);
    }
    // Writes only the box and leaves the transform of out as the caller passed it; the box is in
    // the same space as the line's points.
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void*) override { Kind::GetPickBox(subject, out.m_b3Box); }
};

template <class Kind>
class qCTLineDraw3dAccess : public qIDraw3dAccess
{
public:
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        Kind::Draw(subject, renderer, state);
    }
};

template <class Kind>
class qCTLineMove3dAccess : public qIMove3dAccess
{
public:
    void Move(const qCSubject& subject, const qCVec3& delta, void*) override { Kind::Move(subject, delta); }
};

template <class Kind>
class qCTLineRotate3dAccess : public qIRotate3dAccess
{
public:
    void Rotate(const qCSubject& subject, const qCVec3& point, const qCVec3& axis, f32 angle) override
    {
        Kind::Rotate(subject, point, axis, angle);
    }
    const qCQuaternion& GetRotation(const qCSubject& subject, qCQuaternion& out) override
    {
        // Decided at compile time: a Kind that offers GetRotation, as the segment access does,
        // answers for itself, and the others fall back to the base class.
        if constexpr (requires { Kind::GetRotation(subject, out); })
            return Kind::GetRotation(subject, out);
        else
            return qIRotate3dAccess::GetRotation(subject, out);
    }
};

template <class Kind>
class qCTLineScale3dAccess : public qIScale3dAccess
{
public:
    void Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre) override
    {
        Kind::Scale(subject, scale, centre);
    }
    // Points carry no scale of their own: scaling moves them.
    void GetScale(const qCSubject&, qCVec3& out) override { out = qCVec3(1.0f, 1.0f, 1.0f); }
};

template <class Kind>
class qCTLineDuplicateAccess : public qIDuplicateAccess
{
public:
    const qCSubject& Duplicate(const qCSubject& subject, qCSubject& out) override
    {
        return Kind::Duplicate(subject, out);
    }
};

template <class Kind>
class qCTLineDeleteAccess : public qIDeleteAccess
{
public:
    bool Delete(const qCSubject& subject) override { return Kind::Delete(subject); }
};

// One subject per point or per segment of the line the value holds.
const qCLine3d* LineOf(const qCVariant& value)
{
    const qIMetaType* type = value.GetType();
    // The same guard as in GetSubjectLine, for a variant: the type must be checked before the
    // untyped pointer is cast.
    if (!type || !value.GetValue() || !type->IsKindOf(GetMetaType<qCLine3d>()))
        return nullptr;
    return static_cast<const qCLine3d*>(value.GetValue());
}

u32 CountPoints(const qCVariant& value, qCTVector<qCSubject>&, u32)
{
    const qCLine3d* line = LineOf(value);
    return line ? line->GetPointCount() : 0;
}

// Must agree with GetSegmentCount, as the count decides which indices become subjects. An open
// line of 4 points yields 3, so the wrap from point 3 to point 0 gets no subject. The list passed
// in is left untouched.
u32 CountSegments(const qCVariant& value, qCTVector<qCSubject>&, u32)
{
    const qCLine3d* line = LineOf(value);
    if (!line)
        return 0;
    const u32 count = line->GetPointCount();
    return (count < 2 ? 1 : count) - (line->m_bClosed ? 0 : 1);
}

// Searches the line class's aspects by name and returns the first match. The result is null when
// the type is not a qCMetaClass or when AttachLine3dAccesses has not yet added the aspects.
qIMetaAspect* FindLineAspect(const qCTStringRef<qChar>& name)
{
    const auto* meta = dynamic_cast<const qCMetaClass*>(GetMetaType<qCLine3d>());
    if (!meta)
        return nullptr;
    for (qIMetaAspect* aspect : meta->GetAspects())
        if (aspect->GetName() == name)
            return aspect;
    return nullptr;
}

// Attaches the full set of editing adapters under one aspect. Kind has to provide every operation
// they forward to; GetRotation alone is optional.
template <class Kind>
void AttachElementAdapters(qCMetaClass* meta, qIMetaAspect* aspect)
{
    AttachAdapter<qIDraw3dAccess, qCTLineDraw3dAccess<Kind>>(meta, aspect);
    AttachAdapter<qIPick3dAccess, qCTLinePick3dAccess<Kind>>(meta, aspect);
    AttachAdapter<qIMove3dAccess, qCTLineMove3dAccess<Kind>>(meta, aspect);
    AttachAdapter<qIRotate3dAccess, qCTLineRotate3dAccess<Kind>>(meta, aspect);
    AttachAdapter<qIScale3dAccess, qCTLineScale3dAccess<Kind>>(meta, aspect);
    AttachAdapter<qIDuplicateAccess, qCTLineDuplicateAccess<Kind>>(meta, aspect);
    AttachAdapter<qIDeleteAccess, qCTLineDeleteAccess<Kind>>(meta, aspect);
}
} // namespace

qIMetaAspect* GetLine3dPointAspect()
{
    return FindLineAspect(kPointAspectName);
}

qIMetaAspect* GetLine3dSegmentAspect()
{
    return FindLineAspect(kSegmentAspectName);
}

// Creates the point and segment aspects, then attaches the adapters to them. meta should be the
// class that GetMetaType<qCLine3d>() returns, since FindLineAspect searches there. A null meta is
// ignored.
void AttachLine3dAccesses(qCMetaClass* meta)
{
    if (!meta)
        return;
    auto* points = new qCCustomMetaAspect;
    // The callback makes the number of subjects follow the line's current points instead of being
    // fixed at registration.
    points->SetSubjectCountCallback(&CountPoints);
    meta->AddAspect(points, 0, kPointAspectName);
    auto* segments = new qCCustomMetaAspect;
    segments->SetSubjectCountCallback(&CountSegments);
    meta->AddAspect(segments, 0, kSegmentAspectName);

    AttachElementAdapters<qCLine3dPointAccess>(meta, points);
    AttachElementAdapters<qCLine3dSegmentAccess>(meta, segments);
    // The whole line: under the class's default aspect.
    AttachAdapter<qIDraw3dAccess, qCTLineDraw3dAccess<qCLine3dAccess>>(meta);
    // The whole line's adapters are attached one by one because qCLine3dAccess has no rotate,
    // scale, duplicate or delete operation for AttachElementAdapters to forward to.
    AttachAdapter<qIPick3dAccess, qCTLinePick3dAccess<qCLine3dAccess>>(meta);
    AttachAdapter<qIMove3dAccess, qCTLineMove3dAccess<qCLine3dAccess>>(meta);
}
