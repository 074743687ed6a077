// The game's reflected enumerations (levels, chapters, districts, abilities, items, costumes,
// character types...), their labels, and the fixed tables that convert between them, short keys
// used in resource names and UI text keys. Each value is a plain u32 from 0 to its count - 1;
// members of these types are stored through SerializeTkEnum, which refuses values out of range.
#pragma once

#include "meta/EnumMetaClass.h"
#include "platform/Types.h"

class qISerializer;

// One reflected enumeration: meta name, display name, labels by value, first item id (item id of
// value i = first + i; the meta class's type id is the first item id - 1).
struct qSTkEnumDesc
{
    const char* m_pMetaName;
    const char* m_pDisplayName;
    u32 m_uCount;
    u32 m_uFirstItemId;
    const char* const* m_ppLabels;

    u32 GetTypeId() const { return m_uFirstItemId - 1; }
    // The label of value; "" out of range.
    const char* GetLabel(u32 value) const { return value < m_uCount ? m_ppLabels[value] : ""; }
};

#define Q_TK_ENUM(Holder, typeId, ...)                                                                           \
    struct Holder                                                                                                \
    {                                                                                                            \
        enum EType : u32                                                                                         \
        {                                                                                                        \
            __VA_ARGS__                                                                                          \
        };                                                                                                       \
        static const qSTkEnumDesc& GetDesc();                                                                    \
        static const char* GetLabel(u32 value) { return GetDesc().GetLabel(value); }                             \
    };                                                                                                           \
    Q_META_ENUM(Holder::EType, typeId)

Q_TK_ENUM(qSTkAttackerType, 0x10B45815u, NoAggro, Chaos, Melee, Ranged, Count)
Q_TK_ENUM(qSTkPlayerCostumes, 0x15626241u, Default, Count = 9)
Q_TK_ENUM(qSTkGamePauseSubMenus, 0x14FD277Cu, MenuPause, MenuFastTravel, MenuCollection, MenuVillage, Count)
Q_TK_ENUM(qSTkVillageDistricts, 0x14FCC7F6u, District1, District2, District3, District4, Count)
Q_TK_ENUM(qSTkSprayColors, 0x14E80726u, Yellow, Red, Blue, Purple, Rainbow, Count)
Q_TK_ENUM(qSTkObjectItems, 0x14C57013u, Heal1, HealAll, Count)
Q_TK_ENUM(qSTkUpgradeItems, 0x14C56FFFu, Count = 19)
Q_TK_ENUM(qSTkAbilities, 0x14D1578Bu, Spray, Fly, Sprint, Vacuum, MegaHeal, Count)
Q_TK_ENUM(qSTkCategoryItems, 0x14C57C18u, Upgrade, Object, Count)
Q_TK_ENUM(qSTkChapters, 0x14716675u, Village, Forest, Castle, Swamp, Laboratory, Count)
Q_TK_ENUM(qSTkLevel, 0x1446ECEFu, FirstPlayLevel = 0, FirstCutsceneLevel = 15, Count = 22, None = 22)
Q_TK_ENUM(qSTkCutsceneType, 0x1418AF1Du, Quest, Secondary, WalkieTalkie, Grimoire, Monologue, Count)
Q_TK_ENUM(qSTkCharacterType, 0x138E497Cu, FirstPlayable = 0, FirstNonPlayable = 4, Count = 20)
// Interaction types and methods of the interactors and interactibles.
Q_TK_ENUM(qETkInteractionType, 0x137ACA19u, PlayerInteraction, Collectible, P2Collectible = 23, Count = 26)
Q_TK_ENUM(qSTkEntityCpntInteractionMethod, 0x137ACA40u, Simple, Collider, Count)
// The kind of a quest hint (the quest-hint component's settings) and of a HUD notification.
Q_TK_ENUM(qSTkQuestHintType, 0x152DD30Bu, Location, Expulse, Heal, Vudu, Enemy, Collectible, Count)
Q_TK_ENUM(qSTkNotifications, 0x14D15E17u, AllLevelFullHeal, Count)

// One achievement's row: its key, the number pair {1, n}, its identifier (value + 1) as a number
// and as decimal text, how it progresses and its target.
struct qSTkAchievementInfo
{
    const char* m_pKey;
    u32 m_auPair[2];
    u32 m_uId;
    const char* m_pIdText;
    u32 m_uKind;
    u32 m_uTarget;
};

// The achievements: labels and tables only. Unlike the other game enumerations this one is never
// registered, so no meta class exists at run time: the achievement progression and the
// progress-achievement game call read the table, the call its index as a plain integer checked
// against the 28.
struct qSTkAchievement
{
    static constexpr u32 Count = 28;
    enum EKind : u32
    {
        KindUnlock,
        KindProgress,
        KindCounter
    };
    static const char* GetLabel(u32 value);
    // Null out of range.
    static const qSTkAchievementInfo* GetInfo(u32 value);
};

// Every enumeration above that has a meta class, in registration order.
const qSTkEnumDesc* const* GetTkEnumDescs(u32& count);

// Writes value, or reads it and accepts it only when the read succeeded and it is below count;
// otherwise the value stays, the failure is logged naming the class and member, and false returns.
// Stored as a u32, or as an i32 for the records whose layout says so.
bool SerializeTkEnum(qISerializer& s, u32& value, u32 count, const char* className, const char* member,
                     bool asSigned = false);
template <class Holder>
bool SerializeTkEnum(qISerializer& s, u32& value, const char* className, const char* member)
{
    return SerializeTkEnum(s, value, Holder::Count, className, member);
}

// Both as an unlabelled i32; reading accepts only the enumeration's values and leaves the member
// unchanged otherwise.
bool SerializeQuestHintType(qISerializer& s, u32& value);
bool SerializeNotificationKind(qISerializer& s, u32& value);
inline const char* GetQuestHintTypeLabel(u32 index) { return qSTkQuestHintType::GetLabel(index); }
inline const char* GetNotificationLabel(u32 index) { return qSTkNotifications::GetLabel(index); }

// Label tables without a reflected enumeration, and the conversion tables.
struct qSTkEnumTables
{
    static const char* GetDifficultyLabel(u32 difficulty);
    // The UI text key position of the difficulty's title (for qCTkGame::GetUiText); -1 otherwise.
    static i32 GetDifficultyTextKey(u32 difficulty);
    static const char* GetSaveReasonName(u32 reason);
    static const char* GetCompanionEmoticonLabel(u32 emoticon);
    static const char* const* GetActivityIds(u32& count);

    static const char* GetCharacterKey(u32 character);
    // The first character type with that key (case-sensitive); 20 when none.
    static u32 GetCharacterTypeFromKey(const char* key);
    static const char* GetEnemyKey(u32 enemy);
    // 0 "MRV", 1 "SCR"; 2 when none.
    static u32 GetEnemyFromKey(const char* key);
    static const char* GetChapterCode(u32 chapter);

    static u32 GetCostumeStyle(u32 costume);
    static u32 GetCostumeCharacter(u32 costume);
    static bool IsAlternativeCostume(u32 costume) { return costume >= 1 && costume <= 8; }
    // 5 (no chapter) for the cutscene levels and out of range.
    static u32 GetLevelChapter(u32 level);
    static u32 GetChapterDistrict(u32 chapter);
    static u32 GetDistrictNumber(u32 district);
    static bool IsUpgradeAvailable(u32 upgrade);
    static u32 GetAvailableUpgradeCount();
};
