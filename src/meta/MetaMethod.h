// Reflected calls: callable members described by their parameters (qCMetaArgument items, each with
// its meta type), a "return" argument and a short name (the name without its "Ui"/"Sc" call
// prefixes). qIMetaMethod is called on an object, qIMetaFunction without one.
//
// qCTMetaMethod<C, R, A...> binds a member function of C (C const for const member functions)
// returning R with up to four parameters. Its Invoke takes one variant per parameter and checks
// the count and each variant's type against the parameter's before calling: level data and tools
// drive these calls, and a mismatch is refused with a message instead of reading a wrong value.
// Scalars, enumerations and pointers are passed by value, classes by reference to the variant's
// storage; a result is delivered as an owned copy (a returned reference as the referred address).
//
// Registration, inside a class's fill callback:
//     RegisterMetaMethod<qCThing>(meta, 0x1234, "Sc_SetSpeed"_qs, &qCThing::Sc_SetSpeed, {"speed"_qs});
// Calls by id or name: InvokeMetaMethod / InvokeMetaMethodByName; properties by id or name:
// GetMetaPropertyValue / SetMetaPropertyValue.
#pragma once

#include "meta/BuiltinReflection.h"
#include "meta/Variant.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

class qCUnit;
class qIMetaField;

// ---------------------------------------------------------------------------------------------
// Arguments

// The texts of an argument's lowest and highest value, shown beside it (static storage).
struct qSMetaArgumentRange
{
    const qChar* m_pMinText = nullptr;
    const qChar* m_pMaxText = nullptr;
};

// What a call keeps per argument beside its type: unit, display unit (set only when it differs
// from the unit), the text of a default value and the range texts (null: none).
struct qSMetaArgumentInfo
{
    const qCUnit* m_pUnit = nullptr;
    const qCUnit* m_pDisplayUnit = nullptr;
    const qChar* m_pDefaultText = nullptr;
    const qSMetaArgumentRange* m_pRange = nullptr;
};

qSMetaArgumentInfo GetMetaArgumentInfo(const qCMetaArgument& argument);
void SetMetaArgumentInfo(qCMetaArgument& argument, const qSMetaArgumentInfo& info);
// The unit of a numeric argument; the display unit becomes the dimension's display unit when that
// differs from the unit.
void SetMetaArgumentUnit(qCMetaArgument& argument, const qCUnit* unit);
void SetMetaArgumentDefaultText(qCMetaArgument& argument, const qChar* text);
// The range must outlive the argument.
void SetMetaArgumentRange(qCMetaArgument& argument, const qSMetaArgumentRange* range);

// True when value can be passed for a parameter of type parameterType: the value's type is the
// parameter's or derives from it; for a reference parameter, the referred type's; a value held as
// a reference is taken as the object it refers to (which must exist).
bool IsMetaArgumentCompatible(const qIMetaType* parameterType, const qCVariant& value);

// ---------------------------------------------------------------------------------------------
// Calls

class qIMetaCall : public qIMetaMember
{
public:
    // Member trait 0x02 clear, 0x04 set; no argument; a "return" argument with a drawn id.
    qIMetaCall();
    ~qIMetaCall() override;

    // The member part, every argument (cleared, then destroyed), the return argument and the
    // short name.
    void Clear() override;
    // Also keeps the short name in step.
    void SetName(const qCTStringRef<qChar>& name) override;

    const qCTString<qChar>& GetShortName() const { return m_sShortName; }
    u32 GetArgumentCount() const { return m_vArguments.GetCount(); }
    // Null beyond the count.
    qCMetaArgument* GetArgument(u32 index) { return index < m_vArguments.GetCount() ? &m_vArguments[index] : nullptr; }
    const qCMetaArgument* GetArgument(u32 index) const
    {
        return index < m_vArguments.GetCount() ? &m_vArguments[index] : nullptr;
    }
    qCTVector<qCMetaArgument>& GetArguments() { return m_vArguments; }
    const qCTVector<qCMetaArgument>& GetArguments() const { return m_vArguments; }
    qCMetaArgument& GetReturnArgument() { return m_oReturn; }
    const qCMetaArgument& GetReturnArgument() const { return m_oReturn; }
    // The result type (the null class for calls without result).
    const qIMetaType* GetReturnType() const { return m_oReturn.GetValueType(); }

    // Sets the parameter count: new arguments get drawn ids and no type; surplus ones are destroyed.
    void SetArgumentCount(u32 count) { m_vArguments.Resize(count); }
    // Names the arguments in order (extra names are ignored).
    void SetArgumentNames(std::initializer_list<qCTStringRef<qChar>> names);

    // The variants fit the parameters: as many as there are parameters (a call without parameters
    // takes any vector) and each compatible. Otherwise false, with a message naming the call.
    bool CheckArguments(const qCVariantVector& arguments) const;

private:
    qCTVector<qCMetaArgument> m_vArguments;
    qCMetaArgument m_oReturn;
    qCTString<qChar> m_sShortName;
};

class qIMetaMethod : public qIMetaCall
{
public:
    u32 GetKind() const override { return MetaKind_Method; }
    // True for a method of a const-qualified class (a const member function).
    virtual bool IsConst() const { return false; }
    // Calls the method on object (an object of the declaring class or of a derived one) with one
    // variant per parameter. The result, when there is one and result is given, replaces what
    // result held with an owned copy; a call without result leaves it untouched. False, and nothing
    // called, when the object is null or the arguments do not fit.
    virtual bool Invoke(void* object, const qCVariantVector& arguments, qCVariant* result) const = 0;
};

class qIMetaFunction : public qIMetaCall
{
public:
    u32 GetKind() const override { return MetaKind_Function; }
    virtual bool Invoke(const qCVariantVector& arguments, qCVariant* result) const = 0;
};

namespace qMetaCallDetail
{
// The meta type a parameter or result of type T is described by.
template <class T>
qIMetaType* MetaTypeOfParameter()
{
    if constexpr (std::is_void_v<T>)
        return qCNullClass::GetStaticMetaClass();
    else if constexpr (std::is_lvalue_reference_v<T>)
        return GetReferenceMetaType<std::remove_reference_t<T>>();
    else
        return GetMetaType<std::remove_cv_t<T>>();
}

// The storage a variant's value lies in, through a held reference.
void* ValueStorage(const qCVariant& value);

template <class A>
decltype(auto) ArgumentValue(const qCVariant& value)
{
    using V = std::remove_cvref_t<A>;
    V* storage = static_cast<V*>(ValueStorage(value));
    if constexpr (std::is_lvalue_reference_v<A>)
        return static_cast<A>(*storage);
    else
        return static_cast<V>(*storage);
}

// Holds the address of a returned reference, or the returned value.
bool AssignResult(qCVariant& result, const qIMetaType* type, const void* value);
void ReportRefusedCall(const qIMetaCall& call, const char* reason);
} // namespace qMetaCallDetail

template <class C, class R, class... A>
class qCTMetaMethod : public qIMetaMethod
{
    static_assert(sizeof...(A) <= 4, "reflected methods take at most four parameters");

public:
    using Class = std::remove_const_t<C>;
    using Function = std::conditional_t<std::is_const_v<C>, R (Class::*)(A...) const, R (Class::*)(A...)>;

    // Argument count and types from the signature, the result type from R.
    explicit qCTMetaMethod(Function function) : m_pFunction(function)
    {
        SetArgumentCount(u32(sizeof...(A)));
        u32 i = 0;
        ((GetArgument(i++)->SetValueType(qMetaCallDetail::MetaTypeOfParameter<A>())), ...);
        (void)i;
        GetReturnArgument().SetValueType(qMetaCallDetail::MetaTypeOfParameter<R>());
    }

    bool IsConst() const override { return std::is_const_v<C>; }

    bool Invoke(void* object, const qCVariantVector& arguments, qCVariant* result) const override
    {
        if (!object || !m_pFunction)
        {
            qMetaCallDetail::ReportRefusedCall(*this, object ? "it has no function" : "there is no object");
            return false;
        }
        if (!CheckArguments(arguments))
            return false;
        if constexpr (!std::is_void_v<R>)
            if (result && !GetReturnType())
            {
                qMetaCallDetail::ReportRefusedCall(*this, "its result type is not reflected");
                return false;
            }
        return Call(static_cast<C*>(object), arguments, result, std::index_sequence_for<A...>());
    }

    Function GetFunction() const { return m_pFunction; }

private:
    template <std::size_t... I>
    bool Call(C* object, const qCVariantVector& arguments, qCVariant* result, std::index_sequence<I...>) const
    {
        (void)arguments;
        if constexpr (std::is_void_v<R>)
        {
            (object->*m_pFunction)(qMetaCallDetail::ArgumentValue<A>(arguments[u32(I)])...);
            return true;
        }
        else if constexpr (std::is_lvalue_reference_v<R>)
        {
            auto&& returned = (object->*m_pFunction)(qMetaCallDetail::ArgumentValue<A>(arguments[u32(I)])...);
            if (!result)
                return true;
            const void* address = &returned;
            return qMetaCallDetail::AssignResult(*result, GetReturnType(), &address);
        }
        else
        {
            R returned = (object->*m_pFunction)(qMetaCallDetail::ArgumentValue<A>(arguments[u32(I)])...);
            if (!result)
                return true;
            return qMetaCallDetail::AssignResult(*result, GetReturnType(), &returned);
        }
    }

    Function m_pFunction;
};

namespace qMetaCallDetail
{
// Makes the method, copies the pending group, sets id, name and argument names and attaches it to
// meta. Null (method deleted, message given) when meta cannot hold methods.
bool AttachMetaMethod(qIMetaClass* meta, qIMetaMethod* method, u32 id, const qCTStringRef<qChar>& name,
                      std::initializer_list<qCTStringRef<qChar>> argumentNames);
} // namespace qMetaCallDetail

// Method flag 2 (the item flag 0x02, clear on every call by construction): the method is a tool
// action, offered as a button in the tool windows.
constexpr u32 kMetaMethodFlag_ToolAction = MetaItem_Trait1;

// Registers the member function function (of C or of a base) as a method of meta.
template <class C, class X, class R, class... A>
qCTMetaMethod<C, R, A...>* RegisterMetaMethod(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name,
                                              R (X::*function)(A...),
                                              std::initializer_list<qCTStringRef<qChar>> argumentNames = {})
{
    static_assert(std::is_base_of_v<X, C>, "the method belongs to C or to one of its bases");
    auto* method = new qCTMetaMethod<C, R, A...>(static_cast<R (C::*)(A...)>(function));
    return qMetaCallDetail::AttachMetaMethod(meta, method, id, name, argumentNames) ? method : nullptr;
}

// A const member function: the method answers IsConst.
template <class C, class X, class R, class... A>
qCTMetaMethod<const C, R, A...>* RegisterMetaMethod(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name,
                                                    R (X::*function)(A...) const,
                                                    std::initializer_list<qCTStringRef<qChar>> argumentNames = {})
{
    static_assert(std::is_base_of_v<X, C>, "the method belongs to C or to one of its bases");
    auto* method = new qCTMetaMethod<const C, R, A...>(static_cast<R (C::*)(A...) const>(function));
    return qMetaCallDetail::AttachMetaMethod(meta, method, id, name, argumentNames) ? method : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Calls and properties by id and by name

// The method with that id in the class, then in its bases; null (with a message) when none.
qIMetaMethod* FindMetaMethod(const qIMetaClass* meta, u32 id);
// The method of that name, else of that short name ("Sc_SetTitle" or "SetTitle"), in the class,
// then in its bases; null (with a message) when none.
qIMetaMethod* FindMetaMethodByName(const qIMetaClass* meta, const qCTStringRef<qChar>& name);

// Finds the method in the object's class (meta) and invokes it (see qIMetaMethod::Invoke).
bool InvokeMetaMethod(void* object, const qIMetaClass* meta, u32 id, const qCVariantVector& arguments,
                      qCVariant* result = nullptr);
bool InvokeMetaMethodByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name,
                            const qCVariantVector& arguments, qCVariant* result = nullptr);
// The same on the object of a typed pointer, found in the pointer's class.
bool InvokeMetaMethod(const qCTypedPtr& target, u32 id, const qCVariantVector& arguments, qCVariant* result = nullptr);
bool InvokeMetaMethodByName(const qCTypedPtr& target, const qCTStringRef<qChar>& name, const qCVariantVector& arguments,
                            qCVariant* result = nullptr);

// The field (attribute or property) with that id, or with that name (else that label), in the
// class and its bases; null (with a message) when none.
qIMetaField* FindMetaField(const qIMetaClass* meta, u32 id);
qIMetaField* FindMetaFieldByName(const qIMetaClass* meta, const qCTStringRef<qChar>& name);
// Reads a field of object into out.
bool GetMetaPropertyValue(void* object, const qIMetaClass* meta, u32 id, qCVariant& out);
bool GetMetaPropertyValueByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name, qCVariant& out);
// Writes value through the field's constrained write: refused (false, message) when the field is
// read-only or does not take writes, and when the value's type is not the field's.
bool SetMetaPropertyValue(void* object, const qIMetaClass* meta, u32 id, const qCVariant& value);
bool SetMetaPropertyValueByName(void* object, const qIMetaClass* meta, const qCTStringRef<qChar>& name,
                                const qCVariant& value);

// Appends an owned copy of value (a string literal as a const char*).
template <class T>
void AppendMetaArgument(qCVariantVector& arguments, const T& value)
{
    const std::decay_t<const T> decayed = value;
    arguments.AppendDefault()->Assign(decayed);
}

// Owned copies of the values, one variant each, in order.
template <class... T>
qCVariantVector MakeMetaArguments(const T&... values)
{
    qCVariantVector arguments;
    (AppendMetaArgument(arguments, values), ...);
    return arguments;
}
