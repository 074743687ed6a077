/*
 * Holds the names and virtual keys of the key codes in tables indexed by code, and turns a key's
 * raw level into pressed and released events. The tables are built once, on the first look-up, and
 * do not change afterwards, so the name getters can hand out pointers into them. FromDisplayName
 * searches the same tables in the other direction, and the combination text is put together from
 * the display names. Key states are separate from the tables: Update must run once per step,
 * because the just-pressed and just-released flags last only until its next call.
 */
#include "game_framework/InputKeys.h"

#include "kernel/text/AsciiCase.h"

#include <string>

namespace
{
struct SKeyNames
{
    std::string m_aDisplay[qSInputKeyCode::Count];
    std::string m_aIdentifier[qSInputKeyCode::Count];
    std::string m_aShort[qSInputKeyCode::Count];
    u8 m_aVirtualKey[qSInputKeyCode::Count] = {};
};

// The first 16 buttons of a pad group, indexed by button. The entries from 12 ("DirUp") on are the
// ones IsPadDirection counts as directions, so the order must match that test.
constexpr const char* kPadButtons[16] = {"QuadDown",   "QuadRight",      "QuadLeft",        "QuadUp",
                                         "ShoulderLeft", "ShoulderRight", "TriggerLeft",    "TriggerRight",
                                         "Back",       "Start",          "LeftStickThumb", "RightStickThumb",
                                         "DirUp",      "DirDown",        "DirLeft",        "DirRight"};
// Buttons 16 to 23 of a pad group, indexed by button - 16; kStickShort must keep the same order.
constexpr const char* kStickNames[8] = {"left stick up",    "left stick down",  "left stick left",
                                        "left stick right", "right stick up",   "right stick down",
                                        "right stick left", "right stick right"};
constexpr const char* kStickShort[8] = {"LtStUp", "LtStDn", "LtStLt", "LtStRt", "RtStUp", "RtStDn", "RtStLt", "RtStRt"};

// Writes one code's row in all four tables. The code is not checked, so callers must keep it below
// Count, and virtualKey must fit in a byte.
void Set(SKeyNames& n, u32 code, const std::string& display, const std::string& identifier, const std::string& shortName,
         u32 virtualKey = 0)
{
    n.m_aDisplay[code] = display;
    n.m_aIdentifier[code] = identifier;
    n.m_aShort[code] = shortName;
    n.m_aVirtualKey[code] = u8(virtualKey);
}

// Fills the 24 consecutive codes from first. Button 17 of indexed pad 2 has code 166 + 2 * 24 + 17
// = 231 and becomes "Indexed pad 2 left stick down", "KEY_IndexedPad2Button17" and "Ip2LtStDn".
void SetPadGroup(SKeyNames& n, u32 first, const std::string& display, const std::string& identifier,
                 const std::string& shortPrefix)
{
    for (u32 b = 0; b < qSInputKeyCode::kPadKeyCount; ++b)
    {
        const std::string number = std::to_string(b);
        if (b < 16)
            Set(n, first + b, display + " button " + number + " " + kPadButtons[b], "KEY_" + identifier + "Button" + number,
                shortPrefix + "Bt" + number);
        else
            Set(n, first + b, display + " " + kStickNames[b - 16], "KEY_" + identifier + "Button" + number,
                shortPrefix + kStickShort[b - 16]);
    }
}

// Fills every code from 0 to 263: letters 1 to 26, digits 27 to 36, numpad 37 to 46, function keys
// 47 to 58, the fixed list 59 to 93 and 262 to 263, and the pads 94 to 261. A new code needs a row
// here, or its names stay empty.
SKeyNames MakeNames()
{
    SKeyNames n;
    Set(n, 0, "None", "KEY_None", "");
    for (u32 i = 0; i < 26; ++i)
    {
        const std::string letter(1, char('A' + i));
        // Windows gives letters and digits their ASCII values as virtual keys: C is code 3 with
        // virtual key 67.
        Set(n, 1 + i, letter, "KEY_" + letter, letter, 'A' + i);
    }
    for (u32 i = 0; i < 10; ++i)
    {
        const std::string digit(1, char('0' + i));
        Set(n, 27 + i, digit, "KEY_N" + digit, digit, '0' + i);
        // Numpad digits have virtual keys of their own, 96 to 105, so they stay distinct from the
        // digit row.
        Set(n, 37 + i, "Numpad " + digit, "KEY_Numpad" + digit, "N" + digit, 96 + i);
    }
    for (u32 i = 0; i < 12; ++i)
    {
        const std::string f = std::string(1, 'F').append(std::to_string(i + 1));
        // F1 is code 47 with virtual key 112, F12 is code 58 with 123.
        Set(n, 47 + i, f, "KEY_" + f, f, 112 + i);
    }
    struct SFixed
    {
        u32 m_uCode;
        const char* m_pDisplay;
        const char* m_pIdentifier;
        const char* m_pShort;
        u32 m_uVirtualKey;
    };
    // Keys that follow no arithmetic rule. A virtual key of 0 marks inputs without one, such as
    // double clicks and the wheel. The display name of code 84 is two UTF-8 bytes, which matters
    // to length comparisons and to wide text.
    static const SFixed kFixed[] = {
        {59, "Up", "KEY_Up", "Up", 38},
        {60, "Down", "KEY_Down", "Do", 40},
        {61, "Left", "KEY_Left", "Le", 37},
        {62, "Right", "KEY_Right", "Ri", 39},
        {63, "+", "KEY_+", "+", 107},
        {64, "-", "KEY_-", "-", 109},
        {65, "*", "KEY_*", "*", 106},
        {66, "/", "KEY_/", "/", 111},
        {67, "Insert", "KEY_Insert", "Ins", 45},
        {68, "Delete", "KEY_Delete", "Del", 46},
        {69, "Page up", "KEY_PageUp", "PUp", 33},
        {70, "Page down", "KEY_PageDown", "PDo", 34},
        {71, "Begin", "KEY_Begin", "Beg", 36},
        {72, "End", "KEY_End", "End", 35},
        {73, "Escape", "KEY_Esc", "Esc", 27},
        {74, "Return", "KEY_Return", "Ret", 13},
        {75, "Shift", "KEY_Shift", "Sht", 16},
        {76, "Ctrl", "KEY_Ctrl", "Ctr", 17},
        {77, "Alt", "KEY_Alt", "Alt", 18},
        {78, "Space", "KEY_Space", "Spc", 32},
        {79, "Tab", "KEY_Tab", "Tab", 9},
        {80, "Caps lock", "KEY_CapsLock", "Caps", 20},
        {81, "Backspace", "KEY_Backspace", "Bac", 8},
        {82, "PrintScreen", "KEY_PrintScreen", "PrtSc", 44},
        {83, "Pause", "KEY_Pause", "Pause", 19},
        {84, "\xC2\xB2", "KEY_QuoteDbl", "DbQu", 222},
        {85, "Mouse left button", "KEY_MouseButtonLeft", "MsLt", 1},
        {86, "Mouse right button", "KEY_MouseButtonRight", "MsRt", 2},
        {87, "Mouse left button double", "KEY_MouseButtonDoubleLeft", "MsDbLt", 0},
        {88, "Mouse right button double", "KEY_MouseButtonDoubleRight", "MsDbRt", 0},
        {89, "Mouse middle button", "KEY_MouseButtonMiddle", "MsMd", 4},
        {90, "Mouse back button", "KEY_MouseButtonBack", "MsBk", 5},
        {91, "Mouse forward button", "KEY_MouseButtonForward", "MsFd", 6},
        {92, "Mouse wheel up", "KEY_MouseWheelUp", "MsWhUp", 0},
        {93, "Mouse wheel down", "KEY_MouseWheelDown", "MsWhDn", 0},
        {262, "Phone button back", "KEY_PhoneBack", "Back", 0},
        {263, "---", "", "---", 0},
    };
    for (const SFixed& f : kFixed)
        Set(n, f.m_uCode, f.m_pDisplay, f.m_pIdentifier, f.m_pShort, f.m_uVirtualKey);
    SetPadGroup(n, qSInputKeyCode::FirstPad, "First pad", "FirstPad", "Fp");
    SetPadGroup(n, qSInputKeyCode::ToolPad, "Tool Pad", "ToolPad", "Tp");
    SetPadGroup(n, qSInputKeyCode::UnionPad, "Union Pad", "UnionPad", "Up");
    // The last indexed code is 166 + 3 * 24 + 23 = 261, directly below PhoneBack; a fifth slot
    // would overwrite codes 262 and 263.
    for (u32 slot = 0; slot < 4; ++slot)
    {
        const std::string index = std::to_string(slot);
        SetPadGroup(n, qSInputKeyCode::GetPadKey(slot, 0), "Indexed pad " + index, "IndexedPad" + index,
                    "Ip" + index);
    }
    return n;
}

// Being a local static, the tables are built on the first call, so even a look-up during static
// initialisation finds them filled.
const SKeyNames& Names()
{
    static const SKeyNames names = MakeNames();
    return names;
}
} // namespace

const char* qSInputKeyCode::GetDisplayName(u32 code)
{
    return code < Count ? Names().m_aDisplay[code].c_str() : "";
}

const char* qSInputKeyCode::GetIdentifier(u32 code)
{
    return code < Count ? Names().m_aIdentifier[code].c_str() : "";
}

const char* qSInputKeyCode::GetShortName(u32 code)
{
    return code < Count ? Names().m_aShort[code].c_str() : "";
}

// Result 0 is ambiguous: it stands for no match and also for the name "None". An empty name
// matches nothing, as every code has a display name.
u32 qSInputKeyCode::FromDisplayName(const qCTStringRef<>& name)
{
    for (u32 code = 0; code < Count; ++code)
    {
        const std::string& display = Names().m_aDisplay[code];
        // Equal lengths are required before the characters are compared, which also keeps both
        // indices in range below.
        if (display.size() != name.GetLength())
            continue;
        bool same = true;
        for (u32 i = 0; i < name.GetLength() && same; ++i)
            same = ToLowerAscii(display[i]) == ToLowerAscii(name[i]);
        if (same)
            return code;
    }
    return 0;
}

u32 qSInputKeyCode::GetVirtualKey(u32 code)
{
    return code < Count ? Names().m_aVirtualKey[code] : 0;
}

void qSInputKeyState::Update(bool down, bool blocked, f32 elapsed, f32 total)
{
    const bool wasDown = IsDown();
    // Drops the one-step flags and the old block, and keeps kDown, kExists and the owners' bits.
    m_uFlags = u8((m_uFlags & ~(kBlocked | kJustPressed | kJustReleased)) | (blocked ? kBlocked : 0));
    // Uses the level before this step, so the step that releases a key still adds its time.
    // Pressed, then held for one step of 0.02 and released in another of 0.02, a key ends with
    // 0.04, which stays readable until the next press.
    if (wasDown)
        m_fHeldTime += elapsed;
    if (down == wasDown)
        return;
    if (down)
    {
        m_fPressTime = total;
        m_fHeldTime = 0.0f;
        m_uFlags |= kDown | kJustPressed;
    }
    else
    {
        m_uFlags = u8((m_uFlags & ~kDown) | kJustReleased);
    }
}

// A press during a blocked step never becomes a stroke: the next Update clears kJustPressed, even
// if the block has ended by then.
bool qSInputKeyState::Test(qSInputKeyEventKind::EType kind) const
{
    switch (kind)
    {
    case qSInputKeyEventKind::JustStroke: return IsJustPressed() && !IsBlocked();
    case qSInputKeyEventKind::JustReleased: return IsJustReleased() && !IsBlocked();
    case qSInputKeyEventKind::Pressed: return IsDown();
    }
    return false;
}

const char* qSInputKeyEventKind::GetName(EType kind)
{
    switch (kind)
    {
    case JustStroke: return "Just stroke";
    case JustReleased: return "Just released";
    case Pressed: return "Pressed";
    }
    return "";
}

namespace
{
// Appends to out without clearing it, in the fixed order ctrl, alt, shift, key. The separator is
// written before each name but the first one, so absent codes leave no stray "+". Ctrl with code
// 63 gives "Ctrl++", as that key's own name is "+".
template <class T>
void AppendCombo(qCTString<T>& out, u32 ctrl, u32 alt, u32 shift, u32 key)
{
    const u32 codes[4] = {ctrl, alt, shift, key};
    bool first = true;
    for (u32 i = 0; i < 4; ++i)
    {
        const u32 code = codes[i];
        if (code == 0 || code >= qSInputKeyCode::NoKey)
            continue;
        bool repeated = false;
        // A modifier bound as the main key is named once: ctrl 76 with key 76 gives "Ctrl".
        for (u32 j = 0; j < i; ++j)
            repeated = repeated || codes[j] == code;
        if (repeated)
            continue;
        if (!first)
            out.AppendChar(T('+'));
        first = false;
        for (const char* c = qSInputKeyCode::GetDisplayName(code); *c; ++c)
        {
            // Wide text takes the superscript two as one character.
            if constexpr (sizeof(T) == 2)
            {
                // Decodes a two-byte UTF-8 sequence: C2 B2 gives (2 << 6) | 0x32 = 0xB2. Reading
                // c[1] stays within the string, since at worst it is the terminator, which fails
                // the test.
                if ((u8(c[0]) & 0xE0) == 0xC0 && (u8(c[1]) & 0xC0) == 0x80)
                {
                    out.AppendChar(T(((u8(c[0]) & 0x1F) << 6) | (u8(c[1]) & 0x3F)));
                    ++c;
                    continue;
                }
            }
            // The cast to u8 keeps bytes above 127 from being sign-extended when T is wider.
            out.AppendChar(T(u8(*c)));
        }
    }
}
} // namespace

void qSInputKeyCode::AppendComboText(qCTString<qChar>& out, u32 ctrl, u32 alt, u32 shift, u32 key)
{
    AppendCombo(out, ctrl, alt, shift, key);
}

void qSInputKeyCode::AppendComboText(qCTString<qCharW>& out, u32 ctrl, u32 alt, u32 shift, u32 key)
{
    AppendCombo(out, ctrl, alt, shift, key);
}
