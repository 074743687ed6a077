// Easing functions (the engine's own formulas, several unlike the commonly published ones) and the
// float and 2D ease curves built on them.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

template <class T>
class qCTStringRef;

struct qSEase
{
    enum EType : u32
    {
        InSine = 0,
        OutSine,
        InOutSine,
        InQuad,
        OutQuad,
        InOutQuad,
        InCubic,
        OutCubic,
        InOutCubic,
        InQuart,
        OutQuart,
        InOutQuart,
        InQuint,
        OutQuint,
        InOutQuint,
        InExpo,
        OutExpo,
        InOutExpo,
        InCirc,
        OutCirc,
        InOutCirc,
        InBack,
        OutBack,
        InOutBack,
        InElastic,
        OutElastic,
        InOutElastic,
        InBounce,
        OutBounce,
        InOutBounce,
        Linear,
        Count
    };

    // Item ids of the reflected enumeration: this base plus the value.
    static constexpr u32 kValueIdBase = 0x0FB32310;

    // The eased progress of t (not clamped; back and elastic kinds overshoot [0, 1]).
    static f32 Evaluate(EType kind, f32 t);
    // The kind's name as a literal reference; the empty reference for a value outside the
    // enumeration.
    static qCTStringRef<qChar> GetName(u32 kind);
    static const char* GetNameText(u32 kind);
};

f32 Ease(qSEase::EType kind, f32 t);
// Ease with its result clamped to [0, 1].
f32 EaseClamped(qSEase::EType kind, f32 t);

// start + (end - start) * Ease(kind, t).
class qCFloatEaseCurve
{
public:
    static constexpr u32 kTypeId = 0x138C402E;

    qCFloatEaseCurve() = default;
    qCFloatEaseCurve(qSEase::EType kind, f32 start, f32 end) : m_eKind(kind), m_fStart(start), m_fEnd(end) {}

    f32 Evaluate(f32 t) const;

    qSEase::EType m_eKind = qSEase::Linear;
    f32 m_fStart = 0.0f;
    f32 m_fEnd = 0.0f;
};

// One float ease curve per axis, x first.
class qCVec2EaseCurve
{
public:
    static constexpr u32 kTypeId = 0x138C402F;

    qCFloatEaseCurve m_oX;
    qCFloatEaseCurve m_oY;

    qCVec2 Evaluate(f32 t) const { return {m_oX.Evaluate(t), m_oY.Evaluate(t)}; }
};

static_assert(sizeof(qCFloatEaseCurve) == 12);
static_assert(sizeof(qCVec2EaseCurve) == 24);

// x mapped from [x0, x1] onto [y0, y1] along half a cosine (flat at both ends); the curve repeats
// outside the input range and the result is held between y0 and y1. An empty range gives y0.
f32 SineInOutRemap(f32 x, f32 x0, f32 x1, f32 y0, f32 y1);
// x mapped from [a, b] onto itself along a sine quarter (fast start, flat end), held in [a, b].
f32 SineOutRemap(f32 x, f32 a, f32 b);

// Where a lies from b to c, (a - b) / (c - b), held in [0, 1]; anything not positive (0/0 too)
// gives 0.
f32 NormalisedPosition(f32 a, f32 b, f32 c);
// The process-wide generator's draw modulo n; 0 for n <= 0, which has no value below it.
i32 RandBelow(i32 n);
// The process-wide generator's lowest bit.
bool RandBit();
