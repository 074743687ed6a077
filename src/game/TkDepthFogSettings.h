// The game's depth fog settings, as the game's render pipeline reads them.
#pragma once

#include "kernel/color/Color.h"

class qCTkDepthFogSettings
{
public:
    // A copy of the fog colour.
    qCColor GetColor() const { return m_cColor; }
    void SetColor(const qCColor& color) { m_cColor = color; }

    qCColor m_cColor;
};
