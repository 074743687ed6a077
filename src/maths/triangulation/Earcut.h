// Ear-clipping triangulation of a simple polygon with holes in the plane. Self-contained on the
// standard library: ring 0 is the outline, every further ring a hole; a ring is implicitly
// closed. Vertices are numbered across the rings in order (ring 0 from 0, ring 1 after it...).
// The result holds three vertex indices per triangle. Degenerate or self-touching input yields
// fewer triangles or none, never a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct EarcutPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

using EarcutRing = std::vector<EarcutPoint>;
using EarcutPolygon = std::vector<EarcutRing>;

// One ring vertex in the working lists.
struct EarcutNode
{
    uint32_t index = 0; // global vertex index
    double x = 0.0;
    double y = 0.0;
    EarcutNode* prev = nullptr;
    EarcutNode* next = nullptr;
    int32_t key = 0; // Morton key, 0 until computed
    EarcutNode* prevByKey = nullptr;
    EarcutNode* nextByKey = nullptr;
    bool isSteinerPoint = false; // the lone vertex of a one-point hole: never removed as degenerate
    // Taken out of its ring. Its links still lead on to the node that followed it, so a walk that
    // starts here can find its way back into the ring.
    bool unlinked = false;
};

// Hands out nodes from blocks; nodes are released all together by Reset.
class EarcutNodePool
{
public:
    EarcutNode* take(uint32_t index, double x, double y);
    // Frees every block; the next request opens a block of max(1, n) nodes.
    void reset(size_t n);

private:
    EarcutNode* m_block = nullptr;
    size_t m_used = 1;
    size_t m_blockSize = 1;
    std::vector<std::unique_ptr<EarcutNode[]>> m_blocks;
};

std::vector<uint32_t> earcut(const EarcutPolygon& polygon);
