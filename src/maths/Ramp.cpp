/*
 * Evaluates a piecewise linear curve over keys sorted by position, through a routine chosen in
 * advance from the key count, the values and whether the keys span the range. Changing a key
 * through SetKey or RemoveKey, or changing the range, chooses again, so an evaluation needs no
 * such tests itself. The routines index the keys unchecked, so the stored choice must match the
 * current list.
 */
#include "maths/Ramp.h"

#include "maths/Random.h"

namespace
{
// Per value type: the empty ramp's value, the blend and the stored floats.
template <class V>
struct SRampValue;

template <>
struct SRampValue<f32>
{
    static f32 Empty() { return 0.0f; }
    static f32 Blend(f32 a, f32 b, f32 t) { return (1.0f - t) * a + t * b; }
};

template <>
struct SRampValue<qCVec2>
{
    static qCVec2 Empty() { return qCVec2(0.0f, 0.0f); }
    static qCVec2 Blend(const qCVec2& a, const qCVec2& b, f32 t)
    {
        return qCVec2((1.0f - t) * a.m_fX + t * b.m_fX, (1.0f - t) * a.m_fY + t * b.m_fY);
    }
};

template <>
struct SRampValue<qCColor>
{
    static qCColor Empty() { return qCColor(1.0f, 1.0f, 1.0f, 1.0f); }
    static qCColor Blend(const qCColor& a, const qCColor& b, f32 t)
    {
        return qCColor((1.0f - t) * a.m_fR + t * b.m_fR, (1.0f - t) * a.m_fG + t * b.m_fG,
                       (1.0f - t) * a.m_fB + t * b.m_fB, (1.0f - t) * a.m_fA + t * b.m_fA);
    }
};

// The keys may come in either order: from 1 to 0.5, x = 0.75 gives -0.25 / -0.5 = 0.5. Their
// positions must differ, and an x outside them extrapolates.
template <class V>
V Lerp(const qSTRampKey<V>& k0, const qSTRampKey<V>& k1, f32 x)
{
    const f32 t = (x - k0.m_fPosition) / (k1.m_fPosition - k0.m_fPosition);
    return SRampValue<V>::Blend(k0.m_Value, k1.m_Value, t);
}

// The routines read the keys through the ramp; the selection guarantees the count they assume.
template <class V>
struct SEvaluators
{
    using Ramp = qCTRamp<V>;

    static V Empty(const Ramp&, f32) { return SRampValue<V>::Empty(); }
    static V Constant(const Ramp& r, f32) { return r.GetKeys()[0].m_Value; }

    static V TwoClamped(const Ramp& r, f32 x)
    {
        const auto& k = r.GetKeys();
        if (x <= k[0].m_fPosition)
            return k[0].m_Value;
        if (x >= k[1].m_fPosition)
            return k[1].m_Value;
        return Lerp(k[0], k[1], x);
    }

    // Has no end tests, so it relies on x staying within the range that the keys span.
    static V TwoCovered(const Ramp& r, f32 x) { return Lerp(r.GetKeys()[0], r.GetKeys()[1], x); }

    static V ThreeClamped(const Ramp& r, f32 x)
    {
        const auto& k = r.GetKeys();
        // One comparison with the middle key picks the outer key to blend with. For keys at 0, 1
        // and 2, x = 3 is upper and above 2, and x = -1 is lower and not above 0, so both return
        // the outer value.
        const bool upper = x > k[1].m_fPosition;
        const auto& other = upper ? k[2] : k[0];
        if ((x > other.m_fPosition) == upper)
            return other.m_Value;
        return Lerp(other, k[1], x);
    }

    static V ThreeCovered(const Ramp& r, f32 x)
    {
        const auto& k = r.GetKeys();
        // At the middle key itself t is 1, so either half would give that key's value.
        const auto& other = x >= k[1].m_fPosition ? k[2] : k[0];
        return Lerp(other, k[1], x);
    }

    static V ManyClamped(const Ramp& r, f32 x)
    {
        const auto& k = r.GetKeys();
        if (x <= k[0].m_fPosition)
            return k[0].m_Value;
        const u32 last = k.GetCount() - 1;
        for (u32 i = 0; i < last; ++i)
        {
            // An x equal to a key falls through to the next segment, where t is 0; at or past the
            // last key the loop ends without a match.
            if (x < k[i + 1].m_fPosition)
                return Lerp(k[i], k[i + 1], x);
        }
        return k[last].m_Value;
    }

    static V ManyCovered(const Ramp& r, f32 x)
    {
        const auto& k = r.GetKeys();
        const u32 count = k.GetCount();
        for (u32 i = 1; i < count; ++i)
        {
            // The first key isn't tested: an x up to the second key uses the first segment.
            if (k[i].m_fPosition >= x)
                return Lerp(k[i - 1], k[i], x);
        }
        // Beyond the last key, outside the range the ramp was built for.
        return k[count - 1].m_Value;
    }
};
} // namespace

// Begins with the empty routine, so a ramp without keys can be evaluated at once.
template <class V>
qCTRamp<V>::qCTRamp() : m_pEvaluator(&SEvaluators<V>::Empty)
{
}

template <class V>
V qCTRamp<V>::EvaluateRandom() const
{
    // The random number is used as the position directly, without scaling to the range.
    return Evaluate(qRandFraction1000());
}

template <class V>
void qCTRamp<V>::SetKey(f32 position, const V& value)
{
    Key* found = const_cast<Key*>(FindKey(position));
    if (found)
        found->m_Value = value;
    else
        InsertKey(m_aKeys, position, value);
    // Needed even when only a value was replaced, since that can make a constant ramp vary or the
    // reverse.
    _SelectEvaluator();
}

// Inserts in sorted order, after any key at the same position, and returns a reference into the
// list that a later insertion may invalidate. It works on the list alone, so a caller changing a
// ramp's keys must choose the routine again, as SetKey does.
template <class V>
V& qCTRamp<V>::InsertKey(qCTVector<Key>& keys, const f32& position, const V& value)
{
    u32 index = 0;
    const u32 count = keys.GetCount();
    if (count != 0 && !(position < keys[0].m_fPosition))
    {
        u32 lo = 0;
        u32 hi = count - 1;
        // Keeps keys[lo] at or below position. For keys 0, 1, 2, 3 and position 1.5 it stops at lo
        // = 1, hi = 2, giving index 2; a position at or past the last key gives the count, an
        // append.
        while (hi - lo > 1)
        {
            const u32 mid = (lo + hi) / 2;
            if (position < keys[mid].m_fPosition)
                hi = mid;
            else
                lo = mid;
        }
        index = (position < keys[hi].m_fPosition ? lo : hi) + 1;
    }
    // Copied first: value may live in the storage the insertion moves.
    const V copy = value;
    // The position is a reference too and may belong to a key that the insertion moves.
    const f32 at = position;
    Key* key = ::new (static_cast<void*>(keys.InsertAt(index))) Key();
    key->m_fPosition = at;
    key->m_Value = copy;
    return key->m_Value;
}

template <class V>
void qCTRamp<V>::RemoveKey(f32 position)
{
    const u32 count = m_aKeys.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        if (m_aKeys[i].m_fPosition == position)
        {
            m_aKeys.RemoveAt(i);
            break;
        }
    }
    // Going from three keys to two with the old routine kept would read a third key that is gone.
    _SelectEvaluator();
}

template <class V>
const typename qCTRamp<V>::Key* qCTRamp<V>::FindKey(f32 position) const
{
    for (const Key& key : m_aKeys)
    {
        if (key.m_fPosition == position)
            return &key;
    }
    return nullptr;
}

// Binary search for an exact position, which needs the keys sorted; 0xFFFFFFFF means no such key.
template <class V>
u32 qCTRamp<V>::FindKeyIndex(f32 position) const
{
    const u32 count = m_aKeys.GetCount();
    if (count == 0 || position < m_aKeys[0].m_fPosition || position > m_aKeys[count - 1].m_fPosition)
        return 0xFFFFFFFFu;
    u32 lo = 0;
    u32 hi = count;
    while (lo < hi)
    {
        const u32 mid = lo + (hi - lo) / 2;
        const f32 at = m_aKeys[mid].m_fPosition;
        if (at == position)
            return mid;
        if (at < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0xFFFFFFFFu;
}

// Finds the key closest to a, no further than b away, bounds included. With keys at 0 and 1 and b
// = 0.3, a = 0.9 finds the second and a = 0.4 finds none.
template <class V>
const typename qCTRamp<V>::Key* qCTRamp<V>::FindNearestKey(f32 a, f32 b) const
{
    const u32 count = m_aKeys.GetCount();
    if (count == 0)
        return nullptr;
    if (count == 1)
    {
        const f32 c = m_aKeys[0].m_fPosition;
        return (c - b <= a && a <= c + b) ? &m_aKeys[0] : nullptr;
    }
    const f32 c = m_aKeys[0].m_fPosition;
    if (c > a + b)
        return nullptr;
    // The test before this one has already shown the first key to be within b.
    if (a <= c)
        return &m_aKeys[0];
    if (a - b > m_aKeys[count - 1].m_fPosition)
        return nullptr;
    u32 i = 0;
    while (i < count - 1 && !(a <= m_aKeys[i + 1].m_fPosition))
        ++i;
    // Here a lies past the last key, which the check on a - b has shown to be close enough.
    if (i == count - 1)
        return &m_aKeys[count - 1];
    const f32 e = m_aKeys[i].m_fPosition;
    const f32 d = m_aKeys[i + 1].m_fPosition;
    // The midpoint itself goes to the lower key.
    if (a <= (e + d) * 0.5f)
        return a - b <= e ? &m_aKeys[i] : nullptr;
    return a + b >= d ? &m_aKeys[i + 1] : nullptr;
}

template <class V>
bool qCTRamp<V>::GetNearestKeyPosition(f32 position, f32 tolerance, f32* outPosition) const
{
    const Key* key = FindNearestKey(position, tolerance);
    if (!key)
        return false;
    // The output may be null when only the answer matters; a miss leaves it untouched.
    if (outPosition)
        *outPosition = key->m_fPosition;
    return true;
}

template <class V>
void qCTRamp<V>::SetRange(f32 minimum, f32 maximum)
{
    m_fRangeMin = minimum;
    m_fRangeMax = maximum;
    // The keys stay as they are, but whether they span the range may have changed.
    _SelectEvaluator();
}

template <class V>
void qCTRamp<V>::Clear()
{
    // The range is kept and applies to keys added later.
    m_aKeys.Clear();
    m_pEvaluator = &SEvaluators<V>::Empty;
}

template <class V>
bool qCTRamp<V>::IsRangeCovered() const
{
    const u32 count = m_aKeys.GetCount();
    return count >= 2 && m_fRangeMin >= m_aKeys[0].m_fPosition && m_aKeys[count - 1].m_fPosition >= m_fRangeMax;
}

template <class V>
bool qCTRamp<V>::HasConstantValue() const
{
    const u32 count = m_aKeys.GetCount();
    if (count < 2)
        return true;
    for (u32 i = 1; i < count; ++i)
    {
        if (!(m_aKeys[i].m_Value == m_aKeys[0].m_Value))
            return false;
    }
    return true;
}

template <class V>
void qCTRamp<V>::_SelectEvaluator()
{
    using E = SEvaluators<V>;
    const u32 count = m_aKeys.GetCount();
    // Tested first because HasConstantValue is also true for no keys, and the constant routine
    // reads key 0.
    if (count == 0)
        m_pEvaluator = &E::Empty;
    else if (HasConstantValue())
        m_pEvaluator = &E::Constant;
    else
    {
        const bool covered = IsRangeCovered();
        if (count == 2)
            m_pEvaluator = covered ? &E::TwoCovered : &E::TwoClamped;
        else if (count == 3)
            m_pEvaluator = covered ? &E::ThreeCovered : &E::ThreeClamped;
        else
            m_pEvaluator = covered ? &E::ManyCovered : &E::ManyClamped;
    }
}

// The member bodies live in this source file, so another value type needs its own line here and
// its own SRampValue.
template class qCTRamp<f32>;
template class qCTRamp<qCVec2>;
template class qCTRamp<qCColor>;

// Checking the keys is enough, as straight segments peak at their ends. An empty ramp gives
// -FLT_MAX.
f32 qCFloatRamp::GetMaxValue() const
{
    f32 best = -FLT_MAX;
    for (const Key& key : GetKeys())
    {
        if (key.m_Value > best)
            best = key.m_Value;
    }
    return best;
}

// Each component is maximised separately, so the result may match no key: (1, 5) and (3, 2) give
// (3, 5).
qCVec2 qCVec2Ramp::GetMaxValues() const
{
    qCVec2 best(-FLT_MAX, -FLT_MAX);
    for (const Key& key : GetKeys())
    {
        if (key.m_Value.m_fX > best.m_fX)
            best.m_fX = key.m_Value.m_fX;
        if (key.m_Value.m_fY > best.m_fY)
            best.m_fY = key.m_Value.m_fY;
    }
    return best;
}
