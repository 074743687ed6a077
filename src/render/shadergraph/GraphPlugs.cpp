/*
 * Gives the shader graph plugs their bodies: the shader type name, the panel colour, the default
 * value as shader text, and the stored form of the value plugs. Two macros generate the parts that
 * differ only in constants, and register each class with the meta system. The value plugs share
 * one Serialize, which picks the right SerializePlugValue overload by the type of the default. The
 * texts from GetDefaultValueCode replace whatever the output string held before.
 */
#include "render/shadergraph/GraphPlugs.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/BuiltinReflection.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "render/ShaderParam.h"

#include <charconv>
#include <initializer_list>

namespace
{
// Called from both macros, so value and texture plugs alike register with a label and version 1.0.
template <class T>
void FillPlug(qIMetaClass* meta, const char* label)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel(qCTStringRef<qChar>(label));
    cls->SetVersion(1, 0);
}

// "%f" of the C locale whatever the process locale is: six digits after a point.
void AppendFixed(qCTString<qChar>& out, f32 value)
{
    // Room to spare: the largest f32, about 3.4e38, takes 39 digits, and sign, point and six
    // decimals bring it to 47 characters. The conversion therefore can't run out of space, and its
    // error code needs no check.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
    // std::to_chars writes no terminator, so the length comes from the returned end pointer.
    out.Append(qCTStringRef<qChar>(buffer, u32(result.ptr - buffer)));
}

// "<name>(" then the values joined by ", " then ")".
void AppendFixedCall(qCTString<qChar>& out, const char* name, std::initializer_list<f32> values)
{
    // For "float2" with 1 and 0.5 the result is "float2(1.000000, 0.500000)". The text is
    // appended, so the caller clears the string first or builds a larger expression around it.
    out.Append(qCTStringRef<qChar>(name));
    out.AppendChar('(');
    bool first = true;
    for (f32 value : values)
    {
        if (!first)
            out.Append(", "_qs);
        first = false;
        AppendFixed(out, value);
    }
    out.AppendChar(')');
}

// The value is an unnamed field: an empty name, which the serializers take for no name.
bool SerializePlugValue(qISerializer& s, bool& value) { return s.SerializeBool(value, ""); }
bool SerializePlugValue(qISerializer& s, i32& value) { return s.SerializeInt(value, ""); }
bool SerializePlugValue(qISerializer& s, f32& value) { return s.SerializeFloat(value, ""); }
bool SerializePlugValue(qISerializer& s, qCVec2& value)
{
    // The order of the calls is the stored layout; changing it would break existing data. The
    // chain stops at the first component that fails, and those before it may already be read.
    return s.SerializeFloat(value.m_fX, "") && s.SerializeFloat(value.m_fY, "");
}
bool SerializePlugValue(qISerializer& s, qCVec3& value)
{
    return s.SerializeFloat(value.m_fX, "") && s.SerializeFloat(value.m_fY, "") &&
           s.SerializeFloat(value.m_fZ, "");
}
bool SerializePlugValue(qISerializer& s, qCColor& value)
{
    // Stored as red, green, blue, alpha, the same order in which the default is written as float4.
    return s.SerializeFloat(value.m_fR, "") && s.SerializeFloat(value.m_fG, "") &&
           s.SerializeFloat(value.m_fB, "") && s.SerializeFloat(value.m_fA, "");
}
bool SerializePlugValue(qISerializer& s, qCMatrix4& value)
{
    // Uses the matrix form of the shader parameters, so both store matrices alike.
    return qShaderParamDetail::SerializeValue(s, value);
}
} // namespace

template <class T>
bool qCT2dGraphPlug<T>::Serialize(qISerializer& s)
{
    // The base part must come first. If it fails, the value is neither read nor written.
    return qI2dGraphPlug::Serialize(s) && SerializePlugValue(s, m_tDefaultValue);
}

// Serialize is defined only in this source file, so each value type has to be instantiated here. A
// new one also needs a SerializePlugValue overload above.
template class qCT2dGraphPlug<bool>;
template class qCT2dGraphPlug<i32>;
template class qCT2dGraphPlug<f32>;
template class qCT2dGraphPlug<qCVec2>;
template class qCT2dGraphPlug<qCVec3>;
template class qCT2dGraphPlug<qCColor>;
template class qCT2dGraphPlug<qCMatrix4>;

// The constructor assigns the default in its body, over the value-initialised member of the
// template. The field gets its label only if the attribute was really created, hence the null
// test.
#define Q_GRAPH_VALUE_PLUG_BODY(X, label, defaultValue, typeName, r, g, b)                                        \
    X::X() { m_tDefaultValue = defaultValue; }                                                                   \
    const char* X::GetTypeName() const { return typeName; }                                                      \
    qCColor X::GetColor() const { return qCColor(r, g, b, 1.0f); }                                               \
    void X::_RegisterMembers(qIMetaClass* meta)                                                                  \
    {                                                                                                            \
        FillPlug<X>(meta, label);                                                                                \
        if (auto* value = Q_META_ATTRIBUTE(meta, X, m_tDefaultValue, 0))                                          \
            value->SetLabel("Default value"_qs);                                                                  \
    }                                                                                                            \
    Q_META_CLASS_REGISTER(X, qI2dGraphPlug, MetaClassOption_None, &X::_RegisterMembers)

// The numbers are the default value and the red, green and blue of the panel colour. The colour
// plug starts as opaque white, while the bool, scalar and vector plugs start at false or zero.
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugBool, "Bool plug", false, "bool", 0.5f, 0.0f, 0.5f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugInt, "Int plug", 0, "int", 0.5f, 0.0f, 0.5f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugFloat, "Float plug", 0.0f, "float", 0.0f, 0.0f, 0.5f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugFloat2, "Float2 plug", qCVec2(0.0f, 0.0f), "float2", 0.0f, 0.5f, 0.0f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugFloat3, "Float3 plug", qCVec3(0.0f, 0.0f, 0.0f), "float3", 0.25f, 0.25f, 0.25f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugColor, "Color plug", qCColor(1.0f, 1.0f, 1.0f, 1.0f), "float4", 0.5f, 0.0f,
                        0.0f)
Q_GRAPH_VALUE_PLUG_BODY(qC2dGraphPlugMatrix4, "Matrix4 plug", qCMatrix4(), "float4x4", 0.0f, 1.0f, 1.0f)

#undef Q_GRAPH_VALUE_PLUG_BODY

void qC2dGraphPlugBool::GetDefaultValueCode(qCTString<qChar>& out) const
{
    out.Assign(m_tDefaultValue ? "true"_qs : "false"_qs);
}

void qC2dGraphPlugInt::GetDefaultValueCode(qCTString<qChar>& out) const
{
    // AppendFormat and the AppendFixed helpers only add text, so this and the following methods
    // clear the string first.
    out.Clear();
    out.AppendFormat("%d", int(m_tDefaultValue));
}

void qC2dGraphPlugFloat::GetDefaultValueCode(qCTString<qChar>& out) const
{
    out.Clear();
    AppendFixed(out, m_tDefaultValue);
}

void qC2dGraphPlugFloat2::GetDefaultValueCode(qCTString<qChar>& out) const
{
    out.Clear();
    AppendFixedCall(out, "float2", {m_tDefaultValue.m_fX, m_tDefaultValue.m_fY});
}

void qC2dGraphPlugFloat3::GetDefaultValueCode(qCTString<qChar>& out) const
{
    out.Clear();
    AppendFixedCall(out, "float3", {m_tDefaultValue.m_fX, m_tDefaultValue.m_fY, m_tDefaultValue.m_fZ});
}

void qC2dGraphPlugColor::GetDefaultValueCode(qCTString<qChar>& out) const
{
    out.Clear();
    AppendFixedCall(out, "float4", {m_tDefaultValue.m_fR, m_tDefaultValue.m_fG, m_tDefaultValue.m_fB, m_tDefaultValue.m_fA});
}

void qC2dGraphPlugMatrix4::GetDefaultValueCode(qCTString<qChar>& out) const
{
    // Reads the four rows of m_af as 16 consecutive floats; row 2, for example, is v[8] to v[11].
    // The result nests the rows: "float4x4(float4(...), float4(...), float4(...), float4(...))".
    const f32* v = &m_tDefaultValue.m_af[0][0];
    out.Assign("float4x4("_qs);
    for (u32 row = 0; row < 4; ++row)
    {
        if (row)
            out.Append(", "_qs);
        AppendFixedCall(out, "float4", {v[4 * row], v[4 * row + 1], v[4 * row + 2], v[4 * row + 3]});
    }
    out.AppendChar(')');
}

// typeName has to be a string literal, because the default text is formed by joining it with "()"
// at compile time, as in "sampler2D()". There is no default field to register, so a small lambda
// with the label is enough.
#define Q_GRAPH_TEXTURE_PLUG_BODY(X, label, typeName, r, g, b)                                                    \
    const char* X::GetTypeName() const { return typeName; }                                                      \
    void X::GetDefaultValueCode(qCTString<qChar>& out) const { out.Assign(qCTStringRef<qChar>(typeName "()")); } \
    qCColor X::GetColor() const { return qCColor(r, g, b, 1.0f); }                                               \
    Q_META_CLASS_REGISTER(X, qI2dGraphPlug, MetaClassOption_None, [](qIMetaClass* meta) { FillPlug<X>(meta, label); })

// The FX graph emitter compares these type names as text to choose the declarations and call
// macros of a texture. A changed name here must be changed there as well.
Q_GRAPH_TEXTURE_PLUG_BODY(qCShaderGraphPlugTexture, "Texture plug", "sampler2D", 0.34f, 0.16f, 0.0f)
Q_GRAPH_TEXTURE_PLUG_BODY(qCShaderGraphPlugShadowTexture, "Comp texture plug", "sampler2DShadow", 0.0f, 0.0f, 0.0f)
Q_GRAPH_TEXTURE_PLUG_BODY(qCShaderGraphPlugCubeMapTexture, "CubeMapTexture plug", "samplerCube", 1.0f, 0.6f, 0.0f)

#undef Q_GRAPH_TEXTURE_PLUG_BODY
