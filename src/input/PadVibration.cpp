#include "input/PadVibration.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillPadVibrationState(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_fDefaultLeft, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_fDefaultRight, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bSwitchStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bSceStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_bXInputStateSet, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oSwitchState, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oSceState, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCInputPadVibrationState, m_oXInputState, NextMemberId());
}
} // namespace

Q_META_CLASS_REGISTER(qCSwitchInputPadVibrationValue, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCSwitchInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCSceInputPadTriggerValue, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCSceInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCXInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCInputPadVibrationState, qCNullClass, MetaClassOption_ValueType, &FillPadVibrationState)
