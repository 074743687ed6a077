/*
 * Writes an object graph as a binary stream: a header when the saver opens, then the class table,
 * the object table, the body of each table object and the root's body last. SerializeRoot turns
 * buffering on and hands over to WriteRoot, which collects the graph before it writes. Each
 * object's own Serialize calls back into the value methods here, and their bytes go through Write
 * or WriteCounted. The functions at the end wrap one save to a stream, a memory buffer or a file.
 */
#include "serialisation/ObjectBinary.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "serialisation/MemoryStream.h"
#include "meta/Serializable.h"

#include <bit>
#include <cinttypes>
#include <cstring>

// Values go to the stream as they sit in memory: the format is little-endian.
static_assert(std::endian::native == std::endian::little);

using namespace ObjectBinary;

// The word completes the message Close gives when the file's last data could not be written.
qCBinarySaver::qCBinarySaver() : qTObjectFileSaver("bytes")
{
}

bool qCBinarySaver::WriteThrough(const void* data, u64 size)
{
    if (!m_pStream)
    {
        ReportError("nothing to write to: the saver is not open");
        return false;
    }
    if (size == 0)
        return true;
    // Bytes already buffered come earlier in the format, so they must leave before data does. A
    // block that fits then starts the buffer afresh; a larger one falls through and goes to the
    // stream in a single write.
    if (m_bBuffering)
    {
        if (!Flush())
            return false;
        if (size <= kBufferSize)
        {
            std::memcpy(m_pBuffer.get(), data, size_t(size));
            m_uBuffered = u32(size);
            return true;
        }
    }
    if (m_pStream->Write(data, size) == i64(size))
        return true;
    ReportError("%" PRIu64 " bytes could not be written", size);
    return false;
}

bool qCBinarySaver::Flush()
{
    const u32 size = m_uBuffered;
    // Reset before the write, so a block that failed is dropped and reported once instead of being
    // sent again by the next Flush.
    m_uBuffered = 0;
    if (size == 0)
        return true;
    if (m_pStream && m_pStream->Write(m_pBuffer.get(), size) == i64(size))
        return true;
    ReportError("%" PRIu32 " bytes could not be written", size);
    return false;
}

bool qCBinarySaver::WriteHeader()
{
    if (!WriteU32(kVersionMinor))
        return false;
    // The number after the version counts the flags that follow, each a name and a value string: 0
    // ends the header, 1 is followed by one such pair.
    if (!m_bCooked)
        return WriteU32(0);
    qCTString<qChar> name("Cooked");
    qCTString<qChar> value("1");
    return WriteU32(1) && SerializeString(name, "sFlagName") && SerializeString(value, "sFlagValue");
}

bool qCBinarySaver::WriteCounted(const void* data, u64 count, u32 unitSize)
{
    // Tested before the cast to u32 below, which would cut off a larger count. Null data is
    // accepted with a count of 0, so an empty text is just its count.
    if (count > kMaxStringLength || (count && !data))
    {
        ReportError(count > kMaxStringLength ? "a text or block of %" PRIu64 " units, more than the format holds"
                                             : "a text or block of %" PRIu64 " units without its data",
                    count);
        return false;
    }
    // The stored count is in units, not bytes: 3 units of size 2 give the number 3 and then 6
    // bytes.
    return WriteU32(u32(count)) && Write(data, count * unitSize);
}

bool qCBinarySaver::SerializeRoot(qISerializable* root, const char* rootName)
{
    // Allocated on the first save and kept for later ones.
    if (!m_pBuffer)
        m_pBuffer.reset(new u8[kBufferSize]);
    m_bBuffering = true;
    // What was written before a failure reaches the stream all the same.
    const bool written = WriteRoot(root, rootName);
    m_bBuffering = false;
    const bool flushed = Flush();
    return written && flushed;
}

bool qCBinarySaver::WriteRoot(qISerializable* root, const char* rootName)
{
    // Collecting comes first because the tables' counts stand ahead of their entries and every
    // body refers to classes by index.
    if (!CollectRoot(m_pStream != nullptr, root, rootName))
        return false;
    if (m_vClassTable.GetCount() > kMaxClassCount)
    {
        ReportError("%u classes, more than the %u the format holds", m_vClassTable.GetCount(), kMaxClassCount);
        return false;
    }
    u32 count = m_vClassTable.GetCount();
    if (!WriteU32(kOpenTag) || !SerializeUInt(count, "uClassCount"))
        return false;
    for (qSClassTableEntry& e : m_vClassTable)
    {
        // SerializeUInt takes a u32 by reference, so the versions pass through locals of that
        // type.
        u32 major = e.m_uVersionMaj;
        u32 minor = e.m_uVersionMin;
        if (!SerializeString(e.m_sName, "rInfo.m_sName") || !SerializeUInt(e.m_uId, "rInfo.m_uId") ||
            !SerializeUInt(major, "rInfo.m_uVersionMaj") || !SerializeUInt(minor, "rInfo.m_uVersionMin") ||
            !SerializeUInt(e.m_uParentId, "rInfo.m_uParentId"))
            return false;
    }
    count = m_vObjects.GetCount();
    if (!WriteU32(kCloseTag) || !WriteU32(kOpenTag) || !SerializeUInt(count, "uOjbectsCount"))
        return false;
    // An entry is only the object's class index. The loader can thus make all table objects before
    // it reads a body, and a reference in body 2 may name object 5.
    for (qISerializable* object : m_vObjects)
    {
        u32 index = 0;
        if (!FindClassIndex(*object, index) || !SerializeUInt(index, "uFoundIndex"))
            return false;
    }
    if (!WriteU32(kCloseTag))
        return false;
    // Bodies follow in the order of the entries above; the loader matches them by position alone.
    for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
        if (!SerializeObject(*m_vObjects[i], nullptr))
            return false;
    return SerializeObject(*root, rootName);
}

// A body is an open tag, the class index, whatever the object's Serialize writes, and a close tag.
// No length is stored and the label is ignored.
bool qCBinarySaver::SerializeObject(qISerializable& object, const char*)
{
    u32 index = 0;
    if (!WriteU32(kOpenTag) || !FindClassIndex(object, index) || !SerializeUInt(index, "uFoundIndex"))
        return false;
    return SerializeBody(object) && WriteU32(kCloseTag);
}

bool qCBinarySaver::SerializeReference(qISerializable** object, const char*)
{
    // The root has an id of its own because its body stands apart from the table's. Another target
    // is written as its table index, and one that the table lacks keeps the null id.
    u32 id = kNullReference;
    qISerializable* target = object ? *object : nullptr;
    if (target && target == m_pRoot)
        id = kRootReference;
    else if (target)
    {
        u32 index = 0;
        if (FindObjectIndex(target, index))
            id = index;
    }
    return SerializeUInt(id, "uOjbectId");
}

bool qCBinarySaver::SerializeData(void* data, u32 size, const char*)
{
    return WriteCounted(data, size, 1);
}

bool qCBinarySaver::SerializeWideChars(qCharW* chars, u32 count, const char*)
{
    // Stops at the first zero or at count, whichever comes first: a field of 8 holding two
    // characters and zeros is stored as 2. Null chars leave n at 0.
    u32 n = 0;
    while (chars && n < count && chars[n])
        ++n;
    return WriteCounted(chars, n, sizeof(qCharW));
}

bool qCBinarySaver::SerializeChars(qChar* chars, u32 length, const char*)
{
    // Same rule as for wide characters: a field of 16 with its first zero at position 3 stores 3,
    // and one without a zero stores all 16.
    const void* end = chars && length ? std::memchr(chars, 0, length) : nullptr;
    const u32 n = !chars ? 0 : end ? u32(static_cast<const qChar*>(end) - chars) : length;
    return WriteCounted(chars, n, 1);
}

bool qCBinarySaver::SerializeWideString(qCTString<qCharW>& value, const char*)
{
    return WriteCounted(value.CStr(), value.GetLength(), sizeof(qCharW));
}

bool qCBinarySaver::SerializeString(qCTString<qChar>& value, const char*)
{
    return WriteCounted(value.CStr(), value.GetLength(), 1);
}

bool qCBinarySaver::SerializeUChar(u8& value, const char*)
{
    return Write(&value, 1);
}

bool qCBinarySaver::SerializeBool(bool& value, const char*)
{
    // The size of a bool is up to the compiler; the format takes exactly one byte, 0 or 1.
    const u8 byte = value ? 1 : 0;
    return Write(&byte, 1);
}

bool qCBinarySaver::SerializeFloat(float& value, const char*)
{
    return Write(&value, 4);
}

bool qCBinarySaver::SerializeUInt64(u64& value, const char*)
{
    return Write(&value, 8);
}

bool qCBinarySaver::SerializeInt64(i64& value, const char*)
{
    return Write(&value, 8);
}

bool qCBinarySaver::SerializeUInt(u32& value, const char*)
{
    return Write(&value, 4);
}

bool qCBinarySaver::SerializeInt(i32& value, const char*)
{
    return Write(&value, 4);
}

bool SaveObjectToBinaryStream(qISerializable* object, qIWriteBinaryStream& stream)
{
    qCBinarySaver saver;
    // Checked before Open, so a null object leaves the caller's stream without even a header.
    if (!object)
    {
        saver.ReportError("no object to save");
        return false;
    }
    return saver.Open(stream) && saver.SerializeRoot(object, "Object");
}

bool SaveObjectToBinaryBuffer(qISerializable* object, qCTVector<u8>& out)
{
    qCMemoryBinaryStream stream;
    if (!SaveObjectToBinaryStream(object, stream))
        return false;
    // Reached only after a full save; on failure out keeps its former content.
    out = std::move(stream.m_Buffer);
    return true;
}

bool SaveObjectToBinaryFile(qISerializable* object, const char* path)
{
    return SaveObjectToFileWith<qCBinarySaver>(object, path);
}
