// How a colour is drawn from authored data: a constant, one of two constants, a random blend
// between two constants, or a random point of a ramp. The particle emitter settings hold one and
// draw each new particle's colour from it. Draws use the process-wide rand() generator.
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
    // What an owner starts with: both colours white, a ramp on [0, 1] with white keys at 0 and 1.
    static qCColorValueCompute MakeWhite();

    // The value for the input method: A; A on an odd draw else B; per channel between the two
    // (draws for alpha, blue, green, red); or the ramp at one of 0.000 to 0.999 (any method above 3
    // too).
    qCColor Compute() const;

    u32 GetTypeId() const override { return kTypeId; }
    // Base version word (files of format 1.14 on), mode, own version word (same rule), the two
    // colours, then the ramp from own version 2 on; false at the first failure.
    bool Serialize(qISerializer& s);

    qCColorInterval m_oInterval;
    qCColorRamp m_oRamp;
};
