/*
 * Reaches a menu's windows, key actions and texts through helpers that accept a missing window,
 * scene, input context or action, so callers can pass on a failed lookup unchecked.
 */
#include "game/menus/TkMenuElements.h"

#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkUiResources.h"
#include "game_framework/InputKeyAction.h"
#include "ui/LocalText.h"

void qTkMenuUi::Show(qCUIWindow* window, bool visible, bool atOnce)
{
    if (window)
        window->Show(visible, atOnce);
}

qCInputKeyAction* qTkMenuUi::Action(const qCTkGameScene* scene, u32 index)
{
    const qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr;
    return input && index < input->GetActionCount() ? input->GetAction(index) : nullptr;
}

bool qTkMenuUi::Take(qCInputKeyAction* action)
{
    return action && action->ConsumeKeys(action->IsFreshStroke());
}

qCTString<> qTkMenuUi::UiText(qIGame* game, u32 key, const char* id)
{
    // An empty text from the game counts as missing, and so does a game of another class; both
    // fall through to the sentence table, and an id unknown there is returned itself, so the gap
    // shows on screen.
    if (auto* tkGame = dynamic_cast<qCTkGame*>(game))
        if (const qCTString<>& text = tkGame->GetUiText(key); !text.IsEmpty())
            return text;
    qCLocalTextRef table{qCTStringRef<>(qTkUiResources::kTextArchive), qCTStringRef<>(qTkUiResources::kTextFile)};
    table.Resolve();
    const qCLocalText* text = table.Get();
    const i32 index = text ? text->FindSentence(qCTStringRef<>(id)) : -1;
    return index >= 0 ? text->GetSentence(u32(index)) : qCTString<>(id);
}
