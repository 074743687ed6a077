// The value operation component: two numeric operands combined by one arithmetic operation,
// published as a Float and as an Int (truncated) at activation and whenever an operand changes.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "meta/EnumMetaClass.h"

struct qSEntityCpntValueOperation
{
    enum EType : u32
    {
        Add = 0,
        Subtract = 1,
        Multiply = 2,
        Divide = 3,
        Modulo = 4,
        Min = 5,
        Max = 6,
        Count = 7,
    };
};
Q_META_ENUM(qSEntityCpntValueOperation::EType, 0x12C1E897u)

// a op b in single precision; division and modulo by a divisor of magnitude 1e-7 or less give 0.
// False for an operation outside the enumeration.
bool ComputeValueOperation(u32 operation, f32 a, f32 b, f32& result);

class qCEntityCpntValueOperationSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntValueOperationSettings, 0x12C1EC6Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntValueOperationSettings();

    // The base, first type, first operand, operation, second type, second operand.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Each operand's default takes the operand's type before its resources load.
    void LoadResources(qCEntitySettings* owner) override;

    // Operand types: 0 reads the operand as a Float, anything else as an Int.
    i32 m_iFirstType = qCEntityValueUnion::Type_Float;
    qCEntityCpntValuePicker m_oFirst;
    u32 m_uOperation = qSEntityCpntValueOperation::Add;
    i32 m_iSecondType = qCEntityValueUnion::Type_Float;
    qCEntityCpntValuePicker m_oSecond;
};

class qCEntityCpntValueOperation : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntValueOperation, 0x12C1EC6Eu)

public:
    static constexpr u32 kFloatResultId = 0x0FD28685u;
    static constexpr u32 kIntResultId = 0x0FD28686u;

    qCEntityCpntValueOperation() = default;
    // A copy keeps the configuration and its listeners; its pickers listen to nothing.
    qCEntityCpntValueOperation(const qCEntityCpntValueOperation&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Follows the operands while active.
    void OnActivate() override;
    void OnDeactivate() override;

    void Recompute();

    qCEntityValueListeners m_vFloatListeners;
    qCEntityValueListeners m_vIntListeners;

private:
    void _OnOperandChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oFirst;
    qCEntityCpntValuePickerRt m_oSecond;
};
