// Editing access to the elements of a polyline (qCLine3d): a single point, a single segment
// (segment i joins point i and point (i + 1) mod count) or the whole line. The access objects
// hold no state: every operation reads the line and the element index from the subject.
// The line's meta class offers them as adapters of the 3D access interfaces: the whole line under
// its default aspect, points and segments under the aspects below (one subject per element).
// Elements draw when the view marks them selected or highlighted, or else while the "3d Lines"
// debug-draw flag is on; a hidden line never draws.
#pragma once

#include "maths/Box.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/Access.h"
#include "meta/Subject.h"

class qCImRenderer;
class qCLine3d;
class qCMetaClass;
struct qSDraw3dState;

// The aspects that show a line as its points and as its segments (null before the line's meta
// class is filled).
qIMetaAspect* GetLine3dPointAspect();
qIMetaAspect* GetLine3dSegmentAspect();
// Adds both aspects and the adapters of the point, segment and whole-line accesses to the line's
// meta class (its fill step).
void AttachLine3dAccesses(qCMetaClass* meta);

// The line a subject edits (a qCLine3d or a class derived from it), or null.
qCLine3d* GetSubjectLine(const qCSubject& subject);

// Counting on a subject that references a line (0 without one).
u32 GetPointCount(const qCSubject& subject);
// (count < 2 ? 1 : count) - (closed ? 0 : 1).
u32 GetSegmentCount(const qCSubject& subject);
// The point at the subject's index; false (out untouched, nothing written) past the count.
bool GetPointValue(const qCSubject& subject, qCVec3& out);
bool SetPointValue(const qCSubject& subject, const qCVec3& value);

// Indices past the count change nothing.
class qCLine3dPointAccess
{
public:
    // A solid box of half size 0.1 and a horizontal circle of radius 0.5 around point i, in the
    // pulsed selection colour when selected, else the highlight colour when highlighted.
    static void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state);
    // Point i +- 0.5 on each axis when the line is shown and pickable and i is a point; otherwise
    // the inverted box (min +FLT_MAX, max -FLT_MAX), which pickers treat as not pickable.
    static void GetPickBox(const qCSubject& subject, qCBox3& out);
    // Hit or missed by the point's box; not pickable when hidden, unpickable or past the count.
    static qEPickResult Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t);
    static void Move(const qCSubject& subject, const qCVec3& delta);
    // About centre, by angle radians around the unit axis.
    static void Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle);
    static void Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre);
    // A copy of point i: appended after the last point (the copy is designated, index i + 1),
    // otherwise inserted before it (index i). out gets the same line and aspect.
    static const qCSubject& Duplicate(const qCSubject& subject, qCSubject& out);
    // Removes point i unless the line would keep fewer than two points; true when removed.
    static bool Delete(const qCSubject& subject);
};

class qCLine3dSegmentAccess
{
public:
    // One line from point i to point (i + 1) mod count, enabled and of size 3.
    static void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state);
    // The box around both ends grown by 0.5 when shown and pickable and i is a point; otherwise
    // the inverted box.
    static void GetPickBox(const qCSubject& subject, qCBox3& out);
    // Not pickable without a usable box; a hit needs two points and the segment's tube (its end
    // points' boxes excluded).
    static qEPickResult Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t);
    static void Move(const qCSubject& subject, const qCVec3& delta);
    static void Rotate(const qCSubject& subject, const qCVec3& centre, const qCVec3& axis, f32 angle);
    static void Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre);
    // The frame of the segment: identity for a segment shorter than the normalisation limit; rows
    // right and up (hint +Y) and the direction, or the identity rows when it runs along Y.
    static const qCQuaternion& GetRotation(const qCSubject& subject, qCQuaternion& out);
    // i < count - 1, or the closing segment of a closed line.
    static bool IsValidSegment(const qCSubject& subject);
    // Copies of both ends inserted between them (index i + 1 designates the first copy); the
    // closing segment appends copies of the last and the first point.
    static const qCSubject& Duplicate(const qCSubject& subject, qCSubject& out);
    // Removes the segment's points while the line keeps enough of them (three open, four closed);
    // true when something was removed.
    static bool Delete(const qCSubject& subject);
};

class qCLine3dAccess
{
public:
    // The whole polyline, closed when the line is (two points at least).
    static void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state);
    // The line's bounds grown by 0.5 when shown and pickable; otherwise the inverted box.
    static void GetPickBox(const qCSubject& subject, qCBox3& out);
    // Not pickable without a usable box; missed outside it or with fewer than two points; else the
    // nearest hit of the open segments (the closing segment of a closed line is not tried).
    static qEPickResult Pick(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t);
    static void Move(const qCSubject& subject, const qCVec3& delta);
};
