// Synchronisable objects: an object that follows a synchronisation parent of its kind, field by
// field. Each reflected field of its class chain has a mode: Sync (kept equal to the parent's
// field), Desync (listed, left to the object) or Disabled (never synchronised). Attaching pulls
// the Sync fields from the parent and pushes the object's values on to its own synchronised
// children, so that a tree of objects shares its settings from the top. The modes are saved with
// the object; the parent link and the children list are run-time state only.
//
// A field declares its mode through the user data MetaUserData_SyncMode (u32) on the field, else on
// its value type (for a class, on the class or its nearest base that has one); undeclared (3)
// takes the object's default mode.
#pragma once

#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"

class qIMetaField;

struct qSSyncMode
{
    enum EType : u32
    {
        Desync = 0,
        Sync = 1,
        Disabled = 2,
        Count,
    };
    // Not a mode: no mode declared; the object's default mode replaces it.
    static constexpr u32 kUndeclared = 3;
};

Q_META_ENUM(qSSyncMode::EType, 0x0D06F163u)

// One entry of an object's sync-field list.
struct qSSyncFieldInfo
{
    Q_META_VALUE_CLASS(qSSyncFieldInfo, 0x0D06F131u)

public:
    qIMetaField* m_pField = nullptr;
    u32 m_uMode = 0;

    // The field's label when it has one, else its name (empty without field).
    qCTString<qChar> Ui_GetFieldLabel() const;
    qSSyncMode::EType GetMode() const { return qSSyncMode::EType(m_uMode); }
};

template <>
struct qSIsRelocatable<qSSyncFieldInfo> : std::true_type
{
};

class qISynchronizable : public qISerializable
{
    Q_META_CLASS(qISynchronizable, 0x000CC3DAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qISynchronizable() = default;
    // A copy takes the modes and flags, never the links: it starts detached and childless.
    qISynchronizable(const qISynchronizable& other);
    qISynchronizable& operator=(const qISynchronizable& other);
    // Leaves the parent's list and lets every child go, so no list keeps a pointer to this object.
    ~qISynchronizable() override;

    // The synchronised flag, the default mode and the entries (field id, mode). Reading takes the
    // stored entries of fields the class still has, then rebuilds the list (entries of fields no
    // longer synchronisable dropped, new fields added). Files that recorded this class as 1.0
    // hold nothing of it: nothing is read.
    bool Serialize(qISerializer& s) override;
    // A hook derived classes may use to stand another object in; returns object unchanged.
    virtual qISynchronizable* SyncHook(qISynchronizable* object) { return object; }

    // On: the flag set and the list built. Off: the parent link forgotten, the list emptied and to
    // be built again; the object stays in its parent's children list (the owner detaches first).
    void SetSynchronized(bool on);
    bool IsSynchronized() const { return m_bSynchronized; }
    bool IsBuilt() const { return m_bBuilt; }
    u32 GetDefaultMode() const { return m_uDefaultMode; }
    void SetDefaultMode(u32 mode) { m_uDefaultMode = mode; }

    // Builds the sync-field list once, when synchronised: every synchronisable field of the class
    // chain in field order; an existing entry keeps its mode, entries of fields no longer
    // synchronisable go.
    void _BuildSyncFields();

    // Links this object at the head of parent's children, pulls its Sync fields from parent and
    // pushes its values on to its children. An attached object is detached first. Refused (false,
    // reported, nothing changes) for a null parent, this object itself or one of its descendants.
    bool AttachToParent(qISynchronizable* parent);
    // Leaves the children list that holds this object; nothing when detached.
    void DetachFromParent();
    void _DetachAllChildren();

    // Copies of the parent's values into the Sync fields (nothing while not synchronised).
    void _PullFromParent();
    // Each synchronised child copies its Sync fields from this object, then passes them on to its
    // own children, depth first, most recently attached child first.
    void _PushToChildren();
    // The same for one field (after it was edited on this object).
    void _PropagateField(const qIMetaField* field);
    // Reads field from the parent and writes it here through the constrained setter; nothing when
    // the value cannot be read or the parent is not of the field's class.
    void _CopyFieldFromParent(const qIMetaField* field);

    // 3 when not synchronised; the entry's mode; Disabled for a field without entry.
    u32 GetSyncMode(const qIMetaField* field) const;
    u32 GetSyncModeById(u32 fieldId) const;
    // Sets the mode of the field's entry; nothing for a field without one.
    void SetSyncMode(const qIMetaField* field, u32 mode);
    // The field is under the default aspect, no array, neither flagged read-only nor unwritable,
    // and not declared Disabled.
    static bool IsFieldSynchronizable(const qIMetaField* field);
    // The field's declared mode: its own user datum, else its value type's (a class's or its
    // nearest base's), else kUndeclared.
    static u32 GetDeclaredSyncMode(const qIMetaField* field);
    // From this object up the parents: the first without parent, without entry for the field, or
    // whose entry is not Sync; the object whose value the field follows.
    qISynchronizable* FindSyncSource(u32 fieldId);

    const qCTVector<qSSyncFieldInfo>& GetSyncFields() const { return m_vSyncFields; }
    qISynchronizable* GetSyncParent() const { return m_pParent; }
    u32 GetSyncChildCount() const { return m_uChildCount; }
    // Children in walk order (most recently attached first).
    qISynchronizable* GetFirstSyncChild() const { return m_pFirstChild; }
    qISynchronizable* GetNextSyncSibling() const { return m_pNext; }
    // True when object holds this object in its children list, or holds one that does, and so on.
    bool IsSyncDescendantOf(const qISynchronizable* object) const;

private:
    const qSSyncFieldInfo* FindEntry(const qIMetaField* field) const;
    const qSSyncFieldInfo* FindEntryById(u32 fieldId) const;
    void PushFieldsTo(qISynchronizable& child, const qIMetaField* only);
    void* FieldObject() { return static_cast<qIBase*>(this); }

    // The node in the parent's children list: its neighbours, the object whose list holds it, and
    // the parent the fields follow (forgotten when synchronisation is switched off, while the
    // node stays listed until the owner detaches it).
    qISynchronizable* m_pNext = nullptr;
    qISynchronizable* m_pPrev = nullptr;
    qISynchronizable* m_pListOwner = nullptr;
    qISynchronizable* m_pParent = nullptr;
    qCTVector<qSSyncFieldInfo> m_vSyncFields;
    bool m_bSynchronized = false;
    bool m_bBuilt = false;
    u32 m_uDefaultMode = qSSyncMode::Sync;
    // Children, most recently attached first.
    u32 m_uChildCount = 0;
    qISynchronizable* m_pFirstChild = nullptr;
    qISynchronizable* m_pLastChild = nullptr;
};
