// Which positional layout a settings class reads or writes.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

// The minor class version of the layout: the file's when reading; when writing, the class's
// registered one, so registering an older version writes that older layout (old-file seeds and
// tests of the converters are made that way).
inline u32 StoredMinor(qISerializer& s, const qIMetaClass& meta)
{
    return s.IsSaving() ? meta.GetClassVersion().m_u16Minor : s.GetClassVersion(meta.GetTypeId()).m_uMinor;
}
