// Native meta classes: one qCMetaClass per plain type of the language (integers, floating point,
// bool, characters, character strings, untyped pointers), with a small constant type id and a
// short name, whose value operations are the plain ones; and qCNullClass (id 1), the root of the
// class chains of classes not derived from another reflected class and the placeholder class of
// missing property setters. "void" (id 2) and these are always the first classes queued.
#pragma once

#include "meta/MetaClass.h"

#include <cstring>
#include <type_traits>

// The placeholder class: no data, never compared.
class qCNullClass
{
public:
    static constexpr u32 kTypeId = MetaTypeId_NullClass;
    static constinit inline qIMetaClass* s_pMetaClass = nullptr;

    // Finds the class by type id or creates and publishes it ("qCNullClass", 1/1, no fill).
    static void _CreateMetaClass();
    // The meta class, created first when still missing.
    static qIMetaClass* GetStaticMetaClass();
};

// The parameter type of the placeholder setter of read-only properties.
struct qCNullSetterParam
{
};

// The plain types with their type ids and names.
template <class T>
struct qSTNativeType
{
    static constexpr bool kIsNative = false;
};

#define Q_NATIVE_TYPE(T, id, name)                                                                               \
    template <>                                                                                                  \
    struct qSTNativeType<T>                                                                                      \
    {                                                                                                            \
        static constexpr bool kIsNative = true;                                                                  \
        static constexpr u32 kTypeId = id;                                                                       \
        static constexpr const char* kName = name;                                                               \
    };

Q_NATIVE_TYPE(qCNullClass, 1, "qCNullClass")
Q_NATIVE_TYPE(u8, 3, "qUInt8")
Q_NATIVE_TYPE(i8, 4, "qInt8")
Q_NATIVE_TYPE(u16, 5, "qUInt16")
Q_NATIVE_TYPE(i16, 6, "qInt16")
Q_NATIVE_TYPE(u32, 7, "qUInt")
Q_NATIVE_TYPE(i32, 8, "qInt")
Q_NATIVE_TYPE(bool, 9, "qBool")
Q_NATIVE_TYPE(qChar, 10, "qChar")
Q_NATIVE_TYPE(const qChar*, 11, "qSz")
Q_NATIVE_TYPE(const qCharW*, 12, "qSzW")
Q_NATIVE_TYPE(void*, 13, "qPtr")
Q_NATIVE_TYPE(float, 15, "qFloat")
Q_NATIVE_TYPE(double, 16, "qDouble")
Q_NATIVE_TYPE(qCharW, 21, "qCharW")
Q_NATIVE_TYPE(u64, 22, "qUInt64")
Q_NATIVE_TYPE(i64, 23, "qInt64")

#undef Q_NATIVE_TYPE

// A native class: value type (flag 0x20), trait 0x02 set, 0x04 and abstract clear.
class qINativeMetaClass : public qCMetaClass
{
public:
    explicit qINativeMetaClass(u32 typeId);
};

// The value operations of one plain type: construct writes all bits clear, copy copies the
// value, destroy does nothing; integers, characters, bool and pointers compare their bits, float
// and double compare as numbers (NaN never equal, 0.0 equal to -0.0). They need storage: null is
// refused.
template <class T, u32 Id>
class qCTNativeMetaClass : public qINativeMetaClass
{
public:
    qCTNativeMetaClass() : qINativeMetaClass(Id)
    {
        SetName(qCTStringRef<qChar>::Literal(qSTNativeType<T>::kName, u32(std::strlen(qSTNativeType<T>::kName))));
        SetLayout(sizeof(T), sizeof(T));
    }

    bool Construct(void* object) const override
    {
        if (!object)
            return false;
        if constexpr (!std::is_same_v<T, qCNullClass>)
            std::memset(object, 0, sizeof(T));
        return true;
    }
    bool CopyConstruct(void* object, const void* source) const override
    {
        if (!object || !source)
            return false;
        if constexpr (!std::is_same_v<T, qCNullClass>)
            std::memcpy(object, source, sizeof(T));
        return true;
    }
    void Destruct(void*) const override {}
    bool Equals(const void* a, const void* b) const override
    {
        if constexpr (std::is_same_v<T, qCNullClass>)
            return false; // null-class values are never compared
        else if (!a || !b)
            return false;
        else if constexpr (std::is_floating_point_v<T>)
        {
            T x, y;
            std::memcpy(&x, a, sizeof(T));
            std::memcpy(&y, b, sizeof(T));
            return x == y;
        }
        else
            return std::memcmp(a, b, sizeof(T)) == 0;
    }
};

// The meta class of a native type by its id (1, 3 to 13, 15, 16, 21 to 23), created when still
// missing; null for any other id.
qIMetaClass* GetNativeMetaClassById(u32 typeId);
template <class T>
qIMetaClass* GetNativeMetaClass()
{
    static_assert(qSTNativeType<T>::kIsNative, "not a native type");
    return GetNativeMetaClassById(qSTNativeType<T>::kTypeId);
}

// Queues the creation callbacks of "void" and of the native classes, in the fixed order "void",
// qCNullClass, qDouble, qFloat, qInt8, qUInt8, qInt16, qUInt16, qInt, qUInt, qInt64, qUInt64,
// qBool, qChar, qCharW, qSz, qSzW, qPtr, and marks their meta pointers pending. The registry
// calls it once, when it is created, so these classes always come first.
void QueueNativeMetaClassCreation();
