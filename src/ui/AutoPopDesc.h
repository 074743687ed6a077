// The record of the auto-pop description state: which window description pops up over the game,
// and for how long it fades in, holds and fades out.
#pragma once

#include "platform/Types.h"
#include "resources/ResourceRef.h"

struct qSAutoPopDescData
{
    u32 m_uKind = 2;
    qCResourceRef m_oDescription;
    f32 m_fDisplayTime = 2.0f;
    f32 m_fFadeInTime = 1.0f;
    f32 m_fFadeOutTime = 1.0f;
    qCResourceRef m_oSecondRef;
    qCResourceRef m_oThirdRef;
};
