// What the debug drawing of objects and scene contexts is given besides the renderer.
#pragma once

#include "kernel/color/Color.h"
#include "maths/ImRenderer.h"
#include "platform/Types.h"

struct qSGoDebugDrawParams
{
    u32 m_uColor = 0xFFFFFFFFu;
    u32 m_uHighlightStyle = 0;
    // The draw request: the first two ask for volumes whatever the flags say, the third for
    // colours that show the object's state.
    bool m_abRequests[3] = {false, false, false};
    // The view shows no editor icons.
    bool m_bHideIcons = false;
    // The parameters drawers copy and change (colour, mode) for their own shapes.
    qSImDrawParams m_oDrawParams = qSImDrawParams::GetDefault();

    // The colour (0xAARRGGBB) as the immediate renderer takes it.
    qCColor GetColor() const;
};
