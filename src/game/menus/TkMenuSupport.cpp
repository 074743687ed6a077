/*
 * Gives menu screens their shared behaviour: the select prompt's click, list and frame layout,
 * time and number texts, names from the game's text table, and the background picture. The prompts
 * keep the widgets they found and at most one button connection between calls; the free functions
 * keep nothing and work on the windows, profile or game they reach. Time texts pass through three
 * stages, splitting seconds into fields, formatting them, then writing them to a label found by
 * name. Missing windows are mostly skipped silently, so a screen that lacks an element still runs.
 */
#include "game/menus/TkMenuSupport.h"

#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkPlayGs.h"
#include "game_framework/Game.h"
#include "game_framework/GameState.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkSettingsProfile.h"
#include "kernel/system/Log.h"
#include "game/menus/TkItemDescs.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/VfxWindow.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

void qSTkBackSelectPrompts::Init(qCUIWindow* root)
{
    // Must come before the reset: the assignment clears the button pointer and the connected flag,
    // after which the old button's delegate could no longer be removed.
    Disconnect();
    *this = qSTkBackSelectPrompts();
    if (!root)
        return;
    m_pBack = qTkMenus::FindNamed(root, "BACK_INPUT");
    m_pSelect = qTkMenus::FindNamed(root, "SELECT_INPUT");
    // Fills one prompt's three parts; a prompt that was not found leaves them as the reset made
    // them.
    const auto find = [](qCUIWindow* prompt, qCUIGameInputDisplay*& input, qCUIGameButton*& button, qCUILabel*& label) {
        if (!prompt)
            return;
        input = prompt->FindDescendantOf<qCUIGameInputDisplay>("INPUT"_qs);
        button = prompt->FindDescendantOf<qCUIGameButton>("BUTTON"_qs);
        label = prompt->FindDescendantOf<qCUILabel>("LABEL"_qs);
    };
    find(m_pBack, m_pBackInput, m_pBackButton, m_pBackLabel);
    find(m_pSelect, m_pSelectInput, m_pSelectButton, m_pSelectLabel);
    // The select label's size follows its text.
    if (m_pSelectLabel && m_pSelectInput)
        m_pSelectLabel->UpdateContent();
}

void qSTkBackSelectPrompts::ConnectSelect(qCUINavigableZone* owner)
{
    Connect(owner, Validate());
}

void qSTkBackSelectPrompts::ConnectSelectAction(const Validate& action)
{
    Connect(nullptr, action);
}

// Both public variants end here: an owner makes the button validate that zone's focus, a null
// owner makes it run the action. Without a select button nothing changes, and an earlier owner and
// action stay.
void qSTkBackSelectPrompts::Connect(qCUINavigableZone* owner, const Validate& action)
{
    if (!m_pSelect || !m_pSelectButton)
        return;
    // Drops the previous connection first, so connecting again replaces the handler and one press
    // does not run it twice.
    Disconnect();
    m_pOwner = owner;
    m_oAction = action;
    m_pSelectButton->m_dActivated.ConnectMember<&qSTkBackSelectPrompts::OnSelect>(this);
    m_bConnected = true;
}

// Can be called at any time, even twice, as the flag lets only a made connection be removed. Owner
// and action are kept, but nothing calls them until the next connect.
void qSTkBackSelectPrompts::Disconnect()
{
    if (m_bConnected && m_pSelectButton)
        m_pSelectButton->m_dActivated.RemoveMember<&qSTkBackSelectPrompts::OnSelect>(this);
    m_bConnected = false;
}

void qSTkBackSelectPrompts::OnSelect(const qCUIGameButton::SEvent&)
{
    if (m_pOwner)
    {
        if (qCUINavigable* current = m_pOwner->GetFocus())
            current->Validate();
        // With an owner the action is not tried, even when the zone has no focus and the press
        // does nothing.
        return;
    }
    m_oAction();
}

namespace qTkMenus
{
void PlayUiEffect(u32 effect)
{
    qLogInfo("UI effect %u", effect);
    if (auto* game = dynamic_cast<qCTkGame*>(qIGame::GetInstance()))
        game->PlayUiFeedback(effect);
}

// Sizes the list for its rows and returns the view to the first one. With 5 rows of 40 the list
// and the panel's content become 200 high and one wheel step is 200 / 5 = 40, a whole row. Zero
// rows return early, which also keeps the division valid, and leave the previous size.
void FitScrollList(qCUIScrollPanel* panel, qCUIWindow* list, u32 rows, i32 rowHeight)
{
    if (!list || rows == 0)
        return;
    const i32 height = rowHeight * i32(rows);
    list->SetHeight(height);
    if (!panel)
        return;
    panel->m_iWheelStep = std::max(height / i32(rows), 1);
    if (panel->m_pContent)
        panel->m_pContent->SetSize(list->m_iWidth, height);
    // The bar and the scroll come after the content has its new height, since both depend on it.
    panel->UpdateBar();
    panel->ScrollIntoView(0.0f, f32(rowHeight));
}

// Grows the content to at least the mask, then the list to at least the content, and shrinks
// neither in height. The order matters: the second test reads the height the first may just have
// set. With a mask of 300, content of 200 and a list of 120, both end at 300.
void PrepareScrollList(qCUIScrollPanel* panel, qCUIWindow* list)
{
    if (!panel || !list || !panel->m_bVerticalPanel || !panel->m_pContent || !panel->m_pMask)
        return;
    if (panel->m_pContent->m_iHeight < panel->m_pMask->m_iHeight)
        panel->m_pContent->SetSize(panel->m_pMask->m_iWidth, panel->m_pMask->m_iHeight);
    // A list that has no width yet takes the content's; otherwise its own is kept.
    if (list->m_iHeight < panel->m_pContent->m_iHeight)
        list->SetSize(list->m_iWidth > 0 ? list->m_iWidth : panel->m_pContent->m_iWidth, panel->m_pContent->m_iHeight);
}

// A direct child wins over a deeper element of the same name; the whole subtree is searched only
// when no child matches.
qCUIWindow* FindNamed(const qCUIWindow* window, const char* name)
{
    if (!window)
        return nullptr;
    const qCTString<> wanted(name);
    if (qCUIWindow* child = window->FindChild(wanted))
        return child;
    return window->FindDescendant(wanted);
}

// Maps a character key to its place in the game's name texts, which the name functions here share:
// 0 to 4 for chapters, 5 to 19 for zones, 20 to 36 for characters. The match is exact and case
// sensitive; a null or unknown key gives -1.
i32 GetCharacterTextIndex(const char* key)
{
    static const struct
    {
        const char* m_pKey;
        i32 m_iText;
    } characters[] = {{"SPC", 20},   {"SIMR", 21}, {"TIKLET", 22}, {"BRWN", 23}, {"DOZL", 24}, {"FIXL", 25},
                      {"NIBL", 26},  {"ELTIK", 27}, {"WILD", 28},  {"TIL", 29},  {"JST", 30},  {"RHYM", 31},
                      {"SLK", 32},   {"BET", 33},  {"GEN", 34},    {"MRV", 35},  {"SCR", 36}};
    if (!key)
        return -1;
    for (const auto& character : characters)
        if (std::strcmp(character.m_pKey, key) == 0)
            return character.m_iText;
    return -1;
}

qCTString<> GetCharacterDisplayName(const char* key, qCTkGame& game)
{
    const i32 index = GetCharacterTextIndex(key);
    return index < 0 ? qCTString<>() : game.GetNameText(u32(index));
}

qCTString<> GetChapterName(qCTkGame& game, u32 chapter)
{
    return chapter < 5 ? game.GetNameText(chapter) : qCTString<>();
}

qCTString<> GetZoneName(qCTkGame& game, u32 zone)
{
    // Zones follow the five chapter names, so zone 0 reads text 5 and zone 14 text 19.
    return zone < 15 ? game.GetNameText(zone + 5) : qCTString<>();
}

// Splits the minutes further: 3725.5 seconds give 62 minutes, 5 seconds and 50 hundredths, then 62
// becomes 1 hour and 2 minutes. Hours have no upper limit.
void SplitTimeHMSC(f32 x, u32& hours, u32& minutes, u32& seconds, u32& hundredths)
{
    u32 totalMinutes = 0;
    SplitTimeMSC(x, totalMinutes, seconds, hundredths);
    hours = totalMinutes / 60;
    minutes = totalMinutes % 60;
}

void SplitTimeMSC(f32 x, u32& minutes, u32& seconds, u32& hundredths)
{
    // Written as a negation so that NaN, which fails every comparison, gives zeros along with zero
    // and negative times.
    if (!(x > 0.0f))
    {
        minutes = seconds = hundredths = 0;
        return;
    }
    // The work is done in f64, where an f32 and its fraction are exact: 75.25 gives 1 minute, 15
    // seconds and 25 hundredths.
    const f64 whole = std::floor(f64(x));
    const u64 total = u64(whole);
    minutes = u32(total / 60);
    seconds = u32(total % 60);
    // The fraction's first two digits, rounded down.
    hundredths = u32(std::floor((f64(x) - whole) * 100.0));
    if (hundredths > 99)
        hundredths = 99;
}

// Rounding 0 cuts the fraction, 1 goes to the nearest second with an exact half going down, and
// any other value goes up. For 59.5 that is 59, 59 and 60; for 59.75 mode 1 gives 60.
void SplitTimeMS(f32 x, u32& minutes, u32& seconds, i32 rounding)
{
    if (!(x > 0.0f))
    {
        minutes = seconds = 0;
        return;
    }
    const f64 value = f64(x);
    f64 whole = std::floor(value);
    const f64 fraction = value - whole;
    if (rounding == 1)
        whole += fraction > 0.5 ? 1.0 : 0.0;
    else if (rounding != 0)
        whole = std::ceil(value);
    // Split only after rounding, so a second rounded up carries into the minutes: 59.75 in mode 1
    // reads 01:00, not 00:60.
    const u64 total = u64(whole);
    minutes = u32(total / 60);
    seconds = u32(total % 60);
}

qCTString<> FormatTimeHMSC(f32 x)
{
    u32 h, m, s, c;
    SplitTimeHMSC(x, h, m, s, c);
    char text[48];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u:%02u", h, m, s, c);
    return qCTString<>(text);
}

// Minutes are not wrapped at the hour, so 3600 seconds read "60:00:00"; the two digits are a
// minimum width.
qCTString<> FormatTimeMSC(f32 x)
{
    u32 m, s, c;
    SplitTimeMSC(x, m, s, c);
    char text[40];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", m, s, c);
    return qCTString<>(text);
}

qCTString<> FormatTimeMS(f32 x, i32 rounding)
{
    u32 m, s;
    SplitTimeMS(x, m, s, rounding);
    char text[32];
    std::snprintf(text, sizeof(text), "%02u:%02u", m, s);
    return qCTString<>(text);
}

namespace
{
void SetLabelText(qCUIWindow* window, const char* name, const qCTString<>& text)
{
    if (!window || !name)
        return;
    if (qCUILabel* label = window->FindDescendantOf<qCUILabel>(qCTString<>(name)))
        label->SetText(text);
}
} // namespace

void SetLabelTimeHMSC(f32 x, qCUIWindow* window, const char* name)
{
    SetLabelText(window, name, FormatTimeHMSC(x));
}

void SetLabelTimeMSC(f32 x, qCUIWindow* window, const char* name)
{
    SetLabelText(window, name, FormatTimeMSC(x));
}

void SetLabelTimeMS(f32 x, qCUIWindow* window, const char* name, i32 rounding)
{
    SetLabelText(window, name, FormatTimeMS(x, rounding));
}

// Puts a space before each group of three digits counted from the right. For 1234567 there are 7
// digits, and a space goes in at i = 1 and i = 4, where 6 and 3 digits remain, giving "1 234 567".
// The largest u32 has 10 digits and 3 spaces, well within the buffer.
qCTString<> FormatGroupedNumber(u32 value)
{
    char digits[16];
    const int count = std::snprintf(digits, sizeof(digits), "%u", value);
    char text[24];
    int out = 0;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0 && (count - i) % 3 == 0)
            text[out++] = ' ';
        text[out++] = digits[i];
    }
    text[out] = '\0';
    return qCTString<>(text);
}

// True for exactly one "{}": the second search starts past the first pair, so none or two or more
// give false.
bool HasOnePlaceholder(const qCTString<>& text)
{
    const char* first = std::strstr(text.CStr(), "{}");
    return first && !std::strstr(first + 2, "{}");
}

qCTString<> FormatMissingUiResource(const char* element, const char* level)
{
    qCTString<> text("Ui resource '"_qs);
    text.Append(qCTString<>(element));
    text.Append("' is missing in level '"_qs);
    text.Append(qCTString<>(level));
    text.Append("'."_qs);
    return text;
}

const char* GetUiAnimationKindName(u32 index)
{
    static const char* const names[] = {"Bouncy", "ScaleUp", "Selected", "NoMoreSelected"};
    return index < std::size(names) ? names[index] : "";
}

// Intersects the endless lines through a-b and c-d, not the segments, as t is not limited to 0..1.
// For (0,0)-(2,0) and (1,-1)-(1,1), det is 4 and t is 0.5, which gives (1,0).
bool IntersectLines2d(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2], f32 out[2])
{
    const f32 r0 = b[0] - a[0], r1 = b[1] - a[1];
    const f32 s0 = d[0] - c[0], s1 = d[1] - c[1];
    const f32 det = r0 * s1 - r1 * s0;
    // Parallel and coincident lines both have no single crossing point; out becomes NaN, so
    // callers should test the result before using it.
    if (det == 0.0f)
    {
        out[0] = out[1] = std::numeric_limits<f32>::quiet_NaN();
        return false;
    }
    const f32 t = ((c[0] - a[0]) * s1 - (c[1] - a[1]) * s0) / det;
    out[0] = a[0] + t * r0;
    out[1] = a[1] + t * r1;
    return true;
}

// Places the visible children from top to bottom, hidden ones taking no room. Negative spacing
// shares the free height as equal gaps, also above the first and below the last; otherwise the
// spacing is fixed, and either the window is resized to fit or the stack is centred in it.
void StackVisibleChildren(qCUIWindow* window, i32 spacing, bool resize)
{
    if (!window)
        return;
    i32 count = 0, total = 0;
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (child->IsVisible())
        {
            ++count;
            total += child->m_iHeight;
        }
    // Nothing visible, or only children without height, leaves the window and its children as they
    // are.
    if (total < 1)
        return;
    const i32 height = window->m_iHeight;
    i32 gap = spacing;
    i32 y = 0;
    if (spacing < 0)
    {
        // In a height of 100, two children of 30 leave 40 for three gaps of 13, so they start at
        // 13 and 56. Children taller than the window get no gap and start at 0.
        gap = (height - total) / (count + 1);
        gap = gap > 0 ? gap : 0;
        y = gap;
    }
    else if (resize)
    {
        const i32 wanted = total + spacing * (count - 1);
        if (wanted != height)
            window->SetSize(window->m_iWidth, wanted);
    }
    else
    {
        // With the same children and a spacing of 10, (100 - 10 - 60) / 2 puts them at 15 and 55.
        // A stack too tall for the window starts at the top rather than above it.
        y = (height - spacing * (count - 1) - total) / 2;
        y = y > 0 ? y : 0;
    }
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (child->IsVisible())
        {
            child->SetPosition(child->m_iX, y);
            y += gap + child->m_iHeight;
        }
}

namespace
{
// Margins and text, the text limited by the label's minimum and positive maximum.
i32 LabelNeededWidth(qCUILabel& label)
{
    // The content is refreshed before measuring, so the size belongs to the current text.
    label.UpdateContent();
    return label.GetOuterPreferredSize().m_iX;
}
} // namespace

void FitFrameToLabel(qCUILabel* label, qCUIWindow* frame, qCUIWindow* secondFrame)
{
    if (!label)
        return;
    label->SetWidth(LabelNeededWidth(*label));
    if (!frame)
        return;
    // The label's left offset is repeated on its right: a label at 8 with a width of 100 gets a
    // frame of 116.
    frame->SetWidth(label->m_iWidth + 2 * label->m_iX);
    if (secondFrame)
        secondFrame->SetWidth(frame->m_iWidth);
}

// Keeps the frame's centre while its width follows the label. A frame at 10 with a width of 101
// has a doubled centre of 121; shrunk to 80 it moves to (121 - 80) / 2 = 20. A null label changes
// neither width nor position.
void FitFrameToLabelCentred(qCUILabel* label, qCUIWindow* frame, qCUIWindow* secondFrame)
{
    if (!frame)
        return FitFrameToLabel(label, frame, secondFrame);
    // Twice the centre, so that odd widths do not drift.
    const i32 centre2 = 2 * frame->m_iX + frame->m_iWidth;
    FitFrameToLabel(label, frame, secondFrame);
    frame->SetPosition((centre2 - frame->m_iWidth) / 2, frame->m_iY);
}

// Measures without resizing the label: the width is the smaller of its current and needed widths,
// the height its preferred one.
qSUIPoint GetLabelFittedSize(qCUILabel* label)
{
    if (!label)
        return {0, 0};
    const i32 needed = LabelNeededWidth(*label);
    return {std::min(label->m_iWidth, needed), label->GetPreferredSize().m_iY};
}

// For each name, copies between elements of the same kind found in both windows; a name missing on
// either side is skipped.
void CopyLabelTexts(qCUIWindow* target, const qCUIWindow* source, std::initializer_list<const char*> names)
{
    if (!target || !source)
        return;
    for (const char* name : names)
    {
        if (!name)
            continue;
        const qCTString<> key(name);
        qCUILabel* to = target->FindDescendantOf<qCUILabel>(key);
        const qCUILabel* from = source->FindDescendantOf<qCUILabel>(key);
        if (to && from)
            to->SetText(from->GetText());
        qCUISplitPicture* toSplit = target->FindDescendantOf<qCUISplitPicture>(key);
        const qCUISplitPicture* fromSplit = source->FindDescendantOf<qCUISplitPicture>(key);
        if (toSplit && fromSplit)
        {
            // Only the two source arrays are copied; the target keeps its own texture.
            std::copy(std::begin(fromSplit->m_aSourceA), std::end(fromSplit->m_aSourceA), toSplit->m_aSourceA);
            std::copy(std::begin(fromSplit->m_aSourceB), std::end(fromSplit->m_aSourceB), toSplit->m_aSourceB);
        }
    }
}

qCUIVfxWindow* FindVfxWindow(const qC2dWindowDescHolder& holder, const char* name)
{
    qCUIWindow* window = holder.GetWindow();
    return window && name ? window->FindDescendantOf<qCUIVfxWindow>(qCTString<>(name)) : nullptr;
}

void ShowOptionalWindow(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible);
}

void SetKey(qCTkSettingsProfile& profile, u32 action, u32 key)
{
    profile.SetPrimaryBinding(action, key);
}

void SetSecondKey(qCTkSettingsProfile& profile, u32 action, u32 key)
{
    profile.SetSecondaryBinding(action, key);
}

qCInputKeyAction* GetInputAction(const qIGame* game, u32 index)
{
    const qCTkGameScene* scene = game ? qCTkGameScene::FindFromGame(game) : nullptr;
    const qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr;
    return input ? input->GetAction(index) : nullptr;
}

// The input context is optional: without one the profile is still notified, and only the rebind is
// left out.
void NotifyAllBindings(qCTkSettingsProfile& profile, qCTkInputSceneContext* input)
{
    profile.NotifyBindings(qCTkSettingsProfile::kAllActions);
    if (input)
        input->Rebind();
}

void SetBindingFlag(qCTkSettingsProfile& profile, bool value)
{
    profile.SetVibration(value);
}
} // namespace qTkMenus

// Returns the sentence's text, or a bracketed message in its place, so that a broken or unloaded
// sentence can be seen on screen.
qCTString<> ShownSentenceText(const qCLocalSentence& sentence)
{
    // A sentence that names no index reads as such whether or not a text is held.
    if (sentence.m_iIndex == -1)
        return qCTString<>("<local sentence index invalid>");
    if (!sentence.IsTextLoaded())
        return qCTString<>("<local sentence text not loaded>");
    return sentence.GetText();
}

void qTkMenus::ShowLevelBackground(const qIGame* game, qCUIWindow* window)
{
    if (!window || !game)
        return;
    const qCTkGameScene* scene = qCTkGameScene::FindFromGame(game);
    const qCTkRootSettingsGo* settings = scene ? scene->GetRootSettings() : nullptr;
    // Without a scene or its settings the window is left untouched, neither given a picture nor
    // shown.
    if (!settings)
        return;
    const u32 level = scene->GetCurrentLevel();
    const bool playing = qTkMenus::FindPlayState(game->GetStateStack()) != nullptr;
    qCTexturePtr texture;
    // The level's own picture needs both a play state on the stack and an index below 15;
    // otherwise the default picture is used, so a level still current outside play does not count.
    const bool ofLevel = playing && level < 15;
    if (ofLevel)
    {
        const qCTkLevelSettingsItemDesc& item = settings->GetLevel(level);
        texture = item.m_pPictureMenus;
        // A picture the level item already holds is used directly; loading is the fallback.
        if (!texture)
            LoadPicture(item.m_PictureMenus, texture);
    }
    else
        // The loading pictures' second default pairs with the levels' in-game menu pictures.
        LoadPicture(settings->GetDefaultLoadingPicture2(), texture);
    // The texture goes to whichever of the two picture kinds the window is; a window of another
    // kind is only shown.
    if (auto* picture = dynamic_cast<qCUIPicture*>(window))
        picture->SetTexture(texture);
    else if (auto* split = dynamic_cast<qCUISplitPicture*>(window))
        split->m_oTexture = texture;
    window->Show(true, false);
    qLogInfo("Menus: background of %s%s", ofLevel ? "level " : "the menus", ofLevel ? std::to_string(level).c_str() : "");
}

void qTkMenus::ShowLevelBackgroundByName(const qIGame* game, qCUIWindow* window, const char* name)
{
    ShowLevelBackground(game, FindNamed(window, name));
}

namespace qTkMenus
{
// The static cast relies on the search by meta class returning a state of that class; a null
// result passes through the cast as null.
qCTkMainMenuGs* FindMainMenuState(const qCGameStateStack& stack)
{
    return static_cast<qCTkMainMenuGs*>(stack.FindStateOfKind(qCTkMainMenuGs::GetStaticMetaClass()));
}

qCTkPlayGs* FindPlayState(const qCGameStateStack& stack)
{
    return static_cast<qCTkPlayGs*>(stack.FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()));
}
} // namespace qTkMenus
