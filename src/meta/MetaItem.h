// Meta items: what every object of the reflection has (types, classes, members, call arguments,
// aspects, adapters, enumeration values): a name, a display label, a u32 id, a flag word and a list
// of owned user data that other modules attach and look up by a 32-bit user-data id.
//
// Also here: the member base qIMetaMember (owner class, value type, aspect, editor group texts), the
// call argument qCMetaArgument, the aspect and adapter bases that every meta class holds, the class
// categories, the process-wide member-id counter and the reflection's message channel.
//
// Typed members build on these bases elsewhere: fields (attributes, properties), calls (methods,
// functions), the access adapters and the enumeration values (qCMetaEnumValue lives with the
// enumeration meta classes).
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/containers/Vector.h"

#include <cstddef>

class qIMetaClass;
class qIMetaType;
class qIMetaAspect;
class qCVariant;
class qCSubject;
struct qSSubjectRecord;

// GetKind of each kind of item.
enum EMetaItemKind : u32
{
    MetaKind_Class = 0,
    MetaKind_PointerType = 2,
    MetaKind_ReferenceType = 3,
    MetaKind_Property = 4,
    MetaKind_Attribute = 5,
    MetaKind_Function = 6,
    MetaKind_Method = 7,
    MetaKind_Argument = 8,
    MetaKind_Adapter = 9,
    MetaKind_Aspect = 10,
    MetaKind_EnumValue = 11,
    MetaKind_PlainType = 13,
};

// The item flag word. Classes use 0x10 to 0x40 for their own flags; fields give 0x10 and 0x20
// meanings of their own (stored at an offset, read-only).
enum EMetaItemFlags : u32
{
    MetaItem_NotOwned = 0x01, // the owner keeps the item alive when it is destroyed or cleared
    MetaItem_Trait1 = 0x02,
    MetaItem_Trait2 = 0x04,
    MetaItem_Const = 0x08,
    MetaClass_Finalized = 0x10,
    MetaClass_NoVTable = 0x20, // instances have no virtual-table pointer (native types, "void")
    MetaClass_Abstract = 0x40, // not to be instantiated; class enumerations skip it
    MetaClass_Hidden = 0x80,   // never offered in class lists (legacy classes)
};

// User-data ids agreed between the modules that attach and read them.
enum EMetaUserDataId : u32
{
    MetaUserData_Category = 0x000033BDu,          // qCMetaClassCategory
    MetaUserData_GameObjectEdition = 0x000033BEu, // the edition record of a game-object class
    MetaUserData_Icon = 0x00003A0Cu,              // editor icon (qCIconMetaItemUserDataBase)
    MetaUserData_PlugClass = 0x000086D0u,         // const qIMetaClass*: graph plug of a shader parameter
    MetaUserData_FileFilter = 0x00442A26u,        // qCTString<qChar>: patterns joined by ';'
    MetaUserData_Library = 0x0053B64Du,           // qILibrary*
    MetaUserData_ResourceEditor = 0x06639C28u,    // qIResourceEditor*
    MetaUserData_MemberNotification = 0x0D02D3D6u, // owned adapter of the member-notification access
    MetaUserData_SyncMode = 0x0D06CA88u,          // u32 synchronisation mode
};

// ---------------------------------------------------------------------------------------------
// Messages

// Receives every message of the reflection (lookups that found nothing, refused instances...).
using qFnMetaMessage = void (*)(const char* text);
// Installs a handler and returns the previous one; null restores the default (standard error).
qFnMetaMessage SetMetaMessageHandler(qFnMetaMessage handler);
[[gnu::format(printf, 1, 2)]] void MetaMessage(const char* format, ...);

// ---------------------------------------------------------------------------------------------
// Member ids

// The process-wide counter for members registered without an id: returns its value and lowers
// it by one (0xFFFFFFFF first). Such ids depend on registration order: never store them in files.
u32 NextMemberId();
u32 PeekNextMemberId();

// The pending editor group texts: the member registrations copy them into each member they
// register; the fill phase resets both before each class's fill callback.
qCTString<qChar>& MetaMemberGroup();
qCTString<qChar>& MetaMemberSubGroup();

// ---------------------------------------------------------------------------------------------
// User data

class qIMetaItemUserData
{
public:
    explicit qIMetaItemUserData(u32 id) : m_uUserDataId(id) {}
    qIMetaItemUserData(const qIMetaItemUserData&) = default;
    qIMetaItemUserData& operator=(const qIMetaItemUserData&) = default;
    virtual ~qIMetaItemUserData() = default;
    virtual void Clear() {}

    u32 GetUserDataId() const { return m_uUserDataId; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    u32 m_uUserDataId;
};

// A value of T kept by the item (a pointer is not followed).
template <class T>
class qCTMetaItemUserData : public qIMetaItemUserData
{
public:
    qCTMetaItemUserData(u32 id, const T& value) : qIMetaItemUserData(id), m_oValue(value) {}

    T& GetValue() { return m_oValue; }
    const T& GetValue() const { return m_oValue; }
    void SetValue(const T& value) { m_oValue = value; }

protected:
    T m_oValue;
};

// A pointer to a T that the user data owns: deleted with it (T has a virtual destructor).
template <class T>
class qCTOwnPointerMetaItemUserData : public qCTMetaItemUserData<T*>
{
public:
    explicit qCTOwnPointerMetaItemUserData(u32 id) : qCTMetaItemUserData<T*>(id, nullptr) {}
    qCTOwnPointerMetaItemUserData(const qCTOwnPointerMetaItemUserData&) = delete;
    qCTOwnPointerMetaItemUserData& operator=(const qCTOwnPointerMetaItemUserData&) = delete;
    ~qCTOwnPointerMetaItemUserData() override { delete this->m_oValue; }
};

// The editor icon of an item (the editor derives its icon record from it).
class qCIconMetaItemUserDataBase : public qIMetaItemUserData
{
public:
    qCIconMetaItemUserDataBase() : qIMetaItemUserData(MetaUserData_Icon) {}
    // The editor's record drops its loaded picture too.
    virtual void SetIconPath(const qCTStringRef<qChar>& path) { m_sIconPath.Assign(path); }
    const qCTString<qChar>& GetIconPath() const { return m_sIconPath; }

private:
    qCTString<qChar> m_sIconPath;
};

// The editor category of a class: a name and an icon path.
class qCMetaClassCategory
{
public:
    qCMetaClassCategory() = default;
    qCMetaClassCategory(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& iconPath)
        : m_sName(name), m_sIconPath(iconPath)
    {
    }

    const qCTString<qChar>& GetName() const { return m_sName; }
    const qCTString<qChar>& GetIconPath() const { return m_sIconPath; }

    friend bool operator==(const qCMetaClassCategory& a, const qCMetaClassCategory& b)
    {
        return a.m_sName == b.m_sName && a.m_sIconPath == b.m_sIconPath;
    }

private:
    qCTString<qChar> m_sName;
    qCTString<qChar> m_sIconPath;
};

// ---------------------------------------------------------------------------------------------
// The item

class qIMetaItem
{
public:
    // Trait bits 0x02 and 0x04 as the kind's constructor gives them.
    qIMetaItem(bool trait1, bool trait2, u32 id);
    // Destroys the user data, then the texts.
    virtual ~qIMetaItem();
    qIMetaItem(const qIMetaItem&) = delete;
    qIMetaItem& operator=(const qIMetaItem&) = delete;

    // Items live in the engine's heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Empties name, label, description and user data (each user data gets Clear first); the item stays usable.
    virtual void Clear();
    virtual u32 GetKind() const = 0;
    virtual void SetName(const qCTStringRef<qChar>& name) { m_sName.Assign(name); }
    // The display text; the name is shown when it is empty.
    virtual void SetLabel(const qCTStringRef<qChar>& label) { m_sLabel.Assign(label); }
    // The help text tools show beside the item (a class's description, a member's or an
    // enumeration value's help).
    void SetDescription(const qCTStringRef<qChar>& description) { m_sDescription.Assign(description); }
    const qCTString<qChar>& GetDescription() const { return m_sDescription; }

    const qCTString<qChar>& GetName() const { return m_sName; }
    const qCTString<qChar>& GetLabel() const { return m_sLabel; }
    bool HasLabel() const { return !m_sLabel.IsEmpty(); }
    // The label, or the name when the label is empty.
    const qCTString<qChar>& GetDisplayName() const { return HasLabel() ? m_sLabel : m_sName; }

    u32 GetId() const { return m_uId; }
    void SetId(u32 id) { m_uId = id; }

    u32 GetFlags() const { return m_uFlags; }
    bool HasFlags(u32 flags) const { return (m_uFlags & flags) == flags; }
    void SetFlags(u32 flags, bool on) { m_uFlags = on ? (m_uFlags | flags) : (m_uFlags & ~flags); }
    bool IsNotOwned() const { return HasFlags(MetaItem_NotOwned); }

    // User data: the first entry with the id wins; the item owns every entry.
    qIMetaItemUserData* FindUserData(u32 id) const;
    void AddUserData(qIMetaItemUserData* userData);
    // Deletes the first entry with the id; false when there is none.
    bool RemoveUserData(u32 id);
    const qCTVector<qIMetaItemUserData*>& GetUserData() const { return m_vUserData; }

    // The value of the first entry with the id when it holds a T; null otherwise.
    template <class T>
    T* FindUserDataValue(u32 id) const
    {
        auto* entry = dynamic_cast<qCTMetaItemUserData<T>*>(FindUserData(id));
        return entry ? &entry->GetValue() : nullptr;
    }
    // Appends a new entry (no test for an existing one) and returns the stored value.
    template <class T>
    T* AttachUserData(u32 id, const T& value)
    {
        auto* entry = new qCTMetaItemUserData<T>(id, value);
        AddUserData(entry);
        return &entry->GetValue();
    }
    // Overwrites the value of the first entry with the id when it holds a T, else attaches.
    template <class T>
    T* SetUserData(u32 id, const T& value)
    {
        if (T* stored = FindUserDataValue<T>(id))
        {
            *stored = value;
            return stored;
        }
        return AttachUserData(id, value);
    }
    // Appends an owning entry with a null pointer; the caller stores the owned object in it.
    template <class T>
    qCTOwnPointerMetaItemUserData<T>* AddOwnPointerUserData(u32 id)
    {
        auto* entry = new qCTOwnPointerMetaItemUserData<T>(id);
        AddUserData(entry);
        return entry;
    }

    // File filter patterns: a second call appends ';' and the new patterns.
    void AddFileFilter(const qCTStringRef<qChar>& patterns);
    const qCTString<qChar>* FindFileFilter() const;
    // This item's own icon user data, or null.
    qIMetaItemUserData* FindOwnIconUserData() const { return FindUserData(MetaUserData_Icon); }

protected:
    void ReleaseUserData(bool clearFirst);

    qCTString<qChar> m_sName;
    qCTString<qChar> m_sLabel;
    qCTString<qChar> m_sDescription;
    u32 m_uId;
    u32 m_uFlags;
    qCTVector<qIMetaItemUserData*> m_vUserData;
};

// ---------------------------------------------------------------------------------------------
// Members

// A member of a class: field, call, aspect or adapter. The aspect lives here for every member
// kind that has one (fields and adapters); members without one leave it null.
class qIMetaMember : public qIMetaItem
{
public:
    static constexpr u64 kNoByteOffset = ~u64(0);

    // Id 0: the class that attaches the member draws one when none is set.
    qIMetaMember(bool trait1, bool trait2) : qIMetaItem(trait1, trait2, 0) {}

    // Also empties the group texts and forgets the aspect.
    void Clear() override;
    virtual void SetOwner(qIMetaClass* owner) { m_pOwner = owner; }
    // Where a member stored inside its object lies (attributes answer it); kNoByteOffset else.
    virtual u64 GetByteOffset() const { return kNoByteOffset; }

    qIMetaClass* GetOwner() const { return m_pOwner; }
    qIMetaType* GetValueType() const { return m_pValueType; }
    void SetValueType(qIMetaType* type) { m_pValueType = type; }
    qIMetaAspect* GetAspect() const { return m_pAspect; }
    void SetAspect(qIMetaAspect* aspect) { m_pAspect = aspect; }

    const qCTString<qChar>& GetGroup() const { return m_sGroup; }
    void SetGroup(const qCTStringRef<qChar>& group) { m_sGroup.Assign(group); }
    const qCTString<qChar>& GetSubGroup() const { return m_sSubGroup; }
    void SetSubGroup(const qCTStringRef<qChar>& subGroup) { m_sSubGroup.Assign(subGroup); }
    void SetSubGroupFromPending() { m_sSubGroup.Assign(MetaMemberSubGroup()); }

private:
    qIMetaClass* m_pOwner = nullptr;
    qIMetaType* m_pValueType = nullptr;
    qIMetaAspect* m_pAspect = nullptr;
    qCTString<qChar> m_sGroup;
    qCTString<qChar> m_sSubGroup;
};

// Registration helpers of the fill callbacks.
void SetIdAndName(qIMetaItem* item, u32 id, const qCTStringRef<qChar>& name);
// Id and name; the group when the given one is not empty; the sub-group from MetaMemberSubGroup.
void InitRegisteredMember(qIMetaMember* member, u32 id, const qCTStringRef<qChar>& name,
                          const qCTStringRef<qChar>& group);

// One parameter or the return value of a reflected call: the item (its id drawn from the member
// counter), the value type and 32 bytes for the call machinery, zero at construction.
class qCMetaArgument : public qIMetaItem
{
public:
    qCMetaArgument();

    u32 GetKind() const override { return MetaKind_Argument; }

    qIMetaType* GetValueType() const { return m_pValueType; }
    void SetValueType(qIMetaType* type) { m_pValueType = type; }
    u8* GetArgumentData() { return m_aData; }

private:
    qIMetaType* m_pValueType = nullptr;
    alignas(8) u8 m_aData[32] = {};
};

// An argument holds no pointer into itself: argument vectors move it as bytes.
template <>
struct qSIsRelocatable<qCMetaArgument> : std::true_type
{
};

// ---------------------------------------------------------------------------------------------
// Aspects and adapters (the bases every meta class holds)

// One way of presenting a value; the root class of every class tree has a "Default aspect".
class qIMetaAspect : public qIMetaMember
{
public:
    qIMetaAspect() : qIMetaMember(false, false) {}

    u32 GetKind() const override { return MetaKind_Aspect; }
    // The number of subjects a value shows under this aspect: for an editing aspect, its handles
    // (one by default, two for an angle).
    virtual u32 GetSubjectCount(const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags) const;
    // Records of the subjects a value expands to under this aspect (none here).
    virtual void CollectSubjectRecords(const qCVariant& value, qCTVector<qSSubjectRecord>& records,
                                       u32 flags) const;
    virtual bool AppliesTo(const qIMetaType* type) const;
    // Whether the aspect reads or writes that member (editing aspects name the members they edit).
    virtual bool HandlesMember(const qIMetaMember*) const { return false; }

    bool IsDefaultAspect() const { return m_bDefault; }
    void SetDefaultAspect(bool isDefault) { m_bDefault = isDefault; }

private:
    bool m_bDefault = false;
};

class qCBasicMetaAspect : public qIMetaAspect
{
};

// Offers one access interface for a class or a member, under one aspect.
class qIMetaAdapter : public qIMetaMember
{
public:
    qIMetaAdapter() : qIMetaMember(true, false) {}

    u32 GetKind() const override { return MetaKind_Adapter; }
    // Also forgets the aspect.
    void Clear() override;
    // The access object (null for a null adapter).
    virtual void* GetAccess() = 0;
    // The meta class of the access interface the adapter implements.
    virtual qIMetaClass* GetAccessMetaClass() const = 0;
    virtual void* GetExtra() const { return nullptr; }
};
