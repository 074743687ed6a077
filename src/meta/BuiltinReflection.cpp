/*
 * Builds the meta classes of the value types the reflection supplies itself, and hands them out
 * through accessors. Most of them share one path: a creator describes its type to
 * CreateBuiltinClass, which adopts a registered class or makes, fills and publishes a new one, and
 * leaves the pointer in a global. A creator can be reached through its registration stub or
 * through an accessor that finds the global unusable. The easing enumeration takes its pointer and
 * creator from the enum template instead, and the hashed name has only its fill callback here.
 */
#include "meta/BuiltinReflection.h"

#include "kernel/hashing/HashId.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/color/Color.h"
#include "maths/SmallTypes.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/Variant.h"

namespace
{
// Being ready is not enough: a class that is no longer registered must also make the accessor run
// the creator again.
bool IsUsable(const qIMetaClass* meta)
{
    return IsMetaClassReady(meta) && IsMetaClassRegistered(meta);
}

// Everything CreateBuiltinClass needs to know about one type. The creators fill it by position,
// and name and label share a type, as do size and alignment, so a swapped pair would still
// compile.
struct qSBuiltinClass
{
    u32 m_uTypeId;
    qCTStringRef<qChar> m_sName;
    qCTStringRef<qChar> m_sLabel;
    u64 m_uSize;
    u64 m_uAlignment;
    qFnMetaConstruct m_pfnConstruct;
    qFnMetaCopyConstruct m_pfnCopy;
    qFnMetaDestroy m_pfnDestroy;
    // May be null for a type with no members to register, as for the typed pointer.
    qFnMetaClassFill m_pfnFill;
};

// The creation callback of a built-in class: the class registered under the type id, else a new
// one, stored in its global before it is published.
void CreateBuiltinClass(qIMetaClass*& global, const qSBuiltinClass& desc)
{
    // The result is dropped; the call is made so that the registry exists before it is searched.
    MetaRegistry();
    if (qIMetaClass* found = FindMetaClassById(desc.m_uTypeId, false))
    {
        // The found class is taken as it stands: its name, label, layout and callbacks are not
        // overwritten, and the fill callback is not handed on.
        global = found;
        return;
    }
    auto* meta = new qCMetaClass;
    global = meta;
    meta->SetName(desc.m_sName);
    meta->SetLabel(desc.m_sLabel);
    meta->SetTypeId(desc.m_uTypeId);
    meta->SetLayout(desc.m_uSize, desc.m_uAlignment);
    meta->SetCallbacks(desc.m_pfnConstruct, desc.m_pfnCopy, desc.m_pfnDestroy);
    // Publishing comes last, so that whoever finds the class sees its name, id, layout and
    // callbacks already set.
    PublishMetaClass(meta, desc.m_pfnFill);
}

// Runs the creator only when the global cannot be used, then reads the global again through the
// reference. The creator must therefore store into that same global; pairing it with another one
// would return the stale pointer.
qIMetaClass* GetOrCreate(qIMetaClass*& global, void (*create)())
{
    if (!IsUsable(global))
        create();
    return global;
}

// ---------------------------------------------------------------------------------------------
// qCUniqueId

qIMetaClass* gUniqueIdMetaClass = nullptr;

template <auto Member>
void AddUniqueIdWord(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name)
{
    // Read-only: editors and the synchroniser skip the words; the serializer still streams them.
    if (auto* word = RegisterMetaAttribute<qCUniqueId, Member>(meta, id, name, " "_qs))
        word->SetReadOnly(true);
}

// Each id is the first word's id plus the word's position, so the third word gets 17854. Changing
// the order of the ids would attach them to other words.
void FillUniqueId(qIMetaClass* meta)
{
    AddUniqueIdWord<&qCUniqueId::m_u32Val1>(meta, BuiltinMemberId_UniqueIdWord1, "m_u32Val1"_qs);
    AddUniqueIdWord<&qCUniqueId::m_u32Val2>(meta, BuiltinMemberId_UniqueIdWord1 + 1, "m_u32Val2"_qs);
    AddUniqueIdWord<&qCUniqueId::m_u32Val3>(meta, BuiltinMemberId_UniqueIdWord1 + 2, "m_u32Val3"_qs);
    AddUniqueIdWord<&qCUniqueId::m_u32Val4>(meta, BuiltinMemberId_UniqueIdWord1 + 3, "m_u32Val4"_qs);
}

void CreateUniqueId()
{
    CreateBuiltinClass(gUniqueIdMetaClass,
                       {BuiltinTypeId_UniqueId, "qCUniqueId"_qs, "Unique identifier"_qs, sizeof(qCUniqueId),
                        alignof(qCUniqueId), &qMetaConstruct<qCUniqueId>, &qMetaCopyConstruct<qCUniqueId>,
                        &qMetaDestroy<qCUniqueId>, &FillUniqueId});
}

// ---------------------------------------------------------------------------------------------
// qCColor

qIMetaClass* gColorMetaClass = nullptr;

template <auto Member>
void AddColorChannel(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name)
{
    // Registration may yield null, so the flag is cleared only on a channel that was really made.
    if (auto* channel = RegisterMetaAttribute<qCColor, Member>(meta, id, name))
        channel->SetFlags(MetaItem_Trait1, false);
}

// The ids follow the order red, green, blue, alpha, so alpha gets 17845.
void FillColor(qIMetaClass* meta)
{
    AddColorChannel<&qCColor::m_fR>(meta, BuiltinMemberId_ColorR, "m_fR"_qs);
    AddColorChannel<&qCColor::m_fG>(meta, BuiltinMemberId_ColorR + 1, "m_fG"_qs);
    AddColorChannel<&qCColor::m_fB>(meta, BuiltinMemberId_ColorR + 2, "m_fB"_qs);
    AddColorChannel<&qCColor::m_fA>(meta, BuiltinMemberId_ColorR + 3, "m_fA"_qs);
}

void CreateColor()
{
    CreateBuiltinClass(gColorMetaClass,
                       {BuiltinTypeId_Color, "qCColor"_qs, "Color"_qs, sizeof(qCColor), alignof(qCColor),
                        &qMetaConstruct<qCColor>, &qMetaCopyConstruct<qCColor>, &qMetaDestroy<qCColor>, &FillColor});
}

// ---------------------------------------------------------------------------------------------
// qCVariant

qIMetaClass* gVariantMetaClass = nullptr;

// "Value" has no type of its own: it is whatever the variant holds.
void FillVariant(qIMetaClass* meta)
{
    // The fill callback receives the general interface, while AddProperty belongs to qCMetaClass.
    // A class of another kind is left without the property.
    auto* cls = dynamic_cast<qCMetaClass*>(meta);
    if (!cls)
        return;
    auto* property = new qCVariantValueMetaProperty;
    // The id and name are set before the property is added, so the class receives a complete
    // member.
    InitRegisteredMember(property, BuiltinMemberId_VariantValue, "Value"_qs, qCTStringRef<qChar>());
    cls->AddProperty(property);
}

// Two variants are equal when they hold equal values of one type (or both hold nothing); their
// bytes (pointers and padding) say nothing.
bool VariantEquals(const void* a, const void* b)
{
    // A null pointer equals nothing, not even another null pointer.
    if (!a || !b)
        return false;
    const auto& x = *static_cast<const qCVariant*>(a);
    const auto& y = *static_cast<const qCVariant*>(b);
    // Settles each case with an empty side here, so the comparison below only meets variants that
    // hold a value.
    if (x.IsEmpty() || y.IsEmpty())
        return x.IsEmpty() && y.IsEmpty();
    // The types are compared as pointers first, and Equals runs only when they match. An integer 1
    // and a float 1.0 are therefore different, and Equals never gets a value of a foreign type.
    return x.GetType() == y.GetType() && x.GetType()->Equals(x.GetValue(), y.GetValue());
}

void CreateVariant()
{
    CreateBuiltinClass(gVariantMetaClass,
                       {BuiltinTypeId_Variant, "qCVariant"_qs, "Variant"_qs, sizeof(qCVariant), alignof(qCVariant),
                        &qMetaConstruct<qCVariant>, &qMetaCopyConstruct<qCVariant>, &qMetaDestroy<qCVariant>,
                        &FillVariant});
    // This runs after CreateBuiltinClass, so the comparison is installed on an adopted class as
    // well as on a new one. The cast is needed because an adopted class need not be a qCMetaClass.
    if (auto* meta = dynamic_cast<qCMetaClass*>(gVariantMetaClass))
        meta->SetEqualsCallback(&VariantEquals);
}

// ---------------------------------------------------------------------------------------------
// qCTypedPtr

qIMetaClass* gTypedPtrMetaClass = nullptr;

void CreateTypedPtr()
{
    // The last entry is a null fill callback: no members are registered for this type.
    CreateBuiltinClass(gTypedPtrMetaClass,
                       {BuiltinTypeId_TypedPtr, "qCTypedPtr"_qs, "Typed pointer"_qs, sizeof(qCTypedPtr),
                        alignof(qCTypedPtr), &qMetaConstruct<qCTypedPtr>, &qMetaCopyConstruct<qCTypedPtr>,
                        &qMetaDestroy<qCTypedPtr>, nullptr});
    // Applied to whatever class the global now holds, new or adopted, provided it is ready.
    if (IsMetaClassReady(gTypedPtrMetaClass))
        gTypedPtrMetaClass->SetFlags(MetaItem_Trait2, true);
}

// ---------------------------------------------------------------------------------------------
// qSEase::EType

constexpr qSMetaEnumValueDesc kEaseValues[] = {
    {0, "InSine", "InSine"},         {1, "OutSine", "OutSine"},           {2, "InOutSine", "InOutSine"},
    {3, "InQuad", "InQuad"},         {4, "OutQuad", "OutQuad"},           {5, "InOutQuad", "InOutQuad"},
    {6, "InCubic", "InCubic"},       {7, "OutCubic", "OutCubic"},         {8, "InOutCubic", "InOutCubic"},
    {9, "InQuart", "InQuart"},       {10, "OutQuart", "OutQuart"},        {11, "InOutQuart", "InOutQuart"},
    {12, "InQuint", "InQuint"},      {13, "OutQuint", "OutQuint"},        {14, "InOutQuint", "InOutQuint"},
    {15, "InExpo", "InExpo"},        {16, "OutExpo", "OutExpo"},          {17, "InOutExpo", "InOutExpo"},
    {18, "InCirc", "InCirc"},        {19, "OutCirc", "OutCirc"},          {20, "InOutCirc", "InOutCirc"},
    {21, "InBack", "InBack"},        {22, "OutBack", "OutBack"},          {23, "InOutBack", "InOutBack"},
    {24, "InElastic", "InElastic"},  {25, "OutElastic", "OutElastic"},    {26, "InOutElastic", "InOutElastic"},
    {27, "InBounce", "InBounce"},    {28, "OutBounce", "OutBounce"},      {29, "InOutBounce", "InOutBounce"},
    {30, "Linear", "Linear"},
};
// Stops the build when the enumeration grows without a new row here; the values 0 to 30 make 31
// rows. It compares only the counts, so a row with a wrong value or name would still pass.
static_assert(sizeof(kEaseValues) / sizeof(kEaseValues[0]) == qSEase::Count);

void FillEaseType(qIMetaClass* meta)
{
    // The count is computed from the table, so adding a row needs no second edit here.
    FillEnumMetaClass(meta, "qSEase::EType", nullptr, kEaseValues, u32(sizeof(kEaseValues) / sizeof(kEaseValues[0])));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qCUnitConvert: a value class whose registration routines are written out here, so that its
// label is set when it is made, as for the other built-in classes.

namespace
{
using qSUnitConvertRegistration =
    qSTMetaClassRegistration<qCUnitConvert, qCNullClass, MetaClassOption_ValueType | MetaClassOption_ByTypeId>;

// Registers no members, but Configure and the creator below both take a fill callback.
void FillUnitConvert(qIMetaClass*)
{
}
} // namespace

void qCUnitConvert::_CreateMetaClass()
{
    // The pointer is kept in the class's own static instead of a global of this file, so the stub
    // and the accessor below must name that static too.
    CreateBuiltinClass(s_pMetaClass,
                       {kTypeId, _GetClassName(), "Unit"_qs, sizeof(qCUnitConvert), alignof(qCUnitConvert),
                        &qMetaConstruct<qCUnitConvert>, &qMetaCopyConstruct<qCUnitConvert>,
                        &qMetaDestroy<qCUnitConvert>, &FillUnitConvert});
}

const qCTStringRef<qChar>& qCUnitConvert::_GetClassName()
{
    // A local static is built on the first call, so the name can be used while other files are
    // still running their static initialisers. It also lets the method return a reference that
    // stays valid.
    static const qCTStringRef<qChar> s_Name = "qCUnitConvert"_qs;
    return s_Name;
}

void qCUnitConvert::_ConfigureMetaClass(qIMetaClass* meta)
{
    // Passes this file's own fill callback, whereas Init and Declare below hand on the one they
    // are given.
    qSUnitConvertRegistration::Configure(meta, &FillUnitConvert);
}

void qCUnitConvert::_InitMetaClass(qIMetaClass* meta, qFnMetaClassFill fill)
{
    qSUnitConvertRegistration::Init(meta, fill);
}

void qCUnitConvert::_DeclareMetaClass(qIMetaClass* meta, qFnMetaClassFill fill)
{
    qSUnitConvertRegistration::Declare(meta, fill);
}

// ---------------------------------------------------------------------------------------------
// Registration stubs and accessors

namespace
{
// Each stub pairs a class pointer with the function that sets it. The pointers defined in this
// file start as constant nulls, so they are in place before the stubs' constructors run. A new
// built-in class needs a stub here as well as an accessor.
const qSMetaRegistrationStub s_UniqueIdStub(gUniqueIdMetaClass, &CreateUniqueId);
const qSMetaRegistrationStub s_UnitConvertStub(qCUnitConvert::s_pMetaClass, &qCUnitConvert::_CreateMetaClass);
const qSMetaRegistrationStub s_ColorStub(gColorMetaClass, &CreateColor);
const qSMetaRegistrationStub s_VariantStub(gVariantMetaClass, &CreateVariant);
const qSMetaRegistrationStub s_TypedPtrStub(gTypedPtrMetaClass, &CreateTypedPtr);
} // namespace

// Ties the fill callback to the enumeration's meta class; without it the easing names in the table
// above would not reach that class.
Q_META_ENUM_REGISTER(qSEase::EType, &FillEaseType)

qIMetaClass* GetUniqueIdMetaClass()
{
    // Goes through the same creator as the stub, so either may come first: the creator looks the
    // type id up before making a class.
    return GetOrCreate(gUniqueIdMetaClass, &CreateUniqueId);
}

qIMetaClass* GetColorMetaClass()
{
    return GetOrCreate(gColorMetaClass, &CreateColor);
}

qIMetaClass* GetVariantMetaClass()
{
    return GetOrCreate(gVariantMetaClass, &CreateVariant);
}

qIMetaClass* GetTypedPtrMetaClass()
{
    return GetOrCreate(gTypedPtrMetaClass, &CreateTypedPtr);
}

qIMetaClass* GetUnitConvertMetaClass()
{
    return GetOrCreate(qCUnitConvert::s_pMetaClass, &qCUnitConvert::_CreateMetaClass);
}

qIMetaClass* GetEaseTypeMetaClass()
{
    // The pointer and the creator both come from the enum template, so no global of this file is
    // involved.
    return GetOrCreate(qSTMetaEnum<qSEase::EType>::s_pMetaClass, &qSTMetaEnum<qSEase::EType>::_CreateMetaClass);
}

// ---------------------------------------------------------------------------------------------
// qCHashId's property

void FillHashIdMetaClass(qIMetaClass* meta)
{
    // "GetNameString/SetNameString": setting the name hashes it as given (case kept).
    auto* property = RegisterMetaProperty<qCHashId>(meta, BuiltinMemberId_HashIdName,
                                                    "GetNameString/SetNameString"_qs, &qCHashId::GetNameString,
                                                    &qCHashId::SetNameString);
    // The property is registered under the names of its two accessors, so the label supplies a
    // short name for display.
    if (property)
        property->SetLabel("Name"_qs);
}
