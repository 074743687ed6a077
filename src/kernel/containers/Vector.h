// qCTBuffer: a counted view {count, data}. qCTVector: the engine's growable array; it begins with
// the buffer's two members, so code that reads a buffer can read a vector the same way.
//
// Growth: from 8 elements by doubling. After a removal the storage shrinks to max(count, 8) when
// that is at most half the capacity; an emptied vector frees its storage. Elements are moved with
// plain byte moves, so element types must be relocatable (see kernel/Relocatable.h).
#pragma once

#include "kernel/memory/MemoryManager.h"
#include "kernel/containers/Relocatable.h"
#include "platform/Types.h"

#include <cassert>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class qCTBuffer
{
public:
    u32 m_uCount = 0;
    T* m_pData = nullptr;

    u32 GetCount() const { return m_uCount; }
    bool IsEmpty() const { return m_uCount == 0; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }

    T& operator[](u32 index)
    {
        assert(index < m_uCount);
        return m_pData[index];
    }
    const T& operator[](u32 index) const
    {
        assert(index < m_uCount);
        return m_pData[index];
    }

    T* begin() { return m_pData; }
    T* end() { return m_pData + m_uCount; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_uCount; }
};

template <class T, class TAllocator = qCBasicVectorAllocator, int N = 0>
class qCTVector : public qCTBuffer<T>
{
public:
    using qCTBuffer<T>::m_uCount;
    using qCTBuffer<T>::m_pData;

    static constexpr u32 kMinCapacity = 8;

    qCTVector() = default;
    qCTVector(const qCTVector& other) { Assign(other.m_pData, other.m_uCount); }
    qCTVector(qCTVector&& other) noexcept { TakeFrom(other); }
    qCTVector& operator=(const qCTVector& other)
    {
        if (this != &other)
            Assign(other.m_pData, other.m_uCount);
        return *this;
    }
    qCTVector& operator=(qCTVector&& other) noexcept
    {
        TakeFrom(other);
        return *this;
    }
    ~qCTVector() { Clear(); }

    u32 GetCapacity() const { return m_uCapacity; }

    // Destroys every element and frees the storage.
    void Clear()
    {
        if (!m_pData)
            return;
        DestroyRange(0, m_uCount);
        TAllocator::Free(m_pData);
        m_pData = nullptr;
        m_uCount = 0;
        m_uCapacity = 0;
    }

    // Frees the storage as Clear does, without destroying the elements: only for elements that hold
    // nothing to release (strings that borrow their bytes), where a call per element costs time.
    void ClearWithoutDestroying()
    {
        if (!m_pData)
            return;
        TAllocator::Free(m_pData);
        m_pData = nullptr;
        m_uCount = 0;
        m_uCapacity = 0;
    }

    // Exact reallocation to n elements; 0 frees the storage. Elements beyond n are destroyed.
    void SetCapacity(u32 n)
    {
        RequireRelocatable();
        if (n < m_uCount)
        {
            DestroyRange(n, m_uCount);
            m_uCount = n;
        }
        if (n == 0)
        {
            TAllocator::Free(m_pData);
            m_pData = nullptr;
            m_uCapacity = 0;
            return;
        }
        if (n == m_uCapacity)
            return;
        const u64 bytes = u64(n) * sizeof(T);
        void* block = m_pData ? TAllocator::Realloc(m_pData, u64(m_uCapacity) * sizeof(T), bytes, alignof(T))
                              : TAllocator::Alloc(bytes, alignof(T));
        if (!block)
            qFatalOutOfMemory(bytes, alignof(T));
        m_pData = static_cast<T*>(block);
        m_uCapacity = n;
    }

    void Reserve(u32 n)
    {
        if (m_uCapacity < n)
            SetCapacity(n);
    }

    // Count = n after growing by the growth rule; new slots are left uninitialised for the
    // caller to construct. Elements beyond a smaller n are destroyed.
    void SetCountGrow(u32 n)
    {
        if (n < m_uCount)
            DestroyRange(n, m_uCount);
        Grow(n);
        m_uCount = n;
    }

    // Opens n uninitialised slots at index (index = count appends) and returns the first.
    // An index beyond the count appends.
    T* InsertRangeAt(u32 index, u32 n)
    {
        RequireRelocatable();
        if (index > m_uCount)
            index = m_uCount;
        Grow(u64(m_uCount) + n);
        if (n == 0)
            return m_pData ? m_pData + index : nullptr;
        T* at = m_pData + index;
        if (index < m_uCount)
            std::memmove(static_cast<void*>(at + n), static_cast<const void*>(at), u64(m_uCount - index) * sizeof(T));
        m_uCount += n;
        return at;
    }

    T* InsertAt(u32 index) { return InsertRangeAt(index, 1); }

    // Opens n slots at index and copy-constructs them from source.
    T* InsertRangeCopyAt(u32 index, const T* source, u32 n)
    {
        if (n == 0)
            return nullptr;
        if (IsInStorage(source))
        {
            qCTVector copy;
            copy.Assign(source, n);
            return InsertRangeCopyAt(index, copy.m_pData, n);
        }
        T* at = InsertRangeAt(index, n);
        for (u32 i = 0; i < n; ++i)
            ::new (static_cast<void*>(at + i)) T(source[i]);
        return at;
    }

    // Removes element index; out-of-range indices change nothing.
    void RemoveAt(u32 index)
    {
        RequireRelocatable();
        if (index >= m_uCount)
            return;
        T* at = m_pData + index;
        at->~T();
        std::memmove(static_cast<void*>(at), static_cast<const void*>(at + 1), u64(m_uCount - index - 1) * sizeof(T));
        --m_uCount;
        AfterRemoval();
    }

    T* Append(const T& element)
    {
        // The members are read once, before the element is written: an element's store may alias
        // the count (an int and a u32 may), which would make the compiler read them again.
        const u32 count = m_uCount;
        if (count < m_uCapacity) [[likely]]
        {
            // No reallocation, so an element of this vector stays valid while it is copied.
            T* at = m_pData + count;
            ::new (static_cast<void*>(at)) T(element);
            m_uCount = count + 1;
            return at;
        }
        if (IsInStorage(&element))
        {
            T copy(element);
            return ::new (static_cast<void*>(InsertRangeAt(m_uCount, 1))) T(std::move(copy));
        }
        return ::new (static_cast<void*>(InsertRangeAt(m_uCount, 1))) T(element);
    }

    T* Append(T&& element)
    {
        const u32 count = m_uCount;
        if (count < m_uCapacity) [[likely]]
        {
            T* at = m_pData + count;
            ::new (static_cast<void*>(at)) T(std::move(element));
            m_uCount = count + 1;
            return at;
        }
        if (IsInStorage(&element))
        {
            T moved(std::move(element));
            return ::new (static_cast<void*>(InsertRangeAt(m_uCount, 1))) T(std::move(moved));
        }
        return ::new (static_cast<void*>(InsertRangeAt(m_uCount, 1))) T(std::move(element));
    }

    // Value-initialised: zero for plain values, default-constructed for classes.
    T* AppendDefault() { return ::new (static_cast<void*>(InsertRangeAt(m_uCount, 1))) T(); }

    bool IndexOf(const T& value, u32& outIndex) const
    {
        for (u32 i = 0; i < m_uCount; ++i)
        {
            if (m_pData[i] == value)
            {
                outIndex = i;
                return true;
            }
        }
        return false;
    }

    bool Contains(const T& value) const
    {
        u32 index;
        return IndexOf(value, index);
    }

    // Search by the element type's own likeness (colours within a tolerance, for one); only element
    // types that specialise it have one, and the specialisation must be declared before use.
    bool Find(const T& value, u32* index) const
    {
        static_assert(!sizeof(T*), "no Find for this element type");
        return false;
    }

    // Keeps the first of each value in place and removes every later equal element, one removal at
    // a time (each applies the removal rule).
    void RemoveDuplicates()
    {
        for (u32 i = 1; i < m_uCount;)
        {
            bool repeat = false;
            for (u32 j = 0; j < i && !repeat; ++j)
                repeat = m_pData[j] == m_pData[i];
            if (repeat)
                RemoveAt(i);
            else
                ++i;
        }
    }

    // Removes the first element equal to value.
    bool Remove(const T& value)
    {
        u32 index;
        if (!IndexOf(value, index))
            return false;
        RemoveAt(index);
        return true;
    }

    // Keeps the first n elements (n above the count changes nothing).
    void Shrink(u32 n)
    {
        if (n > m_uCount)
            return;
        DestroyRange(n, m_uCount);
        m_uCount = n;
        AfterRemoval();
    }

    // Count = n. Growing sets the capacity exactly to n when it was smaller and value-initialises
    // the new elements; otherwise the storage is cut exactly to n when n is below the capacity.
    void Resize(u32 n)
    {
        if (n > m_uCount)
        {
            if (m_uCapacity < n)
                SetCapacity(n);
            for (u32 i = m_uCount; i < n; ++i)
                ::new (static_cast<void*>(m_pData + i)) T();
            m_uCount = n;
            return;
        }
        DestroyRange(n, m_uCount);
        m_uCount = n;
        if (n < m_uCapacity)
            SetCapacity(n);
    }

    void ResizeZeroed(u32 n) { Resize(n); }

    // Makes this vector a copy of n elements from source.
    void Assign(const T* source, u32 n)
    {
        const u32 count = m_uCount;
        const u32 common = count < n ? count : n;
        for (u32 i = 0; i < common; ++i)
            m_pData[i] = source[i];
        if (n > count)
        {
            T* slots = InsertRangeAt(count, n - count);
            for (u32 i = 0; i < n - count; ++i)
                ::new (static_cast<void*>(slots + i)) T(source[count + i]);
        }
        else if (n < count)
        {
            Shrink(n);
        }
    }

    static void FreeVectors(qCTVector* vectors, u32 n)
    {
        for (u32 i = 0; i < n; ++i)
            vectors[i].Clear();
    }

    // Takes the other's storage without copying; the other is left empty.
    void TakeFrom(qCTVector& other)
    {
        if (&other == this)
            return;
        Clear();
        m_pData = other.m_pData;
        m_uCount = other.m_uCount;
        m_uCapacity = other.m_uCapacity;
        other.m_pData = nullptr;
        other.m_uCount = 0;
        other.m_uCapacity = 0;
    }

    T* Last() { return m_uCount ? m_pData + (m_uCount - 1) : nullptr; }
    const T* Last() const { return m_uCount ? m_pData + (m_uCount - 1) : nullptr; }
    T* At(u32 index)
    {
        assert(index < m_uCount);
        return m_pData + index;
    }
    const T* At(u32 index) const
    {
        assert(index < m_uCount);
        return m_pData + index;
    }

private:
    u32 m_uCapacity = 0;

    static void RequireRelocatable()
    {
        static_assert(qIsRelocatable<T>,
                      "qCTVector moves elements as bytes: specialise qSIsRelocatable only for types that "
                      "hold no pointer into themselves");
    }

    bool IsInStorage(const T* p) const
    {
        // Compared as integers: the pointers need not belong to the same array.
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const auto first = reinterpret_cast<std::uintptr_t>(m_pData);
        return m_pData && address >= first && address < first + u64(m_uCapacity) * sizeof(T);
    }

    void DestroyRange(u32 from, u32 to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (u32 i = from; i < to; ++i)
                m_pData[i].~T();
        }
    }

    void Grow(u64 needed)
    {
        if (needed <= m_uCapacity)
            return;
        if (needed > 0xFFFFFFFFull)
            qFatalOutOfMemory(needed * sizeof(T), alignof(T));
        u64 capacity = m_uCapacity <= kMinCapacity ? kMinCapacity : m_uCapacity;
        while (capacity < needed)
            capacity *= 2;
        if (capacity > 0xFFFFFFFFull)
            capacity = needed;
        SetCapacity(static_cast<u32>(capacity));
    }

    // After a removal: empty frees the storage, otherwise the half-capacity shrink rule.
    void AfterRemoval()
    {
        if (m_uCount == 0)
        {
            SetCapacity(0);
            return;
        }
        const u32 target = m_uCount > kMinCapacity ? m_uCount : kMinCapacity;
        if (target <= m_uCapacity / 2)
            SetCapacity(target);
    }
};

// A vector holds no pointer into itself, so vectors of vectors move as bytes too.
template <class T, class TAllocator, int N>
struct qSIsRelocatable<qCTVector<T, TAllocator, N>> : std::true_type
{
};

// Removes every repeat of a non-null pointer after its first place, keeping the order; returns how
// many went. For lists that own their elements, read from data that may name one twice.
template <class T, class TAllocator, int N>
u32 RemoveRepeatedPointers(qCTVector<T*, TAllocator, N>& v)
{
    u32 removed = 0;
    for (u32 i = 1; i < v.GetCount();)
    {
        bool repeat = false;
        for (u32 j = 0; j < i && !repeat && v[i]; ++j)
            repeat = v[j] == v[i];
        if (repeat)
        {
            v.RemoveAt(i);
            ++removed;
        }
        else
            ++i;
    }
    return removed;
}
