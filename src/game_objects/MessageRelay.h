// Message relays and functors: a bound handler that forwards a message to a receiver only when
// both the receiver and the handler are known. Holders embed them by value; they own nothing.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"

#include <type_traits>

// Neither the relay nor the functor derives from qIBase: its class queries would add virtual
// operations beside the destructor and a meta class to a value embedded without one, so they keep
// the destructor as their only virtual operation.
class qCMessageRelay
{
public:
    using Handler = void (qIBase::*)(void* message);
    struct qSBinding
    {
        qIBase* m_pReceiver = nullptr;
        Handler m_pfnHandler = nullptr;
    };

    qCMessageRelay() = default;
    explicit qCMessageRelay(const qSBinding& binding) : m_pReceiver(binding.m_pReceiver), m_pfnHandler(binding.m_pfnHandler) {}
    qCMessageRelay(const qCMessageRelay& other) = default;
    qCMessageRelay& operator=(const qCMessageRelay& other) = default;
    virtual ~qCMessageRelay() = default;

    // Binds a member of the receiver's own class.
    template <class R>
    static qSBinding Bind(R* receiver, void (R::*handler)(void*))
    {
        static_assert(std::is_base_of_v<qIBase, R>);
        return {receiver, static_cast<Handler>(handler)};
    }

    // Calls the handler on the receiver with the message when both are set; nothing otherwise.
    void Send(void* message) const
    {
        if (m_pReceiver && m_pfnHandler)
            (m_pReceiver->*m_pfnHandler)(message);
    }
    bool IsBound() const { return m_pReceiver && m_pfnHandler; }
    qIBase* GetReceiver() const { return m_pReceiver; }

private:
    qIBase* m_pReceiver = nullptr; // not owned
    Handler m_pfnHandler = nullptr;
};

class qCMessageFunctor
{
public:
    using Function = void (*)(void* object, void* value);

    qCMessageFunctor() = default;
    qCMessageFunctor(void* object, Function function) : m_pObject(object), m_pfnFunction(function) {}
    explicit qCMessageFunctor(Function function) : m_pfnFunction(function) {}
    explicit qCMessageFunctor(void* object) : m_pObject(object) {}
    virtual ~qCMessageFunctor() = default;

    void Call(void* value) const
    {
        if (m_pfnFunction)
            m_pfnFunction(m_pObject, value);
    }

    void* m_pObject = nullptr; // not owned
    Function m_pfnFunction = nullptr;
};

// {object, function} pairs held by value in their owner.
class qCMessageFunctorList
{
public:
    struct qSEntry
    {
        void* m_pObject = nullptr;
        void (*m_pfnFunction)(void* object, void* value) = nullptr;
    };
    // A test: whether the value is accepted.
    struct qSTest
    {
        void* m_pObject = nullptr;
        bool (*m_pfnAccept)(void* object, void* value) = nullptr;
    };

    void Add(void* object, void (*function)(void*, void*)) { m_vEntries.Append({object, function}); }
    // Every pair, in order.
    void Broadcast(void* value) const
    {
        for (const qSEntry& entry : m_vEntries)
            if (entry.m_pfnFunction)
                entry.m_pfnFunction(entry.m_pObject, value);
    }
    // Asks each test in order; false at the first refusal (the rest are not asked).
    static bool AllAccept(const qCTVector<qSTest>& tests, void* value)
    {
        for (const qSTest& test : tests)
            if (test.m_pfnAccept && !test.m_pfnAccept(test.m_pObject, value))
                return false;
        return true;
    }
    u32 GetCount() const { return m_vEntries.GetCount(); }

private:
    qCTVector<qSEntry> m_vEntries;
};
