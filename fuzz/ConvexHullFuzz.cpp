// The convex hull builder on arbitrary point clouds (duplicates, coplanar, collinear, NaN,
// extreme values), in both precisions and both result forms: every index in range, the half-edge
// mesh's links consistent, no hang, no fault.
#include "FuzzSupport.h"

#include "partitioning/hull/QuickHull.h"

#include <cstring>

namespace
{
// Grid mode maps a byte onto the nine whole numbers from -4 to 4 (0 gives -4, 8 gives 4, 9 gives
// -4 again), so clouds are full of duplicate, collinear and coplanar points.
template <typename T>
T Value(qCFuzzInput& in, bool grid)
{
    if (grid)
        return T(int(in.Byte() % 9) - 4);
    // Raw bits reach NaN, infinities and denormals; memcpy reinterprets them without breaking
    // aliasing rules.
    if constexpr (sizeof(T) == 4)
    {
        const u32 bits = in.U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    else
    {
        const u64 bits = in.U64();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
}

template <typename T>
void Run(qCFuzzInput& in, u8 mode)
{
    // Bit 1 has already chosen the precision in the caller. Mode 27 (16+8+2+1) means double, raw
    // bits, keep and half-edge form; with both 32 and 64 set, epsilon is zero.
    const bool grid = (mode & 2) == 0;
    const bool flip = (mode & 4) != 0;
    const bool keep = (mode & 8) != 0;
    const bool halfEdges = (mode & 16) != 0;
    // The default epsilon, none, or a large one.
    const T epsilon = (mode & 32) ? T(0) : ((mode & 64) ? T(0.1) : defaultHullEpsilon<T>());
    std::vector<HullVec3<T>> points;
    // The cap bounds the time one input can take.
    while (!in.IsEmpty() && points.size() < 4096)
    {
        // Declarators evaluate left to right, so an input always yields the same points.
        const T x = Value<T>(in, grid), y = Value<T>(in, grid), z = Value<T>(in, grid);
        points.push_back({x, y, z});
    }
    QuickHull<T> builder;
    if (halfEdges)
    {
        const HalfEdgeMesh<T> mesh = builder.computeConvexHullMesh(points.data(), points.size(), flip, epsilon);
        for (const typename HalfEdgeMesh<T>::Face& face : mesh.m_faces)
            Q_FUZZ_CHECK(face.m_halfEdgeIndex < mesh.m_halfEdges.size());
        for (const HullHalfEdge& h : mesh.m_halfEdges)
        {
            Q_FUZZ_CHECK(h.m_endVertex < mesh.m_vertexPositions.size());
            Q_FUZZ_CHECK(h.m_opp < mesh.m_halfEdges.size());
            Q_FUZZ_CHECK(h.m_nextInFace < mesh.m_halfEdges.size());
            Q_FUZZ_CHECK(h.m_ownerFace < mesh.m_faces.size());
        }
        // The half-edge form ends here; keep has no effect on it.
        return;
    }
    const ConvexHull<T> hull = builder.computeConvexHull(points, flip, keep, epsilon);
    const std::vector<size_t>& indices = hull.getIndexBuffer();
    Q_FUZZ_CHECK(indices.size() % 3 == 0);
    Q_FUZZ_CHECK(indices.empty() == (hull.getVertexBuffer().size() == 0));
    for (size_t i : indices)
        Q_FUZZ_CHECK(i < hull.getVertexBuffer().size());
    // With keep, a non-empty hull refers to the caller's array itself, so points must outlive
    // hull.
    if (keep)
        Q_FUZZ_CHECK(indices.empty() || hull.getVertexBuffer().data() == points.data());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    const u8 mode = in.Byte();
    if (mode & 1)
        Run<double>(in, mode);
    else
        Run<float>(in, mode);
    return 0;
}
