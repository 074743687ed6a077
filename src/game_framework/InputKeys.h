// Key codes and key states: every input the game can bind (keyboard keys, mouse buttons, the wheel,
// pad buttons and directions) has one code from 0 to 263 and one state in the input module's table,
// which the input step updates once per frame. Main thread only.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSInputKeyCode
{
    enum EType : u32
    {
        None = 0,
        A = 1,
        Z = 26,
        N0 = 27,
        N9 = 36,
        Numpad0 = 37,
        F1 = 47,
        F12 = 58,
        Up = 59,
        Down = 60,
        Left = 61,
        Right = 62,
        Escape = 73,
        Return = 74,
        Shift = 75,
        Ctrl = 76,
        Alt = 77,
        Space = 78,
        Tab = 79,
        CapsLock = 80,
        Backspace = 81,
        PrintScreen = 82,
        Pause = 83,
        SquaredTwo = 84,
        LastKeyboard = 84,
        MouseLeft = 85,
        MouseRight = 86,
        MouseDoubleLeft = 87,
        MouseDoubleRight = 88,
        MouseMiddle = 89,
        MouseBack = 90,
        MouseForward = 91,
        MouseWheelUp = 92,
        MouseWheelDown = 93,
        FirstPad = 94,
        ToolPad = 118,
        UnionPad = 142,
        IndexedPad = 166,
        PhoneBack = 262,
        NoKey = 263,
        Count = 264,
    };
    static constexpr u32 kPadKeyCount = 24;

    // The three name tables; "" for codes out of range.
    static const char* GetDisplayName(u32 code);
    static const char* GetIdentifier(u32 code);
    static const char* GetShortName(u32 code);
    // The code of a display name (case ignored, first match from code 0); 0 when none.
    static u32 FromDisplayName(const qCTStringRef<>& name);
    // The Windows virtual key the desktop reports the code as; 0 for codes without one.
    static u32 GetVirtualKey(u32 code);
    static u32 GetPadKey(u32 slot, u32 button) { return IndexedPad + kPadKeyCount * slot + button; }

    static bool IsKeyboard(u32 code) { return code >= A && code <= LastKeyboard; }
    static bool IsMouse(u32 code) { return code >= MouseLeft && code <= MouseWheelDown; }
    static bool IsPad(u32 code) { return code >= FirstPad && code < PhoneBack; }
    static bool IsPadDirection(u32 code) { return IsPad(code) && (code - FirstPad) % kPadKeyCount >= 12; }
    static bool IsPadButton(u32 code) { return IsPad(code) && !IsPadDirection(code); }

    // Appends the display names of the present codes (0 and 263 are absent) joined by "+",
    // skipping a code equal to an earlier one: Ctrl, Shift and A give "Ctrl+Shift+A".
    static void AppendComboText(qCTString<qChar>& out, u32 ctrl, u32 alt, u32 shift, u32 key);
    static void AppendComboText(qCTString<qCharW>& out, u32 ctrl, u32 alt, u32 shift, u32 key);
};

// The short names of the key codes 0 to 262, indexed by code (263, no key, is not in it: ""):
// KeyNameTable[qSInputKeyCode::Escape] is "Esc".
struct qSKeyNameTable
{
    static constexpr u32 kCount = qSInputKeyCode::NoKey;
    const char* operator[](u32 code) const { return code < kCount ? qSInputKeyCode::GetShortName(code) : ""; }
};
inline constexpr qSKeyNameTable KeyNameTable{};

// What a key event of level data tests ("Input Event Kind").
struct qSInputKeyEventKind
{
    enum EType : u32
    {
        JustStroke = 0,
        JustReleased = 1,
        Pressed = 2,
    };
    static const char* GetName(EType kind);
};

// One key's state; the flags keep bits 5 to 7 for their owners.
struct qSInputKeyState
{
    enum : u8
    {
        kBlocked = 0x01,
        kExists = 0x02,
        kDown = 0x04,
        kJustPressed = 0x08,
        kJustReleased = 0x10,
    };

    u8 m_uFlags = kExists;
    f32 m_fHeldTime = -1.0f;
    f32 m_fPressTime = -1.0f;

    bool IsDown() const { return (m_uFlags & kDown) != 0; }
    bool IsBlocked() const { return (m_uFlags & kBlocked) != 0; }
    bool IsJustPressed() const { return (m_uFlags & kJustPressed) != 0; }
    bool IsJustReleased() const { return (m_uFlags & kJustReleased) != 0; }
    // One step: blocked while the input-block counter runs; the held time grows while down; a
    // change of level records the press (time, held 0) or the release.
    void Update(bool down, bool blocked, f32 elapsed, f32 total);
    // Just stroke and just released count only when not blocked; pressed is the level.
    bool Test(qSInputKeyEventKind::EType kind) const;
};

// Modifier bits of key combinations and of the module's modifier byte.
enum : u8
{
    InputModifier_Shift = 0x1,
    InputModifier_Ctrl = 0x2,
    InputModifier_Alt = 0x4,
    InputModifier_Any = 0x8,
};

// Whether a combination's modifiers accept the current modifier byte.
inline bool AcceptsModifiers(u8 combination, u8 current)
{
    return ((combination | current) & InputModifier_Any) != 0 || (combination & 0x7) == (current & 0x7);
}
