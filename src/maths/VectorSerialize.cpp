/*
 * Passes each vector's floats to the serializer in x, y, z, w order and stops at the first one
 * that fails. The free functions only forward to the members, so the component order is set in one
 * place per type.
 */
#include "maths/Vector.h"
#include "maths/Vector3f.h"
#include "kernel/serialize/Serializer.h"

bool qCVec2::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fX, nullptr) && s.SerializeFloat(m_fY, nullptr);
}

bool qCVec3::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fX, nullptr) && s.SerializeFloat(m_fY, nullptr) && s.SerializeFloat(m_fZ, nullptr);
}

bool qCVec4::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fX, nullptr) && s.SerializeFloat(m_fY, nullptr) && s.SerializeFloat(m_fZ, nullptr) &&
           s.SerializeFloat(m_fW, nullptr);
}

bool qCVec3f::Serialize(qISerializer& s)
{
    // Lane by lane; a failed read leaves the lanes not yet read (and lane 3) as they were.
    f32 x = _GetX();
    // The serializer works on a local because the lane is reached through a getter and a setter;
    // the setter runs only once the call has succeeded.
    if (!s.SerializeFloat(x, "m_fX"))
        return false;
    _SetX(x);
    f32 y = _GetY();
    if (!s.SerializeFloat(y, "m_fY"))
        return false;
    _SetY(y);
    f32 z = _GetZ();
    if (!s.SerializeFloat(z, "m_fZ"))
        return false;
    _SetZ(z);
    return true;
}

bool SerializeVec2(qISerializer& s, qCVec2& v)
{
    return v.Serialize(s);
}

bool SerializeVec4(qCVec4& v, qISerializer& s)
{
    return v.Serialize(s);
}

bool Serialize(qISerializer& s, qCVec2& v)
{
    return v.Serialize(s);
}

bool Serialize(qISerializer& s, qCVec3& v)
{
    return v.Serialize(s);
}

bool Serialize(qISerializer& s, qCVec4& v)
{
    return v.Serialize(s);
}
