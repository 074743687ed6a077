// What the game's menus share: the back and select prompts of their screens, the menus' UI
// feedback, and the formatting and layout functions of the menus and the HUD.
#pragma once

#include "kernel/text/String.h"
#include "ui/elements/GameButton.h"

#include <initializer_list>

class qC2dWindowDescHolder;
class qCGameStateStack;
class qCInputKeyAction;
class qCLocalSentence;
class qIGame;
class qCTkGame;
class qCTkMainMenuGs;
class qCTkPlayGs;
class qCTkInputSceneContext;
class qCTkSettingsProfile;
class qCUIVfxWindow;
class qCUIGameButton;
class qCUIGameInputDisplay;
class qCUILabel;
class qCUINavigable;
class qCUINavigableZone;
class qCUIScrollPanel;
class qCUIWindow;

// The two prompts at the bottom of a menu screen: "BACK_INPUT" and "SELECT_INPUT", each with its
// "INPUT" display, "BUTTON" and "LABEL". A click on the select button validates the owner's item.
struct qSTkBackSelectPrompts
{
    using Validate = qCTDelegate<void()>;

    ~qSTkBackSelectPrompts() { Disconnect(); }

    void Init(qCUIWindow* root);
    // A click on the select button validates owner's focused item, as the validate key does;
    // nothing without the prompt, its button or a focus.
    void ConnectSelect(qCUINavigableZone* owner);
    // For the menus whose select prompt does something of their own (turns a page, clicks a
    // row's button): a click runs action instead.
    void ConnectSelectAction(const Validate& action);
    void Disconnect();

    qCUIWindow* m_pBack = nullptr;
    qCUIWindow* m_pSelect = nullptr;
    qCUIGameInputDisplay* m_pBackInput = nullptr;
    qCUIGameInputDisplay* m_pSelectInput = nullptr;
    qCUIGameButton* m_pBackButton = nullptr;
    qCUIGameButton* m_pSelectButton = nullptr;
    qCUILabel* m_pBackLabel = nullptr;
    qCUILabel* m_pSelectLabel = nullptr;
    qCUINavigableZone* m_pOwner = nullptr;
    Validate m_oAction;

private:
    void Connect(qCUINavigableZone* owner, const Validate& action);
    void OnSelect(const qCUIGameButton::SEvent&);
    bool m_bConnected = false;
};

namespace qTkMenus
{
// The menus' sound and visual feedback by number (0 focus moved, 1 confirm, 7 cancel, 18 button
// focused, 20 message shown…), logged, then replayed by the HUD's feedback window of that kind.
void PlayUiEffect(u32 effect);
// A direct child of that name first, then a depth-first search of each child in turn.
qCUIWindow* FindNamed(const qCUIWindow* window, const char* name);

// The topmost main menu / play state of the stack (its class or derived from it); null when none.
qCTkMainMenuGs* FindMainMenuState(const qCGameStateStack& stack);
qCTkPlayGs* FindPlayState(const qCGameStateStack& stack);

// A menu's backdrop: the menu picture of the level being played (levels 0 to 14, while a play
// state is on the stack), else the root settings' default menu picture, given to the window
// (a picture or a split picture; other windows keep theirs), which is then faded in. Nothing for
// a null window or without root settings.
void ShowLevelBackground(const qIGame* game, qCUIWindow* window);
void ShowLevelBackgroundByName(const qIGame* game, qCUIWindow* window, const char* name);

// The name-text index of a character key ("SPC" 20 … "GEN" 34, "MRV" 35, "SCR" 36); -1 for any
// other key.
i32 GetCharacterTextIndex(const char* key);
// The localised name of that character; empty for an unknown key.
qCTString<> GetCharacterDisplayName(const char* key, qCTkGame& game);
// Chapters 0 to 4 ("Name_Chapter1"…), zones 0 to 14 ("Name_Zone1.1"…).
qCTString<> GetChapterName(qCTkGame& game, u32 chapter);
qCTString<> GetZoneName(qCTkGame& game, u32 zone);

// "%02u:%02u:%02u:%02u" hours, minutes, seconds, hundredths; negative times are all zeros.
void SplitTimeHMSC(f32 x, u32& hours, u32& minutes, u32& seconds, u32& hundredths);
void SplitTimeMSC(f32 x, u32& minutes, u32& seconds, u32& hundredths);
// Rounding 0 down, 1 to the nearest second (an exact half down), anything else up.
void SplitTimeMS(f32 x, u32& minutes, u32& seconds, i32 rounding);
qCTString<> FormatTimeHMSC(f32 x);
qCTString<> FormatTimeMSC(f32 x);
qCTString<> FormatTimeMS(f32 x, i32 rounding);
// The time written to the window's descendant label of that name; nothing without one.
void SetLabelTimeHMSC(f32 x, qCUIWindow* window, const char* name);
void SetLabelTimeMSC(f32 x, qCUIWindow* window, const char* name);
void SetLabelTimeMS(f32 x, qCUIWindow* window, const char* name, i32 rounding);
// Digits in groups of three from the right, one space between groups.
qCTString<> FormatGroupedNumber(u32 value);
bool HasOnePlaceholder(const qCTString<>& text);
qCTString<> FormatMissingUiResource(const char* element, const char* level);
// "Bouncy", "ScaleUp", "Selected", "NoMoreSelected"; empty past them.
const char* GetUiAnimationKindName(u32 index);
// The intersection of line ab with line cd; false (out NaN) for parallel lines.
bool IntersectLines2d(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2], f32 out[2]);
// A scrolling list of rows: the list as tall as its rows, the panel scrolling a row a step, its
// content the list's size, its bar updated and the first row in view. Nothing without rows; the
// panel may be null (the list is still sized).
void FitScrollList(qCUIScrollPanel* panel, qCUIWindow* list, u32 rows, i32 rowHeight);
// Before its rows are made: a vertical panel's content and the list in it at least as tall as the
// panel's view, so rows sized against the list get their height.
void PrepareScrollList(qCUIScrollPanel* panel, qCUIWindow* list);
// Arranges the visible children top to bottom: spacing < 0 spreads them evenly, else spacing
// apart, the window resized to them when resize is set, else centred.
void StackVisibleChildren(qCUIWindow* window, i32 spacing, bool resize);
// The label as wide as its margins and its text (at least its minimum, at most a positive
// maximum), the frame as wide as the label plus twice the label's x, the second frame (when given)
// as wide as the frame. Each size change is announced to the window's resize listeners.
void FitFrameToLabel(qCUILabel* label, qCUIWindow* frame, qCUIWindow* secondFrame = nullptr);
// The same, the frame keeping its centre.
void FitFrameToLabelCentred(qCUILabel* label, qCUIWindow* frame, qCUIWindow* secondFrame = nullptr);
// The label's width down to what its text needs (never wider than now) and its preferred height.
qSUIPoint GetLabelFittedSize(qCUILabel* label);
// For each name: the target's label of that name takes the source's label text; a split picture
// of that name takes the source's split (its two source corners).
void CopyLabelTexts(qCUIWindow* target, const qCUIWindow* source, std::initializer_list<const char*> names);
// The first visual-effect window of that name below the holder's window; null when none.
qCUIVfxWindow* FindVfxWindow(const qC2dWindowDescHolder& holder, const char* name);
// The index-th action of the game scene's input context; null without a scene, its input context
// (before it is attached) or past the last action.
qCInputKeyAction* GetInputAction(const qIGame* game, u32 index);
// Shows or hides the window with its fade, when there is one.
void ShowOptionalWindow(qCUIWindow* window, bool visible);
// The profile's first or second key of an action (49 actions; other indices and key codes past
// the last are ignored), its binding listeners told the action.
void SetKey(qCTkSettingsProfile& profile, u32 action, u32 key);
void SetSecondKey(qCTkSettingsProfile& profile, u32 action, u32 key);
// The listeners told every action (49), then the input context (when given) reads its keys again.
void NotifyAllBindings(qCTkSettingsProfile& profile, qCTkInputSceneContext* input);
// The profile's binding flag (the pad vibration switch the binding reset turns back on) and the
// pad manager's process-wide copy of it.
void SetBindingFlag(qCTkSettingsProfile& profile, bool value);
} // namespace qTkMenus

// A sentence's text as the menus and the HUD show it: a placeholder for index -1, then one for a
// text resource that is not loaded.
qCTString<> ShownSentenceText(const qCLocalSentence& sentence);
