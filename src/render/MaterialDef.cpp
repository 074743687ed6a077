/*
 * Keeps an editable definition of a material in step with the material itself: render states, pass
 * entries and a list of named, typed parameters. Loading copies the material's fields, then
 * rebuilds the list from the shader, out of its graph file when it has one and otherwise out of a
 * shader variant, and lays the material's own values over the defaults. Storing goes the other way
 * between Lock and Unlock and replaces the material's parameter set. Passes and parameters report
 * through owner pointers that are not saved, so these are set again after a read. The pipeline's
 * pass ids come from a function set once for the whole program, and its absence changes how passes
 * are loaded.
 */
#include "render/MaterialDef.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace
{
// A named object rather than a literal, because the library's GetResource takes the flags by
// address.
const u32 kDefTextureFlags = ResourceLoad_CreateApiObject;
// Null means no pipeline: the id list is then empty, and LoadFromMaterial keeps the material's own
// passes.
qFnMaterialPassIds gMainPipelinePassSource = nullptr;

// The downcast is unchecked, so meta has to be a qCMetaClass. The registration callbacks below are
// the callers.
void SetClassText(qIMetaClass* meta, const char* label, u16 major, u16 minor)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel(qCTStringRef<qChar>(label));
    cls->SetVersion(major, minor);
}

// X must offer the UiGetValue/UiSetValue pair. When the registration returns null the label is
// skipped and the class goes without the property.
template <class X>
void RegisterValueProperty(qIMetaClass* meta, u32 id)
{
    if (auto* value = RegisterMetaProperty<X>(meta, id, "UiGetValue/UiSetValue"_qs, &X::UiGetValue, &X::UiSetValue))
        value->SetLabel("#"_qs);
}

// Material parameters are named "u_..." (case-sensitive).
bool StartsWithU(const qCTString<>& name)
{
    // The length test comes first so that both index reads stay inside the string. The bare name
    // "u_" passes; "U_x" and "u" do not.
    return name.GetLength() >= 2 && name.GetData()[0] == 'u' && name.GetData()[1] == '_';
}

// Reads a string and throws it away, so that the stream moves past a field of older files. Callers
// use it while reading.
bool SerializeDroppedDefString(qISerializer& s)
{
    qCTString<> dropped;
    return s.SerializeString(dropped, "");
}

// One overload for each value kind; SerializeValue picks it by the type of m_tValue. Components go
// one after another as separate floats, and that order is the stored layout. The chain stops at
// the first failure, leaving the later components unread.
bool SerializeDefValue(qISerializer& s, f32& v) { return s.SerializeFloat(v, ""); }
bool SerializeDefValue(qISerializer& s, i32& v) { return s.SerializeInt(v, ""); }
bool SerializeDefValue(qISerializer& s, bool& v) { return s.SerializeBool(v, ""); }
bool SerializeDefValue(qISerializer& s, qCVec2& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "");
}
bool SerializeDefValue(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}
bool SerializeDefValue(qISerializer& s, qCVec4& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") &&
           s.SerializeFloat(v.m_fZ, "") && s.SerializeFloat(v.m_fW, "");
}
// Goes through the shader parameter's own routine, so both kinds of parameter store a matrix in
// the same layout.
bool SerializeDefValue(qISerializer& s, qCMatrix4& v)
{
    return qShaderParamDetail::SerializeValue(s, v);
}

// The shader parameter kind a definition kind is given to the material as.
template <class T>
struct qSDefShaderKind
{
    using Type = typename qSTShaderParamKind<T>::Type;
};

// Reuses a held parameter of this name only when it is of kind TKind; in any other case a new one
// is appended under the name.
template <class TKind>
TKind* FindOrAdd(qCShaderParamSet& set, const qCTString<>& name)
{
    const qCHashId id(name);
    if (auto* found = dynamic_cast<TKind*>(set.FindParam(id)))
        return found;
    auto* param = new TKind;
    param->SetName(id);
    set.AppendParam(param);
    return param;
}

// A definition parameter for a shader parameter of the conversion table; null for other kinds
// (Int among them).
qCMaterialDefParam* NewParamForShaderParam(const qIShaderParam& param)
{
    // The caller owns the result and has to append it to a list or delete it.
    switch (param.GetTypeId())
    {
    case qCFloatShaderParam::kTypeId: return new qCMaterialDefParamFloat;
    case qCVec2ShaderParam::kTypeId: return new qCMaterialDefParamFloat2;
    case qCVec3ShaderParam::kTypeId: return new qCMaterialDefParamFloat3;
    case qCMatrix4ShaderParam::kTypeId: return new qCMaterialDefParamMatrix4;
    case qCTextureShaderParam::kTypeId: return new qCMaterialDefParamTexture;
    case qCCubeMapTextureShaderParam::kTypeId: return new qCMaterialDefParamCubeMapTexture;
    // Vec4 has a single counterpart here, the colour, whatever the shader uses the four floats
    // for.
    case qCVec4ShaderParam::kTypeId: return new qCMaterialDefParamColor;
    case qCBoolShaderParam::kTypeId: return new qCMaterialDefParamBool;
    default: return nullptr;
    }
}

// A definition parameter for a graph input plug, with the plug's default; null for kinds without
// one (the shadow texture among them).
qCMaterialDefParam* NewParamForPlug(const qI2dGraphPlug& plug)
{
    // Each cast below is preceded by a match on the plug's type id, which is what makes the
    // static_cast valid. The caller owns the result.
    switch (plug.GetTypeId())
    {
    case qC2dGraphPlugBool::kTypeId:
    {
        auto* param = new qCMaterialDefParamBool;
        param->m_tValue = static_cast<const qC2dGraphPlugBool&>(plug).m_tDefaultValue;
        return param;
    }
    case qC2dGraphPlugColor::kTypeId:
    {
        auto* param = new qCMaterialDefParamColor;
        // Red, green, blue and alpha become x, y, z and w, the order in which the value later
        // reaches the Vec4 shader parameter.
        const qCColor& c = static_cast<const qC2dGraphPlugColor&>(plug).m_tDefaultValue;
        param->m_tValue = qCVec4(c.m_fR, c.m_fG, c.m_fB, c.m_fA);
        return param;
    }
    case qC2dGraphPlugInt::kTypeId:
    {
        auto* param = new qCMaterialDefParamInt;
        param->m_tValue = static_cast<const qC2dGraphPlugInt&>(plug).m_tDefaultValue;
        return param;
    }
    // No default is taken from a texture plug; the value has to come from the material's own
    // parameters.
    case qCShaderGraphPlugTexture::kTypeId: return new qCMaterialDefParamTexture;
    case qC2dGraphPlugFloat::kTypeId:
    {
        auto* param = new qCMaterialDefParamFloat;
        param->m_tValue = static_cast<const qC2dGraphPlugFloat&>(plug).m_tDefaultValue;
        return param;
    }
    case qC2dGraphPlugFloat2::kTypeId:
    {
        auto* param = new qCMaterialDefParamFloat2;
        param->m_tValue = static_cast<const qC2dGraphPlugFloat2&>(plug).m_tDefaultValue;
        return param;
    }
    case qC2dGraphPlugFloat3::kTypeId:
    {
        auto* param = new qCMaterialDefParamFloat3;
        param->m_tValue = static_cast<const qC2dGraphPlugFloat3&>(plug).m_tDefaultValue;
        return param;
    }
    case qC2dGraphPlugMatrix4::kTypeId:
    {
        auto* param = new qCMaterialDefParamMatrix4;
        param->m_tValue = static_cast<const qC2dGraphPlugMatrix4&>(plug).m_tDefaultValue;
        return param;
    }
    case qCShaderGraphPlugCubeMapTexture::kTypeId: return new qCMaterialDefParamCubeMapTexture;
    default: return nullptr;
    }
}

// A shader file holding a graph: a text file whose object table is not empty. Stub files and
// compiled sources are not graphs and are not reported as broken.
bool MayHoldGraph(const qCTString<>& path)
{
    qCTVector<u8> bytes;
    if (path.IsEmpty() || !ReadBinaryFile(qCFilePath(path), bytes))
        return false;
    static constexpr char kHeader[] = "//QPROJECT";
    static constexpr char kNoObjects[] = "*Objects=0";
    // sizeof counts the closing null, hence the minus one: 10 characters are compared. The size is
    // tested first so that memcmp does not read past a shorter file.
    if (bytes.GetCount() < sizeof(kHeader) - 1 || std::memcmp(bytes.GetData(), kHeader, sizeof(kHeader) - 1) != 0)
        return false;
    const char* begin = reinterpret_cast<const char*>(bytes.GetData());
    const char* end = begin + bytes.GetCount();
    // Searches by range because the bytes read from the file carry no closing null.
    const char* found = std::search(begin, end, kNoObjects, kNoObjects + sizeof(kNoObjects) - 1);
    // A count such as "*Objects=12" does not contain the searched text, so it ends here and passes
    // as a possible graph.
    if (found == end)
        return true;
    const char* after = found + sizeof(kNoObjects) - 1;
    // Tells a count of zero from a longer value starting with 0: "*Objects=0" before a line break
    // or at the end of the file gives false, "*Objects=07" gives true. The first occurrence
    // decides.
    return after != end && *after != '\r' && *after != '\n';
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Registration

// Definitions, parameter lists and parameter kinds are created and destroyed through their meta
// classes, never copied: a render pass copies its parameters field by field.
Q_META_CLASS_REGISTER(qCMaterialDefParam, qISerializable, MetaClassOption_Abstract | MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { SetClassText(meta, "Material parameter", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDefParamFloat, qCMaterialDefParam, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { SetClassText(meta, "Float material parameter", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDefParamInt, qCMaterialDefParam, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { SetClassText(meta, "Int material parameter", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDefParamBool, qCMaterialDefParam, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { SetClassText(meta, "Bool material parameter", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDefParamFloat2, qCMaterialDefParam, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    SetClassText(meta, "Float2 material parameter", 1, 0);
    RegisterValueProperty<qCMaterialDefParamFloat2>(meta, 0x0418A61Fu);
})
Q_META_CLASS_REGISTER(qCMaterialDefParamFloat3, qCMaterialDefParam, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    SetClassText(meta, "Float3 material parameter", 1, 0);
    RegisterValueProperty<qCMaterialDefParamFloat3>(meta, 0x0418A61Fu);
})
Q_META_CLASS_REGISTER(qCMaterialDefParamColor, qCMaterialDefParam, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    SetClassText(meta, "Color material parameter", 1, 0);
    RegisterValueProperty<qCMaterialDefParamColor>(meta, 0x0518C72Eu);
})
Q_META_CLASS_REGISTER(qCMaterialDefParamMatrix4, qCMaterialDefParam, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    SetClassText(meta, "Matrix material parameter", 1, 0);
    RegisterValueProperty<qCMaterialDefParamMatrix4>(meta, 0x0418A61Fu);
})
Q_META_CLASS_REGISTER(qCMaterialDefParamTexture, qCMaterialDefParam, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    SetClassText(meta, "Texture material parameter", 1, 0);
    RegisterValueProperty<qCMaterialDefParamTexture>(meta, 0x0E41D5A8u);
})
Q_META_CLASS_REGISTER(qCMaterialDefParamCubeMapTexture, qCMaterialDefParam, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) {
                          SetClassText(meta, "CubeMapTexture material parameter", 1, 0);
                          RegisterValueProperty<qCMaterialDefParamCubeMapTexture>(meta, 0x0E41D5A9u);
                      })
Q_META_CLASS_REGISTER(qCMaterialDefRenderPass, qISerializable, MetaClassOption_None,
                      [](qIMetaClass* meta) { SetClassText(meta, "Material Render Pass", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDefParamList, qISerializable, MetaClassOption_NoCopy,
                      [](qIMetaClass* meta) { SetClassText(meta, "Material param list", 1, 0); })
Q_META_CLASS_REGISTER(qCMaterialDef, qISerializable, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    // The same kVersionMinor is used by Serialize when saving, so the registered version and the
    // layout written move together.
    SetClassText(meta, "Material", qCMaterialDef::kVersionMajor, qCMaterialDef::kVersionMinor);
})

// Lists of material references (mesh parts, overrides): their element is the material reference.
Q_META_COLLECTION_INSTANCE(qCTResourceRef<qCMaterial>)

void SetMainPipelineMaterialPassSource(qFnMaterialPassIds source)
{
    gMainPipelinePassSource = source;
}

// The list is cleared before the source is asked, so without a source the caller gets an empty
// list and not its earlier content.
void GetMainPipelineMaterialPassIds(qCTVector<i32>& out)
{
    out.Clear();
    if (gMainPipelinePassSource)
        gMainPipelinePassSource(out);
}

// ---------------------------------------------------------------------------------------------
// Parameters

qCMaterialDefParamFloat::qCMaterialDefParamFloat() = default;
qCMaterialDefParamInt::qCMaterialDefParamInt() = default;
qCMaterialDefParamBool::qCMaterialDefParamBool() = default;
qCMaterialDefParamFloat2::qCMaterialDefParamFloat2() = default;
qCMaterialDefParamFloat3::qCMaterialDefParamFloat3() = default;
// Starts as opaque white, which stays in place whenever no value is copied in.
qCMaterialDefParamColor::qCMaterialDefParamColor()
{
    m_tValue = qCVec4(1.0f, 1.0f, 1.0f, 1.0f);
}
qCMaterialDefParamMatrix4::qCMaterialDefParamMatrix4() = default;

bool qCMaterialDefParam::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Name, label, option and value are skipped when releasing; only the base class takes part.
    if (s.IsReleasing())
        return true;
    return s.SerializeString(m_sName, "") && s.SerializeString(m_sLabel, "") &&
           s.SerializeBool(m_bOption, "") && SerializeValue(s);
}

template <class T>
bool qCTMaterialDefParam<T>::SerializeValue(qISerializer& s)
{
    return SerializeDefValue(s, m_tValue);
}

// Returns false and leaves the value alone when the kinds differ or the shader parameter is not
// marked set. A default taken from a graph plug therefore survives the copy.
template <class T>
bool qCTMaterialDefParam<T>::CopyFromShaderParam(const qIShaderParam& param)
{
    const auto* typed = dynamic_cast<const typename qSDefShaderKind<T>::Type*>(&param);
    if (!typed || !typed->IsSet())
        return false;
    m_tValue = typed->m_tValue;
    return true;
}

template <class T>
void qCTMaterialDefParam<T>::ApplyToSet(qCShaderParamSet& set) const
{
    // An Int parameter adds nothing to the set; its value stays in the definition. The other
    // branch is discarded at compile time for i32.
    if constexpr (std::is_same_v<T, i32>)
        (void)set;
    else
        FindOrAdd<typename qSDefShaderKind<T>::Type>(set, m_sName)->SetValue(m_tValue);
}

// The member templates are defined in this file, so every value kind in use needs its line here. A
// new kind also needs a SerializeDefValue overload.
template class qCTMaterialDefParam<f32>;
template class qCTMaterialDefParam<i32>;
template class qCTMaterialDefParam<bool>;
template class qCTMaterialDefParam<qCVec2>;
template class qCTMaterialDefParam<qCVec3>;
template class qCTMaterialDefParam<qCVec4>;
template class qCTMaterialDefParam<qCMatrix4>;

namespace
{
// Left undefined on purpose of the specialisations below: a texture type without one fails to
// compile.
template <class TRes>
struct qSTextureKind;
template <>
struct qSTextureKind<qCTexture>
{
    using Param = qCTextureShaderParam;
    static qCTLibrary<qCTexture>& Library() { return GetTextureLibrary(); }
};
template <>
struct qSTextureKind<qCCubeMapTexture>
{
    using Param = qCCubeMapTextureShaderParam;
    static qCTLibrary<qCCubeMapTexture>& Library() { return GetCubeMapLibrary(); }
};
} // namespace

template <class TRes>
bool qCTMaterialDefTextureParam<TRes>::SerializeValue(qISerializer& s)
{
    // Saving must leave the reference as it is, so the release happens only when a new one is
    // about to be read over it.
    if (!s.IsSaving())
        m_oValue.Release();
    return m_oValue.Serialize(s);
}

// Stores the texture's reference, not the pointer passed in; GetResolvedTexture and ApplyToSet ask
// the library for the texture by that reference. A null texture gives an empty reference.
template <class TRes>
void qCTMaterialDefTextureParam<TRes>::SetFromTexture(TRes* texture)
{
    m_oValue.Release();
    if (texture)
    {
        qCResourceRef ref;
        texture->GetReference(ref);
        m_oValue = ref;
    }
    else
        m_oValue = qCResourceRef();
}

template <class TRes>
TRes* qCTMaterialDefTextureParam<TRes>::GetResolvedTexture()
{
    if (m_oValue.IsEmpty())
        return nullptr;
    // The library fills the pointer slot inside m_oValue, so the parameter itself holds the
    // texture and the caller gets a plain pointer without ownership.
    qSTextureKind<TRes>::Library().GetResource(m_oValue, &kDefTextureFlags, m_oValue.GetPointer());
    return m_oValue.Get();
}

template <class TRes>
bool qCTMaterialDefTextureParam<TRes>::CopyFromShaderParam(const qIShaderParam& param)
{
    const auto* typed = dynamic_cast<const typename qSTextureKind<TRes>::Param*>(&param);
    if (!typed || !typed->IsSet())
        return false;
    SetFromTexture(typed->m_tValue.Get());
    return true;
}

template <class TRes>
void qCTMaterialDefTextureParam<TRes>::ApplyToSet(qCShaderParamSet& set) const
{
    // The method is const, so the texture is fetched into a local pointer instead of m_oValue's
    // slot. With an empty reference the pointer stays null, yet the parameter is still added,
    // which keeps its name in the set.
    qCTResourcePtr<TRes> texture;
    if (!m_oValue.IsEmpty())
        qSTextureKind<TRes>::Library().GetResource(m_oValue, &kDefTextureFlags, texture);
    FindOrAdd<typename qSTextureKind<TRes>::Param>(set, m_sName)->SetValue(texture);
}

template class qCTMaterialDefTextureParam<qCTexture>;
template class qCTMaterialDefTextureParam<qCCubeMapTexture>;

// ---------------------------------------------------------------------------------------------
// Render passes

bool qCMaterialDefRenderPass::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (s.IsReleasing())
        return true;
    // The order id, enabled, value is the stored layout. m_pOwner is not part of it, so whoever
    // reads a pass has to set it afterwards, as qCMaterialDef::Serialize does.
    return s.SerializeInt(m_iPassId, "") && s.SerializeBool(m_bEnabled, "") &&
           s.SerializeInt(m_iValue, "");
}

// Reports every call, even when the flag does not change. A pass without an owner changes
// silently.
void qCMaterialDefRenderPass::SetEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pOwner)
        m_pOwner->OnMaterialDefChanged();
}

void qCMaterialDefRenderPass::SetValue(i32 value)
{
    m_iValue = value;
    if (m_pOwner)
        m_pOwner->OnMaterialDefChanged();
}

// ---------------------------------------------------------------------------------------------
// Parameter list

bool qCMaterialDefParamList::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Releasing counts as neither reading nor saving. The old parameters are deleted only before a
    // real read, since the vector is about to be filled with new ones.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
        Clear();
    const bool ok = SerializeVector(s, m_vpParams);
    if (s.IsSaving())
        return ok;
    // A null entry names nothing, and an entry named twice would be deleted twice: the list keeps
    // each parameter once.
    std::unordered_set<const qCMaterialDefParam*> seen;
    // Packs the list in place, keeping its order; kept never runs ahead of i, so no unread entry
    // is overwritten. For A, null, A, B the result is A, B with kept = 2. This also runs when
    // releasing and after a failed read, so a partly read list gets its owners too; the read's
    // result is returned afterwards.
    u32 kept = 0;
    for (u32 i = 0; i < m_vpParams.GetCount(); ++i)
    {
        qCMaterialDefParam* param = m_vpParams[i];
        if (param && seen.insert(param).second)
        {
            param->m_pOwner = this;
            m_vpParams[kept++] = param;
        }
    }
    m_vpParams.Resize(kept);
    return ok;
}

// The list takes ownership and Clear deletes the parameter, so it must not be in another list or
// already in this one. Null is ignored.
void qCMaterialDefParamList::AppendParam(qCMaterialDefParam* param)
{
    if (!param)
        return;
    param->m_pOwner = this;
    m_vpParams.Append(param);
}

void qCMaterialDefParamList::Clear()
{
    // The entries move to a local vector first, so m_vpParams is already empty while the
    // destructors run.
    qCTVector<qCMaterialDefParam*> owned;
    owned.TakeFrom(m_vpParams);
    for (qCMaterialDefParam* param : owned)
        delete param;
}

// Middle link of the chain: a parameter reports to its list, and the list to the definition.
void qCMaterialDefParamList::OnMaterialDefChanged()
{
    if (m_pOwner)
        m_pOwner->OnMaterialDefChanged();
}

// The first match wins. The result still belongs to the list and dangles after Clear, and so after
// any rebuild.
qCMaterialDefParam* qCMaterialDefParamList::FindParam(const qCTStringRef<>& name) const
{
    for (qCMaterialDefParam* param : m_vpParams)
        if (param->m_sName.GetLength() == name.GetLength() && param->m_sName == name)
            return param;
    return nullptr;
}

// With all false, only names starting with "u_" are taken. The old parameters are deleted first,
// so pointers to them become invalid.
void qCMaterialDefParamList::BuildFromShaderParams(const qCShaderParamSet& set, bool all)
{
    Clear();
    for (const qIShaderParam* param : set.GetParams())
    {
        if (!param)
            continue;
        const qCTString<>& name = param->GetName().GetNameString();
        if (!all && !StartsWithU(name))
            continue;
        // When a name occurs twice in the set, the first parameter with a matching definition kind
        // decides the kind of the entry.
        if (FindParam(name))
            continue;
        qCMaterialDefParam* def = NewParamForShaderParam(*param);
        if (!def)
            continue;
        def->m_sName = name;
        def->CopyFromShaderParam(*param);
        AppendParam(def);
    }
    // Goes over the whole set again by name, so for a doubled name the last set value of the same
    // kind wins: two floats called "u_a" holding 1 and 2 give one entry, made with 1 and left at
    // 2.
    CopyValuesFromSet(set);
}

// Parameters not marked set give nothing here either: BuildFromShaderParams ends with this copy,
// and a colour made from an unset Vec4 must keep its white rather than take the unset zero.
void qCMaterialDefParamList::CopyValuesFromSet(const qCShaderParamSet& set)
{
    // Nothing is added or removed: a name found on one side only is passed over, and an entry of
    // another kind keeps its value.
    for (const qIShaderParam* param : set.GetParams())
        if (param)
            if (qCMaterialDefParam* def = FindParam(param->GetName().GetNameString()))
                def->CopyFromShaderParam(*param);
}

void qCMaterialDefParamList::ApplyToSet(qCShaderParamSet& set) const
{
    // The set is replaced, not merged. Whatever the list does not hold is gone afterwards, so
    // values worth keeping must be copied into the list first.
    set.Clear();
    for (const qCMaterialDefParam* param : m_vpParams)
        param->ApplyToSet(set);
}

void qCMaterialDefParamList::DescribeShaderParams(qCMaterialDef& def, qCShader& shader)
{
    qCMaterialDefParamList& list = def.m_oParamList;
    list.Clear();
    qCTString<> path;
    shader.GetReadPath(path);
    qCPixelShaderFxGraph graph;
    // MayHoldGraph is asked first so that the text loader is not run on files that hold no graph.
    // A graph that fails to load falls through to the shader variant below.
    if (MayHoldGraph(path) && LoadObjectFromTextFile(&graph, path.CStr()))
    {
        for (const qI2dGraphPlug* plug : graph.GetInputs())
        {
            if (!plug || !StartsWithU(plug->m_sName))
                continue;
            // Plugs can share a name: the first gives kind and default, each later one only
            // replaces the label.
            if (qCMaterialDefParam* existing = list.FindParam(plug->m_sName))
            {
                existing->m_sLabel = plug->m_sComment;
                continue;
            }
            qCMaterialDefParam* param = NewParamForPlug(*plug);
            if (!param)
                continue;
            param->m_sName = plug->m_sName;
            // A Float3 plug leaves the label empty here, though a second plug of the same name
            // still sets it above.
            if (plug->GetTypeId() != qC2dGraphPlugFloat3::kTypeId)
                param->m_sLabel = plug->m_sComment;
            list.AppendParam(param);
        }
        // A loaded graph settles the matter even if it gave no parameters; the variant is not
        // consulted.
        return;
    }
    // The variant asked for has a key of zero apart from the engine's current shadow quality.
    u64 key = 0;
    qShaderVariantKey::SetShadowQuality(key, GetEngineShadowQuality());
    const qCShaderVariantPtr* variant = shader.GetVariant(key, nullptr);
    // Both the lookup and the pointer it yields can be null; the list then stays empty, having
    // been cleared above.
    if (!variant || !*variant)
        return;
    qCShaderParamSet params;
    params.CopyFrom((*variant)->m_oParams);
    // m_bDefOption lets names without "u_" through, but only on this path; the graph path filters
    // them regardless.
    list.BuildFromShaderParams(params, def.m_bDefOption);
}

// ---------------------------------------------------------------------------------------------
// Definition

qCMaterialDef::qCMaterialDef()
{
    // The list keeps this address for its reports, so it has to point at the definition that
    // contains it.
    m_oParamList.m_pOwner = this;
}

qCMaterialDef::~qCMaterialDef()
{
    m_pMaterial.Release();
}

// With null, LoadFromMaterial returns at once and the definition keeps its fields; the next
// GetMaterial then makes a new material from them.
void qCMaterialDef::SetMaterial(qCMaterial* material)
{
    m_pMaterial = material;
    LoadFromMaterial();
}

qCMaterialPtr qCMaterialDef::GetMaterial()
{
    if (!m_pMaterial)
    {
        // Has to be assigned before StoreToMaterial, which writes into m_pMaterial. Only a
        // material made here is filled; one already held is returned without storing pending
        // edits.
        m_pMaterial = CreateDynamicMaterial();
        StoreToMaterial();
    }
    return m_pMaterial;
}

// Pairs entries with the pipeline's ids by index. With ids 4 and 7 and one held entry, that entry
// takes id 4, keeping its flag and value unless reset is true, and a second entry is added for id
// 7. No ids empties the list. Added entries get no owner here, so callers set owners afterwards.
void qCMaterialDef::MatchPipelinePasses(bool reset)
{
    qCTVector<i32> ids;
    GetMainPipelineMaterialPassIds(ids);
    m_vPasses.Resize(ids.GetCount());
    for (u32 i = 0; i < ids.GetCount(); ++i)
    {
        m_vPasses[i].m_iPassId = ids[i];
        if (reset)
        {
            m_vPasses[i].m_bEnabled = false;
            m_vPasses[i].m_iValue = 0;
        }
    }
}

void qCMaterialDef::LoadFromMaterial()
{
    qCMaterial* material = m_pMaterial.Get();
    if (!material)
        return;
    m_oShader = material->m_oShader;
    m_fSpecExponentMul = material->m_fSpecExponentMul;
    m_fSpecIntensityMul = material->m_fSpecIntensityMul;
    m_auExtra[0] = material->m_auExtra[0];
    m_auExtra[1] = material->m_auExtra[1];
    m_uPassModeB = material->m_uPassModeB;
    m_uPassModeC = material->m_uPassModeC;
    m_eShadowMode = material->m_eShadowMode;
    m_bFullVertexInputs = material->m_bFullVertexInputs;
    // One mode is spread over three flags: mode 1 sets only m_bCullFront, mode 2 only m_bCullBack.
    // StoreToMaterial folds them back.
    m_bCullNone = material->m_eCullMode == 0;
    m_bCullFront = material->m_eCullMode == 1;
    m_bCullBack = material->m_eCullMode == 2;
    m_uPassModeA = material->m_uPassModeA;
    m_bWireframe = material->m_bWireframe;
    m_bInstancing = material->m_bInstancing;
    m_bBinaryDiscard = material->m_bBinaryDiscard;
    m_vPasses.Resize(material->m_vPasses.GetCount());
    for (u32 i = 0; i < m_vPasses.GetCount(); ++i)
    {
        const qSMaterialPass& pass = material->m_vPasses[i];
        m_vPasses[i].m_pOwner = this;
        m_vPasses[i].m_iPassId = pass.m_iPassId;
        m_vPasses[i].m_bEnabled = pass.m_bEnabled;
        m_vPasses[i].m_iValue = pass.m_iValue;
    }
    // Without a pipeline there is nothing to match: the material's own passes are kept.
    if (gMainPipelinePassSource)
        MatchPipelinePasses(false);
    // Repeated after the matching, which can add entries that have no owner yet.
    for (qCMaterialDefRenderPass& pass : m_vPasses)
        pass.m_pOwner = this;
    m_bFog = material->m_bFog;
    m_bAdditiveFog = material->m_bAdditiveFog;
    // Comes after the state fields because it calls the listener, which should find them already
    // loaded.
    RebuildFromShader();
    // Reads m_pMaterial again instead of using the earlier pointer, as the listener has run in
    // between. For a material without a shader this is the only step that refreshes values, since
    // the rebuild then leaves the list alone.
    if (qCMaterial* held = m_pMaterial.Get())
        m_oParamList.CopyValuesFromSet(held->m_oParams);
}

void qCMaterialDef::StoreToMaterial()
{
    qCMaterial* material = m_pMaterial.Get();
    if (!material)
        return;
    material->Lock();
    material->SetShaderRef(m_oShader);
    material->m_fSpecExponentMul = m_fSpecExponentMul;
    material->m_fSpecIntensityMul = m_fSpecIntensityMul;
    material->m_auExtra[0] = m_auExtra[0];
    material->m_auExtra[1] = m_auExtra[1];
    // Each dirty test must stand before its assignment; afterwards the two values are equal and
    // the change would go unmarked.
    if (material->m_uPassModeB != m_uPassModeB)
        material->m_uDirty |= MaterialDirty_PassModeB;
    material->m_uPassModeB = m_uPassModeB;
    if (material->m_uPassModeC != m_uPassModeC)
        material->m_uDirty |= MaterialDirty_PassModeC;
    material->m_uPassModeC = m_uPassModeC;
    if (material->m_eShadowMode != m_eShadowMode)
        material->m_uDirty |= MaterialDirty_ShadowMode;
    material->m_eShadowMode = m_eShadowMode;
    material->m_bFullVertexInputs = m_bFullVertexInputs;
    // The flags can contradict each other, so they are tried in order: none, front, back. Front
    // and back both true give 1, and no flag at all gives 2, back faces culled.
    const u32 cull = m_bCullNone ? 0u : m_bCullFront ? 1u : 2u;
    if (material->m_eCullMode != cull)
        material->m_uDirty |= MaterialDirty_CullMode;
    material->m_eCullMode = cull;
    material->m_uPassModeA = m_uPassModeA;
    material->m_bWireframe = m_bWireframe;
    material->m_bFog = m_bFog;
    material->m_bAdditiveFog = m_bAdditiveFog;
    material->m_bInstancing = m_bInstancing;
    material->m_bBinaryDiscard = m_bBinaryDiscard;
    material->m_vPasses.Resize(m_vPasses.GetCount());
    for (u32 i = 0; i < m_vPasses.GetCount(); ++i)
    {
        qSMaterialPass& pass = material->m_vPasses[i];
        pass.m_iPassId = m_vPasses[i].m_iPassId;
        pass.m_bEnabled = m_vPasses[i].m_bEnabled;
        pass.m_iValue = m_vPasses[i].m_iValue;
    }
    // Has to happen before Unlock, which rebuilds the GPU state and should see the new parameters.
    m_oParamList.ApplyToSet(material->m_oParams);
    material->Unlock();
}

void qCMaterialDef::RebuildFromShader()
{
    // Creates and fills a material when none is held, so a definition can be rebuilt before
    // SetMaterial was ever called.
    qCMaterialPtr material = GetMaterial();
    if (material)
    {
        if (qCShader* shader = material->m_oShader.Get())
        {
            qCMaterialDefParamList::DescribeShaderParams(*this, *shader);
            // The order matters, because ApplyToSet clears the very set read here. With a graph
            // default of 1 and a material value of 3, the list goes from 1 to 3 and the set gets 3
            // back; applied first, the material would end up with 1.
            m_oParamList.CopyValuesFromSet(material->m_oParams);
            m_oParamList.ApplyToSet(material->m_oParams);
        }
    }
    // Told even when there is no shader and the list was left as it was.
    if (m_pListener)
        m_pListener->OnMaterialDefRebuilt(*this);
}

// Writes the held material, not the definition's fields: later edits reach the file only after
// StoreToMaterial. A material created by this call is the exception, as GetMaterial fills it.
bool qCMaterialDef::SaveToFile(const qCResourceRef& ref)
{
    qCTString<> path;
    ref.GetFullPath(path);
    if (path.IsEmpty())
    {
        qCTString<> name;
        ref.GetDisplayText(name);
        qLogError("Material %s: no file to write it to", name.CStr());
        return false;
    }
    qCMaterialPtr material = GetMaterial();
    if (!material)
        return false;
    qCTextSaver saver;
    if (!saver.Open(path.CStr()))
        return false;
    if (!saver.SerializeRoot(material.Get(), "Material"))
    {
        // The old file stays whole.
        saver.Discard();
        qLogError("Material %s could not be written", path.CStr());
        return false;
    }
    // Closing can fail too, so its result decides whether the save counts as done.
    return saver.Close();
}

bool qCMaterialDef::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // Only the parameter list takes part when releasing; no version is looked up.
    if (s.IsReleasing())
        return s.SerializeObject(m_oParamList, "");
    const bool saving = s.IsSaving();
    // Saving uses the newest minor, so the "from minor" tests pass while the blocks marked !saving
    // are skipped. The order of the blocks is the stored layout. A file of minor 10 reads: two
    // dropped strings, list, option, shader, pass modes B and C, dropped bool, cull none, dropped
    // string, pass mode A as a bool, two dropped ints, full vertex inputs.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;

    if (!saving && minor <= 13 && (!SerializeDroppedDefString(s) || !SerializeDroppedDefString(s)))
        return false;
    if (!s.SerializeObject(m_oParamList, ""))
        return false;
    m_oParamList.m_pOwner = this;
    // Minor 2 has both this dropped string and the option after it; minors 0 and 1 have only the
    // string.
    if (!saving && minor <= 2 && !SerializeDroppedDefString(s))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bDefOption, ""))
        return false;
    if (minor >= 3)
    {
        if (!saving)
            m_oShader.Release();
        if (!m_oShader.Serialize(s))
            return false;
    }
    if (minor >= 4 && (!s.SerializeUInt(m_uPassModeB, "") || !s.SerializeUInt(m_uPassModeC, "")))
        return false;
    if (!saving && minor >= 5 && minor <= 15)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, ""))
            return false;
    }
    if (minor >= 6 && !s.SerializeBool(m_bCullNone, ""))
        return false;
    if (!saving && minor >= 7 && minor <= 16 && !SerializeDroppedDefString(s))
        return false;
    if (minor >= 8)
    {
        // Minors 8 to 11 hold a bool here, where true becomes 1 and false 2. Later ones hold the
        // number itself. Not guarded by !saving, so it relies on kVersionMinor being above 11.
        if (minor <= 11)
        {
            bool passA = false;
            if (!s.SerializeBool(passA, ""))
                return false;
            m_uPassModeA = passA ? 1 : 2;
        }
        else if (!s.SerializeUInt(m_uPassModeA, ""))
            return false;
    }
    if (!saving && minor >= 9 && minor <= 15)
    {
        i32 dropped[2];
        if (!s.SerializeInt(dropped[0], "") || !s.SerializeInt(dropped[1], ""))
            return false;
    }
    if (minor >= 10 && !s.SerializeBool(m_bFullVertexInputs, ""))
        return false;
    if (minor >= 11 && !s.SerializeBool(m_bWireframe, ""))
        return false;
    if (minor >= 12 && !s.SerializeBool(m_bFog, ""))
        return false;
    // Files of minor 6 to 12 carry only m_bCullNone; front and back then keep the values they had
    // before the read.
    if (minor >= 13 && (!s.SerializeBool(m_bCullFront, "") || !s.SerializeBool(m_bCullBack, "")))
        return false;
    if (minor >= 15 && !s.SerializeBool(m_bInstancing, ""))
        return false;
    if (minor >= 17 && !SerializeVector(s, m_vPasses))
        return false;
    if (!saving)
    {
        // Older files hold no passes, so the pipeline's are entered, each disabled and with value
        // 0.
        if (minor <= 16)
            MatchPipelinePasses(true);
        for (qCMaterialDefRenderPass& pass : m_vPasses)
            pass.m_pOwner = this;
    }
    return true;
}
