// Where the cells of the tool UI's skin texture "Ui\UI.png" lie (texels) and their colours: the data
// tool draws the texture from this table and the controls pick their cells from it.
#pragma once

#include "platform/Types.h"

namespace qUiSkin
{
constexpr u32 kWidth = 128;
constexpr u32 kHeight = 512;

// The check box: unchecked (0, 301) to (25, 326), checked (25, 301) to (50, 326).
constexpr u32 kCheckY = 301;
constexpr u32 kUncheckedX = 0;
constexpr u32 kCheckedX = 25;
constexpr u32 kCheckSize = 25;

// A 16 x 16 frame for nine-slice backgrounds (inner rectangle (3, 3) to (12, 12)).
constexpr u32 kFrameX = 0;
constexpr u32 kFrameY = 0;
constexpr u32 kFrameSize = 16;

// Picture button faces, 32 x 32 each.
constexpr u32 kButtonY = 0;
constexpr u32 kButtonX = 64;
constexpr u32 kButtonHighlightX = 96;
constexpr u32 kButtonSize = 32;

constexpr u8 kBlank[3] = {0, 0, 0};
constexpr u8 kTick[3] = {90, 220, 90};
constexpr u8 kButtonFill[3] = {70, 90, 120};
constexpr u8 kButtonHighlightFill[3] = {240, 170, 40};

struct SCell
{
    u32 m_uX;
    u32 m_uY;
    u32 m_uSize;
    u32 m_uBorder;
    u8 m_aFill[3];
    u8 m_aBorder[3];
};

constexpr SCell kCells[] = {
    {kFrameX, kFrameY, kFrameSize, 3, {40, 44, 52}, {150, 155, 165}},
    {kButtonX, kButtonY, kButtonSize, 3, {kButtonFill[0], kButtonFill[1], kButtonFill[2]}, {120, 140, 170}},
    {kButtonHighlightX, kButtonY, kButtonSize, 3,
     {kButtonHighlightFill[0], kButtonHighlightFill[1], kButtonHighlightFill[2]}, {255, 220, 120}},
    {kUncheckedX, kCheckY, kCheckSize, 2, {40, 40, 40}, {200, 200, 200}},
    {kCheckedX, kCheckY, kCheckSize, 2, {40, 40, 40}, {200, 200, 200}},
};

// The part {u, v, width, height} of the texture (fractions) a cell covers.
constexpr void CellPart(u32 x, u32 y, u32 size, f32 (&out)[4])
{
    out[0] = f32(x) / f32(kWidth);
    out[1] = f32(y) / f32(kHeight);
    out[2] = f32(size) / f32(kWidth);
    out[3] = f32(size) / f32(kHeight);
}
} // namespace qUiSkin
