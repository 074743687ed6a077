// Small reflected value types outside the vector families: the three-state boolean, the typed
// pointer and the triangle-mesh records (the local extent is in ExtentUnion.h).
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "maths/ExtentUnion.h"
#include "maths/Vector.h"

class qISerializer;
template <class T>
class qCTString;

// -------------------------------------------------------------------------------------------------
// An override that is on, off or left to the default.
class qCTriBool
{
public:
    static constexpr u32 kTypeId = 0x05B17385;

    enum EState : u32
    {
        False = 0,
        True = 1,
        Default = 2,
    };

    // Values outside 0..2 are kept as read (never produced by the type's own operations).
    u32 m_uState = Default;

    constexpr qCTriBool() = default;
    constexpr explicit qCTriBool(u32 state) : m_uState(state) {}

    constexpr bool operator==(const qCTriBool& o) const { return m_uState == o.m_uState; }

    static constexpr qCTriBool FromBool(bool b) { return qCTriBool(b ? True : False); }
    constexpr bool IsValid() const { return m_uState < 3; }
    // False for 0, true for 1, the fallback otherwise.
    constexpr bool Resolve(bool fallback) const
    {
        return m_uState == False ? false : (m_uState == True ? true : fallback);
    }
    // False for 0, a otherwise.
    constexpr bool ResolveAnd(bool a) const { return m_uState == False ? false : a; }
    // a for 0, true for 1, a or b otherwise.
    constexpr bool ResolveOr(bool a, bool b) const
    {
        return m_uState == False ? a : (m_uState == True ? true : (a || b));
    }

    // The three editor check boxes: each setter selects its state whatever it is given, so
    // writing false never clears a state.
    constexpr bool UiGetIsDefault() const { return m_uState == Default; }
    constexpr bool UiGetIsTrue() const { return m_uState == True; }
    constexpr bool UiGetIsFalse() const { return m_uState == False; }
    constexpr void UiSetIsDefault(bool) { m_uState = Default; }
    constexpr void UiSetIsTrue(bool) { m_uState = True; }
    constexpr void UiSetIsFalse(bool) { m_uState = False; }

    // Appends "[False]", "[True]", "[Default]", or the value in brackets for any other state.
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // The state as an unsigned 32-bit value; what is read is kept without a range check.
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
class qIMetaClass;

// An object pointer together with the meta class of the object it points to; reflected methods of
// game objects take and return it by value. Null by default; copied bitwise.
class alignas(8) qCTypedPtr
{
public:
    static constexpr u32 kTypeId = 0x00000011;

    void* m_pObject = nullptr;
    const qIMetaClass* m_pMetaClass = nullptr;

    constexpr qCTypedPtr() = default;
    constexpr qCTypedPtr(void* object, const qIMetaClass* metaClass) : m_pObject(object), m_pMetaClass(metaClass) {}

    constexpr bool IsNull() const { return m_pObject == nullptr; }
};

// -------------------------------------------------------------------------------------------------
// Three vertex indices of a triangle mesh, in winding order. Construction leaves them unset.
struct qSTriangle
{
    static constexpr u32 kTypeId = 0x0066E2ED;

    u32 m_auIndex[3];
};

// -------------------------------------------------------------------------------------------------
// A triangle-mesh vertex. A default vertex is white and opaque; meshes that add vertices in bulk
// zero the whole record instead.
struct qSVertex
{
    static constexpr u32 kTypeId = 0x0066E2CA;

    qCVec3 m_v3Position;
    qCVec3 m_v3Normal;
    qCVec2 m_v2TexCoord;
    qCColor m_cColor;

    // The twelve floats compared exactly (a NaN is never equal).
    bool operator==(const qSVertex& o) const
    {
        return m_v3Position == o.m_v3Position && m_v3Normal == o.m_v3Normal && m_v2TexCoord == o.m_v2TexCoord &&
               m_cColor == o.m_cColor;
    }

    // Position, normal and texture coordinate float by float, then the colour as a four-float
    // group; false at the first failure.
    bool Serialize(qISerializer& s);
};

static_assert(sizeof(qCTriBool) == 4);
static_assert(sizeof(qCTypedPtr) == 16 && alignof(qCTypedPtr) == 8);
static_assert(sizeof(qSTriangle) == 12);
static_assert(sizeof(qSVertex) == 48);
