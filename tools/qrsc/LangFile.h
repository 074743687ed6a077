// One file of a localised text's family (the ids, a language's translations or the raw texts): the
// format version, with version 3 a flag block marking cooked data, the reserved word, the count,
// then the vector of strings, each a byte length and its UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string LangFamilyFile(const std::vector<std::string>& strings, bool cooked = false)
{
    std::string bytes;
    auto word = [&bytes](std::uint32_t value) {
        for (std::uint32_t i = 0; i < 4; ++i)
            bytes.push_back(char((value >> (8 * i)) & 0xFF));
    };
    auto text = [&](const std::string& value) {
        word(std::uint32_t(value.size()));
        bytes.append(value);
    };
    word(cooked ? 3 : 2);
    if (cooked)
    {
        word(1);
        text("Cooked");
        text("1");
    }
    word(0);
    word(std::uint32_t(strings.size()));
    word(std::uint32_t(strings.size()));
    for (const std::string& value : strings)
        text(value);
    return bytes;
}
