#include "entity/EntityValue.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cinttypes>

namespace
{
void FillValueUnion(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity value"_qs);
    metaClass->SetVersion(qCEntityValueUnion::kVersionMajor, qCEntityValueUnion::kVersionMinor);
}

void FillValueType(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qCEntityValueUnion::Type_Float, "Float", nullptr},     {qCEntityValueUnion::Type_Int, "Int", nullptr},
        {qCEntityValueUnion::Type_Bool, "Bool", nullptr},       {qCEntityValueUnion::Type_Vec3, "Vec3", nullptr},
        {qCEntityValueUnion::Type_Color, "Color", nullptr},     {qCEntityValueUnion::Type_String, "String", nullptr},
        {qCEntityValueUnion::Type_Texture, "Texture", nullptr}, {qCEntityValueUnion::Type_Vec2, "Vec2", nullptr},
        {qCEntityValueUnion::Type_Pointer, "Pointer", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityValueUnionType", "Value Union data", kValues, 9);
}

void FillValueUnit(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityValueUnionUnit::Default, "Default", nullptr},
        {qSEntityValueUnionUnit::Angle, "Angle", nullptr},
        {qSEntityValueUnionUnit::Ratio, "Ratio", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityValueUnionUnit", "Value union unit", kValues, 3);
}

bool SerializeValueVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

bool SerializeValueVec2(qISerializer& s, qCVec2& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityValueUnion, qISerializable, MetaClassOption_None, &FillValueUnion)
Q_META_ENUM_REGISTER(qCEntityValueUnion::EType, &FillValueType)
Q_META_ENUM_REGISTER(qSEntityValueUnionUnit::EType, &FillValueUnit)

qCEntityValueUnion::qCEntityValueUnion(const qCEntityValueUnion& other)
    : qISerializable(other), m_eType(other.m_eType), m_uUnit(other.m_uUnit), m_v3Value(other.m_v3Value),
      m_oColor(other.m_oColor), m_v2Value(other.m_v2Value), m_sText(other.m_sText), m_pEnum(other.m_pEnum),
      m_oPointer(other.m_oPointer)
{
    m_iValue = other.m_iValue;
    if (other.m_eType == Type_Bool)
        m_bValue = other.m_bValue;
    else if (other.m_eType == Type_Float)
        m_fValue = other.m_fValue;
}

void qCEntityValueUnion::SetType(EType type)
{
    if (m_eType == type)
        return;
    m_eType = type;
    m_iValue = 0;
    m_fValue = 0.0f;
    m_v3Value = qCVec3(0.0f, 0.0f, 0.0f);
    m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_v2Value = qCVec2(0.0f, 0.0f);
    m_sText.Clear();
    m_pEnum = nullptr;
    m_oPointer = qCTypedPtr();
}

bool qCEntityValueUnion::Assign(const qCEntityValueUnion& other)
{
    if (m_eType != other.m_eType)
        SetType(other.m_eType);
    return _CopyValueFrom(other);
}

bool qCEntityValueUnion::_CopyValueFrom(const qCEntityValueUnion& other)
{
    m_uUnit = other.m_uUnit;
    switch (m_eType)
    {
    case Type_Float:
        if (m_fValue == other.m_fValue)
            return false;
        m_fValue = other.m_fValue;
        return true;
    case Type_Int:
        // The enumeration alone is no change.
        if (m_iValue == other.m_iValue)
            return false;
        m_iValue = other.m_iValue;
        m_pEnum = other.m_pEnum;
        return true;
    case Type_Bool:
        if (m_bValue == other.m_bValue)
            return false;
        m_bValue = other.m_bValue;
        return true;
    case Type_Vec3:
        if (m_v3Value.m_fX == other.m_v3Value.m_fX && m_v3Value.m_fY == other.m_v3Value.m_fY &&
            m_v3Value.m_fZ == other.m_v3Value.m_fZ)
            return false;
        m_v3Value = other.m_v3Value;
        return true;
    case Type_Color:
        if (m_oColor.m_fR == other.m_oColor.m_fR && m_oColor.m_fG == other.m_oColor.m_fG &&
            m_oColor.m_fB == other.m_oColor.m_fB && m_oColor.m_fA == other.m_oColor.m_fA)
            return false;
        m_oColor = other.m_oColor;
        return true;
    case Type_Vec2:
        if (m_v2Value.m_fX == other.m_v2Value.m_fX && m_v2Value.m_fY == other.m_v2Value.m_fY)
            return false;
        m_v2Value = other.m_v2Value;
        return true;
    case Type_String:
        if (m_sText == other.m_sText)
            return false;
        m_sText = other.m_sText;
        return true;
    case Type_Pointer:
        // The meta class alone is no change.
        if (m_oPointer.m_pObject == other.m_oPointer.m_pObject)
            return false;
        m_oPointer = other.m_oPointer;
        return true;
    default:
        return false;
    }
}

void qCEntityValueUnion::ToString(qCTString<qChar>& out) const
{
    switch (m_eType)
    {
    case Type_Float: out.AppendFormat("%g", double(m_fValue)); break;
    // A 32-bit "%ld" reads the bits back as signed.
    case Type_Int: out.AppendFormat("%" PRId32, m_iValue); break;
    case Type_Bool: out.Append(m_bValue ? "true"_qs : "false"_qs); break;
    case Type_Vec3:
        out.AppendFormat("[%g|%g|%g]", double(m_v3Value.m_fX), double(m_v3Value.m_fY), double(m_v3Value.m_fZ));
        break;
    case Type_Color:
        out.AppendFormat("[%g|%g|%g|%g]", double(m_oColor.m_fR), double(m_oColor.m_fG), double(m_oColor.m_fB),
                         double(m_oColor.m_fA));
        break;
    case Type_Vec2: out.AppendFormat("[%g|%g]", double(m_v2Value.m_fX), double(m_v2Value.m_fY)); break;
    case Type_String: out.Append(m_sText); break;
    // Textures are not held yet: a null texture.
    case Type_Pointer:
    case Type_Texture:
    {
        const void* pointer = m_eType == Type_Pointer ? m_oPointer.m_pObject : nullptr;
        out.AppendFormat("%016" PRIXPTR, reinterpret_cast<uintptr_t>(pointer));
        break;
    }
    default: out.Append("???"_qs); break;
    }
}

bool qCEntityValueUnion::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (saving || minor >= 6)
    {
        u32 type = m_eType;
        if (!s.SerializeUInt(type, ""))
            return false;
        // Stored values are one of the nine payload types.
        if (!saving && type >= Type_None)
        {
            s.ReportError("entity value: unknown value type %u", type);
            return false;
        }
        SetType(EType(type));
        u32 unit = m_uUnit;
        const bool unitRead = s.SerializeUInt(unit, "");
        m_uUnit = u16(unit);
        if (!unitRead)
            return false;
        switch (m_eType)
        {
        case Type_Float: return s.SerializeFloat(m_fValue, "");
        case Type_Int: return s.SerializeInt(m_iValue, "");
        case Type_Bool: return s.SerializeBool(m_bValue, "");
        case Type_Vec3: return SerializeValueVec3(s, m_v3Value);
        case Type_Color: return ::Serialize(s, m_oColor);
        case Type_Vec2: return SerializeValueVec2(s, m_v2Value);
        case Type_String:
        case Type_Texture:
            // Localised sentences and texture references are not kept by this union yet.
            s.ReportError("entity value: %s values are not supported", m_eType == Type_String ? "String" : "Texture");
            return false;
        default: return true;
        }
    }
    // The old form: every type's field, those of other types dropped.
    i32 type = 0;
    if (!s.SerializeInt(type, ""))
        return false;
    if (u32(type) >= Type_None)
    {
        s.ReportError("entity value: unknown value type %d", type);
        return false;
    }
    SetType(EType(type));
    f32 f = 0.0f;
    i32 i = 0;
    bool b = false;
    qCVec3 v3(0.0f, 0.0f, 0.0f);
    qCColor color(1.0f, 1.0f, 1.0f, 1.0f);
    qCVec2 v2(0.0f, 0.0f);
    if (!s.SerializeFloat(f, "") || !s.SerializeInt(i, "") || !s.SerializeBool(b, "") || !SerializeValueVec3(s, v3) ||
        !::Serialize(s, color))
        return false;
    // Localised sentences (from 1.4) are not kept by this union yet.
    if (minor >= 4)
    {
        s.ReportError("entity value: values of class version 1.%u are not supported", minor);
        return false;
    }
    qCTString<qChar> folder, file, text;
    if (minor >= 2 && (!s.SerializeString(folder, "") || !s.SerializeString(file, "")))
        return false;
    if (minor >= 1 && !s.SerializeString(text, ""))
        return false;
    i32 unit = m_uUnit;
    if (minor >= 3 && !s.SerializeInt(unit, ""))
        return false;
    m_uUnit = u16(unit);
    switch (m_eType)
    {
    case Type_Float: m_fValue = f; break;
    case Type_Int: m_iValue = i; break;
    case Type_Bool: m_bValue = b; break;
    case Type_Vec3: m_v3Value = v3; break;
    case Type_Color: m_oColor = color; break;
    case Type_String: m_sText = text; break;
    default: break;
    }
    return true;
}
