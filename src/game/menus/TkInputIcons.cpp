/*
 * Maps icon numbers, reserved characters and input names to one another through one fixed table,
 * in which an entry's position is its icon number.
 */
#include "game/menus/TkInputIcons.h"

namespace
{
struct SIcon
{
    u16 m_uChar;
    const char* m_pInput;
};

// The order must match the constants in the header: {163, "Left Stick Up"} sits at 13, which is
// kLeftStickUp. Character 176 gives number 3, and 3 gives "Player Fire".
const SIcon kIcons[qSTkInputIcons::kCount] = {
    {188, "Player Jump"},       {189, "Player Fly"},           {190, "Player Sprint"},
    {176, "Player Fire"},       {177, "Player Push"},          {178, "Player Attract"},
    {179, "Player Interact"},   {181, "Player Splash Jump"},   {0, ""},
    {0, ""},                    {186, "Player Reset Camera"},  {162, "Player Lock Direction"},
    {164, "Hud Quest Toggle"},  {163, "Left Stick Up"},        {175, "Left Stick Left"},
    {240, "Left Stick Down"},   {165, "Left Stick Right"},     {8363, "Right Stick"},
    {9632, ""},                 {9830, ""},                    {9824, ""},
    {9829, ""},                 {9827, ""},
};
} // namespace

u32 IconNumberOfCharacter(u16 c)
{
    for (u32 i = 0; i < qSTkInputIcons::kCount; ++i)
        if (kIcons[i].m_uChar == c)
            return i;
    // kNone equals kCount, so the lookups below answer a miss with 0 and an empty name.
    return qSTkInputIcons::kNone;
}

u16 CharacterOfIconNumber(u32 number)
{
    return number < qSTkInputIcons::kCount ? kIcons[number].m_uChar : 0;
}

qCTString<> InputNameOfIconNumber(u32 number)
{
    return qCTString<>(number < qSTkInputIcons::kCount ? kIcons[number].m_pInput : "");
}
