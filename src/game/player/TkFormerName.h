// Older data stored several player settings under their names without the game's prefix.
#pragma once

#include "kernel/text/String.h"
#include "meta/Serializable.h"

// Takes a record naming former under the expected type id as current; false for any other record.
inline bool TkTakeFormerName(qSClassInfoUpgrade& record, u32 typeId, const qCTStringRef<qChar>& former,
                             const qCTStringRef<qChar>& current)
{
    if (record.m_uExpectedId != typeId || !(qCTStringRef<qChar>(record.m_sFileName) == former))
        return false;
    record.m_sFileName.Assign(current);
    record.m_uFileId = typeId;
    return true;
}
