/*
 * Builds the list of levels that can still be added to a link vector and adds the chosen one. Both
 * functions use the same path test, so a level counts as held whatever flags its link carries.
 */
#include "game_framework/LevelLinkMenu.h"

#include "game_framework/LevelDatabase.h"

#include <algorithm>

namespace
{
bool HoldsLink(const qCGameLevelLinkVector& links, const qSResourcePath& path)
{
    for (const qCGameLevelLink& link : links)
        if (link.m_oRef == path)
            return true;
    return false;
}
} // namespace

qCTVector<qSLevelLinkMenuEntry> GetLevelLinkMenuEntries(qCGameLevelDatabase& database,
                                                        const qCGameLevelLinkVector& links)
{
    qCTVector<qSLevelLinkMenuEntry> entries;
    for (const qCResourceUniqueId& level : database.GetEntries())
    {
        if (HoldsLink(links, level.m_oRef))
            continue;
        qSLevelLinkMenuEntry* entry = entries.AppendDefault();
        entry->m_sLabel.Assign(level.m_oRef.m_sFolder);
        entry->m_sLabel.Append("/");
        entry->m_sLabel.Append(level.m_oRef.m_sName);
        entry->m_oPath = level.m_oRef;
        entry->m_uFlags = level.m_oId.m_u32Val1;
    }
    // In the order the link vector keeps: folder, then file, as unsigned bytes.
    std::stable_sort(entries.begin(), entries.end(), [](const qSLevelLinkMenuEntry& a, const qSLevelLinkMenuEntry& b) {
        // Temporary links let the menu share the link vector's own ordering; the flags passed here
        // do not affect it.
        return LevelLinkLess(qCGameLevelLink(a.m_oPath, a.m_uFlags), qCGameLevelLink(b.m_oPath, b.m_uFlags));
    });
    return entries;
}

bool AddLevelLinkFromMenu(qCGameLevelLinkVector& links, const qSLevelLinkMenuEntry& entry)
{
    // Tested again because links may have gained this level since the entries were built, for
    // instance when the same entry is chosen twice.
    if (HoldsLink(links, entry.m_oPath))
        return false;
    links.Append(qCGameLevelLink(entry.m_oPath, entry.m_uFlags));
    SortLevelLinks(links);
    return true;
}
