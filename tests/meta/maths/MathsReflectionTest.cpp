/*
 * Compares the reflection data registered for the maths types with tables of expected values, then
 * exercises the same meta classes on live objects. The fixture starts the meta system first, and
 * the tests then reach classes by id, by name or through the static accessors. Later tests
 * construct values in raw storage, set fields through their constraints, and send values through
 * the object text format inside two small serializable holders. SaveText, LoadText and RoundTrip
 * carry those values out to a string and back, while a log capture shows why a save or load was
 * refused.
 */
#include "meta/maths/MathsReflection.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/AxisValueCompute.h"
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/ControlPoint.h"
#include "maths/Coordinates.h"
#include "maths/Ease.h"
#include "maths/Interval.h"
#include "maths/Line.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Ramp.h"
#include "maths/Rect.h"
#include "maths/SmallTypes.h"
#include "maths/Sphere.h"
#include "maths/Spline.h"
#include "maths/Vector3f.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/SerializationAccess.h"
#include "meta/Serializable.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies by explicit length, so the expectations compare and print character content instead of
// pointers.
std::string Str(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}

// One expected registration. The rows of kTypes are filled by position, so a field added or moved
// here shifts the meaning of every row.
struct SExpectedType
{
    // The main lookup key. Several tests also name single types by this number when they make an
    // exception for them.
    u32 id;
    const char* name;
    const char* label; // "" for none
    u16 major, minor;
    // Compared with MetaItem_Trait2.
    bool flag4;      // class flag 0x4
    // Concerns the meta class, not C++: such a row must report CanConstruct as false, and the
    // loops that create values skip it.
    bool abstract;
    // Id of the direct base. qCTruncatedCone gives 0x000003A3, the id in the row of qCCone. The
    // base need not have a row itself: 0x001DA16C, the base of qCHeightMap, has none.
    u32 baseId;      // 0: a root class
};

// The whole table of maths types.
constexpr SExpectedType kTypes[] = {
    {0x001CBAD2u, "qCVec2", "", 1, 0, false, false, 0},
    {0x001CBAD1u, "qCVec3", "3D vector", 1, 0, true, false, 0},
    {0x001CBADBu, "qCVec3f", "", 1, 0, false, false, 0},
    {0x027EFC2Au, "qCVec4", "Vec4", 1, 0, false, false, 0},
    {0x001CBAD4u, "qCInt2", "", 1, 0, false, false, 0},
    {0x159A5386u, "qCInt3", "", 1, 0, false, false, 0},
    {0x001CBAEAu, "qCUInt2", "", 1, 0, false, false, 0},
    {0x001CBAD5u, "qCIntRect", "", 1, 0, false, false, 0},
    {0x0002E1AEu, "qCUIntRect", "", 1, 0, false, false, 0},
    {0x0CB975C5u, "qCFloatRect", "", 1, 0, false, false, 0},
    {0x10877B89u, "qCBox2", "", 1, 0, false, false, 0},
    {0x0150FB20u, "qCQuaternion", "Quaternion", 1, 0, false, false, 0},
    {0x0066E2BAu, "qCMatrix4", "", 1, 0, false, false, 0},
    {0x05B17385u, "qCTriBool", "", 1, 0, false, false, 0},
    {0x0000208Au, "qCExtentUnion", "", 1, 0, false, false, 0},
    {0x000020EEu, "qCOExtentUnion", "", 1, 0, false, false, 0},
    {0x00000011u, "qCTypedPtr", "Typed pointer", 1, 0, true, false, 0},
    {0x0066E2EDu, "qSTriangle", "", 1, 0, false, false, 0},
    {0x0066E2CAu, "qSVertex", "", 1, 0, false, false, 0},
    {0x010CCA26u, "qCColor", "Color", 1, 0, false, false, 0},
    {0x028498F2u, "qCBox3", "", 1, 0, false, false, 0},
    {0x0820AE2Fu, "qCOBox3", "", 1, 0, false, false, 0},
    {0x000003A3u, "qCCone", "Cone", 1, 0, false, false, 0},
    {0x10DFBB1Du, "qCTruncatedCone", "TruncatedCone", 1, 0, false, true, 0x000003A3u},
    {0x00000377u, "qCCylinder", "", 1, 0, false, false, 0},
    {0x001CBACEu, "qCSphere", "Sphere", 1, 0, false, false, 0},
    {0x001CBADDu, "qCSpherical", "Spherical", 1, 0, false, false, 0},
    {0x001CBAE3u, "qCCylindrical", "Cylindrical", 1, 0, false, false, 0},
    {0x002442C7u, "qCLine3d", "Line 3D", 1, 0, false, false, 0},
    {0x01CCE393u, "qCThickLine3d", "Soldiers path", 1, 0, false, false, 0x002442C7u},
    {0x0FA8805Bu, "qCBezierSpline", "Bezier spline", 1, 2, true, false, 0},
    {0x002442C8u, "qCHeightMap", "Heightmap", 1, 1, false, false, 0x001DA16Cu},
    {0x1108B253u, "qCControlPoint", "Control point", 1, 0, false, false, 0},
    {0x1104589Au, "qCControlPointCurve", "Control point curve", 1, 0, false, false, 0},
    {0x022BBFBEu, "qCFloatRamp", "Float ramp", 1, 0, false, false, 0},
    {0x0FBAEC6Du, "qCVec2Ramp", "Float ramp", 1, 0, false, false, 0},
    {0x020D83B2u, "qCColorRamp", "Color ramp", 1, 0, false, false, 0},
    {0x04DE8660u, "qCFloatInterval", "", 1, 0, false, false, 0},
    {0x11355E9Du, "qCIntInterval", "", 1, 0, false, false, 0},
    {0x114F80B2u, "qCUIntInterval", "", 1, 0, false, false, 0},
    {0x10DE29FFu, "qCColorInterval", "", 1, 0, false, false, 0},
    {0x10E76116u, "qCVec3Interval", "", 1, 0, false, false, 0},
    {0x138C402Eu, "qCFloatEaseCurve", "Float ease curve", 1, 0, false, false, 0},
    {0x138C402Fu, "qCVec2EaseCurve", "Vec2 ease curve", 1, 0, false, false, 0},
    {0x10E78DB2u, "qIAxisValueCompute", "", 1, 0, false, true, 0},
    {0x10E8F002u, "qCVec3ValueCompute", "Color input method", 1, 0, false, false, 0x10E78DB2u},
    {0x10E0D294u, "qIValueCompute", "Value compute", 1, 0, false, true, 0},
    {0x10E0B234u, "qCColorValueCompute", "Color input method", 1, 0, false, false, 0x10E0D294u},
};

class MathsReflection : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the lookups by id meet a started registry.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Walks kTypes and checks each row against the registry, then which types have text access, which
// have no fields, and what the static accessors return.
TEST_F(MathsReflection, EveryTypeIsRegisteredUnderItsIdNameLabelVersionAndFlags)
{
    for (const SExpectedType& e : kTypes)
    {
        // Adds the type name to a failure message, since the assertions in the loop are the same
        // for each row.
        SCOPED_TRACE(e.name);
        const qIMetaClass* meta = FindMetaClassById(e.id, false);
        ASSERT_NE(meta, nullptr);
        // Lookup by id, by name and by key must give the same pointer, so two classes sharing an
        // id or a name would show up here.
        EXPECT_EQ(meta, FindMetaClassByName(e.name, false));
        // A key built from one appended id stands for the plain, unparameterised type.
        qSMetaTypeKey key;
        key.Append(e.id);
        EXPECT_EQ(meta, FindMetaClassByKey(key));
        EXPECT_EQ(Str(meta->GetName()), e.name);
        EXPECT_EQ(Str(meta->GetLabel()), e.label);
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, e.major);
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, e.minor);
        EXPECT_EQ(meta->HasFlags(MetaItem_Trait2), e.flag4);
        EXPECT_EQ(meta->IsAbstract(), e.abstract);
        EXPECT_FALSE(meta->HasNoVTable());
        const qIMetaClass* base = meta->GetBaseClass();
        // A class without a base is turned into id 0 to match the root rows of the table.
        EXPECT_EQ(base ? base->GetTypeId() : 0u, e.baseId);
        // Concrete types can be made.
        EXPECT_EQ(static_cast<const qCMetaClass*>(meta)->CanConstruct(), !e.abstract);
    }
    // A text access only on the 3D vector and the colour (and the value computes, which store
    // themselves): no other maths value can be held by a stored variant or field.
    for (const SExpectedType& e : kTypes)
    {
        SCOPED_TRACE(e.name);
        // In order: qCVec3, qCColor, qCVec3ValueCompute and qCColorValueCompute. Comparing for
        // equality catches an access that appears on another type as well as one that goes missing
        // here.
        const bool access = e.id == 0x001CBAD1u || e.id == 0x010CCA26u || e.id == 0x10E8F002u || e.id == 0x10E0B234u;
        EXPECT_EQ(FindTextSerializationAccess(FindMetaClassById(e.id, false)) != nullptr, access);
    }
    // The matrix, the triangle, the vertex, the extent unions and the intervals register no member.
    for (const u32 id : {0x0066E2BAu, 0x0066E2EDu, 0x0066E2CAu, 0x0000208Au, 0x000020EEu, 0x04DE8660u, 0x10E76116u})
        EXPECT_TRUE(FindMetaClassById(id, false)->GetMemberList(EMetaMemberList::Fields).IsEmpty()) << id;
    // The static accessors answer the registered classes.
    EXPECT_EQ(qSTMathsMetaClass<qCVec2>::Get(), FindMetaClassById(0x001CBAD2u, false));
    EXPECT_EQ(GetMetaType<qCBox3>(), FindMetaClassById(0x028498F2u, false));
    // Size and alignment must equal the compiler's own, because values are built in storage that
    // has to fit the real type.
    EXPECT_EQ(qSTMathsMetaClass<qCVec2>::Get()->GetLayout().m_uSize, sizeof(qCVec2));
    EXPECT_EQ(qSTMathsMetaClass<qCMatrix4>::Get()->GetLayout().m_uAlignment, alignof(qCMatrix4));
}

TEST_F(MathsReflection, PolymorphicValuesAnswerTheirOwnMetaClass)
{
    qCLine3d line;
    qCThickLine3d thick;
    // The static type is now qCLine3d, so a correct answer has to come from the object and not
    // from the reference.
    const qCLine3d& asLine = thick;
    EXPECT_EQ(line.GetMetaClass(), FindMetaClassById(0x002442C7u, false));
    EXPECT_EQ(asLine.GetMetaClass(), FindMetaClassById(0x01CCE393u, false));
    EXPECT_EQ(Str(asLine.GetMetaClass()->GetLabel()), "Soldiers path");
    // A truncated cone seen as a cone, directly and through the cone's meta class.
    qCCone cone;
    // Can be declared as a local although its meta class is marked abstract; the mark stops
    // creation through reflection only.
    qCTruncatedCone truncated;
    const qCCone& asCone = truncated;
    EXPECT_EQ(cone.GetMetaClass(), FindMetaClassById(0x000003A3u, false));
    EXPECT_EQ(asCone.GetMetaClass(), FindMetaClassById(0x10DFBB1Du, false));
    EXPECT_EQ(Str(asCone.GetMetaClass()->GetLabel()), "TruncatedCone");
    // Here the question is put to the meta class of the base with a bare address, and it must
    // still find the derived class.
    EXPECT_EQ(FindMetaClassById(0x000003A3u, false)->GetDynamicType(&asCone), FindMetaClassById(0x10DFBB1Du, false));
}

// Repeats the creation of a class that already exists and expects no second registration.
TEST_F(MathsReflection, CreatingATypeAgainFindsTheExistingClass)
{
    // Pointer and count are read before the repeated call. A duplicate would change the stored
    // pointer, raise the count, or both.
    qIMetaClass* before = qSTMathsMetaClass<qCVec2>::s_pMetaClass;
    const u32 count = MetaRegistry().m_vClasses.GetCount();
    qSTMathsMetaClass<qCVec2>::_CreateMetaClass();
    EXPECT_EQ(qSTMathsMetaClass<qCVec2>::s_pMetaClass, before);
    EXPECT_EQ(MetaRegistry().m_vClasses.GetCount(), count);
}

// One expected field, found by the pair of type id and member id.
struct SExpectedMember
{
    u32 typeId;
    u32 memberId;
    // A field reached through accessors is named after both, joined by a slash, as in
    // GetRadius/SetRadius; a directly stored one has the plain member name.
    const char* name;
    const char* label; // null: not checked
    // The inverse of MetaItem_Trait1: a hidden member is one that lacks the flag.
    bool hidden;
};

constexpr SExpectedMember kMembers[] = {
    {0x001CBAD2u, 0x0E41D3F0u, "m_fX", "X", false},
    {0x001CBADBu, 0x0064152Au, "_GetZ/_SetZ", "ZY", false},
    {0x027EFC2Au, 0x027EFC55u, "m_fW", "W", false},
    {0x0002E1AEu, 0x0002E1AFu, "m_u2TopLeft", "Top left", false},
    {0x0CB975C5u, 0x0E41CF5Du, "GetBottomRight/Ui_SetBootomRight", "Right / Bottom", false},
    {0x10877B89u, 0x0284996Cu, "GetExtentY/SetExtentY", "ExtentY", true},
    {0x0150FB20u, 0x0150FC03u, "Ui_ComputeEuler/SetFromEuler", "Angles", false},
    {0x05B17385u, 0x05B175EFu, "UiGetIsFalse/UiSetIsFalse", "False", false},
    {0x028498F2u, 0x0284996Du, "GetExtentZ/SetExtentZ", "ExtentZ", true},
    {0x0820AE2Fu, 0x0820AC05u, "m_m4Transform", "Orientation", false},
    {0x000003A3u, 0x000003A5u, "Ui_GetAt/Ui_SetAt", "At", false},
    {0x001CBACEu, 0x001CBAD0u, "GetRadius/SetRadius", "Radius", false},
    {0x001CBAE3u, 0x001CBAE5u, "m_fHeight", "Height", false},
    {0x002442C8u, 0x002442CDu, "m_vfHeights", nullptr, true},
    {0x002442C8u, 0x002442CFu, "GetTilesCount/_UiSetTilesCount", "Tiles count", false},
    {0x0FA8805Bu, 0x0FB817B2u, "Ui_GetWorldTargetPos0/Ui_SetWorldTargetPos0", "Point 0", true},
    {0x0FA8805Bu, 0x0FB817B5u, "Ui_GetWorldTargetPos3/Ui_SetWorldTargetPos3", "Point 3", true},
};

// Checks sample members from kMembers, then the value-kind flag, the methods of qCVec3 and the
// unit of the quaternion angles.
TEST_F(MathsReflection, MembersCarryTheirIdsNamesLabelsAndVisibility)
{
    for (const SExpectedMember& e : kMembers)
    {
        SCOPED_TRACE(e.name);
        const qIMetaClass* meta = FindMetaClassById(e.typeId, false);
        ASSERT_NE(meta, nullptr);
        // Asked for as the general field type, so rows for stored members and rows for accessor
        // pairs go through the same checks.
        const qIMetaField* field = meta->FindFieldById<qIMetaField>(e.memberId, false);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Str(field->GetName()), e.name);
        if (e.label)
        {
            EXPECT_EQ(Str(field->GetLabel()), e.label);
        }
        // For m_vfHeights the flag is clear, so the left side is true and matches hidden = true in
        // its row.
        EXPECT_EQ(!field->HasFlags(MetaItem_Trait1), e.hidden);
    }
    // The components of the small vectors clear the value-kind flag 0x10; other attributes keep it.
    const struct
    {
        // The same id pair as in kMembers, with just the flag to compare.
        u32 typeId, memberId;
        bool valueKind;
    } kinds[] = {{0x001CBAD2u, 0x0E41D3F1u, false}, {0x001CBAD4u, 0x006414C9u, false},
                 {0x159A5386u, 0x006414D3u, false}, {0x001CBAEAu, 0x001CBAECu, false},
                 {0x027EFC2Au, 0x027EFC55u, true},  {0x10877B89u, 0x02849913u, true}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.memberId);
        const qIMetaField* field = FindMetaClassById(k.typeId, false)->FindFieldById<qIMetaField>(k.memberId, false);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->HasFlags(0x10), k.valueKind);
    }
    // A vector has methods only: each getter and setter pair shares one id.
    const qIMetaClass* vec3 = qSTMathsMetaClass<qCVec3>::Get();
    EXPECT_TRUE(vec3->GetAttributes().IsEmpty());
    EXPECT_TRUE(vec3->GetProperties().IsEmpty());
    // The count is exact, so adding a method to the registration of qCVec3 means changing this
    // number too.
    EXPECT_EQ(vec3->GetMethods().GetCount(), 7u);
    // With one id for both halves of a pair, a getter and its setter can be told apart by name but
    // not by id.
    EXPECT_EQ(vec3->FindMethodByName("SetY"_qs, false)->GetId(), vec3->FindMethodByName("GetY"_qs, false)->GetId());
    // Three different components, so an accessor bound to the wrong one gives a wrong number.
    qCVec3 v(1, 2, 3);
    qCVariant result;
    // The getter takes no arguments and puts its answer in the variant: for (1, 2, 3) GetZ must
    // give 3.
    ASSERT_TRUE(InvokeMetaMethodByName(&v, vec3, "GetZ"_qs, qCVariantVector(), &result));
    EXPECT_EQ(*result.GetValueAs<f32>(), 3.0f);
    // The setter is given one float argument and no place for a result; its effect is read from
    // the object itself.
    ASSERT_TRUE(InvokeMetaMethodByName(&v, vec3, "SetX"_qs, MakeMetaArguments(7.0f)));
    EXPECT_EQ(v.m_fX, 7.0f);
    // Angles are stored in radians; the spherical radius in metres.
    const qIMetaField* angles = qSTMathsMetaClass<qCQuaternion>::Get()->FindFieldById<qIMetaField>(0x0150FC03u, false);
    // Compares addresses, so the field has to refer to the shared Radians unit and not to an equal
    // copy.
    EXPECT_EQ(angles->GetUnitConvert().GetStorageUnit(), &qUnits::Radians);
    // The truncated cone adds no member of its own; the two ramps of floats and pairs share a label.
    EXPECT_TRUE(qSTMathsMetaClass<qCTruncatedCone>::Get()->GetMemberList(EMetaMemberList::Fields).IsEmpty());
}

// Constructs values in place over a known byte pattern, which shows what each callback writes and
// what it leaves alone.
TEST_F(MathsReflection, ConstructCallbacksWriteEachTypesDefault)
{
    // One buffer serves all the types below in turn, so it must be as large and as strictly
    // aligned as the most demanding of them.
    alignas(16) u8 storage[sizeof(qCMatrix4)];
    // A nonzero fill keeps an unwritten member from passing as a zero default.
    std::memset(storage, 0xAB, sizeof(storage));
    ASSERT_TRUE(qSTMathsMetaClass<qCTriBool>::Get()->Construct(storage));
    EXPECT_EQ(reinterpret_cast<qCTriBool*>(storage)->m_uState, 2u);
    ASSERT_TRUE(qSTMathsMetaClass<qCQuaternion>::Get()->Construct(storage));
    const auto* q = reinterpret_cast<qCQuaternion*>(storage);
    // The identity rotation: a zero vector part and a w of 1.
    EXPECT_TRUE(q->m_fX == 0 && q->m_fY == 0 && q->m_fZ == 0 && q->m_fW == 1);
    ASSERT_TRUE(qSTMathsMetaClass<qCMatrix4>::Get()->Construct(storage));
    // A byte comparison, so every element has to match Identity exactly, the sign of a zero
    // included.
    EXPECT_EQ(std::memcmp(storage, &qCMatrix4::Identity, sizeof(qCMatrix4)), 0);
    // The triangle is left as it was.
    std::memset(storage, 0xAB, sizeof(storage));
    ASSERT_TRUE(qSTMathsMetaClass<qSTriangle>::Get()->Construct(storage));
    // Construct reports success but writes nothing: four fill bytes of 0xAB still read back as
    // 0xABABABAB.
    EXPECT_EQ(reinterpret_cast<qSTriangle*>(storage)->m_auIndex[0], 0xABABABABu);
    // The ease curves: ease type 30 (linear) and zeros, on each axis of the pair.
    std::memset(storage, 0xAB, sizeof(storage));
    ASSERT_TRUE(qSTMathsMetaClass<qCFloatEaseCurve>::Get()->Construct(storage));
    const auto* ease = reinterpret_cast<qCFloatEaseCurve*>(storage);
    EXPECT_TRUE(u32(ease->m_eKind) == 30u && ease->m_fStart == 0.0f && ease->m_fEnd == 0.0f);
    std::memset(storage, 0xAB, sizeof(storage));
    ASSERT_TRUE(qSTMathsMetaClass<qCVec2EaseCurve>::Get()->Construct(storage));
    for (const qCFloatEaseCurve* axis : {&reinterpret_cast<qCVec2EaseCurve*>(storage)->m_oX,
                                         &reinterpret_cast<qCVec2EaseCurve*>(storage)->m_oY})
        EXPECT_TRUE(u32(axis->m_eKind) == 30u && axis->m_fStart == 0.0f && axis->m_fEnd == 0.0f);
    // Null storage is ignored by every callback.
    for (const SExpectedType& e : kTypes)
        if (!e.abstract && e.id != 0x002442C8u)
        {
            // Abstract rows and qCHeightMap (0x002442C8) are left out by the condition above.
            auto* meta = static_cast<const qCMetaClass*>(FindMetaClassById(e.id, false));
            // The result is not checked; the loop passes when both calls return for each type.
            meta->Construct(nullptr);
            meta->Destruct(nullptr);
        }
    // The abstract cone makes nothing.
    CMetaMessages messages;
    EXPECT_EQ(qSTMathsMetaClass<qCTruncatedCone>::Get()->CreateInstance(), nullptr);
}

// Writes out-of-range values through SetValueConstrained and reads the members directly to see
// what was stored.
TEST_F(MathsReflection, ConeFieldsApplyTheirConstraints)
{
    qCCone cone;
    const qIMetaClass* meta = qSTMathsMetaClass<qCCone>::Get();
    const qIMetaField* halfAngle = meta->FindFieldById<qIMetaField>(MathsMemberId_ConeHalfAngle, false);
    const qIMetaField* height = meta->FindFieldById<qIMetaField>(MathsMemberId_ConeHeight, false);
    qCVariant v;
    v.Assign(2.0f);
    // An out-of-range value is clamped, not refused: the call succeeds and 2.0 is stored as the
    // upper limit, 1.4707963.
    ASSERT_TRUE(halfAngle->SetValueConstrained(&cone, v));
    EXPECT_EQ(cone.m_fHalfAngle, 1.4707963f);
    v.Assign(-1.0f);
    // The lower end behaves alike: a height of -1 is accepted and stored as 0.
    ASSERT_TRUE(height->SetValueConstrained(&cone, v));
    EXPECT_EQ(cone.m_fHeight, 0.0f);
    // The actual class of a polymorphic value comes from its own type id.
    qCThickLine3d thick;
    EXPECT_EQ(qSTMathsMetaClass<qCLine3d>::Get()->GetDynamicType(&thick), qSTMathsMetaClass<qCThickLine3d>::Get());
}

// ---------------------------------------------------------------------------------------------
// Values through the object text format

class qCMathsValueHolder : public qISerializable
{
    // Holds any value in a variant, so one class can carry each maths type through the text
    // format.
    Q_META_CLASS(qCMathsValueHolder, 0x7E5B0301u)

public:
    qCVariant m_oValue;

    // The base part goes first, and a failure there leaves the variant unprocessed. Saving and
    // loading share this order, so changing it changes the text layout.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeVariant(m_oValue); }
};

// A spline stored by its owner through its own Serialize.
class qCSplineValueHolder : public qISerializable
{
    Q_META_CLASS(qCSplineValueHolder, 0x7E5B03A1u)

public:
    qCBezierSpline m_oSpline;

    // Calls the spline directly because a spline has no text access and so could not be stored
    // through a variant.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && m_oSpline.Serialize(s); }
};
} // namespace

// The unnamed namespace is closed before the registrations and reopened after them, so the macros
// expand at global scope.
Q_META_CLASS_REGISTER(qCMathsValueHolder, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCSplineValueHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
// Success is reported through ok, and the text is returned either way so that a failing test can
// print it.
std::string SaveText(qISerializable& root, bool* ok)
{
    qCTString<qChar> text;
    *ok = SaveObjectToTextString(&root, text);
    return std::string(text.CStr(), text.GetLength());
}

bool LoadText(const std::string& text, qISerializable& root)
{
    // The length is passed along with the pointer, so the text is not cut at an embedded zero.
    return LoadObjectFromTextString(&root, qCTString<qChar>(qCTStringRef<qChar>(text.c_str(), u32(text.size()))));
}

// Saves a variant holding value, loads it into a fresh holder and returns the loaded copy.
template <class T>
const T* RoundTrip(const T& value, qCMathsValueHolder& back, std::string* text = nullptr)
{
    // The source holder is local; the caller supplies the one that is loaded, because the result
    // points into it.
    qCMathsValueHolder holder;
    EXPECT_TRUE(holder.m_oValue.Assign(value));
    bool ok = false;
    const std::string saved = SaveText(holder, &ok);
    // Non-fatal on purpose: the fatal ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(ok) << saved;
    EXPECT_TRUE(LoadText(saved, back)) << saved;
    if (text)
        *text = saved;
    // The pointer refers to the value inside back, so it must not be used once back is destroyed
    // or given another value.
    return back.m_oValue.GetValueAs<T>();
}

// Round-trips a vector and a value compute, then checks that saving the types without text access
// fails.
TEST_F(MathsReflection, OnlyTheVectorOfTheMathsValuesIsStoredInAVariant)
{
    {
        qCMathsValueHolder back;
        std::string text;
        const qCVec3* v = RoundTrip(qCVec3(1.5f, -2.0f, 3.25f), back, &text);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->m_fX == 1.5f && v->m_fY == -2.0f && v->m_fZ == 3.25f);
        bool again = false;
        // Saving the loaded copy must give the same text again, so a value changed by the load
        // would show even if the checks above missed it.
        EXPECT_EQ(SaveText(back, &again), text);
    }
    {
        qCVec3ValueCompute compute;
        compute.m_uInputMethod = qEInputMethod_Separate;
        compute.m_oInterval = qCVec3Interval{qCVec3(1, 2, 3), qCVec3(4, 5, 6)};
        qCMathsValueHolder back;
        const qCVec3ValueCompute* c = RoundTrip(compute, back);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_uInputMethod, u32(qEInputMethod_Separate));
        EXPECT_EQ(c->m_oInterval.m_v3Max.m_fZ, 6.0f);
        // The single limits were not set above, yet come back as the X components of the interval:
        // 1 from (1, 2, 3) and 4 from (4, 5, 6).
        EXPECT_TRUE(c->m_fSingleMin == 1.0f && c->m_fSingleMax == 4.0f);
    }
    // Every other concrete maths value has no text access: saving it fails and says so.
    for (const SExpectedType& e : kTypes)
    {
        // Leaves out the four types that do have text access, and also qCHeightMap (0x002442C8)
        // and qCTypedPtr (0x00000011).
        if (e.abstract || e.id == 0x001CBAD1u || e.id == 0x010CCA26u || e.id == 0x002442C8u || e.id == 0x00000011u ||
            e.id == 0x10E8F002u || e.id == 0x10E0B234u)
            continue;
        SCOPED_TRACE(e.name);
        const qIMetaClass* meta = FindMetaClassById(e.id, false);
        qCMathsValueHolder holder;
        void* value = meta->CreateInstance();
        ASSERT_NE(value, nullptr);
        // The value is attached as a raw pointer with its meta class, so the loop needs no C++
        // type for the row.
        holder.m_oValue.Attach(value, meta, true);
        // Must exist before the save, or the message checked below would not be captured.
        CLogCapture log;
        bool ok = true;
        SaveText(holder, &ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(log.Text().find("which has no text serialisation access"), std::string::npos) << log.Text();
    }
}

TEST_F(MathsReflection, AStoredSplineOfThreePointsFailsTheLoad)
{
    qCBezierSpline spline;
    // A default spline starts with four control points, so removing index 3 leaves points 0 to 2.
    spline.m_v3ControlPoints.RemoveAt(3);
    qCSplineValueHolder holder;
    holder.m_oSpline = spline;
    bool ok = false;
    const std::string text = SaveText(holder, &ok);
    // Saving does not refuse the short spline; the point count is enforced on loading, which is
    // what the next steps check.
    ASSERT_TRUE(ok) << text;
    CLogCapture log;
    qCSplineValueHolder back;
    EXPECT_FALSE(LoadText(text, back));
    // The message has to name the type by its label, the same text as in the kTypes row of
    // qCBezierSpline.
    EXPECT_NE(log.Text().find("Bezier spline"), std::string::npos) << log.Text();
}

// Checks four enumerations: their own identity first, then each value with its number, id, name
// and label.
TEST_F(MathsReflection, EnumerationsCarryTheirNamesLabelsAndValueIds)
{
    struct SExpectedEnum
    {
        const qIMetaClass* meta;
        u32 typeId;
        const char* name;
        const char* label;
        // The position in the list is the expected numeric value, so the order matters.
        std::vector<const char*> values; // names = labels, in value order
    };
    const SExpectedEnum kEnums[] = {
        {GetControlPointControlMetaClass(), 0x1280304Cu, "qSControlPointControl", "Control point type",
         {"Manual", "Linear", "Constant"}},
        {GetAxisInputMethodMetaClass(), 0x10E78DB3u, "qIAxisValueCompute::qEInputMethod", "Axis value compute enum",
         {"Single", "Separate"}},
        {GetColorInputMethodMetaClass(), 0x10E0D295u, "qIValueCompute::qEInputMethod", "Value compute enum",
         {"Constant", "Pick Between Two Constant", "Random Between Two Constant", "Random From Ramp"}},
        {GetGfxExpandMetaClass(), 0x130A81D6u, "qEGfxExpand", "EGfxExpand",
         {"None", "Min", "Max", "Max Multilines", "Both"}},
    };
    for (const SExpectedEnum& e : kEnums)
    {
        SCOPED_TRACE(e.name);
        // The value list is reached through the enum class, so a type registered as any other kind
        // gives null and stops the test.
        const auto* meta = dynamic_cast<const qCEnumMetaClass*>(e.meta);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta, FindMetaClassById(e.typeId, false));
        EXPECT_EQ(Str(meta->GetName()), e.name);
        EXPECT_EQ(Str(meta->GetLabel()), e.label);
        // Fatal on a mismatch, because the loop below indexes the expected list by the registered
        // count.
        ASSERT_EQ(meta->GetValueCount(), e.values.size());
        for (u32 i = 0; i < meta->GetValueCount(); ++i)
        {
            const qCMetaEnumValue* value = meta->GetValueAt(i);
            EXPECT_EQ(value->GetValue(), i);
            // Value ids follow the type id without a gap: for 0x10E78DB3, Single has 0x10E78DB4
            // and Separate has 0x10E78DB5.
            EXPECT_EQ(value->GetId(), e.typeId + 1 + i);
            EXPECT_EQ(Str(value->GetName()), e.values[i]);
            EXPECT_EQ(Str(value->GetLabel()), e.values[i]);
        }
    }
}
} // namespace
