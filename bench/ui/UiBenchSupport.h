// A drawer that counts what a window tree draws instead of drawing it.
#pragma once

#include "ui/toolkit/UIDrawer.h"

struct CountingDrawer : qCUiDrawer
{
    u64 rects = 0;
    void UiFillRect(const qSUIRect&, const qCColor&) override { ++rects; }
    void UiOutlineRect(const qSUIRect&, f32, const qCColor&) override { ++rects; }
    void ApplyClip() override {}
    void ApplyTransform() override {}
};
