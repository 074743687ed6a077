/*
 * Makes the maths types and four enums known to the reflection registry. The registration macro
 * gives each type a class pointer, a getter and a create routine, plus a static stub that hands
 * the pointer and the routine to the registration code. The create routine packs a descriptor for
 * CreateMathsClass, which reuses a class already registered under the type id or builds, publishes
 * and links a new one. The fill callback published with it adds the labels, fields, properties,
 * methods and accesses. The getters go through GetOrCreateMathsClass, so a class missing at that
 * moment is created on demand through the same pointer that the stub was given.
 */
#include "meta/maths/MathsReflection.h"

#include "kernel/serialize/Serializer.h"
#include "maths/AxisValueCompute.h"
#include "maths/ValueCompute.h"
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/ControlPoint.h"
#include "maths/Coordinates.h"
#include "maths/Ease.h"
#include "maths/IntVector.h"
#include "maths/Interval.h"
#include "maths/Line.h"
#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "maths/Ramp.h"
#include "maths/Rect.h"
#include "maths/SmallTypes.h"
#include "maths/Sphere.h"
#include "maths/Spline.h"
#include "maths/Vector.h"
#include "maths/Vector3f.h"
#include "meta/BuiltinReflection.h"
#include "meta/CollectionMetaClass.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/PosRotMetaAspect.h"
#include "meta/SerializationAccess.h"
#include "meta/maths/LineAccess.h"

#include <cstddef>
#include <type_traits>

namespace
{
// ---------------------------------------------------------------------------------------------
// The text access of a maths type: its own Serialize, whatever label it is asked for.
template <class T>
class qCTMathsTextSerializationAccess : public qITextSerializationAccess
{
public:
    // Fails when the subject has no value object, otherwise returns the result of the value's own
    // Serialize. Reading and writing both pass through here; the serializer decides which.
    bool Process(qISerializer& s, const qCSubject& subject, const char*) override
    {
        // The cast is unchecked: the access must only be attached to the meta class of T itself,
        // which AttachStoredForm leaves to its caller.
        T* value = static_cast<T*>(subject.GetValueObject());
        return value && value->Serialize(s);
    }
};

// Called from fill callbacks, which receive the interface pointer. The adapter is attached to a
// qCMetaClass, and a class of another kind reaches the call as null.
template <class T>
void AttachStoredForm(qIMetaClass* meta)
{
    AttachTextSerializationAdapter<qCTMathsTextSerializationAccess<T>>(dynamic_cast<qCMetaClass*>(meta));
}

// ---------------------------------------------------------------------------------------------
// Creation

enum EMathsKind : u32
{
    // Copyable and without a dynamic class getter: an object is taken to be exactly the registered
    // type.
    MathsKind_Plain = 0,
    // Copyable, and the object itself is asked for its class, so a derived object seen through its
    // base can be told apart.
    MathsKind_Polymorphic = 1,
    // Marked abstract and given no copy callback, but it keeps the dynamic getter, because an
    // object reached through an abstract type is always of some derived type.
    MathsKind_Abstract = 2,
};

// Everything CreateMathsClass needs to know about one type. The registration macro fills it by
// position, so the order of these fields must match the macro's initialiser list.
struct qSMathsClassDesc
{
    u32 m_uTypeId;
    qCTStringRef<qChar> m_sName;
    u64 m_uSize;
    u64 m_uAlignment;
    // Null for the abstract types, which cannot be constructed.
    qFnMetaConstruct m_pfnConstruct;
    qFnMetaCopyConstruct m_pfnCopy;
    // Null when T is trivially destructible, see DestroyCallbackOf.
    qFnMetaDestroy m_pfnDestroy;
    // May be null, as for qCMatrix4; that is kept distinct from FillNothing, a callback that
    // exists but adds nothing.
    qFnMetaClassFill m_pfnFill;
    bool m_bAbstract;
    // The address of the base's class pointer rather than its value: the base may not exist yet
    // when the descriptor is built, and the pointer is read again after it has been created.
    qIMetaClass** m_ppBase; // null: a root class
    // Used only when m_ppBase is set; for a root class both are null.
    void (*m_pfnCreateBase)();
    // Null for plain types, whose objects are never asked for their class.
    qFnDynamicMetaClass m_pfnDynamic;
};

// Finds the class by its key {id} or makes it: stored before its base is created, then laid out,
// named, published with its fill callback and linked under its base.
void CreateMathsClass(qIMetaClass*& global, const qSMathsClassDesc& desc)
{
    MetaRegistry();
    qSMetaTypeKey key;
    key.Append(desc.m_uTypeId);
    // A class already registered under this type id is adopted as it stands: only the pointer is
    // set, and no second class with the same id is built or filled.
    if (qIMetaClass* found = FindMetaClassByKey(key))
    {
        global = found;
        return;
    }
    auto* meta = new qCMetaClass;
    global = meta;
    // Makes creation independent of the order in which static stubs run. For qCThickLine3d,
    // m_ppBase points at the pointer of qCLine3d; if that class is not ready, its create routine
    // runs here first, and the link below then finds it.
    if (desc.m_ppBase && !IsMetaClassReady(*desc.m_ppBase))
        desc.m_pfnCreateBase();
    meta->SetLayout(desc.m_uSize, desc.m_uAlignment);
    meta->SetCallbacks(desc.m_pfnConstruct, desc.m_pfnCopy, desc.m_pfnDestroy);
    meta->SetName(desc.m_sName);
    meta->SetNoVTable(false);
    meta->SetAbstract(desc.m_bAbstract);
    meta->SetTypeId(desc.m_uTypeId);
    // Size, callbacks, name and type id are set before this call, so a class found through the
    // registry already has them. The base link and the dynamic getter follow afterwards.
    PublishMetaClass(meta, desc.m_pfnFill);
    if (desc.m_ppBase)
    {
        // Readiness is tested again because the create call above reports no result. A base that
        // is still not ready, or is of a kind without a class tree, gives null; the class then
        // stays usable as a root and a message is written.
        if (auto* base = dynamic_cast<qCKindMetaClass*>(IsMetaClassReady(*desc.m_ppBase) ? *desc.m_ppBase : nullptr))
            meta->SetBaseClass(base);
        else
            MetaMessage("The base of '%s' has no class tree: the class stays a root", desc.m_sName.GetData());
    }
    if (desc.m_pfnDynamic)
        meta->SetDynamicClassGetter(desc.m_pfnDynamic);
}

// The common body of the macro's getters and of the enum getters below. The create routine must
// store its result in the same variable that is passed as global.
qIMetaClass* GetOrCreateMathsClass(qIMetaClass*& global, void (*create)())
{
    // With no registry and nothing stored yet, the caller gets null instead of a class, so callers
    // must be ready for a null result early in the program's life.
    if (!IsMetaRegistryCreated() && !global)
        return nullptr;
    // A stored pointer alone is not enough: a class that is not ready, or that is no longer
    // registered, is created again, or found again by its key.
    if (!IsMetaClassReady(global) || !IsMetaClassRegistered(global))
        create();
    // The parameter is a reference to the variable that create writes, so this returns the new
    // pointer and not the one tested above.
    return global;
}

// The polymorphic maths types answer their class themselves; those without GetMetaClass through
// their virtual type id.
template <class T>
qIMetaClass* DynamicClassByTypeId(const void* object)
{
    // Without an object there is nothing to ask, and the static type is not used as a substitute.
    if (!object)
        return nullptr;
    // Decided at compile time for each T: qCCone and qCLine3d, for example, have a GetMetaClass
    // defined at the end of this file. The pointer must address the T object itself, since a cast
    // from void* cannot adjust for a base at another offset.
    if constexpr (requires(const T& t) { t.GetMetaClass(); })
        return static_cast<const T*>(object)->GetMetaClass();
    else
        return FindMetaClassById(static_cast<const T*>(object)->GetTypeId(), false);
}

// A construct callback that leaves the memory as it was. It serves qSTriangle, so a triangle made
// through its meta class holds whatever the memory held until its corners are written.
template <class T>
void ConstructNothing(void*)
{
}

// The discarded branch of if constexpr is never instantiated, so qMetaCopyConstruct is not
// compiled for an abstract type, where creating a copy would be an error.
template <class T, u32 Kind>
constexpr qFnMetaCopyConstruct CopyCallbackOf()
{
    if constexpr (Kind == MathsKind_Abstract)
        return nullptr;
    else
        return &qMetaCopyConstruct<T>;
}

// Abstract types get a getter too; only plain ones do without. For those DynamicClassByTypeId is
// not instantiated, so they need neither GetMetaClass nor GetTypeId.
template <class T, u32 Kind>
constexpr qFnDynamicMetaClass DynamicGetterOf()
{
    if constexpr (Kind == MathsKind_Plain)
        return nullptr;
    else
        return &DynamicClassByTypeId<T>;
}

// Null stands for "nothing to run" on destruction. The choice follows the type by itself: giving a
// member a non-trivial destructor switches the callback on without a change here.
template <class T>
constexpr qFnMetaDestroy DestroyCallbackOf()
{
    if constexpr (std::is_trivially_destructible_v<T>)
        return nullptr;
    else
        return &qMetaDestroy<T>;
}
} // namespace

// Defines the meta class routines of a maths type.
#define Q_MATHS_META_REGISTER(T, kind, construct, fill, BaseT)                                                    \
    qIMetaClass* qSTMathsMetaClass<T>::s_pMetaClass = nullptr;                                                   \
    qIMetaClass* qSTMathsMetaClass<T>::Get() { return GetOrCreateMathsClass(s_pMetaClass, &_CreateMetaClass); }  \
    void qSTMathsMetaClass<T>::_CreateMetaClass()                                                                \
    {                                                                                                            \
        CreateMathsClass(s_pMetaClass, {kTypeId, Q_META_LITERAL(#T), sizeof(T), alignof(T), (construct),         \
                                        CopyCallbackOf<T, (kind)>(), DestroyCallbackOf<T>(), (fill),             \
                                        (kind) == MathsKind_Abstract, qSTMathsBase<BaseT>::Pointer(),            \
                                        qSTMathsBase<BaseT>::Create(), DynamicGetterOf<T, (kind)>()});           \
    }                                                                                                            \
    static const qSMetaRegistrationStub Q_META_CONCAT(s_MathsRegistrationStub_, __COUNTER__)(                     \
        qSTMathsMetaClass<T>::s_pMetaClass, &qSTMathsMetaClass<T>::_CreateMetaClass);

namespace
{
// Turns the macro's BaseT argument into the two base entries of the descriptor. B must itself be
// registered with the macro, since its class pointer and create routine are used here.
template <class B>
struct qSTMathsBase
{
    static qIMetaClass** Pointer() { return &qSTMathsMetaClass<B>::s_pMetaClass; }
    // A function without parameters that returns a pointer to the base's create routine; it does
    // not call that routine.
    static void (*Create())() { return &qSTMathsMetaClass<B>::_CreateMetaClass; }
};
// Stands for "no base": both entries become null, and CreateMathsClass skips creating and linking
// one.
template <>
struct qSTMathsBase<void>
{
    static qIMetaClass** Pointer() { return nullptr; }
    static void (*Create())() { return nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Member registration helpers

void SetLabel(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    meta->SetLabel(label);
}

// Only a qCMetaClass carries a version here; for another kind of class the call does nothing.
void SetVersion(qIMetaClass* meta, u16 major, u16 minor)
{
    if (auto* cls = dynamic_cast<qCMetaClass*>(meta))
        cls->SetVersion(major, minor);
}

// Returns the member it was given so that it can wrap a registration call, and passes a failed
// registration (null) through untouched. The member stays registered; only the one flag is
// cleared.
template <class T>
T* Hidden(T* member)
{
    if (member)
        member->SetFlags(MetaItem_Trait1, false);
    return member;
}

// Components of the small vectors clear the value-kind flag of their native number type.
template <class T>
T* PlainComponent(T* member)
{
    if (member)
        member->SetFlags(MetaField_Stored, false);
    return member;
}

// For registrations that take no label of their own, such as RegisterMetaAttributeAt in
// FillUIntRect.
template <class T>
T* Labelled(T* member, const qCTStringRef<qChar>& label)
{
    if (member)
        member->SetLabel(label);
    return member;
}

// The member is a template argument, so its type and owner are known at compile time. Ids are not
// unique across classes: qCBox2 and qCBox3 both use 0x02849913 for their lower corner.
template <class C, auto Member>
auto* Attribute(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name,
                const qCTStringRef<qChar>& label = qCTStringRef<qChar>())
{
    return RegisterMetaAttribute<C, Member>(meta, id, name, label);
}

// C is named by the caller while the accessor types are deduced, so an overloaded accessor has to
// be cast to the wanted signature first. The name is by convention the getter and the setter
// joined by a slash.
template <class C, class G, class S>
auto* Property(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name, G getter, S setter,
               const qCTStringRef<qChar>& label = qCTStringRef<qChar>())
{
    auto* property = RegisterMetaProperty<C>(meta, id, name, getter, setter);
    // The label is set afterwards because the registration call is given none. With an empty label
    // the property is left as it was registered.
    if (property && !label.IsEmpty())
        property->SetLabel(label);
    return property;
}

// ---------------------------------------------------------------------------------------------
// Fill callbacks, in the order of the maths types' table

void FillVec2(qIMetaClass* meta)
{
    PlainComponent(Attribute<qCVec2, &qCVec2::m_fX>(meta, 0x0E41D3F0u, "m_fX"_qs, "X"_qs));
    PlainComponent(Attribute<qCVec2, &qCVec2::m_fY>(meta, 0x0E41D3F1u, "m_fY"_qs, "Y"_qs));
}

void FillVec3(qIMetaClass* meta)
{
    SetLabel(meta, "3D vector"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3X, "GetX"_qs, &qCVec3::GetX);
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3Y, "GetY"_qs, &qCVec3::GetY);
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3Z, "GetZ"_qs, &qCVec3::GetZ);
    // Each setter carries the id of its getter, so MathsMemberId_Vec3X alone does not tell GetX
    // from SetX; the name and the parameter do.
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3X, "SetX"_qs, &qCVec3::SetX, {"X"_qs});
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3Y, "SetY"_qs, &qCVec3::SetY, {"Y"_qs});
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3Z, "SetZ"_qs, &qCVec3::SetZ, {"Z"_qs});
    RegisterMetaMethod<qCVec3>(meta, MathsMemberId_Vec3Norm, "GetNorm"_qs, &qCVec3::GetNorm);
    // A vector has no attributes, so a field list would store nothing: its text access streams
    // its three components.
    AttachStoredForm<qCVec3>(meta);
}

void FillVec3f(qIMetaClass* meta)
{
    // The components are reached through accessor pairs, unlike those of qCVec2, which are
    // registered as fields.
    PlainComponent(Property<qCVec3f>(meta, 0x00641528u, "_GetX/_SetX"_qs, &qCVec3f::_GetX, &qCVec3f::_SetX, "X"_qs));
    PlainComponent(Property<qCVec3f>(meta, 0x00641529u, "_GetY/_SetY"_qs, &qCVec3f::_GetY, &qCVec3f::_SetY, "Y"_qs));
    PlainComponent(Property<qCVec3f>(meta, 0x0064152Au, "_GetZ/_SetZ"_qs, &qCVec3f::_GetZ, &qCVec3f::_SetZ, "ZY"_qs));
}

void FillVec4(qIMetaClass* meta)
{
    SetLabel(meta, "Vec4"_qs);
    // These components are not passed through PlainComponent, so they keep the flag that the other
    // small vectors clear.
    Attribute<qCVec4, &qCVec4::m_fX>(meta, 0x027EFC52u, "m_fX"_qs, "X"_qs);
    Attribute<qCVec4, &qCVec4::m_fY>(meta, 0x027EFC53u, "m_fY"_qs, "Y"_qs);
    Attribute<qCVec4, &qCVec4::m_fZ>(meta, 0x027EFC54u, "m_fZ"_qs, "Z"_qs);
    Attribute<qCVec4, &qCVec4::m_fW>(meta, 0x027EFC55u, "m_fW"_qs, "W"_qs);
}

void FillInt2(qIMetaClass* meta)
{
    PlainComponent(Attribute<qCInt2, &qCInt2::m_iX>(meta, 0x006414C8u, "m_iX"_qs, "X"_qs));
    PlainComponent(Attribute<qCInt2, &qCInt2::m_iY>(meta, 0x006414C9u, "m_iY"_qs, "Y"_qs));
}

void FillInt3(qIMetaClass* meta)
{
    PlainComponent(Attribute<qCInt3, &qCInt3::m_iX>(meta, 0x006414D2u, "m_iX"_qs, "X"_qs));
    PlainComponent(Attribute<qCInt3, &qCInt3::m_iY>(meta, 0x006414D3u, "m_iY"_qs, "Y"_qs));
    PlainComponent(Attribute<qCInt3, &qCInt3::m_iZ>(meta, 0x006414D4u, "m_iZ"_qs, "Z"_qs));
}

void FillUInt2(qIMetaClass* meta)
{
    PlainComponent(Attribute<qCUInt2, &qCUInt2::m_uX>(meta, 0x001CBAEBu, "m_uX"_qs, "X"_qs));
    PlainComponent(Attribute<qCUInt2, &qCUInt2::m_uY>(meta, 0x001CBAECu, "m_uY"_qs, "Y"_qs));
}

void FillIntRect(qIMetaClass* meta)
{
    Attribute<qCIntRect, &qCIntRect::m_i2TopLeft>(meta, 0x001CBAD6u, "m_i2TopLeft"_qs, "Top left"_qs);
    Attribute<qCIntRect, &qCIntRect::m_i2Size>(meta, 0x001CBAD7u, "m_i2Size"_qs, "Size"_qs);
}

void FillUIntRect(qIMetaClass* meta)
{
    // Registered with the signed pair's class, as the editors expect; both pairs share one layout.
    static_assert(sizeof(qCUInt2) == sizeof(qCInt2));
    // Registered by offset because the registered class is named explicitly and differs from the
    // member's declared type; the member pointer form has no place to say so. A component with its
    // top bit set reads as negative through the signed class.
    Labelled(RegisterMetaAttributeAt<qCInt2>(meta, 0x0002E1AFu, "m_u2TopLeft"_qs, offsetof(qCUIntRect, m_u2TopLeft)),
             "Top left"_qs);
    Labelled(RegisterMetaAttributeAt<qCInt2>(meta, 0x0002E1B0u, "m_u2Size"_qs, offsetof(qCUIntRect, m_u2Size)),
             "Size"_qs);
}

void FillFloatRect(qIMetaClass* meta)
{
    Attribute<qCFloatRect, &qCFloatRect::m_v2TopLeft>(meta, 0x0E41CF5Bu, "m_v2TopLeft"_qs, "Left / Top"_qs);
    Attribute<qCFloatRect, &qCFloatRect::m_v2Size>(meta, 0x0E41CF5Cu, "m_v2Size"_qs, "Size"_qs);
    // The registered name repeats the accessor names letter for letter, including their spelling,
    // so the string and the methods should be kept in step.
    Property<qCFloatRect>(meta, 0x0E41CF5Du, "GetBottomRight/Ui_SetBootomRight"_qs, &qCFloatRect::GetBottomRight,
                          &qCFloatRect::Ui_SetBootomRight, "Right / Bottom"_qs);
}

// The same box is offered in three ways: its two corners as fields, centre and extent as
// properties over accessors, and each axis of those as a property of its own.
void FillBox2(qIMetaClass* meta)
{
    Attribute<qCBox2, &qCBox2::m_v2Min>(meta, 0x02849913u, "m_v2Min"_qs, "Min"_qs);
    Attribute<qCBox2, &qCBox2::m_v2Max>(meta, 0x02849914u, "m_v2Max"_qs, "Max"_qs);
    Property<qCBox2>(meta, 0x02849915u, "GetCenter/SetCenter"_qs, &qCBox2::GetCenter, &qCBox2::SetCenter,
                     "Center"_qs);
    Property<qCBox2>(meta, 0x02849916u, "GetExtent/SetExtent"_qs, &qCBox2::GetExtent, &qCBox2::SetExtent,
                     "Extent"_qs);
    // The single-axis properties are registered and can still be found, but have the flag cleared
    // that Hidden takes away, so they do not repeat the vector properties above in the lists.
    Hidden(Property<qCBox2>(meta, 0x02849939u, "GetCenterX/SetCenterX"_qs, &qCBox2::GetCenterX, &qCBox2::SetCenterX,
                            "CenterX"_qs));
    Hidden(Property<qCBox2>(meta, 0x02849957u, "GetCenterY/SetCenterY"_qs, &qCBox2::GetCenterY, &qCBox2::SetCenterY,
                            "CenterY"_qs));
    Hidden(Property<qCBox2>(meta, 0x0284996Bu, "GetExtentX/SetExtentX"_qs, &qCBox2::GetExtentX, &qCBox2::SetExtentX,
                            "ExtentX"_qs));
    Hidden(Property<qCBox2>(meta, 0x0284996Cu, "GetExtentY/SetExtentY"_qs, &qCBox2::GetExtentY, &qCBox2::SetExtentY,
                            "ExtentY"_qs));
}

void FillQuaternion(qIMetaClass* meta)
{
    SetLabel(meta, "Quaternion"_qs);
    // The cast picks one overload of Ui_ComputeEuler, the const one that returns the angles as a
    // vector; without it the getter type could not be deduced.
    auto* angles = Property<qCQuaternion>(meta, 0x0150FC03u, "Ui_ComputeEuler/SetFromEuler"_qs,
                                          static_cast<qCVec3 (qCQuaternion::*)() const>(&qCQuaternion::Ui_ComputeEuler),
                                          &qCQuaternion::SetFromEuler, "Angles"_qs);
    // The angles are declared to be in radians, so a quarter turn about one axis is a component of
    // about 1.5708, not 90.
    if (angles)
        angles->SetUnit(qUnits::Radians);
}

void FillTriBool(qIMetaClass* meta)
{
    // One three-state value is presented as three separate flags, each with its own getter and
    // setter on the same object.
    Property<qCTriBool>(meta, 0x05B175C1u, "UiGetIsDefault/UiSetIsDefault"_qs, &qCTriBool::UiGetIsDefault,
                        &qCTriBool::UiSetIsDefault, "Default"_qs);
    Property<qCTriBool>(meta, 0x05B175EDu, "UiGetIsTrue/UiSetIsTrue"_qs, &qCTriBool::UiGetIsTrue,
                        &qCTriBool::UiSetIsTrue, "True"_qs);
    Property<qCTriBool>(meta, 0x05B175EFu, "UiGetIsFalse/UiSetIsFalse"_qs, &qCTriBool::UiGetIsFalse,
                        &qCTriBool::UiSetIsFalse, "False"_qs);
}

// The member callback of the types that register nothing: distinct from having none.
void FillNothing(qIMetaClass*)
{
}

// Entries that also exist in qCBox2 use the same ids there, such as 0x02849915 for the centre; the
// Z entries have ids of their own. Change a shared id in both callbacks or in neither.
void FillBox3(qIMetaClass* meta)
{
    Attribute<qCBox3, &qCBox3::m_v3Min>(meta, 0x02849913u, "m_v3Min"_qs, "Min"_qs);
    Attribute<qCBox3, &qCBox3::m_v3Max>(meta, 0x02849914u, "m_v3Max"_qs, "Max"_qs);
    using Set3 = void (qCBox3::*)(const qCVec3&);
    // The setter is overloaded, and Set3 selects the version that takes a whole vector. The
    // single-axis setters below have names of their own and need no cast.
    Property<qCBox3>(meta, 0x02849915u, "GetCenter/SetCenter"_qs, &qCBox3::GetCenter,
                     static_cast<Set3>(&qCBox3::SetCenter), "Center"_qs);
    Property<qCBox3>(meta, 0x02849916u, "GetExtent/SetExtent"_qs, &qCBox3::GetExtent,
                     static_cast<Set3>(&qCBox3::SetExtent), "Extent"_qs);
    Hidden(Property<qCBox3>(meta, 0x02849939u, "GetCenterX/SetCenterX"_qs, &qCBox3::GetCenterX, &qCBox3::SetCenterX,
                            "CenterX"_qs));
    Hidden(Property<qCBox3>(meta, 0x02849957u, "GetCenterY/SetCenterY"_qs, &qCBox3::GetCenterY, &qCBox3::SetCenterY,
                            "CenterY"_qs));
    Hidden(Property<qCBox3>(meta, 0x02849958u, "GetCenterZ/SetCenterZ"_qs, &qCBox3::GetCenterZ, &qCBox3::SetCenterZ,
                            "CenterZ"_qs));
    Hidden(Property<qCBox3>(meta, 0x0284996Bu, "GetExtentX/SetExtentX"_qs, &qCBox3::GetExtentX, &qCBox3::SetExtentX,
                            "ExtentX"_qs));
    Hidden(Property<qCBox3>(meta, 0x0284996Cu, "GetExtentY/SetExtentY"_qs, &qCBox3::GetExtentY, &qCBox3::SetExtentY,
                            "ExtentY"_qs));
    Hidden(Property<qCBox3>(meta, 0x0284996Du, "GetExtentZ/SetExtentZ"_qs, &qCBox3::GetExtentZ, &qCBox3::SetExtentZ,
                            "ExtentZ"_qs));
}

void FillOBox3(qIMetaClass* meta)
{
    Attribute<qCOBox3, &qCOBox3::m_b3Box>(meta, 0x0820ABFEu, "m_b3Box"_qs, "Size"_qs);
    // The matrix class is registered without a fill callback, so this field is known by its type
    // but has no members listed beneath it.
    Attribute<qCOBox3, &qCOBox3::m_m4Transform>(meta, 0x0820AC05u, "m_m4Transform"_qs, "Orientation"_qs);
}

void FillCone(qIMetaClass* meta)
{
    SetLabel(meta, "Cone"_qs);
    Attribute<qCCone, &qCCone::m_v3Apex>(meta, 0x000003A4u, "m_v3Apex"_qs, "Apex"_qs);
    // The cast selects the const overload that returns a reference. The setter is not overloaded
    // in this way and is passed directly.
    Property<qCCone>(meta, 0x000003A5u, "Ui_GetAt/Ui_SetAt"_qs,
                     static_cast<const qCVec3& (qCCone::*)() const>(&qCCone::Ui_GetAt), &qCCone::Ui_SetAt, "At"_qs);
    // Registration may yield null, so the constraint is added only to a field that exists. The
    // constraint is allocated here and handed to the field; nothing in this function keeps or
    // deletes it. It sets a lower limit only.
    if (auto* height = Attribute<qCCone, &qCCone::m_fHeight>(meta, MathsMemberId_ConeHeight, "m_fHeight"_qs,
                                                             "Height"_qs))
        height->AddConstraint(new qCTMinMetaConstraint<f32>(qCCone::kMinHeight));
    // Limited on both sides, from 0 to kMaxHalfAngle, unlike the height.
    if (auto* halfAngle = Attribute<qCCone, &qCCone::m_fHalfAngle>(meta, MathsMemberId_ConeHalfAngle,
                                                                   "m_fHalfAngle"_qs, "Half angle"_qs))
        halfAngle->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, qCCone::kMaxHalfAngle));
}

// Only the label is its own: apex, height and half angle are registered on qCCone, which the
// registration below names as the base.
void FillTruncatedCone(qIMetaClass* meta)
{
    SetLabel(meta, "TruncatedCone"_qs);
}

// No labels are passed, so the fields are registered with the empty default label.
void FillCylinder(qIMetaClass* meta)
{
    Attribute<qCCylinder, &qCCylinder::m_v3Center>(meta, 0x0284991Du, "m_v3Center"_qs);
    Attribute<qCCylinder, &qCCylinder::m_fRadius>(meta, 0x0284991Eu, "m_fRadius"_qs);
    Attribute<qCCylinder, &qCCylinder::m_fTop>(meta, 0x0284991Fu, "m_fTop"_qs);
    Attribute<qCCylinder, &qCCylinder::m_fBottom>(meta, 0x02849920u, "m_fBottom"_qs);
}

void FillSphere(qIMetaClass* meta)
{
    SetLabel(meta, "Sphere"_qs);
    Attribute<qCSphere, &qCSphere::m_v3Center>(meta, 0x001CBACFu, "m_v3Center"_qs, "Center"_qs);
    Property<qCSphere>(meta, 0x001CBAD0u, "GetRadius/SetRadius"_qs, &qCSphere::GetRadius, &qCSphere::SetRadius,
                       "Radius"_qs);
}

void FillSpherical(qIMetaClass* meta)
{
    SetLabel(meta, "Spherical"_qs);
    // Both angles are declared in radians and the radius in metres. As elsewhere, the unit is set
    // only when the registration returned a field.
    if (auto* a = Attribute<qCSpherical, &qCSpherical::m_fLongitude>(meta, 0x001CBADEu, "m_fLongitude"_qs,
                                                                     "Longitude"_qs))
        a->SetUnit(qUnits::Radians);
    if (auto* a = Attribute<qCSpherical, &qCSpherical::m_fLatitude>(meta, 0x001CBADFu, "m_fLatitude"_qs,
                                                                    "Latitude"_qs))
        a->SetUnit(qUnits::Radians);
    if (auto* a = Attribute<qCSpherical, &qCSpherical::m_fRadius>(meta, 0x001CBAE0u, "m_fRadius"_qs, "Radius"_qs))
        a->SetUnit(qUnits::Meters);
}

void FillCylindrical(qIMetaClass* meta)
{
    SetLabel(meta, "Cylindrical"_qs);
    if (auto* a = Attribute<qCCylindrical, &qCCylindrical::m_fLongitude>(meta, 0x001CBAE4u, "m_fLongitude"_qs,
                                                                         "Longitude"_qs))
        a->SetUnit(qUnits::Radians);
    // Here the height is a length, so only the longitude is an angle; height and radius are both
    // in metres.
    if (auto* a =
            Attribute<qCCylindrical, &qCCylindrical::m_fHeight>(meta, 0x001CBAE5u, "m_fHeight"_qs, "Height"_qs))
        a->SetUnit(qUnits::Meters);
    if (auto* a =
            Attribute<qCCylindrical, &qCCylindrical::m_fRadius>(meta, 0x001CBAE6u, "m_fRadius"_qs, "Radius"_qs))
        a->SetUnit(qUnits::Meters);
}

// No member is registered: the points are edited through the accesses attached here and not as a
// property list.
void FillLine3d(qIMetaClass* meta)
{
    SetLabel(meta, "Line 3D"_qs);
    // This is the step that brings the point and segment aspects into being; until it has run,
    // GetLine3dPointAspect and GetLine3dSegmentAspect return null.
    AttachLine3dAccesses(dynamic_cast<qCMetaClass*>(meta));
}

// Adds no accesses of its own. Its class is linked under qCLine3d, and GetSubjectLine also accepts
// classes derived from that one.
void FillThickLine3d(qIMetaClass* meta)
{
    SetLabel(meta, "Soldiers path"_qs);
}

void FillBezierSpline(qIMetaClass* meta)
{
    using C = qCBezierSpline;
    SetLabel(meta, "Bezier spline"_qs);
    SetVersion(meta, qCBezierSpline::kVersionMajor, qCBezierSpline::kVersionMinor);
    meta->SetFlags(MetaItem_Trait2, true);
    // The spline is reflected through its four control points in world space, each hidden from the
    // member lists and grabbed and moved in a 3D view instead.
    const qIMetaField* points[4] = {
        Hidden(Property<C>(meta, 0x0FB817B2u, "Ui_GetWorldTargetPos0/Ui_SetWorldTargetPos0"_qs,
                           &C::Ui_GetWorldTargetPos0, &C::Ui_SetWorldTargetPos0, "Point 0"_qs)),
        Hidden(Property<C>(meta, 0x0FB817B3u, "Ui_GetWorldTargetPos1/Ui_SetWorldTargetPos1"_qs,
                           &C::Ui_GetWorldTargetPos1, &C::Ui_SetWorldTargetPos1, "Point 1"_qs)),
        Hidden(Property<C>(meta, 0x0FB817B4u, "Ui_GetWorldTargetPos2/Ui_SetWorldTargetPos2"_qs,
                           &C::Ui_GetWorldTargetPos2, &C::Ui_SetWorldTargetPos2, "Point 2"_qs)),
        Hidden(Property<C>(meta, 0x0FB817B5u, "Ui_GetWorldTargetPos3/Ui_SetWorldTargetPos3"_qs,
                           &C::Ui_GetWorldTargetPos3, &C::Ui_SetWorldTargetPos3, "Point 3"_qs)),
    };
    // Kept parallel to the points array: entry i labels the aspect of control point i, with the
    // same text as the property's own label.
    const char* labels[4] = {"Point 0", "Point 1", "Point 2", "Point 3"};
    // Each property becomes one position aspect, so the spline gets four handles that are moved
    // independently. The cast is unchecked, which holds because CreateMathsClass publishes this
    // callback with a qCMetaClass it has just made.
    for (u32 i = 0; i < 4; ++i)
        AddPositionAspect(static_cast<qCMetaClass*>(meta), qCTStringRef<qChar>(labels[i]), points[i]);
}

void FillControlPoint(qIMetaClass* meta)
{
    SetLabel(meta, "Control point"_qs);
    SetVersion(meta, 1, 0);
}

void FillControlPointCurve(qIMetaClass* meta)
{
    SetLabel(meta, "Control point curve"_qs);
}

void FillFloatRamp(qIMetaClass* meta)
{
    SetLabel(meta, "Float ramp"_qs);
}

void FillVec2Ramp(qIMetaClass* meta)
{
    SetLabel(meta, "Float ramp"_qs);
}

void FillColorRamp(qIMetaClass* meta)
{
    SetLabel(meta, "Color ramp"_qs);
}

void FillFloatEaseCurve(qIMetaClass* meta)
{
    SetLabel(meta, "Float ease curve"_qs);
}

void FillVec2EaseCurve(qIMetaClass* meta)
{
    SetLabel(meta, "Vec2 ease curve"_qs);
}

// Saved through their own Serialize; no member is a property.
void FillAxisValueCompute(qIMetaClass* meta)
{
    SetVersion(meta, 1, 0);
}

// The text access is attached here and not on the abstract base, since it casts to the exact type
// whose Serialize it runs.
void FillVec3ValueCompute(qIMetaClass* meta)
{
    SetLabel(meta, "Color input method"_qs);
    SetVersion(meta, 1, 0);
    AttachStoredForm<qCVec3ValueCompute>(meta);
}

// The abstract base gets a label only; the text access belongs to qCColorValueCompute below.
void FillValueCompute(qIMetaClass* meta)
{
    SetLabel(meta, "Value compute"_qs);
}

void FillColorValueCompute(qIMetaClass* meta)
{
    SetLabel(meta, "Color input method"_qs);
    AttachStoredForm<qCColorValueCompute>(meta);
}

// Ignores a null address. Otherwise the memory must have the size and alignment of qCMatrix4; the
// global placement form is used, so an operator new declared by the class would not be picked.
void ConstructMatrix(void* object)
{
    if (object)
        ::new (object) qCMatrix4();
}

// ---------------------------------------------------------------------------------------------
// qSControlPointControl

constexpr qSMetaEnumValueDesc kControlPointControlValues[] = {
    {0, "Manual", "Manual"},
    {1, "Linear", "Linear"},
    {2, "Constant", "Constant"},
};

// The count is computed from the table, so adding a row to it is enough to register another value.
void FillControlPointControl(qIMetaClass* meta)
{
    FillEnumMetaClass(meta, "qSControlPointControl", "Control point type", kControlPointControlValues,
                      u32(sizeof(kControlPointControlValues) / sizeof(kControlPointControlValues[0])));
}

// Shared by the stub and by GetControlPointControlMetaClass. Its null is a constant initialiser,
// set before any dynamic initialisation, so it cannot wipe out a class stored earlier during
// start-up.
qIMetaClass* gControlPointControlMetaClass = nullptr;

// Takes no arguments so that it fits both the stub and GetOrCreateMathsClass, and it must store
// into the variable that those two are given.
void CreateControlPointControl()
{
    gControlPointControlMetaClass = CreateEnumMetaClass(kControlPointControlTypeId, &FillControlPointControl);
}

// Hands the variable and its create routine to the registration code when statics are initialised;
// nothing else refers to the stub by name.
const qSMetaRegistrationStub s_ControlPointControlStub(gControlPointControlMetaClass, &CreateControlPointControl);

// ---------------------------------------------------------------------------------------------
// qEGfxExpand

constexpr qSMetaEnumValueDesc kGfxExpandValues[] = {
    {qEGfxExpand_None, "None", "None"},
    {qEGfxExpand_Min, "Min", "Min"},
    {qEGfxExpand_Max, "Max", "Max"},
    {qEGfxExpand_MaxMultilines, "Max Multilines", "Max Multilines"},
    {qEGfxExpand_Both, "Both", "Both"},
};

// Values come from the enumerators themselves, so renumbering the enum carries over, while a new
// enumerator also needs a row in the table.
void FillGfxExpand(qIMetaClass* meta)
{
    FillEnumMetaClass(meta, "qEGfxExpand", "EGfxExpand", kGfxExpandValues,
                      u32(sizeof(kGfxExpandValues) / sizeof(kGfxExpandValues[0])));
}

qIMetaClass* gGfxExpandMetaClass = nullptr;

void CreateGfxExpand()
{
    gGfxExpandMetaClass = CreateEnumMetaClass(kGfxExpandTypeId, &FillGfxExpand);
}

const qSMetaRegistrationStub s_GfxExpandStub(gGfxExpandMetaClass, &CreateGfxExpand);

// ---------------------------------------------------------------------------------------------
// qEInputMethod of the axis value computes

constexpr qSMetaEnumValueDesc kAxisInputMethodValues[] = {
    {qEInputMethod_Single, "Single", "Single"},
    {qEInputMethod_Separate, "Separate", "Separate"},
};

// The name is qualified because two enums are called qEInputMethod, this one and that of
// qIValueCompute; their type ids are separate as well.
void FillAxisInputMethod(qIMetaClass* meta)
{
    FillEnumMetaClass(meta, "qIAxisValueCompute::qEInputMethod", "Axis value compute enum", kAxisInputMethodValues,
                      u32(sizeof(kAxisInputMethodValues) / sizeof(kAxisInputMethodValues[0])));
}

qIMetaClass* gAxisInputMethodMetaClass = nullptr;

void CreateAxisInputMethod()
{
    gAxisInputMethodMetaClass = CreateEnumMetaClass(kAxisInputMethodTypeId, &FillAxisInputMethod);
}

const qSMetaRegistrationStub s_AxisInputMethodStub(gAxisInputMethodMetaClass, &CreateAxisInputMethod);

// ---------------------------------------------------------------------------------------------
// qEInputMethod of the colour value computes

constexpr qSMetaEnumValueDesc kColorInputMethodValues[] = {
    {qIValueCompute::qEInputMethod_Constant, "Constant", "Constant"},
    {qIValueCompute::qEInputMethod_PickBetweenTwoConstant, "Pick Between Two Constant", "Pick Between Two Constant"},
    {qIValueCompute::qEInputMethod_RandomBetweenTwoConstant, "Random Between Two Constant",
     "Random Between Two Constant"},
    {qIValueCompute::qEInputMethod_RandomFromRamp, "Random From Ramp", "Random From Ramp"},
};

// The counterpart for qIValueCompute, with its own table, variable and type id, so the two input
// method enums never share a class.
void FillColorInputMethod(qIMetaClass* meta)
{
    FillEnumMetaClass(meta, "qIValueCompute::qEInputMethod", "Value compute enum", kColorInputMethodValues,
                      u32(sizeof(kColorInputMethodValues) / sizeof(kColorInputMethodValues[0])));
}

qIMetaClass* gColorInputMethodMetaClass = nullptr;

void CreateColorInputMethod()
{
    gColorInputMethodMetaClass = CreateEnumMetaClass(kColorInputMethodTypeId, &FillColorInputMethod);
}

const qSMetaRegistrationStub s_ColorInputMethodStub(gColorInputMethodMetaClass, &CreateColorInputMethod);
} // namespace

// The enum getters sit outside the unnamed namespace so that other sources can call them. They
// follow the same rules as the maths classes: null before there is a registry, otherwise created
// when missing.
qIMetaClass* GetControlPointControlMetaClass()
{
    return GetOrCreateMathsClass(gControlPointControlMetaClass, &CreateControlPointControl);
}

qIMetaClass* GetGfxExpandMetaClass()
{
    return GetOrCreateMathsClass(gGfxExpandMetaClass, &CreateGfxExpand);
}

qIMetaClass* GetAxisInputMethodMetaClass()
{
    return GetOrCreateMathsClass(gAxisInputMethodMetaClass, &CreateAxisInputMethod);
}

qIMetaClass* GetColorInputMethodMetaClass()
{
    return GetOrCreateMathsClass(gColorInputMethodMetaClass, &CreateColorInputMethod);
}

// Placed after the unnamed namespace because the expansions use its callbacks and qSTMathsBase.
// Each line expands to members of an explicit specialisation of qSTMathsMetaClass, so a new type
// needs that declaration with its kTypeId first. The first argument, as spelled here, becomes the
// registered name. Abstract types pass a null construct callback, and the last argument is the
// base or void. The order of the lines does not matter for bases, which are created on demand.
Q_MATHS_META_REGISTER(qCVec2, MathsKind_Plain, &qMetaConstruct<qCVec2>, &FillVec2, void)
Q_MATHS_META_REGISTER(qCVec3, MathsKind_Plain, &qMetaConstruct<qCVec3>, &FillVec3, void)
Q_MATHS_META_REGISTER(qCVec3f, MathsKind_Plain, &qMetaConstruct<qCVec3f>, &FillVec3f, void)
Q_MATHS_META_REGISTER(qCVec4, MathsKind_Plain, &qMetaConstruct<qCVec4>, &FillVec4, void)
Q_MATHS_META_REGISTER(qCInt2, MathsKind_Plain, &qMetaConstruct<qCInt2>, &FillInt2, void)
Q_MATHS_META_REGISTER(qCInt3, MathsKind_Plain, &qMetaConstruct<qCInt3>, &FillInt3, void)
Q_MATHS_META_REGISTER(qCUInt2, MathsKind_Plain, &qMetaConstruct<qCUInt2>, &FillUInt2, void)
Q_MATHS_META_REGISTER(qCIntRect, MathsKind_Plain, &qMetaConstruct<qCIntRect>, &FillIntRect, void)
Q_MATHS_META_REGISTER(qCUIntRect, MathsKind_Plain, &qMetaConstruct<qCUIntRect>, &FillUIntRect, void)
Q_MATHS_META_REGISTER(qCFloatRect, MathsKind_Plain, &qMetaConstruct<qCFloatRect>, &FillFloatRect, void)
Q_MATHS_META_REGISTER(qCBox2, MathsKind_Plain, &qMetaConstruct<qCBox2>, &FillBox2, void)
Q_MATHS_META_REGISTER(qCQuaternion, MathsKind_Plain, &qMetaConstruct<qCQuaternion>, &FillQuaternion, void)
Q_MATHS_META_REGISTER(qCMatrix4, MathsKind_Plain, &ConstructMatrix, nullptr, void)
Q_MATHS_META_REGISTER(qCTriBool, MathsKind_Plain, &qMetaConstruct<qCTriBool>, &FillTriBool, void)
Q_MATHS_META_REGISTER(qCExtentUnion, MathsKind_Plain, &qMetaConstruct<qCExtentUnion>, &FillNothing,
                      void)
Q_MATHS_META_REGISTER(qCOExtentUnion, MathsKind_Plain, &qMetaConstruct<qCOExtentUnion>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qSTriangle, MathsKind_Plain, &ConstructNothing<qSTriangle>, nullptr, void)
Q_MATHS_META_REGISTER(qSVertex, MathsKind_Plain, &qMetaConstruct<qSVertex>, nullptr, void)
Q_MATHS_META_REGISTER(qCBox3, MathsKind_Plain, &qMetaConstruct<qCBox3>, &FillBox3, void)
Q_MATHS_META_REGISTER(qCOBox3, MathsKind_Plain, &qMetaConstruct<qCOBox3>, &FillOBox3, void)
Q_MATHS_META_REGISTER(qCCone, MathsKind_Polymorphic, &qMetaConstruct<qCCone>, &FillCone, void)
Q_MATHS_META_REGISTER(qCTruncatedCone, MathsKind_Abstract, nullptr, &FillTruncatedCone, qCCone)
Q_MATHS_META_REGISTER(qCCylinder, MathsKind_Plain, &qMetaConstruct<qCCylinder>, &FillCylinder, void)
Q_MATHS_META_REGISTER(qCSphere, MathsKind_Plain, &qMetaConstruct<qCSphere>, &FillSphere, void)
Q_MATHS_META_REGISTER(qCSpherical, MathsKind_Plain, &qMetaConstruct<qCSpherical>, &FillSpherical, void)
Q_MATHS_META_REGISTER(qCCylindrical, MathsKind_Plain, &qMetaConstruct<qCCylindrical>, &FillCylindrical, void)
Q_MATHS_META_REGISTER(qCLine3d, MathsKind_Polymorphic, &qMetaConstruct<qCLine3d>, &FillLine3d, void)
Q_MATHS_META_REGISTER(qCThickLine3d, MathsKind_Polymorphic, &qMetaConstruct<qCThickLine3d>, &FillThickLine3d, qCLine3d)
Q_MATHS_META_REGISTER(qCBezierSpline, MathsKind_Plain, &qMetaConstruct<qCBezierSpline>, &FillBezierSpline, void)
Q_MATHS_META_REGISTER(qCControlPoint, MathsKind_Plain, &qMetaConstruct<qCControlPoint>, &FillControlPoint, void)
Q_MATHS_META_REGISTER(qCControlPointCurve, MathsKind_Plain, &qMetaConstruct<qCControlPointCurve>,
                      &FillControlPointCurve, void)
Q_MATHS_META_REGISTER(qCFloatRamp, MathsKind_Plain, &qMetaConstruct<qCFloatRamp>, &FillFloatRamp, void)
Q_MATHS_META_REGISTER(qCVec2Ramp, MathsKind_Plain, &qMetaConstruct<qCVec2Ramp>, &FillVec2Ramp, void)
Q_MATHS_META_REGISTER(qCColorRamp, MathsKind_Plain, &qMetaConstruct<qCColorRamp>, &FillColorRamp, void)
Q_MATHS_META_REGISTER(qCFloatInterval, MathsKind_Plain, &qMetaConstruct<qCFloatInterval>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qCIntInterval, MathsKind_Plain, &qMetaConstruct<qCIntInterval>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qCUIntInterval, MathsKind_Plain, &qMetaConstruct<qCUIntInterval>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qCColorInterval, MathsKind_Plain, &qMetaConstruct<qCColorInterval>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qCVec3Interval, MathsKind_Plain, &qMetaConstruct<qCVec3Interval>,
                      &FillNothing, void)
Q_MATHS_META_REGISTER(qCFloatEaseCurve, MathsKind_Plain, &qMetaConstruct<qCFloatEaseCurve>, &FillFloatEaseCurve,
                      void)
Q_MATHS_META_REGISTER(qCVec2EaseCurve, MathsKind_Plain, &qMetaConstruct<qCVec2EaseCurve>, &FillVec2EaseCurve, void)
Q_MATHS_META_REGISTER(qIAxisValueCompute, MathsKind_Abstract, nullptr, &FillAxisValueCompute, void)
Q_MATHS_META_REGISTER(qCVec3ValueCompute, MathsKind_Polymorphic, &qMetaConstruct<qCVec3ValueCompute>,
                      &FillVec3ValueCompute, qIAxisValueCompute)
Q_MATHS_META_REGISTER(qIValueCompute, MathsKind_Abstract, nullptr, &FillValueCompute, void)
Q_MATHS_META_REGISTER(qCColorValueCompute, MathsKind_Polymorphic, &qMetaConstruct<qCColorValueCompute>,
                      &FillColorValueCompute, qIValueCompute)

qIMetaClass* qCCone::GetMetaClass() const
{
    // Reached through DynamicClassByTypeId when a qCCone object is asked for its class. Null while
    // there is neither a registry nor a class created earlier.
    return qSTMathsMetaClass<qCCone>::Get();
}

qIMetaClass* qCTruncatedCone::GetMetaClass() const
{
    // Names its own type: a definition inherited from qCCone would report the base's class for a
    // truncated cone.
    return qSTMathsMetaClass<qCTruncatedCone>::Get();
}

qIMetaClass* qCLine3d::GetMetaClass() const
{
    // The class returned here is the one that carries the point, segment and whole-line accesses,
    // as FillLine3d attaches them.
    return qSTMathsMetaClass<qCLine3d>::Get();
}

qIMetaClass* qCThickLine3d::GetMetaClass() const
{
    // Creating this class on demand also creates that of qCLine3d when it is not ready, through
    // the base step of CreateMathsClass.
    return qSTMathsMetaClass<qCThickLine3d>::Get();
}
