/*
 * Blends a window's move and scale linearly over normalised time, and keeps a process-wide map
 * from names to animations that it does not own.
 */
#include "ui/2dElementAnim.h"

#include <cmath>

void qC2dElementAnim::Evaluate(f32 t, i32 x, i32 y, i32 width, i32 height, f32 (&transform)[6]) const
{
    // NaN fails both comparisons of the clamp below and would reach the transform, so every
    // non-finite time becomes the start state, positive infinity included.
    if (!std::isfinite(t))
        t = 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const f32 scale = m_fStartScale + (m_fEndScale - m_fStartScale) * t;
    const f32 dx = m_aStartOffset[0] + (m_aEndOffset[0] - m_aStartOffset[0]) * t;
    const f32 dy = m_aStartOffset[1] + (m_aEndOffset[1] - m_aStartOffset[1]) * t;
    // Scaled about the window's centre, then moved.
    const f32 cx = f32(x) + f32(width) * 0.5f;
    const f32 cy = f32(y) + f32(height) * 0.5f;
    transform[0] = scale;
    transform[1] = 0.0f;
    transform[2] = 0.0f;
    transform[3] = scale;
    // Holds the centre in place under the scale: with cx 200 and scale 0.5 this is 100 + dx, and
    // 0.5 * 200 + 100 is 200 again.
    transform[4] = cx - scale * cx + dx;
    transform[5] = cy - scale * cy + dy;
}

qC2dElementAnimMgr& qC2dElementAnimMgr::Instance()
{
    static qC2dElementAnimMgr s_Instance;
    return s_Instance;
}

void qC2dElementAnimMgr::Register(const qCTString<>& name, const qC2dElementAnim* anim)
{
    if (name.IsEmpty() || !anim)
        return;
    m_mAnims[std::string(name.CStr())] = anim;
}

void qC2dElementAnimMgr::Unregister(const qCTString<>& name)
{
    m_mAnims.erase(std::string(name.CStr()));
}

const qC2dElementAnim* qC2dElementAnimMgr::Find(const qCTString<>& name) const
{
    if (name.IsEmpty())
        return nullptr;
    const auto found = m_mAnims.find(std::string(name.CStr()));
    return found == m_mAnims.end() ? nullptr : found->second;
}
