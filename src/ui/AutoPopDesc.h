// The record of the auto-pop description state: which window description pops up over the game,
// and for how long it fades in, holds and fades out.
#pragma once

#include "platform/Types.h"
#include "resources/ResourceRef.h"

#include <limits>

struct qSAutoPopDescData
{
    enum : u32
    {
        Kind_Picture = 0,
        Kind_Pair = 1,
        Kind_Description = 2,
    };
    // Stands for "the default of that duration" in SetPicture.
    static constexpr f32 kDefaultDuration = std::numeric_limits<f32>::lowest();
    static constexpr f32 kDefaultDisplayTime = 2.0f;
    static constexpr f32 kDefaultFadeTime = 1.0f;

    void SetDescription(const qCResourceRef& reference) { m_oDescription = reference; }
    void SetDisplayTime(f32 seconds) { m_fDisplayTime = seconds; }
    void SetFadeInTime(f32 seconds) { m_fFadeInTime = seconds; }
    void SetFadeOutTime(f32 seconds) { m_fFadeOutTime = seconds; }
    // Kind 0: the first reference and the three durations (kDefaultDuration keeps each default).
    void SetPicture(const qCResourceRef& reference, f32 display, f32 fadeIn, f32 fadeOut)
    {
        m_uKind = Kind_Picture;
        m_oDescription = reference;
        m_fDisplayTime = display == kDefaultDuration ? kDefaultDisplayTime : display;
        m_fFadeInTime = fadeIn == kDefaultDuration ? kDefaultFadeTime : fadeIn;
        m_fFadeOutTime = fadeOut == kDefaultDuration ? kDefaultFadeTime : fadeOut;
    }
    // Kind 1: the second and third references.
    void SetPair(const qCResourceRef& second, const qCResourceRef& third)
    {
        m_uKind = Kind_Pair;
        m_oSecondRef = second;
        m_oThirdRef = third;
    }

    u32 m_uKind = Kind_Description;
    qCResourceRef m_oDescription;
    f32 m_fDisplayTime = kDefaultDisplayTime;
    f32 m_fFadeInTime = kDefaultFadeTime;
    f32 m_fFadeOutTime = kDefaultFadeTime;
    qCResourceRef m_oSecondRef;
    qCResourceRef m_oThirdRef;
};
