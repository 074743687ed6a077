// The version gate of bloc members added after 1.0.
#pragma once

#include "kernel/serialize/Serializer.h"

// Whether a member added in minor version `minor` of the class is in the stream: always when
// writing, else when the file records that minor version or a later one.
inline bool HasStoredMember(qISerializer& s, u32 typeId, u32 minor)
{
    return s.IsSaving() || s.GetClassVersion(typeId).m_uMinor >= minor;
}
