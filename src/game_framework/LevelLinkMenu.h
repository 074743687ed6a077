// The data of the link editor's "add" menu: the levels of the level database that an edited link
// vector does not hold yet, and what choosing one does. The menu window itself belongs to the tool
// UI.
#pragma once

#include "game_framework/LevelLink.h"

class qCGameLevelDatabase;

struct qSLevelLinkMenuEntry
{
    qCTString<qChar> m_sLabel; // archive name + "/" + file name
    qSResourcePath m_oPath;
    u32 m_uFlags = qCGameLevelLink::kNewLinkFlags; // the first word of the entry's unique id
};

template <>
struct qSIsRelocatable<qSLevelLinkMenuEntry> : std::true_type
{
};

// Every database entry that links holds no link to, sorted as link vectors are.
qCTVector<qSLevelLinkMenuEntry> GetLevelLinkMenuEntries(qCGameLevelDatabase& database,
                                                        const qCGameLevelLinkVector& links);
// Appends a link to the entry's level with the entry's flags and keeps the vector sorted; false
// (nothing changed) when the vector holds that level already.
bool AddLevelLinkFromMenu(qCGameLevelLinkVector& links, const qSLevelLinkMenuEntry& entry);
