// qCTMapStorage<K, V>: a sorted map (qCTMap) that the object formats store as an object. Older files
// keep ramp keys in the float-keyed instances; the ramps convert them to their key vectors.
#pragma once

#include "kernel/containers/Map.h"
#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "maths/Vector.h"
#include "meta/RootClasses.h"

// Per value type: the value a node read from a file starts with, and the value's stored floats.
template <class V>
struct qSMapStorageValue;

template <>
struct qSMapStorageValue<f32>
{
    static f32 Default() { return 0.0f; }
    static bool Serialize(qISerializer& s, f32& value);
};

template <>
struct qSMapStorageValue<qCVec2>
{
    static qCVec2 Default() { return qCVec2(0.0f, 0.0f); }
    static bool Serialize(qISerializer& s, qCVec2& value);
};

template <>
struct qSMapStorageValue<qCColor>
{
    static qCColor Default() { return qCColor(1.0f, 1.0f, 1.0f, 1.0f); }
    static bool Serialize(qISerializer& s, qCColor& value);
};

template <class K, class V>
class qCTMapStorage : public qCTMap<K, V>, public qIMapStorage
{
public:
    qCTMapStorage() = default;
    qCTMapStorage(const qCTMapStorage&) = default;
    qCTMapStorage& operator=(const qCTMapStorage&) = default;
    ~qCTMapStorage() override = default;

    // u32 count, then per entry its key ("Key") and value. Reading appends entries in stored order;
    // a failed read leaves the map empty.
    bool Serialize(qISerializer& s) override;
};

extern template class qCTMapStorage<f32, f32>;
extern template class qCTMapStorage<f32, qCVec2>;
extern template class qCTMapStorage<f32, qCColor>;
