// How a colour is drawn from authored data: a constant, one of two constants, a random blend
// between two constants, or a random point of a ramp. The users of the descriptor (the particle
// emitter settings) evaluate it; this family keeps its data and stored form.
#pragma once

#include "maths/Interval.h"
#include "maths/Ramp.h"

class qISerializer;

class qIValueCompute
{
public:
    static constexpr u32 kTypeId = 0x10E0D294;

    enum qEInputMethod : u32
    {
        qEInputMethod_Constant = 0,
        qEInputMethod_PickBetweenTwoConstant = 1,
        qEInputMethod_RandomBetweenTwoConstant = 2,
        qEInputMethod_RandomFromRamp = 3,
        qEInputMethod_Count
    };

    u32 m_eInputMethod = qEInputMethod_Constant;

    virtual ~qIValueCompute() = default;
    virtual u32 GetTypeId() const { return kTypeId; }
};

// The label of a colour input method; an empty text for any other value.
const char* GetValueComputeInputMethodName(u32 method);

class qCColorValueCompute : public qIValueCompute
{
public:
    static constexpr u32 kTypeId = 0x10E0B234;
    // The own version word written; data before it rebuild the ramp from the interval.
    static constexpr u32 kOwnVersion = 2;

    // Mode "Constant", interval (0,0,0,0)..(1,1,1,1), a ramp without keys over the whole float range.
    qCColorValueCompute() = default;
    // Mode, interval and ramp (its keys included).
    qCColorValueCompute(const qCColorValueCompute& other) = default;
    qCColorValueCompute& operator=(const qCColorValueCompute& other) = default;

    u32 GetTypeId() const override { return kTypeId; }
    // Base version word (files of format 1.14 on), mode, own version word (same rule), the two
    // colours, then the ramp from own version 2 on; false at the first failure.
    bool Serialize(qISerializer& s);

    qCColorInterval m_oInterval;
    qCColorRamp m_oRamp;
};
