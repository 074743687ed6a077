#include "render/ShaderParam.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"

namespace
{
void FillShaderParam(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qIShaderParam::kVersionMajor, qIShaderParam::kVersionMinor);
    metaClass->SetLabel("Shaders param"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIShaderParam, qISerializable, MetaClassOption_Abstract, &FillShaderParam)
Q_META_CLASS_REGISTER(qCVec2ShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec3ShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec4ShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCMatrix4ShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec2ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec3ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec4ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCMatrix4ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)

// Lists of parameters (a parameter set's "Params") are walked through reflection.
Q_META_COLLECTION_INSTANCE(qIShaderParam*)

bool qIShaderParam::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
    {
        u32 unused = 0;
        qCTString<qChar> name(m_oName.m_sName);
        u32 id = m_oName.m_uId;
        if (!s.SerializeUInt(unused, nullptr) || !s.SerializeString(name, nullptr) || !s.SerializeUInt(id, nullptr))
            return false;
        // The id is taken as stored, not recomputed.
        m_oName.m_sName = name;
        m_oName.m_uId = id;
        return true;
    }
    qCTString<qChar> name;
    if (!s.SerializeString(name, nullptr))
        return false;
    m_oName.SetNameString(name);
    return true;
}

qIShaderParam* qIShaderParam::_CloneBase() const
{
    qIMetaClass* meta = GetMetaClass();
    auto* clone = meta ? static_cast<qIShaderParam*>(meta->CreateInstance()) : nullptr;
    if (clone)
        clone->CopyBase(*this);
    return clone;
}

namespace qShaderParamDetail
{
bool SerializeValue(qISerializer& s, f32& value)
{
    return s.SerializeFloat(value, nullptr);
}

bool SerializeValue(qISerializer& s, i32& value)
{
    return s.SerializeInt(value, nullptr);
}

bool SerializeValue(qISerializer& s, bool& value)
{
    return s.SerializeBool(value, nullptr);
}

bool SerializeValue(qISerializer& s, qCVec2& value)
{
    return value.Serialize(s);
}

bool SerializeValue(qISerializer& s, qCVec3& value)
{
    return value.Serialize(s);
}

bool SerializeValue(qISerializer& s, qCVec4& value)
{
    return value.Serialize(s);
}

bool SerializeValue(qISerializer& s, qCMatrix4& value)
{
    f32* values = value.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return true;
}

void AppendValueText(const f32& value, qCTString<qChar>& out)
{
    FormatText(out, "{}", value);
}

void AppendValueText(const i32& value, qCTString<qChar>& out)
{
    FormatText(out, "{}", value);
}

void AppendValueText(const bool& value, qCTString<qChar>& out)
{
    out.Append(value ? "true"_qs : "false"_qs);
}

void AppendValueText(const qCVec2& value, qCTString<qChar>& out)
{
    value.ToText(out);
}

void AppendValueText(const qCVec3& value, qCTString<qChar>& out)
{
    value.ToText(out);
}

void AppendValueText(const qCVec4& value, qCTString<qChar>& out)
{
    value.ToText(out);
}

void AppendValueText(const qCMatrix4& value, qCTString<qChar>& out)
{
    value.ToText(out);
}

namespace
{
template <class T>
bool SerializeMembers(qISerializer& s, qCTVector<T>& values)
{
    return SerializeVectorWith(s, values, [](qISerializer& ser, T& v, const char*) { return v.Serialize(ser); });
}
} // namespace

bool SerializeValues(qISerializer& s, qCTVector<f32>& values)
{
    return SerializeVector(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<i32>& values)
{
    return SerializeVector(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<qCVec2>& values)
{
    return SerializeMembers(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<qCVec3>& values)
{
    return SerializeMembers(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<qCVec4>& values)
{
    return SerializeMembers(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<qCMatrix4>& values)
{
    return SerializeVector(s, values);
}
} // namespace qShaderParamDetail
