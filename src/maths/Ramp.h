// Ramps: piecewise-linear maps from a float position to a value, over keys sorted by position.
// Every change of the keys or the range picks one evaluation routine specialised for the key count
// and layout, so evaluating is one indirect call.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "kernel/color/Color.h"
#include "maths/Vector.h"

#include <cfloat>

class qISerializer;

template <class V>
struct qSTRampKey
{
    f32 m_fPosition = 0.0f;
    V m_Value{};
};

template <class V>
class qCTRamp
{
public:
    using Key = qSTRampKey<V>;
    using Evaluator = V (*)(const qCTRamp& ramp, f32 x);

    qCTRamp();

    V Evaluate(f32 x) const { return m_pEvaluator(*this, x); }
    // At one of the 1000 positions 0.000 to 0.999, drawn from the process-wide generator.
    V EvaluateRandom() const;

    // Replaces the value of the first key at exactly position, else inserts a key.
    void SetKey(f32 position, const V& value);
    // Inserts after every key of the same position; returns the new key's value slot.
    static V& InsertKey(qCTVector<Key>& keys, const f32& position, const V& value);
    // Removes the first key at exactly position, if any.
    void RemoveKey(f32 position);

    const Key* FindKey(f32 position) const;
    bool HasKey(f32 position) const { return FindKey(position) != nullptr; }
    // Binary search for a key at exactly position; 0xFFFFFFFF when there is none.
    u32 FindKeyIndex(f32 position) const;
    // No check for an empty ramp.
    Key& GetFirstKey() { return m_aKeys[0]; }
    Key& GetLastKey() { return m_aKeys[m_aKeys.GetCount() - 1]; }
    V& GetFirstValue() { return GetFirstKey().m_Value; }
    V& GetLastValue() { return GetLastKey().m_Value; }
    const Key* FindNearestKey(f32 position, f32 tolerance) const;
    bool GetNearestKeyPosition(f32 position, f32 tolerance, f32* outPosition) const;

    // No ordering check on the ends.
    void SetRange(f32 minimum, f32 maximum);
    f32 GetRangeMin() const { return m_fRangeMin; }
    f32 GetRangeMax() const { return m_fRangeMax; }
    // Frees the keys; the range is kept.
    void Clear();
    bool IsRangeCovered() const;
    bool HasConstantValue() const;

    const qCTVector<Key>& GetKeys() const { return m_aKeys; }
    qCTVector<Key>& GetKeys() { return m_aKeys; }
    u32 GetKeyCount() const { return m_aKeys.GetCount(); }

    void _SelectEvaluator();
    // Files of object format 1.12 and later (and every write) use the key vector; older files hold
    // a map storage whose entries are inserted sorted.
    bool Serialize(qISerializer& s);

private:
    Evaluator m_pEvaluator;
    f32 m_fRangeMin = -FLT_MAX;
    f32 m_fRangeMax = FLT_MAX;
    qCTVector<Key> m_aKeys;
};

extern template class qCTRamp<f32>;
extern template class qCTRamp<qCVec2>;
extern template class qCTRamp<qCColor>;

class qCFloatRamp : public qCTRamp<f32>
{
public:
    // The largest key value; -FLT_MAX without keys.
    f32 GetMaxValue() const;
};

class qCVec2Ramp : public qCTRamp<qCVec2>
{
public:
    // Per component the largest key value; -FLT_MAX per component without keys.
    qCVec2 GetMaxValues() const;
};

class qCColorRamp : public qCTRamp<qCColor>
{
};
