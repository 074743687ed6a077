/*
 * Reads an object graph back from its stored bytes: version word and flags, class table, object
 * table, then tagged bodies in which values lie in a fixed order without names. The base loader
 * drives the order through the virtual hooks defined here, and objects call the Serialize methods
 * for their values. Nearly every value passes through Read, which copies straight from a memory
 * stream or view and otherwise falls back to ReadFromStream. The version found in the header
 * decides how later parts are laid out, with 1.10 as the main dividing line. The free functions at
 * the end wrap one load each.
 */
#include "serialisation/ObjectBinary.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ClassInfo.h"
#include "serialisation/MemoryStream.h"
#include "meta/Serializable.h"

#include <cinttypes>
#include <cstring>

using namespace ObjectBinary;

namespace
{
// Pieces in which a block is read from a stream that cannot tell its size.
constexpr u64 kReadPiece = 64 * 1024;
} // namespace

qCBinaryLoader::qCBinaryLoader() : qTObjectFileLoader("<Null Binary Stream>")
{
}

// At most one of the two pointers is set; both are null for a file or other stream, which makes
// InPlace give null and sends each read through ReadFromStream. The offset starts at 0 even when a
// memory stream's read position does not, so offset and position can differ.
void qCBinaryLoader::OnStream(qIReadBinaryStream* stream)
{
    m_pMemory = dynamic_cast<qCMemoryBinaryStream*>(stream);
    m_pView = m_pMemory ? nullptr : dynamic_cast<qCMemoryViewStream*>(stream);
    m_uOffset = 0;
}

// Read comes here whenever InPlace gives null, so a memory stream that is too short is reported
// here as well. m_uOffset moves only after success, so the message names the byte where the failed
// value starts.
bool qCBinaryLoader::ReadFromStream(void* data, u64 size, const char* what)
{
    if (!m_pStream)
    {
        ReportError("nothing to read from: the loader is not open");
        return false;
    }
    // Memory streams refuse empty reads at their end; nothing to read is always a success.
    if (size == 0)
        return true;
    if (!m_pStream->Read(data, size))
    {
        ReportError("byte %" PRIu64 ": the data ends inside %s (%" PRIu64 " bytes)", m_uOffset, what, size);
        return false;
    }
    m_uOffset += size;
    return true;
}

// The four bytes stay consumed on a mismatch. m_uOffset has already moved past them, so a tag read
// at byte 12 leaves it at 16 and the message subtracts 4 to name byte 12.
bool qCBinaryLoader::ExpectTag(u32 tag, const char* what)
{
    u32 value = 0;
    if (!ReadU32(value, what))
        return false;
    if (value == tag)
        return true;
    ReportError("byte %" PRIu64 ": expected %s 0x%08X, found 0x%08X", m_uOffset - 4, what, tag, value);
    return false;
}

// Checks a count before the caller sizes or fills anything with it. A unitSize of 0, as for the
// class table, makes the byte need 0 and leaves only the limit check. The product is taken in 64
// bits so that a large count cannot wrap to a small need.
bool qCBinaryLoader::ReadCount(u32& count, u32 limit, u32 unitSize, const char* what)
{
    if (!ReadU32(count, what))
        return false;
    if (count > limit)
    {
        ReportError("byte %" PRIu64 ": %s of %u, more than the %u allowed", m_uOffset - 4, what, count, limit);
        return false;
    }
    // The format's own check: a stored text never starts at the stream's end.
    const u64 bytes = u64(count) * unitSize;
    // kUnknownSize means the stream cannot tell how much is left. Then only IsEof can refuse the
    // count here, and a shortage shows up later, when the bytes are read.
    const u64 remaining = GetBytesRemaining();
    if (bytes && (m_pStream->IsEof() || (remaining != kUnknownSize && bytes > remaining)))
    {
        ReportError("byte %" PRIu64 ": %s of %u needs %" PRIu64 " bytes, the data holds %" PRIu64, m_uOffset - 4,
                    what, count, bytes, remaining == kUnknownSize ? 0 : remaining);
        return false;
    }
    return true;
}

// Replaces the contents of out. After a failure out may hold bytes that were never filled, so
// callers must go by the result.
bool qCBinaryLoader::ReadGrowing(qCTVector<u8>& out, u64 size, const char* what)
{
    out.Clear();
    if (size > 0xFFFFFFFFull)
    {
        ReportError("byte %" PRIu64 ": %s of %" PRIu64 " bytes", m_uOffset, what, size);
        return false;
    }
    if (GetBytesRemaining() != kUnknownSize)
    {
        // Checked against the stream already: sized once.
        out.Reserve(u32(size));
        out.SetCountGrow(u32(size));
        return Read(out.GetData(), size, what);
    }
    // Space is added just ahead of each read, so a false count on a stream of unknown size does
    // not claim its full length up front. For 150000 bytes the pieces are 65536, 65536 and 18928.
    for (u64 done = 0; done < size;)
    {
        const u64 piece = size - done < kReadPiece ? size - done : kReadPiece;
        if (!Read(out.InsertRangeAt(out.GetCount(), u32(piece)), piece, what))
            return false;
        done += piece;
    }
    return true;
}

bool qCBinaryLoader::ReadHeader()
{
    u32 word = 0;
    if (!ReadU32(word, "the format version word"))
        return false;
    // This test must come before the range check: the opening tag is above 0xFFFF too and would be
    // reported as a bad version word.
    if (word == kOpenTag)
    {
        // Files from before the version word start with their class table.
        m_oVersion = {1, 1};
        m_pStream->Rewind();
        m_uOffset = 0;
    }
    else if (word > 0xFFFFu)
    {
        ReportError("byte 0: 0x%08X is not a format version", word);
        return false;
    }
    else
        m_oVersion = {1, u16(word)};
    // Flags are a count followed by name and value strings, present from 1.3 on. They have to be
    // read even by a caller with no interest in them, since the class table starts right after the
    // last one.
    if (m_oVersion.m_u16Minor >= 3)
    {
        u32 count = 0;
        if (!ReadU32(count, "the flag count"))
            return false;
        qCTString<qChar> name;
        qCTString<qChar> value;
        for (u32 i = 0; i < count; ++i)
        {
            if (!SerializeString(name, "sFlagName") || !SerializeString(value, "sFlagValue"))
                return false;
            _SetFlag(name.CStr(), value.CStr());
        }
    }
    // A word of 16 gives version 1.16 and passes. Words 0 and 1 end in the error below, as do
    // files that start with the opening tag, which were given version 1.1 above.
    if (m_oVersion.m_u16Minor >= 2)
        return true;
    ReportError("format version 1.%u is not one this program reads (1.2 and later)", u32(m_oVersion.m_u16Minor));
    return false;
}

bool qCBinaryLoader::ReadClassTable()
{
    u32 count = 0;
    if (!ExpectTag(kOpenTag, "the class table's opening tag") ||
        !ReadCount(count, kMaxClassCount, 0, "a class table"))
        return false;
    m_vClassTable.Clear();
    m_vClassTable.Resize(count);
    // An empty table leaves m_bRecordVersions as it was.
    if (count)
        m_bRecordVersions = false;
    for (qSClassTableEntry& e : m_vClassTable)
    {
        u32 major = 0;
        u32 minor = 0;
        if (!SerializeString(e.m_sName, "rInfo.m_sName") || !SerializeUInt(e.m_uId, "rInfo.m_uId") ||
            !SerializeUInt(major, "rInfo.m_uVersionMaj") || !SerializeUInt(minor, "rInfo.m_uVersionMin") ||
            !SerializeUInt(e.m_uParentId, "rInfo.m_uParentId"))
            return false;
        e.m_uVersionMaj = u16(major);
        e.m_uVersionMin = u16(minor);
    }
    if (!ExpectTag(kCloseTag, "the class table's closing tag"))
        return false;
    // The lookup is built only once all entries are filled and the closing tag has matched; a
    // failure before this leaves the table partly filled and without a new lookup.
    _BuildClassLookup();
    return true;
}

// Versions before 1.10 store the bare count without tags around the table. The class indices are
// cleared here because ReadObjectClass appends one per entry, and SkipDamagedBody relies on entry
// i belonging to object i.
bool qCBinaryLoader::ReadObjectCount(u32& count)
{
    const bool tagged = m_oVersion.m_u16Minor >= 10;
    m_vObjectClasses.Clear();
    return (!tagged || ExpectTag(kOpenTag, "the object table's opening tag")) &&
           ReadU32(count, "the object count");
}

// From 1.10 on an entry is an index into the class table, which must therefore be read first;
// older entries carry the id and then the name themselves. The class is looked up by id, not by
// name, and the result of that lookup does not affect the return value.
bool qCBinaryLoader::ReadObjectClass(u32 index, SEntryClass& out)
{
    if (m_oVersion.m_u16Minor >= 10)
    {
        u32 classIndex = 0;
        if (!ReadU32(classIndex, "an object's class index"))
            return false;
        if (classIndex >= m_vClassTable.GetCount())
        {
            ReportError("byte %" PRIu64 ": object %u names class %u of a class table of %u", m_uOffset - 4, index,
                        classIndex, m_vClassTable.GetCount());
            return false;
        }
        m_vObjectClasses.Append(classIndex);
        out.m_sName = m_vClassTable[classIndex].m_sName;
        out.m_uId = m_vClassTable[classIndex].m_uId;
    }
    else if (!ReadU32(out.m_uId, "an object's class id") || !SerializeString(out.m_sName, "sMetaClassName"))
        return false;
    out.m_pMeta = FindMetaClassById(out.m_uId, false);
    return true;
}

bool qCBinaryLoader::EndObjectTable()
{
    return m_oVersion.m_u16Minor < 10 || ExpectTag(kCloseTag, "the object table's closing tag");
}

// From 1.10 on the body starts with its class index, which selects the stored class record. Older
// bodies have no index, so the harvester is run with the object's own meta class instead.
bool qCBinaryLoader::HarvestBody(qISerializable& object)
{
    if (m_oVersion.m_u16Minor >= 10)
    {
        u32 index = 0;
        return ReadU32(index, "an object's class index") && HarvestFromClassTable(object, index);
    }
    qCBinaryLoaderHarvester harvester(*this, object);
    return RunClassInfoHarvester(harvester, object.GetMetaClass());
}

bool qCBinaryLoader::SerializeObject(qISerializable& object, const char* label)
{
    // The common case of many objects of one class read from memory: the opening tag and a class
    // index whose record the frame matched already. The frame's steps are done here without its
    // hooks; anything else (other versions and streams, a wrong tag, a first or changed class, the
    // nesting limit, recording) goes through the frame, which reads and reports it.
    const u8* head = m_oVersion.m_u16Minor >= 10 && m_uDepth < kMaxLevels ? InPlace(8) : nullptr;
    // InPlace has only looked at the eight bytes, so the base method still finds the opening tag
    // and class index unread. The same holds for the fallback below; Advance must not come before
    // both tests.
    if (!head)
        return qCObjectLoader::SerializeObject(object, label);
    u32 tag = 0;
    u32 index = 0;
    std::memcpy(&tag, head, 4);
    std::memcpy(&index, head + 4, 4);
    if (tag != kOpenTag || !_HarvestMemoHolds(object.GetMetaClass(), index))
        return qCObjectLoader::SerializeObject(object, label);
    Advance(8);
    ++m_uBodiesHarvested;
    _EnterUnrecordedLevel();
    // The count is compared after Serialize so that a body that fails silently gets one report,
    // while one that already reported its failure does not get a second.
    const u32 reports = GetReportCount();
    const bool ok = object.Serialize(*this);
    if (!ok && GetReportCount() == reports)
        ReportBodyRefused(object, true);
    // Runs before the failure return too, so the nesting level entered above is left on both
    // paths.
    _LeaveAnyLevel();
    if (!ok)
        return false;
    // Serialize has moved the read position, so the closing tag is looked up afresh. When fewer
    // than four bytes remain, close stays 0 and CloseBody reads again and reports the failure.
    const u8* tail = InPlace(4);
    u32 close = 0;
    if (tail)
        std::memcpy(&close, tail, 4);
    if (close == kCloseTag)
        Advance(4);
    else if (!CloseBody())
        return false;
    // The root is kept out of this list even when it is read through this path.
    if (&object != m_pRoot && object.NeedsPostLoad())
        m_vPostLoad.Append(&object);
    return true;
}

// For a memory stream or view the mark is an index into its bytes, which SkipDamagedBody needs to
// look at the body again. The plain offset would not do, as it counts from where the stream was
// opened.
u64 qCBinaryLoader::MarkBody() const
{
    return m_pView ? m_pView->m_uReadPos : m_pMemory ? m_pMemory->m_uReadPos : m_uOffset;
}

// Returns true with the read position on the next body's opening tag, or false with the position
// and offset untouched.
bool qCBinaryLoader::SkipDamagedBody(u32 index, u64 mark)
{
    // Bodies name their class from 1.10 on; only a stream held whole can be searched. The format
    // stores no lengths: the next body is where the first closing tag followed by an opening tag
    // lies, when that opening names the class the object table gives the next object (any class for
    // the root, which follows the last one). Any other pair first (a record holding objects in
    // place, a damaged closing tag) leaves the place uncertain: nothing is skipped.
    const u8* bytes = nullptr;
    u32 count = 0;
    if (m_pView)
    {
        bytes = m_pView->m_pData;
        count = m_pView->m_uSize;
    }
    else if (m_pMemory)
    {
        bytes = m_pMemory->m_Buffer.GetData();
        count = m_pMemory->m_Buffer.GetCount();
    }
    // The smallest body searched takes 12 bytes: opening tag, class index and closing tag. The two
    // object counts must agree, or an index could not be matched to its class.
    const u32 objects = m_vObjectClasses.GetCount();
    if (!bytes || m_oVersion.m_u16Minor < 10 || index >= objects || objects != m_vObjects.GetCount() ||
        mark + 12 > count)
        return false;
    // Copies through memcpy because a tag may lie at any byte address, for instance after a string
    // of odd length.
    const auto word = [bytes](u64 at) {
        u32 value = 0;
        std::memcpy(&value, bytes + at, 4);
        return value;
    };
    // The damaged body itself opened as the object table says.
    if (word(mark) != kOpenTag || word(mark + 4) != m_vObjectClasses[index])
        return false;
    const bool last = index + 1 == objects;
    // Starts behind the body's own tag and class index and steps by single bytes, since nothing
    // aligns the tags. Each try needs 12 bytes: closing tag, next opening tag and its class index.
    for (u64 at = mark + 8; at + 12 <= count; ++at)
    {
        if (word(at) != kCloseTag || word(at + 4) != kOpenTag)
            continue;
        const u32 next = word(at + 8);
        if (last ? next >= m_vClassTable.GetCount() : next != m_vObjectClasses[index + 1])
            return false;
        const u64 position = MarkBody();
        if (m_pView)
            m_pView->m_uReadPos = u32(at + 4);
        else
            m_pMemory->m_uReadPos = u32(at + 4);
        // Moves the offset by the same distance as the read position, which may also go backwards
        // if the damaged body was read too far. With position 120, offset 100 and a closing tag at
        // 141, the new position is 145 and the offset 125.
        m_uOffset = m_uOffset - position + (at + 4);
        return true;
    }
    return false;
}

// The two reserved ids are the highest u32 values and are tested before the table range. With
// three table objects, ids 0 to 2 are valid and 3 is reported; the pointer is then left unchanged.
bool qCBinaryLoader::SerializeReference(qISerializable** object, const char*)
{
    u32 id = 0;
    if (!object)
    {
        ReportError("a reference read into no pointer");
        return false;
    }
    if (!ReadU32(id, "a reference"))
        return false;
    if (id == kNullReference)
        *object = nullptr;
    else if (id == kRootReference)
    {
        *object = m_pRoot;
        _ClaimRoot();
    }
    else if (id < m_vObjects.GetCount())
    {
        *object = m_vObjects[id];
        _ClaimTableObject(id);
    }
    else
    {
        ReportError("byte %" PRIu64 ": a reference to object %u of an object table of %u", m_uOffset - 4, id,
                    m_vObjects.GetCount());
        return false;
    }
    return true;
}

// The stored block may be shorter than size: the rest of the buffer keeps its contents, and the
// caller is not told how many bytes came. SerializeDataBlock demands the exact length instead.
bool qCBinaryLoader::SerializeData(void* data, u32 size, const char*)
{
    u32 count = 0;
    if (!ReadCount(count, size, 1, "a byte block"))
        return false;
    if (count && !data)
    {
        ReportError("byte %" PRIu64 ": a byte block of %u bytes for no buffer", m_uOffset - 4, count);
        return false;
    }
    return Read(data, count, "a byte block");
}

bool qCBinaryLoader::SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char*)
{
    u32 count = 0;
    bytes.Clear();
    // The widest limit is passed because the comparison with size below is the real bound.
    if (!ReadCount(count, 0xFFFFFFFFu, 1, "a byte block"))
        return false;
    // A block read whole must be as long as its reader expects: a short one leaves bytes unset.
    if (count != size)
    {
        ReportError("byte %" PRIu64 ": a byte block of %u bytes where %u are expected", m_uOffset - 4, count, size);
        return false;
    }
    return ReadGrowing(bytes, count, "a byte block");
}

// With a buffer of 8, a stored text of 5 gets its terminator at index 5. A text of 8 is accepted
// as well but fills the buffer and has no terminator.
bool qCBinaryLoader::SerializeChars(qChar* chars, u32 length, const char*)
{
    u32 count = 0;
    if (!ReadCount(count, length, 1, "a character buffer"))
        return false;
    if (count && !chars)
    {
        ReportError("byte %" PRIu64 ": a text of %u characters for no buffer", m_uOffset - 4, count);
        return false;
    }
    if (!Read(chars, count, "a character buffer"))
        return false;
    // The terminator goes in only where the buffer has room for it.
    if (count < length)
        chars[count] = 0;
    return true;
}

bool qCBinaryLoader::SerializeWideChars(qCharW* chars, u32 count, const char*)
{
    u32 stored = 0;
    if (!ReadCount(stored, count, sizeof(qCharW), "a wide character buffer"))
        return false;
    if (stored && !chars)
    {
        ReportError("byte %" PRIu64 ": a text of %u characters for no buffer", m_uOffset - 4, stored);
        return false;
    }
    if (!Read(chars, u64(stored) * sizeof(qCharW), "a wide character buffer"))
        return false;
    if (stored < count)
        chars[stored] = 0;
    return true;
}

// If the count cannot be read or is refused, value keeps its former text; if the characters fail,
// it becomes empty.
bool qCBinaryLoader::SerializeString(qCTString<qChar>& value, const char*)
{
    u32 count = 0;
    if (!ReadCount(count, kMaxStringLength, 1, "a string"))
        return false;
    if (count == 0)
    {
        value.Clear();
        return true;
    }
    if (GetBytesRemaining() != kUnknownSize)
    {
        // The stream holds the bytes (ReadCount): read in place.
        qChar* buffer = value.PrepareBuffer(count);
        if (buffer && Read(buffer, count, "a string"))
        {
            value.SetLength(count);
            return true;
        }
        value.Clear();
        return false;
    }
    // Without a known size, the characters are gathered piece by piece first, so the string is
    // sized only after all of them have arrived.
    qCTVector<u8> bytes;
    if (!ReadGrowing(bytes, count, "a string"))
    {
        value.Clear();
        return false;
    }
    value.Assign(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(bytes.GetData()), count));
    return true;
}

// Unlike SerializeString, this clears value before reading the count, so every failure leaves it
// empty. The count is in units, and the byte size is that times sizeof(qCharW).
bool qCBinaryLoader::SerializeWideString(qCTString<qCharW>& value, const char*)
{
    u32 count = 0;
    value.Clear();
    if (!ReadCount(count, kMaxStringLength, sizeof(qCharW), "a wide string"))
        return false;
    if (count == 0)
        return true;
    qCTVector<u8> bytes;
    if (GetBytesRemaining() != kUnknownSize)
    {
        qCharW* buffer = value.PrepareBuffer(count);
        if (buffer && Read(buffer, u64(count) * sizeof(qCharW), "a wide string"))
        {
            value.SetLength(count);
            return true;
        }
    }
    else if (ReadGrowing(bytes, u64(count) * sizeof(qCharW), "a wide string"))
    {
        qCharW* buffer = value.PrepareBuffer(count);
        std::memcpy(buffer, bytes.GetData(), u64(count) * sizeof(qCharW));
        value.SetLength(count);
        return true;
    }
    value.Clear();
    return false;
}

bool qCBinaryLoader::SerializeUChar(u8& value, const char*)
{
    return Read(&value, 1, "an unsigned char");
}

bool qCBinaryLoader::SerializeBool(bool& value, const char*)
{
    // Read into a byte rather than into the bool itself, because a bool may hold only 0 or 1 while
    // the stored byte can be anything; 2, for example, becomes true.
    u8 byte = 0;
    if (!Read(&byte, 1, "a bool"))
        return false;
    value = byte != 0;
    return true;
}

// This and the integer readers below copy the stored bytes without swapping, so they depend on a
// little-endian host. The widths must match the saver's exactly, as a wrong one shifts every later
// value.
bool qCBinaryLoader::SerializeFloat(float& value, const char*)
{
    return Read(&value, 4, "a float");
}

bool qCBinaryLoader::SerializeUInt64(u64& value, const char*)
{
    return Read(&value, 8, "an unsigned 64-bit integer");
}

bool qCBinaryLoader::SerializeInt64(i64& value, const char*)
{
    return Read(&value, 8, "a 64-bit integer");
}

bool qCBinaryLoader::SerializeUInt(u32& value, const char*)
{
    return Read(&value, 4, "an unsigned integer");
}

bool qCBinaryLoader::SerializeInt(i32& value, const char*)
{
    return Read(&value, 4, "an integer");
}

// Whole objects

bool LoadObjectFromBinaryStream(qISerializable* object, qIReadBinaryStream& stream)
{
    qCBinaryLoader loader;
    // Checked before Open, so a null object leaves the stream unread.
    if (!object)
    {
        loader.ReportError("no object to load into");
        return false;
    }
    return loader.Open(stream) && loader.SerializeRoot(object, "Object");
}

bool LoadObjectFromBinaryBuffer(qISerializable* object, const qCTVector<u8>& buffer)
{
    // Read in place: the buffer is the caller's and stays unchanged meanwhile.
    qCMemoryViewStream stream(buffer.GetData(), buffer.GetCount());
    return LoadObjectFromBinaryStream(object, stream);
}

bool LoadObjectFromBinaryFile(qISerializable* object, const char* path)
{
    qCBinaryLoader loader;
    if (!object)
    {
        loader.ReportError("%s: no object to load into", path ? path : "<no path>");
        return false;
    }
    // Opening must succeed before the root is read; the loader lives only for this call.
    return loader.Open(path) && loader.SerializeRoot(object, "Object");
}
