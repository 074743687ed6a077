/*
 * Registers the game variable classes with the meta system and reads or writes their stored form.
 * Each Serialize handles the qISerializable part first and the initial value only if that
 * succeeded. The current value is left out, so after loading it stays as it was until Reset copies
 * the new initial value over it.
 */
#include "game_framework/GameVariable.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaField.h"

namespace
{
void FillFloatGameVar(qIMetaClass* meta)
{
    meta->SetLabel("Float game variable"_qs);
}

void FillUIntGameVar(qIMetaClass* meta)
{
    meta->SetLabel("UInt game variable"_qs);
}

void FillDelayGameVar(qIMetaClass* meta)
{
    // The constraint is attached only when the registration returned a property; it sets 0 as the
    // smallest delay.
    if (auto* delay = RegisterMetaProperty<qCDelayGameVar>(meta, 0, "Delay"_qs, &qCDelayGameVar::GetInitialValue,
                                                           &qCDelayGameVar::SetInitialValue))
        delay->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
}
} // namespace

Q_META_CLASS_REGISTER(qIGameVar, qISerializable, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCFloatGameVar, qIGameVar, MetaClassOption_NoCopy, &FillFloatGameVar)
Q_META_CLASS_REGISTER(qCUIntGameVar, qISerializable, MetaClassOption_NoCopy, &FillUIntGameVar)
Q_META_CLASS_REGISTER(qCDelayGameVar, qIGameVar, MetaClassOption_NoCopy, &FillDelayGameVar)

bool qCFloatGameVar::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeFloat(m_tInitial, nullptr);
}

bool qCUIntGameVar::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeUInt(m_tInitial, nullptr);
}

bool qCDelayGameVar::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeFloat(m_tInitial, nullptr);
}
