// Constraints of reflected fields: a minimum, a maximum or a clamping range that the field's
// constrained write applies, in order, to a copy of an incoming value before storing it. Only that
// write applies them: a field's plain SetValue, Serialize and direct assignment bypass them.
// A field owns its constraints (made with new, deleted by the field).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"

#include <cstddef>
#include <type_traits>

class qCVariant;

class qIMetaConstraint
{
public:
    qIMetaConstraint() = default;
    qIMetaConstraint(const qIMetaConstraint&) = delete;
    qIMetaConstraint& operator=(const qIMetaConstraint&) = delete;
    virtual ~qIMetaConstraint() = default;

    // Constraints live in the engine's heap, like the fields that own them.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Releases what the constraint owns (nothing for the typed ones).
    virtual void Clear() {}
    // Whether the constraint takes part; every typed constraint does.
    virtual bool IsValid() const { return true; }
    // Brings the value into range in place; true when it is accepted. A variant that holds no
    // value, or a value whose size is not the constraint's, is refused unchanged.
    virtual bool Apply(qCVariant& value) const = 0;
    // Appends the description ("minimum 0", "clamp to range [0..1]") to text.
    virtual void Describe(qCTString<qChar>& text) const = 0;
};

// The bound value of a constraint of T inside a variant, or null when the variant does not hold a
// value of T's size.
void* GetConstrainedValue(qCVariant& value, std::size_t size);

// The value is kept only when strictly above the minimum (every component for vectors: a vector
// with one component at or below the minimum's becomes the whole minimum). NaN becomes the minimum.
template <class T>
class qCTMinMetaConstraint : public qIMetaConstraint
{
public:
    explicit qCTMinMetaConstraint(const T& minimum) : m_oMinimum(minimum) {}

    bool Apply(qCVariant& value) const override;
    void Describe(qCTString<qChar>& text) const override;
    const T& GetMinimum() const { return m_oMinimum; }

private:
    T m_oMinimum;
};

// The value is kept only when strictly below the maximum; NaN becomes the maximum.
template <class T>
class qCTMaxMetaConstraint : public qIMetaConstraint
{
    static_assert(std::is_arithmetic_v<T>, "scalar maximum only");

public:
    explicit qCTMaxMetaConstraint(const T& maximum) : m_oMaximum(maximum) {}

    bool Apply(qCVariant& value) const override;
    void Describe(qCTString<qChar>& text) const override;
    const T& GetMaximum() const { return m_oMaximum; }

private:
    T m_oMaximum;
};

// A value at or below the minimum becomes the minimum, else one above the maximum becomes the
// maximum; NaN passes unchanged (it compares false both ways). The minimum wins when the bounds
// are crossed.
template <class T>
class qCTClampMetaConstraint : public qIMetaConstraint
{
    static_assert(std::is_arithmetic_v<T>, "scalar range only");

public:
    qCTClampMetaConstraint(const T& minimum, const T& maximum) : m_oMinimum(minimum), m_oMaximum(maximum) {}

    bool Apply(qCVariant& value) const override;
    void Describe(qCTString<qChar>& text) const override;
    const T& GetMinimum() const { return m_oMinimum; }
    const T& GetMaximum() const { return m_oMaximum; }

private:
    T m_oMinimum;
    T m_oMaximum;
};

// The instances of the engine (defined in MetaConstraint.cpp).
extern template class qCTMinMetaConstraint<f32>;
extern template class qCTMinMetaConstraint<u32>;
extern template class qCTMinMetaConstraint<qCUInt2>;
extern template class qCTMinMetaConstraint<qCVec3>;
extern template class qCTMaxMetaConstraint<f32>;
extern template class qCTMaxMetaConstraint<u32>;
extern template class qCTClampMetaConstraint<f32>;
extern template class qCTClampMetaConstraint<u32>;
