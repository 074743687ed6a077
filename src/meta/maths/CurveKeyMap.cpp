/*
 * Stores float-keyed maps as a count followed by key and value pairs, with qSMapStorageValue
 * supplying the floats of each value type. Loading replaces the whole content.
 */
#include "meta/maths/CurveKeyMap.h"

#include "kernel/serialize/Serializer.h"

bool qSMapStorageValue<f32>::Serialize(qISerializer& s, f32& value)
{
    return s.SerializeFloat(value, "Value");
}

bool qSMapStorageValue<qCVec2>::Serialize(qISerializer& s, qCVec2& value)
{
    // The components are told apart by order alone, so X must stay ahead of Y.
    return s.SerializeFloat(value.m_fX, "") && s.SerializeFloat(value.m_fY, "");
}

bool qSMapStorageValue<qCColor>::Serialize(qISerializer& s, qCColor& value)
{
    return s.SerializeFloat(value.m_fR, "") && s.SerializeFloat(value.m_fG, "") && s.SerializeFloat(value.m_fB, "") &&
           s.SerializeFloat(value.m_fA, "");
}

template <class K, class V>
bool qCTMapStorage<K, V>::Serialize(qISerializer& s)
{
    using Map = qCTMap<K, V>;
    if (s.IsSaving())
    {
        u32 count = Map::GetCount();
        if (!s.SerializeUInt(count, ""))
            return false;
        for (auto& entry : *this)
        {
            // SerializeFloat takes a reference it may write to, so it gets a copy and the sorted
            // map's key stays untouched.
            K key = entry.m_Key;
            if (!s.SerializeFloat(key, "Key") || !qSMapStorageValue<V>::Serialize(s, entry.m_Value))
                return false;
        }
        return true;
    }

    Map::RemoveAll();
    u32 count = 0;
    bool ok = s.SerializeUInt(count, "");
    // The count is trusted: nodes are taken one by one, so a short file fails at its end.
    for (u32 i = 0; ok && i < count; ++i)
    {
        K key = 0.0f;
        ok = s.SerializeFloat(key, "Key");
        // The node is appended before its value is read, so a failure here leaves a half-read
        // entry behind.
        V* value = ok ? Map::AppendNew(key) : nullptr;
        ok = value != nullptr;
        if (ok)
        {
            *value = qSMapStorageValue<V>::Default();
            ok = qSMapStorageValue<V>::Serialize(s, *value);
        }
    }
    // If the count says 3 and the input ends after 2 entries, those 2 are dropped as well.
    if (!ok)
        Map::RemoveAll();
    return ok;
}

// The template body is visible only here, so another key and value pair needs its own
// instantiation in this list.
template class qCTMapStorage<f32, f32>;
template class qCTMapStorage<f32, qCVec2>;
template class qCTMapStorage<f32, qCColor>;
