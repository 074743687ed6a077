// The list of used resources ("UsedRscList.ot"): records read from any bytes and added to the
// database (text and memory only; no folder is scanned). Every record kept must name a cooked copy
// below the root's "_Cooking" folder and an archive folder below the root.
#include "FuzzSupport.h"

#include "resources/ResourceDatabase.h"
#include "resources/UsedResourceList.h"

#include <cstring>

namespace
{
bool StartsWith(const qCTStringRef<qChar>& text, const qCTStringRef<qChar>& prefix)
{
    return text.GetLength() >= prefix.GetLength() && std::memcmp(text.GetData(), prefix.GetData(), prefix.GetLength()) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    const qCTStringRef<qChar> root("\\qFuzzNoSuchFolder\\Root\\"_qs);
    SetResourceRoots(root);
    qCTVector<qSUsedResourceRecord> records;
    const qCTStringRef<qChar> text(reinterpret_cast<const char*>(data), u32(size));
    ReadUsedResourceList(text, "UsedRscList.ot"_qs, records);
    ApplyUsedResourceRecords(records);

    const qCTString<qChar> cooking = root + "_Cooking\\"_qs;
    u32 entries = 0;
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
    {
        Q_FUZZ_CHECK(StartsWith(archive->GetFolderPath(), root));
        for (qSResourceDbEntry* entry : archive->GetEntries())
        {
            ++entries;
            Q_FUZZ_CHECK(StartsWith(entry->m_sCookedPath, cooking));
            const qCTStringRef<qChar> rest(entry->m_sCookedPath.GetData() + cooking.GetLength(),
                                           entry->m_sCookedPath.GetLength() - cooking.GetLength());
            Q_FUZZ_CHECK(IsSafeResourcePath(qCTStringRef<qChar>(), rest));
            Q_FUZZ_CHECK(archive->FindEntry(entry->GetRelativePath()) == entry);
            qCTString<qChar> path;
            GetResourceFullPath(archive->GetName(), entry->GetRelativePath(), path);
            Q_FUZZ_CHECK(path.IsEmpty() || IsInsideResourceFolders(path));
        }
    }
    for (qSResourceDbEntry* entry : GetDefaultArchive()->GetEntries())
    {
        ++entries;
        Q_FUZZ_CHECK(StartsWith(entry->m_sCookedPath, cooking));
    }
    Q_FUZZ_CHECK(entries <= records.GetCount());
    CloseResourceDatabase();
    return 0;
}
