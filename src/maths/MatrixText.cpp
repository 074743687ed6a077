/*
 * Appends matrices and quaternions as text, with one template per type serving both character
 * types; the numbers themselves are written by the ToText of the rows and of the Euler angle
 * vector.
 */
#include "maths/MatrixText.h"

#include "kernel/text/String.h"

namespace
{
template <class C>
void AppendMatrix(const qCMatrix4& m, qCTString<C>& out)
{
    out.AppendChar('[');
    for (u32 r = 0; r < 4; ++r)
    {
        // The separator goes before rows 1 to 3, so none trails the last row.
        if (r != 0)
            out.AppendChar('|');
        m.GetRow(r).ToText(out); // the fourth float of a row is not written
    }
    out.AppendChar(']');
}

template <class C>
void AppendQuaternion(const qCQuaternion& q, qCTString<C>& out)
{
    qCVec3 angles;
    q.GetEuler(angles);
    angles.ToText(out);
}
} // namespace

void qCMatrix4::ToText(qCTString<qChar>& out) const { AppendMatrix(*this, out); }
void qCMatrix4::ToText(qCTString<qCharW>& out) const { AppendMatrix(*this, out); }
void qCQuaternion::ToText(qCTString<qChar>& out) const { AppendQuaternion(*this, out); }
void qCQuaternion::ToText(qCTString<qCharW>& out) const { AppendQuaternion(*this, out); }
