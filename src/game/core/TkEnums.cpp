/*
 * Holds the label and conversion tables of the game's enumerations and registers seventeen of them
 * as meta classes. Each registered label array becomes a descriptor through Desc; at registration
 * Fill copies the descriptor into the meta class, and the holder's GetDesc returns the same
 * descriptor for label lookups. The tables are tied together by position only: an entry's index is
 * its value, so reordering one array without its partners silently changes meanings. Table lookups
 * out of range give a fallback instead of failing, while SerializeTkEnum refuses a loaded value at
 * or above the count.
 */
#include "game/core/TkEnums.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/String.h"

#include <cstring>

namespace
{
// In each label array the position is the enumeration value, so the order has to follow the
// enumerators in the header: "Melee" at index 2 is qSTkAttackerType::Melee.
const char* const kAttackerLabels[] = {"No Aggro", "Chaos", "Melee", "Ranged"};
// Index 0 is the default, 1 to 4 the first alternative set and 5 to 8 the second, both sets in the
// same character order. kCostumeStyle and kCostumeCharacter below rely on this layout.
const char* const kCostumeLabels[] = {"Default",
                                      "Tik Brawnel Alternatif",
                                      "Tik Spectel Alternatif",
                                      "Tik Simmerel Alternatif",
                                      "Tiklinotte Alternatif",
                                      "Tik Brawnel Glowmere",
                                      "Tik Spectel Glowmere",
                                      "Tik Simmerel Glowmere",
                                      "Tiklinotte Glowmere"};
const char* const kPauseLabels[] = {"Menu Pause", "Menu Fast Travel", "Menu Collection", "Menu Village"};
const char* const kDistrictLabels[] = {"Village District 1", "Village District 2", "Village District 3",
                                       "Village District 4"};
const char* const kSprayLabels[] = {"Yellow", "Red", "Blue", "Purple", "Rainbow"};
const char* const kObjectLabels[] = {"Object_01 Heal 1", "Object_02 Heal All"};
const char* const kUpgradeLabels[] = {"Upgrade_01 Aspiration_1", "Upgrade_02 Aspiration_2", "Upgrade_03 Aspiration_3",
                                      "Upgrade_04 Aspiration_4", "Upgrade_05 Planage_1",    "Upgrade_06 Planage_2",
                                      "Upgrade_07 Planage_3",    "Upgrade_08 Splash_Jump_1", "Upgrade_09 Splash_Jump_2",
                                      "Upgrade_10 Sprint_1",     "Upgrade_11 Sprint_2",     "Upgrade_12 Sprint_3",
                                      "Upgrade_13 Sprint_4",     "Upgrade_14 Soin_1",       "Upgrade_15 Soin_2",
                                      "Upgrade_16 Soin_3",       "Upgrade_17 Health_1",     "Upgrade_18 Health_2",
                                      "Upgrade_19 Health_3"};
const char* const kAbilityLabels[] = {"Spray", "Fly", "Sprint", "Vacuum", "MegaHeal"};
const char* const kCategoryLabels[] = {"Upgrade", "Object"};
const char* const kChapterLabels[] = {"Village", "Forest", "Castle", "Swamp", "Laboratory"};
// Three levels for each of the five chapters fill 0 to 14, and the cutscenes follow from 15, which
// is FirstCutsceneLevel. The unused Castle3 entry has to stay, since removing it would shift every
// later level down by one.
const char* const kLevelLabels[] = {"Village1 - Tuto",
                                    "Village2 - Village",
                                    "Village3 - Dam",
                                    "Forest1 - Forest",
                                    "Forest2 - Clearing",
                                    "Forest3 - Wild",
                                    "Castle1 - Ascension",
                                    "Castle2 - Great Wall",
                                    "Castle3 - !! UNUSED !!",
                                    "Swamp1 - Swamp",
                                    "Swamp2 - Arena",
                                    "Swamp3 - Canyon",
                                    "Laboratory1 - Greenhouse",
                                    "Laboratory2 - Great Escape",
                                    "Laboratory3 - Attic",
                                    "Cutscene1 - Intro",
                                    "Cutscene2",
                                    "Cutscene3",
                                    "Cutscene4",
                                    "Cutscene5",
                                    "Cutscene6",
                                    "Cutscene7 - End"};
const char* const kCutsceneLabels[] = {"Quest", "Secondary", "WalkieTalkie", "Grimoire", "Monologue"};
// The first four are the playable characters; FirstNonPlayable is 4. kCharacterKeys has to keep
// the same twenty positions.
const char* const kCharacterLabels[] = {"Tik Brawnel Jouable", "Tik Spectel Jouable", "Tik Simmerel Jouable",
                                        "Tiklinotte Jouable",  "Grand Tik",           "Tik Dozel",
                                        "Tik Fixel",           "Tik Nibbel",          "Tik Wildel",
                                        "Tik Tillel",          "Tik Jestel",          "Tik Rhymel",
                                        "Tik Sulkel",          "Tik Beta",            "Tik Normal",
                                        "Tik Brawnel",         "Tik Spectel",         "Tik Simmerel",
                                        "Tiklinotte",          "Tik Fixel Etabli"};
// The header names only a few of these values, so the positions carry the rest; "P2 Collectible"
// has to stay at 23 to match its enumerator.
const char* const kInteractionLabels[] = {"Player Interaction",
                                          "Collectible",
                                          "Tiklinizer Heal",
                                          "Enemy Attack",
                                          "Enemy Splash Jump",
                                          "Bumper",
                                          "Spin Bumper",
                                          "Cheat Attack",
                                          "Expirable Attack",
                                          "Destructible",
                                          "Spikes SplashJump",
                                          "Slow Player",
                                          "Expired Orb",
                                          "Varidoz Perdant",
                                          "Expirable Attack Varidoz Perdant",
                                          "Sprint Bump",
                                          "Explosion Fruit",
                                          "Tiklinizer Mega Heal",
                                          "Vegetation Interactible",
                                          "Platform Interaction",
                                          "Camera Hide",
                                          "Sprint Stopper",
                                          "P1 Only Heal",
                                          "P2 Collectible",
                                          "P2 Shock Wave",
                                          "Projectile Prevention"};
const char* const kMethodLabels[] = {"Simple", "Collider"};
const char* const kQuestHintLabels[] = {"Location", "Expulse", "Heal", "Vudu", "Enemy", "Collectible"};
const char* const kNotificationLabels[] = {"All Level Full Heal"};
// These 28 keys have no descriptor and are reached only through qSTkAchievement. GetInfo singles
// out index 10, so "ACH_BREAK_HEAL" has to stay there.
const char* const kAchievementLabels[] = {
    "ACH_FINISH_EASY",     "ACH_FINISH_NORMAL",    "ACH_FINISH_HARD",      "ACH_TIKLINIZER",
    "ACH_FINISH_CHAPTER_1", "ACH_FINISH_CHAPTER_2", "ACH_FINISH_CHAPTER_3", "ACH_FINISH_CHAPTER_4",
    "ACH_FINISH_CHAPTER_5", "ACH_FIRST_UPGRADE",    "ACH_BREAK_HEAL",       "ACH_HARDCURRENCY_1",
    "ACH_HARDCURRENCY_2",  "ACH_HARDCURRENCY_3",   "ACH_HARDCURRENCY_4",   "ACH_HARDCURRENCY_5",
    "ACH_VILLAGE_CLEANED", "ACH_ALL_UPGRADE",      "ACH_ALL_COMPLETION",   "ACH_PERFECT_JUMP",
    "ACH_JUMP_ARTICHOKE",  "ACH_NO_CATCH_MVK",     "ACH_SPRINT_LENGTH",    "ACH_GRUMBO_COUGHT",
    "ACH_GLIDE_DURATION",  "ACH_TIKLINIZER_RAINBOW", "ACH_CAPACITY_COMBO", "ACH_AWAKE_SLEEPY"};

// N is deduced from the array, so a descriptor's count is always the real number of labels. The
// holder's Count in the header is written separately and has to be changed along with the array.
// Being constexpr, this lets the descriptors below be constant-initialised, ready before any
// registration code runs.
template <u32 N>
constexpr qSTkEnumDesc Desc(const char* meta, const char* display, u32 firstItemId, const char* const (&labels)[N])
{
    return {meta, display, N, firstItemId, labels};
}

// The hexadecimal number is the item id of value 0. It has to be one above the type id given to
// Q_TK_ENUM in the header, because GetTypeId subtracts 1: 0x10B45816 here, 0x10B45815 there.
const qSTkEnumDesc kAttacker = Desc("qSTkAttackerType", "Aggro Type", 0x10B45816u, kAttackerLabels);
const qSTkEnumDesc kCostumes = Desc("qSTkPlayerCostumes", "Player Costumes", 0x15626242u, kCostumeLabels);
const qSTkEnumDesc kPause = Desc("qSTkGamePauseSubMenus", "Sub Menu Game Pause", 0x14FD277Du, kPauseLabels);
const qSTkEnumDesc kDistricts = Desc("qSTkVillageDistricts", "Village Districts", 0x14FCC7F7u, kDistrictLabels);
const qSTkEnumDesc kSpray = Desc("qSTkSprayColors", "Spray Colors", 0x14E80727u, kSprayLabels);
const qSTkEnumDesc kObjects = Desc("qSTkObjectItems", "Object Items", 0x14C57014u, kObjectLabels);
const qSTkEnumDesc kUpgrades = Desc("qSTkUpgradeItems", "Upgrade Items", 0x14C57000u, kUpgradeLabels);
const qSTkEnumDesc kAbilities = Desc("qSTkAbilities", "Abilities", 0x14D1578Cu, kAbilityLabels);
const qSTkEnumDesc kCategories = Desc("qSTkCategoryItems", "Category Items", 0x14C57C19u, kCategoryLabels);
const qSTkEnumDesc kChapters = Desc("qSTkChapters", "HardCurrencies", 0x14716676u, kChapterLabels);
const qSTkEnumDesc kLevels = Desc("qSTkLevel", "Level", 0x1446ECF0u, kLevelLabels);
const qSTkEnumDesc kCutscenes = Desc("qSTkCutsceneType", "Cutscene Type", 0x1418AF1Eu, kCutsceneLabels);
const qSTkEnumDesc kCharacters = Desc("qSTkCharacterType", "Tiklin type", 0x138E497Du, kCharacterLabels);
const qSTkEnumDesc kInteraction = Desc("qETkInteractionType", "Interaction Type", 0x137ACA1Au, kInteractionLabels);
const qSTkEnumDesc kMethod =
    Desc("qSTkEntityCpntInteractionMethod", "Interaction Method", 0x137ACA41u, kMethodLabels);

const qSTkEnumDesc kQuestHints = Desc("qSTkQuestHintType", "Quest hints type", 0x152DD30Cu, kQuestHintLabels);
const qSTkEnumDesc kNotifications = Desc("qSTkNotifications", "Notifications", 0x14D15E18u, kNotificationLabels);

// The list GetTkEnumDescs hands out. It follows the order of the Q_TK_ENUM_DEFINE lines below, and
// a new enumeration has to be added in both places.
const qSTkEnumDesc* const kAllDescs[] = {&kAttacker,  &kCostumes,   &kPause,        &kDistricts, &kSpray,
                                         &kObjects,   &kUpgrades,   &kAbilities,    &kCategories, &kChapters,
                                         &kLevels,    &kCutscenes,  &kCharacters,   &kInteraction, &kMethod,
                                         &kQuestHints, &kNotifications};

// Every value gets the same name "i"; editors show the label.
void Fill(qIMetaClass* meta, const qSTkEnumDesc& desc)
{
    // The cast yields null for a meta class that is not an enumeration, which is then left
    // untouched.
    auto* enumMeta = dynamic_cast<qCEnumMetaClass*>(meta);
    if (!enumMeta)
        return;
    enumMeta->SetName(qCTStringRef<qChar>(desc.m_pMetaName));
    enumMeta->SetLabel(qCTStringRef<qChar>(desc.m_pDisplayName));
    // Item ids run on from the first one in step with the values: chapter 3, "Swamp", gets
    // 0x14716676 + 3 = 0x14716679. Inserting a label in the middle therefore moves the ids of all
    // later values too.
    for (u32 i = 0; i < desc.m_uCount; ++i)
        enumMeta->AddValueWithLabel(desc.m_uFirstItemId + i, i, "i"_qs, qCTStringRef<qChar>(desc.m_ppLabels[i]));
}

// Short keys by character type. They are not unique: 15 to 18 repeat the keys of 0 to 3, and 19
// repeats that of 6, so a key alone cannot tell such a pair apart.
const char* const kCharacterKeys[] = {"BRWN", "SPC",  "SIMR", "TIKLET", "ELTIK", "DOZL", "FIXL",
                                      "NIBL", "WILD", "TIL",  "JST",    "RHYM",  "SLK",  "BET",
                                      "GEN",  "BRWN", "SPC",  "SIMR",   "TIKLET", "FIXL"};
const char* const kEnemyKeys[] = {"MRV", "SCR"};
const char* const kChapterCodes[] = {"VILL", "FOR", "CAST", "SWA", "LABO"};
const char* const kDifficultyLabels[] = {"Easy", "Medium", "Hard"};
// Indexed by the save reason that GetSaveReasonName receives; eleven entries, 0 to 10.
const char* const kSaveReasons[] = {"Level Changing",
                                    "Checkpoint",
                                    "Objective Completed",
                                    "Set Max Level Visited",
                                    "Quest Scene Context Requested it",
                                    "End Game",
                                    "Forced Save",
                                    "Level Fully Healed",
                                    "Village Subzone Healed",
                                    "Level Collectibles all picked",
                                    "Exit Shop"};
const char* const kEmoticons[] = {"Ladybug Emoticon One", "Ladybug Emoticon Two", "Ladybug Emoticon Three",
                                  "Ladybug Emoticon Four"};
// The general quest entry comes first, so the entry ending in chap1 is at index 1 and the one
// ending in chap5 at index 5.
const char* const kActivities[] = {"maint_quest_completion", "act_task_finish_chap1", "act_task_finish_chap2",
                                   "act_task_finish_chap3",  "act_task_finish_chap4", "act_task_finish_chap5"};
// Style by costume: 0 for the default, 1 for costumes 1 to 4, 2 for costumes 5 to 8.
const u8 kCostumeStyle[] = {0, 1, 1, 1, 1, 2, 2, 2, 2};
// Playable character by costume, with 4, one past the last playable one, for the default costume
// that belongs to none in particular. Costume 6, "Tik Spectel Glowmere", gives style 2 and
// character 1.
const u8 kCostumeCharacter[] = {4, 0, 1, 2, 3, 0, 1, 2, 3};
// Covers only the fifteen play levels. The cutscene levels fall past the end on purpose and take
// the fallback of GetLevelChapter.
const u8 kLevelChapter[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
// Five chapters share four districts: the last chapter, Laboratory, maps to district 0 just as
// Village does.
const u8 kChapterDistrict[] = {0, 1, 2, 3, 0};

// The bound comes from the table itself, so a table may be shorter than its enumeration. T is
// deduced from both the table and the fallback, which is why callers with u8 tables have to write
// the fallback as u8(...); a plain integer would not compile.
template <class T, u32 N>
T Lookup(const T (&table)[N], u32 index, T fallback)
{
    return index < N ? table[index] : fallback;
}
} // namespace

// Ties a holder to its descriptor: GetDesc returns it, and the registration passes a lambda that
// fills the meta class from it. The lambda needs no capture because the descriptors have namespace
// scope.
#define Q_TK_ENUM_DEFINE(Holder, desc)                                                                           \
    const qSTkEnumDesc& Holder::GetDesc() { return desc; }                                                       \
    Q_META_ENUM_REGISTER(Holder::EType, [](qIMetaClass* meta) { Fill(meta, desc); })

Q_TK_ENUM_DEFINE(qSTkAttackerType, kAttacker)
Q_TK_ENUM_DEFINE(qSTkPlayerCostumes, kCostumes)
Q_TK_ENUM_DEFINE(qSTkGamePauseSubMenus, kPause)
Q_TK_ENUM_DEFINE(qSTkVillageDistricts, kDistricts)
Q_TK_ENUM_DEFINE(qSTkSprayColors, kSpray)
Q_TK_ENUM_DEFINE(qSTkObjectItems, kObjects)
Q_TK_ENUM_DEFINE(qSTkUpgradeItems, kUpgrades)
Q_TK_ENUM_DEFINE(qSTkAbilities, kAbilities)
Q_TK_ENUM_DEFINE(qSTkCategoryItems, kCategories)
Q_TK_ENUM_DEFINE(qSTkChapters, kChapters)
Q_TK_ENUM_DEFINE(qSTkLevel, kLevels)
Q_TK_ENUM_DEFINE(qSTkCutsceneType, kCutscenes)
Q_TK_ENUM_DEFINE(qSTkCharacterType, kCharacters)
Q_TK_ENUM_DEFINE(qETkInteractionType, kInteraction)
Q_TK_ENUM_DEFINE(qSTkEntityCpntInteractionMethod, kMethod)
Q_TK_ENUM_DEFINE(qSTkQuestHintType, kQuestHints)
Q_TK_ENUM_DEFINE(qSTkNotifications, kNotifications)

bool SerializeQuestHintType(qISerializer& s, u32& value)
{
    // The bound passed is the highest accepted value, not the count: 5 for the six quest-hint
    // types.
    return SerializeBoundedWord(s, value, qSTkQuestHintType::Count - 1, true, "the quest-hint type");
}

bool SerializeNotificationKind(qISerializer& s, u32& value)
{
    // With a single notification the bound is 0, so that is the one value accepted on reading.
    return SerializeBoundedWord(s, value, qSTkNotifications::Count - 1, true, "the notification kind");
}

const char* qSTkAchievement::GetLabel(u32 value)
{
    return Lookup(kAchievementLabels, value, "");
}

const qSTkAchievementInfo* qSTkAchievement::GetInfo(u32 value)
{
    // The second number of each pair skips 8 and 9.
    static const u32 kPairs[Count] = {0,  1,  2,  3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    // Identifiers as literals, so that a row can point at text that lives as long as the program.
    // Entry i has to read i + 1, matching the numeric identifier of the same row.
    static const char* const kIdTexts[Count] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                                "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                                                "21", "22", "23", "24", "25", "26", "27", "28"};
    // Built once, on the first call, and kept for the life of the program, so pointers to its rows
    // stay valid. For index 10 the row is "ACH_BREAK_HEAL", pair {1, 12}, identifier 11 and "11",
    // counter, target 100.
    static const auto kTable = [] {
        struct Table
        {
            qSTkAchievementInfo m_aRows[Count];
        } table{};
        for (u32 i = 0; i < Count; ++i)
        {
            const bool counter = i == 10; // "ACH_BREAK_HEAL" counts to 100
            // Rows other than the counter are plain unlocks with target 0.
            table.m_aRows[i] = {kAchievementLabels[i], {1, kPairs[i]}, i + 1, kIdTexts[i],
                                counter ? u32(KindCounter) : u32(KindUnlock), counter ? 100u : 0u};
        }
        return table;
    }();
    return value < Count ? &kTable.m_aRows[value] : nullptr;
}

// count is an output, set to the seventeen descriptors; the array is static, so the caller must
// not free it.
const qSTkEnumDesc* const* GetTkEnumDescs(u32& count)
{
    count = sizeof(kAllDescs) / sizeof(kAllDescs[0]);
    return kAllDescs;
}

// One routine for both directions. Saving writes the value as it stands, with no range check.
// Loading reads into a local first and touches value only once the read has succeeded and the
// number is below count, so after a failure the member still holds what it had before.
bool SerializeTkEnum(qISerializer& s, u32& value, u32 count, const char* className, const char* member, bool asSigned)
{
    // The signed copy serves both directions: it carries the value out when saving and receives
    // the stored number when loading.
    i32 word = i32(value);
    if (s.IsSaving())
        return asSigned ? s.SerializeInt(word, nullptr) : s.SerializeUInt(value, nullptr);
    u32 stored = 0;
    const bool read = asSigned ? s.SerializeInt(word, nullptr) : s.SerializeUInt(stored, nullptr);
    // Converting to unsigned lets one comparison catch negative numbers too: a stored -1 becomes
    // 4294967295, which is above any count used here.
    if (asSigned)
        stored = u32(word);
    if (!read)
    {
        qLogError("%s: the member %s could not be read", className, member);
        return false;
    }
    // A readable number outside the range also returns false, so a caller that stops on false ends
    // its reading here.
    if (stored >= count)
    {
        qLogError("%s: the member %s holds %u, outside 0 to %u: it keeps %u", className, member, stored, count - 1,
                  value);
        return false;
    }
    value = stored;
    return true;
}

const char* qSTkEnumTables::GetDifficultyLabel(u32 difficulty)
{
    return Lookup(kDifficultyLabels, difficulty, "");
}

// Difficulty 2, "Hard", gives key 79. The result is signed so that -1 can stand for no such
// difficulty.
i32 qSTkEnumTables::GetDifficultyTextKey(u32 difficulty)
{
    // "Difficulty_Title1" to "Difficulty_Title3" are common text keys 77 to 79.
    return difficulty < 3 ? i32(77 + difficulty) : -1;
}

const char* qSTkEnumTables::GetSaveReasonName(u32 reason)
{
    return Lookup(kSaveReasons, reason, "");
}

const char* qSTkEnumTables::GetCompanionEmoticonLabel(u32 emoticon)
{
    return Lookup(kEmoticons, emoticon, "");
}

// count receives 6, and the returned array is static.
const char* const* qSTkEnumTables::GetActivityIds(u32& count)
{
    count = sizeof(kActivities) / sizeof(kActivities[0]);
    return kActivities;
}

const char* qSTkEnumTables::GetCharacterKey(u32 character)
{
    return Lookup(kCharacterKeys, character, "");
}

// Searches upwards and stops at the first match, so a repeated key yields the lower type: "BRWN"
// gives 0, never 15. Going from type to key and back is therefore not lossless for types 15 to 19.
// A null key skips the loop and gives Count, 20, like an unknown one.
u32 qSTkEnumTables::GetCharacterTypeFromKey(const char* key)
{
    for (u32 i = 0; key && i < qSTkCharacterType::Count; ++i)
        if (std::strcmp(kCharacterKeys[i], key) == 0)
            return i;
    return qSTkCharacterType::Count;
}

const char* qSTkEnumTables::GetEnemyKey(u32 enemy)
{
    return Lookup(kEnemyKeys, enemy, "");
}

// The 2 is both the length of kEnemyKeys and the answer for no match, including a null key; a
// third enemy key would mean changing both places.
u32 qSTkEnumTables::GetEnemyFromKey(const char* key)
{
    for (u32 i = 0; key && i < 2; ++i)
        if (std::strcmp(kEnemyKeys[i], key) == 0)
            return i;
    return 2;
}

const char* qSTkEnumTables::GetChapterCode(u32 chapter)
{
    return Lookup(kChapterCodes, chapter, "");
}

// An unknown costume is treated as the default one, style 0.
u32 qSTkEnumTables::GetCostumeStyle(u32 costume)
{
    return Lookup(kCostumeStyle, costume, u8(0));
}

// An unknown costume gives 4, the same answer as the default costume.
u32 qSTkEnumTables::GetCostumeCharacter(u32 costume)
{
    return Lookup(kCostumeCharacter, costume, u8(4));
}

// Level 7, "Castle2 - Great Wall", gives chapter 2. Level 15, the first cutscene, is past the
// table and gives 5, so callers have to check for that before using the result as a chapter index.
u32 qSTkEnumTables::GetLevelChapter(u32 level)
{
    return Lookup(kLevelChapter, level, u8(qSTkChapters::Count));
}

// An unknown chapter gives district 0, which cannot be told apart from a real answer for Village
// or Laboratory.
u32 qSTkEnumTables::GetChapterDistrict(u32 chapter)
{
    return Lookup(kChapterDistrict, chapter, u8(0));
}

// Numbers start at 1 as in the district labels, which leaves 0 free to mean no district: district
// 3 gives 4.
u32 qSTkEnumTables::GetDistrictNumber(u32 district)
{
    return district < qSTkVillageDistricts::Count ? district + 1 : 0;
}

bool qSTkEnumTables::IsUpgradeAvailable(u32 upgrade)
{
    // Every upgrade but "Upgrade_06 Planage_2".
    return upgrade < qSTkUpgradeItems::Count && upgrade != 5;
}

// 19 upgrades less the one IsUpgradeAvailable rules out, which is 18. The two have to change
// together if another upgrade is excluded.
u32 qSTkEnumTables::GetAvailableUpgradeCount()
{
    return qSTkUpgradeItems::Count - 1;
}
