#include "game_framework/SavesManager.h"

// Save images: writing, verifying and reading them, and the classes an image may create.

#include "kernel/hashing/Crc.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"
#include "game_framework/StateSave.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>
#include <memory>

namespace
{
// Classes every image may hold: the state save, its entries and items, and the game save (also its
// old type id); kinds of the object-state base besides.
constexpr u32 kGoStateTypeId = 0x06AD6A40u;
constexpr u32 kSaveClassIds[] = {0x06ADCA68u, 0x06ADD675u, 0x06B45F88u, 0x06B4678Fu, 0x0BDE06E7u, 0x06B371D9u};
// Entity spawner states hold their components' persistent data: kinds of the persistent-data
// base, and the records those kinds keep as objects (filter groups, quest objectives).
constexpr u32 kCpntPersistentDataTypeId = 0x0D51C9B9u;
constexpr u32 kCpntRecordIds[] = {0x10EC851Eu, 0x7A3C6105u};

u32 ReadLe32(const u8* at)
{
    u32 v;
    std::memcpy(&v, at, 4);
    return v;
}

bool IsAllowedClass(const qIMetaClass* meta, const qIMetaClass* root, const qCTVector<const qIMetaClass*>* allowed)
{
    // An unknown or abstract class can never be made: the loader refuses objects of either.
    if (!meta || meta->IsAbstract())
        return true;
    for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
        if (c->GetTypeId() == kGoStateTypeId || c->GetTypeId() == kCpntPersistentDataTypeId)
            return true;
    for (u32 id : kSaveClassIds)
        if (meta->GetTypeId() == id)
            return true;
    for (u32 id : kCpntRecordIds)
        if (meta->GetTypeId() == id)
            return true;
    for (const qIMetaClass* c = root; c; c = c->GetBaseClass())
        if (c == meta)
            return true;
    return allowed && allowed->Contains(meta);
}

qCTVector<qSSaveRecordFailingAlone>& RecordsFailingAlone()
{
    static qCTVector<qSSaveRecordFailingAlone> s_Kinds;
    return s_Kinds;
}

const qSSaveRecordFailingAlone* FindRecordFailingAlone(const qIMetaClass* meta)
{
    for (; meta; meta = meta->GetBaseClass())
        for (const qSSaveRecordFailingAlone& kind : RecordsFailingAlone())
            if (kind.m_uTypeId == meta->GetTypeId())
                return &kind;
    return nullptr;
}

// The binary loader of save images: refuses a class table or object table naming a class the image
// may not create, before any object is made. Records of the kinds registered to fail alone are
// reset when damaged, and the rest of the image is read; reportRecords off leaves those outcomes
// unreported (a trial read whose image is read again).
class qCSaveImageLoader : public qCBinaryLoader
{
public:
    qCSaveImageLoader(const qIMetaClass* root, const qCTVector<const qIMetaClass*>* allowed, const char* name,
                      bool reportRecords)
        : m_pRoot(root), m_pAllowed(allowed), m_sName(name ? name : "<save image>"), m_bReportRecords(reportRecords)
    {
    }

    void GetStreamName(qCTString<qChar>& out) override { out = m_sName.c_str(); }

protected:
    bool MayFailAlone(const qISerializable& object) const override
    {
        return FindRecordFailingAlone(object.GetMetaClass()) != nullptr;
    }

    void AfterBodyFailingAlone(u32 index, qISerializable& object, EBodyOutcome outcome, u64 mark) override
    {
        const qSSaveRecordFailingAlone* kind = FindRecordFailingAlone(object.GetMetaClass());
        if (!kind || (outcome == BodyOutcome_Read && !(kind->m_pfnWasDamaged && kind->m_pfnWasDamaged(object))))
            return;
        if (outcome == BodyOutcome_Skipped && kind->m_pfnReset)
            kind->m_pfnReset(object);
        if (outcome != BodyOutcome_Lost && !m_bReportRecords)
            return;
        qCTString<qChar> name;
        object.GetClassLabel(name);
        const qCTString<qChar> holder = HolderLabel(index);
        if (outcome == BodyOutcome_Lost)
            ReportError("the %s '%s' of '%s' (from byte %llu) is damaged, and the save cannot be read past it",
                        kind->m_pszWhat, name.CStr(), holder.CStr(), static_cast<unsigned long long>(mark));
        else
            ReportError("the %s '%s' of '%s' (from byte %llu) is damaged: %s; the rest of the save loads",
                        kind->m_pszWhat, name.CStr(), holder.CStr(), static_cast<unsigned long long>(mark),
                        kind->m_pszOutcome);
    }

private:
    // The object whose saved state holds table object index: up the holders of the references read
    // so far to the state save's item, which names it.
    qCTString<qChar> HolderLabel(u32 index) const
    {
        u32 at = index;
        for (u32 step = 0; step <= m_vObjects.GetCount(); ++step)
        {
            const qSSerializerClaim* claim = nullptr;
            for (const qSSerializerClaim& c : m_vClaims)
                if (c.m_uTarget == at && c.m_uHolder != at)
                {
                    claim = &c;
                    break;
                }
            if (!claim || claim->m_uHolder >= m_vObjects.GetCount())
                break;
            at = claim->m_uHolder;
            if (const auto* item = dynamic_cast<const qCMonoStateSaveEntryItem*>(m_vObjects[at]))
            {
                qCTString<qChar> label;
                item->GetClassLabel(label);
                return label;
            }
        }
        return qCTString<qChar>("<no saved object>");
    }

protected:
    bool ReadClassTable() override
    {
        if (!qCBinaryLoader::ReadClassTable())
            return false;
        for (const qSClassTableEntry& e : GetClassTable())
            if (!IsAllowedClass(FindMetaClassById(e.m_uId, false), m_pRoot, m_pAllowed))
            {
                ReportError("the class %s [0x%08X] is not allowed in a save", e.m_sName.CStr(), e.m_uId);
                return false;
            }
        return true;
    }

    bool ReadObjectClass(u32 index, SEntryClass& out) override
    {
        if (!qCBinaryLoader::ReadObjectClass(index, out))
            return false;
        if (IsAllowedClass(out.m_pMeta, m_pRoot, m_pAllowed))
            return true;
        ReportError("object %u: the class %s [0x%08X] is not allowed in a save", index, out.m_sName.CStr(), out.m_uId);
        return false;
    }

private:
    const qIMetaClass* m_pRoot;
    const qCTVector<const qIMetaClass*>* m_pAllowed;
    std::string m_sName;
    bool m_bReportRecords;
};

// Checks the image's version, flags block and checksum and gives the object binary data it holds
// (the header followed by the object, the checksum words left out). False (reported) when refused.
bool UnwrapImage(const u8* data, u32 size, const char* name, qCTVector<u8>& out)
{
    if (!data || size < 4)
    {
        qLogError("%s: the save image is empty or shorter than its version word", name);
        return false;
    }
    const u32 version = ReadLe32(data);
    if (version > 0xFFFFu || version == ObjectBinary::kOpenTag)
    {
        qLogError("%s: 0x%08X is not a save image version", name, version);
        return false;
    }
    if (version < 2)
    {
        qLogError("%s: save image version %u is not one this program reads", name, version);
        return false;
    }
    u32 pos = 4;
    if (version > 2)
    {
        if (size - pos < 4)
        {
            qLogError("%s: the save image ends in its flags block", name);
            return false;
        }
        const u32 flags = ReadLe32(data + pos);
        pos += 4;
        // Each flag is two counted strings of at least four bytes each.
        if (flags > (size - pos) / 8)
        {
            qLogError("%s: %u flags, more than the save image holds", name, flags);
            return false;
        }
        for (u32 i = 0; i < flags * 2; ++i)
        {
            if (size - pos < 4 || ReadLe32(data + pos) > size - pos - 4)
            {
                qLogError("%s: the save image ends in its flags block", name);
                return false;
            }
            pos += 4 + ReadLe32(data + pos);
        }
    }
    const u32 headerEnd = pos;
    if (version >= 16)
    {
        if (size - pos < 8)
        {
            qLogError("%s: the save image ends before its checksum", name);
            return false;
        }
        const u32 kind = ReadLe32(data + pos);
        const u32 stored = ReadLe32(data + pos + 4);
        pos += 8;
        if (kind != SaveImage::kChecksumKind)
        {
            qLogError("%s: checksum kind %u is not one this program reads", name, kind);
            return false;
        }
        const u32 crc = Crc32Static(data + pos, size - pos);
        if (crc != stored)
        {
            qLogError("%s: checksum mismatch (stored 0x%08X, computed 0x%08X)", name, stored, crc);
            return false;
        }
    }
    out.Clear();
    out.Reserve(headerEnd + (size - pos));
    out.InsertRangeCopyAt(0, data, headerEnd);
    out.InsertRangeCopyAt(headerEnd, data + pos, size - pos);
    return true;
}
bool ReadImage(qISerializable* object, const u8* data, u32 size, const qCTVector<const qIMetaClass*>* allowed,
               qCTVector<qSClassTableEntry>* classInfos, const char* name, bool reportRecords)
{
    name = name ? name : "<save image>";
    if (!object)
    {
        qLogError("%s: no object to read the save image into", name);
        return false;
    }
    qCTVector<u8> body;
    if (!UnwrapImage(data, size, name, body))
        return false;
    qCSaveImageLoader loader(object->GetMetaClass(), allowed, name, reportRecords);
    qCMemoryViewStream view(body.GetData(), body.GetCount());
    if (!loader.Open(view))
        return false;
    const bool ok = loader.SerializeRoot(object, "Object");
    if (ok && classInfos)
        *classInfos = loader.GetClassTable();
    loader.Close();
    return ok;
}
} // namespace

void RegisterSaveRecordFailingAlone(const qSSaveRecordFailingAlone& kind)
{
    for (qSSaveRecordFailingAlone& known : RecordsFailingAlone())
        if (known.m_uTypeId == kind.m_uTypeId)
        {
            known = kind;
            return;
        }
    RecordsFailingAlone().Append(kind);
}

bool WriteSaveImage(qISerializable* object, qCMemoryBinaryStream& stream)
{
    if (!object)
    {
        qLogError("save image: no object to write");
        return false;
    }
    qCBinarySaver saver;
    if (!saver.Open(stream))
        return false;
    const u32 kind = SaveImage::kChecksumKind;
    const u32 placeholder = 0;
    if (stream.Write(&kind, 4) != 4)
        return false;
    const u32 crcAt = stream.m_uWritePos;
    if (stream.Write(&placeholder, 4) != 4)
        return false;
    const u32 bodyAt = stream.m_uWritePos;
    if (!saver.SerializeRoot(object, "Object") || !saver.Close())
        return false;
    const u32 end = stream.m_uWritePos;
    const u32 crc = Crc32Static(stream.m_Buffer.GetData() + bodyAt, end - bodyAt);
    if (!stream.SetWritePos(crcAt) || stream.Write(&crc, 4) != 4 || !stream.SetWritePos(end))
        return false;
    return true;
}

bool ReadSaveImage(qISerializable* object, const u8* data, u32 size, const qCTVector<const qIMetaClass*>* allowed,
                   qCTVector<qSClassTableEntry>* classInfos, const char* name)
{
    return ReadImage(object, data, size, allowed, classInfos, name, true);
}

ESaveResult LoadSaveImageSafely(qISerializable* object, const u8* data, u32 size,
                                const qCTVector<const qIMetaClass*>* allowed, qFnSaveValidate validate,
                                qCTVector<qSClassTableEntry>* classInfos, const char* name)
{
    name = name ? name : "<save image>";
    if (!object)
    {
        qLogError("%s: no object to load into", name);
        return SaveResult_ReadFailed;
    }
    const qIMetaClass* meta = object->GetMetaClass();
    qCTVector<qSClassTableEntry> infos;
    // The trial: a scratch instance of the object's class takes the whole image first.
    struct qSDeleter
    {
        const qIMetaClass* m_pMeta;
        void operator()(qISerializable* o) const { m_pMeta->DeleteInstance(static_cast<qIBase*>(o)); }
    };
    std::unique_ptr<qISerializable, qSDeleter> scratch(
        meta && !meta->IsAbstract() ? static_cast<qISerializable*>(static_cast<qIBase*>(meta->CreateInstance()))
                                    : nullptr,
        qSDeleter{meta});
    if (!scratch)
    {
        qLogError("%s: no scratch instance of the class of the object to load into can be made", name);
        return SaveResult_ReadFailed;
    }
    // A record lost alone is reported by the read that keeps the result.
    if (!ReadImage(scratch.get(), data, size, allowed, &infos, name, false))
        return SaveResult_ReadFailed;
    if (validate && !validate(scratch.get(), infos))
    {
        qLogWarn("%s: the loaded save was refused by its validation", name);
        return SaveResult_Rejected;
    }
    scratch.reset();
    if (!ReadSaveImage(object, data, size, allowed, &infos, name))
        return SaveResult_ReadFailed;
    if (classInfos)
        *classInfos = std::move(infos);
    return SaveResult_Ok;
}
