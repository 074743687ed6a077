// ASCII case mapping for any character or code-unit type: only A to Z and a to z change, every
// other value (bytes above 127 and wide units included) passes through as it is.
#pragma once

template <class T>
constexpr T ToLowerAscii(T c)
{
    return (c >= T('A') && c <= T('Z')) ? T(c + ('a' - 'A')) : c;
}

template <class T>
constexpr T ToUpperAscii(T c)
{
    return (c >= T('a') && c <= T('z')) ? T(c - ('a' - 'A')) : c;
}
