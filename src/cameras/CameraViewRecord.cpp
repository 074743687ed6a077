/*
 * Moves a camera view record through a serializer in two layouts, both unnamed and purely
 * positional, so the order of the calls is the data format.
 */
#include "cameras/CameraViewRecord.h"

#include "kernel/serialize/Serializer.h"

bool SerializeCameraViewRecord(qSCameraViewRecord& record, qISerializer& s)
{
    u32 version = 0;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    for (f32& value : record.m_afValue)
        if (!s.SerializeFloat(value, nullptr))
            return false;
    return s.SerializeFloat(record.m_fFirst, nullptr) && s.SerializeFloat(record.m_fSecond, nullptr) &&
           s.SerializeBool(record.m_bFlag, nullptr);
}

// Fields are overwritten as they are read, so a failure part-way leaves the record partly changed.
bool ReadOldCameraViewRecord(qSCameraViewRecord& record, qISerializer& s)
{
    if (!s.SerializeBool(record.m_bFlag, nullptr) || !s.SerializeFloat(record.m_fFirst, nullptr) ||
        !s.SerializeFloat(record.m_fSecond, nullptr))
        return false;
    for (f32& value : record.m_afValue)
        if (!s.SerializeFloat(value, nullptr))
            return false;
    return true;
}
