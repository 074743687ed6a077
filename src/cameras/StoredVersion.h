// The stored version rule the camera objects share.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"

// The minor version of an object's stored layout: the file's (major 1) when reading, current
// otherwise. A newer one than this build reads is refused and logged naming the object.
inline bool ReadStoredMinor(qISerializer& s, u32 typeId, u32 current, const char* kind, const char* name, u32& minor)
{
    minor = current;
    if (s.IsSaving() || s.IsReleasing())
        return true;
    const qSClassInfo version = s.GetClassVersion(typeId);
    if (version.m_uMajor == 1)
        minor = version.m_uMinor;
    if (minor <= current)
        return true;
    qLogError("%s '%s': stored version 1.%u is newer than this build reads", kind, name, minor);
    return false;
}
