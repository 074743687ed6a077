// Type testers: short-lived values that accept objects by their meta class, built on the stack by
// look-ups such as the scene's context and object searches. TBase is the tested interface; it
// answers GetMetaClass.
#pragma once

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

template <class TBase>
class qITTester
{
public:
    virtual ~qITTester() = default;
    virtual bool Accept(const TBase* object) const = 0;
};

// Accepts objects whose class is exactly the held class (a derived class does not match).
template <class TBase>
class _qCSameTypeTester : public qITTester<TBase>
{
public:
    explicit _qCSameTypeTester(const qIMetaClass* meta) : m_pMetaClass(meta) {}
    bool Accept(const TBase* object) const override
    {
        return object && m_pMetaClass && object->GetMetaClass() == m_pMetaClass;
    }

private:
    const qIMetaClass* m_pMetaClass;
};

// Accepts objects whose class is the held class or derives from it.
template <class TBase>
class _qCKindOfTester : public qITTester<TBase>
{
public:
    explicit _qCKindOfTester(const qIMetaClass* meta) : m_pMetaClass(meta) {}
    bool Accept(const TBase* object) const override
    {
        if (!object || !m_pMetaClass)
            return false;
        const qIMetaClass* meta = object->GetMetaClass();
        return meta && meta->IsKindOf(m_pMetaClass);
    }

private:
    const qIMetaClass* m_pMetaClass;
};

// The testers of one class T, holding T's meta class.
template <class TBase, class T>
class _qCTSameTypeTester : public _qCSameTypeTester<TBase>
{
    // A class not created yet accepts nothing.
    static const qIMetaClass* ReadyMetaClass()
    {
        const qIMetaClass* meta = T::GetStaticMetaClass();
        return IsMetaClassReady(meta) ? meta : nullptr;
    }

public:
    _qCTSameTypeTester() : _qCSameTypeTester<TBase>(ReadyMetaClass()) {}
};

template <class TBase, class T>
class _qCTKindOfTypeTester : public _qCKindOfTester<TBase>
{
    static const qIMetaClass* ReadyMetaClass()
    {
        const qIMetaClass* meta = T::GetStaticMetaClass();
        return IsMetaClassReady(meta) ? meta : nullptr;
    }

public:
    _qCTKindOfTypeTester() : _qCKindOfTester<TBase>(ReadyMetaClass()) {}
};
