// Values that components publish to each other: a small typed union and the argument form handed
// to value listeners ((object, function) pairs called with the argument).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qCEntityValueUnion : public qISerializable
{
    Q_META_CLASS(qCEntityValueUnion, 0x0D97F3E3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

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

    // A Float 0.
    qCEntityValueUnion() = default;
    explicit qCEntityValueUnion(f32 value) { SetFloat(value); }
    explicit qCEntityValueUnion(bool value) { SetBool(value); }
    explicit qCEntityValueUnion(i32 value) { SetInt(value); }
    explicit qCEntityValueUnion(const qCVec3& value) { SetVec3(value.m_fX, value.m_fY, value.m_fZ); }
    explicit qCEntityValueUnion(const qCColor& value) { SetColor(value); }
    explicit qCEntityValueUnion(const qCVec2& value) { SetVec2(value); }
    // A copy holds no resources, whatever the source holds.
    qCEntityValueUnion(const qCEntityValueUnion& other);
    qCEntityValueUnion& operator=(const qCEntityValueUnion& other) = default;

    // The current form: type, unit, payload; files older than 1.6 carry every type's field.
    bool Serialize(qISerializer& s) override;

    EType GetType() const { return m_eType; }
    u16 GetUnit() const { return m_uUnit; }
    void SetUnit(u16 unit) { m_uUnit = unit; }
    // A new type starts from its default payload; the same type keeps its payload.
    void SetType(EType type);

    void SetFloat(f32 value)
    {
        SetType(Type_Float);
        m_fValue = value;
    }
    // A plain integer: no enumeration.
    void SetInt(i32 value) { SetEnum(value, nullptr); }
    // An integer whose possible values and labels are those of an enumeration class.
    void SetEnum(i32 value, const qIMetaClass* enumeration)
    {
        SetType(Type_Int);
        m_iValue = value;
        m_pEnum = enumeration;
    }
    void SetBool(bool value)
    {
        SetType(Type_Bool);
        m_bValue = value;
    }
    void SetVec3(f32 x, f32 y, f32 z)
    {
        SetType(Type_Vec3);
        m_v3Value = qCVec3(x, y, z);
    }
    void SetColor(const qCColor& value)
    {
        SetType(Type_Color);
        m_oColor = value;
    }
    void SetVec2(const qCVec2& value)
    {
        SetType(Type_Vec2);
        m_v2Value = value;
    }
    void SetString(const qCTStringRef<qChar>& text)
    {
        SetType(Type_String);
        m_sText = text;
    }
    void SetPointer(const qCTypedPtr& pointer)
    {
        SetType(Type_Pointer);
        m_oPointer = pointer;
    }

    f32 GetFloat() const { return m_fValue; }
    i32 GetInt() const { return m_iValue; }
    bool GetBool() const { return m_bValue; }
    const qCVec3& GetVec3() const { return m_v3Value; }
    const qCColor& GetColor() const { return m_oColor; }
    const qCVec2& GetVec2() const { return m_v2Value; }
    const qCTString<qChar>& GetText() const { return m_sText; }
    const qIMetaClass* GetEnum() const { return m_pEnum; }
    const qCTypedPtr& GetPointer() const { return m_oPointer; }

    // Appends the value as text: floats with "%g", vectors and colours as "[x|y|z]", a pointer as
    // its address, "???" for no value.
    void ToString(qCTString<qChar>& out) const;

    // Takes other's type (a re-typing alone is no change), unit and payload; true when the payload
    // changed. Floats compare as IEEE floats: a NaN always counts as a change.
    bool Assign(const qCEntityValueUnion& other);
    // The unit, then the payload of a union of the same type; true when the payload changed.
    bool _CopyValueFrom(const qCEntityValueUnion& other);

    // Resources of the payload (localised texts, textures) are held while loaded.
    void LoadResources() { m_bResourcesLoaded = true; }
    void UnloadResources() { m_bResourcesLoaded = false; }
    bool AreResourcesLoaded() const { return m_bResourcesLoaded; }

private:
    EType m_eType = Type_Float;
    u16 m_uUnit = 0;
    bool m_bResourcesLoaded = false;
    union
    {
        f32 m_fValue = 0.0f;
        i32 m_iValue;
        bool m_bValue;
    };
    qCVec3 m_v3Value{0.0f, 0.0f, 0.0f};
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec2 m_v2Value{0.0f, 0.0f};
    qCTString<qChar> m_sText;
    const qIMetaClass* m_pEnum = nullptr;
    qCTypedPtr m_oPointer;
};

// The value types as editors list them (the nine payload types).
Q_META_ENUM(qCEntityValueUnion::EType, 0x0FD2BD46u)

// How editors show a Float; it travels with the value and changes no computation.
struct qSEntityValueUnionUnit
{
    enum EType : u32
    {
        Default = 0,
        Angle = 1,
        Ratio = 2,
    };
};
Q_META_ENUM(qSEntityValueUnionUnit::EType, 0x10B2EB1Eu)

// The argument form of a value passed to listeners.
class qCEntityValueUnionArg
{
public:
    qCEntityValueUnionArg() = default;
    explicit qCEntityValueUnionArg(const qCEntityValueUnion& value) : m_oValue(value) {}
    static qCEntityValueUnionArg FromBool(bool value)
    {
        qCEntityValueUnionArg arg;
        arg.m_oValue.SetBool(value);
        return arg;
    }
    static qCEntityValueUnionArg FromFloat(f32 value) { return qCEntityValueUnionArg(qCEntityValueUnion(value)); }
    static qCEntityValueUnionArg FromInt(i32 value) { return qCEntityValueUnionArg(qCEntityValueUnion(value)); }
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
