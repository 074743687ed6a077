/*
 * Binds the script value classes to serialization and to the reflection that exposes their Sc_
 * methods. The overloads of SerializeValue let one template body store a bool, an integer or a
 * float. The registration helpers attach the inherited template methods to the concrete classes,
 * because the value templates have no meta class to carry them. The fixed ids come from a base id
 * plus an offset, so the order and the number of the registrations are part of the layout. The
 * explicit instantiations emit the template bodies for the types used; a new value type needs an
 * overload, an instantiation and a registration.
 */
#include "game_objects/ScriptValue.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

namespace
{
// Overload resolution on the type of the value picks the serializer call, so the templates below
// need no branch on T. The match is by reference, so a type without its own overload fails to
// compile instead of being converted.
bool SerializeValue(qISerializer& s, bool& value, const char* label)
{
    return s.SerializeBool(value, label);
}
bool SerializeValue(qISerializer& s, i32& value, const char* label)
{
    return s.SerializeInt(value, label);
}
bool SerializeValue(qISerializer& s, f32& value, const char* label)
{
    return s.SerializeFloat(value, label);
}

void FillState(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    meta->SetLabel(label);
}

void FillBoolState(qIMetaClass* meta)
{
    FillState(meta, "Boolean script value state"_qs);
}
void FillIntState(qIMetaClass* meta)
{
    FillState(meta, "Integer script value state"_qs);
}
void FillFloatState(qIMetaClass* meta)
{
    FillState(meta, "Float script value state"_qs);
}

// Listed game-object classes carry the flag 0x4.
void FillValueClass(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    meta->SetLabel(label);
    meta->SetFlags(MetaItem_Trait2, true);
}

// The methods both templates share, then (for scalars) the rest, in registration order.
template <class C, class T>
void RegisterCommonMethods(qIMetaClass* meta, u32 firstId)
{
    using V = qCTScriptValueGO<T>;
    // The methods are members of the template V but are registered for C, the concrete class. This
    // block takes four ids, firstId to firstId + 3; callers continue at firstId + 4.
    RegisterMetaMethod<C>(meta, firstId, "Sc_GetInitial"_qs, &V::Sc_GetInitial);
    RegisterMetaMethod<C>(meta, firstId + 1, "Sc_GetCurrent"_qs, &V::Sc_GetCurrent);
    RegisterMetaMethod<C>(meta, firstId + 2, "Sc_SetCurrent"_qs, &V::Sc_SetCurrent, {"NewValue"_qs});
    RegisterMetaMethod<C>(meta, firstId + 3, "Sc_Reset"_qs, &V::Sc_Reset);
}

// ids: the first nine methods from firstId on, then the four comparisons from compareId on.
template <class C, class T>
void RegisterScalarMethods(qIMetaClass* meta, u32 firstId, u32 compareId)
{
    using S = qCTScalarScriptValueGO<T>;
    // The common methods take offsets 0 to 3 and the ones below offsets 4 to 9, so ten consecutive
    // ids must be free from firstId on. For the integer value that is 0x02A10C0D to 0x02A10C16.
    RegisterCommonMethods<C, T>(meta, firstId);
    RegisterMetaMethod<C>(meta, firstId + 4, "Sc_Increment"_qs, &S::Sc_Increment, {"Amount"_qs});
    RegisterMetaMethod<C>(meta, firstId + 5, "Sc_Decrement"_qs, &S::Sc_Decrement, {"Amount"_qs});
    RegisterMetaMethod<C>(meta, firstId + 6, "Sc_IncrementByOne"_qs, &S::Sc_IncrementByOne);
    RegisterMetaMethod<C>(meta, firstId + 7, "Sc_DecrementByOne"_qs, &S::Sc_DecrementByOne);
    RegisterMetaMethod<C>(meta, firstId + 8, "Sc_Negate"_qs, &S::Sc_Negate);
    RegisterMetaMethod<C>(meta, firstId + 9, "Sc_GetCurrentIsInitial"_qs, &S::Sc_GetCurrentIsInitial);
    // The comparisons have a base of their own because their ids need not follow the others: the
    // integer ones start right after, at 0x02A10C17, while the float ones start at 0x02A10C1E, far
    // below that class's first id of 0x02A10C78.
    RegisterMetaMethod<C>(meta, compareId, "Sc_GetCurrentIsLowerThanInitial"_qs, &S::Sc_GetCurrentIsLowerThanInitial);
    RegisterMetaMethod<C>(meta, compareId + 1, "Sc_GetCurrentIsLowerOrEqualThanInitial"_qs,
                          &S::Sc_GetCurrentIsLowerOrEqualThanInitial);
    RegisterMetaMethod<C>(meta, compareId + 2, "Sc_GetCurrentIsHigherThanInitial"_qs,
                          &S::Sc_GetCurrentIsHigherThanInitial);
    RegisterMetaMethod<C>(meta, compareId + 3, "Sc_GetCurrentIsHigherOrEqualThanInitial"_qs,
                          &S::Sc_GetCurrentIsHigherOrEqualThanInitial);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The state template: one meta class for its three instances.

template <class T>
void qCTScriptValueGOState<T>::_CreateMetaClass()
{
    qSTMetaClassRegistration<qCTScriptValueGOState<T>, qIGoState, MetaClassOption_None>::Create();
}

template <class T>
const qCTStringRef<qChar>& qCTScriptValueGOState<T>::_GetClassName()
{
    // Static because the function returns a reference. The name has no type argument, so the bool,
    // integer and float instances all report the same one.
    static const qCTStringRef<qChar> s_Name = "qCTScriptValueGOState"_qs;
    return s_Name;
}

template <class T>
void qCTScriptValueGOState<T>::_ConfigureMetaClass(qIMetaClass* meta)
{
    // No fill function is passed here; the labels are set on the three concrete state classes by
    // the functions above.
    qSTMetaClassRegistration<qCTScriptValueGOState<T>, qIGoState, MetaClassOption_None>::Configure(meta, nullptr);
}

template <class T>
void qCTScriptValueGOState<T>::_InitMetaClass(qIMetaClass* meta, qFnMetaClassFill fill)
{
    qSTMetaClassRegistration<qCTScriptValueGOState<T>, qIGoState, MetaClassOption_None>::Init(meta, fill);
}

template <class T>
void qCTScriptValueGOState<T>::_DeclareMetaClass(qIMetaClass* meta, qFnMetaClassFill fill)
{
    qSTMetaClassRegistration<qCTScriptValueGOState<T>, qIGoState, MetaClassOption_None>::Declare(meta, fill);
}

template <class T>
bool qCTScriptValueGOState<T>::Serialize(qISerializer& s)
{
    // The base part comes first, in reading and in writing. If it fails, the value is neither read
    // nor written and the failure is returned.
    return qIGoState::Serialize(s) && SerializeValue(s, m_tValue, "m_tValue");
}

// The member bodies live in this source file, so other units can link to them only through these
// instantiations.
template class qCTScriptValueGOState<bool>;
template class qCTScriptValueGOState<i32>;
template class qCTScriptValueGOState<f32>;

// ---------------------------------------------------------------------------------------------
// Values

template <class T>
bool qCTScriptValueGO<T>::Serialize(qISerializer& s)
{
    // The current value is left out on purpose: OnGameStart overwrites it with the initial value,
    // and a save carries it in the state object instead.
    return qIScriptValueGO::Serialize(s) && SerializeValue(s, m_tInitialValue, "m_tInitialValue");
}

// The scalar templates further down exist for i32 and f32 only: stepping and ordering are not
// offered for bool.
template class qCTScriptValueGO<bool>;
template class qCTScriptValueGO<i32>;
template class qCTScriptValueGO<f32>;
template class qCTScalarScriptValueGO<i32>;
template class qCTScalarScriptValueGO<f32>;

bool qIScriptValueGO::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s))
        return false;
    // Writing always includes the switch, while reading takes it only from data of minor version 1
    // or higher. Trying to read it from 1.0 data would ask for a field that is not there, just
    // before the derived class reads its initial value.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeBool(m_bSavable, "m_bSavable");
    // Older data leaves m_bSavable as it was, which is true in a newly constructed object.
    return true;
}

void qIScriptValueGO::_RegisterMembers(qIMetaClass* meta)
{
    // Serialize tests the minor number set here. A further stored field needs a higher minor
    // number and a test of its own, or existing data can no longer be read.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Script value"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    // Registered once on the interface, since the member belongs to it and not to the concrete
    // values.
    RegisterMetaAttribute<qIScriptValueGO, &qIScriptValueGO::m_bSavable>(meta, 0x02A10BA3u, "m_bSavable"_qs);
}

void qCBoolScriptValueGO::_RegisterMembers(qIMetaClass* meta)
{
    FillValueClass(meta, "Boolean script value"_qs);
    using C = qCBoolScriptValueGO;
    // Takes 0x02A10BA4 to 0x02A10BA7, so the bool's own methods continue at 0x02A10BA8.
    RegisterCommonMethods<C, bool>(meta, 0x02A10BA4u);
    RegisterMetaMethod<C>(meta, 0x02A10BA8u, "Sc_SetTrue"_qs, &C::Sc_SetTrue);
    RegisterMetaMethod<C>(meta, 0x02A10BA9u, "Sc_SetFalse"_qs, &C::Sc_SetFalse);
    RegisterMetaMethod<C>(meta, 0x02A10BAAu, "Sc_Toggle"_qs, &C::Sc_Toggle);
    // The scalar values get this method from RegisterScalarMethods, which bool does not use, so it
    // is registered by hand.
    RegisterMetaMethod<C>(meta, 0x02A10BABu, "Sc_GetCurrentIsInitial"_qs, &C::Sc_GetCurrentIsInitial);
}

void qCIntScriptValueGO::_RegisterMembers(qIMetaClass* meta)
{
    FillValueClass(meta, "Integer script value"_qs);
    RegisterScalarMethods<qCIntScriptValueGO, i32>(meta, 0x02A10C0Du, 0x02A10C17u);
}

void qCFloatScriptValueGO::_RegisterMembers(qIMetaClass* meta)
{
    FillValueClass(meta, "Float script value"_qs);
    // The first argument covers 0x02A10C78 to 0x02A10C81, the second 0x02A10C1E to 0x02A10C21.
    // Swapping them would still compile but would give the methods each other's id ranges.
    RegisterScalarMethods<qCFloatScriptValueGO, f32>(meta, 0x02A10C78u, 0x02A10C1Eu);
}

// In the creation order of the unit: the interface first, so that the templates of the values
// (which have no class of their own) find it; each state before its value.
Q_META_CLASS_REGISTER(qIScriptValueGO, qIImmaterialGo, MetaClassOption_Abstract, &qIScriptValueGO::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBoolScriptValueGOState, qCTScriptValueGOState<bool>, MetaClassOption_None, &FillBoolState)
Q_META_CLASS_REGISTER(qCBoolScriptValueGO, qIScriptValueGO, MetaClassOption_None, &qCBoolScriptValueGO::_RegisterMembers)
Q_META_CLASS_REGISTER(qCIntScriptValueGOState, qCTScriptValueGOState<i32>, MetaClassOption_None, &FillIntState)
Q_META_CLASS_REGISTER(qCIntScriptValueGO, qIScriptValueGO, MetaClassOption_None, &qCIntScriptValueGO::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFloatScriptValueGOState, qCTScriptValueGOState<f32>, MetaClassOption_None, &FillFloatState)
Q_META_CLASS_REGISTER(qCFloatScriptValueGO, qIScriptValueGO, MetaClassOption_None,
                      &qCFloatScriptValueGO::_RegisterMembers)

static const qSMetaRegistrationStub s_FloatStateTemplateStub(qCTScriptValueGOState<f32>::s_pMetaClass,
                                                             &qCTScriptValueGOState<f32>::_CreateMetaClass);
static const qSMetaRegistrationStub s_IntStateTemplateStub(qCTScriptValueGOState<i32>::s_pMetaClass,
                                                           &qCTScriptValueGOState<i32>::_CreateMetaClass);
static const qSMetaRegistrationStub s_BoolStateTemplateStub(qCTScriptValueGOState<bool>::s_pMetaClass,
                                                            &qCTScriptValueGOState<bool>::_CreateMetaClass);
