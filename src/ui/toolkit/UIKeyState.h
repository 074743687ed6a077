// The modifier keys as the input module's key table holds them at the time of an event, and the
// key codes the tool controls act on.
#pragma once

#include "game_framework/InputKeys.h"
#include "platform/Types.h"

namespace qUiKey
{
enum : u32
{
    A = qSInputKeyCode::A,
    C = 3,
    V = 22,
    X = 24,
    Z = 26,
    Up = qSInputKeyCode::Up,
    Down = qSInputKeyCode::Down,
    Left = qSInputKeyCode::Left,
    Right = qSInputKeyCode::Right,
    Insert = 67,
    Delete = 68,
    Begin = 71,
    End = 72,
    Escape = qSInputKeyCode::Escape,
    Return = qSInputKeyCode::Return,
    Shift = qSInputKeyCode::Shift,
    Ctrl = qSInputKeyCode::Ctrl,
    Backspace = qSInputKeyCode::Backspace,
};
} // namespace qUiKey

// Held in the input module's key table (false without input services).
bool IsUiKeyHeld(u32 code);
inline bool IsUiShiftHeld()
{
    return IsUiKeyHeld(qUiKey::Shift);
}
inline bool IsUiCtrlHeld()
{
    return IsUiKeyHeld(qUiKey::Ctrl);
}
