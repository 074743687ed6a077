#include "kernel/serialize/Serializer.h"

#include "kernel/containers/BitVector.h"
#include "kernel/hashing/UniqueId.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/DependencyParser.h"
#include "meta/Serializable.h"

#include <cstdio>
#include <cstring>

namespace
{
// Vectors that old files wrote as tagged objects open with this word.
constexpr u32 kOldVectorTag = 0xAABB1111u;
} // namespace

qISerializer::~qISerializer()
{
    _DeleteOwnedObjects();
}

void qISerializer::AddOwnedObject(qISerializable* object)
{
    if (object)
        m_vOwned.Append(object);
}

void qISerializer::RemovePostLoadObject(qISerializable* object)
{
    for (u32 i = 0; i < m_vPostLoad.GetCount(); ++i)
        if (m_vPostLoad[i] == object)
        {
            m_vPostLoad.RemoveAt(i);
            return;
        }
}

void qISerializer::GetStreamName(qCTString<qChar>& out)
{
    out.Assign("<Unknown>"_qs);
}

bool qISerializer::SerializeRoot(qISerializable* root, const char* rootName)
{
    m_pRoot = root;
    qCDependencyParser parser(m_vClassTable, m_vObjects, root, m_bCooked);
    return parser.SerializeRoot(root, rootName);
}

void qISerializer::_DeleteOwnedObjects()
{
    // Take the list first: a destructor may hand the serializer more objects.
    while (m_vOwned.GetCount())
    {
        qCTVector<qISerializable*> owned(std::move(m_vOwned));
        for (qISerializable* object : owned)
            delete object;
    }
}

bool qISerializer::SerializeHashId(qCHashId& id)
{
    if (IsSaving())
        return SerializeString(id.m_sName, nullptr);
    qCTString<qChar> name;
    if (!SerializeString(name, nullptr))
        return false;
    id.SetNameString(name);
    return true;
}

// Class tables and versions

void qISerializer::_AddClassChainTo(qCTVector<qSClassTableEntry>& table, const qIMetaClass* meta)
{
    for (; meta; meta = meta->GetBaseClass())
    {
        const u32 id = meta->GetTypeId();
        for (const qSClassTableEntry& entry : table)
            if (entry.m_uId == id)
                return;
        qSClassTableEntry* entry = table.AppendDefault();
        entry->m_sName.Assign(meta->GetName());
        entry->m_uId = id;
        const qSClassVersion version = meta->GetVersion();
        entry->m_uVersionMaj = version.m_u16Major;
        entry->m_uVersionMin = version.m_u16Minor;
        const qIMetaClass* base = meta->GetBaseClass();
        entry->m_uParentId = base ? base->GetTypeId() : qSClassTableEntry::kNoParent;
    }
}

const qSClassTableEntry* qISerializer::FindClassEntry(u32 typeId, u32& index) const
{
    for (u32 i = 0; i < m_vClassTable.GetCount(); ++i)
        if (m_vClassTable[i].m_uId == typeId)
        {
            index = i;
            return &m_vClassTable[i];
        }
    return nullptr;
}

void qISerializer::_BuildClassLookup()
{
    if (m_vClassLookup.GetCount() == m_vClassTable.GetCount())
        return;
    m_vClassLookup.Shrink(0);
    m_vClassLookup.Reserve(m_vClassTable.GetCount());
    for (u32 i = 0; i < m_vClassTable.GetCount(); ++i)
    {
        const u32 id = m_vClassTable[i].m_uId;
        // After every entry with a smaller or equal key.
        u32 lo = 0, hi = m_vClassLookup.GetCount();
        while (lo < hi)
        {
            const u32 mid = lo + (hi - lo) / 2;
            if (m_vClassLookup[mid].m_uId <= id)
                lo = mid + 1;
            else
                hi = mid;
        }
        *m_vClassLookup.InsertAt(lo) = SClassLookup{id, i};
    }
}

qSClassInfo qISerializer::GetClassVersion(u32 typeId)
{
    if (!m_vClassTable.IsEmpty())
    {
        _BuildClassLookup();
        u32 lo = 0, hi = m_vClassLookup.GetCount();
        while (lo < hi)
        {
            const u32 mid = lo + (hi - lo) / 2;
            if (m_vClassLookup[mid].m_uId < typeId)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < m_vClassLookup.GetCount() && m_vClassLookup[lo].m_uId == typeId)
        {
            const qSClassTableEntry& entry = m_vClassTable[m_vClassLookup[lo].m_uIndex];
            return {entry.m_uVersionMaj, entry.m_uVersionMin};
        }
        return {};
    }
    if (const qCTMap<u32, qSClassInfo>* map = _GetLevelMap())
        if (const qSClassInfo* info = map->Find(typeId))
            return *info;
    return {};
}

void qISerializer::_FindOrAddClass(const char* className)
{
    const qIMetaClass* meta = className ? FindMetaClassByName(className, false) : nullptr;
    if (!meta)
        return;
    u32 index = 0;
    if (!FindClassEntry(meta->GetTypeId(), index) && m_bRecordVersions)
        if (qCTMap<u32, qSClassInfo>* map = _GetLevelMap())
        {
            const qSClassVersion version = meta->GetVersion();
            qSClassInfo* info = map->Find(meta->GetTypeId());
            if (!info)
                info = map->InsertKey(meta->GetTypeId());
            *info = {version.m_u16Major, version.m_u16Minor};
        }
    _BuildClassLookup();
}

void qISerializer::_SetFlag(const char* name, const char* value)
{
    if (name && std::strcmp(name, "Cooked") == 0)
        m_bCooked = value && std::strcmp(value, "1") == 0;
}

// Nesting levels

bool qISerializer::_EnterLevel()
{
    if (!m_bRecordVersions)
        return true;
    if (m_uLevel >= kMaxLevels)
        return false;
    ++m_uLevel;
    return true;
}

void qISerializer::_LeaveLevel()
{
    if (!m_bRecordVersions || m_uLevel == 0)
        return;
    m_aLevelMaps[m_uLevel - 1].RemoveAll();
    --m_uLevel;
}

qCTMap<u32, qSClassInfo>* qISerializer::_GetLevelMap()
{
    return m_uLevel ? &m_aLevelMaps[m_uLevel - 1] : nullptr;
}

// Post-load and the end of an operation

void qISerializer::_QueuePostLoad(qISerializable* object)
{
    if (object && object != m_pRoot && object->NeedsPostLoad())
        m_vPostLoad.Append(object);
}

void qISerializer::_RunPostLoad()
{
    if (m_pRoot && m_pRoot->NeedsPostLoad())
        m_pRoot->PostLoad(*this);
    // By index: PostLoad may take later objects out of the list.
    for (u32 i = 0; i < m_vPostLoad.GetCount(); ++i)
        m_vPostLoad[i]->PostLoad(*this);
    for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
        if (m_vObjects[i] && m_vObjects[i]->NeedsPostLoad())
            m_vObjects[i]->PostLoad(*this);
}

void qISerializer::_ClearObjectTable()
{
    m_vObjects.Clear();
    m_vPostLoad.Clear();
}

void qISerializer::_ResetTableClaims()
{
    m_vClaimed.Clear();
    m_vClaimed.ResizeZeroed(m_vObjects.GetCount());
}

void qISerializer::_ClaimTableObject(u32 index)
{
    if (index < m_vClaimed.GetCount())
        m_vClaimed[index] = 1;
}

void qISerializer::_DestroyUnclaimedTableObjects()
{
    for (u32 i = 0; i < m_vObjects.GetCount(); ++i)
    {
        qISerializable* object = m_vObjects[i];
        const bool claimed = i < m_vClaimed.GetCount() && m_vClaimed[i] != 0;
        if (object && object != m_pRoot && !claimed)
            object->GetMetaClass()->DeleteInstance(object);
        m_vObjects[i] = nullptr;
    }
    m_vClaimed.Clear();
}

// Helpers

namespace SerializerDetail
{
bool VectorCount(qISerializer& s, u32& count, bool& tagged)
{
    tagged = false;
    if (s.IsSaving())
        return s.SerializeUInt(count, "Vector.Length");
    u32 value = 0;
    if (!s.SerializeUInt(value, "") && !s.SerializeUInt(value, ""))
        return false;
    if (value == kOldVectorTag)
    {
        // Old files wrote the vector as an object: its class record, the base's, then the count.
        qCTString<qChar> className;
        u32 major = 0, minor = 0;
        s.SerializeString(className, "");
        s.SerializeUInt(major, "");
        s.SerializeUInt(minor, "");
        if (!(className == qCTString<qChar>("qISerializable")))
        {
            qCTString<qChar> baseName;
            s.SerializeString(baseName, "");
            s.SerializeUInt(major, "");
            s.SerializeUInt(minor, "");
        }
        if (!s.SerializeUInt(value, ""))
            return false;
        tagged = true;
    }
    if (value > kSerializeVectorMaxCount)
        return false;
    count = value;
    return true;
}

void VectorClose(qISerializer& s, bool tagged)
{
    if (!tagged)
        return;
    u32 close = 0;
    (void)s.SerializeUInt(close, "");
}

void ElementLabel(char (&out)[32], u32 index)
{
    std::snprintf(out, sizeof(out), "Vector[%d]", int(index));
}
} // namespace SerializerDetail

bool SerializeVector(qISerializer& s, qCTVector<float>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, float& v, const char* label) {
        return ser.SerializeFloat(v, label);
    });
}

bool SerializeVector(qISerializer& s, qCTVector<i32>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, i32& v, const char* label) {
        return ser.SerializeInt(v, label);
    });
}

bool SerializeVector(qISerializer& s, qCTVector<u32>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, u32& v, const char* label) {
        return ser.SerializeUInt(v, label);
    });
}

bool SerializeVector(qISerializer& s, qCTVector<qCTString<qChar>>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, qCTString<qChar>& v, const char* label) {
        return ser.SerializeString(v, label);
    });
}

bool SerializeVector(qISerializer& s, qCTVector<qCMatrix4>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, qCMatrix4& m, const char*) {
        f32* values = m.GetData();
        for (u32 i = 0; i < 16; ++i)
            if (!ser.SerializeFloat(values[i], "value[]"))
                return false;
        return true;
    });
}

bool SerializeVector(qISerializer& s, qCTVector<qISerializable*>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, qISerializable*& v, const char* label) {
        return ser.SerializeReference(&v, label);
    });
}

bool SerializeUInt2(qISerializer& s, u32& a, u32& b)
{
    return s.SerializeUInt(a, nullptr) && s.SerializeUInt(b, nullptr);
}

bool SerializeFloat4(qISerializer& s, float* values)
{
    for (u32 i = 0; i < 4; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}

bool SerializeUniqueId(qISerializer& s, qCUniqueId& id)
{
    return s.SerializeUInt(id.m_u32Val1, "m_u32Val1") && s.SerializeUInt(id.m_u32Val2, "m_u32Val2") &&
           s.SerializeUInt(id.m_u32Val3, "m_u32Val3") && s.SerializeUInt(id.m_u32Val4, "m_u32Val4");
}

bool SerializeHashId(qISerializer& s, qCHashId& id)
{
    return s.SerializeHashId(id);
}

bool SerializeTypeKey(qISerializer& s, qSMetaTypeKey& key)
{
    if (s.IsSaving())
    {
        u32 count = key.m_uCount;
        if (!s.SerializeUInt(count, nullptr))
            return false;
        for (u32 i = 0; i < count; ++i)
        {
            u32 id = key.m_aIds[i];
            bool flag = key.IsConst(i);
            if (!s.SerializeUInt(id, nullptr) || !s.SerializeBool(flag, nullptr))
                return false;
        }
        return true;
    }
    key = qSMetaTypeKey{};
    u32 count = 0;
    if (!s.SerializeUInt(count, nullptr))
        return false;
    // The key has room for this many levels only.
    if (count > qSMetaTypeKey::kMaxIds)
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        u32 id = 0;
        bool flag = false;
        if (!s.SerializeUInt(id, nullptr) || !s.SerializeBool(flag, nullptr))
            return false;
        key.Push(id, flag);
    }
    return true;
}

bool SerializeBitsVector(qISerializer& s, qCBitVector& bits)
{
    s.Comment("qCBitsVector");
    u32 count = bits.GetBitCount();
    if (!s.SerializeUInt(count, "BitsCount"))
        return false;
    if (count == 0)
        return true;
    if (!s.IsSaving())
        bits.Resize(count);
    return s.SerializeData(bits.GetData(), (count + 7) / 8, "Bytes");
}

bool SerializeUShort(qISerializer& s, u16& value, const char* label)
{
    u32 wide = value;
    if (!s.SerializeUInt(wide, label))
        return false;
    value = u16(wide);
    return true;
}

bool SerializeShort(qISerializer& s, i16& value, const char* label)
{
    i32 wide = value;
    if (!s.SerializeInt(wide, label))
        return false;
    value = i16(wide);
    return true;
}

bool SerializeIndex(qISerializer& s, i32& value, i32 count, const char* label)
{
    return s.SerializeInt(value, label) && value >= 0 && value < count;
}
