// How a three-component value (a particle emitter's velocity, size or rotation) is drawn: from one
// float range shared by the axes, or from a range per axis.
#pragma once

#include "platform/Types.h"
#include "maths/Interval.h"

class qISerializer;

enum qEInputMethod : u32
{
    qEInputMethod_Single = 0,
    qEInputMethod_Separate = 1,
    qEInputMethod_Count
};

// "Single" or "Separate"; an empty text for any other value.
const char* GetInputMethodName(u32 method);

class qIAxisValueCompute
{
public:
    static constexpr u32 kTypeId = 0x10E78DB2;

    u32 m_uInputMethod = qEInputMethod_Single; // qEInputMethod

    virtual ~qIAxisValueCompute() = default;
    virtual u32 GetTypeId() const { return kTypeId; }
    // The input method as an i32; reading accepts only 0 and 1 (another value fails and is not kept).
    virtual bool Serialize(qISerializer& s);
};

class qCVec3ValueCompute : public qIAxisValueCompute
{
public:
    static constexpr u32 kTypeId = 0x10E8F002;

    f32 m_fSingleMin = 0.0f; // "Single" mode
    f32 m_fSingleMax = 0.0f;
    qCVec3Interval m_oInterval{qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)}; // "Separate" mode

    u32 GetTypeId() const override { return kTypeId; }
    // The input method, then the interval; the single range is taken from the interval's x values
    // (it is never stored on its own).
    bool Serialize(qISerializer& s) override;
    // Every float of the mode in force is exactly 0.
    bool IsZero() const;
};
