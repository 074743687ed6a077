// Quadric-error edge-collapse simplification of triangle meshes: every vertex carries the summed
// plane quadrics of its triangles and an edge collapses into the point minimising the sum of its
// ends' quadrics. Count mode runs passes with a growing threshold until a target triangle count;
// threshold mode runs passes with a threshold growing by a fixed step, collapsing only edges
// between interior vertices, until a pass collapses nothing.
#pragma once

#include "platform/Types.h"

#include <vector>

struct qSTriangleMesh;

struct qSMeshSimplifySettings
{
    u8 m_uThresholdMode = 0;            // non-zero: threshold mode
    f32 m_fRatio = 1.0f;                // count mode: target at most ratio x source vertex count when below 1
    u32 m_uTargetCount = 0xFFFFFFFFu;   // 0xFFFFFFFF: no target
    u32 m_uMaxIterations = 0;           // threshold mode
    f32 m_fThresholdStep = 0.0f;        // threshold mode

    bool IsEmptyResult() const { return m_fRatio <= 0.0f || m_uTargetCount < 3; }
    bool IsPassThrough(const qSTriangleMesh& source) const;
};

// Upper triangle of a symmetric 4 x 4 matrix in row order: a², ab, ac, ad, b², bc, bd, c², cd, d².
struct qSQuadric
{
    f64 m_ad[10] = {};

    qSQuadric() = default;
    explicit qSQuadric(f64 fill)
    {
        for (f64& v : m_ad)
            v = fill;
    }
    qSQuadric(f64 m0, f64 m1, f64 m2, f64 m3, f64 m4, f64 m5, f64 m6, f64 m7, f64 m8, f64 m9)
        : m_ad{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9}
    {
    }
    // The quadric of the plane ax + by + cz + d = 0.
    static qSQuadric FromPlane(f64 a, f64 b, f64 c, f64 d)
    {
        return qSQuadric(a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d);
    }
    f64 operator[](u32 i) const { return m_ad[i]; }
    qSQuadric operator+(const qSQuadric& o) const
    {
        qSQuadric r;
        for (u32 i = 0; i < 10; ++i)
            r.m_ad[i] = m_ad[i] + o.m_ad[i];
        return r;
    }
    // Determinant of the 3 x 3 matrix of the nine elements, in row order.
    f64 Det(u32 a11, u32 a12, u32 a13, u32 a21, u32 a22, u32 a23, u32 a31, u32 a32, u32 a33) const
    {
        const f64* m = m_ad;
        return m[a11] * m[a22] * m[a33] + m[a13] * m[a21] * m[a32] + m[a12] * m[a23] * m[a31] -
               m[a13] * m[a22] * m[a31] - m[a11] * m[a23] * m[a32] - m[a12] * m[a21] * m[a33];
    }
};

struct qSSimplifyVertex
{
    f64 m_adPosition[3] = {};
    u64 m_uFirstRef = 0;
    u64 m_uRefCount = 0;
    qSQuadric m_oQuadric;
    u32 m_uBorder = 0;
};

// The flags sit beside the corners, which fills the first eight-byte word: 88 bytes, not 96.
struct qSSimplifyTriangle
{
    u32 m_auVertex[3] = {};
    u32 m_uDeleted = 0;
    f64 m_adError[4] = {}; // edge k runs from corner k to corner k + 1; [3] is their minimum
    u32 m_uDirty = 0;      // the pass that last moved a corner (0: none); passes count from 1
    u32 m_uAttributes = 0; // 4: carries texture coordinates
    f64 m_adNormal[3] = {};
    u32 m_uMaterial = 0;
};

// The three corner texture coordinates of a triangle, kept beside the triangles only when some
// triangle carries them (the mesh operation never gives any): they would double the workspace.
struct qSSimplifyTexCoords
{
    f64 m_aad[3][3] = {};
};

struct qSSimplifyRef
{
    u32 m_uTriangle = 0;
    u32 m_uCorner = 0;
};

class qCMeshSimplifier
{
public:
    std::vector<qSSimplifyVertex> m_vVertices;
    std::vector<qSSimplifyTriangle> m_vTriangles;
    std::vector<qSSimplifyRef> m_vRefs;
    std::vector<qSSimplifyTexCoords> m_vTexCoords; // empty, or one per triangle

    void SimplifyToCount(u32 target, f64 exponent);
    void SimplifyByThreshold(u32 maxIterations, f64 step);
    // One pass of the count mode over a workspace of triangleCount triangles at the start; false,
    // doing nothing, once no more than target of them are left.
    bool CountPass(u32 iteration, u64 triangleCount, u64 target, f64 exponent, u64& deleted);
    // swappable, when given: whether (b, a) gives the same error.
    f64 CollapseError(u32 a, u32 b, f64 out[3], bool* swappable = nullptr) const;

private:
    void RefreshWorkspace(u32 iteration);
    // The error of the edge (a, b), one end of which is i0, the vertex of the collapse under way:
    // the triangles around i0 share these edges, in either direction.
    f64 MovedEdgeError(u32 i0, u32 a, u32 b);
    static f64 QuadricError(const qSQuadric& q, f64 x, f64 y, f64 z);
    bool WouldFoldOver(const f64 p[3], u32 i0, u32 i1, std::vector<u8>& folds) const;
    // Asks for the triangles around a vertex ahead of its fold test: the fans of a large mesh are
    // scattered over more than the caches hold.
    void PrefetchFan(u32 vertex) const;
    void RemapTexCoords(u32 vertex, const f64 p[3], const std::vector<u8>& folds);
    void RelinkTriangles(u32 i0, u32 vertex, const std::vector<u8>& folds, u64& deleted);
    void CompactWorkspace();
    // Packs the live triangles (and their texture coordinates) in order.
    void RemoveDeletedTriangles();
    // One pass over the triangles; returns after the first triangle that brings the live count
    // to target (count mode) or at the end.
    void CollapsePass(f64 threshold, bool thresholdMode, u64 triangleCount, u64 target, u64& deleted);
    static void BarycentricWeights(const f64 p[3], const f64 a[3], const f64 b[3], const f64 c[3], f64 out[3]);

    std::vector<u8> m_vFolds0;
    std::vector<u8> m_vFolds1;
    u32 m_uPass = 0;
    struct SEdgeError
    {
        u32 m_uOther;
        f64 m_fError;
    };
    static constexpr u32 kEdgeErrors = 32;
    SEdgeError m_aEdgeErrors[kEdgeErrors] = {};
    u32 m_uEdgeErrors = 0; // emptied at each collapse
};
