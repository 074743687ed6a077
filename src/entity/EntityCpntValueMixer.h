// The value mixer: multiplies each of a list of values by its weight and folds the products with
// one operation (add, multiply, average, minimum or maximum) into a Float, Int or Vec3 result,
// recomputed and published at activation and on every change of a weight or value.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "meta/EnumMetaClass.h"

struct qSEntityCpntValueMixerOperation
{
    enum EType : u32
    {
        Add = 0,
        Multiply = 1,
        Average = 2,
        Min = 3,
        Max = 4,
    };
};
Q_META_ENUM(qSEntityCpntValueMixerOperation::EType, 0x123790C2u)

class qCMixerValue : public qISerializable
{
    Q_META_CLASS(qCMixerValue, 0x103C06D3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCMixerValue() = default;
    qCMixerValue(const qCMixerValue&) = default;
    qCMixerValue& operator=(const qCMixerValue&) = default;

    // The former float weight (1.0 only), the value, the weight picker (1.1).
    bool Serialize(qISerializer& s) override;

    qCEntityCpntValuePicker m_oWeight;
    qCEntityCpntValuePicker m_oValue;
};

// Its pickers never join a settings' picker list, so mixer values may move as bytes.
template <>
struct qSIsRelocatable<qCMixerValue> : std::true_type
{
};

class qCEntityCpntValueMixerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntValueMixerSettings, 0x103C0504u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The base, the values, the value type and operation (1.1; older data mixes Vec3 by adding).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Weights become Float, values the value type.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    u32 m_uValueType = qCEntityValueUnion::Type_Float;
    u32 m_uOperation = qSEntityCpntValueMixerOperation::Add;
    qCTVector<qCMixerValue> m_vValues;
};

class qCEntityCpntValueMixer : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntValueMixer, 0x103C0509u)

public:
    static constexpr u32 kResultValueId = 0x0FD28685u;

    qCEntityCpntValueMixer() = default;
    // Both picker vectors element by element, and the listeners.
    qCEntityCpntValueMixer(const qCEntityCpntValueMixer& other);
    ~qCEntityCpntValueMixer() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Mixes the current weights and values and publishes the result.
    void Recompute();

private:
    void _OnInputChanged(const qCEntityValueUnion&) { Recompute(); }
    void SetCallbacks(bool set);
    void ClearInputs();

    // Held by pointer: runtime pickers are linked into the entity and must not move.
    qCTVector<qCEntityCpntValuePickerRt*> m_vpWeights;
    qCTVector<qCEntityCpntValuePickerRt*> m_vpValues;
    qCEntityValueListeners m_vListeners;
};

// The mix itself: the weighted terms folded by the operation, as the result type (Float, Int, or
// Vec3 for any other type).
qCEntityValueUnion MixEntityValues(u32 valueType, u32 operation, const qCEntityValueUnion* values, const f32* weights,
                                   u32 count);
