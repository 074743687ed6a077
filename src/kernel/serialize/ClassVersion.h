// The version of a class as classes and files record it.
#pragma once

#include "platform/Types.h"

#include <compare>

// A class version {major, minor}; ordered by major, then minor.
struct qSClassVersion
{
    u16 m_u16Major = 0;
    u16 m_u16Minor = 0;

    friend bool operator==(const qSClassVersion&, const qSClassVersion&) = default;
    friend auto operator<=>(const qSClassVersion&, const qSClassVersion&) = default;
};
