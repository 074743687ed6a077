/*
 * Reads and writes a typed value for a subject, through a callback if one is set and otherwise
 * through a reflected field of the subject's value object. A read that finds neither falls back to
 * a constant, while a write reports false.
 */
#include "meta/ValueLink.h"

#include "meta/ClassRegistration.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"
#include "meta/Variant.h"
#include "meta/maths/MathsReflection.h"

namespace
{
template <class T>
T CallSource(typename qSTValueLinkCallback<T>::Get callback, const qCSubject& subject, void* user)
{
    return callback(subject, user);
}

// The callback may fill scratch or return a pointer to its own storage. The result is copied out
// before scratch goes away, and null gives a default-constructed value.
template <>
qCVec3 CallSource<qCVec3>(qSTValueLinkCallback<qCVec3>::Get callback, const qCSubject& subject, void* user)
{
    qCVec3 scratch;
    const qCVec3* value = callback(&scratch, subject, user);
    return value ? *value : qCVec3();
}

template <>
qCQuaternion CallSource<qCQuaternion>(qSTValueLinkCallback<qCQuaternion>::Get callback, const qCSubject& subject,
                                      void* user)
{
    qCQuaternion scratch;
    const qCQuaternion* value = callback(&scratch, subject, user);
    return value ? *value : qCQuaternion();
}
} // namespace

template <class T>
T qSValueSource<T>::Get(const qCSubject& subject, void* user) const
{
    if (m_pfnCallback)
        return CallSource<T>(m_pfnCallback, subject, user);
    if (m_pField)
    {
        void* object = subject.GetValueObject();
        qCVariant value;
        // A field of another type than T, or a missing object, reads as the constant.
        if (object && m_pField->GetValue(object, value, kMetaWholeValue, 0) && value.GetValue() &&
            value.GetType() == qSTMetaTypeOf<T>::Get())
            return *static_cast<const T*>(value.GetValue());
    }
    return m_oConstant;
}

template <class T>
bool qSValueSink<T>::Set(const qCSubject& subject, const T& value) const
{
    if (m_pfnCallback)
    {
        // The callback gets the address of this local copy, so the pointer is valid only during
        // the call.
        const T copy = value;
        m_pfnCallback(subject, &copy);
        return true;
    }
    void* object = subject.GetValueObject();
    if (!m_pField || !object)
        return false;
    // The variant only borrows this copy, which therefore has to live until the field has been
    // written.
    T copy = value;
    qCVariant borrowed;
    borrowed.SetReference(&copy, qSTMetaTypeOf<T>::Get(), false);
    return m_pField->SetValueConstrained(object, borrowed, kMetaWholeValue, i32(subject.GetIndex()));
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
template struct qSValueSource<bool>;
template struct qSValueSource<f32>;
template struct qSValueSource<qCVec3>;
template struct qSValueSource<qCQuaternion>;
template struct qSValueSink<bool>;
template struct qSValueSink<f32>;
template struct qSValueSink<qCVec3>;
template struct qSValueSink<qCQuaternion>;
