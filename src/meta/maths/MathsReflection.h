// The meta classes of the maths value types: one per type, registered under the type's constant
// id with its label, version, flags and reflected members, found by name, id and type key.
//
// The maths headers cannot name the reflection (it is the layer above), so each type's meta class
// is kept here: qSTMathsMetaClass<T>::Get() gives it (created when its creation is still
// pending), and qSTMetaTypeOf / qSTMetaTypeKeyOf know every type, so reflected members, arguments,
// variants and collections of maths values resolve like those of any reflected class.
//
// Of the maths types only qCVec3 carries a text serialisation access (its three components), so
// it is the one maths value that variants and field lists can store; the others are stored by
// their owners' own Serialize.
#pragma once

#include "meta/ClassRegistration.h"
#include "meta/MetaTypeKeyOf.h"

class qCVec2;
class qCVec3;
class qCVec3f;
class qCVec4;
class qCInt2;
class qCInt3;
class qCUInt2;
class qCIntRect;
class qCUIntRect;
class qCFloatRect;
class qCBox2;
class qCQuaternion;
class qCMatrix4;
class qCTriBool;
class qCExtentUnion;
class qCOExtentUnion;
struct qSTriangle;
struct qSVertex;
class qCBox3;
class qCOBox3;
class qCCone;
class qCTruncatedCone;
class qCCylinder;
class qCSphere;
class qCSpherical;
class qCCylindrical;
class qCLine3d;
class qCThickLine3d;
class qCBezierSpline;
class qCControlPoint;
class qCControlPointCurve;
class qCFloatRamp;
class qCVec2Ramp;
class qCColorRamp;
class qCFloatInterval;
class qCIntInterval;
class qCUIntInterval;
class qCColorInterval;
class qCVec3Interval;
class qCFloatEaseCurve;
class qCVec2EaseCurve;
class qIAxisValueCompute;
class qCVec3ValueCompute;
class qIValueCompute;
class qCColorValueCompute;

template <class T>
struct qSTMathsMetaClass;

// Declares the meta class of a maths type and teaches the reflection its type and key.
#define Q_MATHS_META_DECLARE(T, typeId)                                                                          \
    template <>                                                                                                  \
    struct qSTMathsMetaClass<T>                                                                                  \
    {                                                                                                            \
        static constexpr u32 kTypeId = (typeId);                                                                 \
        static qIMetaClass* s_pMetaClass;                                                                        \
        /* The class (created when still pending); null before the registry exists. */                          \
        static qIMetaClass* Get();                                                                               \
        static void _CreateMetaClass();                                                                          \
    };                                                                                                           \
    template <>                                                                                                  \
    struct qSTMetaTypeOf<T>                                                                                      \
    {                                                                                                            \
        static qIMetaType* Get() { return qSTMathsMetaClass<T>::Get(); }                                         \
    };                                                                                                           \
    template <>                                                                                                  \
    struct qSTMetaTypeKeyOf<T>                                                                                   \
    {                                                                                                            \
        static void Append(qSMetaTypeKey& key) { key.Append(typeId); }                                           \
    };

Q_MATHS_META_DECLARE(qCVec2, 0x001CBAD2u)
Q_MATHS_META_DECLARE(qCVec3, 0x001CBAD1u)
Q_MATHS_META_DECLARE(qCVec3f, 0x001CBADBu)
Q_MATHS_META_DECLARE(qCVec4, 0x027EFC2Au)
Q_MATHS_META_DECLARE(qCInt2, 0x001CBAD4u)
Q_MATHS_META_DECLARE(qCInt3, 0x159A5386u)
Q_MATHS_META_DECLARE(qCUInt2, 0x001CBAEAu)
Q_MATHS_META_DECLARE(qCIntRect, 0x001CBAD5u)
Q_MATHS_META_DECLARE(qCUIntRect, 0x0002E1AEu)
Q_MATHS_META_DECLARE(qCFloatRect, 0x0CB975C5u)
Q_MATHS_META_DECLARE(qCBox2, 0x10877B89u)
Q_MATHS_META_DECLARE(qCQuaternion, 0x0150FB20u)
Q_MATHS_META_DECLARE(qCMatrix4, 0x0066E2BAu)
Q_MATHS_META_DECLARE(qCTriBool, 0x05B17385u)
Q_MATHS_META_DECLARE(qCExtentUnion, 0x0000208Au)
Q_MATHS_META_DECLARE(qCOExtentUnion, 0x000020EEu)
Q_MATHS_META_DECLARE(qSTriangle, 0x0066E2EDu)
Q_MATHS_META_DECLARE(qSVertex, 0x0066E2CAu)
Q_MATHS_META_DECLARE(qCBox3, 0x028498F2u)
Q_MATHS_META_DECLARE(qCOBox3, 0x0820AE2Fu)
Q_MATHS_META_DECLARE(qCCone, 0x000003A3u)
Q_MATHS_META_DECLARE(qCTruncatedCone, 0x10DFBB1Du)
Q_MATHS_META_DECLARE(qCCylinder, 0x00000377u)
Q_MATHS_META_DECLARE(qCSphere, 0x001CBACEu)
Q_MATHS_META_DECLARE(qCSpherical, 0x001CBADDu)
Q_MATHS_META_DECLARE(qCCylindrical, 0x001CBAE3u)
Q_MATHS_META_DECLARE(qCLine3d, 0x002442C7u)
Q_MATHS_META_DECLARE(qCThickLine3d, 0x01CCE393u)
Q_MATHS_META_DECLARE(qCBezierSpline, 0x0FA8805Bu)
Q_MATHS_META_DECLARE(qCControlPoint, 0x1108B253u)
Q_MATHS_META_DECLARE(qCControlPointCurve, 0x1104589Au)
Q_MATHS_META_DECLARE(qCFloatRamp, 0x022BBFBEu)
Q_MATHS_META_DECLARE(qCVec2Ramp, 0x0FBAEC6Du)
Q_MATHS_META_DECLARE(qCColorRamp, 0x020D83B2u)
Q_MATHS_META_DECLARE(qCFloatInterval, 0x04DE8660u)
Q_MATHS_META_DECLARE(qCIntInterval, 0x11355E9Du)
Q_MATHS_META_DECLARE(qCUIntInterval, 0x114F80B2u)
Q_MATHS_META_DECLARE(qCColorInterval, 0x10DE29FFu)
Q_MATHS_META_DECLARE(qCVec3Interval, 0x10E76116u)
Q_MATHS_META_DECLARE(qCFloatEaseCurve, 0x138C402Eu)
Q_MATHS_META_DECLARE(qCVec2EaseCurve, 0x138C402Fu)
Q_MATHS_META_DECLARE(qIAxisValueCompute, 0x10E78DB2u)
Q_MATHS_META_DECLARE(qCVec3ValueCompute, 0x10E8F002u)
Q_MATHS_META_DECLARE(qIValueCompute, 0x10E0D294u)
Q_MATHS_META_DECLARE(qCColorValueCompute, 0x10E0B234u)

// Member ids the maths registrations use where callers look members up.
enum EMathsMemberId : u32
{
    MathsMemberId_Vec3X = 0x0164F597u, // GetX and SetX
    MathsMemberId_Vec3Y = 0x0164F5AAu,
    MathsMemberId_Vec3Z = 0x0164F5ACu,
    MathsMemberId_Vec3Norm = 0x0164F5ADu,
    MathsMemberId_ConeHeight = 0x000003A6u,
    MathsMemberId_ConeHalfAngle = 0x000003A7u,
};

// The control-type enumeration of control points ("Control point type"; value ids 0x1280304D + value).
inline constexpr u32 kControlPointControlTypeId = 0x1280304Cu;
qIMetaClass* GetControlPointControlMetaClass();

// How a UI element grows with its content ("EGfxExpand"; value ids 0x130A81D7 + value).
inline constexpr u32 kGfxExpandTypeId = 0x130A81D6u;
qIMetaClass* GetGfxExpandMetaClass();

// The input-method enumeration of the axis value computes ("Axis value compute enum"; value ids
// 0x10E78DB4 + value).
inline constexpr u32 kAxisInputMethodTypeId = 0x10E78DB3u;
qIMetaClass* GetAxisInputMethodMetaClass();

// The input-method enumeration of the colour value computes ("Value compute enum"), numbered after
// its class like the axis one.
inline constexpr u32 kColorInputMethodTypeId = 0x10E0D295u;
qIMetaClass* GetColorInputMethodMetaClass();
