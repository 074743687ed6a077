// Values that components publish to each other: a typed union of nine payload types and the
// argument form handed to value listeners ((object, function) pairs called with the argument).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"
#include "platform/Types.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"

// Where a payload lives: in the eight inline bytes (data 4), in an owned heap block (data = its
// address) or in a buffer somebody else owns (data = its address with bit 0 set).
struct qSEntityValueStorage
{
    static constexpr u64 kInline = 4;

    bool IsInline() const { return m_uData == kInline; }
    bool IsExternal() const { return (m_uData & 1u) != 0; }
    bool IsOwnedBlock() const { return !IsInline() && !IsExternal(); }
    void* GetAddress() { return IsInline() ? static_cast<void*>(m_aInline) : reinterpret_cast<void*>(m_uData & ~u64(1)); }
    const void* GetAddress() const { return const_cast<qSEntityValueStorage*>(this)->GetAddress(); }
    u32 GetCapacity() const { return m_aBlock[0]; }
    u32 GetAlignment() const { return m_aBlock[1]; }

    u64 m_uData = kInline;
    union
    {
        alignas(4) u8 m_aInline[8] = {};
        u32 m_aBlock[2]; // capacity, alignment
    };
};

// An Int: the value and the enumeration giving its possible values (null for a plain integer).
struct qSEntityValueInt
{
    i32 m_iValue = 0;
    const qIMetaClass* m_pEnum = nullptr;
};

// A String: its own text and a localised sentence, whose text wins when it names one.
struct qSEntityValueString
{
    qCTString<qChar> m_sText;
    qCLocalSentence m_oSentence;
};

// A Texture: a reference resolved while resources are loaded, and a texture held directly.
struct qSEntityValueTexture
{
    qCTextureRef m_oRef;
    qCTexturePtr m_pTexture;
};

// The size and alignment of an external buffer.
struct qSEntityValueBufferDesc
{
    u32 m_uSize = 0;
    u32 m_uAlignment = 0;
};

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

    // A Float 0, inline.
    qCEntityValueUnion() = default;
    explicit qCEntityValueUnion(f32 value) : m_uType(Type_None) { SetFloat(value); }
    explicit qCEntityValueUnion(bool value) : m_uType(Type_None) { SetBool(value); }
    explicit qCEntityValueUnion(i32 value) : m_uType(Type_None) { SetInt(value); }
    explicit qCEntityValueUnion(const qCVec3& value) : m_uType(Type_None) { SetVec3(value); }
    explicit qCEntityValueUnion(const qCColor& value) : m_uType(Type_None) { SetColor(value); }
    explicit qCEntityValueUnion(const qCVec2& value) : m_uType(Type_None) { SetVec2(value); }
    explicit qCEntityValueUnion(const qCTStringRef<qChar>& text) : m_uType(Type_None) { SetString(text); }
    explicit qCEntityValueUnion(const qCTexturePtr& texture) : m_uType(Type_None) { SetTexture(texture); }
    explicit qCEntityValueUnion(const qCTextureRef& texture) : m_uType(Type_None) { SetTexture(texture); }
    // Over a buffer the caller keeps alive and large enough for every type it will hold; no
    // value until the first setter.
    qCEntityValueUnion(const qSEntityValueBufferDesc& desc, void* buffer);
    // Type, unit and payload; the copy's resources are not loaded, whatever the source's.
    qCEntityValueUnion(const qCEntityValueUnion& other);
    // As Assign; the loaded flag stays this union's.
    qCEntityValueUnion& operator=(const qCEntityValueUnion& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    // Owners unload the resources first.
    ~qCEntityValueUnion() override
    {
        _DestroyValue();
        if (m_oStorage.IsOwnedBlock())
            FreeBlock();
    }

    // The current form: type, unit, payload; files older than 1.6 carry every type's field.
    bool Serialize(qISerializer& s) override;

    EType GetType() const { return EType(m_uType); }
    u16 GetUnit() const { return m_uUnit; }
    void SetUnit(u16 unit) { m_uUnit = unit; }
    // A new type starts from its default payload, its resources acquired when loaded; the same
    // type keeps its payload.
    void SetType(EType type);

    // Plain payloads are stored in the header: publishing them each frame costs no call.
    void SetFloat(f32 value) { SetPlain(Type_Float, value); }
    // A plain integer: no enumeration.
    void SetInt(i32 value) { SetEnum(value, nullptr); }
    // An integer whose possible values and labels are those of an enumeration class.
    void SetEnum(i32 value, const qIMetaClass* enumeration);
    void SetBool(bool value) { SetPlain(Type_Bool, value); }
    void SetVec3(const qCVec3& value) { SetPlain(Type_Vec3, value); }
    void SetVec3(f32 x, f32 y, f32 z) { SetVec3(qCVec3(x, y, z)); }
    void SetColor(const qCColor& value) { SetPlain(Type_Color, value); }
    void SetVec2(const qCVec2& value) { SetPlain(Type_Vec2, value); }
    // The text; the localised sentence stays.
    void SetString(const qCTStringRef<qChar>& text);
    // The sentence (its text resolved again); the text stays.
    void SetLocalSentence(const qCLocalSentence& sentence);
    // The held texture becomes texture and the reference is emptied.
    void SetTexture(const qCTexturePtr& texture);
    // The held texture becomes the reference's resolved one and the reference is emptied.
    void SetTexture(const qCTextureRef& texture);
    void SetPointer(const qCTypedPtr& pointer);

    // The payload's bytes, whatever the type (a Bool read as a Float is not 1.0): callers check
    // the type where their data does not fix it.
    f32 GetFloat() const { return Is(Type_Float) ? *Payload<f32>() : GetFloatOther(); }
    i32 GetInt() const { return Is(Type_Int) ? Payload<qSEntityValueInt>()->m_iValue : GetIntOther(); }
    bool GetBool() const;
    // Typed payloads: a value of another type gives the type's default.
    const qCVec3& GetVec3() const { return Is(Type_Vec3) ? *Payload<qCVec3>() : DefaultVec3(); }
    const qCColor& GetColor() const { return Is(Type_Color) ? *Payload<qCColor>() : DefaultColor(); }
    const qCVec2& GetVec2() const { return Is(Type_Vec2) ? *Payload<qCVec2>() : DefaultVec2(); }
    const qIMetaClass* GetEnum() const;
    const qCTypedPtr& GetPointer() const;
    // The effective text of a String: its own text without a sentence reference, else the
    // sentence's text or a placeholder telling why there is none; empty for other types.
    const qCTString<qChar>& GetText() const;
    // The own text of a String, empty for other types.
    const qCTString<qChar>& GetString() const;
    // The held texture without a reference, else the reference's resolved one; null for other types.
    qCTexture* GetTexture() const;

    void* GetData() { return m_oStorage.GetAddress(); }
    const void* GetData() const { return m_oStorage.GetAddress(); }
    const qSEntityValueStorage& GetStorage() const { return m_oStorage; }
    // Payload addresses, null for other types.
    qSEntityValueString* GetStringPayload() { return Is(Type_String) ? Payload<qSEntityValueString>() : nullptr; }
    const qSEntityValueString* GetStringPayload() const { return const_cast<qCEntityValueUnion*>(this)->GetStringPayload(); }
    qCLocalSentence* GetLocalSentence()
    {
        qSEntityValueString* payload = GetStringPayload();
        return payload ? &payload->m_oSentence : nullptr;
    }
    const qCLocalSentence* GetLocalSentence() const { return const_cast<qCEntityValueUnion*>(this)->GetLocalSentence(); }
    qSEntityValueTexture* GetTexturePayload() { return Is(Type_Texture) ? Payload<qSEntityValueTexture>() : nullptr; }
    const qSEntityValueTexture* GetTexturePayload() const { return const_cast<qCEntityValueUnion*>(this)->GetTexturePayload(); }

    // Appends the value as text: floats with "%g", vectors and colours as "[x|y|z]", a String its
    // effective text, a Texture and a Pointer their addresses, "???" for no value.
    void ToString(qCTString<qChar>& out) const;

    // Takes other's type (a re-typing alone is no change), unit and payload; true when the payload
    // changed. Floats compare as IEEE floats: a NaN always counts as a change.
    bool Assign(const qCEntityValueUnion& other);
    // The unit, then the payload of a union of the same type (another type is taken first); true
    // when the payload changed.
    bool _CopyValueFrom(const qCEntityValueUnion& other);

    // The payload's resources (a String's localised text, a Texture's texture) are held while loaded.
    void LoadResources();
    void UnloadResources();
    bool AreResourcesLoaded() const { return m_bResourcesLoaded; }
    void _AcquireResources();
    void _ReleaseResources();

protected:
    // Only String and Texture payloads have anything to destroy.
    void _DestroyValue()
    {
        if (m_uType == Type_String || m_uType == Type_Texture)
            DestroyHeldPayload();
        m_uType = Type_None;
    }
    void _ConstructValue(EType type);

private:
    bool Is(EType type) const { return m_uType == type; }
    template <class T>
    T* Payload()
    {
        return static_cast<T*>(m_oStorage.GetAddress());
    }
    template <class T>
    const T* Payload() const
    {
        return static_cast<const T*>(m_oStorage.GetAddress());
    }
    template <class T>
    void SetPlain(EType type, const T& value)
    {
        if (m_uType != type)
            SetType(type);
        *Payload<T>() = value;
    }
    f32 GetFloatOther() const;
    i32 GetIntOther() const;
    static const qCVec3& DefaultVec3();
    static const qCColor& DefaultColor();
    static const qCVec2& DefaultVec2();
    void DestroyHeldPayload();
    void Reserve(u32 size, u32 alignment);
    void FreeBlock();
    bool SerializeOldForm(qISerializer& s, u32 minor);

    qSEntityValueStorage m_oStorage;
    u16 m_uType = Type_Float;
    u16 m_uUnit = 0;
    bool m_bResourcesLoaded = false;
};
// The type enumeration of a value union, reflected as "qSEntityValueUnionType".
using qSEntityValueUnionType = qCEntityValueUnion::EType;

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

// A value built on the stack for listeners: its payload lives in its own buffer, large enough
// for every type, so it never allocates. Listeners that keep the value copy it.
class qCEntityValueUnionArg : public qCEntityValueUnion
{
public:
    static constexpr u32 kCapacity = 8 * ((sizeof(qSEntityValueString) > sizeof(qSEntityValueTexture)
                                               ? sizeof(qSEntityValueString)
                                               : sizeof(qSEntityValueTexture)) +
                                          7) /
                                     8;

    // A Float 0.
    qCEntityValueUnionArg() : qCEntityValueUnion(Desc(), m_aBuffer) { SetFloat(0.0f); }
    explicit qCEntityValueUnionArg(f32 value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetFloat(value); }
    explicit qCEntityValueUnionArg(i32 value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetInt(value); }
    explicit qCEntityValueUnionArg(bool value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetBool(value); }
    explicit qCEntityValueUnionArg(const qCVec3& value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetVec3(value); }
    explicit qCEntityValueUnionArg(const qCColor& value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetColor(value); }
    explicit qCEntityValueUnionArg(const qCVec2& value) : qCEntityValueUnion(Desc(), m_aBuffer) { SetVec2(value); }
    explicit qCEntityValueUnionArg(const qCTStringRef<qChar>& text) : qCEntityValueUnion(Desc(), m_aBuffer)
    {
        SetString(text);
    }
    explicit qCEntityValueUnionArg(const qCTexturePtr& texture) : qCEntityValueUnion(Desc(), m_aBuffer)
    {
        SetTexture(texture);
    }
    explicit qCEntityValueUnionArg(const qCEntityValueUnion& value) : qCEntityValueUnion(Desc(), m_aBuffer)
    {
        Assign(value);
    }
    qCEntityValueUnionArg(const qCEntityValueUnionArg& other) : qCEntityValueUnion(Desc(), m_aBuffer) { Assign(other); }
    qCEntityValueUnionArg& operator=(const qCEntityValueUnion& other)
    {
        Assign(other);
        return *this;
    }
    qCEntityValueUnionArg& operator=(const qCEntityValueUnionArg& other)
    {
        Assign(other);
        return *this;
    }
    ~qCEntityValueUnionArg() override { _DestroyValue(); }

    static qCEntityValueUnionArg FromBool(bool value) { return qCEntityValueUnionArg(value); }
    static qCEntityValueUnionArg FromFloat(f32 value) { return qCEntityValueUnionArg(value); }
    static qCEntityValueUnionArg FromInt(i32 value) { return qCEntityValueUnionArg(value); }

    const qCEntityValueUnion& GetValue() const { return *this; }
    qCEntityValueUnion& GetValue() { return *this; }

    // Arguments live for one call and are never stored: an error.
    bool Serialize(qISerializer& s) override;

private:
    static constexpr qSEntityValueBufferDesc Desc() { return {kCapacity, 8}; }

    alignas(8) u8 m_aBuffer[kCapacity];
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
