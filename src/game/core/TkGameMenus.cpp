// qCTkGame's menu helpers (TkGame.h): element animations by index, the menu keys over a navigable
// zone, the validate key with its feedback, the category keys.
#include "game/core/TkGame.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/hud/TkHud.h"
#include "game_framework/InputKeyAction.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/VfxWindow.h"

#include <cstring>

namespace
{
const char* const kElementAnimNames[qCTkGame::kElementAnimCount] = {
    "Bouncy",           "ScaleUp",           "Selected",           "NoMoreSelected",         "RefreshFrame",
    "BouncyHeart",      "HelmetBounce",      "HelmetMultiplier",   "BouncyBigNoRot",         "LoadingRotation",
    "BouncySparkle",    "ExpandSizeShowLeft", "ExpandSizeShowRight", "ReduceSizeHideLeft",   "ReduceSizeHideRight",
    "HorizontalSlideFromLeft", "HorizontalSlideFromRight", "ScaleDown", "GameOverMorvask",  "ErrorShop",
    "SelectedMap",      "DialogueNextIcon"};

const char* const kUiFeedbackNames[qCTkGame::kUiFeedbackCount] = {
    "BUTTON_SELECTED",   "BUTTON_CLICKED",   "BUTTON_BACK",        "OPTION_LIST_CHANGED",
    "OPTION_TOGGLE_PRESS", "OPTION_RATIO_CHANGED", "OPTION_KEYBINDING_CHANGED", "BUTTON_UNVALID",
    "FX_BUY_SHOP_ITEM",  "FX_CANNOT_BUY",    "FX_VOLUME_SOUND",    "FX_GAME_MENU",
    "MUSIC_VOLUME_SOUND", "VOICE_VOLUME_SOUND", "FX_SHOP_OPEN",    "FX_QUEST_VALIDATE",
    "VFX_CHALLENGE_SUCCESS", "FX_SECONDARY_QUEST_UNLOCK", "BUTTON_CHOICE", "ALERT",
    "POPUP",             "CANT_CLICK",       "DIFFICULTY",         "CATEG"};

// Went down this frame (a repeat is no press) and not consumed, suppressed or disabled.
bool MenuKeyJustPressed(const qCInputKeyAction* action)
{
    // A null action counts as not pressed, so the result of MenuKey can be passed in without a
    // test of its own.
    return action && action->IsFreshStroke();
}

// The action is looked up afresh on each call, from the game through its root state's scene to the
// input context. Any gap on that path, or an index past the action count, gives null, which
// TakeMenuKey takes as no press.
qCInputKeyAction* MenuKey(qCTkGame& game, u32 index)
{
    const qCTkGameScene* scene = qCTkGameScene::FindFromGame(&game);
    const qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr;
    return input && index < input->GetActionCount() ? input->GetAction(index) : nullptr;
}

// Consumed and true when just pressed.
bool TakeMenuKey(qCInputKeyAction* action)
{
    // An action that was not pressed is left untouched, so it stays available to whoever asks
    // next.
    if (!MenuKeyJustPressed(action))
        return false;
    // Consuming makes the press count once: a second look at the same action in this frame no
    // longer finds a fresh stroke.
    action->ConsumeKeys();
    return true;
}
} // namespace

const char* qCTkGame::GetElementAnimName(u32 index)
{
    return index < kElementAnimCount ? kElementAnimNames[index] : "";
}

qC2dElementAnim* qCTkGame::FindUiAnimation(u32 index)
{
    // The index is tested before the table is read, since the name is fetched from it without
    // another check.
    if (index >= kElementAnimCount)
        return nullptr;
    return qC2dElementAnimMgr::Get().FindAnim(qCTString<>(kElementAnimNames[index]));
}

const char* qCTkGame::GetUiFeedbackName(u32 kind)
{
    return kind < kUiFeedbackCount ? kUiFeedbackNames[kind] : "";
}

void qCTkGame::PlayUiFeedback(u32 kind)
{
    if (kind >= kUiFeedbackCount)
        return;
    qCTkGameScene* scene = qCTkGameScene::FindFromGame(this);
    if (!scene || !scene->GetHud().IsUiLoaded())
        return;
    // The window the HUD bound under that name.
    const qCTkHud& hud = scene->GetHud();
    // The name has to match exactly, letter case included. The first window that matches is
    // restarted and ends the search; a name that no window carries plays nothing.
    for (u32 i = 0; i < qCTkHud::kUiEffectCount; ++i)
    {
        qCUIVfxWindow* window = hud.GetUiEffectWindow(i);
        const char* name = window ? window->GetName().GetData() : nullptr;
        if (name && std::strcmp(name, kUiFeedbackNames[kind]) == 0)
        {
            qCTkHud::RestartUiEffectWindow(window);
            return;
        }
    }
}

void qCTkGame::HandleMenuNavigationInputs(qCUINavigableZone* zone, u32 feedback, bool handleValidate)
{
    // An empty zone returns before a key is touched, so the validate key is not taken here either.
    if (!zone || zone->GetNavigables().IsEmpty())
        return;
    using A = qSTkInputActions;
    // CanMoveUp comes before TakeMenuKey so that a press the zone cannot use is not consumed.
    if (zone->CanMoveUp() && TakeMenuKey(MenuKey(*this, A::NavigateUp)))
        zone->MoveUp();
    if (zone->CanMoveDown() && TakeMenuKey(MenuKey(*this, A::NavigateDown)))
        zone->MoveDown();
    // Two actions move the zone left, but the second is asked only when the first was not pressed,
    // so this block moves it one step at most per call.
    if (zone->CanMoveLeft() &&
        (TakeMenuKey(MenuKey(*this, A::NavigateLeft)) || TakeMenuKey(MenuKey(*this, A::NavigateCategLeft))))
        zone->MoveLeft();
    if (zone->CanMoveRight() &&
        (TakeMenuKey(MenuKey(*this, A::NavigateRight)) || TakeMenuKey(MenuKey(*this, A::NavigateCategRight))))
        zone->MoveRight();
    if (handleValidate)
        HandleMenuValidateInput(zone, feedback);
}

void qCTkGame::HandleMenuValidateInput(qCUINavigableZone* zone, u32 feedback)
{
    // The key is taken before the zone is looked at: with a null zone or no focus the press is
    // still consumed and its feedback still plays.
    if (!TakeMenuKey(MenuKey(*this, qSTkInputActions::NavigateValidate)))
        return;
    if (qCUINavigable* current = zone ? zone->GetFocus() : nullptr)
        current->Validate();
    // Here the feedback counts from one, and 0 means silence: 1 plays entry 0 of the names,
    // BUTTON_SELECTED, and 2 plays BUTTON_CLICKED.
    if (feedback >= 1 && feedback <= kUiFeedbackCount)
        PlayUiFeedback(feedback - 1);
}

void qCTkGame::NavigateCategoryZone(qCUINavigableZone* zone)
{
    if (!zone || zone->GetNavigables().IsEmpty())
        return;
    using A = qSTkInputActions;
    const auto step = [&](u32 action, qCUINavigable::EDirection direction) {
        if (!zone->CanMove(direction) || !TakeMenuKey(MenuKey(*this, action)))
            return;
        // The focus from before the move is kept for comparison, so only an element newly reached
        // is validated; a move that ends where it began validates nothing.
        qCUINavigable* before = zone->GetFocus();
        zone->Move(direction);
        if (qCUINavigable* focus = zone->GetFocus(); focus && focus != before)
            focus->Validate();
    };
    step(A::NavigateCategLeft, qCUINavigable::Left);
    step(A::NavigateCategRight, qCUINavigable::Right);
}

void qCTkGame::HandleMenuCategoryInputs(qITkCategoryMenu& menu)
{
    if (menu.GetCategoryCount() == 0)
        return;
    if (menu.CanMoveCategoryLeft() && TakeMenuKey(MenuKey(*this, qSTkInputActions::NavigateCategLeft)))
    {
        menu.MoveCategory(-1);
        menu.RefreshCategory();
    }
    // Tested after the left move has been carried out, so with both keys pressed in one frame this
    // sees the category the left move arrived at.
    if (menu.CanMoveCategoryRight() && TakeMenuKey(MenuKey(*this, qSTkInputActions::NavigateCategRight)))
    {
        menu.MoveCategory(1);
        menu.RefreshCategory();
    }
}
