// Files from before the window UI base: the class table of such a file gives the element
// settings classes the component settings base as their parent.
#pragma once

#include "platform/Types.h"

#include <cstring>
#include <string>

inline constexpr u32 kOldChainWindowUiId = 266940329u;
inline constexpr u32 kOldChainBaseId = 207651625u;

// The class's table entry takes the component settings base as its parent, as in a file written
// before the window UI base existed.
inline bool ToOldChain(std::string& file, const char* className, bool binary)
{
    const size_t at = file.find(className);
    if (at == std::string::npos)
        return false;
    if (!binary)
    {
        const std::string parent = "<[" + std::to_string(kOldChainWindowUiId) + "]";
        const size_t p = file.find(parent, at);
        if (p == std::string::npos || p > file.find('\n', at))
            return false;
        file.replace(p, parent.size(), "<[" + std::to_string(kOldChainBaseId) + "]");
        return true;
    }
    // The entry's name, id, version words, then the parent id.
    char from[4], to[4];
    std::memcpy(from, &kOldChainWindowUiId, 4);
    std::memcpy(to, &kOldChainBaseId, 4);
    const size_t p = file.find(std::string(from, 4), at);
    if (p == std::string::npos || p > at + std::strlen(className) + 24)
        return false;
    file.replace(p, 4, std::string(to, 4));
    return true;
}

