/*
 * Manages the lifetime of the value a variant holds and gives variants and typed pointers a text
 * form. Changes of content go through Release, which destroys an owned value and merely forgets a
 * borrowed one. Copying follows ownership: an owned value is duplicated through its meta type, a
 * borrowed one is shared.
 */
#include "meta/Variant.h"

#include "kernel/text/ValueWriters.h"
#include "maths/SmallTypes.h"

void qCVariant::Release()
{
    // The value is destructed before its storage is freed, both through the type that allocated
    // it. Clearing the members afterwards makes a second Release harmless.
    if (m_pValue && m_bOwned && m_pType)
    {
        m_pType->Destruct(m_pValue);
        m_pType->Free(m_pValue);
    }
    m_pType = nullptr;
    m_pValue = nullptr;
    m_bOwned = false;
}

void qCVariant::CopyFrom(const qCVariant& other)
{
    if (other.m_bOwned)
        SetOwnedCopy(other.m_pType, other.m_pValue);
    else
        Attach(other.m_pValue, other.m_pType, false);
}

// Release runs first, so value must not be one that this variant owns. A null value is never
// marked as owned, though its type is kept.
void qCVariant::Attach(void* value, const qIMetaType* type, bool owned)
{
    Release();
    m_pType = type;
    m_pValue = value;
    m_bOwned = value && owned;
}

bool qCVariant::SetOwnedCopy(const qIMetaType* type, const void* value)
{
    // Copy before releasing: value may be the value this variant holds (v.SetCopy(v)).
    void* storage = type && value ? type->Allocate() : nullptr;
    if (storage && !type->CopyConstruct(storage, value))
    {
        // Nothing was constructed in the storage, so it is freed without Destruct.
        type->Free(storage);
        storage = nullptr;
    }
    // The old value goes even when the copy failed, which leaves the variant empty instead of
    // stale.
    Release();
    if (!storage)
        return false;
    m_pType = type;
    m_pValue = storage;
    m_bOwned = true;
    return true;
}

void qCVariant::Borrow(const qCTypedPtr& pointer)
{
    Attach(pointer.m_pObject, pointer.m_pMetaClass, false);
}

bool qCVariant::IsKindOf(const qIMetaType* type) const
{
    return m_pType && type && (m_pType == type || m_pType->IsKindOf(type));
}

void qCVariant::ToString(qCTString<qChar>& out) const
{
    // The text names only the type; the value itself is not printed.
    if (!m_pValue || !m_pType)
    {
        out.Append("{empty}"_qs);
        return;
    }
    out.AppendChar('{');
    out.Append(m_pType->GetDisplayName());
    out.AppendChar('}');
}

void qCVariant::ToStringW(qCTString<qCharW>& out) const
{
    if (!m_pValue || !m_pType)
    {
        out.Append(u"{empty}"_qs);
        return;
    }
    out.AppendChar(qCharW('{'));
    out.AppendNarrow(m_pType->GetDisplayName());
    out.AppendChar(qCharW('}'));
}

namespace
{
const qCTStringRef<qChar>& TypedPtrClassName()
{
    static const qCTStringRef<qChar> s_Fallback = "qCTypedPtr"_qs;
    // Before the registry exists, or when the class is not found or has no name, the fixed name is
    // used. Being static, it can be returned by reference.
    if (IsMetaRegistryCreated())
        if (const qIMetaClass* meta = FindMetaClassById(qCTypedPtr::kTypeId, false); meta && !meta->GetName().IsEmpty())
            return meta->GetName();
    return s_Fallback;
}
} // namespace

void TypedPtrToString(const qCTypedPtr& pointer, qCTString<qChar>& out)
{
    out.Append("(TypePtr "_qs);
    AppendNumber(out, u64(reinterpret_cast<std::uintptr_t>(pointer.m_pObject)));
    out.Append(" Type "_qs);
    out.Append(TypedPtrClassName());
    out.AppendChar(')');
}

void TypedPtrToStringW(const qCTypedPtr& pointer, qCTString<qCharW>& out)
{
    out.Append(u"(TypePtr "_qs);
    AppendNumber(out, u64(reinterpret_cast<std::uintptr_t>(pointer.m_pObject)));
    out.Append(u" Type "_qs);
    out.AppendNarrow(TypedPtrClassName());
    out.AppendChar(qCharW(')'));
}
