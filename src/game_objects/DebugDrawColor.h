// The colour a caller's drawing context asks debug drawing for, packed as 0xAARRGGBB.
#pragma once

#include "game_objects/GameObject.h"
#include "kernel/color/Color.h"

inline qCColor GetDebugDrawColor(const qSGoDebugDrawParams& params)
{
    const u32 argb = params.m_uColor;
    return qCColor(f32((argb >> 16) & 0xFFu) / 255.0f, f32((argb >> 8) & 0xFFu) / 255.0f, f32(argb & 0xFFu) / 255.0f,
                   f32(argb >> 24) / 255.0f);
}
