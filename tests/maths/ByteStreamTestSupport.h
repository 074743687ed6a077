// A serializer over a little-endian byte stream: bytes, floats, u32 and data blocks as they are,
// no labels. Shared by the quantiser tests and fuzz target.
#pragma once

#include "kernel/serialize/Serializer.h"

#include <cstring>
#include <vector>

// A little-endian byte stream: bytes, floats, u32 and data blocks as they are, no labels.
class CByteStream : public qISerializer
{
public:
    std::vector<u8> m_aBytes;
    size_t m_uRead = 0;
    bool m_bSaving = true;

    void Rewind()
    {
        m_bSaving = false;
        m_uRead = 0;
    }
    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    bool SerializeFloat(float& v, const char*) override { return Raw(&v, 4); }
    bool SerializeUInt(u32& v, const char*) override { return Raw(&v, 4); }
    bool SerializeInt(i32& v, const char*) override { return Raw(&v, 4); }
    bool SerializeUChar(u8& v, const char*) override { return Raw(&v, 1); }
    bool SerializeData(void* data, u32 size, const char*) override { return Raw(data, size); }
    bool SerializeBool(bool&, const char*) override { return false; }
    bool SerializeObject(qISerializable&, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>&, const char*) override { return false; }
    bool SerializeUInt64(u64&, const char*) override { return false; }
    bool SerializeInt64(i64&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return {1, 15}; }
    u64 GetBytesRemaining() override { return m_bSaving ? kUnknownSize : m_aBytes.size() - m_uRead; }

private:
    bool Raw(void* v, size_t n)
    {
        if (n == 0) // an empty block may come without storage
            return true;
        if (m_bSaving)
        {
            const u8* p = static_cast<const u8*>(v);
            m_aBytes.insert(m_aBytes.end(), p, p + n);
            return true;
        }
        if (m_uRead + n > m_aBytes.size())
            return false;
        std::memcpy(v, m_aBytes.data() + m_uRead, n);
        m_uRead += n;
        return true;
    }
};
