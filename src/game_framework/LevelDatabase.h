// The level database: every level file ("*.level.ot") the listed archives of the resource database
// hold, built on first use. It turns stored level references, paths and archive file entries into
// known levels.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

struct qSResourceDbEntry;

class qCGameLevelDatabase : public qISerializable
{
    Q_META_CLASS(qCGameLevelDatabase, 105552589u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    using Entries = qCTVector<qCResourceUniqueId>;

    qCGameLevelDatabase() = default;

    // Never stored: always fails (reported).
    bool Serialize(qISerializer& s) override;

    // Rebuilds the list from the resource database's archives: folder = archive name, file = level
    // file name, unique id {1, 0, the file entry's address in the last two words}.
    void Build();
    const Entries& GetEntries();
    // The first entry whose empty flag, folder and file equal key's (case-sensitive); the unique-id
    // words are not compared.
    const qCResourceUniqueId* FindByUniqueId(const qCResourceUniqueId& key);
    const qCResourceUniqueId* FindByUniqueId(const qCResourceRef& key);
    // The first entry made from entry.
    const qCResourceUniqueId* FindByFileEntry(const qSResourceDbEntry* entry);
    // The path made a reference by the resource system, then FindByUniqueId; none (and nothing
    // built) when the path gives no reference.
    const qCResourceUniqueId* FindByPath(const qCTStringRef<qChar>& path);

    bool IsBuilt() const { return m_bBuilt; }
    // The file entry an entry was made from (valid while the resource database that made it lives).
    static const qSResourceDbEntry* GetFileEntry(const qCResourceUniqueId& entry);

private:
    void BuildIfNeeded()
    {
        if (!m_bBuilt)
            Build();
    }

    bool m_bBuilt = false;
    Entries m_vEntries;
};
