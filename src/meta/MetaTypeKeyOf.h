// The type key of a C++ type, composed from constants alone. Template instances (collections,
// resource references) look their meta class up with it before any meta class of their arguments
// exists, and their AppendTypeKey writes the same ids, so a key built at registration and one
// built at lookup always agree.
//
//   native type          its small id (qFloat 15, qUInt 7...)
//   reflected class      its type id (X::_AppendTypeKey)
//   T* (T not native)    0x007CE80B (const bit set for a pointer to const), then the key of T
//   qCTString<C>         0x010CCA8A (narrow) or 0x010CCA8B (wide)
// Other modules specialise qSTMetaTypeKeyOf for their own template types.
#pragma once

#include "meta/BuiltinTypes.h"

#include <type_traits>

template <class T, class = void>
struct qSTMetaTypeKeyOf;

template <class T>
struct qSTMetaTypeKeyOf<T, std::enable_if_t<qSTNativeType<T>::kIsNative>>
{
    static void Append(qSMetaTypeKey& key) { key.Append(qSTNativeType<T>::kTypeId); }
};

template <class T>
struct qSTMetaTypeKeyOf<T, std::enable_if_t<!qSTNativeType<T>::kIsNative && qSTIsReflectedClass<T>::value>>
{
    static void Append(qSMetaTypeKey& key) { T::_AppendTypeKey(key); }
};

template <class T>
struct qSTMetaTypeKeyOf<T*, std::enable_if_t<!qSTNativeType<T*>::kIsNative>>
{
    static void Append(qSMetaTypeKey& key)
    {
        key.Push(MetaTypeId_PointerType, std::is_const_v<T>);
        qSTMetaTypeKeyOf<std::remove_const_t<T>>::Append(key);
    }
};

template <class C>
struct qSTMetaTypeKeyOf<qCTString<C>>
{
    static void Append(qSMetaTypeKey& key) { key.Append(qCTStringMetaClass<C>::kTypeId); }
};

template <class T>
void AppendMetaTypeKeyOf(qSMetaTypeKey& key)
{
    qSTMetaTypeKeyOf<std::remove_cv_t<T>>::Append(key);
}
