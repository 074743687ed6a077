// The key lists of the game's cached text tables ("Common~GAM.csv", "Names~GAM.csv",
// "QuestUI~GAM.csv"), the per-key cached lookup and the game-over hints of a level.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCLocalText;

// Part n of name split at "_" into out: n = -1 gives the empty text, as does a name with fewer
// than n separators; adjacent separators enclose an empty part.
void GetNameToken(qCTString<>& out, const qCTString<>& name, i32 n);

struct qSTkTextKeys
{
    static constexpr u32 kCommonCount = 173;
    static constexpr u32 kNamesCount = 37;
    static constexpr u32 kQuestUiCount = 2;
    enum ETable : u32
    {
        Common,
        Names,
        QuestUi,
        TableCount
    };

    static const char* const* GetKeys(ETable table, u32& count);

    // The text of key position key in text: the cache entry holds the sentence index once looked
    // up (-1: not yet, or absent, so an absent key is searched again next time). The engine's empty
    // text for a key out of range, a missing text or an absent key.
    static const qCTString<>& Lookup(const qCLocalText* text, ETable table, i32* cache, u32 key);

    // Adds to out, in file order, the sentences of the game-over text (all but the last) whose
    // key's second "_" token applies to level: "A..." for levels below 12, "Z<n>" for level n - 1,
    // else the level's region code (VILL, FOR, CAST, SWA, LABO for levels 0 to 14). Nothing for a
    // level above 21.
    static void CollectGameOverHints(const qCLocalText* text, u32 level, qCTVector<u32>& out);
};
