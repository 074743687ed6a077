// The stored view record of the camera game object: a four-float value, two floats and a flag.
#pragma once

#include "platform/Types.h"

class qISerializer;

struct qSCameraViewRecord
{
    f32 m_afValue[4] = {};
    f32 m_fFirst = 0.0f;
    f32 m_fSecond = 0.0f;
    bool m_bFlag = false;
};

// The current form: a u32 version (written 0, ignored when read), the four floats, the two floats,
// the flag, all unnamed; false at the first failure.
bool SerializeCameraViewRecord(qSCameraViewRecord& record, qISerializer& s);
// The form of data whose class minor version is 3 to 10: flag, two floats, four floats, without
// the version word.
bool ReadOldCameraViewRecord(qSCameraViewRecord& record, qISerializer& s);
