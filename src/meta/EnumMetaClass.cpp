/*
 * Builds the run-time description of an enumeration and reads, writes and compares stored
 * enumerators through it. CreateEnumMetaClass looks a type id up and, on a miss, makes a class,
 * gives it a layout and publishes it with a fill callback; such a callback hands its table to
 * FillEnumMetaClass, which turns each row into a value object held by the class. Construct,
 * CopyConstruct and Equals go through ReadValue and WriteValue, so the width set by SetLayout
 * decides how many bytes they touch.
 */
#include "meta/EnumMetaClass.h"

#include <cinttypes>
#include <cstring>

namespace
{
void FillEnumSuperType(qIMetaClass* meta)
{
    meta->SetLabel("Enum super type"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIEnumSuperType, qCNullClass, MetaClassOption_Abstract, &FillEnumSuperType)

qIMetaClass* GetEnumSuperTypeMetaClass()
{
    // Either test failing leads to creation, so a class that is ready but not registered goes
    // through _CreateMetaClass as well.
    if (!IsMetaClassReady(qIEnumSuperType::s_pMetaClass) || !IsMetaClassRegistered(qIEnumSuperType::s_pMetaClass))
        qIEnumSuperType::_CreateMetaClass();
    return qIEnumSuperType::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// qCEnumMetaClass

qCEnumMetaClass::qCEnumMetaClass(u32 typeId) : qIMetaClass(typeId, true)
{
}

qCEnumMetaClass::~qCEnumMetaClass()
{
    DeleteValues();
}

void qCEnumMetaClass::DeleteValues()
{
    for (qCMetaEnumValue* value : m_vValues)
    {
        // Runs for owned and unowned values alike; IsNotOwned decides only about the delete, so an
        // unowned value is emptied here but survives.
        value->Clear();
        if (!value->IsNotOwned())
            delete value;
    }
    m_vValues.Clear();
}

void qCEnumMetaClass::Clear()
{
    qIMetaClass::Clear();
    DeleteValues();
}

qIMetaAspect* qCEnumMetaClass::GetDefaultAspect() const
{
    const qIMetaClass* super = GetBaseClass();
    return super ? super->GetDefaultAspect() : nullptr;
}

qIMetaClass* qCEnumMetaClass::GetBaseClass() const
{
    // Until the super type is ready the result is null, and GetDefaultAspect, which asks through
    // here, then returns null too.
    qIMetaClass* super = qIEnumSuperType::s_pMetaClass;
    return IsMetaClassReady(super) ? super : nullptr;
}

bool qCEnumMetaClass::Construct(void* object) const
{
    if (!object)
        return false;
    WriteValue(object, 0);
    return true;
}

bool qCEnumMetaClass::CopyConstruct(void* object, const void* source) const
{
    if (!object || !source)
        return false;
    WriteValue(object, ReadValue(source));
    return true;
}

bool qCEnumMetaClass::Equals(const void* a, const void* b) const
{
    // Null equals nothing, not even another null.
    return a && b && ReadValue(a) == ReadValue(b);
}

void qCEnumMetaClass::SetLayout(u64, u64 alignment)
{
    // The size is ignored: SetLayout(4, 1) would give a width of 1.
    m_uWidth = alignment;
    m_uAlignment = alignment;
}

qCMetaEnumValue* qCEnumMetaClass::AddValue(u32 itemId, u32 value, const qCTStringRef<qChar>& name)
{
    auto* item = new qCMetaEnumValue(itemId, value);
    item->SetName(name);
    m_vValues.Append(item);
    return item;
}

qCMetaEnumValue* qCEnumMetaClass::AddValueWithLabel(u32 itemId, u32 value, const qCTStringRef<qChar>& name,
                                                    const qCTStringRef<qChar>& label)
{
    qCMetaEnumValue* item = AddValue(itemId, value, name);
    item->SetLabel(label);
    return item;
}

qCMetaEnumValue* qCEnumMetaClass::FindValue(u32 value) const
{
    for (qCMetaEnumValue* item : m_vValues)
        if (item->GetValue() == value)
            return item;
    return nullptr;
}

qCMetaEnumValue* qCEnumMetaClass::GetValueAt(u32 index) const
{
    return index < m_vValues.GetCount() ? m_vValues[index] : nullptr;
}

// Copying with memcpy keeps the read valid for unaligned storage. Narrow values are zero-extended,
// so a one-byte -1 comes back as 255.
u32 qCEnumMetaClass::ReadValue(const void* stored) const
{
    if (!stored)
        return 0;
    switch (m_uWidth)
    {
    case 1: {
        u8 v;
        std::memcpy(&v, stored, 1);
        return v;
    }
    case 2: {
        u16 v;
        std::memcpy(&v, stored, 2);
        return v;
    }
    // Width 0, the state before SetLayout, lands here too and reads four bytes.
    default: {
        u32 v;
        std::memcpy(&v, stored, 4);
        return v;
    }
    }
}

// The result depends on the width alone and is the same for null storage. At width 1, the value
// 0x1FF is stored as 0xFF and 0 is returned.
u64 qCEnumMetaClass::WriteValue(void* stored, u32 value) const
{
    switch (m_uWidth)
    {
    case 1: {
        if (stored)
        {
            const u8 v = u8(value);
            std::memcpy(stored, &v, 1);
        }
        return 0;
    }
    case 2: {
        if (stored)
        {
            const u16 v = u16(value);
            std::memcpy(stored, &v, 2);
        }
        return 1;
    }
    default:
        if (stored)
            std::memcpy(stored, &value, 4);
        return 3;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration

void FillEnumMetaClass(qIMetaClass* meta, const char* name, const char* label, const qSMetaEnumValueDesc* values,
                       u32 count)
{
    // A null meta fails the cast as well, which is why the message has a fallback id of 0.
    auto* enumeration = dynamic_cast<qCEnumMetaClass*>(meta);
    if (!enumeration)
    {
        MetaMessage("Type id 0x%08" PRIX32 " is not an enumeration: its values are not registered",
                    meta ? meta->GetTypeId() : 0u);
        return;
    }
    enumeration->SetName(qCTStringRef<qChar>(name));
    enumeration->SetLabel(qCTStringRef<qChar>(label));
    const u32 typeId = enumeration->GetTypeId();
    for (u32 i = 0; i < count; ++i)
    {
        const qSMetaEnumValueDesc& desc = values[i];
        // Rows with equal numbers would also get equal item ids.
        qCMetaEnumValue* value = enumeration->AddValue(typeId + 1 + desc.m_uValue, desc.m_uValue,
                                                       qCTStringRef<qChar>(desc.m_pName));
        if (desc.m_pLabel)
            value->SetLabel(qCTStringRef<qChar>(desc.m_pLabel));
    }
}

qIMetaClass* CreateEnumMetaClass(u32 typeId, qFnMetaClassFill fill)
{
    MetaRegistry();
    // A class found here is returned untouched: neither its layout nor the fill callback is
    // applied.
    if (qIMetaClass* found = FindMetaClassById(typeId, false))
        return found;
    auto* meta = new qCEnumMetaClass(typeId);
    // Set before publishing, so that whoever reaches the class through the registry finds width 4
    // and not the initial 0.
    meta->SetLayout(4, 4);
    PublishMetaClass(meta, fill);
    return meta;
}
