// Shader parameters: one named value (or a fixed-capacity array of values) that a shader program
// reads. Parameter sets own them; the render back end uploads those whose set flag is true.
// qCTShaderParam and qCTShaderParamArray share the code; only the named kinds are registered.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/String.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"
#include "render/CubeMap.h"
#include "render/Texture.h"

class qIShaderParam : public qISerializable
{
    Q_META_CLASS(qIShaderParam, 0x001DA1DDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qIShaderParam() = default;
    qIShaderParam(const qIShaderParam&) = default;
    qIShaderParam& operator=(const qIShaderParam&) = default;
    ~qIShaderParam() override = default;

    // The name: written in its hashed form (a u32 0, the string, the id); files of minor version 0
    // hold the plain string, whose id is computed.
    bool Serialize(qISerializer& s) override;

    virtual u32 GetElementSize() const = 0;
    // 1 for a single value, the used count for an array.
    virtual u32 GetCount() const = 0;
    virtual const void* GetData() const = 0;
    // Back to the neutral value (see the templates).
    virtual void Reset() = 0;
    virtual void AppendValueText(qCTString<qChar>& out) const = 0;
    // A new parameter of the same class with the same name, binding words, index and value; null
    // (reported by the meta class) for a class that cannot be instantiated.
    virtual qIShaderParam* Clone() const = 0;

    // Binding words, index, set flag and name; the value is not touched.
    void CopyBase(const qIShaderParam& other) { *this = other; }
    void SetName(const qCHashId& name) { m_oName = name; }
    const qCHashId& GetName() const { return m_oName; }
    bool IsSet() const { return m_bSet; }
    void SetSet(bool set) { m_bSet = set; }

    // Scratch state of the render back end (uniform location + 1, program key + 1).
    u64 m_aBinding[4] = {};
    i32 m_iIndex = -1;
    // True once a value has been given; the back end uploads only parameters whose flag is set.
    bool m_bSet = false;
    qCHashId m_oName;

protected:
    // A new default instance of this object's class, base copied; null when none can be made.
    qIShaderParam* _CloneBase() const;
};

// Per-type value operations of the templates.
namespace qShaderParamDetail
{
bool SerializeValue(qISerializer& s, f32& value);
bool SerializeValue(qISerializer& s, i32& value);
bool SerializeValue(qISerializer& s, bool& value);
bool SerializeValue(qISerializer& s, qCVec2& value);
bool SerializeValue(qISerializer& s, qCVec3& value);
bool SerializeValue(qISerializer& s, qCVec4& value);
bool SerializeValue(qISerializer& s, qCMatrix4& value); // 16 floats, each "value[]"

void AppendValueText(const f32& value, qCTString<qChar>& out);
void AppendValueText(const i32& value, qCTString<qChar>& out);
void AppendValueText(const bool& value, qCTString<qChar>& out);
void AppendValueText(const qCVec2& value, qCTString<qChar>& out);
void AppendValueText(const qCVec3& value, qCTString<qChar>& out);
void AppendValueText(const qCVec4& value, qCTString<qChar>& out);
void AppendValueText(const qCMatrix4& value, qCTString<qChar>& out);
// The texture's class label (its file path), or "<NULL>".
void AppendValueText(const qCTexturePtr& value, qCTString<qChar>& out);
bool SerializeValue(qISerializer& s, qCTexturePtr& value);
void AppendValueText(const qCCubeMapTexturePtr& value, qCTString<qChar>& out);
bool SerializeValue(qISerializer& s, qCCubeMapTexturePtr& value);

// The neutral value: zero, false, the zero vector, the identity matrix.
template <class T>
T Neutral()
{
    return T();
}
template <>
inline f32 Neutral<f32>()
{
    return 0.0f;
}
template <>
inline i32 Neutral<i32>()
{
    return 0;
}
template <>
inline bool Neutral<bool>()
{
    return false;
}

bool SerializeValues(qISerializer& s, qCTVector<f32>& values);
bool SerializeValues(qISerializer& s, qCTVector<i32>& values);
bool SerializeValues(qISerializer& s, qCTVector<qCVec2>& values);
bool SerializeValues(qISerializer& s, qCTVector<qCVec3>& values);
bool SerializeValues(qISerializer& s, qCTVector<qCVec4>& values);
bool SerializeValues(qISerializer& s, qCTVector<qCMatrix4>& values);
bool SerializeValues(qISerializer& s, qCTVector<qCTexturePtr>& values);

// More values than an array holds, or an index past it: reported once per parameter.
void ReportPastCapacity(const qIShaderParam& param, u32 requested, u32 capacity, bool& reported);
} // namespace qShaderParamDetail

// The texture reference form: the folder and the file of the texture's database entry, two
// unlabelled strings (both empty without texture or entry). Reading two empty strings keeps the
// texture held; otherwise the texture library hands out the texture of that path.
bool SerializeTexturePtr(qISerializer& s, qCTexturePtr& texture);

template <class T>
class qCTShaderParam : public qIShaderParam
{
public:
    qCTShaderParam() = default;
    qCTShaderParam(const qCTShaderParam&) = default;
    qCTShaderParam& operator=(const qCTShaderParam&) = default;

    bool Serialize(qISerializer& s) override
    {
        if (!qIShaderParam::Serialize(s) || !qShaderParamDetail::SerializeValue(s, m_tValue))
            return false;
        if (!s.IsSaving())
            m_bSet = true; // a loaded value is a given value
        return true;
    }

    u32 GetElementSize() const override { return u32(sizeof(T)); }
    u32 GetCount() const override { return 1; }
    const void* GetData() const override { return &m_tValue; }
    void Reset() override
    {
        m_tValue = qShaderParamDetail::Neutral<T>();
        m_bSet = true;
    }
    void AppendValueText(qCTString<qChar>& out) const override { qShaderParamDetail::AppendValueText(m_tValue, out); }
    qIShaderParam* Clone() const override
    {
        auto* clone = static_cast<qCTShaderParam*>(_CloneBase());
        if (clone)
        {
            clone->m_bSet = true;
            clone->m_tValue = m_tValue;
        }
        return clone;
    }

    void SetValue(const T& value)
    {
        m_bSet = true;
        m_tValue = value;
    }
    const T& GetValue() const { return m_tValue; }

    T m_tValue = qShaderParamDetail::Neutral<T>();
};

template <class T>
class qCTShaderParamArray : public qIShaderParam
{
public:
    qCTShaderParamArray() = default;
    // capacity default elements, none used.
    explicit qCTShaderParamArray(u32 capacity)
    {
        m_vValues.Reserve(capacity);
        for (u32 i = 0; i < capacity; ++i)
            m_vValues.Append(qShaderParamDetail::Neutral<T>());
    }
    qCTShaderParamArray(const qCTShaderParamArray&) = default;
    qCTShaderParamArray& operator=(const qCTShaderParamArray&) = default;

    // Only the storage vector; the name, the used count and the set flag stay as they were, but a
    // used count past a shorter stored vector is cut to it (nothing past the storage is ever read).
    bool Serialize(qISerializer& s) override
    {
        const bool ok = qShaderParamDetail::SerializeValues(s, m_vValues);
        if (m_uUsed > m_vValues.GetCount())
            m_uUsed = m_vValues.GetCount();
        return ok;
    }

    u32 GetElementSize() const override { return u32(sizeof(T)); }
    u32 GetCount() const override { return m_uUsed; }
    const void* GetData() const override { return m_vValues.GetData(); }
    u32 GetCapacity() const { return m_vValues.GetCount(); }
    // Used count 0, every element neutral; the storage keeps its length and the set flag is kept.
    void Reset() override
    {
        m_uUsed = 0;
        for (T& value : m_vValues)
            value = qShaderParamDetail::Neutral<T>();
    }
    void AppendValueText(qCTString<qChar>& out) const override
    {
        out.AppendChar('[');
        for (u32 i = 0; i < m_uUsed; ++i)
        {
            if (i > 0)
                out.Append(", "_qs);
            qShaderParamDetail::AppendValueText(m_vValues[i], out);
        }
        out.AppendChar(']');
    }
    // The clone holds every element of the storage, so its used count is the storage length; the
    // copies set its flag, so an empty storage keeps the source's flag.
    qIShaderParam* Clone() const override
    {
        auto* clone = static_cast<qCTShaderParamArray*>(_CloneBase());
        if (!clone)
            return nullptr;
        clone->m_vValues.Clear();
        clone->m_uUsed = 0;
        clone->Grow(m_vValues.GetCount());
        for (u32 i = 0; i < m_vValues.GetCount(); ++i)
            clone->SetAt(i, m_vValues[i]);
        return clone;
    }

    // Element index; false (nothing changed, reported once) for an index past the capacity.
    bool SetAt(u32 index, const T& value)
    {
        if (index >= m_vValues.GetCount())
        {
            qShaderParamDetail::ReportPastCapacity(*this, index + 1, m_vValues.GetCount(), m_bPastCapacityReported);
            return false;
        }
        m_bSet = true;
        m_vValues[index] = value;
        if (m_uUsed < index + 1)
            m_uUsed = index + 1;
        return true;
    }
    // The first values.count elements, in order; values past the capacity are dropped (reported
    // once). Returns the new used count.
    u32 SetValues(const qCTVector<T>& values)
    {
        m_bSet = true;
        if (values.GetCount() > m_vValues.GetCount())
            qShaderParamDetail::ReportPastCapacity(*this, values.GetCount(), m_vValues.GetCount(),
                                                   m_bPastCapacityReported);
        const u32 n = values.GetCount() < m_vValues.GetCount() ? values.GetCount() : m_vValues.GetCount();
        for (u32 i = 0; i < n; ++i)
            m_vValues[i] = values[i];
        m_uUsed = n;
        return m_uUsed;
    }
    T* GetAt(u32 index) { return index < m_vValues.GetCount() ? &m_vValues[index] : nullptr; }
    const T* GetAt(u32 index) const { return index < m_vValues.GetCount() ? &m_vValues[index] : nullptr; }
    // Appends count neutral elements to the storage and returns the first new one (null for 0).
    T* Grow(u32 count)
    {
        const u32 first = m_vValues.GetCount();
        for (u32 i = 0; i < count; ++i)
            m_vValues.Append(qShaderParamDetail::Neutral<T>());
        return count ? &m_vValues[first] : nullptr;
    }

    qCTVector<T> m_vValues;
    u32 m_uUsed = 0;
    bool m_bPastCapacityReported = false;
};

#define Q_SHADER_PARAM_KIND(X, Base, typeId)                                                                    \
    class X : public Base                                                                                       \
    {                                                                                                           \
        Q_META_CLASS(X, typeId)                                                                                 \
                                                                                                                \
    public:                                                                                                     \
        using qTKindBase = Base;                                                                                \
        using qTKindBase::qTKindBase;                                                                           \
    };

Q_SHADER_PARAM_KIND(qCFloatShaderParam, qCTShaderParam<f32>, 5819u)
Q_SHADER_PARAM_KIND(qCIntShaderParam, qCTShaderParam<i32>, 5820u)
Q_SHADER_PARAM_KIND(qCBoolShaderParam, qCTShaderParam<bool>, 279466005u)
Q_SHADER_PARAM_KIND(qCVec2ShaderParam, qCTShaderParam<qCVec2>, 40134103u)
Q_SHADER_PARAM_KIND(qCVec3ShaderParam, qCTShaderParam<qCVec3>, 5821u)
Q_SHADER_PARAM_KIND(qCVec4ShaderParam, qCTShaderParam<qCVec4>, 40090579u)
Q_SHADER_PARAM_KIND(qCMatrix4ShaderParam, qCTShaderParam<qCMatrix4>, 40089883u)
Q_SHADER_PARAM_KIND(qCTextureShaderParam, qCTShaderParam<qCTexturePtr>, 40061399u)
Q_SHADER_PARAM_KIND(qCCubeMapTextureShaderParam, qCTShaderParam<qCCubeMapTexturePtr>, 213450224u)
Q_SHADER_PARAM_KIND(qCFloatArrayShaderParam, qCTShaderParamArray<f32>, 41875461u)
Q_SHADER_PARAM_KIND(qCIntArrayShaderParam, qCTShaderParamArray<i32>, 41876079u)
Q_SHADER_PARAM_KIND(qCVec2ArrayShaderParam, qCTShaderParamArray<qCVec2>, 41876113u)
Q_SHADER_PARAM_KIND(qCVec3ArrayShaderParam, qCTShaderParamArray<qCVec3>, 41876136u)
Q_SHADER_PARAM_KIND(qCVec4ArrayShaderParam, qCTShaderParamArray<qCVec4>, 41876190u)
Q_SHADER_PARAM_KIND(qCMatrix4ArrayShaderParam, qCTShaderParamArray<qCMatrix4>, 41876219u)
Q_SHADER_PARAM_KIND(qCTextureArrayShaderParam, qCTShaderParamArray<qCTexturePtr>, 41876267u)

#undef Q_SHADER_PARAM_KIND

// The named kind of parameter holding one T.
template <class T>
struct qSTShaderParamKind;
template <>
struct qSTShaderParamKind<f32>
{
    using Type = qCFloatShaderParam;
};
template <>
struct qSTShaderParamKind<i32>
{
    using Type = qCIntShaderParam;
};
template <>
struct qSTShaderParamKind<bool>
{
    using Type = qCBoolShaderParam;
};
template <>
struct qSTShaderParamKind<qCVec2>
{
    using Type = qCVec2ShaderParam;
};
template <>
struct qSTShaderParamKind<qCVec3>
{
    using Type = qCVec3ShaderParam;
};
template <>
struct qSTShaderParamKind<qCVec4>
{
    using Type = qCVec4ShaderParam;
};
template <>
struct qSTShaderParamKind<qCMatrix4>
{
    using Type = qCMatrix4ShaderParam;
};
template <>
struct qSTShaderParamKind<qCTexturePtr>
{
    using Type = qCTextureShaderParam;
};

class qCShaderParamSet;

// A typed handle to one parameter that a parameter set owns: copies hold the same parameter and
// destroying a holder leaves the parameter alone. AddTo and RemoveFrom come with the set
// (ShaderParamSet.h).
template <class T>
class qCShaderParamHolder
{
public:
    qCShaderParamHolder() = default;
    qCShaderParamHolder(const qCShaderParamHolder&) = default;
    qCShaderParamHolder& operator=(const qCShaderParamHolder&) = default;
    virtual ~qCShaderParamHolder() = default;

    void Hold(qCTShaderParam<T>* param) { m_pParam = param; }
    qCTShaderParam<T>* Get() const { return m_pParam; }
    // The value and the set flag; nothing when no parameter is held.
    void Set(const T& value)
    {
        if (m_pParam)
            m_pParam->SetValue(value);
    }
    // Holds a new parameter of its kind made in set under name; the owner gives its value next.
    void AddTo(qCShaderParamSet& set, const qCHashId& name);
    // Takes the held parameter out of set and deletes it; nothing when none is held.
    void RemoveFrom(qCShaderParamSet& set);

    qCTShaderParam<T>* m_pParam = nullptr; // not owned
};

class qCBoolShaderParamHolder : public qCShaderParamHolder<bool>
{
};
class qCIntShaderParamHolder : public qCShaderParamHolder<i32>
{
};
class qCFloatShaderParamHolder : public qCShaderParamHolder<f32>
{
};
class qCVec2ShaderParamHolder : public qCShaderParamHolder<qCVec2>
{
};
class qCVec3ShaderParamHolder : public qCShaderParamHolder<qCVec3>
{
};
class qCVec4ShaderParamHolder : public qCShaderParamHolder<qCVec4>
{
};
class qCMatrix4ShaderParamHolder : public qCShaderParamHolder<qCMatrix4>
{
};
class qCTextureShaderParamHolder : public qCShaderParamHolder<qCTexturePtr>
{
};
