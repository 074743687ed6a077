// Round trips of one object through the object text and binary formats, as a file's root.
#pragma once

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <string>

inline std::string SaveAsText(qISerializable& root)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    const bool saved = saver.Open(stream) && saver.SerializeRoot(&root, "Object");
    return saved ? std::string(stream.m_sText.CStr(), stream.m_sText.GetLength()) : std::string();
}

inline bool LoadFromText(qISerializable& root, const std::string& text)
{
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}

// Saves source in the binary format and reads it back into target.
inline bool BinaryRoundTrip(qISerializable& source, qISerializable& target)
{
    qCMemoryBinaryStream stream;
    {
        qCBinarySaver saver;
        if (!saver.Open(stream) || !saver.SerializeRoot(&source, "Object"))
            return false;
    }
    stream.Rewind();
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&target, "Object");
}

// text with the first occurrence of from replaced by to (unchanged when from is absent).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
