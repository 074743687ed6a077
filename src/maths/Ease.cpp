/*
 * Turns a progress value t into an eased one, and adds range remaps and small random helpers. One
 * switch picks the formula; the longer in-out kinds are file-local helpers that choose a piece by
 * t, and the curve class and both Ease wrappers go through that switch. t is taken as given, so
 * results can leave [0, 1] unless the clamped form is used. The remaps further down have their own
 * cosine and do not use the kinds.
 */
#include "maths/Ease.h"

#include "kernel/text/String.h"
#include "maths/Random.h"
#include "maths/Scalar.h"

#include <cmath>
#include <cstring>

namespace
{
f32 Pow2(f32 x)
{
    return std::exp2(x);
}

f32 EaseInOutQuad(f32 t)
{
    return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
}

f32 EaseInOutCubic(f32 t)
{
    if (t < 0.5f)
        return 4.0f * t * t * t;
    // v falls from 1 at t = 0.5 to 0 at t = 1, so this piece starts at 1 - 0.5 = 0.5, where the
    // first one ends (4 * 0.125).
    const f32 v = 2.0f - 2.0f * t;
    return 1.0f - v * v * v * 0.5f;
}

f32 EaseInOutQuart(f32 t)
{
    if (t < 0.5f)
        return 8.0f * t * t * t * t;
    const f32 u = t - 1.0f;
    return 1.0f - 8.0f * u * u * u * u;
}

f32 EaseInOutQuint(f32 t)
{
    if (t < 0.5f)
        return 16.0f * t * t * t * t * t;
    const f32 u = t - 1.0f;
    return 16.0f * u * u * u * u * u + 1.0f;
}

f32 EaseInOutExpo(f32 t)
{
    // 510 is twice 2^8 - 1, which makes this piece reach 0.5 at t = 0.5; the two constants have to
    // change together.
    if (t < 0.5f)
        return (Pow2(16.0f * t) - 1.0f) / 510.0f;
    return 1.0f - Pow2(-16.0f * (t - 0.5f)) * 0.5f;
}

f32 EaseInOutCirc(f32 t)
{
    if (t < 0.5f)
        return (1.0f - std::sqrt(1.0f - 2.0f * t)) * 0.5f;
    return (std::sqrt(2.0f * t - 1.0f) + 1.0f) * 0.5f;
}

f32 EaseInOutBack(f32 t)
{
    // Negative until t = 2.5 / 7, about 0.357, which is the pull back before the move.
    if (t < 0.5f)
        return 2.0f * t * t * (7.0f * t - 2.5f);
    const f32 u = t - 1.0f;
    return 2.0f * u * u * (7.0f * u + 2.5f) + 1.0f;
}

f32 EaseInOutElastic(f32 t)
{
    // The pieces meet closely but not exactly: at t = 0.45 this one gives about 0.051 and the
    // middle one about 0.059.
    if (t < 0.45f)
        return std::sin(9.0f * kPi * t) * (8.0f * (t * t * t * t));
    if (t < 0.55f)
        return 0.75f * std::sin(4.0f * kPi * t) + 0.5f;
    const f32 u = t - 1.0f;
    return 1.0f - std::sin(9.0f * kPi * t) * (8.0f * (u * u * u * u));
}

f32 EaseInOutBounce(f32 t)
{
    // At t = 0.5 the sine is 1 in size and 8 * 2^-4 = 0.5, so both halves meet there.
    if (t < 0.5f)
        return std::fabs(std::sin(7.0f * kPi * t)) * 8.0f * Pow2(8.0f * (t - 1.0f));
    return 1.0f - std::fabs(std::sin(7.0f * kPi * t)) * 8.0f * Pow2(-8.0f * t);
}

// Indexed by the enumeration value, so the order must match EType. A new kind without a name here
// would leave a null entry, which GetName would hand to strlen.
const char* const kEaseNames[qSEase::Count] = {
    "InSine",     "OutSine",     "InOutSine",    "InQuad",   "OutQuad",   "InOutQuad",
    "InCubic",    "OutCubic",    "InOutCubic",   "InQuart",  "OutQuart",  "InOutQuart",
    "InQuint",    "OutQuint",    "InOutQuint",   "InExpo",   "OutExpo",   "InOutExpo",
    "InCirc",     "OutCirc",     "InOutCirc",    "InBack",   "OutBack",   "InOutBack",
    "InElastic",  "OutElastic",  "InOutElastic", "InBounce", "OutBounce", "InOutBounce",
    "Linear"};
} // namespace

f32 qSEase::Evaluate(EType kind, f32 t)
{
    // u is 0 at t = 1, which makes the polynomial out kinds end at exactly 1.
    const f32 u = t - 1.0f;
    switch (kind)
    {
    case InSine:
    default: return std::sin(t * kHalfPi); // a kind outside the enumeration eases as InSine
    case OutSine: return 1.0f + std::sin(u * kHalfPi);
    case InOutSine: return (std::sin((t - 0.5f) * kPi) + 1.0f) * 0.5f;
    case InQuad: return t * t;
    case OutQuad: return (2.0f - t) * t;
    case InOutQuad: return EaseInOutQuad(t);
    case InCubic: return t * t * t;
    case OutCubic: return u * u * u + 1.0f;
    case InOutCubic: return EaseInOutCubic(t);
    case InQuart: return t * t * t * t;
    case OutQuart: return 1.0f - u * u * u * u;
    case InOutQuart: return EaseInOutQuart(t);
    case InQuint: return t * t * t * t * t;
    case OutQuint: return u * u * u * u * u + 1.0f;
    case InOutQuint: return EaseInOutQuint(t);
    case InExpo: return (Pow2(8.0f * t) - 1.0f) / 255.0f;
    case OutExpo: return 1.0f - Pow2(-8.0f * t);
    case InOutExpo: return EaseInOutExpo(t);
    case InCirc: return 1.0f - std::sqrt(1.0f - t);
    case OutCirc: return std::sqrt(t);
    case InOutCirc: return EaseInOutCirc(t);
    case InBack: return (t * t) * (2.70158f * t - 1.70158f);
    case OutBack: return (u * u) * (2.70158f * u + 1.70158f) + 1.0f;
    case InOutBack: return EaseInOutBack(t);
    case InElastic: return std::sin(4.5f * kPi * t) * (t * t * t * t);
    case OutElastic: return 1.0f - std::cos(4.5f * kPi * t) * (u * u * u * u);
    case InOutElastic: return EaseInOutElastic(t);
    case InBounce: return std::fabs(std::sin(3.5f * kPi * t)) * Pow2(6.0f * u);
    case OutBounce: return 1.0f - std::fabs(std::cos(3.5f * kPi * t)) * Pow2(-6.0f * t);
    case InOutBounce: return EaseInOutBounce(t);
    case Linear: return t;
    }
}

qCTStringRef<qChar> qSEase::GetName(u32 kind)
{
    if (kind >= Count)
        return qCTStringRef<qChar>();
    const char* name = kEaseNames[kind];
    return qCTStringRef<qChar>::Literal(name, static_cast<u32>(std::strlen(name)));
}

const char* qSEase::GetNameText(u32 kind)
{
    return kind < Count ? kEaseNames[kind] : "";
}

f32 Ease(qSEase::EType kind, f32 t)
{
    return qSEase::Evaluate(kind, t);
}

f32 EaseClamped(qSEase::EType kind, f32 t)
{
    const f32 e = qSEase::Evaluate(kind, t);
    // Negative zero also comes back as plain 0 here.
    if (e <= 0.0f)
        return 0.0f;
    if (e > 1.0f)
        return 1.0f;
    return e;
}

f32 qCFloatEaseCurve::Evaluate(f32 t) const
{
    // An overshooting kind carries the value past m_fStart or m_fEnd, since the progress is not
    // clamped.
    return m_fStart + (m_fEnd - m_fStart) * Ease(m_eKind, t);
}

namespace
{
f32 HoldRemapped(f32 r, f32 low, f32 high)
{
    if (low >= r)
        return low;
    return high < r ? high : r;
}
} // namespace

f32 SineInOutRemap(f32 x, f32 x0, f32 x1, f32 y0, f32 y1)
{
    // Equal ends would divide by zero below.
    if (!(x1 != x0))
        return y0;
    const f32 t = (x - x0) / (x1 - x0);
    // t = 0, 0.5 and 1 give e = 0, 0.5 and 1.
    const f32 e = (std::cos(-(1.0f - t) * 3.1415927f) + 1.0f) * 0.5f;
    return HoldRemapped((1.0f - e) * y0 + e * y1, y0, y1);
}

f32 SineOutRemap(f32 x, f32 a, f32 b)
{
    if (!(b != a))
        return a;
    const f32 t = (x - a) / (b - a);
    // Halfway through the range e is already cos(pi / 4), about 0.707: with a = 0 and b = 10, x =
    // 5 gives 7.07.
    const f32 e = std::cos(-(1.0f - t) * 1.5707964f);
    return HoldRemapped((1.0f - e) * a + e * b, a, b);
}

f32 NormalisedPosition(f32 a, f32 b, f32 c)
{
    const f32 r = (a - b) / (c - b);
    // Written as a negated test so that NaN from 0/0 lands here too.
    if (!(r > 0.0f))
        return 0.0f;
    return r < 1.0f ? r : 1.0f;
}

i32 RandBelow(i32 n)
{
    if (n <= 0)
        return 0;
    // n is positive here, so the cast keeps its value and the remainder, at most n - 1, fits an
    // i32.
    return static_cast<i32>(qRand() % static_cast<u32>(n));
}

bool RandBit()
{
    return (qRand() & 1u) != 0;
}
