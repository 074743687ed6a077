/*
 * Binds an edition entry's material reference to its embedded definition and describes the entry
 * to reflection. Setting a reference and reading one from a stream both end in BindMaterial, which
 * loads the material and hands it to the definition. From then on, edits to the definition go
 * straight into that material, and SaveMaterial writes it to the file the reference names.
 */
#include "render/MaterialEdition.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillEntry(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Material entry"_qs);
    cls->SetVersion(qCMaterialEditionListEntry::kVersionMajor, qCMaterialEditionListEntry::kVersionMinor);
    if (auto* ref = RegisterMetaProperty<qCMaterialEditionListEntry>(
            meta, 0x04DFD381u, "GetMaterialRef/SetMaterialRef"_qs, &qCMaterialEditionListEntry::GetMaterialRef,
            &qCMaterialEditionListEntry::SetMaterialRef))
        ref->SetLabel("Material entry"_qs);
    // GetMaterial has a const and a non-const overload, so the cast is needed to pick the const
    // one as the getter.
    if (auto* def = RegisterMetaProperty<qCMaterialEditionListEntry>(
            meta, 0x04DFD559u, "GetMaterial/SetMaterial"_qs,
            static_cast<const qCMaterialDef& (qCMaterialEditionListEntry::*)() const>(
                &qCMaterialEditionListEntry::GetMaterial),
            &qCMaterialEditionListEntry::SetMaterial))
        def->SetLabel("Material"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCMaterialEditionListEntry, qISerializable, MetaClassOption_NoCopy, &FillEntry)

void qCMaterialEditionListEntry::BindMaterial()
{
    ::GetMaterial(m_oMaterialRef, m_oMaterialRef.GetPointer());
    // When no material results, the definition keeps the one it held before.
    if (qCMaterial* material = m_oMaterialRef.Get())
        m_oDef.SetMaterial(material);
}

void qCMaterialEditionListEntry::SetMaterialRef(const qCResourceRef& ref)
{
    m_oMaterialRef = ref;
    if (m_oMaterialRef.IsEmpty())
        return;
    BindMaterial();
}

void qCMaterialEditionListEntry::GetClassLabel(qCTString<qChar>& out) const
{
    const qCTString<>& name = m_oMaterialRef.GetName();
    // The label starts after the last backslash: for "a\b.mat" the index is 1, so it takes 5
    // characters from position 2. An index of -1 gives the whole name.
    const i32 slash = name.LastIndexOf('\\');
    out.Assign(qCTStringRef<qChar>(name.GetData() + (slash + 1), name.GetLength() - u32(slash + 1)));
}

bool qCMaterialEditionListEntry::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (s.IsReleasing())
        return true;
    // The old reference is dropped before the stream fills it again.
    if (!s.IsSaving())
        m_oMaterialRef.Release();
    if (!m_oMaterialRef.Serialize(s))
        return false;
    if (!s.IsSaving() && !m_oMaterialRef.IsEmpty())
        BindMaterial();
    return true;
}

bool qCMaterialEditionListEntry::SaveMaterial()
{
    m_oDef.SaveToFile(m_oMaterialRef);
    return false;
}
