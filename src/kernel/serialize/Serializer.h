// The serializer interface that every Serialize receives. Savers write each value, loaders read
// it back in the same order; labels name values in the text format and are ignored by loaders.
// Every value operation returns true on success.
//
// The base keeps what all serializers share: the class table (how files refer to classes), the
// per-nesting-level class versions of files that record classes per object, the object table of
// shared objects, the post-load and owned-object lists, the cooked flag, and the reports of a
// failed operation: each failure is reported once through the log, by the operation that knows
// the reason, naming the stream (GetStreamName); callers up the chain only pass the false on.
//
// Ownership of the shared objects a load makes: a reference handed out while a loader reads the
// body of the root or of a table object is held by that object (a reference read into an object
// owned in place is held by the object whose body contains it). The table objects the root reaches
// along held references belong to the loaded graph, whose classes decide who frees them. Every
// other table object is the loader's: it takes back the references such an object holds to
// objects of the load (sets them to null), so its destructor frees none of them, and destroys it.
// A Serialize that reads a reference and does not keep it hands it back with _ReleaseReference.
#pragma once

#include "kernel/hashing/HashId.h"
#include "kernel/containers/Map.h"
#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"
#include "kernel/serialize/ClassVersion.h"

#include <cstdarg>
#include <type_traits>

class qISerializable;
class qIMetaClass;
class qCVariant;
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

// A reference a loader handed out: who holds it and to what (table indexes; 0xFFFFFFFF: the root).
struct qSSerializerClaim
{
    u32 m_uHolder;
    u32 m_uTarget;
};

template <>
struct qSIsRelocatable<qSSerializerClaim> : std::true_type
{
};

class qISerializer : public qISerializerPostLoad
{
public:
    // Objects read in place nest at most this many levels deep, recorded or not.
    static constexpr u32 kMaxLevels = 30;
    // GetBytesRemaining of an input that cannot tell.
    static constexpr u64 kUnknownSize = ~0ull;

    qISerializer() = default;
    // Deletes the owned objects still held; objects of the other lists are not deleted.
    ~qISerializer() override;
    qISerializer(const qISerializer&) = delete;
    qISerializer& operator=(const qISerializer&) = delete;

    void AddOwnedObject(qISerializable* object) override;
    void RemovePostLoadObject(qISerializable* object) override;
    void GetStreamName(qCTString<qChar>& out) override;
    // A PostLoad that drops a reference holder read hands it back, as _ReleaseReference does
    // while holder's body is read.
    void ReleaseReferenceOf(qISerializable* holder, qISerializable* object);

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
    // Loaders: at most how many bytes the rest of the input holds (a count read from the input that
    // needs more cannot be backed by it), or kUnknownSize. Savers: kUnknownSize.
    virtual u64 GetBytesRemaining() { return kUnknownSize; }
    // A byte block of exactly size bytes in bytes, stored as SerializeData stores it. Loaders fill
    // bytes as the stored data arrive, so a size taken from the input allocates only what the input
    // holds; a stored block of another length fails. Savers write bytes' first size bytes.
    virtual bool SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char* label);

    bool IsCooked() const { return m_bCooked; }
    // True while a loader takes back the references of an object it is about to destroy: every
    // value then reads as zero or empty and every reference to an object of the load as null.
    // Helpers that read containers walk the existing elements instead of replacing them.
    bool IsReleasing() const { return m_bReleasing; }

    // Reports a failure of this operation through the log as an error, prefixed with the stream's
    // name; nothing is logged while reports are held back (qCQuietReports).
    [[gnu::format(printf, 2, 3)]] void ReportError(const char* format, ...);
    void ReportErrorV(const char* format, va_list args);
    // How many failures were reported so far.
    u32 GetReportCount() const { return m_uReports; }
    void _HoldReports() { ++m_uQuiet; }
    void _ResumeReports() { --m_uQuiet; }

    // A variant: u32 version 0, bool whether it holds a value, then the value's type key and the
    // value through its type's text serialisation access, labelled "Value". Saving fails for a type
    // without that access; loading makes the value only for a concrete registered class with one,
    // and leaves the variant unchanged on failure or when nothing was stored.
    bool SerializeVariant(qCVariant& variant);

    // A node list: the comment "typeof(_qCNodeList)", u32 "NodeList.Length", then each node as an
    // object reference under "NodeList.Item[i]". Reading appends the nodes at the end of the list.
    // A count above kSerializeVectorMaxCount, a null or mistyped node, or a node already in a list
    // fails; the nodes this read appended then leave the list and are handed back, so the load
    // frees them. The list stores no count of its own: nothing is sized from the file.
    template <class T, int N>
    bool SerializeNodeList(qCTNodeList<T, N>& list);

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

    // Options read by object serialisation. Full objects (on by default): off streams only the
    // synchronisable part of game objects. Strip (off by default): on leaves a game object's note
    // out. Every writer and reader keeps the defaults, so stored files do not depend on them.
    void SetFullObjects(bool on) { m_bFullObjects = on; }
    bool IsFullObjects() const { return m_bFullObjects; }
    void SetStrip(bool on) { m_bStrip = on; }
    bool IsStrip() const { return m_bStrip; }

    // Class-version recording: on after construction; savers turn it off.
    void SetVersionRecording(bool on) { m_bRecordVersions = on; }
    bool IsVersionRecording() const { return m_bRecordVersions; }

    // Appends meta's entry and its bases' entries up the chain, stopping at the first one present.
    void _AddClassChain(const qIMetaClass* meta) { _AddClassChainTo(m_vClassTable, meta); }
    static void _AddClassChainTo(qCTVector<qSClassTableEntry>& table, const qIMetaClass* meta);
    // Rebuilds the type-id lookup when its length differs from the class table's.
    void _BuildClassLookup();

    // Nesting of objects read in place. _EnterLevel counts every level and fails past kMaxLevels;
    // while recording it also enters a class-version level, whose map _LeaveLevel empties.
    bool _EnterLevel();
    void _LeaveLevel();
    // Recorded class-version levels.
    u32 GetLevel() const { return m_uLevel; }
    // Levels entered, recorded or not.
    u32 GetDepth() const { return m_uDepth; }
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
    // Loaders (see the ownership note at the top): no reference is held yet.
    void _ResetTableClaims();
    // Loaders: the references handed out from now on are held by table object holder, or by the
    // root for kRootHolder.
    static constexpr u32 kRootHolder = 0xFFFFFFFFu;
    void _SetClaimHolder(u32 holder) { m_uClaimHolder = holder; }
    // Loaders: a reference to table object index was handed out.
    void _ClaimTableObject(u32 index);
    // Loaders: a reference to the root was handed out.
    void _ClaimRoot();
    // A reference read and not kept (refused, or read only to be dropped): the last one handed out
    // to object by the current holder is no longer held.
    void _ReleaseReference(qISerializable* object);
    // Loaders: a holder that destroys what it holds takes object, just read as a reference, as its
    // own. An object of the load has one owner, whatever class holds it: a second taking is
    // refused, and so is taking the root (its caller's). A refusal is reported with the object's
    // class and what, the holder's list or member ("a cinematic's blocs"); the caller then drops
    // the reference (_ReleaseReference), so that nothing the load made is destroyed twice. Objects
    // the load did not make, and every taking by savers and releasing walks, are accepted.
    bool _TakeOwnership(qISerializable* object, const char* what);
    // At the end of a load, successful or not: destroys the table objects the root does not reach
    // along held references, after taking back the references they hold to objects of the load,
    // and empties the table. The objects the root reaches are left to the graph.
    void _DestroyUnreachedTableObjects();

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
    u32 m_uDepth = 0;
    // Bit d: the level entered at depth d entered a class-version level too.
    u32 m_uRecordedLevels = 0;
    qCTMap<u32, qSClassInfo> m_aLevelMaps[kMaxLevels];
    bool m_bRecordVersions = true;
    qCTVector<qSClassTableEntry> m_vClassTable;
    qCTVector<SClassLookup> m_vClassLookup;
    qCTVector<qISerializable*> m_vObjects;
    // Every reference handed out during a load, by holder.
    qCTVector<qSSerializerClaim> m_vClaims;
    // _TakeOwnership's record: the table objects by address, and which of them an owner took.
    struct STableSlot
    {
        const qISerializable* m_pObject;
        u32 m_uIndex;
    };
    qCTVector<STableSlot> m_vTableByAddress;
    qCTVector<u8> m_vTaken;
    u32 m_uClaimHolder = kRootHolder;
    qISerializable* m_pRoot = nullptr;
    qCTVector<qISerializable*> m_vPostLoad;
    qCTVector<qISerializable*> m_vOwned;
    bool m_bCooked = false;
    bool m_bReleasing = false;
    bool m_bFullObjects = true;
    bool m_bStrip = false;
    u32 m_uReports = 0;
    u32 m_uQuiet = 0;
};

// Holds back the reports of s while alive: for a read that may fail and be tried another way.
class qCQuietReports
{
public:
    explicit qCQuietReports(qISerializer& s) : m_rSerializer(s) { s._HoldReports(); }
    ~qCQuietReports() { m_rSerializer._ResumeReports(); }
    qCQuietReports(const qCQuietReports&) = delete;
    qCQuietReports& operator=(const qCQuietReports&) = delete;

private:
    qISerializer& m_rSerializer;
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
// How many elements to reserve for a stored count: no more than the input could hold.
u32 VectorReserve(qISerializer& s, u32 count);
// A reference to object, of another class than the one with typeId, was refused: reported, and
// handed back so that the load frees it.
void RefuseReference(qISerializer& s, qISerializable* object, u32 typeId);
void NodeListLabel(char (&out)[32], u32 index);
// Reads and checks a node list's stored count.
bool NodeListCount(qISerializer& s, u32& count);
// Reports a node that cannot join the list (null, or already in one).
void RefuseNode(qISerializer& s, qISerializable* object, u32 index);
} // namespace SerializerDetail

// Vectors: u32 "Vector.Length", then each element labelled "Vector[i]". Reading empties the vector
// first, then appends the elements as they are read: a stored count alone allocates no more than
// the input can hold. serializeElement(s, element, label) serialises one element.
template <class T, class F>
bool SerializeVectorWith(qISerializer& s, qCTVector<T>& vector, F&& serializeElement)
{
    char label[32];
    if (s.IsSaving() || s.IsReleasing())
    {
        u32 count = vector.GetCount();
        bool tagged = false;
        if (s.IsSaving() && !SerializerDetail::VectorCount(s, count, tagged))
            return false;
        for (u32 i = 0; i < vector.GetCount(); ++i)
        {
            SerializerDetail::ElementLabel(label, i);
            if (!serializeElement(s, vector[i], label))
                return false;
        }
        return true;
    }
    vector.Clear();
    u32 count = 0;
    bool tagged = false;
    if (!SerializerDetail::VectorCount(s, count, tagged))
        return false;
    vector.Reserve(SerializerDetail::VectorReserve(s, count));
    // Loaders do not read labels: none is formatted per element.
    for (u32 i = 0; i < count; ++i)
        if (!serializeElement(s, *vector.AppendDefault(), ""))
            return false;
    SerializerDetail::VectorClose(s, tagged);
    return true;
}

template <class T, int N>
bool qISerializer::SerializeNodeList(qCTNodeList<T, N>& list)
{
    static_assert(std::is_base_of_v<qISerializable, T>, "a stored node list holds serialisable objects");
    Comment("typeof(_qCNodeList)");
    if (IsSaving())
    {
        char label[32];
        u32 count = list.GetCount();
        if (!SerializeUInt(count, "NodeList.Length"))
            return false;
        u32 index = 0;
        for (T* node : list)
        {
            SerializerDetail::NodeListLabel(label, index++);
            qISerializable* object = node;
            if (!SerializeReference(&object, label))
                return false;
        }
        return true;
    }
    if (IsReleasing())
    {
        // Nodes made by the load being undone are its to free: they leave the list.
        for (T* node = list.GetFirst(); node != list.GetEnd();)
        {
            T* next = qCTNodeList<T, N>::Next(node);
            qISerializable* object = node;
            if (!SerializeReference(&object, nullptr))
                return false;
            if (!object)
                qCTNodeList<T, N>::Unlink(node);
            node = next;
        }
        return true;
    }
    u32 count = 0;
    if (!SerializerDetail::NodeListCount(*this, count))
        return false;
    T* before = list.GetLast();
    for (u32 i = 0; i < count; ++i)
    {
        qISerializable* object = nullptr;
        bool ok = SerializeReference(&object, "");
        if (ok)
        {
            T* node = object ? dynamic_cast<T*>(object) : nullptr;
            ok = false;
            if (object && !node)
                SerializerDetail::RefuseReference(*this, object, T::kTypeId);
            else if (!node || node->IsLinked())
                SerializerDetail::RefuseNode(*this, object, i);
            else
            {
                list.Append(node);
                ok = true;
            }
        }
        if (!ok)
        {
            // Undo this read: every node it appended is handed back.
            T* node = before ? qCTNodeList<T, N>::Next(before) : list.GetFirst();
            while (node != list.GetEnd())
            {
                T* next = qCTNodeList<T, N>::Next(node);
                qCTNodeList<T, N>::Unlink(node);
                _ReleaseReference(node);
                node = next;
            }
            return false;
        }
    }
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

// A pointer to an object of a serialisable class, as an object reference. Reading refuses (and
// hands back) a reference to an object of another class rather than mistyping it.
template <class T>
    requires(std::is_base_of_v<qISerializable, T> && !std::is_same_v<T, qISerializable>)
bool SerializeTypedReference(qISerializer& s, T*& pointer, const char* label)
{
    qISerializable* object = pointer;
    if (!s.SerializeReference(&object, label))
        return false;
    if (s.IsSaving())
        return true;
    T* typed = object ? dynamic_cast<T*>(object) : nullptr;
    if (object && !typed)
    {
        SerializerDetail::RefuseReference(s, object, T::kTypeId);
        return false;
    }
    pointer = typed;
    return true;
}

// Pointers to a serialisable class: each element is an object reference (SerializeTypedReference).
template <class T>
    requires(std::is_base_of_v<qISerializable, T> && !std::is_same_v<T, qISerializable>)
bool SerializeVector(qISerializer& s, qCTVector<T*>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, T*& element, const char* label) {
        return SerializeTypedReference(ser, element, label);
    });
}

// Loaders, for a holder that destroys the elements of vector, just read: each is taken
// (qISerializer::_TakeOwnership, what naming the list); a refused one leaves the list and its
// reference is handed back. False when one was refused.
template <class T>
    requires(std::is_base_of_v<qISerializable, T>)
bool TakeOwnedReferences(qISerializer& s, qCTVector<T*>& vector, const char* what)
{
    bool taken = true;
    for (u32 i = 0; i < vector.GetCount();)
    {
        qISerializable* object = vector[i];
        if (s._TakeOwnership(object, what))
        {
            ++i;
            continue;
        }
        s._ReleaseReference(object);
        vector.RemoveAt(i);
        taken = false;
    }
    return taken;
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

bool SerializeVector(qISerializer& s, qCTVector<bool>& vector);

class qCColor;
// Four unlabelled floats (r, g, b, a).
bool Serialize(qISerializer& s, qCColor& color);

// One element of a vector or an array under label: the serializer's operation for the native
// types and strings, SerializeObject for serialisable classes, and the type's own unlabelled
// Serialize(s, value) for the other value types (qCVec3, qCColor...).
namespace SerializerDetail
{
inline bool Element(qISerializer& s, bool& v, const char* label) { return s.SerializeBool(v, label); }
inline bool Element(qISerializer& s, float& v, const char* label) { return s.SerializeFloat(v, label); }
inline bool Element(qISerializer& s, i32& v, const char* label) { return s.SerializeInt(v, label); }
inline bool Element(qISerializer& s, u32& v, const char* label) { return s.SerializeUInt(v, label); }
inline bool Element(qISerializer& s, qCTString<qChar>& v, const char* label) { return s.SerializeString(v, label); }
template <class T>
    requires std::is_base_of_v<qISerializable, T>
bool Element(qISerializer& s, T& v, const char* label)
{
    return s.SerializeObject(v, label);
}
template <class T>
    requires(!std::is_base_of_v<qISerializable, T> && requires(qISerializer& s, T& v) { Serialize(s, v); })
bool Element(qISerializer& s, T& v, const char*)
{
    return Serialize(s, v);
}
void ArrayLabel(char (&out)[32], u32 index);
} // namespace SerializerDetail

// Vectors of value types that serialise themselves without labels (qCVec3, qCColor...).
template <class T>
    requires(!std::is_base_of_v<qISerializable, T> && !std::is_pointer_v<T> &&
             requires(qISerializer& s, T& v) { Serialize(s, v); })
bool SerializeVector(qISerializer& s, qCTVector<T>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, T& element, const char*) {
        return Serialize(ser, element);
    });
}

// A fixed array: the comment "typeof(_qCArray)", u32 "Array.Length" = N, then each element under
// "Array[i]". Reading takes the stored count: the first min(count, N) elements are read, further
// stored ones read and dropped, elements beyond the count reset to their default. A stored count
// above kMaxStoredArrayLength fails the read before any element.
inline constexpr u32 kMaxStoredArrayLength = 1000000;
template <class T, u32 N>
bool SerializeArray(qISerializer& s, T (&values)[N])
{
    char label[32];
    s.Comment("typeof(_qCArray)");
    u32 count = N;
    if (!s.SerializeUInt(count, s.IsSaving() ? "Array.Length" : ""))
        return false;
    if (s.IsSaving() || s.IsReleasing())
    {
        for (u32 i = 0; i < N; ++i)
        {
            SerializerDetail::ArrayLabel(label, i);
            if (!SerializerDetail::Element(s, values[i], label))
                return false;
            s.Comment("\n");
        }
        return true;
    }
    if (count > kMaxStoredArrayLength)
        return false;
    // Each stored element reads at least one value: a count larger than the input fails there.
    for (u32 i = 0; i < count; ++i)
    {
        if (i < N)
        {
            if (!SerializerDetail::Element(s, values[i], ""))
                return false;
            continue;
        }
        T dropped{};
        if (!SerializerDetail::Element(s, dropped, ""))
            return false;
    }
    for (u32 i = count; i < N; ++i)
        values[i] = T{};
    return true;
}

// The last value of an enumeration: Count - 1 for one that ends with Count, else a specialisation.
template <class E>
struct qSTEnumLast;

template <class E>
constexpr u32 EnumLastValue()
{
    if constexpr (requires { E::Count; })
        return u32(E::Count) - 1;
    else
        return u32(qSTEnumLast<E>::kValue);
}

// A choice without a meta enumeration, as an unlabelled 32-bit word (an i32 when asSigned, else a
// u32). Reading refuses a value past last (a negative one too) with an error naming what, and
// leaves the value unchanged.
bool SerializeBoundedWord(qISerializer& s, u32& value, u32 last, bool asSigned, const char* what);
template <class E>
    requires std::is_enum_v<E>
bool SerializeBoundedWord(qISerializer& s, E& value, u32 last, bool asSigned, const char* what)
{
    u32 word = u32(value);
    if (!SerializeBoundedWord(s, word, last, asSigned, what))
        return false;
    value = E(word);
    return true;
}

// An enumeration as an unlabelled i32. Reading refuses a value past the last enumerator (compared
// unsigned) and leaves the value unchanged.
template <class E>
    requires std::is_enum_v<E>
bool SerializeEnum(qISerializer& s, E& value)
{
    i32 stored = i32(value);
    if (!s.SerializeInt(stored, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    if (u32(stored) > EnumLastValue<E>())
    {
        s.ReportError("the enumeration value %d, past the last one (%u)", stored, EnumLastValue<E>());
        return false;
    }
    value = E(stored);
    return true;
}

// Member entry points: a class's Serialize calls Serialize(s, member) member by member.
template <class T>
    requires requires(qISerializer& s, qCTVector<T>& v) { SerializeVector(s, v); }
bool Serialize(qISerializer& s, qCTVector<T>& vector)
{
    return SerializeVector(s, vector);
}

template <class T, u32 N>
bool Serialize(qISerializer& s, T (&values)[N])
{
    return SerializeArray(s, values);
}

template <class E>
    requires std::is_enum_v<E>
bool Serialize(qISerializer& s, E& value)
{
    return SerializeEnum(s, value);
}
