#include "maths/OBox.h"

#include "maths/MatrixViewProjection.h"
#include "kernel/serialize/Serializer.h"

bool qCOBox3::Contains(const qCVec3& p) const
{
    return m_b3Box.Contains(m_m4Transform.WorldToLocalScaled(p));
}

bool qCOBox3::IntersectsSphere(const qCVec3& c, f32 r) const
{
    return m_b3Box.IntersectsSphere(m_m4Transform.WorldToLocalScaled(c), r / m_m4Transform.GetRow(2).GetNorm());
}

bool qCOBox3::IsOnScreen(const qCFloatRect& rect, const qSViewProjection& projection, bool all) const
{
    return IsOrientedBoxInScreenRect(projection, *this, rect, all);
}

bool qCOBox3::Serialize(qISerializer& s)
{
    f32* values = m_m4Transform.GetData();
    for (u32 i = 0; i < 16; ++i)
    {
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    }
    return m_b3Box.Serialize(s);
}
