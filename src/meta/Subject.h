// Subjects: values being looked at or edited by the tools. A qCSubject is a variant seen under an
// editing aspect (with an index the aspect gives); its GetAccess finds the access a tool needs.
// A qCRecSubject stands for one field of its parent subject's value, so an object, its member and
// a member of that member form a tree: reads and writes go through the field into the parent's
// value, writes into owned copies are carried up to the real object, and member-change
// notifications run from the changed subject up to the root.
//
// Subjects are linked into a tree only at stable addresses; vectors of subjects hold unlinked ones.
#pragma once

#include "meta/MetaAdapter.h"
#include "meta/Variant.h"

class qIMetaField;
class qCUnitConvert;

class qCSubject
{
public:
    qCSubject() = default;
    // The value is copied as a variant copies (owned values duplicated, borrowed ones shared).
    qCSubject(const qCSubject& other) : m_oValue(other.m_oValue), m_pAspect(other.m_pAspect), m_uIndex(other.m_uIndex) {}
    // A null aspect is the value type's default aspect.
    qCSubject(const qCVariant& value, qIMetaAspect* aspect, u32 index);
    qCSubject& operator=(const qCSubject& other);
    virtual ~qCSubject() = default;

    // The access object of the interface whose meta class is given: the adapter that the value's
    // type offers under this subject's aspect (its bases searched when asked); null without value.
    virtual void* GetAccess(const qIMetaClass* accessClass, bool searchBases) const;
    template <class I>
    I* GetAccessOf(bool searchBases = true) const
    {
        return static_cast<I*>(GetAccess(GetAccessMetaClassOf<I>(), searchBases));
    }

    // Borrows value of type; the aspect becomes the type's default aspect and the index 0.
    void SetValue(void* value, const qIMetaType* type);

    const qCVariant& GetValue() const { return m_oValue; }
    qCVariant& GetValue() { return m_oValue; }
    const qIMetaType* GetValueType() const { return m_oValue.GetType(); }
    void* GetValueObject() const { return m_oValue.GetValue(); }
    bool HasValue() const { return !m_oValue.IsEmpty(); }
    qIMetaAspect* GetAspect() const { return m_pAspect; }
    void SetAspect(qIMetaAspect* aspect) { m_pAspect = aspect; }
    u32 GetIndex() const { return m_uIndex; }
    void SetIndex(u32 index) { m_uIndex = index; }

    // Three words the tool windows may use; zero when made.
    void* m_apToolWords[3] = {};

protected:
    qCVariant m_oValue;
    qIMetaAspect* m_pAspect = nullptr;
    u32 m_uIndex = 0;
};

// An unlinked subject holds no pointer into itself.
template <>
struct qSIsRelocatable<qCSubject> : std::true_type
{
};

class qCRecSubject : public qCSubject
{
public:
    static constexpr u32 kNoElement = 0xFFFFFFFFu;

    // No parent, no field, no element.
    qCRecSubject() = default;
    // Value, aspect, index, both fields and element index; the copy is not linked anywhere.
    qCRecSubject(const qCRecSubject& other);
    // Both fields are field; a null aspect is the value type's default aspect.
    qCRecSubject(const qCVariant& value, qIMetaAspect* aspect, u32 index, const qIMetaField* field, u32 elementIndex);
    // Copies value, aspect, index, both fields and the element index (links are kept).
    qCRecSubject& operator=(const qCRecSubject& other);
    // Leaves its parent and detaches its children.
    ~qCRecSubject() override;

    // The field's own adapter for that interface and this aspect first, then the value's type.
    void* GetAccess(const qIMetaClass* accessClass, bool searchBases) const override;

    // A copy of value; a null aspect is the value type's default aspect; index 0; both fields set.
    void Set(const qCVariant& value, qIMetaAspect* aspect, const qIMetaField* field, u32 elementIndex);
    // Value released, aspect null, index 0, no accessed field, displayed field = field, no element.
    void Reset(const qIMetaField* field);

    // Links child at the head of this subject's children (it leaves its previous parent first).
    void AddChild(qCRecSubject* child);
    // Leaves the parent's children.
    void Unlink();

    qCRecSubject* GetParent() const { return m_pParent; }
    qCRecSubject* GetFirstChild() const { return m_pFirstChild; }
    qCRecSubject* GetNextSibling() const { return m_pNextSibling; }
    u32 GetChildCount() const { return m_uChildCount; }
    const qIMetaField* GetDisplayedField() const { return m_pDisplayedField; }
    const qIMetaField* GetAccessedField() const { return m_pAccessedField; }
    u32 GetElementIndex() const { return m_uElementIndex; }

    // The displayed field's label (or name); without field the value type's; else empty.
    const qCTStringRef<qChar>& GetDisplayName() const;
    // The parent's path, the separator, then this subject's display name.
    void AppendPath(qCTString<qChar>& out, const qCTStringRef<qChar>& separator) const;
    // "{Root.Child.This}".
    void ToString(qCTString<qChar>& out) const;
    void ToStringW(qCTString<qCharW>& out) const;

    // The displayed field's element count in the parent's value; kNoElement when it is no array
    // or there is no parent value.
    u32 GetElementCount() const;
    // The value through the accessed field from the parent's value, or a copy of the own value
    // when there is no accessed field. False when nothing could be read.
    bool ReadValue(qCVariant& out) const;
    // Writes value through the accessed field into the parent's value, then carries every owned
    // copy on the way up into its own parent. True only when every write succeeded.
    bool WriteValue(const qCVariant& value);
    // From this subject up (while a subject has a parent and an accessed field), writes each owned
    // copy of a value into its parent through its field. True when every such write succeeded.
    bool CarryOwnedCopiesUp();
    // The unit pair of the first accessed field, from here up, that has one (a shared empty pair
    // when none does); the walk stops at the first subject without accessed field.
    const qCUnitConvert& FindInheritedFieldPair() const;

private:
    qCRecSubject* m_pNextSibling = nullptr;
    qCRecSubject* m_pPrevSibling = nullptr;
    qCRecSubject* m_pParent = nullptr;
    u32 m_uChildCount = 0;
    qCRecSubject* m_pFirstChild = nullptr;
    qCRecSubject* m_pLastChild = nullptr;
    const qIMetaField* m_pDisplayedField = nullptr;
    const qIMetaField* m_pAccessedField = nullptr;
    u32 m_uElementIndex = kNoElement;
};

// Vectors hold unlinked records only (see above).
template <>
struct qSIsRelocatable<qCRecSubject> : std::true_type
{
};

// A field may be written: present, not read-only (0x20) and accepting writes.
bool IsWritable(const qIMetaField* field);

// Tells every interested member-notification access that changed's value changed: for each
// subject from changed up to the root, its accessed field's own adapter (under the subject's
// aspect), then the adapter its value's type offers. Returns how many accesses were told.
u32 NotifyMemberChange(const qCRecSubject& changed, u32 kind);
