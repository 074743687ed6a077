// A camera's projection record and the screen projections built on it. Normalised device
// coordinates run from -1 to 1 with y up; pixel coordinates from 0 to the viewport size with y
// down.
#pragma once

#include "platform/Types.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCBox3;
class qCFloatRect;
class qCOBox3;

struct qSViewProjection
{
    enum : u32
    {
        kViewProjection = 1,
        kInverse = 2,
        kBoth = 3,
    };

    u32 m_uParts = 0; // which matrices are valid
    qCMatrix4 m_mViewProjection;
    qCMatrix4 m_mInverse;
    f32 m_fWidth = 0.0f;
    f32 m_fHeight = 0.0f;
    f32 m_fInvWidth = 0.0f;
    f32 m_fInvHeight = 0.0f;

    // Screen size in pixels of a world vector, and the same in normalised device units.
    void ProjectExtent(qCVec2& out, const qCVec3& v) const;
    void ProjectExtentNdc(qCVec2& out, const qCVec3& v) const;
    // Pixel position (x, y), z the normalised depth.
    qCVec3 ProjectToScreen(const qCVec3& p) const;
    // World point at a pixel and a normalised depth.
    void UnprojectPixel(qCVec3& out, i32 x, i32 y, f32 depth) const;
    void UnprojectPixel(qCVec3& out, f32 x, f32 y, f32 depth) const;
    void UnprojectPixel(qCVec3& out, const qCVec2& pixel, f32 depth) const;
    void UnprojectNdc(qCVec3& out, const qCVec2& ndc, f32 depth) const;
    // The world points at depths 0 and 1 under a normalised device position.
    void GetNdcRay(const qCVec2& ndc, qCVec3& nearPoint, qCVec3& farPoint) const;
};

void NdcExtentToPixels(qCVec2& out, const qCVec2& ndc, const qCVec2& size);
void NdcToPixels(qCVec2& out, const qCVec2& ndc, const qCVec2& size);
void PixelsToNdc(qCVec2& out, const qCVec2& pixel, const qCVec2& reciprocalSize);
// The point projected to pixels lies strictly inside the rectangle.
bool IsPointInScreenRect(const qSViewProjection& projection, const qCVec3& p, const qCFloatRect& rect);
// The eight corners of the box (x slowest, then y, then z) projected and tested as above: all of
// them inside (all) or at least one.
bool IsBoxInScreenRect(const qSViewProjection& projection, const qCBox3& box, const qCFloatRect& rect, bool all);
// The same with the corners of the local box taken through the oriented box's transform.
bool IsOrientedBoxInScreenRect(const qSViewProjection& projection, const qCOBox3& box, const qCFloatRect& rect,
                               bool all);
