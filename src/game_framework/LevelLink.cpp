/*
 * Serializes the links between levels, keeps both link lists sorted and registers the link types
 * with the meta system. The stored class minor decides whether qCGameLevelLinks::Serialize reads
 * full links or older lists of unique ids, which are turned into links on the way in. The link
 * vector has its own meta class creation function, which attaches the access the tools use to
 * name, add and remove items.
 */
#include "game_framework/LevelLink.h"

#include "kernel/serialize/Serializer.h"
#include "meta/ClassRegistration.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cstring>

namespace
{
void FillLevelLink(qIMetaClass* meta)
{
    if (auto* ref = Q_META_ATTRIBUTE(meta, qCGameLevelLink, m_oRef, 0x13E16E5Bu))
        ref->SetFlags(0x20, true);
    Q_META_ATTRIBUTE(meta, qCGameLevelLink, m_uFlag, 0x13E16E5Cu);
}

void FillLevelLinks(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGameLevelLinks::kVersionMajor, qCGameLevelLinks::kVersionMinor);
    meta->SetLabel("Game level links"_qs);
}

int CompareBytes(const qCTString<qChar>& a, const qCTString<qChar>& b)
{
    const u32 n = std::min(a.GetLength(), b.GetLength());
    // With an empty string n is 0 and the lengths alone decide. "ab" against "abc" compares two
    // equal bytes, then 2 < 3 gives -1.
    const int c = n ? std::memcmp(a.CStr(), b.CStr(), n) : 0;
    if (c != 0)
        return c;
    return a.GetLength() < b.GetLength() ? -1 : (a.GetLength() > b.GetLength() ? 1 : 0);
}

// Old files list unique ids; each becomes a link with the new-link flags.
bool ReadLegacyList(qISerializer& s, qCGameLevelLinkVector* into)
{
    // The list is read into a local vector first, so a failed read adds nothing to into. A null
    // into still consumes the whole list, which moves the stream past it.
    qCGameLevelLinkVector links;
    if (!SerializeVectorWith(s, links, [](qISerializer& ser, qCGameLevelLink& link, const char*) {
            qCResourceUniqueId id;
            if (!id.Serialize(ser))
                return false;
            // Only the reference survives the conversion; the unique id itself is dropped.
            link = qCGameLevelLink(id.m_oRef, qCGameLevelLink::kNewLinkFlags);
            return true;
        }))
        return false;
    if (into)
        for (const qCGameLevelLink& link : links)
            into->Append(link);
    return true;
}

bool SerializeLinks(qISerializer& s, qCGameLevelLinkVector& links)
{
    return SerializeVectorWith(s, links, [](qISerializer& ser, qCGameLevelLink& link, const char*) {
        return link.Serialize(ser);
    });
}
} // namespace

Q_META_CLASS_REGISTER(qCGameLevelLink, qCNullClass, MetaClassOption_ValueType, &FillLevelLink)
Q_META_CLASS_REGISTER(qCGameLevelLinks, qISerializable, MetaClassOption_None, &FillLevelLinks)

namespace
{
using LinkBufferMeta = qCTBufferMetaClass<qCTBuffer<qCGameLevelLink>>;
using LinkVectorMeta = qCTVectorMetaClass<qCGameLevelLinkVector>;

void NameLinkItem(const qCVariant& collection, u32 index, qCTString<qChar>& out)
{
    const qSCollectionView view = GetCollectionView(collection);
    // Cleared first, so an index past the end gives an empty name. The cast below relies on this
    // hook being set only on the access of link vectors.
    out.Clear();
    if (index < view.m_uCount)
        reinterpret_cast<const qCGameLevelLink*>(view.m_pData)[index].GetLabel(out);
}

// Link vectors are edited in the tools: items carry their link's label and can be added and
// removed.
void AttachLinkVectorAccess(qIMetaClass* meta)
{
    auto* adapter =
        AttachAdapter<qICollectionAccess, qCTVectorCollectionAccess<qCGameLevelLinkVector>>(dynamic_cast<qCMetaClass*>(meta));
    if (!adapter)
        return;
    qICollectionAccess* access = adapter->GetTypedAccess();
    access->SetItemNameHook(&NameLinkItem);
    qSTVectorItemHooks<qCGameLevelLink>::SetOn(access);
}

void CreateLinkVectorMetaClass()
{
    qSMetaTypeKey key;
    LinkVectorMeta::_AppendTypeKey(key);
    // The pointer ends up as whatever FindOrPublishMetaClass returns, even though the factory sets
    // it as well.
    LinkVectorMeta::s_pMetaClass = FindOrPublishMetaClass(
        key,
        [] {
            auto* meta = new LinkVectorMeta;
            LinkVectorMeta::s_pMetaClass = meta;
            return meta;
        },
        &AttachLinkVectorAccess);
}

const qSMetaRegistrationStub s_LinkBuffer{LinkBufferMeta::s_pMetaClass, &LinkBufferMeta::_CreateMetaClass};
const qSMetaRegistrationStub s_LinkVector{LinkVectorMeta::s_pMetaClass, &CreateLinkVectorMetaClass};
} // namespace

bool qCGameLevelLink::Serialize(qISerializer& s)
{
    u32 version = 1;
    // The chain fixes the field order and stops at the first failure, so the flags keep their
    // value when the path cannot be read.
    return s.SerializeUInt(version, nullptr) && m_oRef.Serialize(s) && s.SerializeUInt(m_uFlag, "m_uFlag");
}

bool LevelLinkLess(const qCGameLevelLink& a, const qCGameLevelLink& b)
{
    const int folder = CompareBytes(a.m_oRef.m_sFolder, b.m_oRef.m_sFolder);
    if (folder != 0)
        return folder < 0;
    return CompareBytes(a.m_oRef.m_sName, b.m_oRef.m_sName) < 0;
}

void SortLevelLinks(qCGameLevelLinkVector& links)
{
    // LevelLinkLess ignores the flags, so links to the same path compare equal; the stable sort
    // keeps them in their existing order.
    std::stable_sort(links.begin(), links.end(), &LevelLinkLess);
}

bool qCGameLevelLinks::Serialize(qISerializer& s)
{
    const bool reading = !s.IsSaving();
    const u32 stored = reading ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    // Minor 3 takes the branch for full links, as does saving. Minor 2 reads two id lists, and
    // minor 1 reads the same two plus the third one below.
    if (reading && stored <= 2)
    {
        if (!ReadLegacyList(s, &m_vNeighbours) || !ReadLegacyList(s, &m_vSubLevels))
            return false;
    }
    else if (!SerializeLinks(s, m_vNeighbours) || !SerializeLinks(s, m_vSubLevels))
        return false;
    if (reading && stored <= 1 && !ReadLegacyList(s, nullptr))
        return false;
    // This runs after saving too: the file receives the order the vectors had before, and the
    // vectors in memory are sorted afterwards. A failure above returns with the lists unsorted.
    SortLevelLinks(m_vNeighbours);
    SortLevelLinks(m_vSubLevels);
    return true;
}
