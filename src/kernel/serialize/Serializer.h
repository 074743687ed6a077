// The serializer interface that every Serialize receives. Savers write each value, loaders read
// it back in the same order; labels name values in the text format and are ignored by loaders.
// Every value operation returns true on success.
//
// The base keeps what all serializers share: the class table (how files refer to classes), the
// per-nesting-level class versions of files that record classes per object, the object table of
// shared objects, the post-load and owned-object lists and the cooked flag.
#pragma once

#include "kernel/hashing/HashId.h"
#include "kernel/containers/Map.h"
#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"
#include "kernel/serialize/ClassVersion.h"

#include <type_traits>

class qISerializable;
class qIMetaClass;
struct qSMetaTypeKey;

// What PostLoad talks back to.
class qISerializerPostLoad
{
public:
    virtual ~qISerializerPostLoad() = default;
    // The serializer deletes object when the operation ends.
    virtual void AddOwnedObject(qISerializable* object) = 0;
    // Takes object (first occurrence) out of the post-load list.
    virtual void RemovePostLoadObject(qISerializable* object) = 0;
    // A name for messages.
    virtual void GetStreamName(qCTString<qChar>& out) = 0;
};

// A class version widened to two u32, as a file recorded it.
struct qSClassInfo
{
    u32 m_uMajor = 0;
    u32 m_uMinor = 0;

    friend bool operator==(const qSClassInfo&, const qSClassInfo&) = default;
    friend auto operator<=>(const qSClassInfo&, const qSClassInfo&) = default;
};

// One class of a file: its index in the table is how the file names the class.
struct qSClassTableEntry
{
    static constexpr u32 kNoParent = 0xFFFFFFFFu;

    qCTString<qChar> m_sName;
    u32 m_uId = 0;
    u16 m_uVersionMaj = 0;
    u16 m_uVersionMin = 0;
    u32 m_uParentId = kNoParent;
};

template <>
struct qSIsRelocatable<qSClassTableEntry> : std::true_type
{
};

class qISerializer : public qISerializerPostLoad
{
public:
    // Recorded nesting of objects read in place is limited to this many levels.
    static constexpr u32 kMaxLevels = 30;

    qISerializer() = default;
    // Deletes the owned objects still held; objects of the other lists are not deleted.
    ~qISerializer() override;
    qISerializer(const qISerializer&) = delete;
    qISerializer& operator=(const qISerializer&) = delete;

    void AddOwnedObject(qISerializable* object) override;
    void RemovePostLoadObject(qISerializable* object) override;
    void GetStreamName(qCTString<qChar>& out) override;

    // True for savers (and the dependency parser), false for loaders.
    virtual bool IsSaving() const = 0;
    // Saves or loads a whole file rooted at root. The base, run by savers before they write,
    // collects every class and every referenced object into the class and object tables.
    virtual bool SerializeRoot(qISerializable* root, const char* rootName);
    virtual void SetCooked(bool cooked) { m_bCooked = cooked; }
    // Only the text saver writes comments.
    virtual void Comment(const char*) {}
    virtual bool SerializeData(void* data, u32 size, const char* label) = 0;
    // count is the buffer's capacity in characters when reading; a longer stored text fails.
    virtual bool SerializeWideChars(qCharW* chars, u32 count, const char* label) = 0;
    // length is the buffer's capacity in characters when reading; a longer stored text fails.
    virtual bool SerializeChars(qChar* chars, u32 length, const char* label) = 0;
    virtual bool SerializeWideString(qCTString<qCharW>& value, const char* label) = 0;
    virtual bool SerializeString(qCTString<qChar>& value, const char* label) = 0;
    virtual bool SerializeUChar(u8& value, const char* label) = 0;
    virtual bool SerializeBool(bool& value, const char* label) = 0;
    virtual bool SerializeFloat(float& value, const char* label) = 0;
    virtual bool SerializeUInt64(u64& value, const char* label) = 0;
    virtual bool SerializeInt64(i64& value, const char* label) = 0;
    virtual bool SerializeUInt(u32& value, const char* label) = 0;
    virtual bool SerializeInt(i32& value, const char* label) = 0;
    // An object the member owns, written in place.
    virtual bool SerializeObject(qISerializable& object, const char* label) = 0;
    // A pointer to an object held elsewhere: null, the root or a shared object.
    virtual bool SerializeReference(qISerializable** object, const char* label) = 0;
    // The object format's version.
    virtual qSClassVersion GetVersion() const = 0;

    bool IsCooked() const { return m_bCooked; }

    // A hashed name is stored as its name alone; reading recomputes the id (case kept). A failed
    // read leaves id unchanged.
    bool SerializeHashId(qCHashId& id);

    // The version under which the file being read recorded the class typeId: from the class table
    // when there is one, else from the current level's map. {0, 0} for a class it does not record.
    qSClassInfo GetClassVersion(u32 typeId);
    // Makes GetClassVersion answer for a class that an upgrade rule introduced.
    void _FindOrAddClass(const char* className);
    // The class-table entry of typeId (and its index), or null.
    const qSClassTableEntry* FindClassEntry(u32 typeId, u32& index) const;
    // A header flag: "Cooked" sets the cooked flag to whether value is exactly "1".
    void _SetFlag(const char* name, const char* value);

    // Class-version recording: on after construction; savers turn it off.
    void SetVersionRecording(bool on) { m_bRecordVersions = on; }
    bool IsVersionRecording() const { return m_bRecordVersions; }

    // Appends meta's entry and its bases' entries up the chain, stopping at the first one present.
    void _AddClassChain(const qIMetaClass* meta) { _AddClassChainTo(m_vClassTable, meta); }
    static void _AddClassChainTo(qCTVector<qSClassTableEntry>& table, const qIMetaClass* meta);
    // Rebuilds the type-id lookup when its length differs from the class table's.
    void _BuildClassLookup();

    // Nesting levels of objects read in place (only while recording). _EnterLevel fails past the
    // last level; _LeaveLevel empties the level's map.
    bool _EnterLevel();
    void _LeaveLevel();
    u32 GetLevel() const { return m_uLevel; }
    // The current level's class-version map; null at level 0.
    qCTMap<u32, qSClassInfo>* _GetLevelMap();

    // Appends object to the post-load list when it is not the root and needs post-load.
    void _QueuePostLoad(qISerializable* object);
    // Post-load of a whole load: the root, the list in order, then the object table's entries.
    void _RunPostLoad();
    // Empties the object table and the post-load list; nothing is deleted.
    void _ClearObjectTable();
    // Deletes the objects handed to AddOwnedObject.
    void _DeleteOwnedObjects();
    // Loaders: no table object is claimed yet.
    void _ResetTableClaims();
    // Loaders: a reference to table object index was handed to the graph being read.
    void _ClaimTableObject(u32 index);
    // After a failed load: destroys the table objects no pointer was given (one a pointer holds
    // may be owned by its holder, which frees it) and empties the table.
    void _DestroyUnclaimedTableObjects();

    qCTVector<qSClassTableEntry>& GetClassTable() { return m_vClassTable; }
    const qCTVector<qSClassTableEntry>& GetClassTable() const { return m_vClassTable; }
    qCTVector<qISerializable*>& GetObjectTable() { return m_vObjects; }
    const qCTVector<qISerializable*>& GetObjectTable() const { return m_vObjects; }
    const qCTVector<qISerializable*>& GetPostLoadList() const { return m_vPostLoad; }
    qISerializable* GetRoot() const { return m_pRoot; }
    void SetRoot(qISerializable* root) { m_pRoot = root; }

protected:
    struct SClassLookup
    {
        u32 m_uId;
        u32 m_uIndex; // into the class table
    };

    u32 m_uLevel = 0;
    qCTMap<u32, qSClassInfo> m_aLevelMaps[kMaxLevels];
    bool m_bRecordVersions = true;
    qCTVector<qSClassTableEntry> m_vClassTable;
    qCTVector<SClassLookup> m_vClassLookup;
    qCTVector<qISerializable*> m_vObjects;
    // Per table object: 1 once claimed (see _ClaimTableObject).
    qCTVector<u8> m_vClaimed;
    qISerializable* m_pRoot = nullptr;
    qCTVector<qISerializable*> m_vPostLoad;
    qCTVector<qISerializable*> m_vOwned;
    bool m_bCooked = false;
};

// Helpers for the engine's common value types; each returns false at the first failed operation.

// Stored counts above this are refused when reading a vector.
inline constexpr u32 kSerializeVectorMaxCount = 1000000;

namespace SerializerDetail
{
// Writes the count, or reads it (old tagged form included). On reading, tagged tells whether the
// closing word must be read after the elements.
bool VectorCount(qISerializer& s, u32& count, bool& tagged);
// Reads the closing word of the old tagged form.
void VectorClose(qISerializer& s, bool tagged);
void ElementLabel(char (&out)[32], u32 index);
} // namespace SerializerDetail

// Vectors: u32 "Vector.Length", then each element labelled "Vector[i]". Reading empties the vector
// first. serializeElement(s, element, label) serialises one element.
template <class T, class F>
bool SerializeVectorWith(qISerializer& s, qCTVector<T>& vector, F&& serializeElement)
{
    u32 count = vector.GetCount();
    bool tagged = false;
    if (!s.IsSaving())
        vector.Clear();
    if (!SerializerDetail::VectorCount(s, count, tagged))
        return false;
    if (!s.IsSaving())
    {
        vector.Reserve(count);
        vector.Resize(count);
    }
    char label[32];
    for (u32 i = 0; i < count; ++i)
    {
        SerializerDetail::ElementLabel(label, i);
        if (!serializeElement(s, vector[i], label))
            return false;
    }
    SerializerDetail::VectorClose(s, tagged);
    return true;
}

class qCMatrix4;

bool SerializeVector(qISerializer& s, qCTVector<float>& vector);
bool SerializeVector(qISerializer& s, qCTVector<i32>& vector);
bool SerializeVector(qISerializer& s, qCTVector<u32>& vector);
bool SerializeVector(qISerializer& s, qCTVector<qCTString<qChar>>& vector);
bool SerializeVector(qISerializer& s, qCTVector<qCMatrix4>& vector);
// Object pointers: each element is an object reference.
bool SerializeVector(qISerializer& s, qCTVector<qISerializable*>& vector);

// Elements of a serialisable class type go through SerializeObject.
template <class T>
    requires std::is_base_of_v<qISerializable, T>
bool SerializeVector(qISerializer& s, qCTVector<T>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, T& element, const char* label) {
        return ser.SerializeObject(element, label);
    });
}

// Pointers to a serialisable class: each element is an object reference.
template <class T>
    requires(std::is_base_of_v<qISerializable, T> && !std::is_same_v<T, qISerializable>)
bool SerializeVector(qISerializer& s, qCTVector<T*>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, T*& element, const char* label) {
        qISerializable* object = element;
        if (!ser.SerializeReference(&object, label))
            return false;
        if (!ser.IsSaving())
        {
            // A reference to an object of another class is refused rather than mistyped.
            T* typed = object ? dynamic_cast<T*>(object) : nullptr;
            if (object && !typed)
                return false;
            element = typed;
        }
        return true;
    });
}

class qCUniqueId;
class qCBitVector;

// Two u32, null labels.
bool SerializeUInt2(qISerializer& s, u32& a, u32& b);
// Four floats, null labels (quaternions and four-component vectors too).
bool SerializeFloat4(qISerializer& s, float* values);
// The four words labelled "m_u32Val1" to "m_u32Val4".
bool SerializeUniqueId(qISerializer& s, qCUniqueId& id);
bool SerializeHashId(qISerializer& s, qCHashId& id);
// u32 count, then per level a u32 id and a bool flag. A stored count above 8 fails.
bool SerializeTypeKey(qISerializer& s, qSMetaTypeKey& key);
// Comment "qCBitsVector", u32 "BitsCount", then the bytes labelled "Bytes" when the count is not 0.
bool SerializeBitsVector(qISerializer& s, qCBitVector& bits);
// A u16 widened to u32 through SerializeUInt, narrowed back.
bool SerializeUShort(qISerializer& s, u16& value, const char* label);
// An i16 sign-extended to i32 through SerializeInt, narrowed back.
bool SerializeShort(qISerializer& s, i16& value, const char* label);
// An i32; true only when 0 <= value < count.
bool SerializeIndex(qISerializer& s, i32& value, i32 count, const char* label);
