// Small reflected classes that the object loaders' fuzz targets read into: a root that asks for
// every kind of value the serializer knows, shared objects reached by reference, and a node that
// owns more of itself in place (the file decides how many and how deep).
#pragma once

#include "app/ColorSchemeSettings.h"
#include "kernel/containers/BitVector.h"
#include "kernel/hashing/HashId.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/color/Color.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "meta/Variant.h"

class qCFuzzShared : public qISerializable
{
    Q_META_CLASS(qCFuzzShared, 0x7E5C0001u)

public:
    i32 m_iValue = 0;
    qISerializable* m_pBack = nullptr; // not owned
    bool Serialize(qISerializer& s) override;
};

// A node holds no pointer into itself: its vector of children moves as bytes.
class qCFuzzNode;
template <>
struct qSIsRelocatable<qCFuzzNode> : std::true_type
{
};

class qCFuzzNode : public qISerializable
{
    Q_META_CLASS(qCFuzzNode, 0x7E5C0002u)

public:
    u32 m_uValue = 0;
    qCTVector<qCFuzzNode> m_vChildren;
    bool Serialize(qISerializer& s) override;
};

class qCFuzzRoot : public qISerializable
{
    Q_META_CLASS(qCFuzzRoot, 0x7E5C0003u)

public:
    i32 m_iInt = 0;
    u32 m_uUInt = 0;
    u8 m_uByte = 0;
    bool m_bFlag = false;
    float m_fFloat = 0;
    i64 m_iBig = 0;
    u64 m_uBig = 0;
    u16 m_uShort = 0;
    i16 m_iShort = 0;
    i32 m_iIndex = 0;
    qCTString<qChar> m_sText;
    qCTString<qCharW> m_sWide;
    u8 m_aData[16] = {};
    char m_aChars[8] = {};
    qCharW m_aWideChars[8] = {};
    qCHashId m_oHash;
    qCUniqueId m_oUnique;
    qCBitVector m_oBits;
    qCTVector<float> m_vFloats;
    qCTVector<i32> m_vInts;
    qCTVector<u32> m_vUInts;
    qCTVector<qCTString<qChar>> m_vTexts;
    qCFuzzNode m_oNode;
    qCColorSchemeSettings m_oColors;
    qISerializable* m_pFirst = nullptr;  // not owned
    qISerializable* m_pSecond = nullptr; // not owned
    qCTVector<qISerializable*> m_vRefs;  // not owned
    qCTVector<qCFuzzShared*> m_vShared;  // not owned

    bool Serialize(qISerializer& s) override;
};

// A value stored field by field (field ids and type keys): the fields a file names are found by id,
// the others skipped. Its text access is attached at start-up.
class qCFuzzFields : public qISerializable
{
    Q_META_CLASS(qCFuzzFields, 0x7E5C0005u)

public:
    float m_fA = 0;
    i32 m_aArray[2] = {};
    qCTString<qChar> m_sName;
    u32 m_uCount = 0;
    bool m_bOn = false;
};

enum class EFuzzShade : u32
{
    Light,
    Dark,
    Count
};

// Reached by reference from the root: variants (any class with a text access can come from the
// file), a field list, vectors of the element kinds the root lacks, a fixed array, an enumeration
// and references of its own.
class qCFuzzValues : public qISerializable
{
    Q_META_CLASS(qCFuzzValues, 0x7E5C0004u)

public:
    qCVariant m_oValue;
    qCVariant m_oOther;
    qCFuzzFields m_oFields;
    qCTVector<bool> m_vFlags;
    qCTVector<qCVec3> m_vPoints;
    qCTVector<qCColor> m_vColors;
    qCTVector<qCMatrix4> m_vMatrices;
    float m_aArray[3] = {};
    EFuzzShade m_eShade = EFuzzShade::Light;
    qISerializable* m_pOther = nullptr;   // not owned
    qCTVector<qCFuzzValues*> m_vValues;   // not owned

    bool Serialize(qISerializer& s) override;
};

// A node of a stored node list, and the holder of such a list. Both are reached by reference; the
// holder does not own its nodes (DeleteReferencedObjects frees them).
class qCFuzzListNode : public qISerializable, public qCTNodeListNode<qCFuzzListNode>
{
    Q_META_CLASS(qCFuzzListNode, 0x7E5C0006u)

public:
    i32 m_iValue = 0;
    bool Serialize(qISerializer& s) override;
};

class qCFuzzListHolder : public qISerializable
{
    Q_META_CLASS(qCFuzzListHolder, 0x7E5C0007u)

public:
    qCTNodeList<qCFuzzListNode> m_oList;
    i32 m_iAfter = 0;
    bool Serialize(qISerializer& s) override;
};

// A graph a loader accepted is stable from its first save on: loading that save (text or binary)
// and saving again gives the same bytes. Graphs the savers refuse (values they cannot store) are
// not checked.
void CheckSavedGraphIsStable(qCFuzzRoot& root);

// Deletes every object that the graph under root reaches by reference (root excluded), each once:
// the objects a load handed to the graph's pointers.
void DeleteReferencedObjects(qISerializable& root);

// The maths values that files store: curves, splines, ramps and any reflected maths value held
// by a variant. Reached by reference from the root (files name its class).
#include "maths/ControlPoint.h"
#include "maths/Ramp.h"
#include "maths/Spline.h"
#include "meta/Variant.h"

class qCFuzzMaths : public qISerializable
{
    Q_META_CLASS(qCFuzzMaths, 0x7E5C0010u)

public:
    qCControlPoint m_oPoint;
    qCControlPointCurve m_oCurve;
    qCBezierSpline m_oSpline;
    qCFloatRamp m_oFloatRamp;
    qCVec2Ramp m_oVec2Ramp;
    qCColorRamp m_oColorRamp;
    qCVariant m_oValue;

    bool Serialize(qISerializer& s) override;
};
