// Element types that the engine's containers may move with plain byte moves (memmove, realloc).
// Trivially copyable types qualify on their own; an engine type that holds no pointer into
// itself opts in by specialising qSIsRelocatable, e.g.
//   template <class C> struct qSIsRelocatable<qCTString<C>> : std::true_type {};
// Never specialise it for a type with a small inline buffer that points into itself.
#pragma once

#include <type_traits>

template <class T>
struct qSIsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};

template <class T>
inline constexpr bool qIsRelocatable = qSIsRelocatable<std::remove_cv_t<T>>::value;
