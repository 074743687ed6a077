// The ready-made shader graph nodes: value builders and splitters, arithmetic on floats, float2
// pairs and colours, a sine wave, a comparison, a clamp, two transforms of 2D coordinates,
// sphere-map coordinates, two texture reads, a depth linearisation, a colour-product macro and the
// "inverse" node read from its node file. Each constructor makes the node's plugs; each body names
// its plugs by position, so a loaded node short of its class's plugs fails its load.
#pragma once

#include "render/shadergraph/FileGraphNode.h"

// The six group bases: plug sets only.
#define Q_SHADER_NODE_GROUP(X, typeId)                                                                           \
    class X : public qI2dShaderGraphNode                                                                         \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        X();                                                                                                     \
        X(const X&) = default;                                                                                   \
    };

Q_SHADER_NODE_GROUP(qCShaderGraphNodeFloatOp, 0x179Fu)
Q_SHADER_NODE_GROUP(qCShaderGraphNodeFloatOp2, 0x17A1u)
Q_SHADER_NODE_GROUP(qCShaderGraphNodeFloat2Op, 0x17A2u)
Q_SHADER_NODE_GROUP(qCShaderGraphNodeFloat2Op2, 0x17A3u)
Q_SHADER_NODE_GROUP(qCShaderGraphNodeColorOp, 0x17A4u)
Q_SHADER_NODE_GROUP(qCShaderGraphNodeColorOp2, 0x17A5u)

#undef Q_SHADER_NODE_GROUP

#define Q_SHADER_NODE(X, Base, typeId)                                                                           \
    class X : public Base                                                                                        \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        X();                                                                                                     \
        X(const X&) = default;                                                                                   \
        /* The base node's form; a read node must hold its class's plugs. */                                   \
        bool Serialize(qISerializer& s) override;                                                                \
        void EmitBody(qSGraphEmitContext* context) override;                                                     \
    };

Q_SHADER_NODE(qCShaderGraphNodeFloatConstant, qCShaderGraphNodeFloatOp, 0x16C6u)
Q_SHADER_NODE(qCShaderGraphNodeFloatClamp, qCShaderGraphNodeFloatOp, 0x16C8u)
Q_SHADER_NODE(qCShaderGraphNodeFloatZBuff, qCShaderGraphNodeFloatOp, 0x16C9u)
Q_SHADER_NODE(qCShaderGraphNodeSinFloat, qCShaderGraphNodeFloatOp, 0x16E7u)
Q_SHADER_NODE(qCShaderGraphNodeIfFloatLower, qCShaderGraphNodeFloatOp, 0x5137C82u)
Q_SHADER_NODE(qCShaderGraphNodeAddFloat, qCShaderGraphNodeFloatOp2, 0x16EEu)
Q_SHADER_NODE(qCShaderGraphNodeSubFloat, qCShaderGraphNodeFloatOp2, 0x16F0u)
Q_SHADER_NODE(qCShaderGraphNodeMultiplyFloat, qCShaderGraphNodeFloatOp2, 0x16E8u)
Q_SHADER_NODE(qCShaderGraphNodeZoomFloat2, qCShaderGraphNodeFloat2Op, 0x16ECu)
Q_SHADER_NODE(qCShaderGraphNodeRotateFloat2, qCShaderGraphNodeFloat2Op, 0x16EAu)
Q_SHADER_NODE(qCShaderGraphNodeAddFloat2, qCShaderGraphNodeFloat2Op2, 0x16EDu)
Q_SHADER_NODE(qCShaderGraphNodeMultiplyFloat2, qCShaderGraphNodeFloat2Op2, 0x16E9u)
Q_SHADER_NODE(qCShaderGraphNodeContrast, qCShaderGraphNodeColorOp, 0x16CBu)
Q_SHADER_NODE(qCShaderGraphNodeBlackWhite, qCShaderGraphNodeColorOp, 0x16CDu)
Q_SHADER_NODE(qCShaderGraphNodeMixColor, qCShaderGraphNodeColorOp2, 0x16F2u)
Q_SHADER_NODE(qCShaderGraphNodeAddColor, qCShaderGraphNodeColorOp2, 0x16F4u)
Q_SHADER_NODE(qCShaderGraphNodeXY_Float2, qI2dShaderGraphNode, 0x16E5u)
Q_SHADER_NODE(qCShaderGraphNodeFloat2_XY, qI2dShaderGraphNode, 0x16E0u)
Q_SHADER_NODE(qCShaderGraphNodeXYZ_Float3, qI2dShaderGraphNode, 0x16E4u)
Q_SHADER_NODE(qCShaderGraphNodeFloat3_XYZ, qI2dShaderGraphNode, 0x16DFu)
Q_SHADER_NODE(qCShaderGraphNodeRGBA_Color, qI2dShaderGraphNode, 0x16E3u)
Q_SHADER_NODE(qCShaderGraphNodeColor_RGBA, qI2dShaderGraphNode, 0x16E2u)
Q_SHADER_NODE(qCShaderGraphNodeSphericalUv, qI2dShaderGraphNode, 0x51D1571u)
Q_SHADER_NODE(qCShaderGraphNodeTexPixel, qI2dShaderGraphNode, 0x16D2u)
Q_SHADER_NODE(qCShaderGraphNodeZTexPixel, qI2dShaderGraphNode, 0x16D3u)

#undef Q_SHADER_NODE

// A colour product written as a macro "#define <name>(c1, c2, r) r = c1 * c2;" instead of a function.
class qCShaderGraphNodeMultiplyColor : public qCShaderGraphNodeColorOp2
{
    Q_META_CLASS(qCShaderGraphNodeMultiplyColor, 0x16F1u)

public:
    qCShaderGraphNodeMultiplyColor() = default;
    qCShaderGraphNodeMultiplyColor(const qCShaderGraphNodeMultiplyColor&) = default;
    bool Serialize(qISerializer& s) override;
    void EmitFunction(qSGraphEmitContext* context) override;
};

// The node of the node file "inverse".
class qCShaderGraphNodeInverse : public qIFile2dGraphNode
{
    Q_META_CLASS(qCShaderGraphNodeInverse, 0x16CAu)

public:
    qCShaderGraphNodeInverse() : qIFile2dGraphNode("inverse"_qs) {}
    qCShaderGraphNodeInverse(const qCShaderGraphNodeInverse&) = default;
};
