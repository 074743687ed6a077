// Inline input icon codes: the reserved characters that game texts carry for a pad button or key
// of a key action, a stick direction (icon numbers 0 to 17) or a colour switch (18 to 22), with
// the input name each icon shows. 23 stands for an ordinary character.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSTkInputIcons
{
    static constexpr u32 kCount = 23;
    static constexpr u32 kNone = 23;
    static constexpr u32 kLastInputIcon = 17;
    static constexpr u32 kFirstColourSwitch = 18;
    static constexpr u32 kLeftStickUp = 13;
    static constexpr u32 kLeftStickRight = 16;
    static constexpr u32 kRightStick = 17;
};

// The first icon number whose character is c (8 for the character 0), else 23.
u32 IconNumberOfCharacter(u16 c);
// 0 for 8, 9 and numbers outside 0 to 22.
u16 CharacterOfIconNumber(u32 number);
// Empty for 8, 9, the colour switches and numbers outside the table.
qCTString<> InputNameOfIconNumber(u32 number);
