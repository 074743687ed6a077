/*
 * Keeps a list of material entries that the object owns through raw pointers, and after a read
 * makes sure each entry is listed once, so that it is deleted once.
 */
#include "game_objects/MaterialEditionListGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <unordered_set>

Q_META_CLASS_REGISTER(qCMaterialEditionListGo, qCGameObject, MetaClassOption_NoCopy,
                      &qCMaterialEditionListGo::_RegisterMembers)
Q_META_COLLECTION_INSTANCE(qCMaterialEditionListEntry*)

void qCMaterialEditionListGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Material edition list"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    DeclareClassInternal(meta);
    Q_META_ATTRIBUTE(meta, qCMaterialEditionListGo, m_vpMaterials, 0x04DFD381u);
}

qCMaterialEditionListGo::~qCMaterialEditionListGo()
{
    DeleteEntries();
}

void qCMaterialEditionListGo::DeleteEntries()
{
    // The list is emptied before the first delete, so it never holds a pointer to a deleted entry.
    qCTVector<qCMaterialEditionListEntry*> owned;
    owned.TakeFrom(m_vpMaterials);
    for (qCMaterialEditionListEntry* entry : owned)
        delete entry;
}

bool qCMaterialEditionListGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    // Old entries are deleted first only when reading; a releasing pass keeps them for
    // SerializeVector.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
        DeleteEntries();
    const bool ok = SerializeVector(s, m_vpMaterials);
    if (s.IsSaving())
        return ok;
    // Each entry is owned once: null references and repeats are left out.
    std::unordered_set<const qCMaterialEditionListEntry*> seen;
    // Packs the kept entries to the front in order: A, null, B, A becomes A, B with kept = 2. This
    // runs after a failed read too, since a repeat left in the list would be deleted twice.
    u32 kept = 0;
    for (u32 i = 0; i < m_vpMaterials.GetCount(); ++i)
        if (m_vpMaterials[i] && seen.insert(m_vpMaterials[i]).second)
            m_vpMaterials[kept++] = m_vpMaterials[i];
    m_vpMaterials.Resize(kept);
    return ok;
}

bool qCMaterialEditionListGo::AddEntry()
{
    m_vpMaterials.Append(new qCMaterialEditionListEntry);
    return true;
}
