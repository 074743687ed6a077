// Byte-level round trips of one object as a file's root: saved, read into a fresh object, saved
// again; both formats must give the same bytes.
#pragma once

#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

inline std::string SaveAsBinary(qISerializable& root)
{
    qCMemoryBinaryStream stream;
    qCBinarySaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.m_Buffer.GetCount());
}

inline bool LoadFromBinary(qISerializable& root, const std::string& bytes)
{
    qCMemoryBinaryStream stream;
    for (char c : bytes)
        stream.m_Buffer.Append(u8(c));
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}

// Text and binary: what was read back saves to the same bytes as the original.
template <class T, class Make>
void ExpectByteIdenticalRoundTrips(Make make)
{
    T original;
    make(original);
    const std::string text = SaveAsText(original);
    ASSERT_FALSE(text.empty());
    T fromText;
    ASSERT_TRUE(LoadFromText(fromText, text));
    EXPECT_EQ(SaveAsText(fromText), text);
    const std::string binary = SaveAsBinary(original);
    ASSERT_FALSE(binary.empty());
    T fromBinary;
    ASSERT_TRUE(LoadFromBinary(fromBinary, binary));
    EXPECT_EQ(SaveAsBinary(fromBinary), binary);
}
