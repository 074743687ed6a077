/*
 * Registers and streams typed script parameters: a common base holds the name and an override
 * flag, and each derived class adds one value as an int, float, string or object pointer. Every
 * Serialize runs the base part first and then its own value, so the streams of all four types
 * begin alike.
 */
#include "game_objects/ScriptParameter.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/GoPtrMetaClass.h"

// The value pointer's type (shared by key with any other unit that registers it).
Q_META_GOPTR_INSTANCE(qCGameObject)

Q_META_CLASS_REGISTER(qIScriptParameter, qISerializable, MetaClassOption_Abstract, &qIScriptParameter::_RegisterMembers)
Q_META_CLASS_REGISTER(qCScriptParameterInt, qIScriptParameter, MetaClassOption_None,
                      &qCScriptParameterInt::_RegisterMembers)
Q_META_CLASS_REGISTER(qCScriptParameterFloat, qIScriptParameter, MetaClassOption_None,
                      &qCScriptParameterFloat::_RegisterMembers)
Q_META_CLASS_REGISTER(qCScriptParameterString, qIScriptParameter, MetaClassOption_None,
                      &qCScriptParameterString::_RegisterMembers)
Q_META_CLASS_REGISTER(qCScriptParameterGoPtr, qIScriptParameter, MetaClassOption_NoCopy,
                      &qCScriptParameterGoPtr::_RegisterMembers)

void qIScriptParameter::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Script parameter"_qs);
    // The name is registered through its getter, with no setter passed. The label is set only if
    // registration returned a property.
    if (auto* name = RegisterMetaProperty<qIScriptParameter>(meta, 0x040C0AEDu, "GetName"_qs, &qIScriptParameter::GetName))
        name->SetLabel("Name"_qs);
    // The member m_bOverride gets the label "Set".
    RegisterMetaAttribute<qIScriptParameter, &qIScriptParameter::m_bOverride>(meta, 0x040CE964u, "m_bOverride"_qs, "Set"_qs);
}

void qCScriptParameterInt::_RegisterMembers(qIMetaClass* meta)
{
    // The label is a single space, so the value carries no text of its own beside the base's
    // "Name" and "Set".
    RegisterMetaAttribute<qCScriptParameterInt, &qCScriptParameterInt::m_iValue>(meta, 0x040C0B80u, "m_iValue"_qs, " "_qs);
}

void qCScriptParameterFloat::_RegisterMembers(qIMetaClass* meta)
{
    RegisterMetaAttribute<qCScriptParameterFloat, &qCScriptParameterFloat::m_fValue>(meta, 0x040C0BA2u, "m_fValue"_qs,
                                                                                   " "_qs);
}

void qCScriptParameterString::_RegisterMembers(qIMetaClass* meta)
{
    RegisterMetaAttribute<qCScriptParameterString, &qCScriptParameterString::m_sValue>(meta, 0x040C0BAFu,
                                                                                     "m_sValue"_qs, " "_qs);
}

void qCScriptParameterGoPtr::_RegisterMembers(qIMetaClass* meta)
{
    // No label is passed here, unlike for the other three value types.
    RegisterMetaAttribute<qCScriptParameterGoPtr, &qCScriptParameterGoPtr::m_pValue>(meta, 0x040C1C03u, "m_pValue"_qs);
}

bool qIScriptParameter::Serialize(qISerializer& s)
{
    // The name precedes the flag, and a failure in either stops the chain, so a derived class does
    // not go on to its value.
    return qISerializable::Serialize(s) && s.SerializeString(m_sName, "m_sName") &&
           s.SerializeBool(m_bOverride, "m_bOverride");
}

bool qCScriptParameterInt::Serialize(qISerializer& s)
{
    // The value is streamed whatever m_bOverride says, so the layout does not depend on the flag.
    return qIScriptParameter::Serialize(s) && s.SerializeInt(m_iValue, "m_iValue");
}

bool qCScriptParameterFloat::Serialize(qISerializer& s)
{
    return qIScriptParameter::Serialize(s) && s.SerializeFloat(m_fValue, "m_fValue");
}

bool qCScriptParameterString::Serialize(qISerializer& s)
{
    // Reading must keep this order too: base part, then value.
    return qIScriptParameter::Serialize(s) && s.SerializeString(m_sValue, "m_sValue");
}

bool qCScriptParameterGoPtr::Serialize(qISerializer& s)
{
    // The pointer streams itself through its own Serialize, so no member name is handed over as
    // with the plain values.
    return qIScriptParameter::Serialize(s) && m_pValue.Serialize(s);
}
