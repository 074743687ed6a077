// Values that components publish to each other: a small typed union and the argument form handed
// to value listeners ((object, function) pairs called with the argument).
#pragma once

#include "kernel/containers/Delegate.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qCEntityValueUnion
{
public:
    enum EType : u32
    {
        Type_Float = 0,
        Type_Int = 1,
        Type_Bool = 2,
        Type_Vec3 = 3,
        Type_Color = 4,
        Type_String = 5,
        Type_Texture = 6,
        Type_Vec2 = 7,
        Type_Pointer = 8,
        Type_None = 9,
    };

    EType GetType() const { return m_eType; }

    void SetFloat(f32 value)
    {
        m_eType = Type_Float;
        m_fValue = value;
    }
    void SetInt(i32 value)
    {
        m_eType = Type_Int;
        m_iValue = value;
    }
    void SetBool(bool value)
    {
        m_eType = Type_Bool;
        m_bValue = value;
    }
    void SetVec3(f32 x, f32 y, f32 z)
    {
        m_eType = Type_Vec3;
        m_v3Value = qCVec3(x, y, z);
    }

    f32 GetFloat() const { return m_fValue; }
    i32 GetInt() const { return m_iValue; }
    bool GetBool() const { return m_bValue; }
    const qCVec3& GetVec3() const { return m_v3Value; }

private:
    EType m_eType = Type_None;
    union
    {
        f32 m_fValue = 0.0f;
        i32 m_iValue;
        bool m_bValue;
    };
    qCVec3 m_v3Value{0.0f, 0.0f, 0.0f};
};

// The argument form of a value passed to listeners.
class qCEntityValueUnionArg
{
public:
    qCEntityValueUnionArg() = default;
    static qCEntityValueUnionArg FromBool(bool value)
    {
        qCEntityValueUnionArg arg;
        arg.m_oValue.SetBool(value);
        return arg;
    }
    const qCEntityValueUnion& GetValue() const { return m_oValue; }
    qCEntityValueUnion& GetValue() { return m_oValue; }

private:
    qCEntityValueUnion m_oValue;
};

// One value listener: called as function(object, value).
using qCEntityValueListener = qCTDelegate<void(const qCEntityValueUnionArg&)>;
using qCEntityValueListeners = qCTVector<qSDelegate>;

// Calls every listener of the vector in order, over the count read before the first call and
// without a dispatch cursor: listeners must not leave the vector while it is being called.
inline void PublishEntityValue(const qCEntityValueListeners& listeners, const qCEntityValueUnionArg& value)
{
    const u32 count = listeners.GetCount();
    for (u32 i = 0; i < count && i < listeners.GetCount(); ++i)
    {
        const qSDelegate listener = listeners[i];
        qCEntityValueListener::Call(listener, value);
    }
}
