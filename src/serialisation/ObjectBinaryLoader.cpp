#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ClassInfo.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "meta/Serializable.h"

#include <cstring>

using namespace ObjectBinary;

qCBinaryLoader::qCBinaryLoader() = default;

qCBinaryLoader::~qCBinaryLoader()
{
    Close();
}

bool qCBinaryLoader::Open(const char* path)
{
    Close();
    if (!m_oFile.OpenRead(path))
        return false;
    m_pStream = &m_oFile;
    if (ReadHeader())
        return true;
    m_pStream = nullptr;
    m_oFile.Close();
    return false;
}

bool qCBinaryLoader::Open(qIReadBinaryStream& stream)
{
    m_pStream = &stream;
    return ReadHeader();
}

bool qCBinaryLoader::Close()
{
    m_pStream = nullptr;
    return m_oFile.Close();
}

void qCBinaryLoader::GetStreamName(qCTString<qChar>& out)
{
    if (m_pStream)
        out = m_pStream->GetName();
    else
        out.Assign("<Null Binary Stream>"_qs);
}

bool qCBinaryLoader::Read(void* data, u64 size)
{
    if (!m_pStream)
        return false;
    // Memory streams refuse empty reads at their end; nothing to read is always a success.
    return size == 0 || m_pStream->Read(data, size);
}

bool qCBinaryLoader::ExpectTag(u32 tag)
{
    u32 value = 0;
    return ReadU32(value) && value == tag;
}

bool qCBinaryLoader::ReadHeader()
{
    u32 word = 0;
    if (!ReadU32(word))
        return false;
    if (word == kOpenTag)
    {
        // Files from before the version word start with their class table.
        m_oVersion = {1, 1};
        m_pStream->Rewind();
    }
    else if (word > 0xFFFFu)
        return false;
    else
        m_oVersion = {1, u16(word)};
    if (m_oVersion.m_u16Minor >= 3)
    {
        u32 count = 0;
        if (!ReadU32(count))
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
    return m_oVersion.m_u16Minor >= 2;
}

bool qCBinaryLoader::SerializeRoot(qISerializable* root, const char*)
{
    if (!root || !m_pStream)
        return false;
    SetRoot(root);
    if (m_oVersion.m_u16Minor >= 10 && !ReadClassTable())
        return false;
    if (m_oVersion.m_u16Minor >= 1 && !ReadObjectTable())
        return false;
    const u32 made = m_vObjects.GetCount();
    _ResetTableClaims();
    bool ok = true;
    for (u32 i = 0; ok && i < made; ++i)
        ok = SerializeObject(*m_vObjects[i], nullptr);
    ok = ok && SerializeObject(*root, nullptr);
    if (!ok)
    {
        // A table object handed to a pointer may now belong to whoever holds it: only the
        // unclaimed ones are ours to free.
        _DestroyUnclaimedTableObjects();
        _ClearObjectTable();
        _DeleteOwnedObjects();
        return false;
    }
    _RunPostLoad();
    _ClearObjectTable();
    _DeleteOwnedObjects();
    return true;
}

bool qCBinaryLoader::ReadClassTable()
{
    u32 count = 0;
    if (!ExpectTag(kOpenTag) || !SerializeUInt(count, "uClassCount") || count > kMaxClassCount)
        return false;
    m_vClassTable.Clear();
    m_vClassTable.Resize(count);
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
    if (!ExpectTag(kCloseTag))
        return false;
    _BuildClassLookup();
    return true;
}

bool qCBinaryLoader::ReadObjectTable()
{
    const bool tagged = m_oVersion.m_u16Minor >= 10;
    u32 count = 0;
    if ((tagged && !ExpectTag(kOpenTag)) || !SerializeUInt(count, "uOjbectsCount"))
        return false;
    const qIMetaClass* serializable = qISerializable::GetStaticMetaClass();
    bool ok = true;
    // Entries are read before their objects are made, so a count alone never allocates: a cut
    // or lying file ends at the stream's end.
    for (u32 i = 0; ok && i < count; ++i)
    {
        const qIMetaClass* meta = nullptr;
        if (tagged)
        {
            u32 index = 0;
            if (SerializeUInt(index, "uClassFinfoIndex") && index < m_vClassTable.GetCount())
                meta = FindMetaClassById(m_vClassTable[index].m_uId, false);
        }
        else
        {
            u32 id = 0;
            qCTString<qChar> unused;
            if (SerializeUInt(id, "uMetaClassId") && SerializeString(unused, "sMetaClassName"))
                meta = FindMetaClassById(id, false);
        }
        // Never an interface, whose construction stops the program, nor a class that is not stored.
        if (meta && (meta->IsAbstract() || !serializable || !meta->IsKindOf(serializable)))
            meta = nullptr;
        void* object = meta ? meta->CreateInstance() : nullptr;
        if (object)
            m_vObjects.Append(static_cast<qISerializable*>(static_cast<qIBase*>(object)));
        else
            ok = false;
    }
    ok = ok && (!tagged || ExpectTag(kCloseTag));
    if (!ok)
    {
        _ResetTableClaims();
        _DestroyUnclaimedTableObjects();
        m_vObjects.Clear();
    }
    return ok;
}

bool qCBinaryLoader::SerializeObject(qISerializable& object, const char*)
{
    if (!ExpectTag(kOpenTag) || !_EnterLevel())
        return false;
    bool ok = false;
    const qIMetaClass* meta = object.GetMetaClass();
    if (m_oVersion.m_u16Minor >= 10)
    {
        u32 index = 0;
        if (SerializeUInt(index, "uClassInfoIndex") && index < m_vClassTable.GetCount())
        {
            qCClassInfoLoaderHarvester harvester(*this, object, m_vClassTable[index].m_uId);
            ok = RunClassInfoHarvester(harvester, meta);
        }
    }
    else
    {
        qCBinaryLoaderHarvester harvester(*this, object);
        ok = RunClassInfoHarvester(harvester, meta);
    }
    ok = ok && object.Serialize(*this);
    _LeaveLevel();
    ok = ok && ExpectTag(kCloseTag);
    if (ok)
        _QueuePostLoad(&object);
    return ok;
}

bool qCBinaryLoader::SerializeReference(qISerializable** object, const char*)
{
    u32 id = 0;
    if (!object || !SerializeUInt(id, "uOjbectId"))
        return false;
    if (id == kNullReference)
        *object = nullptr;
    else if (id == kRootReference)
        *object = m_pRoot;
    else if (id < m_vObjects.GetCount())
    {
        *object = m_vObjects[id];
        _ClaimTableObject(id);
    }
    else
        return false;
    return true;
}

bool qCBinaryLoader::SerializeData(void* data, u32 size, const char*)
{
    u32 count = 0;
    if (!ReadU32(count) || count > size || (count && (!data || m_pStream->IsEof())))
        return false;
    return Read(data, count);
}

bool qCBinaryLoader::SerializeChars(qChar* chars, u32 length, const char*)
{
    u32 count = 0;
    if (!ReadU32(count) || count > length || (count && (!chars || m_pStream->IsEof())))
        return false;
    if (!Read(chars, count))
        return false;
    // The terminator goes in only where the buffer has room for it.
    if (count < length)
        chars[count] = 0;
    return true;
}

bool qCBinaryLoader::SerializeWideChars(qCharW* chars, u32 count, const char*)
{
    u32 stored = 0;
    if (!ReadU32(stored) || stored > count || (stored && (!chars || m_pStream->IsEof())))
        return false;
    if (!Read(chars, u64(stored) * sizeof(qCharW)))
        return false;
    if (stored < count)
        chars[stored] = 0;
    return true;
}

bool qCBinaryLoader::SerializeString(qCTString<qChar>& value, const char*)
{
    u32 count = 0;
    if (!ReadU32(count) || count > kMaxStringLength)
        return false;
    if (count == 0)
    {
        value.Clear();
        return true;
    }
    if (m_pStream->IsEof())
        return false;
    qChar* buffer = value.PrepareBuffer(count);
    if (buffer && Read(buffer, count))
    {
        value.SetLength(count);
        return true;
    }
    value.Clear();
    return false;
}

bool qCBinaryLoader::SerializeWideString(qCTString<qCharW>& value, const char*)
{
    u32 count = 0;
    if (!ReadU32(count) || count > kMaxStringLength)
        return false;
    value.Clear();
    if (count == 0)
        return true;
    if (m_pStream->IsEof())
        return false;
    qCharW* buffer = value.PrepareBuffer(count);
    if (buffer && Read(buffer, u64(count) * sizeof(qCharW)))
    {
        value.SetLength(count);
        return true;
    }
    value.Clear();
    return false;
}

bool qCBinaryLoader::SerializeUChar(u8& value, const char*)
{
    return Read(&value, 1);
}

bool qCBinaryLoader::SerializeBool(bool& value, const char*)
{
    u8 byte = 0;
    if (!Read(&byte, 1))
        return false;
    value = byte != 0;
    return true;
}

bool qCBinaryLoader::SerializeFloat(float& value, const char*)
{
    return Read(&value, 4);
}

bool qCBinaryLoader::SerializeUInt64(u64& value, const char*)
{
    return Read(&value, 8);
}

bool qCBinaryLoader::SerializeInt64(i64& value, const char*)
{
    return Read(&value, 8);
}

bool qCBinaryLoader::SerializeUInt(u32& value, const char*)
{
    return Read(&value, 4);
}

bool qCBinaryLoader::SerializeInt(i32& value, const char*)
{
    return Read(&value, 4);
}

bool LoadObjectFromBinaryStream(qISerializable* object, qIReadBinaryStream& stream)
{
    if (!object)
        return false;
    qCBinaryLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(object, "Object");
}

bool LoadObjectFromBinaryBuffer(const qCTVector<u8>& buffer, qISerializable* object)
{
    qCMemoryBinaryStream stream;
    stream.m_Buffer = buffer;
    return LoadObjectFromBinaryStream(object, stream);
}
