/*
 * Lets callers reach methods and fields of an object through reflection, with variants as the
 * values. A call runs from a lookup by id or name to the method's Invoke, which has CheckArguments
 * accept the variants before ValueStorage hands out their memory. Reads and writes of fields take
 * the same path through ReadField and WriteField. A failed lookup gives its message and returns
 * null; the next step turns that null into false without a second message. The extras of an
 * argument live in the argument's own call data and are changed by reading the whole record,
 * altering it and writing it back.
 */
#include "meta/MetaMethod.h"

#include "maths/SmallTypes.h"
#include "meta/MetaField.h"
#include "meta/MetaText.h"
#include "meta/Units.h"

#include <cstring>

// The record is four pointers, which is exactly 32 bytes where a pointer takes eight. Another
// member would stop the build here instead of letting the memcpy calls below run past the call
// data.
static_assert(sizeof(qSMetaArgumentInfo) <= 32, "the argument info lives in the argument's call data");

namespace
{
// Null and unnamed items give a placeholder, so the messages below can pass the result to %s
// without a test.
const char* NameOf(const qIMetaItem* item)
{
    return item && !item->GetName().IsEmpty() ? item->GetName().GetData() : "(unnamed)";
}

const char* OwnerNameOf(const qIMetaMember& member)
{
    return NameOf(member.GetOwner());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Arguments

qSMetaArgumentInfo GetMetaArgumentInfo(const qCMetaArgument& argument)
{
    qSMetaArgumentInfo info;
    // The const_cast only serves to reach the accessor; the bytes are copied out and the argument
    // is not changed.
    std::memcpy(&info, const_cast<qCMetaArgument&>(argument).GetArgumentData(), sizeof(info));
    return info;
}

void SetMetaArgumentInfo(qCMetaArgument& argument, const qSMetaArgumentInfo& info)
{
    std::memcpy(argument.GetArgumentData(), &info, sizeof(info));
}

void SetMetaArgumentUnit(qCMetaArgument& argument, const qCUnit* unit)
{
    // The record is read first so that the default text and the range set earlier survive the
    // write.
    qSMetaArgumentInfo info = GetMetaArgumentInfo(argument);
    info.m_pUnit = unit;
    const qCUnit* display = unit ? unit->GetDimensionDisplayUnit() : nullptr;
    // A unit that is already its dimension's display unit stores null here. A null unit makes both
    // sides null as well, which removes the display unit left by an earlier call.
    info.m_pDisplayUnit = display != unit ? display : nullptr;
    SetMetaArgumentInfo(argument, info);
}

void SetMetaArgumentDefaultText(qCMetaArgument& argument, const qChar* text)
{
    qSMetaArgumentInfo info = GetMetaArgumentInfo(argument);
    // Only the pointer is stored, so the text must stay valid as long as the argument may be asked
    // for it.
    info.m_pDefaultText = text;
    SetMetaArgumentInfo(argument, info);
}

void SetMetaArgumentRange(qCMetaArgument& argument, const qSMetaArgumentRange* range)
{
    qSMetaArgumentInfo info = GetMetaArgumentInfo(argument);
    info.m_pRange = range;
    SetMetaArgumentInfo(argument, info);
}

bool IsMetaArgumentCompatible(const qIMetaType* parameterType, const qCVariant& value)
{
    const qIMetaType* type = value.GetType();
    if (!parameterType || !type || value.IsEmpty())
        return false;
    // A value held as a reference stands for the object it refers to.
    if (type->GetKind() == MetaKind_ReferenceType)
    {
        // The storage of a reference variant holds an address. A null address is refused here
        // because ArgumentValue dereferences what ValueStorage returns without testing it.
        if (!*static_cast<void* const*>(value.GetValue()))
            return false;
        // With references on both sides the two reference types are compared directly, and nothing
        // is unwrapped.
        if (parameterType->GetKind() == MetaKind_ReferenceType)
            return type->IsKindOf(parameterType);
        // Here the parameter is taken by value, so the referred type is what has to fit: a
        // reference to a derived object passes for a parameter of its base type.
        type = static_cast<const qCReferenceMetaType*>(type)->GetReferred();
        if (!type)
            return false;
    }
    else if (parameterType->GetKind() == MetaKind_ReferenceType)
    {
        // The opposite case: a plain value offered to a reference parameter is measured against
        // the referred type, since the call binds to the variant's own storage.
        parameterType = static_cast<const qCReferenceMetaType*>(parameterType)->GetReferred();
        if (!parameterType)
            return false;
    }
    return type == parameterType || type->IsKindOf(parameterType);
}

// ---------------------------------------------------------------------------------------------
// qIMetaCall

qIMetaCall::qIMetaCall() : qIMetaMember(false, true)
{
    m_oReturn.SetName("return"_qs);
}

qIMetaCall::~qIMetaCall() = default;

void qIMetaCall::Clear()
{
    qIMetaMember::Clear();
    for (qCMetaArgument& argument : m_vArguments)
        argument.Clear();
    m_vArguments.Clear();
    m_oReturn.Clear();
    m_sShortName.Clear();
}

void qIMetaCall::SetName(const qCTStringRef<qChar>& name)
{
    qIMetaMember::SetName(name);
    // Taken from the stored name, so the base call must come first. FindMetaMethodByName compares
    // with this text, which is why a rename has to pass through this override.
    m_sShortName.Assign(StripCallPrefix(GetName()));
}

void qIMetaCall::SetArgumentNames(std::initializer_list<qCTStringRef<qChar>> names)
{
    u32 i = 0;
    for (const qCTStringRef<qChar>& name : names)
    {
        // With two arguments and three names the third name is dropped; with one name the second
        // argument keeps the name it had.
        if (i >= m_vArguments.GetCount())
            break;
        m_vArguments[i++].SetName(name);
    }
}

bool qIMetaCall::CheckArguments(const qCVariantVector& arguments) const
{
    const u32 count = m_vArguments.GetCount();
    if (count == 0)
        return true; // the vector is ignored
    // The counts must agree before the loop, which indexes both vectors with one counter, as the
    // call itself does later.
    if (arguments.GetCount() != count)
    {
        MetaMessage("The call '%s' of '%s' takes %u arguments, not %u", NameOf(this), OwnerNameOf(*this), count,
                    arguments.GetCount());
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        // A parameter whose type has no reflection is null here. It is never compatible, so such a
        // method refuses every call that reaches this loop.
        const qIMetaType* parameterType = m_vArguments[i].GetValueType();
        if (IsMetaArgumentCompatible(parameterType, arguments[i]))
            continue;
        qCTString<qChar> expected;
        qCTString<qChar> given;
        if (parameterType)
            parameterType->AppendName(expected);
        // An empty variant is reported as "nothing" even when it still carries a type.
        if (const qIMetaType* type = arguments[i].GetType(); type && !arguments[i].IsEmpty())
            type->AppendName(given);
        // The argument number in the message counts from zero.
        MetaMessage("The call '%s' of '%s' refuses argument %u ('%s'): '%s' given, '%s' expected", NameOf(this),
                    OwnerNameOf(*this), i, NameOf(&m_vArguments[i]), given.IsEmpty() ? "nothing" : given.GetData(),
                    expected.IsEmpty() ? "an unreflected type" : expected.GetData());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Invocation helpers

namespace qMetaCallDetail
{
// Removes one level of indirection: a variant holding a value gives its own storage, a variant
// holding a reference gives the address stored in it. Either way the caller gets a pointer to the
// object itself.
void* ValueStorage(const qCVariant& value)
{
    void* storage = value.GetValue();
    const qIMetaType* type = value.GetType();
    if (storage && type && type->GetKind() == MetaKind_ReferenceType)
        return *static_cast<void**>(storage);
    return storage;
}

// For a method returning a reference, value points to a variable holding the address and type is
// the reference type, so the address is copied and not the object behind it.
bool AssignResult(qCVariant& result, const qIMetaType* type, const void* value)
{
    if (result.SetOwnedCopy(type, value))
        return true;
    MetaMessage("The result of type '%s' could not be copied", NameOf(type));
    return false;
}

void ReportRefusedCall(const qIMetaCall& call, const char* reason)
{
    MetaMessage("The call '%s' of '%s' is refused: %s", NameOf(&call), OwnerNameOf(call), reason);
}

// Takes charge of method at once: on failure it is deleted here, and RegisterMetaMethod then
// returns null instead of the dead pointer.
bool AttachMetaMethod(qIMetaClass* meta, qIMetaMethod* method, u32 id, const qCTStringRef<qChar>& name,
                      std::initializer_list<qCTStringRef<qChar>> argumentNames)
{
    // A null meta also ends in the branch below, because dynamic_cast of null gives null.
    auto* cls = dynamic_cast<qCMetaClass*>(meta);
    if (!cls)
    {
        MetaMessage("The method '%.*s' cannot be attached to '%s'", int(name.GetLength()), name.GetData(), NameOf(meta));
        delete method;
        return false;
    }
    InitRegisteredMember(method, id, name, MetaMemberGroup());
    // The constructor of the method has already sized the argument list from the signature, so the
    // names find their slots.
    method->SetArgumentNames(argumentNames);
    cls->AddMethod(method);
    return true;
}
} // namespace qMetaCallDetail

// ---------------------------------------------------------------------------------------------
// Calls and properties by id and by name

qIMetaMethod* FindMetaMethod(const qIMetaClass* meta, u32 id)
{
    qIMetaMethod* method = meta ? meta->FindMethodById(id, true) : nullptr;
    if (!method)
        MetaMessage("No method of id 0x%08X in '%s'", id, NameOf(meta));
    return method;
}

qIMetaMethod* FindMetaMethodByName(const qIMetaClass* meta, const qCTStringRef<qChar>& name)
{
    if (meta && !name.IsEmpty())
    {
        // Full names are tried through the whole base chain before any short name. If a derived
        // class has Sc_SetTitle and its base has SetTitle, asking for SetTitle gives the method of
        // the base.
        if (qIMetaMethod* method = meta->FindMethodByName(name, true))
            return method;
        // Among short names the class nearest to meta wins, as the walk goes from the class up to
        // its bases.
        for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
            for (qIMetaMember* member : c->GetMemberList(EMetaMemberList::Methods))
                if (static_cast<qIMetaMethod*>(member)->GetShortName() == name)
                    return static_cast<qIMetaMethod*>(member);
    }
    MetaMessage("No method named '%.*s' in '%s'", int(name.GetLength()), name.GetData(), NameOf(meta));
    return nullptr;
}

namespace
{
bool InvokeFound(const qIMetaMethod* method, void* object, const qCVariantVector& arguments, qCVariant* result)
{
    return method && method->Invoke(object, arguments, result);
}

// Gives its own message for a missing class; the callers then stop, so the lookup does not add a
// second one.
const qIMetaClass* ClassOf(const qCTypedPtr& target)
{
    if (!target.m_pMetaClass)
        MetaMessage("A typed pointer without class cannot be called");
    return target.m_pMetaClass;
}
} // namespace

bool InvokeMetaMethod(void* object, const qIMetaClass* meta, u32 id, const qCVariantVector& arguments,
                      qCVariant* result)
{
    return InvokeFound(FindMetaMethod(meta, id), object, arguments, result);
}

bool InvokeMetaMethodByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name,
                            const qCVariantVector& arguments, qCVariant* result)
{
    return InvokeFound(FindMetaMethodByName(meta, name), object, arguments, result);
}

bool InvokeMetaMethod(const qCTypedPtr& target, u32 id, const qCVariantVector& arguments, qCVariant* result)
{
    const qIMetaClass* meta = ClassOf(target);
    return meta && InvokeMetaMethod(target.m_pObject, meta, id, arguments, result);
}

bool InvokeMetaMethodByName(const qCTypedPtr& target, const qCTStringRef<qChar>& name, const qCVariantVector& arguments,
                            qCVariant* result)
{
    const qIMetaClass* meta = ClassOf(target);
    return meta && InvokeMetaMethodByName(target.m_pObject, meta, name, arguments, result);
}

qIMetaField* FindMetaField(const qIMetaClass* meta, u32 id)
{
    qIMetaField* field = meta ? meta->FindFieldById<qIMetaField>(id, true) : nullptr;
    if (!field)
        MetaMessage("No field of id 0x%08X in '%s'", id, NameOf(meta));
    return field;
}

qIMetaField* FindMetaFieldByName(const qIMetaClass* meta, const qCTStringRef<qChar>& name)
{
    if (meta && !name.IsEmpty())
    {
        // The list counts before the depth: a property found in a base is preferred to an
        // attribute of the same name in the class itself.
        for (EMetaMemberList list : {EMetaMemberList::Properties, EMetaMemberList::Attributes})
            if (qIMetaMember* field = meta->FindMemberByName(list, name, true))
                return static_cast<qIMetaField*>(field);
        // Labels are the last resort. Those derived from names exist only after
        // BuildMetaClassLabels has run; before that, only labels set explicitly can match.
        for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
            for (qIMetaMember* field : c->GetMemberList(EMetaMemberList::Fields))
                if (field->GetLabel() == name)
                    return static_cast<qIMetaField*>(field);
    }
    MetaMessage("No field named '%.*s' in '%s'", int(name.GetLength()), name.GetData(), NameOf(meta));
    return nullptr;
}

namespace
{
bool ReadField(const qIMetaField* field, void* object, qCVariant& out)
{
    // No message here, since the lookup that returned null has already given one.
    if (!field)
        return false;
    if (!object)
    {
        MetaMessage("The field '%s' cannot be read without an object", NameOf(field));
        return false;
    }
    return field->GetValue(object, out);
}

bool WriteField(const qIMetaField* field, void* object, const qCVariant& value)
{
    if (!field)
        return false;
    if (!object || !field->IsWritable())
    {
        MetaMessage("The field '%s' of '%s' cannot be written", NameOf(field), OwnerNameOf(*field));
        return false;
    }
    // The type is checked before the write, so a refused value leaves the object as it was.
    if (!value.IsKindOf(field->GetValueType()))
    {
        MetaMessage("The field '%s' of '%s' refuses a value of another type", NameOf(field), OwnerNameOf(*field));
        return false;
    }
    // The constrained write has the last word: its result is passed on, and it can still be false
    // after the checks above.
    return field->SetValueConstrained(object, value);
}
} // namespace

bool GetMetaPropertyValue(void* object, const qIMetaClass* meta, u32 id, qCVariant& out)
{
    return ReadField(FindMetaField(meta, id), object, out);
}

bool GetMetaPropertyValueByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name, qCVariant& out)
{
    return ReadField(FindMetaFieldByName(meta, name), object, out);
}

bool SetMetaPropertyValue(void* object, const qIMetaClass* meta, u32 id, const qCVariant& value)
{
    return WriteField(FindMetaField(meta, id), object, value);
}

bool SetMetaPropertyValueByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name,
                                const qCVariant& value)
{
    return WriteField(FindMetaFieldByName(meta, name), object, value);
}
