// The camera as the game holds it: eye, target, up and vertical field of view (degrees), with the
// two axes the game's debug move input is turned by. The camera subsystem builds its modifiers and
// projections on these fields.
#pragma once

#include "maths/Vector.h"

class qCCamera
{
public:
    qCVec3 m_vEye{0.0f, 0.0f, 0.0f};
    qCVec3 m_vTarget{0.0f, 0.0f, 10.0f};
    qCVec3 m_vUp{0.0f, 1.0f, 0.0f};
    f32 m_fFov = 70.0f;
    bool m_bPerspective = true;

    // The view direction turned a quarter to the right in the horizontal plane, normalised; zero
    // when the camera looks straight up or down.
    qCVec3 GetRightAxis() const;
    // Eye minus target, normalised; zero when they coincide.
    qCVec3 GetViewAxis() const;
};
