// Small atomic operations on aligned 16-, 32- and 64-bit integers and on pointers; all
// sequentially consistent. The only kernel building blocks that are safe between threads.
#pragma once

#include "platform/Types.h"

#include <atomic>
#include <concepts>
#include <type_traits>

template <class T>
concept qAtomicInteger = std::integral<T> && !std::same_as<T, bool> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

template <class T>
concept qAtomicWord = qAtomicInteger<T> || std::is_pointer_v<T>;

namespace qAtomicDetail
{
// old + n with wrap-around, as the atomic operation itself computed it.
template <class T>
inline T WrapAdd(T old, T n)
{
    using U = std::make_unsigned_t<T>;
    return T(U(U(old) + U(n)));
}
} // namespace qAtomicDetail

// Adds n and returns the new value (wrapping around like the stored value).
template <qAtomicInteger T>
inline T AtomicAdd(T* p, std::type_identity_t<T> n)
{
    return qAtomicDetail::WrapAdd(std::atomic_ref<T>(*p).fetch_add(n), n);
}

template <qAtomicInteger T>
inline T AtomicIncrement(T* p)
{
    return AtomicAdd(p, T(1));
}

template <qAtomicInteger T>
inline T AtomicDecrement(T* p)
{
    return AtomicAdd(p, T(-1));
}

// Stores newValue when *p equals expected; returns the value *p held before either way.
template <qAtomicWord T>
inline T AtomicCompareExchange(T* p, std::type_identity_t<T> newValue, std::type_identity_t<T> expected)
{
    std::atomic_ref<T>(*p).compare_exchange_strong(expected, newValue);
    return expected;
}
