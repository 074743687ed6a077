// Typed plugs of the shader graphs: seven value plugs carrying a default value (bool, int, float,
// float2, float3, colour, 4x4 matrix) and three texture plugs without one. Each knows the shader
// type name of its value, the shader text of its default and its panel colour. Plug files store
// the base part, then the default value.
#pragma once

#include "kernel/color/Color.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "render/2dGraph.h"

// The value plugs share their code; only the named classes are reflected.
template <class T>
class qCT2dGraphPlug : public qI2dGraphPlug
{
public:
    qCT2dGraphPlug() = default;
    qCT2dGraphPlug(const qCT2dGraphPlug& other) : qI2dGraphPlug(other), m_tDefaultValue(other.m_tDefaultValue) {}

    // The base part, then the value.
    bool Serialize(qISerializer& s) override;

    T m_tDefaultValue{};
};

#define Q_GRAPH_VALUE_PLUG(X, T, typeId)                                                                         \
    class X : public qCT2dGraphPlug<T>                                                                           \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        X();                                                                                                     \
        X(const X&) = default;                                                                                   \
        const char* GetTypeName() const override;                                                                \
        void GetDefaultValueCode(qCTString<qChar>& out) const override;                                          \
        qCColor GetColor() const override;                                                                       \
        static void _RegisterMembers(qIMetaClass* meta);                                                         \
    };

Q_GRAPH_VALUE_PLUG(qC2dGraphPlugBool, bool, 0x169Fu)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugInt, i32, 0x16A1u)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugFloat, f32, 0x16A3u)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugFloat2, qCVec2, 0x16A4u)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugFloat3, qCVec3, 0x16A5u)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugColor, qCColor, 0x16A0u)
Q_GRAPH_VALUE_PLUG(qC2dGraphPlugMatrix4, qCMatrix4, 0x0C8ED7B8u)

#undef Q_GRAPH_VALUE_PLUG

#define Q_GRAPH_TEXTURE_PLUG(X, typeId)                                                                          \
    class X : public qI2dGraphPlug                                                                               \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        X() = default;                                                                                           \
        X(const X&) = default;                                                                                   \
        const char* GetTypeName() const override;                                                                \
        void GetDefaultValueCode(qCTString<qChar>& out) const override;                                          \
        qCColor GetColor() const override;                                                                       \
    };

Q_GRAPH_TEXTURE_PLUG(qCShaderGraphPlugTexture, 0x16A2u)
Q_GRAPH_TEXTURE_PLUG(qCShaderGraphPlugShadowTexture, 0x13A797A5u)
Q_GRAPH_TEXTURE_PLUG(qCShaderGraphPlugCubeMapTexture, 0x0CB8FCD3u)

#undef Q_GRAPH_TEXTURE_PLUG
