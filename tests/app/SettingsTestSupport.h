// Object text helpers of the settings tests: an object to text and back, and edits of a saved
// text that make it look written by an older version of a class.
#pragma once

#include "meta/Serializable.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <string>

inline std::string SaveToText(qISerializable& root)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!(saver.Open(stream) && saver.SerializeRoot(&root, "Object")))
        return {};
    return std::string(stream.m_sText.CStr(), stream.m_sText.GetLength());
}

inline bool LoadFromText(const std::string& text, qISerializable& root)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}

// Replaces the first occurrence of from with to; false (text unchanged) when from is absent.
inline bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// Every occurrence; returns how many were replaced.
inline int ReplaceAllOf(std::string& text, const std::string& from, const std::string& to)
{
    int count = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// The class table records className with its version as "(major.minor)": records it as version.
inline bool SetRecordedVersion(std::string& text, const std::string& className, const std::string& version)
{
    const size_t at = text.find("=" + className + "[");
    if (at == std::string::npos)
        return false;
    const size_t open = text.find('(', at);
    const size_t close = text.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    text.replace(open + 1, close - open - 1, version);
    return true;
}
