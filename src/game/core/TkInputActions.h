// The game's 49 input actions: name, default keyboard key, secondary key, default pad button (a key
// code of pad slot 0, or of the union pad), whose device drives it, group bit, auto-repeat and the
// common UI text key of its menu label (-1 for none). Key codes are the input module's.
#pragma once

#include "game_framework/InputKeys.h"
#include "platform/Types.h"

struct qSTkInputActionDef
{
    enum EOwner : u8
    {
        Player1,
        Player2,
        AnyDevice
    };

    const char* m_pName;
    u16 m_uKey;
    u16 m_uSecondary;
    u16 m_uPad;
    EOwner m_eOwner;
    u8 m_uGroup;
    bool m_bRepeat;
    i16 m_iMenuText;
};

struct qSTkInputActions
{
    static constexpr u32 kCount = 49;
    static constexpr u32 kNoKey = qSInputKeyCode::NoKey;
    // Groups: bits of the input module's enabled-category mask.
    static constexpr u32 kGroupMenu = 2;
    static constexpr u32 kGroupPlay = 4;
    static constexpr u32 kGroupCheats = 8;
    static constexpr u32 kGroupCutscene = 32;
    static constexpr f32 kRepeatTime = 0.2f;

    enum EAction : u32
    {
        PlayerJump = 0,
        Player2Join = 12,
        Player2Quit = 13,
        Player2Fire = 14,
        Player2Emoticon4 = 21,
        NavigateUp = 22,
        NavigateDown = 23,
        NavigateLeft = 24,
        NavigateRight = 25,
        NavigateCategRight = 26,
        NavigateCategLeft = 27,
        NavigateValidate = 28,
        Respawn = 34,
        UnlockFeature = 35,
        ResetAchievement = 45,
        RightStick = 48,
    };

    // The definition of index; index 0's for an index out of range.
    static const qSTkInputActionDef& Get(u32 index);
    // Bit 1 for an index outside the table.
    static u32 GetGroup(u32 index);
    static u32 GetDefaultKey(u32 index) { return index < kCount ? Get(index).m_uKey : kNoKey; }
    static u32 GetDefaultSecondaryKey(u32 index) { return index < kCount ? Get(index).m_uSecondary : kNoKey; }
    // The common UI text key of the action's menu label; -1 for none or an index outside the table.
    static i32 GetActionTextKey(u32 index) { return index < kCount ? Get(index).m_iMenuText : -1; }

    // The movement-stick prompt entries: "Left Stick Up", "Left Stick Left", "Left Stick Down",
    // "Left Stick Right"; their keys (French layout: Z, S, Q, D, else W, S, A, D) and pad buttons
    // 16 to 19 (left stick up, down, left, right).
    static const char* GetMovementName(u32 index);
    static u32 GetMovementKey(u32 index, bool french);
    static u32 GetMovementPadButton(u32 index);
};
