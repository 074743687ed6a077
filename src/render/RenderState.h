// The render state a pass carries (depth, scissor, polygon offset, blending) and the process-wide
// table of blend descriptions it refers to by index.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

// One colour slot of a blend description.
struct qSBlendSlot
{
    bool m_bColorOutput = true;
    // 0 none; 1 source alpha / one minus source alpha; 2 source alpha / one; other values one / one.
    i32 m_iBlendMode = 0;
    // 0 add, 1 subtract, 2 minimum, 3 maximum.
    i32 m_iBlendOp = 0;

    bool operator==(const qSBlendSlot&) const = default;
};

// The blending of the four colour slots of the bound target.
struct qSBlendDescription
{
    qSBlendSlot m_aSlots[4];

    bool operator==(const qSBlendDescription&) const = default;
    // Blending is on when any slot blends.
    bool IsBlending() const;
};

template <>
struct qSIsRelocatable<qSBlendDescription> : std::true_type
{
};

// Grows only; equal descriptions share one index.
class qCBlendStateTable
{
public:
    // The index of the first equal description; a new one is appended and the render module told.
    static u32 RegisterBlendState(const qSBlendDescription& description);
    // A copy of entry index (the default description for an index never registered).
    static qSBlendDescription GetBlendState(u32 index);
    static u32 GetCount();
    // The index of the default description (every slot writes colour, none blends).
    static u32 GetDefaultIndex();
    // Frees the table (at shutdown); the default description comes back at the next use.
    static void Free();
};

struct qSRenderState
{
    qSRenderState() : m_uBlendState(qCBlendStateTable::GetDefaultIndex()) {}
    // Back to the default state.
    void Reset() { *this = qSRenderState(); }

    // 0 off; 1 less; 2 less or equal; 3 greater; 4 greater or equal; other values equal.
    i32 m_iDepthTest = 0;
    bool m_bDepthWrite = false;
    // A width and height of 0 switch the scissor test off.
    i32 m_aScissor[4] = {};
    f32 m_fPolygonOffsetFactor = 0.0f;
    f32 m_fPolygonOffsetUnits = 0.0f;
    u32 m_uBlendState;
    bool m_bSkipDraw = false;
};

// The rasterisation of a material pass: filled or wireframe, alpha test, face culling.
struct qSRasterState
{
    bool m_bWireframe = false;
    bool m_bAlphaTest = false;
    // 0 none; 1 front faces; 2 back faces; 3 both.
    u32 m_uCullMode = 0;
};
