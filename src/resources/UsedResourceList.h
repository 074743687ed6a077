// "UsedRscList.ot", the list of used resources that replaces every folder scan when the database
// uses the cache: records of three lines (archive name, path inside the archive, path of the
// cooked copy below "_Cooking\"). An empty line where a record begins, or a record missing its
// second or third line, ends the list.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

struct qSUsedResourceRecord
{
    qCTString<> m_sArchive;
    qCTString<> m_sRelativePath;
    qCTString<> m_sCookedPath;
};
template <>
struct qSIsRelocatable<qSUsedResourceRecord> : std::true_type
{
};

// Lines are at most this long (without their end).
inline constexpr u32 kUsedResourceListLineMax = 1023;

// Appends the records of text (CR LF or LF lines). A record with a line that is too long or not
// UTF-8, an archive name that is no folder name, or a path that would leave its archive or the
// "_Cooking" folder is dropped with an error naming fileName and the line. Returns the number of
// records dropped.
u32 ReadUsedResourceList(const qCTStringRef<>& text, const qCTStringRef<>& fileName,
                         qCTVector<qSUsedResourceRecord>& out);
// Adds the records to the database: archives made as needed (their folder recorded, not scanned),
// one entry per path not yet known, its cooked path below the root's "_Cooking\".
void ApplyUsedResourceRecords(const qCTVector<qSUsedResourceRecord>& records);
