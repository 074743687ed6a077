// A coordinate pair of the 2D element layout: two factors of the parent's width and height, or of
// the root's height when the second flag is set. Styles and descriptions share its placement rules.
#pragma once

#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qISerializer;

// Pixel rounding of the 2D layout: truncation toward zero, plus one when the dropped fraction
// exceeds 0.5 (2.5 gives 2, 2.51 gives 3; negative values are only truncated).
i32 qUiPixel(f32 value);

class qC2dElemCoord
{
    Q_META_VALUE_CLASS(qC2dElemCoord, 12343333u)

public:
    bool m_bFirstFlag = false;
    bool m_bInRootHeights = false;
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;

    // bool, bool, float, float, unnamed.
    bool Serialize(qISerializer& s);
    // In pixels against a root height and a parent size.
    i32 PixelX(i32 rootHeight, i32 parentWidth) const;
    i32 PixelY(i32 rootHeight, i32 parentHeight) const;
};
