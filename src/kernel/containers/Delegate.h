// Delegates: an (object, function) pair standing for one call of one method on one object, and the
// lists of them that serve as the engine's events.
//
// qSDelegate is the untyped pair; two delegates are equal when both the object and the function
// are. The function is a thunk made per (method, call signature), so the same method bound to the
// same object always gives an equal pair, which is what lets a listener remove itself later.
// qCTDelegate<R(A...)> is the typed form that makes and calls such pairs. A listener may take one
// more parameter, const qSDelegate*, after the arguments: Invoke passes the entry being called
// there (null in the other forms of calling).
//
// qCDelegateList<R(A...)> calls every delegate in connection order. Listeners may connect and
// disconnect at any time, also from inside a call that the list is dispatching: Invoke keeps the
// 1-based position being called in a cursor that Remove moves back when an entry at or before it
// goes, so no listener is skipped or called twice; listeners connected during a dispatch are called
// in the same dispatch.
//
// qCDelegateLink<R(A...)> is a listener-side handle: it remembers the list it joined and leaves it
// when destroyed. A list does not know its links: a list must outlive its links, or its links must
// disconnect first.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"

#include <functional>
#include <type_traits>
#include <utility>

struct qSDelegate
{
    // The real type of the function is R (*)(void* object, A..., const qSDelegate* record) for the
    // delegate's signature.
    using Function = void (*)();

    void* m_pObject = nullptr;
    Function m_pFunction = nullptr;

    bool IsBound() const { return m_pFunction != nullptr; }
    void Clear() { *this = qSDelegate(); }

    friend bool operator==(const qSDelegate&, const qSDelegate&) = default;
};

// The class a pointer to member belongs to.
template <class TMember>
struct qSMemberClass;
template <class C, class M>
struct qSMemberClass<M C::*>
{
    using Type = C;
};
template <auto TMethod>
using qTMethodClass = typename qSMemberClass<decltype(TMethod)>::Type;

template <class TSignature>
class qCTDelegate;

template <class R, class... A>
class qCTDelegate<R(A...)> : public qSDelegate
{
    static_assert((!std::is_rvalue_reference_v<A> && ...),
                  "one argument is handed to every listener: no rvalue-reference parameters");

public:
    using Thunk = R (*)(void*, A..., const qSDelegate*);

    qCTDelegate() = default;
    // Adopts a pair that was made for this signature.
    explicit qCTDelegate(const qSDelegate& pair) : qSDelegate(pair) {}

    // TMethod called on object; the object pointer is first converted to the method's class. A
    // null object gives an unbound delegate.
    template <auto TMethod>
    static qCTDelegate FromMember(qTMethodClass<TMethod>* object)
    {
        using C = qTMethodClass<TMethod>;
        static_assert(std::is_member_function_pointer_v<decltype(TMethod)>, "a method is required");
        static_assert(std::is_invocable_r_v<R, decltype(TMethod), C*, A...> ||
                          std::is_invocable_r_v<R, decltype(TMethod), C*, A..., const qSDelegate*>,
                      "the method cannot be called with the delegate's arguments");
        if (!object)
            return qCTDelegate();
        return Make(object, &MemberThunk<TMethod, C>);
    }

    // TFunction called as TFunction(user, args...). A null user is passed on as it is.
    template <auto TFunction, class U>
    static qCTDelegate FromFunction(U* user)
    {
        static_assert(std::is_invocable_r_v<R, decltype(TFunction), U*, A...> ||
                          std::is_invocable_r_v<R, decltype(TFunction), U*, A..., const qSDelegate*>,
                      "the function cannot be called with (user, arguments)");
        return Make(const_cast<std::remove_cv_t<U>*>(user), &FunctionThunk<TFunction, U>);
    }

    // Calls the pair; an unbound delegate calls nothing and gives R().
    R operator()(A... args) const { return Call(*this, args...); }

    static R Call(const qSDelegate& pair, A... args) { return CallWith(pair, nullptr, args...); }

    // Calls the pair and hands record to a listener that takes one.
    static R CallWith(const qSDelegate& pair, const qSDelegate* record, A... args)
    {
        if (!pair.m_pFunction)
            return Default();
        return reinterpret_cast<Thunk>(pair.m_pFunction)(pair.m_pObject, args..., record);
    }

private:
    static qCTDelegate Make(void* object, Thunk thunk)
    {
        qCTDelegate delegate;
        delegate.m_pObject = object;
        delegate.m_pFunction = reinterpret_cast<Function>(thunk);
        return delegate;
    }

    static R Default()
    {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R();
    }

    // Calls target(first, args...) or, when it takes the record, target(first, args..., record).
    template <auto TTarget, class P>
    static R CallTarget(P* first, A... args, const qSDelegate* record)
    {
        if constexpr (std::is_invocable_v<decltype(TTarget), P*, A...>)
            return static_cast<R>(std::invoke(TTarget, first, args...));
        else
            return static_cast<R>(std::invoke(TTarget, first, args..., record));
    }

    template <auto TMethod, class C>
    static R MemberThunk(void* object, A... args, const qSDelegate* record)
    {
        return CallTarget<TMethod>(static_cast<C*>(object), args..., record);
    }

    template <auto TFunction, class U>
    static R FunctionThunk(void* user, A... args, const qSDelegate* record)
    {
        return CallTarget<TFunction>(static_cast<U*>(user), args..., record);
    }
};

// The signature-free part of a delegate list: the delegates and the dispatch cursor.
class qCDelegateListBase
{
public:
    qCDelegateListBase() = default;
    // Copies the delegates; the copy is not dispatching.
    qCDelegateListBase(const qCDelegateListBase& other) : m_vDelegates(other.m_vDelegates) {}
    qCDelegateListBase& operator=(const qCDelegateListBase& other);
    ~qCDelegateListBase() = default;

    u32 GetCount() const { return m_vDelegates.GetCount(); }
    bool IsEmpty() const { return m_vDelegates.IsEmpty(); }
    const qSDelegate& operator[](u32 index) const { return m_vDelegates[index]; }
    bool Contains(const qSDelegate& delegate) const { return m_vDelegates.Contains(delegate); }

    // While Invoke runs, the 1-based position being called; -1 otherwise.
    i32 GetCursor() const { return m_iCursor; }
    bool IsInvoking() const { return m_iCursor != -1; }

    // Removes the first entry equal to delegate (same object and function); false when absent.
    // During a dispatch an entry at or before the cursor moves the cursor back by one.
    bool Remove(const qSDelegate& delegate);

    // Removes every entry (freeing the storage); a running dispatch ends after the current call
    // unless new delegates are connected.
    void RemoveAll();

protected:
    qCTVector<qSDelegate> m_vDelegates;
    i32 m_iCursor = -1;

    // Appends a bound delegate; false for an unbound one.
    bool AppendDelegate(const qSDelegate& delegate);
    // Appends a bound delegate and returns its entry; an unbound one gives a shared unbound pair.
    const qSDelegate& AppendEntry(const qSDelegate& delegate);
};

template <class TSignature>
class qCDelegateList;

template <class R, class... A>
class qCDelegateList<R(A...)> : public qCDelegateListBase
{
public:
    using Delegate = qCTDelegate<R(A...)>;

    // Appends a delegate (object, method) and returns the new entry (its pair is the one to remove
    // later; the reference lasts until the list changes). A null object connects nothing and gives
    // an unbound pair.
    template <auto TMethod>
    const qSDelegate& ConnectMember(qTMethodClass<TMethod>* object)
    {
        return AppendEntry(Delegate::template FromMember<TMethod>(object));
    }

    // Appends a delegate (user, function called as function(user, args...)) and returns the new
    // entry, as ConnectMember does.
    template <auto TFunction, class U>
    const qSDelegate& ConnectFunction(U* user)
    {
        return AppendEntry(Delegate::template FromFunction<TFunction>(user));
    }

    // Appends a delegate made for this signature; false when it is unbound.
    bool Connect(const Delegate& delegate) { return AppendDelegate(delegate); }

    template <auto TMethod>
    bool RemoveMember(qTMethodClass<TMethod>* object)
    {
        return Remove(Delegate::template FromMember<TMethod>(object));
    }

    using qCDelegateListBase::Remove;

    // Calls every delegate in order with the cursor; the count is read again before every call.
    // A call from inside this list's own dispatch is refused (returns false, calls nothing).
    bool Invoke(A... args)
    {
        if (m_iCursor != -1)
            return false;
        for (m_iCursor = 1; static_cast<u32>(m_iCursor) <= m_vDelegates.GetCount(); ++m_iCursor)
        {
            // The listener is handed its entry; the pair is called from a copy, since the vector
            // may move while the listener runs.
            const qSDelegate* entry = &m_vDelegates[static_cast<u32>(m_iCursor - 1)];
            const qSDelegate delegate = *entry;
            Delegate::CallWith(delegate, entry, args...);
        }
        m_iCursor = -1;
        return true;
    }

    // Invoke for lists whose listeners take one unsigned 32-bit argument.
    bool InvokeUInt(u32 value)
        requires(sizeof...(A) == 1 && (std::is_convertible_v<u32, A> && ...))
    {
        return Invoke(value);
    }

    // Calls every delegate in order without the cursor, over the count read at the start, and
    // returns the result of the last call (R() for an empty list). Listeners must not be removed
    // meanwhile; if one is, the walk still stops at the end of the list.
    R InvokeNoCursor(A... args)
    {
        const u32 count = m_vDelegates.GetCount();
        if constexpr (std::is_void_v<R>)
        {
            for (u32 i = 0; i < count && i < m_vDelegates.GetCount(); ++i)
            {
                const qSDelegate delegate = m_vDelegates[i];
                Delegate::Call(delegate, args...);
            }
        }
        else
        {
            R result = R();
            for (u32 i = 0; i < count && i < m_vDelegates.GetCount(); ++i)
            {
                const qSDelegate delegate = m_vDelegates[i];
                result = Delegate::Call(delegate, args...);
            }
            return result;
        }
    }
};

// A list holds no pointer into itself, so vectors of lists may move it as bytes; a list that links
// point at must stay where it is.
template <class TSignature>
struct qSIsRelocatable<qCDelegateList<TSignature>> : std::true_type
{
};

// The signature-free part of a delegate link.
class qCDelegateLinkBase
{
public:
    qCDelegateLinkBase() = default;
    // A copy would leave two handles on one entry.
    qCDelegateLinkBase(const qCDelegateLinkBase&) = delete;
    qCDelegateLinkBase& operator=(const qCDelegateLinkBase&) = delete;
    ~qCDelegateLinkBase() { Disconnect(); }

    bool IsConnected() const { return m_pList != nullptr; }
    const qSDelegate& GetDelegate() const { return m_oDelegate; }

    // Removes the delegate from the joined list (through its Remove, so a running dispatch stays
    // consistent) and forgets the list. Nothing when not connected.
    void Disconnect();

protected:
    qCDelegateListBase* m_pList = nullptr;
    qSDelegate m_oDelegate;
};

template <class TSignature>
class qCDelegateLink;

template <class R, class... A>
class qCDelegateLink<R(A...)> : public qCDelegateLinkBase
{
public:
    using Delegate = qCTDelegate<R(A...)>;
    using List = qCDelegateList<R(A...)>;

    qCDelegateLink() = default;
    explicit qCDelegateLink(const Delegate& delegate) { m_oDelegate = delegate; }

    // Sets the pair the link connects; a connected link leaves its list first.
    void SetDelegate(const Delegate& delegate)
    {
        Disconnect();
        m_oDelegate = delegate;
    }

    template <auto TMethod>
    void BindMember(qTMethodClass<TMethod>* object)
    {
        SetDelegate(Delegate::template FromMember<TMethod>(object));
    }

    // Appends the link's delegate to list and remembers the list. Already in that list: nothing
    // more; in another list: it leaves that one first. False when the link has no delegate.
    bool Connect(List& list)
    {
        if (m_pList == &list)
            return true;
        Disconnect();
        if (!list.Connect(Delegate(m_oDelegate)))
            return false;
        m_pList = &list;
        return true;
    }

    List* GetList() const { return static_cast<List*>(m_pList); }
};
