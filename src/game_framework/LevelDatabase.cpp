/*
 * Collects the level files of the resource database's archives into one flat list and answers
 * look-ups by searching it from the front. The first query builds the list; after that it stays as
 * it is until Build is called again, so archives added later are not seen before then. Returned
 * pointers point into the list and do not survive a rebuild. Each entry's id carries the address
 * of its file entry, which lets GetFileEntry get back to it without a search.
 */
#include "game_framework/LevelDatabase.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cstdint>

namespace
{
void FillGameLevelDatabase(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qCGameLevelDatabase::kVersionMajor, qCGameLevelDatabase::kVersionMinor);
    metaClass->SetLabel("Game level database"_qs);
}

constexpr qCTStringRef<qChar> kLevelSuffix = ".level.ot"_qs;
} // namespace

Q_META_CLASS_REGISTER(qCGameLevelDatabase, qISerializable, MetaClassOption_None, &FillGameLevelDatabase)

bool qCGameLevelDatabase::Serialize(qISerializer& s)
{
    s.ReportError("a game level database is never stored");
    return false;
}

void qCGameLevelDatabase::Build()
{
    m_bBuilt = true;
    m_vEntries.Clear();
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
    {
        const qCTString<>& name = archive->GetName();
        // The empty test must come first, since name[0] is read from the same string. Archives
        // whose name starts with '_' are left out along with the default ones.
        if (name.IsEmpty() || IsDefaultArchiveName(name) || name[0] == '_')
            continue;
        // GetEntries scans an archive that waits for its first look-up.
        for (qSResourceDbEntry* entry : archive->GetEntries())
        {
            const qCTString<>& file = entry->GetRelativePath();
            if (!file.EndsWith(kLevelSuffix))
                continue;
            qCResourceUniqueId* level = m_vEntries.AppendDefault();
            level->m_oRef.Set(name, file);
            // The address is widened to 64 bits first, so the shift by 32 is also defined where
            // pointers have 32 bits. 0x00007FF612345678 is stored as 0x12345678 in the third word
            // and 0x00007FF6 in the fourth.
            const auto address = u64(reinterpret_cast<std::uintptr_t>(entry));
            level->m_oId.m_u32Val1 = 1;
            level->m_oId.m_u32Val2 = 0;
            level->m_oId.m_u32Val3 = u32(address);
            level->m_oId.m_u32Val4 = u32(address >> 32);
        }
    }
}

const qCGameLevelDatabase::Entries& qCGameLevelDatabase::GetEntries()
{
    BuildIfNeeded();
    return m_vEntries;
}

// Puts the two halves stored by Build together again. The entry must come from this list: the
// words of another id would be taken for an address.
const qSResourceDbEntry* qCGameLevelDatabase::GetFileEntry(const qCResourceUniqueId& entry)
{
    const u64 address = u64(entry.m_oId.m_u32Val3) | (u64(entry.m_oId.m_u32Val4) << 32);
    return reinterpret_cast<const qSResourceDbEntry*>(std::uintptr_t(address));
}

const qCResourceUniqueId* qCGameLevelDatabase::FindByUniqueId(const qCResourceRef& key)
{
    BuildIfNeeded();
    for (const qCResourceUniqueId& entry : m_vEntries)
        if (entry.m_oRef == key)
            return &entry;
    return nullptr;
}

const qCResourceUniqueId* qCGameLevelDatabase::FindByUniqueId(const qCResourceUniqueId& key)
{
    return FindByUniqueId(key.m_oRef);
}

const qCResourceUniqueId* qCGameLevelDatabase::FindByFileEntry(const qSResourceDbEntry* entry)
{
    BuildIfNeeded();
    // Only addresses are compared and entry is not dereferenced, so a null entry simply finds
    // nothing.
    for (const qCResourceUniqueId& level : m_vEntries)
        if (GetFileEntry(level) == entry)
            return &level;
    return nullptr;
}

const qCResourceUniqueId* qCGameLevelDatabase::FindByPath(const qCTStringRef<qChar>& path)
{
    qCResourceRef ref;
    if (!ref.SetFromPath(path))
        return nullptr;
    return FindByUniqueId(ref);
}
