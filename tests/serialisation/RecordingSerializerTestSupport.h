// An in-memory serializer pair for tests: the saver records every value as a typed record, the
// loader replays the records and fails on the first one of another kind. Shared objects are
// listed first (class ids, then bodies), the root last, as the object formats do.
#pragma once

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// One recorded value. m_cKind decides which payload field counts, and the others keep their
// defaults: a float 1.5 labelled "Value" becomes kind 'F' with m_fValue 1.5.
struct CRecord
{
    char m_cKind = 0;
    std::string m_sLabel;
    u64 m_uValue = 0;
    i64 m_iValue = 0;
    float m_fValue = 0.0f;
    std::string m_sText;
    std::u16string m_wText;
    std::vector<u8> m_vData;
};
using CRecords = std::vector<CRecord>;

// An 'R' record holds an index into the list of shared objects. The two highest u32 values are set
// aside for null and for the root, which has no index of its own.
constexpr u32 kRecordNullRef = 0xFFFFFFFFu;
constexpr u32 kRecordRootRef = 0xFFFFFFFEu;

class CRecordingSaver : public qISerializer
{
public:
    // No record kind carries class versions; the loader takes them from its m_FileVersions map
    // instead.
    explicit CRecordingSaver(CRecords& out) : m_rOut(out) { SetVersionRecording(false); }

    bool IsSaving() const override { return true; }
    bool SerializeRoot(qISerializable* root, const char* rootName) override
    {
        // The base call has to come first: this class never fills m_vObjects or m_pRoot itself,
        // yet the loops below and SerializeReference read them.
        if (!root || !qISerializer::SerializeRoot(root, rootName))
            return false;
        // Ids go ahead of the bodies so that the loader can create every shared object before it
        // reads a reference, even one to a later object. Two shared objects give N=2, C, C, body
        // 0, body 1, then the root's body.
        Put('N', nullptr).m_uValue = m_vObjects.GetCount();
        for (qISerializable* object : m_vObjects)
            Put('C', nullptr).m_uValue = object->GetTypeId();
        for (qISerializable* object : m_vObjects)
            if (!object->Serialize(*this))
                return false;
        return root->Serialize(*this);
    }
    // Comments are kept aside: loaders do not read them.
    void Comment(const char* text) override { m_Comments.emplace_back(text ? text : ""); }
    std::vector<std::string> m_Comments;
    bool SerializeData(void* data, u32 size, const char* label) override
    {
        Put('D', label).m_vData.assign(static_cast<u8*>(data), static_cast<u8*>(data) + size);
        return true;
    }
    bool SerializeWideChars(qCharW* chars, u32 count, const char* label) override
    {
        // Stops at the terminator or at count, whichever comes first, so a full buffer without a
        // terminator is not read past its end.
        u32 n = 0;
        while (n < count && chars[n])
            ++n;
        Put('w', label).m_wText.assign(chars, n);
        return true;
    }
    bool SerializeChars(qChar* chars, u32 length, const char* label) override
    {
        Put('c', label).m_sText.assign(chars, strnlen(chars, length));
        return true;
    }
    bool SerializeWideString(qCTString<qCharW>& value, const char* label) override
    {
        Put('W', label).m_wText.assign(value.CStr(), value.GetLength());
        return true;
    }
    bool SerializeString(qCTString<qChar>& value, const char* label) override
    {
        Put('S', label).m_sText.assign(value.CStr(), value.GetLength());
        return true;
    }
    bool SerializeUChar(u8& v, const char* label) override { return PutU('b', v, label); }
    bool SerializeBool(bool& v, const char* label) override { return PutU('B', v, label); }
    bool SerializeFloat(float& v, const char* label) override
    {
        Put('F', label).m_fValue = v;
        return true;
    }
    bool SerializeUInt64(u64& v, const char* label) override { return PutU('Q', v, label); }
    bool SerializeInt64(i64& v, const char* label) override
    {
        Put('q', label).m_iValue = v;
        return true;
    }
    bool SerializeUInt(u32& v, const char* label) override { return PutU('U', v, label); }
    bool SerializeInt(i32& v, const char* label) override
    {
        Put('I', label).m_iValue = v;
        return true;
    }
    bool SerializeObject(qISerializable& object, const char* label) override
    {
        // The id is recorded before the body so that the loader can refuse a different class
        // before reading any of its fields.
        Put('O', label).m_uValue = object.GetTypeId();
        return object.Serialize(*this);
    }
    bool SerializeReference(qISerializable** object, const char* label) override
    {
        // Null keeps the preset index. The root is compared before the table is searched, and the
        // extra null test stops a null pointer from matching a null m_pRoot. Any other pointer
        // must be in the table, or the save fails.
        u32 index = kRecordNullRef;
        if (*object == m_pRoot && *object)
            index = kRecordRootRef;
        else if (*object && !m_vObjects.IndexOf(*object, index))
            return false;
        Put('R', label).m_uValue = index;
        return true;
    }
    qSClassVersion GetVersion() const override { return {1, 16}; }

private:
    // The reference points into the vector and is valid only until the next Put, which may move
    // the records. Callers therefore fill in the payload at once, before serialising anything
    // nested.
    CRecord& Put(char kind, const char* label)
    {
        CRecord& r = m_rOut.emplace_back();
        r.m_cKind = kind;
        r.m_sLabel = label ? label : "";
        return r;
    }
    // Unsigned values and bools are widened into m_uValue; the signed kinds 'I' and 'q' use
    // m_iValue, so their sign survives.
    bool PutU(char kind, u64 v, const char* label)
    {
        Put(kind, label).m_uValue = v;
        return true;
    }

    CRecords& m_rOut;
};

// Replays the records through one cursor, m_uPos. Only kind and order have to match: labels are
// ignored, so a renamed label still loads. The records are held by reference and must outlive the
// loader.
class CRecordingLoader : public qISerializer
{
public:
    explicit CRecordingLoader(const CRecords& in) : m_rIn(in) {}
    // Versions the "file" recorded per class, handed to each object read in place.
    std::map<u32, qSClassInfo> m_FileVersions;
    // How many values were read before the first failure.
    size_t GetPosition() const { return m_uPos; }

    bool IsSaving() const override { return false; }
    bool SerializeRoot(qISerializable* root, const char*) override
    {
        // Set before Load, because a root reference inside a shared object is resolved while the
        // root itself is still unread.
        m_pRoot = root;
        // Kept beside the object table so that the cleanup below does not depend on the table
        // after _ClearObjectTable.
        qCTVector<qISerializable*> created;
        const bool ok = Load(root, created);
        // Post-load work waits until the whole graph has been read; ReadInPlace only queues it. A
        // failed load runs none of it.
        if (ok)
            _RunPostLoad();
        _ClearObjectTable();
        if (!ok)
            for (qISerializable* object : created)
                delete object;
        _DeleteOwnedObjects();
        return ok;
    }
    bool SerializeData(void* data, u32 size, const char*) override
    {
        const CRecord* r = Take('D');
        // The size must match exactly; a shorter or longer block is refused before anything is
        // copied.
        if (!r || r->m_vData.size() != size)
            return false;
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (size)
            std::memcpy(data, r->m_vData.data(), size);
        return true;
    }
    bool SerializeWideChars(qCharW* chars, u32 count, const char*) override
    {
        const CRecord* r = Take('w');
        // Equality is refused too, because the terminator needs a slot: a buffer of 8 takes at
        // most 7 characters, and a count of 0 fails even for empty text.
        if (!r || r->m_wText.size() >= count)
            return false;
        std::memcpy(chars, r->m_wText.data(), r->m_wText.size() * sizeof(qCharW));
        chars[r->m_wText.size()] = 0;
        return true;
    }
    bool SerializeChars(qChar* chars, u32 length, const char*) override
    {
        const CRecord* r = Take('c');
        if (!r || r->m_sText.size() >= length)
            return false;
        std::memcpy(chars, r->m_sText.data(), r->m_sText.size());
        chars[r->m_sText.size()] = 0;
        return true;
    }
    bool SerializeWideString(qCTString<qCharW>& value, const char*) override
    {
        const CRecord* r = Take('W');
        // On a mismatch the target string keeps its old content.
        if (r)
            value.Assign(qCTStringRef<qCharW>(r->m_wText.data(), u32(r->m_wText.size())));
        return r != nullptr;
    }
    bool SerializeString(qCTString<qChar>& value, const char*) override
    {
        const CRecord* r = Take('S');
        if (r)
            value.Assign(qCTStringRef<qChar>(r->m_sText.data(), u32(r->m_sText.size())));
        return r != nullptr;
    }
    bool SerializeUChar(u8& v, const char*) override { return TakeU('b', v); }
    bool SerializeBool(bool& v, const char*) override { return TakeU('B', v); }
    bool SerializeFloat(float& v, const char*) override
    {
        const CRecord* r = Take('F');
        if (r)
            v = r->m_fValue;
        return r != nullptr;
    }
    bool SerializeUInt64(u64& v, const char*) override { return TakeU('Q', v); }
    bool SerializeInt64(i64& v, const char*) override
    {
        const CRecord* r = Take('q');
        if (r)
            v = r->m_iValue;
        return r != nullptr;
    }
    bool SerializeUInt(u32& v, const char*) override { return TakeU('U', v); }
    bool SerializeInt(i32& v, const char*) override
    {
        const CRecord* r = Take('I');
        if (r)
            v = i32(r->m_iValue);
        return r != nullptr;
    }
    bool SerializeObject(qISerializable& object, const char*) override
    {
        const CRecord* r = Take('O');
        // The class must be exactly the recorded one; a derived class has another id and fails.
        return r && r->m_uValue == object.GetTypeId() && ReadInPlace(object);
    }
    bool SerializeReference(qISerializable** object, const char*) override
    {
        const CRecord* r = Take('R');
        if (!r)
            return false;
        // The two reserved values are tested before the index. With two shared objects, 0 and 1
        // resolve, while 2 fails and leaves the pointer as it was.
        if (r->m_uValue == kRecordNullRef)
            *object = nullptr;
        else if (r->m_uValue == kRecordRootRef)
            *object = m_pRoot;
        else if (r->m_uValue < m_vObjects.GetCount())
            *object = m_vObjects[u32(r->m_uValue)];
        else
            return false;
        return true;
    }
    qSClassVersion GetVersion() const override { return {1, 16}; }

private:
    // Works in three passes: create all shared objects, read their bodies, read the root. The
    // objects exist at fixed addresses before the first body, so they can refer to each other in
    // any direction, cycles included.
    bool Load(qISerializable* root, qCTVector<qISerializable*>& created)
    {
        u32 count = 0;
        if (!root || !TakeU('N', count))
            return false;
        for (u32 i = 0; i < count; ++i)
        {
            u32 id = 0;
            if (!TakeU('C', id))
                return false;
            qIMetaClass* meta = FindMetaClassById(id, false);
            // These checks come before CreateInstance because the cast below is unchecked and
            // holds only for classes derived from qISerializable.
            if (!meta || !meta->IsKindOf(qISerializable::GetStaticMetaClass()) || meta->IsAbstract())
                return false;
            auto* object = static_cast<qISerializable*>(meta->CreateInstance());
            if (!object)
                return false;
            // Listed at once, so a failure at a later id still finds this object for cleanup.
            created.Append(object);
            m_vObjects.Append(object);
        }
        for (qISerializable* object : m_vObjects)
            if (!ReadInPlace(*object))
                return false;
        // The root is read in place too (its own level), never queued.
        return ReadInPlace(*root);
    }
    bool ReadInPlace(qISerializable& object)
    {
        // Each object read in place gets a level of its own, nested ones included. If the level is
        // refused, nothing was entered and _LeaveLevel must not run.
        if (!_EnterLevel())
            return false;
        if (qCTMap<u32, qSClassInfo>* map = _GetLevelMap())
            for (const qIMetaClass* meta = object.GetMetaClass(); meta; meta = meta->GetBaseClass())
            {
                // Walks from the object's own class up through its bases. A class without an entry
                // in m_FileVersions gets its registered version, so a test lists only the classes
                // it wants to appear older.
                auto found = m_FileVersions.find(meta->GetTypeId());
                const qSClassVersion current = meta->GetVersion();
                *map->InsertKey(meta->GetTypeId()) = found != m_FileVersions.end()
                                                         ? found->second
                                                         : qSClassInfo{current.m_u16Major, current.m_u16Minor};
            }
        const bool ok = object.Serialize(*this);
        // Leaves the level before the result is looked at, so a failed Serialize does not leave it
        // open. Queuing after Serialize puts nested objects ahead of the object that holds them.
        _LeaveLevel();
        if (ok)
            _QueuePostLoad(&object);
        return ok;
    }
    const CRecord* Take(char kind)
    {
        // The cursor moves only on a match, so the end of the records or a wrong kind leaves it at
        // the point of failure. 'N' and 'C' records count in GetPosition as well.
        if (m_uPos >= m_rIn.size() || m_rIn[m_uPos].m_cKind != kind)
            return nullptr;
        return &m_rIn[m_uPos++];
    }
    template <class T>
    bool TakeU(char kind, T& v)
    {
        const CRecord* r = Take(kind);
        // The value is narrowed to T: as a u8, 0x101 becomes 1, and as a bool any nonzero value is
        // true.
        if (r)
            v = T(r->m_uValue);
        return r != nullptr;
    }

    const CRecords& m_rIn;
    size_t m_uPos = 0;
};

// Records for SerializeUInt and the like, for building "files" by hand.
inline CRecord MakeRecordU(char kind, u64 value)
{
    // Fits the kinds whose payload is m_uValue, such as 'U', 'B', 'N', 'C', 'O' and 'R'. An 'I' or
    // 'q' record made here would load as 0, since those read m_iValue.
    CRecord r;
    r.m_cKind = kind;
    r.m_uValue = value;
    return r;
}
inline CRecord MakeRecordS(const char* text)
{
    // The text must not be null and ends at its first zero character.
    CRecord r;
    r.m_cKind = 'S';
    r.m_sText = text;
    return r;
}
