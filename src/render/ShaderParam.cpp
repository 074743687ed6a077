/*
 * Registers the shader parameter classes with reflection and reads, writes and prints their
 * values. Serialize handles the name and id that all parameters share, while the overloads in
 * qShaderParamDetail handle a value or an array according to its type. One serializer call serves
 * both directions, so the order of the calls is the stored layout and must stay the same for
 * saving and loading. Textures and cube maps are stored as folder and file and fetched again from
 * their libraries.
 */
#include "render/ShaderParam.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/ValueWriters.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "render/shadergraph/GraphPlugs.h"

namespace
{
void FillShaderParam(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    // This version belongs to the layout in qIShaderParam::Serialize, which tests the minor
    // version on reading. A change to that layout needs a new version and a branch for the older
    // one.
    metaClass->SetVersion(qIShaderParam::kVersionMajor, qIShaderParam::kVersionMinor);
    metaClass->SetLabel("Shaders param"_qs);
}

// The graph plug that stands for parameters of the class in shader graphs.
template <class TPlug>
void AttachPlugClass(qIMetaClass* meta)
{
    meta->AttachUserData<const qIMetaClass*>(MetaUserData_PlugClass, TPlug::GetStaticMetaClass());
}

// The single values that editors show: the value member as "Value".
template <class C, class TPlug>
void FillShownValue(qIMetaClass* meta)
{
    // C must have a member m_tValue; the quoted name is what reflection knows it by.
    RegisterMetaAttribute<C, &C::m_tValue>(meta, NextMemberId(), "m_tValue"_qs, "Value"_qs);
    AttachPlugClass<TPlug>(meta);
}
} // namespace

// The registrations differ in what they attach: most single values get a shown value and a plug
// class, the vec4 and the two texture classes only a plug class, and the arrays neither.
Q_META_CLASS_REGISTER(qIShaderParam, qISerializable, MetaClassOption_Abstract, &FillShaderParam)
Q_META_CLASS_REGISTER(qCFloatShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCFloatShaderParam, qC2dGraphPlugFloat>))
Q_META_CLASS_REGISTER(qCIntShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCIntShaderParam, qC2dGraphPlugInt>))
Q_META_CLASS_REGISTER(qCBoolShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCBoolShaderParam, qC2dGraphPlugBool>))
Q_META_CLASS_REGISTER(qCVec2ShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCVec2ShaderParam, qC2dGraphPlugFloat2>))
Q_META_CLASS_REGISTER(qCVec3ShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCVec3ShaderParam, qC2dGraphPlugFloat3>))
Q_META_CLASS_REGISTER(qCVec4ShaderParam, qIShaderParam, MetaClassOption_None, &AttachPlugClass<qC2dGraphPlugColor>)
Q_META_CLASS_REGISTER(qCMatrix4ShaderParam, qIShaderParam, MetaClassOption_None,
                      (&FillShownValue<qCMatrix4ShaderParam, qC2dGraphPlugMatrix4>))
Q_META_CLASS_REGISTER(qCTextureShaderParam, qIShaderParam, MetaClassOption_None,
                      &AttachPlugClass<qCShaderGraphPlugTexture>)
Q_META_CLASS_REGISTER(qCCubeMapTextureShaderParam, qIShaderParam, MetaClassOption_None,
                      &AttachPlugClass<qCShaderGraphPlugCubeMapTexture>)
Q_META_CLASS_REGISTER(qCFloatArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCIntArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec2ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec3ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCVec4ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCMatrix4ArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTextureArrayShaderParam, qIShaderParam, MetaClassOption_None, nullptr)

// Lists of parameters (a parameter set's "Params") are walked through reflection.
Q_META_COLLECTION_INSTANCE(qIShaderParam*)

bool qIShaderParam::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Since minor version 1 the layout is an unsigned number, the name and the id. The number is
    // saved as 0 and ignored on reading, but has to be read to reach the name. Saving always uses
    // this layout.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
    {
        u32 unused = 0;
        // Name and id pass through locals, so a read that fails halfway leaves m_oName as it was.
        // When saving, the assignments below put the same values back.
        qCTString<qChar> name(m_oName.m_sName);
        u32 id = m_oName.m_uId;
        if (!s.SerializeUInt(unused, nullptr) || !s.SerializeString(name, nullptr) || !s.SerializeUInt(id, nullptr))
            return false;
        // The id is taken as stored, not recomputed.
        m_oName.m_sName = name;
        m_oName.m_uId = id;
        return true;
    }
    // Data older than minor version 1 holds just the name, so the id is left to SetNameString.
    qCTString<qChar> name;
    if (!s.SerializeString(name, nullptr))
        return false;
    m_oName.SetNameString(name);
    return true;
}

namespace
{
// Folder and file of the resource's database entry; reading two empty strings keeps the resource.
template <class T>
bool SerializeResourcePtr(qISerializer& s, qCTResourcePtr<T>& resource, qCTLibrary<T>& library)
{
    // Both strings stay empty when a null resource is saved. Loading that into a parameter that
    // already holds a resource does not clear it.
    qCTString<qChar> folder;
    qCTString<qChar> file;
    if (s.IsSaving() && resource)
    {
        qCResourceRef path;
        resource->GetReference(path);
        folder = path.GetFolder();
        file = path.GetName();
    }
    if (!s.SerializeString(folder, nullptr) || !s.SerializeString(file, nullptr))
        return false;
    // This comes after both strings so that the serializer has moved past them in every mode.
    // Saving and releasing stop here, as neither should fetch a resource.
    if (s.IsSaving() || s.IsReleasing() || (folder.IsEmpty() && file.IsEmpty()))
        return true;
    // The outcome of the fetch is not checked: a resource that cannot be found does not fail the
    // serialization of the whole parameter.
    library.GetResource(qCResourceRef(folder, file, T::s_pMetaClass), nullptr, resource);
    return true;
}
} // namespace

bool SerializeTexturePtr(qISerializer& s, qCTexturePtr& texture)
{
    return SerializeResourcePtr(s, texture, GetTextureLibrary());
}

// Makes a new object of the same dynamic class through reflection, but copies only what CopyBase
// covers; the value is left to the caller. The answer is null when there is no meta class or no
// instance could be made.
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
// The overload is picked by the value's type. A value type added later needs its own here and an
// AppendValueText to match.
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
    return SerializeVec4(value, s);
}

bool SerializeValue(qISerializer& s, qCMatrix4& value)
{
    // The 16 floats are stored in memory order without a count. A read that fails partway leaves
    // the elements before it already replaced.
    f32* values = value.GetData();
    for (u32 i = 0; i < 16; ++i)
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    return true;
}

namespace
{
// The held resource's class label (its path), or "<NULL>".
template <class T>
void AppendLabel(const qCTResourcePtr<T>& resource, qCTString<qChar>& out)
{
    if (resource)
        resource->GetClassLabel(out);
    else
        out.Append("<NULL>"_qs);
}
} // namespace

void AppendValueText(const f32& value, qCTString<qChar>& out)
{
    out.AppendFloat(value);
}

void AppendValueText(const i32& value, qCTString<qChar>& out)
{
    AppendNumber(out, value);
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

void AppendValueText(const qCTexturePtr& value, qCTString<qChar>& out)
{
    AppendLabel(value, out);
}

bool SerializeValue(qISerializer& s, qCTexturePtr& value)
{
    return SerializeTexturePtr(s, value);
}

void AppendValueText(const qCCubeMapTexturePtr& value, qCTString<qChar>& out)
{
    AppendLabel(value, out);
}

bool SerializeValue(qISerializer& s, qCCubeMapTexturePtr& value)
{
    // The same folder and file layout as for a texture; only the library asked on loading differs.
    return SerializeResourcePtr(s, value, GetCubeMapLibrary());
}

// Only reports; cutting the array is up to the caller. The caller also keeps the reported flag, so
// a parameter set every frame warns once for as long as that flag stays true. For 12 values given
// to an array of 8, requested is 12 and capacity 8.
void ReportPastCapacity(const qIShaderParam& param, u32 requested, u32 capacity, bool& reported)
{
    if (reported)
        return;
    reported = true;
    const qIMetaClass* meta = param.GetMetaClass();
    qLogWarn("Shader parameter %s (%s): %u values given to an array of %u; the values past it are dropped",
             param.GetName().GetNameString().CStr(), meta ? meta->GetName().CStr() : "?", requested, capacity);
}

namespace
{
// For element types with a Serialize of their own. The element name that SerializeVectorWith
// passes is not used.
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

// Elements go through qCVec4::Serialize, whereas a single vec4 goes through SerializeVec4. Do not
// swap one for the other without checking that they store the same thing.
bool SerializeValues(qISerializer& s, qCTVector<qCVec4>& values)
{
    return SerializeMembers(s, values);
}

// Matrix arrays rely on SerializeVector for their elements, not on the loop of 16 floats used for
// a single matrix.
bool SerializeValues(qISerializer& s, qCTVector<qCMatrix4>& values)
{
    return SerializeVector(s, values);
}

bool SerializeValues(qISerializer& s, qCTVector<qCTexturePtr>& values)
{
    // Each element is stored as folder and file. A null texture is saved as two empty strings, so
    // it keeps its place and the indices of those after it do not shift.
    return SerializeVectorWith(s, values, [](qISerializer& ser, qCTexturePtr& v, const char*) {
        return SerializeTexturePtr(ser, v);
    });
}
} // namespace qShaderParamDetail
