// The object binary format (".ob"): the same object graphs as the text format in a compact,
// little-endian form. Values are stored without their names, so reading is positional; blocks
// are framed by an opening and a closing 32-bit tag.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "serialisation/FileStream.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectLoader.h"
#include "kernel/serialize/Serializer.h"
#include "serialisation/ObjectSaver.h"

#include <cstring>
#include <memory>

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

class qCBinarySaver : public qTObjectFileSaver<qCFileBinaryStream, qIWriteBinaryStream>
{
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 16;

    // Open writes the header as SetCooked chose it: call that first.
    qCBinarySaver();

    // Class table, object table, the table objects' bodies, then the root's body.
    bool SerializeRoot(qISerializable* root, const char* rootName) override;
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeWideChars(qCharW* chars, u32 count, const char* label) override;
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    Q_SERIALIZER_VALUE_OVERRIDES
    bool SerializeObject(qISerializable& object, const char* label) override;
    bool SerializeReference(qISerializable** object, const char* label) override;
    qSClassVersion GetVersion() const override { return {kVersionMajor, kVersionMinor}; }

private:
    // Values written while a root is saved gather in a buffer of this size and reach the stream in
    // large writes; outside a root every value goes to the stream at once.
    static constexpr u32 kBufferSize = 16 * 1024;

    bool WriteHeader() override;
    bool WriteRoot(qISerializable* root, const char* rootName);
    bool Write(const void* data, u64 size)
    {
        if (m_bBuffering && size <= kBufferSize - m_uBuffered && m_pStream)
        {
            if (size == 0) // an empty value may come with no data pointer
                return true;
            std::memcpy(m_pBuffer.get() + m_uBuffered, data, size_t(size));
            m_uBuffered += u32(size);
            return true;
        }
        return WriteThrough(data, size);
    }
    bool WriteThrough(const void* data, u64 size);
    // Hands the buffered bytes to the stream; false (reported) when they could not be written.
    bool Flush();
    bool WriteU32(u32 value) { return Write(&value, 4); }
    // A u32 count, then the bytes; counts above the format's limit fail.
    bool WriteCounted(const void* data, u64 count, u32 unitSize);

    std::unique_ptr<u8[]> m_pBuffer;
    u32 m_uBuffered = 0;
    bool m_bBuffering = false;
};

class qCBinaryLoader : public qTObjectFileLoader<qCFileBinaryStream, qIReadBinaryStream>
{
public:
    qCBinaryLoader();

    // SerializeRoot (the whole file into a root) and SerializeObject are the frame's.
    bool SerializeData(void* data, u32 size, const char* label) override;
    bool SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char* label) override;
    // count is the buffer's capacity including the terminator written after the characters.
    bool SerializeWideChars(qCharW* chars, u32 count, const char* label) override;
    // length is the buffer's capacity including the terminator written after the characters.
    bool SerializeChars(qChar* chars, u32 length, const char* label) override;
    Q_SERIALIZER_VALUE_OVERRIDES
    bool SerializeReference(qISerializable** object, const char* label) override;
    // The frame's body; bodies whose class record was matched before are read in one pass.
    bool SerializeObject(qISerializable& object, const char* label) override;
    qSClassVersion GetVersion() const override { return m_oVersion; }

protected:
    bool ReadClassTable() override;
    bool ReadObjectCount(u32& count) override;
    bool ReadObjectClass(u32 index, SEntryClass& out) override;
    bool EndObjectTable() override;
    bool OpenBody() override { return ExpectTag(ObjectBinary::kOpenTag, "an object's opening tag"); }
    bool HarvestBody(qISerializable& object) override;
    bool CloseBody() override { return ExpectTag(ObjectBinary::kCloseTag, "an object's closing tag"); }
    // The read position of a memory stream or view (else the bytes read so far).
    u64 MarkBody() const override;
    // Memory streams and views from format 1.10 on: searched from the damaged body's opening.
    bool SkipDamagedBody(u32 index, u64 mark) override;

private:
    bool ReadHeader() override;
    // Memory streams and views are read in place; the offset starts again with every stream.
    void OnStream(qIReadBinaryStream* stream) override;
    // Exactly size bytes; false (reported, naming what) when the stream holds fewer. Memory
    // streams and views are read in place, every other stream (and every failure) through
    // ReadFromStream.
    bool Read(void* data, u64 size, const char* what)
    {
        if (const u8* bytes = InPlace(size))
        {
            std::memcpy(data, bytes, size_t(size));
            Advance(u32(size));
            return true;
        }
        return ReadFromStream(data, size, what);
    }
    // The next size bytes (size > 0) where the stream is a memory stream or view holding them, else
    // null; nothing is consumed.
    const u8* InPlace(u64 size) const
    {
        const u8* bytes = nullptr;
        u32 count = 0;
        u32 pos = 0;
        if (m_pView)
        {
            bytes = m_pView->m_pData;
            count = m_pView->m_uSize;
            pos = m_pView->m_uReadPos;
        }
        else if (m_pMemory)
        {
            bytes = m_pMemory->m_Buffer.GetData();
            count = m_pMemory->m_Buffer.GetCount();
            pos = m_pMemory->m_uReadPos;
        }
        else
            return nullptr;
        return size && pos < count && size <= u64(count - pos) ? bytes + pos : nullptr;
    }
    // Consumes size bytes that InPlace gave.
    void Advance(u32 size)
    {
        if (m_pView)
            m_pView->m_uReadPos += size;
        else
            m_pMemory->m_uReadPos += size;
        m_uOffset += size;
    }
    bool ReadFromStream(void* data, u64 size, const char* what);
    bool ReadU32(u32& value, const char* what) { return Read(&value, 4, what); }
    bool ExpectTag(u32 tag, const char* what);
    // A stored count: a u32 not above limit, whose count * unitSize bytes the stream can hold.
    bool ReadCount(u32& count, u32 limit, u32 unitSize, const char* what);
    // size bytes into out: sized once when the stream tells that it holds them, else grown piece
    // by piece as they arrive.
    bool ReadGrowing(qCTVector<u8>& out, u64 size, const char* what);

    // The stream when it is a memory stream or view: read straight from its bytes.
    qCMemoryBinaryStream* m_pMemory = nullptr;
    qCMemoryViewStream* m_pView = nullptr;
    qSClassVersion m_oVersion{1, 16};
    // The class index of each object-table entry (format 1.10 on), for SkipDamagedBody.
    qCTVector<u32> m_vObjectClasses;
    // Bytes read since the stream's start, for messages.
    u64 m_uOffset = 0;
};

class qISerializable;

// Whole objects in the binary format. Each takes the object first, then where it goes to or comes
// from; a null object fails. Saving writes the header, then the graph rooted at object under the
// root name "Object". Loading fills object, which the caller created; on failure nothing is
// post-loaded and the failure is reported. Every failure is reported once.
bool SaveObjectToBinaryStream(qISerializable* object, qIWriteBinaryStream& stream);
bool LoadObjectFromBinaryStream(qISerializable* object, qIReadBinaryStream& stream);
// out receives the bytes only on success.
bool SaveObjectToBinaryBuffer(qISerializable* object, qCTVector<u8>& out);
// Reads from a copy of buffer.
bool LoadObjectFromBinaryBuffer(qISerializable* object, const qCTVector<u8>& buffer);
// False when the file cannot be opened, a byte cannot be written or the file cannot be closed.
bool SaveObjectToBinaryFile(qISerializable* object, const char* path);
bool LoadObjectFromBinaryFile(qISerializable* object, const char* path);

// The buffer-first form of LoadObjectFromBinaryBuffer, for existing callers.
inline bool LoadObjectFromBinaryBuffer(const qCTVector<u8>& buffer, qISerializable* object)
{
    return LoadObjectFromBinaryBuffer(object, buffer);
}
