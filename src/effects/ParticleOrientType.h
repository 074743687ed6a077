// How a particle quad is turned: towards the camera, about the particle's up or at axis, fixed, or
// looking at the camera. Stored by particle renderers as a 4-byte enumeration.
#pragma once

#include "meta/EnumMetaClass.h"
#include "platform/Types.h"

struct qSParticleOrientType
{
    enum EType : u32
    {
        FaceCamera = 0,
        UpFaceCamera = 1,
        AtFaceCamera = 2,
        Fix = 3,
        LookAtCamera = 4,
        Count = 5,
    };
};

Q_META_ENUM(qSParticleOrientType::EType, 0x10A038FBu)
