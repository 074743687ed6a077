// What the game's menu states share to reach their screen and keys: elements found by name and
// kind, shown or hidden when found, and the input context's key actions by index.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "ui/toolkit/UIWindow.h"

class qCInputKeyAction;
class qIGame;
class qCTkGameScene;

namespace qTkMenuUi
{
// Navigation actions of the input context by index.
inline constexpr u32 kInteract = 6;
inline constexpr u32 kUp = 22;
inline constexpr u32 kDown = 23;
inline constexpr u32 kLeft = 24;
inline constexpr u32 kRight = 25;
inline constexpr u32 kCategRight = 26;
inline constexpr u32 kCategLeft = 27;
inline constexpr u32 kValidate = 28;
inline constexpr u32 kCancel = 29;
inline constexpr u32 kReset = 30;
inline constexpr u32 kStart = 31;

template <class T>
T* FindOf(const qCUIWindow* parent, const char* name)
{
    return parent ? parent->FindDescendantOf<T>(qCTString<>(name)) : nullptr;
}
void Show(qCUIWindow* window, bool visible, bool atOnce);
// Null without an input context or past its actions.
qCInputKeyAction* Action(const qCTkGameScene* scene, u32 index);
// The game's UI text of that key; without it the menus' sentence of that id, else the id.
qCTString<> UiText(qIGame* game, u32 key, const char* id);
// A press not yet used: consumed and true.
bool Take(qCInputKeyAction* action);
} // namespace qTkMenuUi
