// Value links: how an editing aspect reads one quantity of the value it edits (a callback, else a
// field of the value's class, else a constant) and writes it back (a callback, else the field through
// its constraints). Instantiated for bool, f32, qCVec3 and qCQuaternion.
#pragma once

#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qCSubject;
class qIMetaField;

template <class T>
struct qSTValueLinkCallback
{
    // Plain values are returned; vectors and rotations are written to scratch (or returned by
    // pointer from elsewhere) and copied by the caller.
    using Get = T (*)(const qCSubject& subject, void* user);
};
template <>
struct qSTValueLinkCallback<qCVec3>
{
    using Get = const qCVec3* (*)(qCVec3* scratch, const qCSubject& subject, void* user);
};
template <>
struct qSTValueLinkCallback<qCQuaternion>
{
    using Get = const qCQuaternion* (*)(qCQuaternion* scratch, const qCSubject& subject, void* user);
};

template <class T>
struct qSValueSource
{
    using Callback = typename qSTValueLinkCallback<T>::Get;

    qSValueSource() = default;
    explicit qSValueSource(const T& constant) : m_oConstant(constant) {}
    explicit qSValueSource(const qIMetaField* field) : m_pField(field) {}
    qSValueSource(Callback callback, const T& constant = T()) : m_pfnCallback(callback), m_oConstant(constant) {}

    // The callback's value, else the field of the subject's object, else the constant.
    T Get(const qCSubject& subject, void* user = nullptr) const;

    Callback m_pfnCallback = nullptr;
    const qIMetaField* m_pField = nullptr;
    T m_oConstant = T();
};

template <class T>
struct qSValueSink
{
    using Callback = void (*)(const qCSubject& subject, const T* value);

    qSValueSink() = default;
    explicit qSValueSink(const qIMetaField* field) : m_pField(field) {}
    explicit qSValueSink(Callback callback) : m_pfnCallback(callback) {}

    // The callback, else the field with its constraints (the subject's index as flags); nothing
    // without either. False when nothing was written or the field refused the value.
    bool Set(const qCSubject& subject, const T& value) const;

    Callback m_pfnCallback = nullptr;
    const qIMetaField* m_pField = nullptr;
};

extern template struct qSValueSource<bool>;
extern template struct qSValueSource<f32>;
extern template struct qSValueSource<qCVec3>;
extern template struct qSValueSource<qCQuaternion>;
extern template struct qSValueSink<bool>;
extern template struct qSValueSink<f32>;
extern template struct qSValueSink<qCVec3>;
extern template struct qSValueSink<qCQuaternion>;
