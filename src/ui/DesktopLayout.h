// The game UI desktop's geometry: letterboxing the UI to a fixed aspect ratio between two bands
// when the screen is narrower, and placing a window over the screen position of a world point.
// The desktop window applies these rectangles to its main area, bands and layer windows.
#pragma once

#include "maths/Vector.h"
#include "platform/Types.h"

class qCMatrix4;

struct qSUiRect
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;

    friend bool operator==(const qSUiRect&, const qSUiRect&) = default;
};

struct qSDesktopLayout
{
    f32 m_fCurrentAspect = 1.0f;
    qSUiRect m_MainArea;
    // Shown only when the screen is narrower than the target ratio; the bottom band is one pixel
    // taller than the top one.
    bool m_bBandsShown = false;
    qSUiRect m_TopBand;
    qSUiRect m_BottomBand;
};

constexpr f32 kGameUiTargetAspect = 16.0f / 9.0f;

// A screen of width x height; a height of 0 or less gives the whole area without bands.
qSDesktopLayout LayoutDesktop(i32 width, i32 height, f32 targetAspect = kGameUiTargetAspect);

// Where a window of windowWidth x windowHeight goes so that its centre lies over point seen through
// viewProjection (null: the identity, for a camera whose eye meets its target), shifted by offset
// in normalised screen units. rootHeight is the UI root's height.
void PlaceAtWorldPoint(i32 areaWidth, i32 areaHeight, i32 windowWidth, i32 windowHeight, const qCVec3& point,
                       const qCMatrix4* viewProjection, i32 rootHeight, f32 offsetX, f32 offsetY, i32& left, i32& top);
