/*
 * Saves and loads single statistic values and the two flag maps of a tree view memo. The memo
 * wraps its maps in small storage adapters, which the serializer handles as objects, and picks the
 * old or the current layout by the stored class version. Counts read from input are checked
 * against the bytes left before the entries are read.
 */
#include "ui/tools/LiveStat.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/RootClasses.h"

Q_META_CLASS_REGISTER(qILiveStatValue, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCLiveStatFloat, qILiveStatValue, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCLiveStatUInt, qILiveStatValue, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEditorMemoTreeViewStatus, qISerializable, MetaClassOption_None,
                      &qCEditorMemoTreeViewStatus::_RegisterMembers)

bool qCLiveStatFloat::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fValue, nullptr);
}

bool qCLiveStatUInt::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uValue, nullptr);
}

void qCEditorMemoTreeViewStatus::_RegisterMembers(qIMetaClass* meta)
{
    // Serialize compares the stored minor version with 0 to recognise the old layout, so this
    // number must not go back to 0.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
}

namespace
{
// A stored count no input could hold is refused before anything is read for it.
bool CountFits(qISerializer& s, u32 count, u32 entryBytes)
{
    const u64 remaining = s.GetBytesRemaining();
    if (remaining == qISerializer::kUnknownSize || u64(count) * entryBytes <= remaining)
        return true;
    s.ReportError("a tree view memo lists %u entries where %llu bytes remain", count,
                  static_cast<unsigned long long>(remaining));
    return false;
}

bool SerializeFlagMap(qISerializer& s, qCTMap<qCTString<qChar>, bool>& map)
{
    // Holds the size to write when saving and is overwritten with the stored size when loading.
    u32 count = map.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (s.IsSaving())
    {
        for (const auto& entry : map)
        {
            // The serializer takes its arguments by reference for both directions, so copies keep
            // the map's entries untouched.
            qCTString<qChar> key = entry.m_Key;
            bool value = entry.m_Value;
            if (!s.SerializeString(key, nullptr) || !s.SerializeBool(value, nullptr))
                return false;
        }
        return true;
    }
    // Loading replaces the content instead of merging into it; for a release, emptying the map is
    // all there is to do.
    map.RemoveAll();
    if (s.IsReleasing())
        return true;
    // Each entry takes at least a length and a flag.
    if (!CountFits(s, count, 2))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        qCTString<qChar> key;
        bool value = false;
        if (!s.SerializeString(key, nullptr) || !s.SerializeBool(value, nullptr))
        {
            // A failed entry discards those already read, so the caller never sees half a map.
            map.RemoveAll();
            return false;
        }
        map.Set(key, value);
    }
    return true;
}
// One of the memo's maps as the object formats store it: a map storage object.
class qCMemoFlagMapStorage : public qIMapStorage
{
public:
    explicit qCMemoFlagMapStorage(qCTMap<qCTString<qChar>, bool>& map) : m_rMap(map) {}
    bool Serialize(qISerializer& s) override { return SerializeFlagMap(s, m_rMap); }

private:
    // Borrowed, so the map must outlive the adapter; the memo creates adapters as locals for one
    // call.
    qCTMap<qCTString<qChar>, bool>& m_rMap;
};

// The map of the old layout (a number to a flag): read and dropped.
class qCMemoOldMapStorage : public qIMapStorage
{
public:
    bool Serialize(qISerializer& s) override
    {
        u32 count = 0;
        if (!s.SerializeUInt(count, nullptr) || !CountFits(s, count, 2))
            return false;
        for (u32 i = 0; i < count; ++i)
        {
            u32 key = 0;
            bool value = false;
            if (!s.SerializeUInt(key, nullptr) || !s.SerializeBool(value, nullptr))
                return false;
        }
        return true;
    }
};
} // namespace

bool qCEditorMemoTreeViewStatus::Serialize(qISerializer& s)
{
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor == 0)
    {
        // Cleared before the old data is read, so both maps are empty even if that read fails.
        m_mFirst.RemoveAll();
        m_mSecond.RemoveAll();
        qCMemoOldMapStorage old;
        return s.SerializeObject(old, nullptr);
    }
    qCMemoFlagMapStorage first(m_mFirst);
    qCMemoFlagMapStorage second(m_mSecond);
    // The order is part of the format, and a failure in the first map stops the second from being
    // touched.
    return s.SerializeObject(first, nullptr) && s.SerializeObject(second, nullptr);
}
