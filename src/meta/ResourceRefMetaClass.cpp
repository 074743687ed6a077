/*
 * Lets a typed resource reference answer kind, aspect and adapter queries through the untyped
 * reference's meta class, and names it once the resource classes can be looked up. SetUntypedClass
 * has to come first, since without it those queries find nothing.
 */
#include "meta/ResourceRefMetaClass.h"

#include <cinttypes>

qIResourceRefMetaClass::qIResourceRefMetaClass(u32 resourceTypeId)
    : qIMetaClass(MetaTypeId_ResourceRef, false), m_uResourceTypeId(resourceTypeId)
{
}

bool qIResourceRefMetaClass::IsKindOf(const qIMetaType* other) const
{
    if (other == this)
        return true;
    return m_pUntypedClass && m_pUntypedClass->IsKindOf(other);
}

qIMetaAspect* qIResourceRefMetaClass::GetDefaultAspect() const
{
    return m_pUntypedClass ? m_pUntypedClass->GetDefaultAspect() : nullptr;
}

qIMetaAdapter* qIResourceRefMetaClass::FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                                   bool searchBases) const
{
    return m_pUntypedClass ? m_pUntypedClass->FindAdapter(accessClass, aspect, searchBases) : nullptr;
}

void qIResourceRefMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    // Same parts in the same order as the static _AppendTypeKey, whose key _CreateMetaClass
    // searches for; if they differed, an existing class would not be found.
    key.Append(MetaTypeId_ResourceRef);
    key.Append(m_uResourceTypeId);
}

void qIResourceRefMetaClass::Fill(qIMetaClass* meta)
{
    auto* reference = dynamic_cast<qIResourceRefMetaClass*>(meta);
    // A meta class of another kind is left unchanged.
    if (!reference)
        return;
    qIMetaClass* resource = FindMetaClassById(reference->m_uResourceTypeId, false);
    reference->m_pResourceClass = resource;
    if (!resource)
    {
        MetaMessage("The resource class 0x%08" PRIX32 " of a resource reference is not registered: the reference stays unnamed",
                    reference->m_uResourceTypeId);
        reference->SetName(qCTStringRef<qChar>());
        reference->SetLabel(qCTStringRef<qChar>());
        return;
    }
    qCTString<qChar> name("qCTResourceRef<"_qs);
    name.Append(resource->GetName());
    name.AppendChar('>');
    qCTString<qChar> label("Reference to "_qs);
    label.Append(resource->GetDisplayName());
    reference->SetName(name);
    // A resource class named "qCMesh" with display name "Mesh" gives the name
    // "qCTResourceRef<qCMesh>" and the label "Reference to Mesh".
    reference->SetLabel(label);
}
