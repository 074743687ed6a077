#include "meta/MetaConstraint.h"

#include "kernel/text/Format.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/text/ValueWriters.h"
#include "maths/IntVector.h"
#include "maths/IntVectorText.h"
#include "maths/Vector.h"
#include "maths/VectorText.h"
#include "meta/Variant.h"

namespace
{
// Strictly greater, component by component for the vectors (all must be greater).
template <class T>
bool IsAbove(const T& value, const T& bound)
{
    return value > bound;
}
template <>
bool IsAbove(const qCUInt2& value, const qCUInt2& bound)
{
    return value.m_uX > bound.m_uX && value.m_uY > bound.m_uY;
}
template <>
bool IsAbove(const qCVec3& value, const qCVec3& bound)
{
    return value.m_fX > bound.m_fX && value.m_fY > bound.m_fY && value.m_fZ > bound.m_fZ;
}

// A bound as the kernel formats a value under an empty placeholder: "%g" floats, decimal unsigned
// integers, "[x,y]" and "[x|y|z]" vectors.
template <class T>
void AppendBound(qCTString<qChar>& text, const T& bound)
{
    qSFormatArgWriterOf<T, qChar>::Writer(&bound, text, GetDefaultFormatSpec());
}
} // namespace

void* qIMetaConstraint::operator new(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, 8);
    if (!block)
        qFatalOutOfMemory(size, 8);
    return block;
}

void qIMetaConstraint::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void* GetConstrainedValue(qCVariant& value, std::size_t size)
{
    const qIMetaType* type = value.GetType();
    void* data = value.GetValue();
    if (!type || !data || type->GetLayout().m_uSize != size)
        return nullptr;
    return data;
}

template <class T>
bool qCTMinMetaConstraint<T>::Apply(qCVariant& value) const
{
    T* v = static_cast<T*>(GetConstrainedValue(value, sizeof(T)));
    if (!v)
        return false;
    if (!IsAbove(*v, m_oMinimum))
        *v = m_oMinimum;
    return true;
}

template <class T>
void qCTMinMetaConstraint<T>::Describe(qCTString<qChar>& text) const
{
    text.Append("minimum "_qs);
    AppendBound(text, m_oMinimum);
}

template <class T>
bool qCTMaxMetaConstraint<T>::Apply(qCVariant& value) const
{
    T* v = static_cast<T*>(GetConstrainedValue(value, sizeof(T)));
    if (!v)
        return false;
    if (!(*v < m_oMaximum))
        *v = m_oMaximum;
    return true;
}

template <class T>
void qCTMaxMetaConstraint<T>::Describe(qCTString<qChar>& text) const
{
    text.Append("maximum "_qs);
    AppendBound(text, m_oMaximum);
}

template <class T>
bool qCTClampMetaConstraint<T>::Apply(qCVariant& value) const
{
    T* v = static_cast<T*>(GetConstrainedValue(value, sizeof(T)));
    if (!v)
        return false;
    if (m_oMinimum >= *v)
        *v = m_oMinimum;
    else if (m_oMaximum < *v)
        *v = m_oMaximum;
    return true;
}

template <class T>
void qCTClampMetaConstraint<T>::Describe(qCTString<qChar>& text) const
{
    text.Append("clamp to range ["_qs);
    AppendBound(text, m_oMinimum);
    text.Append(".."_qs);
    AppendBound(text, m_oMaximum);
    text.Append("]"_qs);
}

template class qCTMinMetaConstraint<f32>;
template class qCTMinMetaConstraint<u32>;
template class qCTMinMetaConstraint<qCUInt2>;
template class qCTMinMetaConstraint<qCVec3>;
template class qCTMaxMetaConstraint<f32>;
template class qCTMaxMetaConstraint<u32>;
template class qCTClampMetaConstraint<f32>;
template class qCTClampMetaConstraint<u32>;
