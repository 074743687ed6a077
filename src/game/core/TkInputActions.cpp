/*
 * Holds the constant table of input actions and answers lookups by index, with a fixed fallback
 * for an index out of range. Small constexpr helpers turn letters, digits and pad buttons into key
 * codes, so the table is built at compile time. Pad codes are written for pad slot 0 or the union
 * pad; moving them to a player's real slot is left to the code that binds the actions. The
 * movement keys stand apart from the table because they depend on the keyboard layout.
 */
#include "game/core/TkInputActions.h"

namespace
{
using K = qSInputKeyCode;
using D = qSTkInputActionDef;

constexpr u16 kNone = K::NoKey;
// Counts on the letter codes following one another from K::A, and on an upper-case argument:
// Letter('E') is K::A + 4.
constexpr u16 Letter(char c) { return u16(K::A + (c - 'A')); }
constexpr u16 Pad(u32 button) { return u16(K::IndexedPad + button); }
constexpr u16 kSpace = K::Space, kCtrl = K::Ctrl, kShift = K::Shift, kAlt = K::Alt, kTab = K::Tab;
constexpr u16 kReturn = K::Return, kEsc = K::Escape, kMouseL = K::MouseLeft, kMouseR = K::MouseRight;
constexpr u16 kPlus = 63, kMinus = 64, kSlash = 66, kDelete = 68, kPageUp = 69, kPageDown = 70;
constexpr u16 Digit(u32 n) { return u16(K::N0 + n); }
constexpr u16 Numpad(u32 n) { return u16(K::Numpad0 + n); }

// Common UI text key positions of the menu labels.
enum : i16
{
    // The labels counted from kInputJump run without a gap up to kInputJump + 24, which is 165,
    // just before kValidate. Actions with kNoText take no number, so the offset is not the
    // action's index.
    kNoText = -1,
    kInputJump = 141,
    kValidate = 166,
    kCancel = 167,
    kReset = 168,
    kNavigateStart = 169,
    kSkipCinematic = 170,
    kSkip = 171,
};

// A row's position is its action index: the values of EAction, such as Respawn = 34, and the
// profile's stored bindings count on it, so inserting or moving a row shifts them. Too many rows
// fail to compile, but too few leave zeroed rows with a null name. The secondary column can hold a
// pad button too: Navigate Up takes button 12 there and button 16 as its main pad button.
constexpr D kActions[qSTkInputActions::kCount] = {
    {"Player Jump", kSpace, kNone, Pad(0), D::Player1, 4, false, kInputJump},
    {"Player Fly", kSpace, kNone, Pad(0), D::Player1, 4, false, kInputJump + 1},
    {"Player Sprint", kCtrl, kNone, Pad(2), D::Player1, 4, false, kInputJump + 2},
    {"Player Fire", kMouseL, kNone, Pad(7), D::Player1, 4, false, kInputJump + 3},
    {"Player Push", kMouseL, kNone, Pad(7), D::Player1, 4, false, kInputJump + 4},
    {"Player Attract", kMouseR, kNone, Pad(6), D::Player1, 4, false, kInputJump + 5},
    {"Player Interact", Letter('E'), kNone, Pad(0), D::Player1, 4, false, kInputJump + 6},
    {"Player Splash Jump", Letter('E'), kNone, Pad(1), D::Player1, 4, false, kInputJump + 7},
    {"Player Reset Camera", kNone, kNone, Pad(11), D::Player1, 4, false, kNoText},
    {"Player Lock Direction", kAlt, kNone, Pad(4), D::Player1, 4, false, kInputJump + 8},
    {"Player Toggle Walk", kShift, kNone, kNone, D::Player1, 4, false, kInputJump + 9},
    {"Hud Quest Toggle", kTab, kNone, Pad(14), D::Player1, 4, false, kInputJump + 10},
    {"Player 2 Join", kReturn, kNone, K::UnionPad, D::AnyDevice, 4, false, kNoText},
    {"Player 2 Quit", kReturn, kNone, Pad(8), D::Player2, 4, false, kNoText},
    {"Player 2 Fire", kShift, kMouseL, Pad(7), D::Player2, 4, false, kInputJump + 11},
    {"Player 2 Teleport", Letter('T'), kCtrl, Pad(3), D::Player2, 4, false, kInputJump + 12},
    {"Player 2 Jump", kSpace, kNone, Pad(0), D::Player2, 4, false, kInputJump + 13},
    {"Player 2 Shock Wave", Letter('E'), kMouseR, Pad(6), D::Player2, 4, false, kInputJump + 14},
    {"Player 2 Emoticon One", Numpad(1), Digit(1), Pad(14), D::Player2, 4, false, kInputJump + 15},
    {"Player 2 Emoticon Two", Numpad(2), Digit(2), Pad(12), D::Player2, 4, false, kInputJump + 16},
    {"Player 2 Emoticon Three", Numpad(3), Digit(3), Pad(15), D::Player2, 4, false, kInputJump + 17},
    {"Player 2 Emoticon Four", Numpad(4), Digit(4), Pad(13), D::Player2, 4, false, kInputJump + 18},
    {"Navigate Up", K::Up, Pad(12), Pad(16), D::Player1, 2, true, kInputJump + 19},
    {"Navigate Down", K::Down, Pad(13), Pad(17), D::Player1, 2, true, kInputJump + 20},
    {"Navigate Left", K::Left, Pad(14), Pad(18), D::Player1, 2, true, kInputJump + 21},
    {"Navigate Right", K::Right, Pad(15), Pad(19), D::Player1, 2, true, kInputJump + 22},
    {"Navigate Categ Right", kPageDown, kNone, Pad(5), D::Player1, 2, true, kInputJump + 23},
    {"Navigate Categ Left", kPageUp, kNone, Pad(4), D::Player1, 2, true, kInputJump + 24},
    {"Navigate Validate", kReturn, kNone, Pad(0), D::Player1, 2, false, kValidate},
    {"Navigate Cancel", kEsc, kNone, Pad(1), D::Player1, 2, false, kCancel},
    {"Option Reset", kDelete, kNone, Pad(3), D::Player1, 2, false, kReset},
    {"Navigate Start", kEsc, kNone, Pad(9), D::Player1, 2, false, kNavigateStart},
    {"Navigate Trigger Left", kNone, kNone, Pad(6), D::Player1, 2, false, kNoText},
    {"Navigate Trigger Right", kNone, kNone, Pad(7), D::Player1, 2, false, kNoText},
    {"Respawn", kSpace, kNone, Pad(0), D::Player1, 2, false, kValidate},
    {"Unlock Feature", Letter('U'), kNone, Pad(14), D::AnyDevice, 8, false, kNoText},
    {"Full Health", kPlus, kNone, Pad(12), D::AnyDevice, 8, false, kNoText},
    {"Lose Health", kMinus, kNone, Pad(13), D::AnyDevice, 8, false, kNoText},
    {"Invicibility", Letter('I'), kNone, Pad(3), D::AnyDevice, 8, false, kNoText},
    {"Show Or Hide Hud", Letter('S'), kNone, Pad(5), D::AnyDevice, 8, false, kNoText},
    {"KillEnemies", Letter('K'), kNone, Pad(2), D::AnyDevice, 8, false, kNoText},
    {"Fly", Letter('F'), kNone, Pad(4), D::AnyDevice, 8, false, kNoText},
    {"Save Position", kSlash, kNone, Pad(11), D::AnyDevice, 8, false, kNoText},
    {"Teleport To Saved Position", Letter('T'), kNone, Pad(10), D::AnyDevice, 8, false, kNoText},
    {"Toggle Mega Heal", Letter('M'), kNone, kNone, D::AnyDevice, 8, false, kNoText},
    {"Reset Achievement", Letter('P'), kNone, kNone, D::AnyDevice, 8, false, kNoText},
    {"Cutscene Global Skip", kSpace, kNone, Pad(1), D::Player1, 32, false, kSkipCinematic},
    {"Cutscene Dialog Skip", Letter('E'), kNone, Pad(0), D::Player1, 32, false, kSkip},
    {"Right Stick", kNone, kNone, Pad(23), D::Player1, 32, false, kNoText},
};

const char* const kMovementNames[4] = {"Left Stick Up", "Left Stick Left", "Left Stick Down", "Left Stick Right"};
} // namespace

const qSTkInputActionDef& qSTkInputActions::Get(u32 index)
{
    // An index out of range quietly yields the Player Jump row, so a caller that must tell the
    // difference compares with kCount first, as the inline getters of the struct do.
    return kActions[index < kCount ? index : 0];
}

u32 qSTkInputActions::GetGroup(u32 index)
{
    // No row uses bit 1, so the fallback cannot be mistaken for the group of a real action.
    return index < kCount ? kActions[index].m_uGroup : 1u;
}

const char* qSTkInputActions::GetMovementName(u32 index)
{
    return index < 4 ? kMovementNames[index] : "";
}

u32 qSTkInputActions::GetMovementKey(u32 index, bool french)
{
    // On a French AZERTY keyboard Z and Q sit where W and A sit on QWERTY, while S and D keep
    // their places, so the hand position is the same on both layouts.
    switch (index)
    {
    case 0: return french ? Letter('Z') : Letter('W');
    case 1: return Letter('S');
    case 2: return french ? Letter('Q') : Letter('A');
    case 3: return Letter('D');
    default: return kNoKey;
    }
}

u32 qSTkInputActions::GetMovementPadButton(u32 index)
{
    // The code belongs to pad slot 0: index 2 gives K::IndexedPad + 18.
    return index < 4 ? K::IndexedPad + 16 + index : kNoKey;
}
