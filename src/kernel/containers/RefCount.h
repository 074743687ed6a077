// Reference counts of shared objects. Reaching zero is a notification to the object's owner,
// not a destruction: the owner decides what happens next (a library keeps the object unused).
// The count is atomic: shared resources (skeletons, animations) are referenced from worker threads.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "platform/Types.h"

#include <atomic>
#include <type_traits>

class qCRefCountObject;

class qIRefCountOwner
{
public:
    virtual ~qIRefCountOwner() = default;
    // Called each time the count goes from 1 to 0, with the object's counter part.
    virtual void OnLastReferenceReleased(qCRefCountObject* counter) = 0;
};

class qCRefCountObject
{
public:
    i32 m_iRefCount = 0;
    qIRefCountOwner* m_pOwner = nullptr; // null: nobody is told

    qCRefCountObject() = default;
    explicit qCRefCountObject(qIRefCountOwner* owner) : m_pOwner(owner) {}

    i32 GetReferenceCount() const
    {
        return std::atomic_ref<i32>(const_cast<i32&>(m_iRefCount)).load(std::memory_order_acquire);
    }
    qIRefCountOwner* GetOwner() const { return m_pOwner; }
    void SetOwner(qIRefCountOwner* owner) { m_pOwner = owner; }

    void AddReference() { std::atomic_ref<i32>(m_iRefCount).fetch_add(1, std::memory_order_relaxed); }
    // A release without a reference held changes nothing.
    void ReleaseReference()
    {
        std::atomic_ref<i32> count(m_iRefCount);
        i32 held = count.load(std::memory_order_relaxed);
        do
        {
            if (held <= 0)
                return;
        } while (!count.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
        if (held == 1 && m_pOwner)
            m_pOwner->OnLastReferenceReleased(this);
    }
};

inline void AddReference(qCRefCountObject* object)
{
    object->AddReference();
}

inline void ReleaseReference(qCRefCountObject* object)
{
    object->ReleaseReference();
}

// A counted reference: holds one reference on a non-null object for as long as it points at it.
template <class T>
class qCTCountedRef
{
public:
    qCTCountedRef() = default;
    qCTCountedRef(T* object) : m_pObject(object) { Acquire(); }
    qCTCountedRef(const qCTCountedRef& other) : m_pObject(other.m_pObject) { Acquire(); }
    qCTCountedRef(qCTCountedRef&& other) noexcept : m_pObject(other.m_pObject) { other.m_pObject = nullptr; }
    ~qCTCountedRef() { Release(); }

    qCTCountedRef& operator=(const qCTCountedRef& other) { return *this = other.m_pObject; }
    qCTCountedRef& operator=(qCTCountedRef&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_pObject = other.m_pObject;
            other.m_pObject = nullptr;
        }
        return *this;
    }
    // Takes the new reference before giving up the old one, so reassigning the same object
    // never lets its count touch zero.
    qCTCountedRef& operator=(T* object)
    {
        T* old = m_pObject;
        m_pObject = object;
        Acquire();
        if (old)
            Counter(old)->ReleaseReference();
        return *this;
    }

    // Gives the reference back and clears the holder.
    void Release()
    {
        T* old = m_pObject;
        m_pObject = nullptr;
        if (old)
            Counter(old)->ReleaseReference();
    }

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }
    bool operator==(const qCTCountedRef& other) const { return m_pObject == other.m_pObject; }
    bool operator==(const T* object) const { return m_pObject == object; }

private:
    T* m_pObject = nullptr;

    static qCRefCountObject* Counter(T* object) { return static_cast<qCRefCountObject*>(object); }
    void Acquire()
    {
        if (m_pObject)
            Counter(m_pObject)->AddReference();
    }
};

// A holder is one pointer: it moves as bytes.
template <class T>
struct qSIsRelocatable<qCTCountedRef<T>> : std::true_type
{
};
