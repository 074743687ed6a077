#include "platform/Keyboard.h"

#include <SDL.h>

#include <cstring>

namespace
{
// Per virtual key, how many physical keys hold it down (left and right Shift are one key).
u8 gDownCount[kPlatformVirtualKeyCount] = {};
bool gScancodeDown[SDL_NUM_SCANCODES] = {};
// The virtual key each held scancode was recorded as.
u8 gScancodeKey[SDL_NUM_SCANCODES] = {};
bool gMouseDown[8] = {};
// Presses not read yet: a key pressed and released within one slow frame still reads as down once,
// so a short tap is never lost to the frame rate, and two taps within one frame read as two
// presses, an up read between them.
u8 gUnreadPresses[kPlatformVirtualKeyCount] = {};
// What the last read of each key answered.
bool gReadDown[kPlatformVirtualKeyCount] = {};

u32 MouseVirtualKey(u32 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 5;
    case SDL_BUTTON_X2: return 6;
    default: return 0;
    }
}

void Change(u32 key, bool down)
{
    if (key == 0 || key >= kPlatformVirtualKeyCount)
        return;
    if (down)
    {
        // The other side of a held Shift, Ctrl or Alt presses nothing new.
        if (gDownCount[key]++ == 0 && gUnreadPresses[key] < 255)
            ++gUnreadPresses[key];
    }
    else if (gDownCount[key])
        --gDownCount[key];
}
} // namespace

u32 GetPlatformVirtualKey(i32 scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return u32('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return u32('1' + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return u32(112 + (scancode - SDL_SCANCODE_F1));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return u32(97 + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode)
    {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_RIGHT: return 39;
    // The main row's "-" and "=" (the "+" key) hold the same keys as the pad's "-" and "+".
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    // The key left of "1" (the superscript two on French keyboards).
    case SDL_SCANCODE_GRAVE: return 222;
    default: return 0;
    }
}

bool IsPlatformKeyDown(u32 virtualKey)
{
    if (virtualKey >= kPlatformVirtualKeyCount)
        return false;
    bool down;
    if (gUnreadPresses[virtualKey] == 0)
        down = gDownCount[virtualKey] != 0;
    else if (gReadDown[virtualKey])
        // A new press of a key last read down: it reads up once first, so that it counts.
        down = false;
    else
    {
        --gUnreadPresses[virtualKey];
        down = true;
    }
    gReadDown[virtualKey] = down;
    return down;
}

void ReleasePlatformKeys()
{
    std::memset(gDownCount, 0, sizeof(gDownCount));
    std::memset(gScancodeDown, 0, sizeof(gScancodeDown));
    std::memset(gScancodeKey, 0, sizeof(gScancodeKey));
    std::memset(gMouseDown, 0, sizeof(gMouseDown));
    std::memset(gUnreadPresses, 0, sizeof(gUnreadPresses));
    std::memset(gReadDown, 0, sizeof(gReadDown));
}

void RecordPlatformScancode(i32 scancode, bool down)
{
    RecordPlatformKey(scancode, SDLK_UNKNOWN, down);
}

void RecordPlatformKey(i32 scancode, i32 keycode, bool down)
{
    // Auto-repeat reports a held key again: only changes count.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES || gScancodeDown[scancode] == down)
        return;
    gScancodeDown[scancode] = down;
    if (down)
    {
        u32 key = GetPlatformVirtualKey(scancode);
        if (keycode >= SDLK_a && keycode <= SDLK_z)
            key = u32('A' + (keycode - SDLK_a));
        else if (keycode != SDLK_UNKNOWN && key >= 'A' && key <= 'Z')
            key = 0; // a letter position that types no letter on this layout
        else if (key == 0 && keycode == SDLK_PLUS)
            key = 107; // a layout's own "+" key elsewhere on the main row
        else if (key == 0 && keycode == SDLK_MINUS)
            key = 109;
        gScancodeKey[scancode] = u8(key);
    }
    Change(gScancodeKey[scancode], down);
    if (!down)
        gScancodeKey[scancode] = 0;
}

void RecordPlatformMouseButton(u32 button, bool down)
{
    if (button >= 8 || gMouseDown[button] == down)
        return;
    gMouseDown[button] = down;
    Change(MouseVirtualKey(button), down);
}

namespace
{
i32 gFrenchOverride = -1;
}

bool IsPlatformKeyboardFrench()
{
    if (gFrenchOverride != -1)
        return gFrenchOverride != 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_GetKeyFromScancode(SDL_SCANCODE_Q) == SDLK_a;
}

void SetPlatformKeyboardFrenchOverride(i32 value)
{
    gFrenchOverride = value;
}
