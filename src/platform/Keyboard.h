// The keyboard and mouse buttons as the desktop reported them to the program's windows, numbered as
// Windows virtual keys (letters and digits by their characters, F1 112, PrintScreen 44, the mouse
// buttons 1, 2, 4, 5 and 6): the input module polls these levels once a step. The window event pump
// records the changes; a window losing the focus releases everything. Main thread only.
#pragma once

#include "platform/Types.h"

inline constexpr u32 kPlatformVirtualKeyCount = 256;

// The key's level as of the last event pump; a press not read yet reads as down once, even when the
// key went up again before this read (a tap within one slow frame). False for keys out of range.
bool IsPlatformKeyDown(u32 virtualKey);
// Every key and button up (focus lost, or a test starting clean).
void ReleasePlatformKeys();

// Recorded by the event pump: a key by its SDL scancode, a mouse button by its SDL number. Keys
// the input module does not know are ignored.
void RecordPlatformScancode(i32 scancode, bool down);
// A key event with its layout's key code: letters follow the layout (an AZERTY "A" is A), the
// other keys their position. The release undoes what the press recorded.
void RecordPlatformKey(i32 scancode, i32 keycode, bool down);
void RecordPlatformMouseButton(u32 button, bool down);
// The virtual key of an SDL scancode; 0 for none.
u32 GetPlatformVirtualKey(i32 scancode);
// Whether the keyboard layout is a French one: the key at the QWERTY "Q" place types "a" (AZERTY).
// Asks SDL's key map, which needs SDL's video part; false before it is up and on other layouts.
bool IsPlatformKeyboardFrench();
// Test hook: a value other than -1 replaces the answer (0 not French, 1 French).
void SetPlatformKeyboardFrenchOverride(i32 value);
