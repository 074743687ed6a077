// The object binary format (".ob"): the same object graphs as the text format in a compact,
// little-endian form. Values are stored without their names, so reading is positional; blocks
// are framed by an opening and a closing 32-bit tag.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "serialisation/FileStream.h"
#include "kernel/serialize/Serializer.h"

namespace ObjectBinary
{
inline constexpr u32 kOpenTag = 0xAABB1111u;
inline constexpr u32 kCloseTag = 0xAABB2222u;
inline constexpr u32 kNullReference = 0xFFFFFFFFu;
inline constexpr u32 kRootReference = 0xFFFFFFFEu;
inline constexpr u32 kMaxClassCount = 512;
// Strings hold at most this many bytes (wide strings this many units).
inline constexpr u32 kMaxStringLength = 0x4000000u;
} // namespace ObjectBinary

class qCBinarySaver : public qISerializer
{
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 16;

    qCBinarySaver();
    ~qCBinarySaver() override;

    // Opens path for writing and writes the header (SetCooked first); on failure nothing stays open.
    bool Open(const char* path);
    // Writes the header to a stream the caller keeps.
    bool Open(qIWriteBinaryStream& stream);
    // Closes the own file when one is open; false when its data could not be written.
    bool Close();

    bool IsSaving() const override { return true; }
    // Class table, object table, the table objects' bodies, then the root's body.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW* chars, u32 count, const char* label) override;
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override;
    bool SerializeString(qCTString<qChar>& value, const char* label) override;
    bool SerializeUChar(u8& value, const char* label) override;
    bool SerializeBool(bool& value, const char* label) override;
    bool SerializeFloat(float& value, const char* label) override;
    bool SerializeUInt64(u64& value, const char* label) override;
    bool SerializeInt64(i64& value, const char* label) override;
    bool SerializeUInt(u32& value, const char* label) override;
    bool SerializeInt(i32& value, const char* label) override;
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return {kVersionMajor, kVersionMinor}; }

private:
    bool WriteHeader();
    bool Write(const void* data, u64 size);
    bool WriteU32(u32 value) { return Write(&value, 4); }
    // A u32 count, then the bytes; counts above the format's limit fail.
    bool WriteCounted(const void* data, u64 count, u32 unitSize);

    qCFileBinaryStream m_oFile;
    qIWriteBinaryStream* m_pStream = nullptr;
};

class qCBinaryLoader : public qISerializer
{
public:
    qCBinaryLoader();
    ~qCBinaryLoader() override;

    // Opens path for reading and reads the header; on failure nothing stays open.
    bool Open(const char* path);
    // Reads the header from a stream the caller keeps.
    bool Open(qIReadBinaryStream& stream);
    bool Close();

    void GetStreamName(qCTString<qChar>& out) override;
    bool IsSaving() const override { return false; }
    // Reads the file into root, which exists already.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    bool SerializeData(void* data, u32 size, const char* label) override;
    // count is the buffer's capacity including the terminator written after the characters.
    bool SerializeWideChars(qCharW* chars, u32 count, const char* label) override;
    // length is the buffer's capacity including the terminator written after the characters.
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override;
    bool SerializeString(qCTString<qChar>& value, const char* label) override;
    bool SerializeUChar(u8& value, const char* label) override;
    bool SerializeBool(bool& value, const char* label) override;
    bool SerializeFloat(float& value, const char* label) override;
    bool SerializeUInt64(u64& value, const char* label) override;
    bool SerializeInt64(i64& value, const char* label) override;
    bool SerializeUInt(u32& value, const char* label) override;
    bool SerializeInt(i32& value, const char* label) override;
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return m_oVersion; }

private:
    bool ReadHeader();
    bool Read(void* data, u64 size);
    bool ReadU32(u32& value) { return Read(&value, 4); }
    bool ExpectTag(u32 tag);
    bool ReadClassTable();
    bool ReadObjectTable();
    // Frees the table objects no pointer of the graph was given (all of them when none was).

    qCFileBinaryStream m_oFile;
    qIReadBinaryStream* m_pStream = nullptr;
    qSClassVersion m_oVersion{1, 16};
};

class qISerializable;

// Header, then the graph rooted at object under the root name "Object". False on any failed write.
bool SaveObjectToBinaryStream(qISerializable* object, qIWriteBinaryStream& stream);
// Header, then the graph into object. On failure nothing is post-loaded.
bool LoadObjectFromBinaryStream(qISerializable* object, qIReadBinaryStream& stream);
// out receives the bytes only on success.
bool SaveObjectToBinaryBuffer(qISerializable* object, qCTVector<u8>& out);
// Reads from a copy of buffer.
bool LoadObjectFromBinaryBuffer(const qCTVector<u8>& buffer, qISerializable* object);
