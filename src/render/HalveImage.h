// Exact halving of RGBA8 images: the fast path of the bilinear resize when the destination is
// (width / 2) x (height / 2).
#pragma once

#include "platform/Types.h"

class qCImage;

// Fills the (width / 2) x (height / 2) pixels at destination from the width x height pixels at
// source (32-bit pixels, rows back to back): each the mean of its 2 x 2 block; an odd last source
// column or row is blended into the last destination column or row so every source pixel weighs
// alike. Allocates nothing; a width or height below 2 writes nothing.
void HalveImage(const u32* source, u32 width, u32 height, u32* destination);
// The same on images; the destination must already be (width / 2) x (height / 2), else it is left
// untouched.
void HalveImage(const qCImage& source, qCImage& destination);
