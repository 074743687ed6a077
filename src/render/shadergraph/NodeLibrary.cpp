/*
 * Builds the library's shader nodes and writes the text for their bodies. A constructor adds plugs
 * in a fixed order, and that order is the contract: a format string with "%s" gaps is paired with
 * a fill list naming plugs by index, and EmitFormatted joins the two when the graph is emitted.
 * After a load, Serialize checks that those indices exist. Reordering the plugs of a class
 * therefore changes its shader text, and its fill list must change with it.
 */
#include "render/shadergraph/NodeLibrary.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/ShaderEmit.h"

#include <string>

namespace
{
// Registration callback shared by the classes registered here, so a change of version applies to
// the whole library at once.
void FillLibraryNode(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}

// The order of the calls sets the index that "i<n>" refers to; the name only becomes the text put
// into the shader.
template <class T>
void In(qI2dGraphNode* node, const char* name)
{
    node->AddInputPlug<T>(qCTStringRef<qChar>(name));
}

// The same for outputs, counted separately from the inputs: the first call makes "o0".
template <class T>
void Out(qI2dGraphNode* node, const char* name)
{
    node->AddOutputPlug<T>(qCTStringRef<qChar>(name));
}

// Fills every "%s" of format with the next plug named by fill: "i<n>" the n-th input, "o<n>" the
// n-th output. Plug names go in as text, never as formats.
void EmitFormatted(qI2dGraphNode& node, qSGraphEmitContext* context, const char* format, const char* fill)
{
    // With the plugs R, A and B, the format "%s = %s + %s;\n" and the fill "o0 i0 i1" give "R = A
    // + B;\n".
    std::string text;
    for (const char* f = format; *f; ++f)
    {
        // A "%" without an "s" after it is copied as it stands. Looking at f[1] stays in bounds
        // even on the last character, where it is the terminator.
        if (f[0] != '%' || f[1] != 's')
        {
            text += *f;
            continue;
        }
        // Steps onto the "s"; the loop's own increment then passes it.
        ++f;
        while (*fill == ' ')
            ++fill;
        // A letter other than "i" selects the outputs. The index is a single digit, so a fill can
        // reach plugs 0 to 9, and the list must hold one entry for each "%s" because its end is
        // not tested.
        const bool input = *fill++ == 'i';
        const u32 index = u32(*fill++ - '0');
        const qI2dGraphNode::Plugs& plugs = input ? node.GetInputs() : node.GetOutputs();
        // A missing or null plug leaves its gap empty and the rest of the text is still written.
        if (index < plugs.GetCount() && plugs[index])
            text.append(plugs[index]->m_sName.CStr(), plugs[index]->m_sName.GetLength());
    }
    context->Append(text);
}

// After a read: the node holds at least its class's plugs (the bodies take them by position).
bool CheckPlugCounts(qISerializer& s, const qI2dGraphNode& node, u32 inputs, u32 outputs)
{
    // Only a read can change the plug lists, so the other passes succeed without a count.
    if (s.IsSaving() || s.IsReleasing())
        return true;
    // Extra plugs are accepted, since the bodies need only the leading positions.
    bool whole = node.GetInputs().GetCount() >= inputs && node.GetOutputs().GetCount() >= outputs;
    // Testing whole first keeps the index inside a list already found too short. A null entry
    // among the leading plugs counts as missing.
    for (u32 i = 0; whole && i < inputs; ++i)
        whole = node.GetInputs()[i] != nullptr;
    for (u32 i = 0; whole && i < outputs; ++i)
        whole = node.GetOutputs()[i] != nullptr;
    if (!whole)
    {
        std::string message = std::string("the shader graph node ") + node.GetMetaClass()->GetName().CStr() + " \"" +
                              node.GetName().CStr() + "\" holds fewer plugs than its class makes";
        // The message goes in as an argument, so a "%" in a node's name is not taken as a format.
        s.ReportError("%s", message.c_str());
    }
    return whole;
}
} // namespace

// The group classes are abstract because they supply plugs but no body; the concrete nodes derive
// from them.
#define Q_GROUP_BODY(X)                                                                                          \
    Q_META_CLASS_REGISTER(X, qI2dShaderGraphNode, MetaClassOption_Abstract, &FillLibraryNode)

Q_GROUP_BODY(qCShaderGraphNodeFloatOp)
Q_GROUP_BODY(qCShaderGraphNodeFloatOp2)
Q_GROUP_BODY(qCShaderGraphNodeFloat2Op)
Q_GROUP_BODY(qCShaderGraphNodeFloat2Op2)
Q_GROUP_BODY(qCShaderGraphNodeColorOp)
Q_GROUP_BODY(qCShaderGraphNodeColorOp2)

#undef Q_GROUP_BODY

qCShaderGraphNodeFloatOp::qCShaderGraphNodeFloatOp()
{
    // Base constructors run first, so in nodes derived from this one A is i0, R is o0 and added
    // inputs start at i1.
    In<qC2dGraphPlugFloat>(this, "A");
    Out<qC2dGraphPlugFloat>(this, "R");
}
qCShaderGraphNodeFloatOp2::qCShaderGraphNodeFloatOp2()
{
    // With two operands here, an input added by a derived node is i2.
    In<qC2dGraphPlugFloat>(this, "A");
    In<qC2dGraphPlugFloat>(this, "B");
    Out<qC2dGraphPlugFloat>(this, "R");
}
qCShaderGraphNodeFloat2Op::qCShaderGraphNodeFloat2Op()
{
    In<qC2dGraphPlugFloat2>(this, "A");
    Out<qC2dGraphPlugFloat2>(this, "R");
}
qCShaderGraphNodeFloat2Op2::qCShaderGraphNodeFloat2Op2()
{
    In<qC2dGraphPlugFloat2>(this, "A");
    In<qC2dGraphPlugFloat2>(this, "B");
    Out<qC2dGraphPlugFloat2>(this, "R");
}
qCShaderGraphNodeColorOp::qCShaderGraphNodeColorOp()
{
    In<qC2dGraphPlugColor>(this, "A");
    Out<qC2dGraphPlugColor>(this, "R");
}
qCShaderGraphNodeColorOp2::qCShaderGraphNodeColorOp2()
{
    In<qC2dGraphPlugColor>(this, "A");
    In<qC2dGraphPlugColor>(this, "B");
    Out<qC2dGraphPlugColor>(this, "R");
}

// Class, base, plug counts, format, fill.
#define Q_NODE_BODY(X, Base, inputs, outputs, format, fill)                                                      \
    bool X::Serialize(qISerializer& s) { return Base::Serialize(s) && CheckPlugCounts(s, *this, inputs, outputs); } \
    void X::EmitBody(qSGraphEmitContext* context) { EmitFormatted(*this, context, format, fill); }                \
    Q_META_CLASS_REGISTER(X, Base, MetaClassOption_None, &FillLibraryNode)

// The counts include the plugs of the base: the clamp has 3 inputs, A from its group and two of
// its own. The fill follows the order of the text, not of the plugs, and may repeat a plug: the
// sine row's "o0 i2 i3 i2 i0 i1" gives "R = inMin + (inMax-inMin) * sin(A * inFreq);".
Q_NODE_BODY(qCShaderGraphNodeFloatConstant, qCShaderGraphNodeFloatOp, 1, 1, "%s = %s;", "o0 i0")
Q_NODE_BODY(qCShaderGraphNodeFloatClamp, qCShaderGraphNodeFloatOp, 3, 1, "%s = clamp(%s, %s, %s);\n", "o0 i0 i1 i2")
Q_NODE_BODY(qCShaderGraphNodeFloatZBuff, qCShaderGraphNodeFloatOp, 1, 1,
            "%s = (-2*5000*0.1 / (%s * (5000-0.1) - (5000+0.1)));\n", "o0 i0")
Q_NODE_BODY(qCShaderGraphNodeSinFloat, qCShaderGraphNodeFloatOp, 4, 1, "%s = %s + (%s-%s) * sin(%s * %s);\n",
            "o0 i2 i3 i2 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeIfFloatLower, qCShaderGraphNodeFloatOp, 4, 1, "%s = (%s < %s) ? %s : %s;\n",
            "o0 i0 i1 i2 i3")
Q_NODE_BODY(qCShaderGraphNodeAddFloat, qCShaderGraphNodeFloatOp2, 2, 1, "%s = %s + %s;\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeSubFloat, qCShaderGraphNodeFloatOp2, 2, 1, "%s = %s - %s;\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeMultiplyFloat, qCShaderGraphNodeFloatOp2, 2, 1, "%s = %s * %s;\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeZoomFloat2, qCShaderGraphNodeFloat2Op, 3, 1,
            "%s = float2(%s.x + (%s.x-%s.x) * %s, %s.y + (%s.y-%s.y) * %s);\n", "o0 i2 i0 i2 i1 i2 i0 i2 i1")
Q_NODE_BODY(qCShaderGraphNodeRotateFloat2, qCShaderGraphNodeFloat2Op, 3, 1,
            "%s = float2(%s.x + cos(%s) * (%s.x-%s.x) - sin(%s) * (%s.y-%s.y) , %s.y + sin(%s) * (%s.x-%s.x) + "
            "cos(%s) * (%s.y-%s.y));\n",
            "o0 i2 i1 i0 i2 i1 i0 i2 i2 i1 i0 i2 i1 i0 i2")
Q_NODE_BODY(qCShaderGraphNodeAddFloat2, qCShaderGraphNodeFloat2Op2, 2, 1, "%s = %s + %s;\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeMultiplyFloat2, qCShaderGraphNodeFloat2Op2, 2, 1, "%s = %s * %s;\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeContrast, qCShaderGraphNodeColorOp, 2, 1, "%s = pow(%s, %s);\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeBlackWhite, qCShaderGraphNodeColorOp, 2, 1,
            "%s = length(%s.xyz)>(%s) ? float4(1,1,1,1) : float4(0,0,0,1);\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeMixColor, qCShaderGraphNodeColorOp2, 3, 1, "%s = lerp(%s, %s, %s);\n", "o0 i0 i1 i2")
Q_NODE_BODY(qCShaderGraphNodeAddColor, qCShaderGraphNodeColorOp2, 3, 1, "%s = %s + %s * %s;\n", "o0 i0 i1 i2")
Q_NODE_BODY(qCShaderGraphNodeXY_Float2, qI2dShaderGraphNode, 2, 1, "%s = float2(%s, %s);\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeFloat2_XY, qI2dShaderGraphNode, 1, 2, "%s = %s.x;\n%s = %s.y;\n", "o0 i0 o1 i0")
Q_NODE_BODY(qCShaderGraphNodeXYZ_Float3, qI2dShaderGraphNode, 3, 1, "%s = float3(%s, %s, %s);\n", "o0 i0 i1 i2")
Q_NODE_BODY(qCShaderGraphNodeFloat3_XYZ, qI2dShaderGraphNode, 1, 3, "%s = %s.x;\n%s = %s.y;\n%s = %s.z;\n",
            "o0 i0 o1 i0 o2 i0")
Q_NODE_BODY(qCShaderGraphNodeRGBA_Color, qI2dShaderGraphNode, 4, 1, "%s = float4(%s, %s, %s, %s);\n",
            "o0 i0 i1 i2 i3")
Q_NODE_BODY(qCShaderGraphNodeColor_RGBA, qI2dShaderGraphNode, 1, 4,
            "%s = %s.x;\n%s = %s.y;\n%s = %s.z;\n%s = %s.w;\n", "o0 i0 o1 i0 o2 i0 o3 i0")
Q_NODE_BODY(qCShaderGraphNodeSphericalUv, qI2dShaderGraphNode, 2, 1,
            "float3 u = normalize(viewPos - %s.xyz);float3 n = normalize( %s );\nfloat3 r = reflect( u, n );float m "
            "= 2.0 * sqrt( r.x*r.x + r.y*r.y + (r.z+1.0)*(r.z+1.0) );\n%s.x = r.x/m + 0.5;\n%s.y = r.y/m + 0.5;\n",
            "i0 i1 o0 o0")
Q_NODE_BODY(qCShaderGraphNodeTexPixel, qI2dShaderGraphNode, 2, 1, "%s = tex2D(%s, %s);\n", "o0 i0 i1")
Q_NODE_BODY(qCShaderGraphNodeZTexPixel, qI2dShaderGraphNode, 3, 1,
            "%s = (-2*5000*0.1 / (tex2D(%s, %s + %s).x * (5000-0.1) - (5000+0.1)));\n", "o0 i0 i1 i2")

#undef Q_NODE_BODY

qCShaderGraphNodeFloatConstant::qCShaderGraphNodeFloatConstant() = default;
// After the group's A these become i1 and i2, the order in which clamp takes its lower and upper
// bounds.
qCShaderGraphNodeFloatClamp::qCShaderGraphNodeFloatClamp()
{
    In<qC2dGraphPlugFloat>(this, "inMin");
    In<qC2dGraphPlugFloat>(this, "inMax");
}
// The body maps A = 1 to -1000 / (4999.9 - 5000.1) = 5000 and A = -1 to -1000 / -10000 = 0.1.
qCShaderGraphNodeFloatZBuff::qCShaderGraphNodeFloatZBuff() = default;
qCShaderGraphNodeSinFloat::qCShaderGraphNodeSinFloat()
{
    In<qC2dGraphPlugFloat>(this, "inFreq");
    In<qC2dGraphPlugFloat>(this, "inMin");
    In<qC2dGraphPlugFloat>(this, "inMax");
}
// The comparison is strict, so an A equal to inTestVal yields inIfUpper.
qCShaderGraphNodeIfFloatLower::qCShaderGraphNodeIfFloatLower()
{
    In<qC2dGraphPlugFloat>(this, "inTestVal");
    In<qC2dGraphPlugFloat>(this, "inIfLower");
    In<qC2dGraphPlugFloat>(this, "inIfUpper");
}
qCShaderGraphNodeAddFloat::qCShaderGraphNodeAddFloat() = default;
qCShaderGraphNodeSubFloat::qCShaderGraphNodeSubFloat() = default;
qCShaderGraphNodeMultiplyFloat::qCShaderGraphNodeMultiplyFloat() = default;
// Scales the distance from center, which itself stays put: with center 0.5 and factor 2, a
// coordinate of 0.75 becomes 0.5 + 0.25 * 2 = 1.
qCShaderGraphNodeZoomFloat2::qCShaderGraphNodeZoomFloat2()
{
    In<qC2dGraphPlugFloat>(this, "factor");
    In<qC2dGraphPlugFloat2>(this, "center");
}
// Turns the offset from center and adds center back. The angle is in radians, as the shader's sin
// and cos take it: a quarter turn moves the offset (1, 0) to (0, 1).
qCShaderGraphNodeRotateFloat2::qCShaderGraphNodeRotateFloat2()
{
    In<qC2dGraphPlugFloat>(this, "angle");
    In<qC2dGraphPlugFloat2>(this, "center");
}
qCShaderGraphNodeAddFloat2::qCShaderGraphNodeAddFloat2() = default;
qCShaderGraphNodeMultiplyFloat2::qCShaderGraphNodeMultiplyFloat2() = default;
// The power is applied to all four components, alpha included.
qCShaderGraphNodeContrast::qCShaderGraphNodeContrast()
{
    In<qC2dGraphPlugFloat>(this, "inPower");
}
// The bias is compared with the length of the colour vector, not an average, so white measures
// about 1.73. A length equal to the bias gives black; alpha is 1 either way.
qCShaderGraphNodeBlackWhite::qCShaderGraphNodeBlackWhite()
{
    In<qC2dGraphPlugFloat>(this, "inBias");
}
// An amount of 0 gives A and 1 gives B.
qCShaderGraphNodeMixColor::qCShaderGraphNodeMixColor()
{
    In<qC2dGraphPlugFloat>(this, "amount");
}
// The amount scales B alone: A = 0.2, B = 0.5 and amount 0.4 give 0.2 + 0.5 * 0.4 = 0.4.
qCShaderGraphNodeAddColor::qCShaderGraphNodeAddColor()
{
    In<qC2dGraphPlugFloat>(this, "amount");
}
// From here on the nodes have no group base, so their own constructors make every plug the body
// names, starting at i0 and o0.
qCShaderGraphNodeXY_Float2::qCShaderGraphNodeXY_Float2()
{
    In<qC2dGraphPlugFloat>(this, "X");
    In<qC2dGraphPlugFloat>(this, "Y");
    Out<qC2dGraphPlugFloat2>(this, "Out");
}
// One input feeds two statements, so the fill names i0 once for each output.
qCShaderGraphNodeFloat2_XY::qCShaderGraphNodeFloat2_XY()
{
    In<qC2dGraphPlugFloat2>(this, "In");
    Out<qC2dGraphPlugFloat>(this, "X");
    Out<qC2dGraphPlugFloat>(this, "Y");
}
qCShaderGraphNodeXYZ_Float3::qCShaderGraphNodeXYZ_Float3()
{
    In<qC2dGraphPlugFloat>(this, "X");
    In<qC2dGraphPlugFloat>(this, "Y");
    In<qC2dGraphPlugFloat>(this, "Z");
    Out<qC2dGraphPlugFloat3>(this, "Out");
}
qCShaderGraphNodeFloat3_XYZ::qCShaderGraphNodeFloat3_XYZ()
{
    In<qC2dGraphPlugFloat3>(this, "In");
    Out<qC2dGraphPlugFloat>(this, "X");
    Out<qC2dGraphPlugFloat>(this, "Y");
    Out<qC2dGraphPlugFloat>(this, "Z");
}
// The input named A is the alpha at i3 here, unlike the A at i0 of the group classes.
qCShaderGraphNodeRGBA_Color::qCShaderGraphNodeRGBA_Color()
{
    In<qC2dGraphPlugFloat>(this, "R");
    In<qC2dGraphPlugFloat>(this, "G");
    In<qC2dGraphPlugFloat>(this, "B");
    In<qC2dGraphPlugFloat>(this, "A");
    Out<qC2dGraphPlugColor>(this, "Clr");
}
// The outputs follow the component order x, y, z, w; swapping two calls would swap the channels.
qCShaderGraphNodeColor_RGBA::qCShaderGraphNodeColor_RGBA()
{
    In<qC2dGraphPlugColor>(this, "Clr");
    Out<qC2dGraphPlugFloat>(this, "R");
    Out<qC2dGraphPlugFloat>(this, "G");
    Out<qC2dGraphPlugFloat>(this, "B");
    Out<qC2dGraphPlugFloat>(this, "A");
}
// The body also reads viewPos, which is no plug, so the surrounding shader text has to declare it.
// A reflection of (0, 0, 1) gives m = 2 * sqrt(4) = 4 and the centre coordinates (0.5, 0.5).
qCShaderGraphNodeSphericalUv::qCShaderGraphNodeSphericalUv()
{
    In<qC2dGraphPlugFloat3>(this, "WorldPos");
    In<qC2dGraphPlugFloat3>(this, "WorldNormal");
    Out<qC2dGraphPlugFloat2>(this, "R");
}
// The texture must stay at i0 and the coordinates at i1, the argument order of tex2D.
qCShaderGraphNodeTexPixel::qCShaderGraphNodeTexPixel()
{
    In<qCShaderGraphPlugTexture>(this, "inTexture");
    In<qC2dGraphPlugFloat2>(this, "inUVs");
    Out<qC2dGraphPlugColor>(this, "outClr");
}
// The offset is added to the coordinates before the read, and only the x component of the texel is
// used. The depth formula is the one of qCShaderGraphNodeFloatZBuff, so the constants of both
// belong together.
qCShaderGraphNodeZTexPixel::qCShaderGraphNodeZTexPixel()
{
    In<qCShaderGraphPlugTexture>(this, "inZBuff");
    In<qC2dGraphPlugFloat2>(this, "inUVs");
    In<qC2dGraphPlugFloat2>(this, "inUvOffset");
    Out<qC2dGraphPlugFloat>(this, "outClr");
}

// The macro's parameters c1, c2 and r stand for the two inputs and one output required here.
bool qCShaderGraphNodeMultiplyColor::Serialize(qISerializer& s)
{
    return qCShaderGraphNodeColorOp2::Serialize(s) && CheckPlugCounts(s, *this, 2, 1);
}

void qCShaderGraphNodeMultiplyColor::EmitFunction(qSGraphEmitContext* context)
{
    std::string text = "#define ";
    const qCTString<qChar>& name = FunctionName(context, this);
    text.append(name.CStr(), name.GetLength());
    // The newline ends the directive; without it the text appended next would become part of the
    // macro.
    text += "(c1, c2, r) r = c1 * c2;\n";
    context->Append(text);
}

Q_META_CLASS_REGISTER(qCShaderGraphNodeMultiplyColor, qCShaderGraphNodeColorOp2, MetaClassOption_None,
                      &FillLibraryNode)
Q_META_CLASS_REGISTER(qCShaderGraphNodeInverse, qIFile2dGraphNode, MetaClassOption_None, &FillLibraryNode)
