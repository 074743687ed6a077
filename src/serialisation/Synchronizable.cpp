#include "serialisation/Synchronizable.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaField.h"

#include <iterator>

namespace
{
void FillSyncMode(qIMetaClass* meta)
{
    static constexpr qSMetaEnumValueDesc kValues[] = {
        {qSSyncMode::Desync, "Desync", nullptr},
        {qSSyncMode::Sync, "Sync", nullptr},
        {qSSyncMode::Disabled, "Disabled", nullptr},
    };
    FillEnumMetaClass(meta, "qSSyncMode::EType", "Synchronization mode", kValues, u32(std::size(kValues)));
}

void FillSyncFieldInfo(qIMetaClass* meta)
{
    meta->SetLabel("Synchronization field info"_qs);
    RegisterMetaProperty<qSSyncFieldInfo>(meta, 0x0D06F17Cu, "Field"_qs, &qSSyncFieldInfo::Ui_GetFieldLabel);
    RegisterMetaProperty<qSSyncFieldInfo>(meta, 0x0D06F17Du, "Mode"_qs, &qSSyncFieldInfo::GetMode);
}

void FillSynchronizable(qIMetaClass* meta)
{
    meta->SetLabel("Synchronized"_qs);
    static_cast<qCMetaClass*>(meta)->SetVersion(qISynchronizable::kVersionMajor, qISynchronizable::kVersionMinor);
}

const char* ClassNameOf(const qISynchronizable* object)
{
    const qIMetaClass* meta = object ? object->GetMetaClass() : nullptr;
    return meta ? meta->GetName().GetData() : "?";
}
} // namespace

Q_META_ENUM_REGISTER(qSSyncMode::EType, &FillSyncMode)
Q_META_CLASS_REGISTER(qSSyncFieldInfo, qCNullClass, MetaClassOption_None, &FillSyncFieldInfo)
Q_META_CLASS_REGISTER(qISynchronizable, qISerializable, MetaClassOption_Abstract, &FillSynchronizable)

qCTString<qChar> qSSyncFieldInfo::Ui_GetFieldLabel() const
{
    qCTString<qChar> label;
    if (m_pField)
        label.Assign(m_pField->GetDisplayName());
    return label;
}

// ---------------------------------------------------------------------------------------------
// Life

qISynchronizable::qISynchronizable(const qISynchronizable& other)
    : qISerializable(other), m_vSyncFields(other.m_vSyncFields), m_bSynchronized(other.m_bSynchronized),
      m_bBuilt(other.m_bBuilt), m_uDefaultMode(other.m_uDefaultMode)
{
}

qISynchronizable& qISynchronizable::operator=(const qISynchronizable& other)
{
    if (this != &other)
    {
        m_vSyncFields = other.m_vSyncFields;
        m_bSynchronized = other.m_bSynchronized;
        m_bBuilt = other.m_bBuilt;
        m_uDefaultMode = other.m_uDefaultMode;
    }
    return *this;
}

qISynchronizable::~qISynchronizable()
{
    DetachFromParent();
    _DetachAllChildren();
}

// ---------------------------------------------------------------------------------------------
// Fields

u32 qISynchronizable::GetDeclaredSyncMode(const qIMetaField* field)
{
    if (!field)
        return qSSyncMode::kUndeclared;
    if (const u32* own = field->FindUserDataValue<u32>(MetaUserData_SyncMode))
        return *own;
    const qIMetaType* type = field->GetValueType();
    if (!type)
        return qSSyncMode::kUndeclared;
    if (const auto* meta = dynamic_cast<const qIMetaClass*>(type))
    {
        for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
            if (const u32* declared = c->FindUserDataValue<u32>(MetaUserData_SyncMode))
                return *declared;
        return qSSyncMode::kUndeclared;
    }
    const u32* declared = type->FindUserDataValue<u32>(MetaUserData_SyncMode);
    return declared ? *declared : qSSyncMode::kUndeclared;
}

bool qISynchronizable::IsFieldSynchronizable(const qIMetaField* field)
{
    if (!field || field->IsArray() || field->IsReadOnly() || !field->CanWrite())
        return false;
    const qIMetaAspect* aspect = field->GetAspect();
    if (!aspect || !aspect->IsDefaultAspect())
        return false;
    return GetDeclaredSyncMode(field) != qSSyncMode::Disabled;
}

const qSSyncFieldInfo* qISynchronizable::FindEntry(const qIMetaField* field) const
{
    for (const qSSyncFieldInfo& entry : m_vSyncFields)
        if (entry.m_pField == field)
            return &entry;
    return nullptr;
}

const qSSyncFieldInfo* qISynchronizable::FindEntryById(u32 fieldId) const
{
    for (const qSSyncFieldInfo& entry : m_vSyncFields)
        if (entry.m_pField && entry.m_pField->GetId() == fieldId)
            return &entry;
    return nullptr;
}

u32 qISynchronizable::GetSyncMode(const qIMetaField* field) const
{
    if (!m_bSynchronized)
        return qSSyncMode::kUndeclared;
    const qSSyncFieldInfo* entry = FindEntry(field);
    return entry ? entry->m_uMode : u32(qSSyncMode::Disabled);
}

u32 qISynchronizable::GetSyncModeById(u32 fieldId) const
{
    if (!m_bSynchronized)
        return qSSyncMode::kUndeclared;
    const qSSyncFieldInfo* entry = FindEntryById(fieldId);
    return entry ? entry->m_uMode : u32(qSSyncMode::Disabled);
}

void qISynchronizable::SetSyncMode(const qIMetaField* field, u32 mode)
{
    if (const qSSyncFieldInfo* entry = FindEntry(field))
        const_cast<qSSyncFieldInfo*>(entry)->m_uMode = mode;
}

void qISynchronizable::SetSynchronized(bool on)
{
    m_bSynchronized = on;
    if (on)
    {
        _BuildSyncFields();
        return;
    }
    m_pParent = nullptr;
    m_vSyncFields.Clear();
    m_bBuilt = false;
}

void qISynchronizable::_BuildSyncFields()
{
    if (!m_bSynchronized || m_bBuilt)
        return;
    m_bBuilt = true;
    const qIMetaClass* meta = GetMetaClass();
    if (!meta)
        return;
    qCTVector<qIMetaField*> fields;
    meta->CollectFields(fields, true);
    for (qIMetaField* field : fields)
    {
        const bool synchronizable = IsFieldSynchronizable(field);
        u32 index = 0;
        bool found = false;
        for (; index < m_vSyncFields.GetCount(); ++index)
            if (m_vSyncFields[index].m_pField == field)
            {
                found = true;
                break;
            }
        if (found && !synchronizable)
            m_vSyncFields.RemoveAt(index);
        else if (!found && synchronizable)
        {
            u32 mode = GetDeclaredSyncMode(field);
            if (mode == qSSyncMode::kUndeclared)
                mode = m_uDefaultMode;
            m_vSyncFields.Append({field, mode});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The tree

bool qISynchronizable::IsSyncDescendantOf(const qISynchronizable* object) const
{
    for (const qISynchronizable* p = m_pListOwner; p; p = p->m_pListOwner)
        if (p == object)
            return true;
    return false;
}

bool qISynchronizable::AttachToParent(qISynchronizable* parent)
{
    if (!parent)
        return false;
    // A parent below this object would make the tree a loop that no walk leaves.
    if (parent == this || parent->IsSyncDescendantOf(this))
    {
        qLogWarn("A synchronized object (%s) cannot follow itself or one of its descendants (%s)",
                 ClassNameOf(this), ClassNameOf(parent));
        return false;
    }
    DetachFromParent();
    m_pListOwner = parent;
    m_pParent = parent;
    m_pPrev = nullptr;
    m_pNext = parent->m_pFirstChild;
    if (m_pNext)
        m_pNext->m_pPrev = this;
    else
        parent->m_pLastChild = this;
    parent->m_pFirstChild = this;
    ++parent->m_uChildCount;
    _PullFromParent();
    _PushToChildren();
    return true;
}

void qISynchronizable::DetachFromParent()
{
    qISynchronizable* owner = m_pListOwner;
    if (owner)
    {
        if (m_pPrev)
            m_pPrev->m_pNext = m_pNext;
        else
            owner->m_pFirstChild = m_pNext;
        if (m_pNext)
            m_pNext->m_pPrev = m_pPrev;
        else
            owner->m_pLastChild = m_pPrev;
        --owner->m_uChildCount;
    }
    m_pNext = nullptr;
    m_pPrev = nullptr;
    m_pListOwner = nullptr;
    m_pParent = nullptr;
}

void qISynchronizable::_DetachAllChildren()
{
    while (m_pFirstChild)
        m_pFirstChild->DetachFromParent();
}

void qISynchronizable::_CopyFieldFromParent(const qIMetaField* field)
{
    qISynchronizable* parent = m_pParent;
    if (!parent || !field)
        return;
    // The field is read at the parent's address as an object of the field's class: a parent of
    // another class has no such field there.
    const qIMetaClass* parentClass = parent->GetMetaClass();
    const qIMetaClass* owner = field->GetOwner();
    if (!parentClass || !owner || !parentClass->IsKindOf(owner))
        return;
    qCVariant value;
    if (!field->GetValue(parent->FieldObject(), value, kMetaWholeValue) || value.IsEmpty())
        return;
    field->SetValueConstrained(FieldObject(), value, kMetaWholeValue);
}

void qISynchronizable::_PullFromParent()
{
    if (!m_bSynchronized || !m_pParent)
        return;
    for (u32 i = 0; i < m_vSyncFields.GetCount(); ++i)
        if (m_vSyncFields[i].m_uMode == qSSyncMode::Sync && IsFieldSynchronizable(m_vSyncFields[i].m_pField))
            _CopyFieldFromParent(m_vSyncFields[i].m_pField);
}

void qISynchronizable::PushFieldsTo(qISynchronizable& child, const qIMetaField* only)
{
    if (!child.m_bSynchronized)
        return;
    if (only)
    {
        // One edited field: it goes on down only through children that follow it.
        const qSSyncFieldInfo* entry = child.FindEntry(only);
        if (!entry || entry->m_uMode != qSSyncMode::Sync || !IsFieldSynchronizable(only))
            return;
        child._CopyFieldFromParent(only);
    }
    else
    {
        for (u32 i = 0; i < child.m_vSyncFields.GetCount(); ++i)
        {
            const qSSyncFieldInfo& entry = child.m_vSyncFields[i];
            if (entry.m_uMode == qSSyncMode::Sync && IsFieldSynchronizable(entry.m_pField))
                child._CopyFieldFromParent(entry.m_pField);
        }
    }
    for (qISynchronizable* grandChild = child.m_pFirstChild; grandChild; grandChild = grandChild->m_pNext)
        child.PushFieldsTo(*grandChild, only);
}

void qISynchronizable::_PushToChildren()
{
    for (qISynchronizable* child = m_pFirstChild; child; child = child->m_pNext)
        PushFieldsTo(*child, nullptr);
}

void qISynchronizable::_PropagateField(const qIMetaField* field)
{
    if (!field)
        return;
    for (qISynchronizable* child = m_pFirstChild; child; child = child->m_pNext)
        PushFieldsTo(*child, field);
}

qISynchronizable* qISynchronizable::FindSyncSource(u32 fieldId)
{
    qISynchronizable* object = this;
    while (object->m_pParent)
    {
        const qSSyncFieldInfo* entry = object->FindEntryById(fieldId);
        if (!entry || entry->m_uMode != qSSyncMode::Sync)
            break;
        object = object->m_pParent;
    }
    return object;
}

// ---------------------------------------------------------------------------------------------
// Files

bool qISynchronizable::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    if (!saving && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    bool synchronized = m_bSynchronized;
    if (!s.SerializeBool(synchronized, nullptr))
        return false;
    if (!saving)
        m_bSynchronized = synchronized;
    // Not synchronised: nothing more is stored, and what the object had stays for a later switch.
    if (!synchronized)
        return true;
    u32 count = m_vSyncFields.GetCount();
    if (!s.SerializeUInt(m_uDefaultMode, nullptr) || !s.SerializeUInt(count, nullptr))
        return false;
    if (saving)
    {
        for (const qSSyncFieldInfo& entry : m_vSyncFields)
        {
            u32 id = entry.m_pField ? entry.m_pField->GetId() : 0xFFFFFFFFu;
            u32 mode = entry.m_uMode;
            if (!s.SerializeUInt(id, nullptr) || !s.SerializeUInt(mode, nullptr))
                return false;
        }
        return true;
    }
    // The stored entries replace the list: appended behind the entries of an object already built,
    // they would never be found and its modes would not be the file's. Each is read as it comes,
    // so the count sizes nothing.
    m_vSyncFields.Clear();
    m_bBuilt = false;
    const qIMetaClass* meta = GetMetaClass();
    for (u32 i = 0; i < count; ++i)
    {
        u32 id = 0xFFFFFFFFu;
        u32 mode = 0xFFFFFFFFu;
        if (!s.SerializeUInt(id, nullptr) || !s.SerializeUInt(mode, nullptr))
            return false;
        auto* field = meta ? meta->FindFieldById<qIMetaField>(id, true) : nullptr;
        if (!field)
            continue;
        // A field stored twice keeps its first mode, the one lookups give. A second entry would
        // still be pulled as Sync while the field reads Desync, and would outlive the first when
        // the field stops being synchronisable.
        if (!FindEntry(field))
            m_vSyncFields.Append({field, mode});
    }
    _BuildSyncFields();
    return true;
}
