// Settings files of older class versions, made from a saved object: the class's recorded version
// is replaced and the value lines a version lacks are dropped.
#pragma once

#include "meta/Serializable.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string SaveSettingsText(qISerializable& object)
{
    qCTString<qChar> text;
    EXPECT_TRUE(SaveObjectToTextString(&object, text));
    return text.CStr();
}

// The text with className recorded at version and the value lines of the given indexes (counted
// from the first value of the object, the settings header's two flags included) removed.
inline std::string DowngradeSettingsText(const std::string& text, const std::string& className, const char* version,
                                         const std::vector<size_t>& dropped)
{
    std::string out = text;
    const size_t at = out.find(className + "[");
    EXPECT_NE(at, std::string::npos) << out;
    const size_t open = out.find('(', at);
    const size_t close = out.find(')', open);
    out.replace(open + 1, close - open - 1, version);
    const size_t body = out.find("{\n");
    EXPECT_NE(body, std::string::npos) << out;
    std::string head = out.substr(0, body + 2);
    std::string rest = out.substr(body + 2);
    std::string kept;
    size_t index = 0;
    size_t start = 0;
    while (start < rest.size())
    {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos)
            end = rest.size() - 1;
        const std::string line = rest.substr(start, end - start + 1);
        const bool value = line.find("|(null)=") != std::string::npos;
        bool drop = false;
        if (value)
        {
            for (size_t d : dropped)
                drop = drop || d == index;
            ++index;
        }
        if (!drop)
            kept += line;
        start = end + 1;
    }
    return head + kept;
}

inline bool LoadSettingsText(qISerializable& object, const std::string& text)
{
    return LoadObjectFromTextString(&object, qCTString<qChar>(qCTStringRef<qChar>(text.c_str())));
}
