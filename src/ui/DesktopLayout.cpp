#include "ui/DesktopLayout.h"

#include "maths/Matrix.h"
#include "maths/Scalar.h"

#include <cmath>

namespace
{
// Truncation toward zero that stays defined for huge and NaN values (a point almost in the
// camera plane projects far off screen).
i32 Truncate(f32 v)
{
    if (!(v == v))
        return 0;
    if (v >= 1e9f)
        return 1000000000;
    if (v <= -1e9f)
        return -1000000000;
    return i32(v);
}
} // namespace

qSDesktopLayout LayoutDesktop(i32 width, i32 height, f32 targetAspect)
{
    qSDesktopLayout layout;
    layout.m_MainArea = {0, 0, width, height};
    if (height <= 0)
        return layout;
    const f32 aspect = f32(width) / f32(height);
    layout.m_fCurrentAspect = aspect;
    if (!(targetAspect > aspect))
        return layout;
    layout.m_fCurrentAspect = targetAspect;
    const f32 exact = f32(width) / targetAspect;
    const i32 areaHeight = RoundHalfDown(exact);
    const i32 margin = i32(std::ceil((f32(height) - exact) * 0.5f));
    layout.m_MainArea = {0, margin, width, areaHeight};
    layout.m_bBandsShown = true;
    layout.m_TopBand = {0, 0, width, margin};
    layout.m_BottomBand = {0, margin + areaHeight, width, margin + 1};
    return layout;
}

void PlaceAtWorldPoint(i32 areaWidth, i32 areaHeight, i32 windowWidth, i32 windowHeight, const qCVec3& point,
                       const qCMatrix4* viewProjection, i32 rootHeight, f32 offsetX, f32 offsetY, i32& left, i32& top)
{
    const f32 hw = f32(areaWidth) * 0.5f, hh = f32(areaHeight) * 0.5f;
    const f32 ww = f32(windowWidth) * 0.5f, wh = f32(windowHeight) * 0.5f;
    const qCMatrix4& m = viewProjection ? *viewProjection : qCMatrix4::Identity;
    const f32 in[4] = {point.m_fX, point.m_fY, point.m_fZ, 1.0f};
    f32 out[4] = {};
    for (u32 c = 0; c < 4; ++c)
        for (u32 r = 0; r < 4; ++r)
            out[c] += in[r] * m.m_af[r][c];
    // A point behind the camera keeps the signs of its projected coordinates.
    // A point in the camera plane has no projection: it stays at the centre.
    const f32 k = out[3] != 0.0f ? std::fabs(1.0f / out[3]) : 0.0f;
    const f32 sx = out[0] * k, sy = out[1] * k;
    const f32 ratio = areaHeight != 0 ? f32(rootHeight) / f32(areaHeight) : 1.0f;
    left = Truncate(hw * (sx + offsetX) + hw) - Truncate(ww);
    top = Truncate(hh - hh * (ratio * sy - offsetY)) - Truncate(wh);
}
