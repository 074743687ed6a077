/*
 * Stores, reads and searches a plain vector of named animation references. Searches walk it from
 * the front and adding appends, so of two entries with one name the older is found until it is
 * removed. The other ways of adding go through the one-argument AddEntry and then fill in one more
 * field. Pointers and references handed out for entries point into the vector, so a later add,
 * removal or read can leave them dangling.
 */
#include "animation/AnimDictionary.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <utility>

namespace
{
void FillDictionaryEntry(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animation dictionary entry"_qs);
    metaClass->SetVersion(qCAnimDictionnaryEntry::kVersionMajor, qCAnimDictionnaryEntry::kVersionMinor);
}

void FillDictionary(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animation dictionary"_qs);
    metaClass->SetVersion(qCAnimDictionnary::kVersionMajor, qCAnimDictionnary::kVersionMinor);
}

// FindAnimation returns a reference, so a miss needs a null pointer that outlives the call.
const qCAnimationPtr s_NoAnimation;
} // namespace

Q_META_CLASS_REGISTER(qCAnimDictionnaryEntry, qISerializable, MetaClassOption_None, &FillDictionaryEntry)
Q_META_CLASS_REGISTER(qCAnimDictionnary, qISerializable, MetaClassOption_None, &FillDictionary)

bool qCAnimDictionnaryEntry::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, nullptr) && s.SerializeString(m_sText, nullptr) && m_rAnimation.Serialize(s);
}

void qCAnimDictionnaryEntry::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_sName;
}

bool qCAnimDictionnary::Serialize(qISerializer& s)
{
    if (s.IsSaving() || s.IsReleasing())
        return SerializeVector(s, m_vEntries);
    // The entries held before go only once the new ones are read.
    const qCTVector<qCAnimDictionnaryEntry> before(std::move(m_vEntries));
    // Moving out of a vector does not promise an empty one; clearing makes sure no old entry is
    // left.
    m_vEntries.Clear();
    return SerializeVector(s, m_vEntries);
}

bool qCAnimDictionnary::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    bool changed = qISerializable::UpgradeClassInfo(record);
    if (record.m_sExpectedName == "qISerializable"_qs && record.m_sFileName != "qISerializable"_qs)
    {
        record.m_sFileName = "qISerializable"_qs;
        changed = true;
    }
    return changed;
}

// The first match decides: if it holds no animation the result is null, even when a later
// duplicate has one. Hidden entries are found as well.
const qCAnimationPtr& qCAnimDictionnary::FindAnimation(const qCTStringRef<>& name) const
{
    for (const qCAnimDictionnaryEntry& entry : m_vEntries)
        if (entry.m_sName == name)
            return entry.m_rAnimation.Get() ? entry.m_rAnimation.GetPointer() : s_NoAnimation;
    return s_NoAnimation;
}

qCAnimDictionnaryEntry* qCAnimDictionnary::FindEntry(const qCTStringRef<>& name)
{
    for (qCAnimDictionnaryEntry& entry : m_vEntries)
        if (entry.m_sName == name)
            return &entry;
    return nullptr;
}

// A hidden entry is passed over without ending the search, so a hidden and a visible entry of one
// name give true.
bool qCAnimDictionnary::Contains(const qCTStringRef<>& name) const
{
    for (const qCAnimDictionnaryEntry& entry : m_vEntries)
        if (!entry.m_bHidden && entry.m_sName == name)
            return true;
    return false;
}

void qCAnimDictionnary::Remove(const qCTStringRef<>& name)
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_sName == name)
        {
            // Indices shift after a removal, so the loop ends here; a later duplicate then becomes
            // the one that searches find.
            m_vEntries.RemoveAt(i);
            return;
        }
}

qCAnimDictionnaryEntry& qCAnimDictionnary::AddEntry(const qCTStringRef<>& name)
{
    // Room for eight is made on the first add, so a small dictionary need not move its entries as
    // it grows.
    if (m_vEntries.GetCapacity() == 0)
        m_vEntries.Reserve(8);
    qCAnimDictionnaryEntry& entry = *m_vEntries.AppendDefault();
    entry.m_sName = name;
    return entry;
}

qCAnimDictionnaryEntry& qCAnimDictionnary::AddEntry(const qCTStringRef<>& name, const qCTStringRef<>& text)
{
    qCAnimDictionnaryEntry& entry = AddEntry(name);
    entry.m_sText = text;
    return entry;
}

qCAnimDictionnaryEntry& qCAnimDictionnary::AddHiddenEntry(const qCTStringRef<>& name)
{
    qCAnimDictionnaryEntry& entry = AddEntry(name);
    entry.m_bHidden = true;
    return entry;
}
