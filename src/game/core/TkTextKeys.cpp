// The game's text keys: a key's position in its table is the number callers pass (a key listed
// twice holds two positions, each with its own cache entry).
#include "game/core/TkTextKeys.h"

#include "ui/LocalText.h"

#include <cstdlib>
#include <string>

namespace
{
// Positions count from 0: Name_No is 0, Name_OK 1, Name_Yes 2. Inserting, removing or moving a key
// shifts the numbers of the keys after it, and so does merging the four Input_Emoticon entries.
// The assert below compares the length alone and does not notice a changed order. The spellings
// are search keys, so Option_Hight must stay as the text table has it.
const char* const kCommon[] = {
    "Name_No", "Name_OK", "Name_Yes", "PopUp_Cancel", "PopUp_Quit", "PopUp_QuitDesc", "PopUp_QuitMenu",
    "PopUp_QuitMenuDesc", "PopUp_AskNewGameTitle", "PopUp_AskNewGameDesc", "PopUp_AskConfirmationTitle",
    "PopUp_ConfirmationDesc", "PopUp_AskExitCampTitle", "PopUp_AskExitCampDesc", "Name_Travel", "PopUp_Travel",
    "PopUp_TravelImpossible", "PopUp_TravelImpossibleDesc", "OptionText_RestartRequired",
    "OptionText_RestartRequiredDesc", "Popup_QS_Replay_Title", "Popup_QS_Replay_Desc", "Popup_QuitToMap",
    "Popup_Confirmation", "Popup_ChangeTiklinDesc", "Popup_Color", "Popup_ColorDesc", "Popup_ColorDescUnknown",
    "Option_Language", "Option_VoiceLanguage", "OptionText_Vibration", "Option_AutoAim", "Option_QuestHint",
    "Option_MouseSensitivity", "Option_InverseRotateX", "Option_InverseRotateY", "Option_AutoAlignHorizontal",
    "Option_AutoAlignVertical", "Option_AutoLock", "Option_SFX", "Option_Music", "Option_Voice",
    "Option_AudioOutput", "OptionText_Gamma", "Option_Windowed", "Option_DisplayScreen", "Option_Resolution",
    "Option_Bloom", "Option_SSAO", "Option_IndirectLighting", "Option_DisplayMode", "Option_ShadowQuality",
    "Option_DOF", "Option_GraphicQuality", "Option_VSync", "Option_SubtitleCinematic", "Option_Low",
    "Option_Medium", "Option_Hight", "Option_Default", "OptionText_Reset", "OptionText_On", "OptionText_Off",
    "OptionText_PressKey", "Option_AmbientOcclusion", "OptionsCategory_NewMusic", "OptionsCategory_NewAnim",
    "OptionsCategory_NewSFX", "Option_Environment", "Option_Remaster", "Option_Retro", "Option_AutoSave",
    "Option_SpeedRunnerTimer", "Option_BlackStrips", "MenuOption_TransitionSFX", "MenuOption_Sound",
    "MenuText_AutosavePopupDescOption", "Difficulty_Title1", "Difficulty_Title2", "Difficulty_Title3",
    "MenuText_Extreme", "MenuText_HoursUnit", "MenuText_MinutesUnit", "SaveMenu_Game", "MenuText_LoadMenuName",
    "MenuText_SaveMenuName", "Popup_SelectSlotTitle", "Popup_SelectSlotDesc", "Popup_SelectSlotOverWriteDesc",
    "MenuText_Empty", "SlotSaveText_EmptyNewGame", "MenuName_TiklinsChange", "MenuText_IncorrectArea",
    "MenuText_ReturnToMap", "PopUp_PadDisconnectedTitle", "QS_Unlock", "PopUp_EndGame_Title", "PopUp_EndGame",
    "Name_ForestCare", "Name_ForestCareShort", "Name_District", "SkinName_Classic", "SkinTitle_Classic",
    "SkinName_Legionary", "SkinTitle_Legionary", "SkinName_Viking", "SkinTitle_Viking", "Popup_Change",
    "Popup_Unchange", "OptionText_Forward", "OptionText_Backward", "OptionText_GoLeft", "OptionText_GoRight",
    "Controls_Jump", "Controls_Attack", "Controls_Catch", "Controls_Dash", "Controls_IACatch", "None",
    "Controls_Snuffel", "Camera_Up", "Camera_Down", "Camera_Left", "Camera_Right", "Controls_SwitchMod",
    "DefiText_Activated", "MenuText_Respawn", "MenuText_ChangeTiklins", "MenuText_ShopConfirm",
    "MenuText_ShopConfirmDesc", "ShopItem_Upgrade_Name_Healing", "ShopItem_Upgrade_Desc_Regenerate",
    "MenuText_ShopCantBuy", "MenuText_ShopCantBuyDesc", "MenuText_UpgradeBlocked",
    "MenuText_UpgradeBlockedDesc", "MenuText_UpgradeNotPurchased", "MenuText_UpgradeNotPurchasedDesc",
    "MenuText_Player 1", "MenuText_Player 2", "MenuText_SingleMode", "Input_Jump", "Input_Fly", "Input_Sprint",
    "Input_Spray", "Input_Shoot", "Input_Vacuum", "Input_Interact", "Input_SplashJump", "Input_Straff",
    "Input_Walk", "Input_HUD", "Input_Spray", "Input_Anchor", "Input_Hover", "Input_ShockWave",
    "Input_Emoticon", "Input_Emoticon", "Input_Emoticon", "Input_Emoticon", "Input_NavigateUp",
    "Input_NavigateDown", "Input_NavigateLeft", "Input_NavigateRight", "Input_CategoryRight",
    "Input_CategoryLeft", "MenuText_Validate", "Name_Cancel", "OptionText_Reset", "Input_NavigateStart",
    "MenuText_SkipCinematic", "MenuText_Skip", "Input_Hold",
};
// Chapters take positions 0 to 4, zones 5 to 19 with three per chapter, the numbered Tiklins 20 to
// 34, then Morvask 35 and Scritch 36. Zone c.z is at 5 + 3 x (c - 1) + (z - 1): Name_Zone3.2 is at
// 5 + 6 + 1 = 12.
const char* const kNames[] = {
    "Name_Chapter1", "Name_Chapter2", "Name_Chapter3", "Name_Chapter4", "Name_Chapter5", "Name_Zone1.1",
    "Name_Zone1.2", "Name_Zone1.3", "Name_Zone2.1", "Name_Zone2.2", "Name_Zone2.3", "Name_Zone3.1",
    "Name_Zone3.2", "Name_Zone3.3", "Name_Zone4.1", "Name_Zone4.2", "Name_Zone4.3", "Name_Zone5.1",
    "Name_Zone5.2", "Name_Zone5.3", "Name_Tiklin1", "Name_Tiklin2", "Name_Tiklin3", "Name_Tiklin4",
    "Name_Tiklin5", "Name_Tiklin6", "Name_Tiklin7", "Name_Tiklin8", "Name_Tiklin9", "Name_Tiklin10",
    "Name_Tiklin11", "Name_Tiklin12", "Name_Tiklin13", "Name_Tiklin14", "Name_Tiklin15", "Name_Morvask",
    "Name_Scritch",
};
// The length has to change together with kQuestUiCount, which GetKeys reports for this table.
const char* const kQuestUi[] = {
    "Popup_UnknownTiklin", "Popup_UnknownTiklinDesc",
};
} // namespace

// Sets count on every path, so a caller can check a position before using the returned list.
const char* const* qSTkTextKeys::GetKeys(ETable table, u32& count)
{
    switch (table)
    {
    case Common: count = kCommonCount; return kCommon;
    case Names: count = kNamesCount; return kNames;
    case QuestUi: count = kQuestUiCount; return kQuestUi;
    // A count of 0 makes every key out of range, so Lookup leaves before it touches the null list.
    default: count = 0; return nullptr;
    }
}

// A count larger than the array would let Lookup read past its end; a mismatch stops the build
// instead.
static_assert(sizeof(kCommon) / sizeof(kCommon[0]) == qSTkTextKeys::kCommonCount);
static_assert(sizeof(kNames) / sizeof(kNames[0]) == qSTkTextKeys::kNamesCount);

// The cache must have one entry per key of the table, each -1 before the first call. Its entries
// are sentence indices of one particular text, so another text needs its own cache or a reset to
// -1.
const qCTString<>& qSTkTextKeys::Lookup(const qCLocalText* text, ETable table, i32* cache, u32 key)
{
    static const qCTString<> s_sEmpty;
    u32 count = 0;
    const char* const* keys = GetKeys(table, count);
    // Must come before the first use of keys[key] and cache[key]. QuestUi, with a count of 2,
    // accepts keys 0 and 1.
    if (!text || !cache || key >= count)
        return s_sEmpty;
    // The search by key runs only while the entry is -1; once found, the sentence is fetched by
    // index.
    if (cache[key] == -1)
        cache[key] = text->FindSentence(qCTStringRef<>(keys[key]));
    return cache[key] >= 0 ? text->GetSentence(u32(cache[key])) : s_sEmpty;
}

// For "GO_Z3_02", n = 0 gives "GO", 1 gives "Z3", 2 gives "02" and 3 the empty text. With n = 1
// the separator is found at 2, the part starts at 3 and ends before the separator at 5.
void GetNameToken(qCTString<>& out, const qCTString<>& name, i32 n)
{
    // Cleared first so that each early return leaves the empty text. It also means out and name
    // must be different objects, or the name would be gone before it is read.
    out.Clear();
    if (n < 0)
        return;
    // A null pointer is replaced by "", since std::string must not be built from null.
    const std::string id(name.CStr() ? name.CStr() : "");
    size_t at = 0;
    // Each pass moves at to just behind the next separator; for n = 0 the loop is skipped and the
    // part starts at the beginning.
    for (i32 i = 0; i < n; ++i)
    {
        at = id.find('_', at);
        if (at == std::string::npos)
            return;
        ++at;
    }
    // The last part has no separator behind it and runs to the end. After a trailing "_" at equals
    // the length, which find and substr accept, giving an empty part.
    const size_t end = id.find('_', at);
    out = qCTString<>(id.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
}

// Goes through the sentences once and lets the second part of each key decide. What is added are
// sentence indices of text; out is not cleared, so earlier entries stay.
void qSTkTextKeys::CollectGameOverHints(const qCLocalText* text, u32 level, qCTVector<u32>& out)
{
    // Three levels share a region, picked by level / 3: levels 0 to 2 give VILL, 12 to 14 give
    // LABO, and level 7 gives 7 / 3 = 2, CAST.
    static const char* const kRegions[] = {"VILL", "FOR", "CAST", "SWA", "LABO"};
    if (!text || level > 21)
        return;
    const u32 count = text->GetSentenceCount();
    // Written as i + 1 < count because count is unsigned: with no sentences, count - 1 would wrap
    // round to a huge number.
    for (u32 i = 0; i + 1 < count; ++i)
    {
        qCTString<> part;
        // A key without "_" gives an empty part, which matches no rule.
        GetNameToken(part, text->GetId(i), 1);
        const std::string token(part.CStr() ? part.CStr() : "");
        // The first letter is tested before the region codes. At level 7 "A..." applies (7 < 12),
        // "Z8" applies (8 == 7 + 1) and so does "CAST". At level 16 "Z17" is the sole kind left;
        // the level < 15 test also keeps the index within the five regions. A "Z" without digits
        // reads as 0 and never applies, as level + 1 is at least 1.
        bool applies = false;
        if (!token.empty() && token[0] == 'A')
            applies = level < 12;
        else if (!token.empty() && token[0] == 'Z')
            applies = std::strtoul(token.c_str() + 1, nullptr, 10) == level + 1;
        else if (level < 15)
            applies = token == kRegions[level / 3];
        if (applies)
            out.Append(i);
    }
}
