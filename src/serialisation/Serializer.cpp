/*
 * Carries the format-independent half of saving and loading: error reports, class versions,
 * nesting levels, post-load, ownership and helpers for common values, on top of the primitive
 * calls that concrete serializers supply. SerializeRoot sets the root that later checks compare
 * against. References are recorded as claims from a holder to a table object or the root;
 * _DestroyUnreachedTableObjects follows them from the root and destroys the rest. Class versions
 * come from the class table or, when it is empty, from the map of the innermost recorded level.
 * The value helpers ask IsSaving where the two directions differ.
 */
#include "kernel/serialize/Serializer.h"

#include "kernel/containers/BitVector.h"
#include "kernel/color/Color.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/system/Log.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/DependencyParser.h"
#include "meta/Serializable.h"

#include <algorithm>
#include <cinttypes>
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
    // Object-table entries get PostLoad twice; a second hand-over must not free the object twice.
    if (!object)
        return;
    for (qISerializable* owned : m_vOwned)
        if (owned == object)
            return;
    m_vOwned.Append(object);
}

// Takes out the first entry only. The object-table pass of _RunPostLoad is separate and still
// reaches the object if it is listed there.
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

void qISerializer::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportErrorV(format, args);
    va_end(args);
}

void qISerializer::ReportErrorV(const char* format, va_list args)
{
    // A quiet serializer neither logs nor counts, so m_uReports counts the errors that were
    // logged.
    if (m_uQuiet)
        return;
    ++m_uReports;
    qCTString<qChar> name;
    GetStreamName(name);
    qCTString<qChar> text;
    text.AppendFormatV(format, args);
    qLogError("%s: %s", name.IsEmpty() ? "<Unnamed Stream>" : name.CStr(), text.CStr());
}

bool qISerializer::SerializeDataBlock(qCTVector<u8>& bytes, u32 size, const char* label)
{
    if (IsSaving())
    {
        if (bytes.GetCount() < size)
        {
            ReportError("a byte block of %u bytes holds only %u", size, bytes.GetCount());
            return false;
        }
        return SerializeData(bytes.GetData(), size, label);
    }
    bytes.Clear();
    if (IsReleasing())
        return true;
    // Loaders without a block reader of their own size the block first: never beyond the input.
    const u64 remaining = GetBytesRemaining();
    // With 40 bytes left, a block of 100 is refused here, before Resize allocates anything. A
    // loader that cannot tell its remaining size goes on, and the read itself has to fail.
    if (remaining != kUnknownSize && size > remaining)
    {
        ReportError("a byte block of %u bytes, where %" PRIu64 " bytes remain", size, remaining);
        return false;
    }
    bytes.Resize(size);
    return SerializeData(bytes.GetData(), size, label);
}

bool qISerializer::SerializeRoot(qISerializable* root, const char* rootName)
{
    // Set before the parser runs: claims, ownership and post-load all tell the root from other
    // objects by this pointer.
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
    // Read into a temporary, so a failed read leaves id as it was.
    qCTString<qChar> name;
    if (!SerializeString(name, nullptr))
        return false;
    id.SetNameString(name);
    return true;
}

// Class tables and versions

void qISerializer::_AddClassChainTo(qCTVector<qSClassTableEntry>& table, const qIMetaClass* meta)
{
    // Walks from the class towards its root base and stops at the first id already listed, since
    // the walk that listed it went on to its bases. When a base class is in the table already,
    // adding a class derived directly from it appends one entry.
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
    // Being const, this cannot build the lookup. It uses the lookup when its length matches the
    // table and otherwise scans; both ways give the first entry with the id. index is written only
    // on a hit.
    if (m_vClassLookup.GetCount() == m_vClassTable.GetCount() && !m_vClassTable.IsEmpty())
    {
        // The lookup keeps equal ids in table order: the first match is the first entry.
        const SClassLookup* found =
            std::lower_bound(m_vClassLookup.begin(), m_vClassLookup.end(), typeId,
                             [](const SClassLookup& entry, u32 id) { return entry.m_uId < id; });
        if (found == m_vClassLookup.end() || found->m_uId != typeId)
            return nullptr;
        index = found->m_uIndex;
        return &m_vClassTable[index];
    }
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
    // Only a difference in length causes a rebuild, so entries have to keep their ids and order
    // while the table's length stays the same.
    if (m_vClassLookup.GetCount() == m_vClassTable.GetCount())
        return;
    m_vClassLookup.Shrink(0);
    m_vClassLookup.Reserve(m_vClassTable.GetCount());
    for (u32 i = 0; i < m_vClassTable.GetCount(); ++i)
        m_vClassLookup.Append(SClassLookup{m_vClassTable[i].m_uId, i});
    // Each entry after every entry with a smaller or equal key: a stable sort by id.
    std::stable_sort(m_vClassLookup.begin(), m_vClassLookup.end(),
                     [](const SClassLookup& a, const SClassLookup& b) { return a.m_uId < b.m_uId; });
}

qSClassInfo qISerializer::GetClassVersion(u32 typeId)
{
    // A table that is not empty has the last word: a class it does not list gets a default
    // version, and the level maps are not asked.
    if (!m_vClassTable.IsEmpty())
    {
        _BuildClassLookup();
        // A search for the first id not below typeId. For ids 10, 20, 20, 30 and typeId 20, hi
        // goes 4, 2, 1 and lo then becomes 1, the first of the equal entries.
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
    // If the table lacks the class and versions are being recorded, its registered version is
    // noted in the innermost level, replacing an earlier note. While the table is empty,
    // GetClassVersion answers from this note.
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
    // Other flags are ignored. For this one a null value, or text other than "1", clears it.
    if (name && std::strcmp(name, "Cooked") == 0)
        m_bCooked = value && std::strcmp(value, "1") == 0;
}

// Nesting levels

bool qISerializer::_EnterLevel()
{
    // Counted in every state: the nesting is recursion, whatever is recorded.
    if (m_uDepth >= kMaxLevels)
        return false;
    // m_uDepth counts the nested objects, m_uLevel only those that own a version map, so the two
    // part when recording is off.
    const bool record = m_bRecordVersions && m_uLevel < kMaxLevels;
    if (record)
        ++m_uLevel;
    // One bit per depth remembers whether that level has a map. Entering at depth 2 while
    // recording sets the bit of value 4 and moves to depth 3; without recording the bit is
    // cleared, so an older level's mark does not linger. Shifting 1u needs kMaxLevels to stay at
    // 32 or below.
    m_uRecordedLevels = (m_uRecordedLevels & ~(1u << m_uDepth)) | (record ? 1u << m_uDepth : 0u);
    ++m_uDepth;
    return true;
}

void qISerializer::_LeaveLevel()
{
    if (m_uDepth == 0)
        return;
    --m_uDepth;
    // Only a level entered while recording has a map to leave, even when recording changed since.
    if ((m_uRecordedLevels & (1u << m_uDepth)) == 0 || m_uLevel == 0)
        return;
    // Emptied on leaving, so the next object at this level does not inherit versions.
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
    // The root is left out because _RunPostLoad calls it separately, ahead of the queue.
    if (object && object != m_pRoot && object->NeedsPostLoad())
        m_vPostLoad.Append(object);
}

void qISerializer::_RunPostLoad()
{
    // The order is root, queue, then object table. An object that is both queued and in the table
    // is called in both passes, so a PostLoad has to bear a second run.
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
    m_vClaims.Clear();
    m_uClaimHolder = kRootHolder;
    m_vTableByAddress.Clear();
    m_vTaken.Clear();
}

// Lets a table object have one owner per load. The first caller marks its slot in m_vTaken and
// gets true; a second gets a report and false, because two owners would both destroy it. The root
// is refused at once. Null, saving and releasing pass without a mark.
bool qISerializer::_TakeOwnership(qISerializable* object, const char* what)
{
    if (!object || IsSaving() || IsReleasing())
        return true;
    const qIMetaClass* meta = object->GetMetaClass();
    const char* className = meta ? meta->GetName().CStr() : "?";
    if (!what)
        what = "a holder";
    if (object == m_pRoot)
    {
        ReportError("%s: the root object (class %s) is its reader's; it cannot be owned within the file", what,
                    className);
        return false;
    }
    {
        // The table is complete before any body is read: its addresses are sorted once per load.
        const u32 count = m_vObjects.GetCount();
        // A length that differs means the sorted list was not built for this table;
        // _ResetTableClaims empties both lists for the next load. m_vTaken is read right after
        // Resize, which relies on new elements being zero.
        if (m_vTaken.GetCount() != count)
        {
            m_vTableByAddress.Clear();
            m_vTableByAddress.Reserve(count);
            for (u32 i = 0; i < count; ++i)
                if (m_vObjects[i])
                    m_vTableByAddress.Append({m_vObjects[i], i});
            std::sort(m_vTableByAddress.begin(), m_vTableByAddress.end(),
                      [](const STableSlot& a, const STableSlot& b) { return a.m_pObject < b.m_pObject; });
            m_vTaken.Clear();
            m_vTaken.Resize(count);
        }
        const STableSlot* slot = std::lower_bound(
            m_vTableByAddress.begin(), m_vTableByAddress.end(), object,
            [](const STableSlot& a, const qISerializable* key) { return a.m_pObject < key; });
        // An object outside the table is not tracked and may be owned. The last test covers a slot
        // that has changed since the sort.
        if (slot == m_vTableByAddress.end() || slot->m_pObject != object || m_vObjects[slot->m_uIndex] != object)
            return true;
        const u32 index = slot->m_uIndex;
        if (!m_vTaken[index])
        {
            m_vTaken[index] = 1;
            return true;
        }
        ReportError("%s: object %u of the object table (class %s) is owned by another object of the file "
                    "already; the second owner is refused",
                    what, index, className);
        return false;
    }
}

// One claim is recorded per reference, duplicates included, so taking one back leaves the others
// in force.
void qISerializer::_ClaimTableObject(u32 index)
{
    if (index < m_vObjects.GetCount())
        m_vClaims.Append({m_uClaimHolder, index});
}

void qISerializer::_ClaimRoot()
{
    // The root holding itself changes nothing; another object holding the root must let go of it
    // before that object is destroyed.
    if (m_uClaimHolder != kRootHolder)
        m_vClaims.Append({m_uClaimHolder, kRootHolder});
}

void qISerializer::_ReleaseReference(qISerializable* object)
{
    // For the root the table search is skipped and target stays kRootHolder; for other objects
    // IndexOf fills it in.
    u32 target = kRootHolder;
    if (!object || (object != m_pRoot && !m_vObjects.IndexOf(object, target)))
        return;
    // Undoes the current holder's newest claim on the object, and just one: with two references to
    // it, the other still counts.
    for (u32 i = m_vClaims.GetCount(); i-- > 0;)
        if (m_vClaims[i].m_uHolder == m_uClaimHolder && m_vClaims[i].m_uTarget == target)
        {
            m_vClaims.RemoveAt(i);
            return;
        }
}

void qISerializer::ReleaseReferenceOf(qISerializable* holder, qISerializable* object)
{
    u32 index = kRootHolder;
    if (!holder || (holder != m_pRoot && !m_vObjects.IndexOf(holder, index)))
        return;
    // _ReleaseReference acts for m_uClaimHolder, so holder's index is put there for the call and
    // the previous one restored.
    const u32 previous = m_uClaimHolder;
    m_uClaimHolder = index;
    _ReleaseReference(object);
    m_uClaimHolder = previous;
}

namespace
{
// Walks an object a load is about to destroy and sets every reference it holds to an object of
// that load, or to its root, to null, so that its destructor frees none of them. Values read as
// zero or empty: the object is discarded, only its references matter. Objects owned in place are
// walked at their classes' current versions, the fullest layout.
class qCReferenceReleaser final : public qISerializer
{
public:
    // The list is sorted because SerializeReference uses a binary search on it. version is that of
    // the load, so that tests on the format version take the same branches as they did while
    // reading.
    qCReferenceReleaser(const qCTVector<qISerializable*>& made, qISerializable* root, qSClassVersion version)
        : m_oVersion(version)
    {
        m_bReleasing = true;
        m_pRoot = root;
        m_uQuiet = 1; // a walk that stops early has nothing to report
        m_vLoaded.Reserve(made.GetCount() + 1);
        for (qISerializable* object : made)
            if (object)
                m_vLoaded.Append(object);
        if (root)
            m_vLoaded.Append(root);
        std::sort(m_vLoaded.begin(), m_vLoaded.end());
    }

    void Release(qISerializable& object) { (void)SerializeObject(object, nullptr); }

    bool IsSaving() const override { return false; }
    bool SerializeData(void* data, u32 size, const char*) override
    {
        if (data && size)
            std::memset(data, 0, size);
        return true;
    }
    bool SerializeWideChars(qCharW* chars, u32 count, const char*) override
    {
        if (chars && count)
            std::memset(chars, 0, u64(count) * sizeof(qCharW));
        return true;
    }
    bool SerializeChars(qChar* chars, u32 length, const char*) override
    {
        if (chars && length)
            std::memset(chars, 0, length);
        return true;
    }
    bool SerializeWideString(qCTString<qCharW>& value, const char*) override
    {
        value.Clear();
        return true;
    }
    bool SerializeString(qCTString<qChar>& value, const char*) override
    {
        value.Clear();
        return true;
    }
    bool SerializeUChar(u8& value, const char*) override { return Zero(value); }
    bool SerializeBool(bool& value, const char*) override { return Zero(value); }
    bool SerializeFloat(float& value, const char*) override { return Zero(value); }
    bool SerializeUInt64(u64& value, const char*) override { return Zero(value); }
    bool SerializeInt64(i64& value, const char*) override { return Zero(value); }
    bool SerializeUInt(u32& value, const char*) override { return Zero(value); }
    bool SerializeInt(i32& value, const char*) override { return Zero(value); }
    bool SerializeDataBlock(qCTVector<u8>& bytes, u32, const char*) override
    {
        bytes.Clear();
        return true;
    }
    bool SerializeObject(qISerializable& object, const char*) override
    {
        if (!_EnterLevel())
            return false;
        // This serializer's class table is empty, so GetClassVersion looks in the level map. Each
        // class of the chain gets its entry before Serialize runs; without one it would get a
        // default version and might skip members that hold references.
        if (qCTMap<u32, qSClassInfo>* map = _GetLevelMap())
            for (const qIMetaClass* meta = object.GetMetaClass(); meta; meta = meta->GetBaseClass())
            {
                const qSClassVersion current = meta->GetClassVersion();
                qSClassInfo* slot = map->Find(meta->GetTypeId());
                if (!slot)
                    slot = map->InsertKey(meta->GetTypeId());
                *slot = {current.m_u16Major, current.m_u16Minor};
            }
        const bool ok = object.Serialize(*this);
        _LeaveLevel();
        return ok;
    }
    bool SerializeReference(qISerializable** object, const char*) override
    {
        // References to objects the load did not make keep their value.
        if (object && *object && std::binary_search(m_vLoaded.begin(), m_vLoaded.end(), *object))
            *object = nullptr;
        return true;
    }
    qSClassVersion GetVersion() const override { return m_oVersion; }

private:
    template <class T>
    static bool Zero(T& value)
    {
        value = T();
        return true;
    }

    qCTVector<qISerializable*> m_vLoaded; // sorted
    qSClassVersion m_oVersion;
};
} // namespace

// Destroys the table objects that no chain of claims links to the root. Reference counts would not
// do: two objects that hold only each other are still unreached here, and go. Afterwards the table
// and the claims are empty; reached objects live on with the root's graph.
void qISerializer::_DestroyUnreachedTableObjects()
{
    const u32 count = m_vObjects.GetCount();
    if (count == 0)
    {
        m_vClaims.Clear();
        return;
    }
    // The claims grouped by holder (the root's last), then a walk from the root's.
    qCTVector<u32> first;
    // Sorts the claims into one flat array by counting. Slot i is table object i, slot count is
    // the root, and the targets of a slot run from first[slot] up to, not including, first[slot +
    // 1]. With three objects and the claims root to 0, 0 to 1 and 2 to 1, first becomes 0, 1, 1,
    // 2, 3 and targets 1, 1, 0.
    first.Resize(count + 2);
    auto slotOf = [count](u32 holder) { return holder == kRootHolder ? count : holder; };
    for (const qSSerializerClaim& claim : m_vClaims)
        if (claim.m_uHolder == kRootHolder || claim.m_uHolder < count)
            ++first[slotOf(claim.m_uHolder) + 1];
    for (u32 i = 1; i < count + 2; ++i)
        first[i] += first[i - 1];
    qCTVector<u32> targets;
    targets.Resize(first[count + 1]);
    {
        qCTVector<u32> next(first);
        for (const qSSerializerClaim& claim : m_vClaims)
            if (claim.m_uHolder == kRootHolder || claim.m_uHolder < count)
                targets[next[slotOf(claim.m_uHolder)]++] = claim.m_uTarget;
    }
    qCTVector<u8> reached;
    reached.Resize(count);
    qCTVector<u32> pending;
    // Starts at the root's slot. In the example it finds 0, then 1, and object 2 stays unreached.
    // Marking a target before it is pushed puts it on the stack once, so cycles end; a claim on
    // the root is no table index and is passed over.
    pending.Append(count);
    while (!pending.IsEmpty())
    {
        const u32 slot = *pending.Last();
        pending.RemoveAt(pending.GetCount() - 1);
        for (u32 i = first[slot]; i < first[slot + 1]; ++i)
        {
            const u32 target = targets[i];
            if (target < count && !reached[target])
            {
                reached[target] = 1;
                pending.Append(target);
            }
        }
    }

    // What the root does not reach is ours: first every such object that holds references lets
    // go of them, then all are destroyed, so that no destructor meets another's object.
    qCTVector<u32> unreached;
    // The root belongs to the caller, so it is spared even if the table lists it.
    for (u32 i = 0; i < count; ++i)
        if (!reached[i] && m_vObjects[i] && m_vObjects[i] != m_pRoot)
            unreached.Append(i);
    if (!unreached.IsEmpty())
    {
        // Given the whole table, not just the unreached part: a doomed object may also refer to
        // one that lives on, and its destructor must not free that. Objects that claimed nothing
        // are not walked.
        qCReferenceReleaser releaser(m_vObjects, m_pRoot, GetVersion());
        for (u32 i : unreached)
            if (first[i + 1] > first[i])
                releaser.Release(*m_vObjects[i]);
        for (u32 i : unreached)
        {
            qISerializable* object = m_vObjects[i];
            m_vObjects[i] = nullptr;
            object->GetMetaClass()->DeleteInstance(object);
        }
    }
    m_vObjects.Clear();
    m_vClaims.Clear();
}

// Helpers

namespace SerializerDetail
{
// Reads or writes a vector's length; on loading, count is assigned only once the value has passed
// the limit. tagged tells the caller to finish with VectorClose, which takes the closing word of
// the old form.
bool VectorCount(qISerializer& s, u32& count, bool& tagged)
{
    tagged = false;
    if (s.IsSaving())
        return s.SerializeUInt(count, "Vector.Length");
    u32 value = 0;
    bool read = false;
    {
        // The count is tried twice; only the second failure is one.
        qCQuietReports quiet(s);
        read = s.SerializeUInt(value, "");
    }
    if (!read && !s.SerializeUInt(value, ""))
        return false;
    if (value == kOldVectorTag)
    {
        // Old files wrote the vector as an object: its class record, the base's, then the count.
        // The records are not checked; a cut file fails at the count.
        qCTString<qChar> className;
        u32 major = 0, minor = 0;
        {
            qCQuietReports quiet(s);
            s.SerializeString(className, "");
            s.SerializeUInt(major, "");
            s.SerializeUInt(minor, "");
            // A record that names qISerializable itself has no base, so no second record follows.
            if (!(className == qCTString<qChar>("qISerializable")))
            {
                qCTString<qChar> baseName;
                s.SerializeString(baseName, "");
                s.SerializeUInt(major, "");
                s.SerializeUInt(minor, "");
            }
        }
        if (!s.SerializeUInt(value, ""))
            return false;
        tagged = true;
    }
    if (value > kSerializeVectorMaxCount)
    {
        s.ReportError("a vector of %u elements, more than the %u allowed", value, kSerializeVectorMaxCount);
        return false;
    }
    count = value;
    return true;
}

// Only the old tagged form ends with a closing word. It has to be consumed there, and must not be
// looked for elsewhere, so that the next member is read from its own start.
void VectorClose(qISerializer& s, bool tagged)
{
    if (!tagged)
        return;
    // The closing word's value and result are not checked.
    qCQuietReports quiet(s);
    u32 close = 0;
    (void)s.SerializeUInt(close, "");
}

void ElementLabel(char (&out)[32], u32 index)
{
    // "Vector[%d]" of the index as a signed int, without the formatter: savers label every
    // element of every vector.
    static constexpr char kPrefix[] = "Vector[";
    std::memcpy(out, kPrefix, sizeof(kPrefix) - 1);
    char* p = out + sizeof(kPrefix) - 1;
    const i32 value = i32(index);
    u32 magnitude = index;
    if (value < 0)
    {
        *p++ = '-';
        // Unsigned negation also works for the lowest value: 2147483648 stays itself, where
        // negating the i32 would overflow.
        magnitude = 0u - index;
    }
    // For index 12 the digits come out as 2, 1 and are written back in reverse, giving
    // "Vector[12]". The longest result, "Vector[-2147483648]", takes 20 bytes with its terminator.
    char digits[10];
    u32 n = 0;
    do
    {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n != 0)
        *p++ = digits[--n];
    *p++ = ']';
    *p = '\0';
}

void NodeListLabel(char (&out)[32], u32 index)
{
    std::snprintf(out, sizeof(out), "NodeList.Item[%d]", int(index));
}

// For loading only, since value starts at 0 and not at count. Unlike VectorCount it has neither
// the second try nor the old tagged form.
bool NodeListCount(qISerializer& s, u32& count)
{
    u32 value = 0;
    if (!s.SerializeUInt(value, ""))
        return false;
    if (value > kSerializeVectorMaxCount)
    {
        s.ReportError("a node list of %u nodes, more than the %u allowed", value, kSerializeVectorMaxCount);
        return false;
    }
    count = value;
    return true;
}

void RefuseNode(qISerializer& s, qISerializable* object, u32 index)
{
    if (!object)
    {
        s.ReportError("node %u of a node list is null", index);
        return;
    }
    s._ReleaseReference(object);
    s.ReportError("node %u of a node list is already in a list", index);
}

u32 VectorReserve(qISerializer& s, u32 count)
{
    // Elements of unknown size: an input that cannot tell reserves nothing, the vector grows as
    // the elements arrive.
    const u64 remaining = s.GetBytesRemaining();
    if (remaining == qISerializer::kUnknownSize)
        return 0;
    // Counts on at least one byte per element: with 500 bytes left, a length of 1000000 reserves
    // 500. This is a starting capacity and does not limit the vector.
    return remaining < count ? u32(remaining) : count;
}

void RefuseReference(qISerializer& s, qISerializable* object, u32 typeId)
{
    s._ReleaseReference(object);
    const qIMetaClass* expected = FindMetaClassById(typeId, false);
    const qIMetaClass* found = object ? object->GetMetaClass() : nullptr;
    s.ReportError("a reference to an object of class %s where one of class %s is expected",
                  found ? found->GetName().CStr() : "?", expected ? expected->GetName().CStr() : "?");
}
} // namespace SerializerDetail

// The typed overloads share SerializeVectorWith and supply just the step for one element, with the
// label it passes in.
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
        // A matrix element is sixteen floats in GetData order, under one fixed label instead of
        // the element's.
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
        // The level count goes first, then an id and its const flag for each level.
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
    // Reset first because Push adds to the key; a read that fails midway leaves the levels read so
    // far.
    key = qSMetaTypeKey{};
    u32 count = 0;
    if (!s.SerializeUInt(count, nullptr))
        return false;
    // The key has room for this many levels only.
    if (count > qSMetaTypeKey::kMaxIds)
    {
        s.ReportError("a type key of %u levels, more than the %u a key holds", count, u32(qSMetaTypeKey::kMaxIds));
        return false;
    }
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
    // In 64 bits: a count near 2^32 needs 2^29 bytes, not the few its 32-bit sum wraps to.
    const u32 bytes = u32((u64(count) + 7) / 8);
    // For 9 bits, bytes is (9 + 7) / 8 = 2: a started byte is stored whole.
    if (s.IsSaving())
        return s.SerializeData(bits.GetData(), bytes, "Bytes");
    // The bits are sized only once their bytes have been read: a count alone allocates nothing.
    qCTVector<u8> data;
    if (!s.SerializeDataBlock(data, bytes, "Bytes"))
        return false;
    if (s.IsReleasing())
        return true;
    bits.Resize(count);
    std::memcpy(bits.GetData(), data.GetData(), bytes);
    return true;
}

bool SerializeUShort(qISerializer& s, u16& value, const char* label)
{
    // Stored as a 32-bit word; on reading only the low 16 bits are kept, so 65537 comes back as 1.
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
    if (!s.SerializeInt(value, label))
        return false;
    // Checked in both directions, so saving an index out of range fails too, after the word was
    // written. With a count of 0 no index passes.
    if (value >= 0 && value < count)
        return true;
    s.ReportError("index %d of %s outside 0 to %d", value, label ? label : "a list", count - 1);
    return false;
}

bool SerializeVector(qISerializer& s, qCTVector<bool>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, bool& v, const char* label) {
        return ser.SerializeBool(v, label);
    });
}

bool Serialize(qISerializer& s, qCColor& color)
{
    return s.SerializeFloat(color.m_fR, nullptr) && s.SerializeFloat(color.m_fG, nullptr) &&
           s.SerializeFloat(color.m_fB, nullptr) && s.SerializeFloat(color.m_fA, nullptr);
}

void SerializerDetail::ArrayLabel(char (&out)[32], u32 index)
{
    std::snprintf(out, sizeof(out), "Array[%d]", int(index));
}

bool SerializeBoundedWord(qISerializer& s, u32& value, u32 last, bool asSigned, const char* what)
{
    u32 stored = value;
    if (asSigned)
    {
        i32 word = i32(value);
        if (!s.SerializeInt(word, ""))
            return false;
        stored = u32(word);
    }
    else if (!s.SerializeUInt(stored, ""))
        return false;
    if (s.IsSaving())
        return true;
    // The test is unsigned even for signed words: a stored -1 is 4294967295 here, so a single
    // comparison refuses it for any smaller last. value changes only after the test.
    if (stored > last)
    {
        if (asSigned)
            s.ReportError("%s value %d is past the last one (%u)", what, i32(stored), last);
        else
            s.ReportError("%s value %u is past the last one (%u)", what, stored, last);
        return false;
    }
    value = stored;
    return true;
}
