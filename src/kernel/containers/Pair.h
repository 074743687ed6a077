// Two values side by side: the pair that the reflection names "qCTPair<A, B>" and the physics
// shapes take as their two dimensions (radius and height).
#pragma once

#include <utility>

template <class A, class B>
using qCTPair = std::pair<A, B>;
