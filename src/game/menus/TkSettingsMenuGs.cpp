/*
 * Runs the options screen, whose rows edit the settings profile in place through pointers to its
 * fields, so a change is in the profile before Back is pressed. Enter finds the windows, builds
 * four row lists for three pages (the controls page has one list per player) and then records the
 * values that need a restart. Change listeners apply volumes, audio output and key bindings at
 * once; the voice language, game options and render switches wait for Leave. Update polls the keys
 * and turns a close request into a restart notice or the closing itself. Leave must undo the
 * listeners before the screen is unloaded, since they hang on its windows.
 */
#include "game/menus/TkSettingsMenuGs.h"

#include "game/screens/TkLoadingScreen.h"
#include "audio_video/fmod/FModModule.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayer2MenuGs.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/InputKeys.h"
#include "game_objects/GameInputAtlas.h"
#include "kernel/system/Log.h"
#include "kernel/text/Language.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/audio/AudioUiElements.h"
#include "ui/KeyBinder.h"
#include "ui/LocalText.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/elements/Navigation.h"
#include "ui/game_states/OptionElements.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UILabel.h"

#include <iterator>
#include <string>

Q_META_CLASS_REGISTER(qCTkSettingsMenuGs, qCGameOptionsMenuGs, MetaClassOption_NoCopy, nullptr)

namespace
{
// The screen's description and the three row descriptions, in the "Ui" archive.
constexpr const char* kScreenLevel = "Menus\\OptionMenuUiDesc.level.ot";
// One description serves the language, yes/no, audio output, screen, resolution and quality rows;
// what sets them apart is the element type created on it and its Setup call.
constexpr const char* kStringRowLevel = "Menus\\OptionMenuStringElementUiDesc.level.ot";
constexpr const char* kGaugeRowLevel = "Menus\\OptionMenuGaugeElementUiDesc.level.ot";
constexpr const char* kKeyRowLevel = "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot";

qSResourcePath SettingsLevel(const char* name)
{
    return qSResourcePath("Ui"_qs, qCTStringRef<>(name));
}

// Text languages offered, then the voice languages.
const u32 kTextLanguages[] = {1, 27, 0, 28, 2, 3};
// The id vectors given to the language rows keep this order, and ResetCurrentPage finds a row's
// position by comparing ids, so an id must stand once per table.
const u32 kVoiceLanguages[] = {1, 0, 2, 3, 10};
// The position in this table is the value stored in the profile's m_uGraphicQuality: 2 is PC_High.
// SelectQualityEntry takes its upper bound from the table's size, so a name added here widens the
// accepted range by itself.
const char* const kQualityNames[] = {"PC_Low", "PC_Medium", "PC_High", "PC_VeryHigh"};

// The rebindable actions of each player with their label's UI text key.
// A key row: its action, titled with the action's UI text (or this name without the game's texts).
struct SKeyRow
{
    // Indexes the profile's m_auPrimaryBindings and also gives the text key of the row's label.
    u32 m_uAction;
    // Second and third choice for the label: looked up as a sentence of the UI text file, then
    // shown as it stands.
    const char* m_pLabel;
};
// Action 8 has no row, so from the eighth row on the position and the action part ways: row 7
// edits action 9. OnKeyBound therefore finds the action from the binding's address and not from
// the row's position.
const SKeyRow kPlayer1Keys[] = {{1, "Input_Fly"},        {2, "Input_Sprint"}, {3, "Input_Spray"}, {4, "Input_Shoot"},
                                {5, "Input_Vacuum"},     {6, "Input_Interact"}, {7, "Input_SplashJump"},
                                {9, "Input_Straff"},     {10, "Input_Walk"},  {11, "Input_HUD"}};
// The last four rows share a fallback name. They read alike when the game has no text for their
// separate action keys.
const SKeyRow kPlayer2Keys[] = {{14, "Input_Spray"},    {15, "Input_Anchor"},   {16, "Input_Hover"},
                                {17, "Input_ShockWave"}, {18, "Input_Emoticon"}, {19, "Input_Emoticon"},
                                {20, "Input_Emoticon"}, {21, "Input_Emoticon"}};

// Null is accepted, so callers can pass the result of a lookup that found nothing. The true
// argument makes the change immediate, where Show(visible, false) runs the fade.
void ShowAtOnce(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible, true);
}

bool TakeKey(qCInputKeyAction* action)
{
    return qTkMenuUi::Take(action);
}

// Reads the state for as long as the key is down, which the hold timing of UpdateHeldValues needs;
// a null action counts as not held.
bool IsHeld(const qCInputKeyAction* action)
{
    return action && action->IsPressed();
}

// An index of -1 covers both a text file that did not resolve and an unknown id. Both give an
// empty string, which callers take as "not found" and replace with a fallback.
qCTString<> SettingsSentence(const char* id)
{
    qCLocalTextRef text{qCTStringRef<>(qTkUiResources::kTextArchive), qCTStringRef<>(qTkUiResources::kTextFile)};
    text.Resolve();
    const qCLocalText* table = text.Get();
    const i32 index = table ? table->FindSentence(qCTStringRef<>(id)) : -1;
    return index >= 0 ? table->GetSentence(u32(index)) : qCTString<>();
}

// The focus works on navigables while the lists hold rows; this is the link between the two. It
// gives null for a row without a main button, so callers test the result or merely compare it.
qCUINavigable* RowNavigable(const qCOptionsMenuElementGameUi* row)
{
    return row && row->m_pMainButton ? row->m_pMainButton->m_pNavigable : nullptr;
}

// The BACKGROUND window is the row's focus mark: FinishList hides it on the whole list, then
// OnRowFocused moves it from row to row.
qCUIWindow* RowBackground(const qCOptionsMenuElementGameUi* row)
{
    qCUIWindow* window = row ? row->GetWindow() : nullptr;
    return window ? window->FindDescendant("BACKGROUND"_qs) : nullptr;
}
} // namespace

// Compares the very fields ReadRestartValues copies. A setting that comes to need a restart has to
// be added in both places, or a change to it brings no notice.
bool qCTkSettingsMenuGs::SRestartValues::operator==(const SRestartValues& o) const
{
    return m_uTextLanguage == o.m_uTextLanguage && m_bWindowed == o.m_bWindowed &&
           m_sDisplayName == o.m_sDisplayName && m_uResolutionWidth == o.m_uResolutionWidth &&
           m_uResolutionHeight == o.m_uResolutionHeight && m_uGraphicQuality == o.m_uGraphicQuality;
}

qCTkSettingsMenuGs::qCTkSettingsMenuGs()
{
    m_eCursorMode = CursorShow;
}

qCTkSettingsMenuGs::~qCTkSettingsMenuGs() = default;

// Copies the values out of the profile, because the rows overwrite the profile's own fields while
// the menu is open.
qCTkSettingsMenuGs::SRestartValues qCTkSettingsMenuGs::ReadRestartValues(const qCTkSettingsProfile& p)
{
    SRestartValues v;
    v.m_uTextLanguage = p.m_uTextLanguage;
    v.m_bWindowed = p.m_bWindowed;
    v.m_sDisplayName = p.m_sDisplayName;
    v.m_uResolutionWidth = p.m_uResolutionWidth;
    v.m_uResolutionHeight = p.m_uResolutionHeight;
    v.m_uGraphicQuality = p.m_uGraphicQuality;
    return v;
}

// Compares values and does not count edits: quality moved from 2 to 3 and back to 2 asks for no
// restart. Without a profile there is nothing to compare and the answer is no.
bool qCTkSettingsMenuGs::NeedsRestart() const
{
    return m_pProfile && !(ReadRestartValues(*m_pProfile) == m_oSnapshot);
}

// Tries the game's text by number, then the UI text file by name, then the bare name, taking an
// empty string as a miss. With neither text found, key 28 starred gives "Option_Language*". The
// star marks options that wait for the next start.
qCTString<> qCTkSettingsMenuGs::GetLabel(u32 key, const char* name, bool starred) const
{
    qCTString<> text;
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
        text = game->GetUiText(key);
    if (text.IsEmpty())
        text = SettingsSentence(name);
    if (text.IsEmpty())
        text = qCTString<>(name);
    if (starred)
        text.AppendChar('*');
    return text;
}

// The order matters: the profile and the yes/no texts come before the rows that use them, the
// windows before the rows placed in them, and the snapshot after the build. The pages are shown
// last, once the lists are filled.
void qCTkSettingsMenuGs::Enter(const qSTime& time)
{
    qCGameOptionsMenuGs::Enter(time);
    // A scene set beforehand is kept; the root's scene is the fallback.
    if (!m_pTkScene)
        if (qCTkRootGs* root = qCTkRootGs::GetInstance())
            m_pTkScene = &root->GetScene();
    m_pLeft = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kLeft);
    m_pRight = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kRight);
    m_pCategRight = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kCategRight);
    m_pCategLeft = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kCategLeft);
    m_pValidate = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kValidate);
    m_pCancel = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kCancel);
    m_pResetAction = qTkMenuUi::Action(m_pTkScene, qTkMenuUi::kReset);
    // The base menu gets the same left and right keys that UpdateHeldValues polls for a long hold.
    // Leave replaces them with nulls.
    SetKeyActions(m_pLeft, m_pRight);
    // The profile is reached through the saves context. Without it the rows would have no fields
    // to edit, so Enter stops before it binds a window or builds a row; Update and Leave test
    // m_pProfile for this case.
    qCTkSavesSceneContext* saves = m_pTkScene ? m_pTkScene->GetSavesSceneContext() : nullptr;
    if (!saves)
    {
        qLogError("Settings menu: no game scene with a settings profile; the menu closes");
        MarkClosing();
        return;
    }
    // Points at the context's own profile, not at a copy, so the rows' edits land where
    // SaveSettingsProfile and the Apply calls work.
    m_pProfile = &saves->GetSettingsProfile();
    // Needed before BuildPages: each yes/no row is set up with these two texts.
    m_sYes = GetLabel(2, "Name_Yes");
    m_sNo = GetLabel(0, "Name_No");
    if (qCTkInputSceneContext* input = m_pTkScene->GetInputSceneContext())
        input->GetRebindListeners().ConnectMember<&qCTkSettingsMenuGs::OnDevicesChanged>(this);
    qCUIWindow* layer = qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer);
    // A failed load is logged and the menu goes on: window stays null, the lists have no zones,
    // and the rows are still built on the profile.
    if (!m_oHolder.Load(m_pTkScene, SettingsLevel(kScreenLevel), layer, qCTkRootGs::GetLayerRect()))
        qLogError("%s\\%s: the settings screen does not load; its rows edit the profile through the keys only",
                  SettingsLevel(kScreenLevel).GetFolder().CStr(), SettingsLevel(kScreenLevel).GetName().CStr());
    qCUIWindow* window = m_oHolder.GetWindow();
    // The lookups in this block go by window name and may find nothing. The pointers then stay
    // null and the code that uses them has to test for it.
    if (window)
    {
        m_pNeedReboot = window->FindDescendant("NEED_REBOOT_TITLE"_qs);
        m_pControlsOther = window->FindDescendant("CONTROLS_OTHER_FRAME"_qs);
        m_apPlayerOther[0] = window->FindDescendant("PLAYER_1_OTHER_CONTROLS"_qs);
        m_apPlayerOther[1] = window->FindDescendant("PLAYER_2_OTHER_CONTROLS"_qs);
        // The order must follow the picture values from Picture_XOne upward, because UpdateDevices
        // adds this index to Picture_XOne: entry 2 is compared with Picture_XOne + 2. Player 2's
        // pictures carry a prefix, as in "P2_PS4_CONTROLLER".
        static const char* const kPads[5] = {"XONE_CONTROLLER", "XSERIES_CONTROLLER", "PS4_CONTROLLER", "PS5_CONTROLLER",
                                             "SWITCH_CONTROLLER"};
        for (u32 player = 0; player < 2; ++player)
            for (u32 pad = 0; pad < 5; ++pad)
                m_aapPadPictures[player][pad] =
                    m_apPlayerOther[player]
                        ? m_apPlayerOther[player]->FindDescendant(qCTString<>(player ? "P2_" : "") + kPads[pad])
                        : nullptr;
        m_pPageTitle = window->FindDescendantOf<qCUILabel>("PAGE_TITLE"_qs);
        m_pArrowFrame = qTkMenus::FindNamed(window, "CENTER_ARROW_FRAME");
        // The two positions are the two players' views of the controls page; position 0 is player
        // 1.
        m_oArrows.BindWithCount(m_pArrowFrame, 2);
        if (m_oArrows.m_pLeftButton)
            m_oArrows.m_pLeftButton->m_dActivated.ConnectMember<&qCTkSettingsMenuGs::OnArrowLeft>(this);
        if (m_oArrows.m_pRightButton)
            m_oArrows.m_pRightButton->m_dActivated.ConnectMember<&qCTkSettingsMenuGs::OnArrowRight>(this);
        m_oArrows.Update(0);
        // Four frames for three pages: lists 0 and 1 belong to the first two pages, 2 and 3 to
        // players 1 and 2 on the controls page.
        static const char* const kFrames[4] = {"CATEG_0_FRAME", "CATEG_1_FRAME", "CATEG_2_FRAME", "CATEG_3_FRAME"};
        for (u32 i = 0; i < 4; ++i)
        {
            SList& list = m_aLists[i];
            list.m_pFrame = window->FindDescendant(qCTString<>(kFrames[i]));
            list.m_pZone = list.m_pFrame ? list.m_pFrame->FindDescendantOf<qCUINavigableZone>("NAVIGATION_FRAME"_qs) : nullptr;
            qTkMenus::PrepareScrollList(dynamic_cast<qCUIScrollPanel*>(list.m_pFrame), list.m_pZone);
            // Connected before the rows exist, so a focus change during the build can already
            // arrive in OnRowFocused; m_uBuilding keeps such a change from playing a sound.
            if (list.m_pZone)
                list.m_pZone->m_dFocusChanged.ConnectMember<&qCTkSettingsMenuGs::OnRowFocused>(this);
        }
        FindCategories(window);
        m_oPrompts.Init(window);
        if (m_oPrompts.m_pBackButton)
            m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkSettingsMenuGs::OnBackPressed>(this);
        m_oPrompts.ConnectSelectAction(qSTkBackSelectPrompts::Validate::FromMember<&qCTkSettingsMenuGs::OnSelectPressed>(this));
        m_pReset = qTkMenus::FindNamed(window, "OTHER_INPUT");
        m_pResetLabel = m_pReset ? m_pReset->FindDescendantOf<qCUILabel>("LABEL"_qs) : nullptr;
        m_pResetButton = m_pReset ? m_pReset->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
        if (m_pResetButton)
            m_pResetButton->m_dActivated.ConnectMember<&qCTkSettingsMenuGs::OnResetPressed>(this);
        // The pages fade in, over the black backdrop outside a game.
        if (qCUIWindow* content = qTkMenus::FindNamed(window, "CONTENT_FRAME"))
        {
            // Hidden at once first, so that the animated Show below starts from nothing.
            content->Show(false, true);
            content->Show(true, false);
        }
        if (qCUIWindow* black = window->FindDescendantOf<qCUIPicture>("BLACK"_qs))
        {
            // In a game the backdrop stays hidden, as the level's picture is to be seen behind the
            // pages.
            black->Show(false, true);
            if (!m_bInGame)
                black->Show(true, false);
        }
    }
    // Cleared before the build; BuildPage0 raises the first flag again when it adds the text
    // language row.
    m_abStarred[0] = m_abStarred[2] = false;
    BuildPages();
    // Has to follow BuildPages: SelectQualityEntry may have just replaced an out-of-range quality
    // with 0, and an earlier snapshot would count that as the player's change and bring up the
    // restart notice.
    m_oSnapshot = ReadRestartValues(*m_pProfile);
    // The starting value OnTextLanguage compares with, so that a refresh of the row is not taken
    // for a change.
    m_uShownLanguage = m_pProfile->m_uTextLanguage;
    m_uPage = 0;
    ShowPages();
    // Comes after ShowPages because it decides, within the controls frames, between the key list
    // and the pad picture.
    UpdateDevices();
    // Over a game the played level's picture stands behind the pages.
    if (m_bInGame)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), window, "MAIN_BG");
    // Player 2's layouts name the hover's hold.
    const qCTString<> hold = GetLabel(154, "Input_Hover") + " " + GetLabel(172, "Input_Hold");
    // Entry 0 is player 2's key list and entries 1 to 5 the pad pictures. Entries may be null, and
    // a layout without a HOVER label is passed over.
    qCUIWindow* p2Layouts[6] = {m_aLists[3].m_pZone};
    for (u32 pad = 0; pad < 5; ++pad)
        p2Layouts[pad + 1] = m_aapPadPictures[1][pad];
    for (qCUIWindow* layout : p2Layouts)
        if (auto* label = layout ? layout->FindDescendantOf<qCUILabel>("HOVER"_qs) : nullptr)
            label->SetText(hold);
    // The player arrows fade in; the updates keep them to the controls page.
    if (m_pArrowFrame)
        m_pArrowFrame->Show(true, false);
    m_fNow = time.m_fTotal;
    // Starts both hold timers now. With a stale start, a key already down when the menu opens
    // would look long held and move a gauge by three steps at once.
    m_fLeftHoldStart = m_fRightHoldStart = m_fNow;
    qLogInfo("Settings menu: opened (%s), rows %u, %u, %u and %u", m_bInGame ? "in game" : "title menu",
             m_aLists[0].m_vRows.GetCount(), m_aLists[1].m_vRows.GetCount(), m_aLists[2].m_vRows.GetCount(),
             m_aLists[3].m_vRows.GetCount());
}

// m_uBuilding names the page under construction, and kPageCount means that none is. Until the last
// line sets it, OnTextLanguage and OnVoiceLanguage ignore reports and OnRowFocused stays silent,
// so filling in the rows does not pass for input by the player.
void qCTkSettingsMenuGs::BuildPages()
{
    m_uBuilding = 0;
    BuildPage0();
    m_uBuilding = kControlsPage;
    BuildControls();
    m_uBuilding = 1;
    BuildPage1();
    m_uBuilding = kPageCount;
}

// Chooses the sound a change makes by connecting one of three listeners. An effect of 0 falls to
// the default and connects none, as for the volume rows, which play their own sound. The order of
// the calls is the order of the rows on the page, and OnVolume depends on it.
void qCTkSettingsMenuGs::AddRow(SList& list, qCOptionsMenuElementGameUi* row, u32 effect)
{
    switch (effect)
    {
    case kStringEffect: row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnEffect3>(this); break;
    case kToggleEffect: row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnEffect4>(this); break;
    case kGaugeEffect: row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnEffect5>(this); break;
    default: break;
    }
    list.m_vRows.Append(row);
}

// Fills the game options page. Without a zone the rect is empty and the rows are created all the
// same, so the page still edits the profile when the screen did not load.
void qCTkSettingsMenuGs::BuildPage0()
{
    SList& list = m_aLists[0];
    qCTkSettingsProfile& p = *m_pProfile;
    qCUIWindow* zone = list.m_pZone;
    const qSUIRect rect = zone ? qSUIRect{0, 0, zone->m_iWidth, zone->m_iHeight} : qSUIRect();
    qCLocalTextRef names{qCTStringRef<>(qTkUiResources::kTextArchive), qCTStringRef<>(qTkUiResources::kTextFile)};
    names.Resolve();
    const qCTString<> defaultText = GetLabel(59, "Option_Default");
    // The two language rows belong to the full options; the rest of the page is built in either
    // case.
    if (m_bFullOptions)
    {
        qCTVector<u32> ids;
        for (u32 id : kTextLanguages)
            ids.Append(id);
        auto* text = CreateLanguageElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        // Starred because the text language is one of the restart values.
        text->Setup(GetLabel(28, "Option_Language", true), 0, &p.m_uTextLanguage, names.GetPointer(), defaultText, &ids);
        AddRow(list, text, kStringEffect);
        text->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnTextLanguage>(this);
        m_abStarred[0] = true;
        ids.Clear();
        for (u32 id : kVoiceLanguages)
            ids.Append(id);
        auto* voice = CreateLanguageElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        // No star here: Leave loads the new voices itself, so this language needs no restart.
        voice->Setup(GetLabel(29, "Option_VoiceLanguage"), 0, &p.m_uVoiceLanguage, names.GetPointer(), defaultText, &ids);
        AddRow(list, voice, kStringEffect);
        voice->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnVoiceLanguage>(this);
    }
    auto gauge = [&](u32 key, const char* name, f32* value, f32 min) {
        auto* row = CreateRatioElement(m_pTkScene, SettingsLevel(kGaugeRowLevel), zone, rect);
        // Runs from min to 1 in steps of 0.01. The camera sensitivity is given a floor of 0.01
        // where the vibration has 0, so its row cannot bring it down to nothing.
        row->Setup(GetLabel(key, name), value, min, 1.0f, 0.01f);
        AddRow(list, row, kGaugeEffect);
    };
    auto toggle = [&](u32 key, const char* name, bool* value) {
        auto* row = CreateToggleElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        row->Setup(GetLabel(key, name), value, m_sYes, m_sNo);
        AddRow(list, row, kStringEffect);
    };
    gauge(30, "OptionText_Vibration", &p.m_fVibrationStrength, 0.0f);
    toggle(31, "Option_AutoAim", &p.m_bAutoAim);
    toggle(32, "Option_QuestHint", &p.m_bQuestHints);
    gauge(33, "Option_MouseSensitivity", &p.m_fCameraSensitivity, 0.01f);
    toggle(34, "Option_InverseRotateX", &p.m_bInvertCameraX);
    toggle(35, "Option_InverseRotateY", &p.m_bInvertCameraY);
    toggle(36, "Option_AutoAlignHorizontal", &p.m_bAutoAlignHorizontal);
    toggle(37, "Option_AutoAlignVertical", &p.m_bAutoAlignVertical);
    // The row is left out only for a player who owns the lock ability under a camera that keeps
    // the lock to itself; the abilities manager keeps no per-ability unlocked flags and the
    // third-person camera no lock flags, so no player owns the ability and the row is always built.
    toggle(38, "Option_AutoLock", &p.m_bAutoLock);
    // Has to come after the last AddRow, as it sizes and lays out the list from the rows present.
    FinishList(list);
}

// Fills the sound and display page. The three volume rows must stay first and in this order,
// because OnVolume tells them apart by position.
void qCTkSettingsMenuGs::BuildPage1()
{
    SList& list = m_aLists[1];
    qCTkSettingsProfile& p = *m_pProfile;
    qCUIWindow* zone = list.m_pZone;
    const qSUIRect rect = zone ? qSUIRect{0, 0, zone->m_iWidth, zone->m_iHeight} : qSUIRect();
    const qCTString<> defaultText = GetLabel(59, "Option_Default");
    auto gauge = [&](u32 key, const char* name, f32* value, bool volume) {
        auto* row = CreateRatioElement(m_pTkScene, SettingsLevel(kGaugeRowLevel), zone, rect);
        row->Setup(GetLabel(key, name), value, 0.0f, 1.0f, 0.01f);
        // A volume change is heard through OnVolume, which plays a sound for that row. AddRow gets
        // 0 so that the gauge sound does not play on top of it.
        if (volume)
        {
            row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnVolume>(this);
            AddRow(list, row, 0);
        }
        else
            AddRow(list, row, kGaugeEffect);
    };
    auto toggle = [&](u32 key, const char* name, bool* value, bool starred) {
        auto* row = CreateToggleElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        row->Setup(GetLabel(key, name, starred), value, m_sYes, m_sNo);
        AddRow(list, row, kStringEffect);
    };
    gauge(39, "Option_SFX", &p.m_fSfxVolume, true);
    gauge(40, "Option_Music", &p.m_fMusicVolume, true);
    gauge(41, "Option_Voice", &p.m_fVoiceVolume, true);
    {
        // The system's default driver (-1), then the audio layer's drivers by index.
        auto* row = CreateElement<qFModOptionsMenuAudioDriverElementGameUi>(m_pTkScene, SettingsLevel(kStringRowLevel),
                                                                           zone, rect);
        row->Setup(GetLabel(42, "Option_AudioOutput"), &p.m_iAudioDriver, defaultText);
        row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnAudioDriver>(this);
        AddRow(list, row, kStringEffect);
        // Kept for ResetCurrentPage, which has to push the default driver into the row, and for
        // the caption in OnAudioDriver's log line.
        m_pAudioRow = row;
    }
    gauge(43, "OptionText_Gamma", &p.m_fGamma, false);
    // Window mode, screen, resolution and quality are restart values, hence the stars. Without the
    // full options their row pointers are not set here, so ResetCurrentPage tests them.
    if (m_bFullOptions)
    {
        m_abStarred[1] = true;
        toggle(44, "Option_Windowed", &p.m_bWindowed, true);
        auto* screen = CreateDisplayScreenElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        screen->Setup(GetLabel(45, "Option_DisplayScreen", true), &p.m_sDisplayName, defaultText);
        AddRow(list, screen, 0);
        // The screen row must exist before the resolution row, whose Setup takes it as an
        // argument.
        m_pScreenRow = screen;
        auto* resolution = CreateDisplayResolutionElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        // The row edits an int pair: the profile's width and height are two u32 side by side.
        resolution->Setup(GetLabel(46, "Option_Resolution", true), reinterpret_cast<i32*>(&p.m_uResolutionWidth),
                          screen, defaultText);
        AddRow(list, resolution, kStringEffect);
        m_pResolutionRow = resolution;
        // Emptied first so that a second build does not turn four names into eight. Setup receives
        // the vector's data pointer and count, so the vector must be complete before that call.
        m_vQualityTexts.Clear();
        for (const char* name : kQualityNames)
        {
            qCTString<> text;
            if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
                text = game->GetCommonTextByKey(qCTStringRef<>(name));
            m_vQualityTexts.Append(text.IsEmpty() ? qCTString<>(name) : text);
        }
        // Brings the value into 0 to 3 before the row is set up on it.
        SelectQualityEntry();
        m_pQualityRow = CreateMultiChoiceElement(m_pTkScene, SettingsLevel(kStringRowLevel), zone, rect);
        // The row edits an int; the profile's index is a u32 of 0 to 3 (SelectQualityEntry).
        m_pQualityRow->Setup(GetLabel(53, "Option_GraphicQuality", true), reinterpret_cast<i32*>(&p.m_uGraphicQuality),
                             m_vQualityTexts.GetData(), m_vQualityTexts.GetCount());
        AddRow(list, m_pQualityRow, kStringEffect);
    }
    // From here on the options carry no star: Leave puts the render switches into effect through
    // ApplyRender.
    toggle(47, "Option_Bloom", &p.m_bBloom, false);
    toggle(48, "Option_SSAO", &p.m_bSsao, false);
    toggle(52, "Option_DOF", &p.m_bDepthOfField, false);
    toggle(54, "Option_VSync", &p.m_bVSync, false);
    FinishList(list);
}

// Writes into the profile itself: 3 stays, 4 or more becomes 0, even if the player does not touch
// the row. It runs before the row's Setup and again after a display reset.
void qCTkSettingsMenuGs::SelectQualityEntry()
{
    // A quality none of the four entries offers (a console profile) becomes the first entry.
    if (m_pProfile->m_uGraphicQuality >= u32(std::size(kQualityNames)))
        m_pProfile->m_uGraphicQuality = 0;
}

// Builds both players' key lists, player 1 in list 2 and player 2 in list 3. Every row is given
// the address of its action's entry in m_auPrimaryBindings, and that address is how OnKeyBound
// later knows which action changed.
void qCTkSettingsMenuGs::BuildControls()
{
    const char* prompt = "Press any key";
    for (u32 player = 0; player < 2; ++player)
    {
        SList& list = m_aLists[player ? 3 : 2];
        qCUIWindow* zone = list.m_pZone;
        const qSUIRect rect = zone ? qSUIRect{0, 0, zone->m_iWidth, zone->m_iHeight} : qSUIRect();
        const SKeyRow* rows = player ? kPlayer2Keys : kPlayer1Keys;
        const u32 count = player ? u32(std::size(kPlayer2Keys)) : u32(std::size(kPlayer1Keys));
        for (u32 i = 0; i < count; ++i)
        {
            auto* row = CreateKeyBindingElement(m_pTkScene, SettingsLevel(kKeyRowLevel), zone, rect);
            // The profile's keys are codes well below 2^31: the row edits them as signed values.
            row->Setup(GetLabel(u32(qSTkInputActions::GetActionTextKey(rows[i].m_uAction)), rows[i].m_pLabel),
                       reinterpret_cast<i32*>(&m_pProfile->m_auPrimaryBindings[rows[i].m_uAction]),
                       qCTString<>(qCTkInputSceneContext::GetActionName(rows[i].m_uAction)), qCTString<>(prompt));
            // The row refuses no key of its own: the key binder's capture decides which keys bind.
            row->m_bAcceptPad = false;
            // Appended directly and not through AddRow, because OnKeyBound plays the key sound
            // itself.
            row->m_dChangeListeners.ConnectMember<&qCTkSettingsMenuGs::OnKeyBound>(this);
            list.m_vRows.Append(row);
        }
        FinishList(list);
    }
}

// Completes a list once its rows exist: fits the scroll area, stacks the rows, clears the focus
// marks and focuses the first enabled row. A list without a zone or rows is left as it is, so the
// focus index must still be tested by its users.
void qCTkSettingsMenuGs::FinishList(SList& list)
{
    if (!list.m_pZone || list.m_vRows.IsEmpty())
        return;
    // The first row's height stands for the whole list, so the rows of one list are expected to be
    // equally high.
    if (qCUIWindow* first = list.m_vRows[0]->GetWindow())
        qTkMenus::FitScrollList(dynamic_cast<qCUIScrollPanel*>(list.m_pFrame), list.m_pZone, list.m_vRows.GetCount(),
                                first->m_iHeight);
    list.m_pZone->BuildColumn();
    for (u32 i = 0; i < list.m_vRows.GetCount(); ++i)
        ShowAtOnce(RowBackground(list.m_vRows[i]), false);
    // The first row that can take the focus wins: with row 0 disabled and row 1 enabled,
    // m_iFocused becomes 1. The index and mark are set here directly and do not rely on the focus
    // listener having run.
    for (u32 i = 0; i < list.m_vRows.GetCount(); ++i)
        if (qCUINavigable* navigable = RowNavigable(list.m_vRows[i]); navigable && navigable->IsEffectivelyEnabled())
        {
            list.m_pZone->FocusFirst(navigable);
            list.m_iFocused = i32(i);
            ShowAtOnce(RowBackground(list.m_vRows[i]), true);
            break;
        }
}

// Serves the four lists at once: it finds the list whose zone holds the navigable, then the row,
// and gives up quietly if either is missing. It moves the focus mark, stores the index
// ActivateFocusedRow will use and scrolls the row into view.
void qCTkSettingsMenuGs::OnRowFocused(qCUINavigable* navigable)
{
    SList* list = nullptr;
    for (SList& l : m_aLists)
        if (l.m_pZone && l.m_pZone->Contains(navigable))
            list = &l;
    if (!list)
        return;
    for (u32 i = 0; i < list->m_vRows.GetCount(); ++i)
    {
        if (RowNavigable(list->m_vRows[i]) != navigable)
            continue;
        // The old mark goes out before the new one is shown. If the same row is focused again, the
        // other order would leave it unmarked.
        if (list->m_iFocused >= 0 && u32(list->m_iFocused) < list->m_vRows.GetCount())
            ShowAtOnce(RowBackground(list->m_vRows[u32(list->m_iFocused)]), false);
        list->m_iFocused = i32(i);
        ShowAtOnce(RowBackground(list->m_vRows[i]), true);
        // Passes the row's top and bottom edges: a row at y 120 with height 40 asks for 120 to
        // 160.
        if (auto* panel = dynamic_cast<qCUIScrollPanel*>(list->m_pFrame))
            if (const qCUIWindow* row = list->m_vRows[i]->GetWindow())
                panel->ScrollIntoView(f32(row->m_iY), f32(row->m_iY + row->m_iHeight));
        // Silent while the pages are being built, when focus moves are not the player's.
        if (m_uBuilding == kPageCount)
        {
            qTkMenus::PlayUiEffect(0);
            qLogInfo("Settings menu: page %u row %u focused", m_uPage, i);
        }
        return;
    }
}

// Maps the page to its list: the controls page gives list 2, or 3 in player 2's view. An index out
// of range falls back to list 0, so the result is a valid reference in any case.
qCTkSettingsMenuGs::SList& qCTkSettingsMenuGs::GetShownList()
{
    if (m_uPage == kControlsPage && m_bPlayer2View)
        return m_aLists[3];
    return m_aLists[m_uPage < kPageCount ? m_uPage : 0];
}

// Sets the visibility of the frames, tabs and titles from m_uPage and m_bPlayer2View alone,
// without fades, so it can be called again at any time to bring the screen in line.
void qCTkSettingsMenuGs::ShowPages()
{
    for (u32 i = 0; i < 4; ++i)
    {
        bool shown = i == m_uPage;
        // Lists 2 and 3 exclude each other: in player 1's view 2 is shown, in player 2's view 3.
        if (m_uPage == kControlsPage && (i == 2 || i == 3))
            shown = (i == 3) == m_bPlayer2View;
        ShowAtOnce(m_aLists[i].m_pFrame, shown);
    }
    // The current category in its selected look, the others in their unselected one.
    for (u32 i = 0; i < kPageCount; ++i)
    {
        // A category that has no unselected look keeps its tab visible on every page, and the
        // SELECTED child alone tells whether it is current.
        ShowAtOnce(m_apTabs[i], i == m_uPage || !m_apUnselectedTabs[i]);
        ShowAtOnce(m_apUnselectedTabs[i], i != m_uPage);
        if (m_apTabs[i])
            if (qCUIWindow* selected = m_apTabs[i]->FindDescendant("SELECTED"_qs))
                ShowAtOnce(selected, i == m_uPage);
    }
    // The tab focus stays on the current category's selected look.
    if (auto* tab = dynamic_cast<qCUINavigable*>(m_apTabs[m_uPage]); tab && m_pCategoryZone && m_pCategoryZone->Contains(tab))
        m_pCategoryZone->SetFocus(tab, true);
    ShowAtOnce(m_pControlsOther, m_uPage == kControlsPage);
    ShowAtOnce(m_apPlayerOther[0], m_uPage == kControlsPage && !m_bPlayer2View);
    ShowAtOnce(m_apPlayerOther[1], m_uPage == kControlsPage && m_bPlayer2View);
    ShowAtOnce(m_pNeedReboot, PageHasRestartOptions(m_uPage));
    ShowPrompts();
    if (m_pPageTitle)
    {
        static const char* const kTitles[kPageCount] = {"OPTIONS_Game", "OPTIONS_Display", "OPTIONS_Controls"};
        // A missing sentence leaves its id as the title, so the page is not left with an empty
        // one.
        const qCTString<> title = SettingsSentence(kTitles[m_uPage]);
        m_pPageTitle->SetText(title.IsEmpty() ? qCTString<>(kTitles[m_uPage]) : title);
    }
}

// An index past the last page is ignored. Tabs and category keys both come through here.
void qCTkSettingsMenuGs::SelectPage(u32 page)
{
    if (page >= kPageCount)
        return;
    // The sound and the log belong to a real change. Pressing the current tab still reaches
    // ShowPages, which puts the tab focus back in place.
    if (page != m_uPage)
    {
        m_uPage = page;
        qTkMenus::PlayUiEffect(23);
        qLogInfo("Settings menu: page %u", page);
        if (page == kControlsPage)
            LogShownKeys();
    }
    ShowPages();
}

// The first player's keys as the rows' input displays draw them, for a report beside a picture.
void qCTkSettingsMenuGs::LogShownKeys() const
{
    const qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance();
    std::string text;
    for (qCOptionsMenuElementGameUi* row : m_aLists[2].m_vRows)
    {
        const auto* key = dynamic_cast<qCOptionsMenuKeyBindingElementGameUi*>(row);
        const qCUIGameInputDisplay* display = key ? key->m_pInputDisplay : nullptr;
        if (!display)
            continue;
        qSInputDisplaySlot slots[qSKeyBindingEntry::kGroupSize];
        // Asks for the slots with the display's own action name and glyph switches, so the log
        // follows what the row draws. Without an atlas manager the count is 0 and the key reads
        // "none".
        const u32 count = prompts ? prompts->ComputeSlots(qCTStringRef<qChar>(display->m_sActionName),
                                                          display->m_bKeyboardGlyphs, display->m_bPadGlyphs, slots)
                                  : 0;
        // Tests the text and not a row index, because rows without an input display are skipped
        // and must not leave a leading comma.
        if (!text.empty())
            text += ", ";
        text += display->m_sActionName.CStr();
        text += ' ';
        for (u32 i = 0; i < count; ++i)
        {
            if (i)
                text += '+';
            if (slots[i].m_bUsed && slots[i].m_pName)
                text += slots[i].m_pName;
        }
        if (!count)
            text += "none";
    }
    qLogInfo("Settings menu: player 1 keys shown: %s", text.c_str());
}

// Finds the tabs, connects their buttons and lays out the category row. Every category has two
// windows, a selected and an unselected look, and ShowPages switches between them.
void qCTkSettingsMenuGs::FindCategories(qCUIWindow* window)
{
    // The tabs stand in the category zone; a screen without it keeps them anywhere.
    m_pCategoryZone = window->FindDescendantOf<qCUINavigableZone>("NAV_CATEG_ZONE"_qs);
    qCUIWindow* zone = m_pCategoryZone ? m_pCategoryZone : window;
    qCUIWindow* selected = qTkMenus::FindNamed(zone, "CATEGORIES_FRAME_PC");
    qCUIWindow* unselected = qTkMenus::FindNamed(zone, "CATEG_UNSELECT_PC");
    ShowAtOnce(selected, true);
    ShowAtOnce(unselected, true);
    // The screen carries both a PC and a console set of tabs; the console set is hidden because
    // only the PC windows are bound below.
    ShowAtOnce(qTkMenus::FindNamed(zone, "CATEGORIES_FRAME_CONSOLE"), false);
    ShowAtOnce(qTkMenus::FindNamed(zone, "CATEG_UNSELECT_CONSOLE"), false);
    for (u32 i = 0; i < kPageCount; ++i)
    {
        const std::string digit = std::to_string(i);
        // Without the PC frame the tab is searched in the whole zone. The unselected look has no
        // such fallback and stays null, which ShowPages allows for.
        m_apTabs[i] = qTkMenus::FindNamed(selected ? selected : zone, ("CATEG_" + digit + "_BUTTON").c_str());
        m_apUnselectedTabs[i] = unselected ? qTkMenus::FindNamed(unselected, ("CATEG_" + digit + "_UNSELECT").c_str()) : nullptr;
        m_apTabButtons[i] = m_apTabs[i] ? m_apTabs[i]->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
        m_apUnselectedButtons[i] =
            m_apUnselectedTabs[i] ? m_apUnselectedTabs[i]->FindDescendantOf<qCUIGameButton>("BUTTON"_qs) : nullptr;
        if (m_apTabs[i])
            m_apTabs[i]->SetMargins(0, 0, 0, 0);
        for (qCUIGameButton* button : {m_apTabButtons[i], m_apUnselectedButtons[i]})
            if (button)
            {
                // Both looks of a category carry its page index, which OnTabPressed reads back, so
                // one handler serves all the tabs.
                button->SetUserValue(i);
                button->m_dActivated.ConnectMember<&qCTkSettingsMenuGs::OnTabPressed>(this);
                button->SetListenToNavigable(true);
            }
    }
    // The tab row: each category's selected look, then its unselected one in the same place. One
    // of the two shows at a time, and a move passes over the hidden one.
    if (!m_pCategoryZone)
        return;
    // Emptied first, then filled in pairs: selected 0, unselected 0, selected 1 and so on.
    // BuildRow comes after the last addition, and the focus is placed once the row is built.
    m_pCategoryZone->ClearNavigables();
    for (u32 i = 0; i < kPageCount; ++i)
        for (qCUIWindow* look : {m_apTabs[i], m_apUnselectedTabs[i]})
            if (auto* navigable = dynamic_cast<qCUINavigable*>(look))
                m_pCategoryZone->AddNavigable(navigable);
    m_pCategoryZone->BuildRow();
    m_pCategoryZone->FocusFirst(dynamic_cast<qCUINavigable*>(m_apTabs[0]));
}

// Select and reset do nothing while a pad picture replaces the key list, so their prompts are
// hidden then. Show is called only when the state differs, which leaves prompts that are already
// right alone.
void qCTkSettingsMenuGs::ShowPrompts()
{
    const bool shown = !IsPadPictureShown();
    for (qCUIWindow* window : {m_oPrompts.m_pSelect, m_pReset})
        if (window && window->IsVisible() != shown)
            window->Show(shown, false);
}

void qCTkSettingsMenuGs::OnBackPressed(const qCUIGameButton::SEvent&)
{
    // The test of m_bClosingRequested keeps a second press from queuing the save and playing the
    // sound again before Update has acted on the first.
    if (!IsActive() || GetPendingChild() || m_bClosingRequested)
        return;
    qLogInfo("Settings menu: back button pressed");
    Back();
}

void qCTkSettingsMenuGs::OnSelectPressed()
{
    if (!IsActive() || GetPendingChild())
        return;
    ActivateFocusedRow();
    qTkMenus::PlayUiEffect(1);
}

void qCTkSettingsMenuGs::OnResetPressed(const qCUIGameButton::SEvent&)
{
    if (!IsActive() || GetPendingChild())
        return;
    qLogInfo("Settings menu: reset button pressed");
    AskReset();
}

void qCTkSettingsMenuGs::OnTabPressed(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && !GetPendingChild() && event.m_pButton)
        SelectPage(u32(event.m_pButton->GetUserValue()));
}

// Left leads only from player 2 to player 1, and OnArrowRight only the other way, so the pair does
// not wrap around.
void qCTkSettingsMenuGs::OnArrowLeft(const qCUIGameButton::SEvent&)
{
    if (IsActive() && !GetPendingChild() && m_uPage == kControlsPage && m_bPlayer2View)
        SwitchPlayer();
}

void qCTkSettingsMenuGs::OnArrowRight(const qCUIGameButton::SEvent&)
{
    if (IsActive() && !GetPendingChild() && m_uPage == kControlsPage && !m_bPlayer2View)
        SwitchPlayer();
}

// Flips the view first; the arrows, frames and prompts below are all derived from the new value.
// Unlike ShowPages, which sets the same windows at once, this animates them.
void qCTkSettingsMenuGs::SwitchPlayer()
{
    m_bPlayer2View = !m_bPlayer2View;
    m_oArrows.Update(m_bPlayer2View ? 1u : 0u);
    // The player's list and layouts fade in, each list opening out from its own side.
    const bool controls = m_uPage == kControlsPage;
    // Lists 2 and 3 are the two players' key lists, hence 2 + player.
    for (u32 player = 0; player < 2; ++player)
    {
        const bool shown = controls && (player == 1) == m_bPlayer2View;
        if (qCUIWindow* frame = m_aLists[2 + player].m_pFrame)
        {
            frame->Show(shown, false);
            frame->PlayAnimByName(player ? "ExpandSizeShowRight"_qs : "ExpandSizeShowLeft"_qs, false);
        }
        if (m_apPlayerOther[player])
            m_apPlayerOther[player]->Show(shown, false);
    }
    ShowPrompts();
    qLogInfo("Settings menu: controls of player %u", m_bPlayer2View ? 2u : 1u);
}

// Reads both players' devices again and chooses, for each, between the key list and a pad picture.
// It runs on opening, on the input context's device report and after a change of bindings.
void qCTkSettingsMenuGs::UpdateDevices()
{
    // A player on a pad sees the pad's layout instead of the key list; player 2 without a device
    // shows the pad picture.
    qCTkInputSceneContext* input = m_pTkScene ? m_pTkScene->GetInputSceneContext() : nullptr;
    const i32 p1 = input ? input->GetPlayerDevice(false) : qCTkInputSceneContext::DeviceKeyboard;
    const i32 p2 = input ? input->GetPlayerDevice(true) : qCTkInputSceneContext::DeviceNone;
    // Player 1 counts as on the keyboard unless the device is one of 0 to 3 and a pad stands
    // behind it. A missing input context or a device number without its pad therefore shows the
    // key list.
    m_abOnKeyboard[0] = !(p1 >= 0 && p1 <= 3 && input && input->GetPadForDevice(p1) >= 0);
    // Stricter than for player 1: the device must be the keyboard itself, so a player 2 without a
    // device gets the pad picture.
    m_abOnKeyboard[1] = p2 == qCTkInputSceneContext::DeviceKeyboard;
    for (u32 player = 0; player < 2; ++player)
    {
        SList& list = m_aLists[player ? 3 : 2];
        // Hides the zone and leaves the frame alone, because the frame's visibility belongs to the
        // page and the player view.
        ShowAtOnce(list.m_pZone, m_abOnKeyboard[player]);
        // The pad's own picture (the XONE one for a pad without its own; never the SWITCH one).
        const u32 shown = qCTkPlayer2MenuGs::GetPictureForKind(qCTkPlayer2MenuGs::GetDeviceKind(input, player == 1));
        for (u32 pad = 0; pad < 5; ++pad)
        {
            const u32 picture = pad + qCTkPlayer2MenuGs::Picture_XOne;
            // The first picture has two ways to be chosen: as the pad's own, or when the kind maps
            // to Picture_Keyboard, which has no entry among the five.
            const bool own = shown == picture || (shown == qCTkPlayer2MenuGs::Picture_Keyboard &&
                                                  picture == qCTkPlayer2MenuGs::Picture_XOne);
            ShowAtOnce(m_aapPadPictures[player][pad],
                       !m_abOnKeyboard[player] && own && picture != qCTkPlayer2MenuGs::Picture_Switch);
        }
        // Only a key list scrolls; either starts again from its top.
        if (auto* panel = dynamic_cast<qCUIScrollPanel*>(list.m_pFrame))
        {
            panel->ShowBar(m_abOnKeyboard[player]);
            panel->SetPosition(0.0f);
        }
    }
    // On the other pages the prompts do not depend on the device, and ShowPages sets them when the
    // controls page is opened.
    if (m_uPage == kControlsPage)
        ShowPrompts();
}

// Decides for the player in view, not for both. The prompts, the row activation and the reset
// share this test, so what is offered and what works stay in step.
bool qCTkSettingsMenuGs::IsPadPictureShown() const
{
    return m_uPage == kControlsPage && !m_abOnKeyboard[m_bPlayer2View ? 1 : 0];
}

// A key row starts its key capture; other rows are activated through their navigable. Nothing
// happens under a pad picture, where the key list is hidden but m_iFocused still names a row.
void qCTkSettingsMenuGs::ActivateFocusedRow()
{
    if (IsPadPictureShown())
        return;
    SList& list = GetShownList();
    // Covers an empty list and one in which no row could take the focus.
    if (list.m_iFocused < 0 || u32(list.m_iFocused) >= list.m_vRows.GetCount())
        return;
    qCOptionsMenuElementGameUi* row = list.m_vRows[u32(list.m_iFocused)];
    if (auto* key = dynamic_cast<qCOptionsMenuKeyBindingElementGameUi*>(row))
    {
        // Asked again here because Update read its gate at the start of the frame, and a child may
        // have been requested since.
        if (!GetPendingChild())
            key->StartBinding();
        return;
    }
    if (qCUINavigable* navigable = RowNavigable(row))
        navigable->Validate();
}

// Does not close the menu: it raises a flag that Update acts on, as the restart notice may have to
// come first. The save is queued here, before the notice, and the edits are kept whatever follows,
// since the snapshot is for comparing and not for restoring.
void qCTkSettingsMenuGs::Back()
{
    m_bClosingRequested = true;
    if (m_pTkScene)
        m_pTkScene->SaveSettingsProfile();
    qTkMenus::PlayUiEffect(2);
    qLogInfo("Settings menu: back, the profile's save queued");
}

// Asks before resetting and does nothing itself; the work waits for a yes in OnResetAnswer. A
// message already open or pending blocks a second one.
void qCTkSettingsMenuGs::AskReset()
{
    if (IsPadPictureShown() || GetChild() || GetPendingChild())
        return;
    auto* message = new qCTkModalSystemMessageGs();
    message->SetTexts(GetLabel(60, "OptionText_Reset"), GetLabel(11, "PopUp_ConfirmationDesc"),
                      qCModalSystemMessageGs::Kind_Navigable);
    message->m_bMainBackground = false;
    message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkSettingsMenuGs::OnResetAnswer>(this);
    PushChild(message);
}

void qCTkSettingsMenuGs::OnResetAnswer(qCModalSystemMessageGs*, bool yes)
{
    if (yes)
        ResetCurrentPage();
}

// Puts the page's settings back to their defaults in three steps: the profile's fields, then what
// takes effect at once, then the rows, which do not notice that their fields changed under them.
void qCTkSettingsMenuGs::ResetCurrentPage()
{
    if (!m_pProfile || IsPadPictureShown())
        return;
    qCTkSettingsProfile& p = *m_pProfile;
    switch (m_uPage)
    {
    case 0:
        p.ResetGameplay();
        p.m_uTextLanguage = qCTkSettingsProfile::kNoLanguage;
        if (m_bFullOptions)
        {
            p.m_uVoiceLanguage = qCTkSettingsProfile::kNoLanguage;
            // Raised here because the field was written past its row; Leave then loads the voices.
            m_bVoiceLanguageChanged = true;
        }
        break;
    case 1:
        // Both resets come before the Apply calls, which work from the profile's values.
        p.ResetAudio();
        p.ResetDisplay();
        p.ApplyDisplay();
        p.ApplyVolumes();
        p.ApplyAudioDriver();
        if (m_pAudioRow)
            m_pAudioRow->SetDriver(p.m_iAudioDriver);
        // The default quality may lie outside the four names, so it is brought into range before
        // the rows are refreshed.
        SelectQualityEntry();
        // The screen is selected before the resolution, whose row was set up on the screen row.
        if (auto* screen = dynamic_cast<qCOptionsMenuDisplayScreenElementGameUi*>(m_pScreenRow))
            screen->SelectFromValue(p.m_sDisplayName);
        if (auto* resolution = dynamic_cast<qCOptionsMenuDisplayResolutionElementGameUi*>(m_pResolutionRow))
            resolution->SelectFromValue(i32(p.m_uResolutionWidth), i32(p.m_uResolutionHeight));
        break;
    // The controls page resets the bindings of the player in view and leaves the other player's as
    // they are.
    default:
        if (m_bPlayer2View)
            p.ResetSecondBindingPage();
        else
            p.ResetFirstBindingPage();
        ApplyBindings();
        break;
    }
    // The language rows keep their own index: they take the value again through Setup.
    for (SList& list : m_aLists)
        for (qCOptionsMenuElementGameUi* row : list.m_vRows)
            if (auto* language = dynamic_cast<qCOptionsMenuLanguageElementGameUi*>(row))
            {
                // Starts from one past the last id and moves to a match. With the ids 1, 27, 0,
                // 28, 2, 3 a value of 0 gives index 2, and a value not among them leaves 6.
                language->m_iIndex = i32(language->m_uCount);
                for (u32 i = 0; language->m_pValue && i < language->m_uCount; ++i)
                    if (language->m_vIds[i] == *language->m_pValue)
                        language->m_iIndex = i32(i);
            }
    // Comes after the indexes are set, so that the refreshed rows show the new values.
    RefreshAllElements();
    qTkMenus::PlayUiEffect(1);
    qLogInfo("Settings menu: page %u reset", m_uPage);
}

// Makes the input context take the profile's keys, then brings the controls page in line with the
// devices. The profile has to hold the new keys before this is called.
void qCTkSettingsMenuGs::ApplyBindings()
{
    if (qCTkInputSceneContext* input = m_pTkScene ? m_pTkScene->GetInputSceneContext() : nullptr)
        input->Rebind();
    UpdateDevices();
}

void qCTkSettingsMenuGs::OnTextLanguage(qCOptionsMenuElementGameUi*)
{
    if (m_uBuilding != kPageCount || !m_pProfile)
        return;
    // The row reports every refresh: only a new value is news.
    const u32 language = m_pProfile->m_uTextLanguage;
    if (language == m_uShownLanguage)
        return;
    m_uShownLanguage = language;
    qLogInfo("Settings menu: text language of the \"GAM\" slot: %s, taken at the next start",
             language == qCTkSettingsProfile::kNoLanguage ? "default" : qCTString<>(GetLanguageCode(language)).CStr());
}

// Only notes the change. The voices are loaded once in Leave, so stepping through several
// languages does not load each of them.
void qCTkSettingsMenuGs::OnVoiceLanguage(qCOptionsMenuElementGameUi*)
{
    if (m_uBuilding == kPageCount)
        m_bVoiceLanguageChanged = true;
}

// Applies the volumes before the sound, so that the player hears it at the new level. The row's
// position picks it: 10 for effects, 12 for music, 13 for voices.
void qCTkSettingsMenuGs::OnVolume(qCOptionsMenuElementGameUi* row)
{
    if (!m_pProfile)
        return;
    m_pProfile->ApplyVolumes();
    const SList& list = m_aLists[1];
    for (u32 i = 0; i < 3 && i < list.m_vRows.GetCount(); ++i)
        if (list.m_vRows[i] == row)
            qTkMenus::PlayUiEffect(i == 0 ? 10u : i == 1 ? 12u : 13u);
}

// Switches the output as soon as the row changes, so the player can judge it while the menu is
// open.
void qCTkSettingsMenuGs::OnAudioDriver(qCOptionsMenuElementGameUi*)
{
    if (!m_pProfile)
        return;
    m_pProfile->ApplyAudioDriver();
    qLogInfo("Settings menu: audio output %d (%s)", m_pProfile->m_iAudioDriver,
             m_pAudioRow ? m_pAudioRow->GetCaption().CStr() : "");
}

// Runs after the row has written the new code into the profile. The binding is reported first, and
// then ApplyBindings makes the input context take it.
void qCTkSettingsMenuGs::OnKeyBound(qCOptionsMenuElementGameUi* row)
{
    auto* key = dynamic_cast<qCOptionsMenuKeyBindingElementGameUi*>(row);
    if (!key || !key->m_pValue || !m_pProfile)
        return;
    const u32 code = u32(*key->m_pValue);
    u32 action = qSTkInputActions::kCount;
    // The row keeps a pointer to its entry, so equal addresses identify the action: the row of
    // action 9 holds the address of entry 9. Comparing key codes would not do, since two actions
    // may share a key. kCount stands for no match.
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        if (&m_pProfile->m_auPrimaryBindings[i] == reinterpret_cast<u32*>(key->m_pValue))
            action = i;
    m_pProfile->NotifyBindings(action);
    qTkMenus::PlayUiEffect(kKeyEffect);
    ApplyBindings();
    qLogInfo("Settings menu: %s bound to %s", qCTkInputSceneContext::GetActionName(action),
             qSInputKeyCode::GetDisplayName(code));
}

// The argument is not needed, as UpdateDevices reads both players' devices afresh.
void qCTkSettingsMenuGs::OnDevicesChanged(bool)
{
    UpdateDevices();
}

// The notice merely informs, so the menu closes whatever the answer is.
void qCTkSettingsMenuGs::OnRestartAnswer(qCModalSystemMessageGs*, bool)
{
    MarkClosing();
}

// Repeats gauge steps while left or right is held on a focused gauge. Nothing is added in the
// first half second; then one step of 0.01 per update, and three from 1.5 seconds on.
void qCTkSettingsMenuGs::UpdateHeldValues(f32 now, bool left, bool right)
{
    bool leftActive = false, rightActive = false;
    for (qCOptionsMenuElementGameUi* element : GetElements())
    {
        auto* gauge = dynamic_cast<qCOptionsMenuRatioElementGameUi*>(element);
        qCUINavigable* navigable = RowNavigable(element);
        if (!gauge || !gauge->m_pValue || !navigable || !navigable->m_pZone || !navigable->m_pZone->IsFocused(navigable) ||
            !navigable->IsSelectable())
            continue;
        for (u32 side = 0; side < 2; ++side)
        {
            if (!(side ? right : left))
                continue;
            (side ? rightActive : leftActive) = true;
            const f32 held = now - (side ? m_fRightHoldStart : m_fLeftHoldStart);
            const u32 increments = held >= 1.5f ? 3 : held >= 0.5f ? 1 : 0;
            const f32 step = 0.01f * f32(increments);
            if (increments == 0)
                continue;
            // The end test takes the whole move or none. With three steps to the right, 0.97 goes
            // to 1.0 and 0.98 stays. To the left 0.04 goes to 0.01 and 0.03 stays, so a hold stops
            // at 0.01, which also respects the sensitivity's floor.
            f32& value = *gauge->m_pValue;
            // No increment that would pass the gauge's end.
            if (side ? value > 1.0f - step : value < step + 0.01f)
                continue;
            // value refers to the gauge's own field, so each turn goes on from the one before:
            // 0.50, 0.51, 0.52, 0.53. Snap keeps rounding errors from piling up.
            for (u32 i = 0; i < increments; ++i)
                gauge->SetValue(qCOptionsMenuRatioElementGameUi::Snap(value + (side ? 0.01f : -0.01f), 0.01f));
        }
    }
    // The start time follows the clock for as long as the key is not held on a focused gauge, so a
    // new hold is measured from the last idle update.
    if (!leftActive)
        m_fLeftHoldStart = now;
    if (!rightActive)
        m_fRightHoldStart = now;
}

void qCTkSettingsMenuGs::Update(const qSTime& time)
{
    m_fNow = time.m_fTotal;
    // Read before the base update. If a frame begins under a message that goes away during that
    // update, the menu's keys still wait for the next frame.
    const bool gate = IsActive() && !GetPendingChild();
    if (gate && !IsClosing())
        UpdateHeldValues(m_fNow, IsHeld(m_pLeft), IsHeld(m_pRight));
    qCGameOptionsMenuGs::Update(time);
    // Closing is tested again because the base update may have changed it.
    if (!gate || IsClosing() || !m_pProfile)
        return;
    // Reached on the update after Back. The notice is pushed at most once thanks to
    // m_bRestartShown, and this branch returns in both cases, so no key is handled after a close
    // request.
    if (m_bClosingRequested)
    {
        if (NeedsRestart() && !m_bRestartShown)
        {
            m_bRestartShown = true;
            auto* notice = new qCTkModalSystemMessageGs();
            notice->SetTexts(GetLabel(18, "OptionText_RestartRequired"), GetLabel(19, "OptionText_RestartRequiredDesc"),
                             qCModalSystemMessageGs::Kind_OkOnly);
            notice->m_bMainBackground = m_bInGame;
            notice->m_dResult =
                qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkSettingsMenuGs::OnRestartAnswer>(this);
            qLogInfo("Settings menu: restart notice");
            PushChild(notice);
            return;
        }
        MarkClosing();
        return;
    }
    // The category keys move the tab focus and press the tab reached; a screen without the tab
    // zone steps through the pages with the menu's own keys.
    auto* game = dynamic_cast<qCTkGame*>(GetGame());
    // The tab zone handles the category keys if it has tabs; otherwise the keys step the pages
    // here.
    if (game && m_pCategoryZone && !m_pCategoryZone->GetNavigables().IsEmpty())
        game->NavigateCategoryZone(m_pCategoryZone);
    else
    {
        if (TakeKey(m_pCategRight))
            SelectPage((m_uPage + 1) % kPageCount);
        // kPageCount is added before the subtraction because the index is unsigned: from page 0
        // this gives (0 + 3 - 1) % 3 = 2, where 0 - 1 would wrap to a huge number.
        if (TakeKey(m_pCategLeft))
            SelectPage((m_uPage + kPageCount - 1) % kPageCount);
    }
    // The rows move with the game's menu keys; Validate stays the menu's own (a row's activation).
    SList& list = GetShownList();
    // The list was fetched after the category keys, so on a page change the rows of the new page
    // get the input.
    if (game && list.m_pZone)
        game->HandleMenuNavigationInputs(list.m_pZone, 0, false);
    if (TakeKey(m_pValidate))
        ActivateFocusedRow();
    // The view is tested before the key, so left is taken only in player 2's view and right only
    // in player 1's. A key that leads nowhere is left untaken.
    if (m_uPage == kControlsPage && ((m_bPlayer2View && TakeKey(m_pLeft)) || (!m_bPlayer2View && TakeKey(m_pRight))))
        SwitchPlayer();
    if (m_pArrowFrame)
        m_pArrowFrame->Show(m_uPage == kControlsPage, false);
    // Cancel and the reset input press the prompt bar's buttons, which do the work.
    if (TakeKey(m_pCancel))
    {
        // Going through the button also goes through OnBackPressed and its tests. The direct call
        // is for a screen that has no such button.
        if (m_oPrompts.m_pBackButton)
            m_oPrompts.m_pBackButton->Press();
        else
            Back();
    }
    else if (TakeKey(m_pResetAction))
    {
        if (m_pResetButton)
            m_pResetButton->Press();
        else
            AskReset();
    }
}

// Works in the reverse sense of Enter: listeners come off while their windows still exist, pending
// settings are applied while the profile is still known, and then the screen is unloaded.
void qCTkSettingsMenuGs::Leave(const qSTime& time)
{
    for (SList& list : m_aLists)
    {
        if (list.m_pZone)
            list.m_pZone->m_dFocusChanged.RemoveMember<&qCTkSettingsMenuGs::OnRowFocused>(this);
        // Drops the rows and the focus index before the base's Leave, so that no list keeps a
        // pointer to a row past it.
        list = SList();
    }
    qCGameOptionsMenuGs::Leave(time);
    m_pAudioRow = nullptr;
    m_pScreenRow = m_pResolutionRow = nullptr;
    m_pQualityRow = nullptr;
    // Null when Enter gave up for want of a profile; there is nothing to apply then.
    if (m_pProfile)
    {
        if (m_bVoiceLanguageChanged)
        {
            // The banks of the new voices are read, then the menu music starts again on them (at
            // the profile's volumes) and goes on from the menu's part.
            qLogInfo("Settings menu: voice language changed");
            m_pProfile->ApplyVoiceLanguage();
            qTkMenuMusic::RestartMainMenuMusic(m_pTkScene);
            if (qCFModModule* audio = qCFModModule::GetInstance())
                audio->SetGlobalParameter("music_sequence"_qs, 1.0f);
        }
        // The window and the quality wait for the next start (the restart notice); the quest
        // hints, camera and aim options and the render switches act at once.
        if (auto* game = dynamic_cast<qCTkGame*>(GetGame()))
        {
            m_pProfile->ApplyGameOptions(*game);
            m_pProfile->ApplyRender(*game);
        }
    }
    // The buttons belong to the loaded screen, so the listeners are removed before the pointers
    // are cleared and before Unload.
    if (m_oArrows.m_pLeftButton)
        m_oArrows.m_pLeftButton->m_dActivated.RemoveMember<&qCTkSettingsMenuGs::OnArrowLeft>(this);
    if (m_oArrows.m_pRightButton)
        m_oArrows.m_pRightButton->m_dActivated.RemoveMember<&qCTkSettingsMenuGs::OnArrowRight>(this);
    m_oArrows = qSTkArrowPair();
    m_pArrowFrame = nullptr;
    // Walks the selected and unselected button arrays alike; both were connected to OnTabPressed,
    // and entries may be null.
    for (qCUIGameButton** buttons : {m_apTabButtons, m_apUnselectedButtons})
        for (u32 i = 0; i < kPageCount; ++i)
        {
            if (buttons[i])
                buttons[i]->m_dActivated.RemoveMember<&qCTkSettingsMenuGs::OnTabPressed>(this);
            buttons[i] = nullptr;
        }
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkSettingsMenuGs::OnBackPressed>(this);
    m_oPrompts.Init(nullptr);
    if (m_pResetButton)
        m_pResetButton->m_dActivated.RemoveMember<&qCTkSettingsMenuGs::OnResetPressed>(this);
    m_pReset = nullptr;
    m_pLeft = m_pRight = m_pCategRight = m_pCategLeft = m_pValidate = m_pCancel = m_pResetAction = nullptr;
    SetKeyActions(nullptr, nullptr);
    m_pResetButton = nullptr;
    m_pResetLabel = nullptr;
    m_pCategoryZone = nullptr;
    // What needs a live window has to stand above this call; below it the window pointers are
    // merely set to null.
    m_oHolder.Unload();
    m_pNeedReboot = m_pControlsOther = nullptr;
    m_pPageTitle = nullptr;
    m_apPlayerOther[0] = m_apPlayerOther[1] = nullptr;
    for (auto& pictures : m_aapPadPictures)
        for (qCUIWindow*& picture : pictures)
            picture = nullptr;
    for (qCUIWindow*& tab : m_apTabs)
        tab = nullptr;
    for (qCUIWindow*& tab : m_apUnselectedTabs)
        tab = nullptr;
    // The input context outlives the screen, so its listener must go explicitly, or a device
    // change would call a menu that is closed.
    if (qCTkInputSceneContext* input = m_pTkScene ? m_pTkScene->GetInputSceneContext() : nullptr)
        input->GetRebindListeners().RemoveMember<&qCTkSettingsMenuGs::OnDevicesChanged>(this);
    // Cleared last, after everything that applies it; a later Update returns early on the null.
    m_pProfile = nullptr;
    qLogInfo("Settings menu: closed");
}
