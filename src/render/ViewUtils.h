// Small view and transform helpers beside the immediate renderer. Matrices are row-major and points
// row vectors (p × M): rows 0-2 hold the axes, row 3 the translation.
#pragma once

#include "platform/Types.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

// What a view projects with: world to clip, its inverse, and the viewport size in pixels.
struct qSViewportProjection
{
    qCMatrix4 m_m4ViewProjection;
    qCMatrix4 m_m4InverseViewProjection;
    f32 m_fWidth = 1.0f;
    f32 m_fHeight = 1.0f;
    f32 m_fInvWidth = 1.0f;
    f32 m_fInvHeight = 1.0f;

    // Fills the inverse and the sizes from a view-projection matrix and a viewport.
    void Set(const qCMatrix4& viewProjection, f32 width, f32 height);
};

// (p × M) divided by its w.
qCVec3 TransformPointProjective(const qCMatrix4& m, const qCVec3& p);
// p × (rows 0-2 of M) + row 3.
qCVec3 TransformPointAffine(const qCMatrix4& m, const qCVec3& p);
// v × the 3×3 part of M.
qCVec3 RotateVector(const qCMatrix4& m, const qCVec3& v);
// Pixel x and y (y down), clip-space z.
qCVec3 ProjectToScreen(const qSViewportProjection& view, const qCVec3& p);
// The world point of pixel (x, y) at clip-space depth z.
qCVec3 UnprojectFromScreen(const qSViewportProjection& view, const qCVec3& s);
qCVec3 ProjectPoint(const qSViewportProjection& view, const qCVec3& p);

// A view matrix looking from eye at target; the backward axis is (0, 0, 1) when eye and target
// coincide, the side axis (1, 0, 0) when up runs along the view.
void SetLookAt(qCMatrix4& out, const qCVec3& eye, const qCVec3& target, const qCVec3& up);
// Depth from n to f mapped to [0, 1] looking down -z.
void SetOrthographic(qCMatrix4& out, f32 w, f32 h, f32 n, f32 f);
void SetInverse(qCMatrix4& out, const qCMatrix4& m);
// Rows right and up from the forward axis and an up hint, row 2 the forward axis.
void SetBasisFromForward(qCMatrix4& out, const qCVec3& forward, const qCVec3& upHint);
// out = m2 then m1 for affine matrices (a point is transformed by m2, then by m1).
void SetProductAffine(const qCMatrix4& m1, const qCMatrix4& m2, qCMatrix4& out);
// out = b × a (b applied first).
void SetProduct(qCMatrix4& out, const qCMatrix4& a, const qCMatrix4& b);

// 2 acos of the four-component dot product (not made absolute: q and -q are 2π apart).
f32 AngleBetween(const qCQuaternion& q1, const qCQuaternion& q2);
// v rotated by the conjugate of q.
qCVec3 RotateByInverse(const qCQuaternion& q, const qCVec3& v);
qCVec3 AxisX(const qCQuaternion& q);
qCVec3 AxisY(const qCQuaternion& q);
qCVec3 AxisZ(const qCQuaternion& q);
void FromMatrixRows(qCQuaternion& q, const qCMatrix4& m);

// Halvings of half the smaller of the box's x and z extents while above the minimum cell size,
// at most 64.
u32 QuadTreeDepth(f32 extentX, f32 extentZ, f32 minimumCellSize);
