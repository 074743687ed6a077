#include "maths/Ramp.h"

#include "kernel/serialize/Serializer.h"
#include "meta/maths/CurveKeyMap.h"

#include <type_traits>

// Ramps are stored objects: files before 1.12 keep their keys in a float-keyed map storage.

template <class V>
bool qCTRamp<V>::Serialize(qISerializer& s)
{
    const qSClassVersion version = s.GetVersion();
    const bool current =
        s.IsSaving() || version.m_u16Major > 1 || (version.m_u16Major == 1 && version.m_u16Minor > 11);
    if (!current)
    {
        qCTMapStorage<f32, V> map;
        if (!s.SerializeObject(map, nullptr))
            return false;
        m_aKeys.Clear();
        m_aKeys.Reserve(map.GetCount());
        for (const auto& entry : map)
            InsertKey(m_aKeys, entry.m_Key, entry.m_Value);
        m_fRangeMin = -FLT_MAX;
        m_fRangeMax = FLT_MAX;
        _SelectEvaluator();
        return true;
    }

    u32 unused = 0;
    if (!s.SerializeUInt(unused, nullptr) || !s.SerializeFloat(m_fRangeMin, nullptr) ||
        !s.SerializeFloat(m_fRangeMax, nullptr))
        return false;
    // Every float of a key record goes unlabelled (the map storage labels its float values).
    const bool ok = SerializeVectorWith(s, m_aKeys, [](qISerializer& ser, Key& key, const char*) {
        if (!ser.SerializeFloat(key.m_fPosition, nullptr))
            return false;
        if constexpr (std::is_same_v<V, f32>)
            return ser.SerializeFloat(key.m_Value, nullptr);
        else
            return qSMapStorageValue<V>::Serialize(ser, key.m_Value);
    });
    if (!ok && !s.IsSaving())
    {
        // Records not yet read would hold defaults: keep no partial key vector.
        m_aKeys.Clear();
        _SelectEvaluator();
        return false;
    }
    if (ok && !s.IsSaving())
        _SelectEvaluator();
    return ok;
}

template bool qCTRamp<f32>::Serialize(qISerializer&);
template bool qCTRamp<qCVec2>::Serialize(qISerializer&);
template bool qCTRamp<qCColor>::Serialize(qISerializer&);
