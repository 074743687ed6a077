// One textured, coloured rectangle of 2D drawing (112 bytes): texture corners (x0, y0), (x1, y0),
// (x1, y1), (x0, y1); the rectangle (x0, y0) - (x1, y1); colours of the corners (x0, y0),
// (x0, y1), (x1, y1), (x1, y0).
#pragma once

#include "kernel/color/Color.h"
#include "maths/Vector.h"

struct qS2dQuad
{
    qCVec2 m_avTexCoords[4] = {qCVec2(0.0f, 0.0f), qCVec2(1.0f, 0.0f), qCVec2(1.0f, 1.0f), qCVec2(0.0f, 1.0f)};
    qCVec2 m_vPosition0;
    qCVec2 m_vPosition1;
    qCColor m_aColors[4];
};
static_assert(sizeof(qS2dQuad) == 112);

// One rectangle of a single colour drawn with a material: texture corners and rectangle as in
// qS2dQuad.
struct qS2dSimpleQuad
{
    qCVec2 m_avTexCoords[4] = {qCVec2(0.0f, 0.0f), qCVec2(1.0f, 0.0f), qCVec2(1.0f, 1.0f), qCVec2(0.0f, 1.0f)};
    qCVec2 m_vPosition0;
    qCVec2 m_vPosition1;
    qCColor m_cColor;
};
