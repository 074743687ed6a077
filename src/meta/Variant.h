// qCVariant: one reflected value together with its meta type, either borrowed from its owner or
// owned (a copy made, copied and destroyed through the meta type). Fields, calls, subjects and the
// serializers pass values of any reflected type through it.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

#include <type_traits>

class qCTypedPtr;

class qCVariant
{
public:
    static constexpr u32 kTypeId = 0x010CCA2Bu;

    qCVariant() = default;
    // An owned source value is copied through its type; a borrowed one is shared and stays borrowed.
    qCVariant(const qCVariant& other) { CopyFrom(other); }
    qCVariant(qCVariant&& other) noexcept { TakeFrom(other); }
    qCVariant& operator=(const qCVariant& other)
    {
        if (this != &other)
        {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    qCVariant& operator=(qCVariant&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    ~qCVariant() { Release(); }

    // An owned value is destroyed and freed through its type; the variant is then empty.
    void Release();

    bool IsEmpty() const { return m_pValue == nullptr; }
    const qIMetaType* GetType() const { return m_pType; }
    void* GetValue() const { return m_pValue; }
    bool IsOwned() const { return m_bOwned; }

    // Holds value with the given type and ownership (what was held is released first).
    void Attach(void* value, const qIMetaType* type, bool owned);
    // Refers to value, by default without owning it.
    void SetReference(void* value, const qIMetaType* type, bool owned = false) { Attach(value, type, owned); }
    // Holds an owned copy of value made through type. False, and the variant empty, when the type
    // cannot copy (no layout, abstract class) or nothing is given.
    bool SetOwnedCopy(const qIMetaType* type, const void* value);
    // An owned copy of the source's value (empty when the source is).
    bool SetCopy(const qCVariant& source) { return SetOwnedCopy(source.m_pType, source.m_pValue); }
    // A borrowed view of the typed pointer's object with its class.
    void Borrow(const qCTypedPtr& pointer);

    // The held value's type is type or derives from it.
    bool IsKindOf(const qIMetaType* type) const;

    // "{" + the type's label (its name when unlabelled) + "}", or "{empty}".
    void ToString(qCTString<qChar>& out) const;
    void ToStringW(qCTString<qCharW>& out) const;

    // An owned copy of value under the meta type of T; with dynamic, a reflected class value is
    // held under its actual class. False (empty) when T has no meta type yet.
    template <class T>
    bool Assign(const T& value, bool dynamic = false)
    {
        const qIMetaType* type = GetMetaType<T>();
        if (type && dynamic)
            type = type->GetDynamicType(&value);
        // SetOwnedCopy releases only after copying: value may be the one held here.
        if (!type)
        {
            Release();
            return false;
        }
        return SetOwnedCopy(type, &value);
    }

    // Borrows a value of T (its meta type must exist).
    template <class T>
    bool SetReferenceTo(T& value)
    {
        const qIMetaType* type = GetMetaType<std::remove_cv_t<T>>();
        if (!type)
        {
            Release();
            return false;
        }
        Attach(const_cast<std::remove_cv_t<T>*>(&value), type, false);
        return true;
    }

    // The value as a T when the held type is T's meta type or derives from it; null otherwise.
    template <class T>
    T* GetValueAs() const
    {
        const qIMetaType* type = GetMetaType<std::remove_cv_t<T>>();
        return type && IsKindOf(type) ? static_cast<T*>(m_pValue) : nullptr;
    }

private:
    void CopyFrom(const qCVariant& other);
    void TakeFrom(qCVariant& other)
    {
        m_pType = other.m_pType;
        m_pValue = other.m_pValue;
        m_bOwned = other.m_bOwned;
        other.m_pType = nullptr;
        other.m_pValue = nullptr;
        other.m_bOwned = false;
    }

    const qIMetaType* m_pType = nullptr;
    void* m_pValue = nullptr;
    bool m_bOwned = false;
};

// A variant holds no pointer into itself.
template <>
struct qSIsRelocatable<qCVariant> : std::true_type
{
};

using qCVariantVector = qCTVector<qCVariant>;

// The text form of a typed pointer: "(TypePtr <address> Type qCTypedPtr)".
void TypedPtrToString(const qCTypedPtr& pointer, qCTString<qChar>& out);
void TypedPtrToStringW(const qCTypedPtr& pointer, qCTString<qCharW>& out);
