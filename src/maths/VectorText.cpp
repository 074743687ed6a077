/*
 * Turns float vectors into text in two forms. The ToText members end in AppendFloats, which puts
 * bars between the numbers, while the FormatVec functions hand the components to the brace
 * formatter and use commas unless the caller gives a format. Both forms exist for narrow and wide
 * strings.
 */
#include "maths/VectorText.h"

#include "kernel/text/String.h"
#include "kernel/text/ValueWriters.h"
#include "maths/Vector3f.h"

namespace
{
// "[a|b|...]" with each float in the default "%g" form; wide text formats narrow and widens.
template <class C>
void AppendFloats(qCTString<C>& out, const f32* values, u32 count)
{
    out.AppendChar('[');
    for (u32 i = 0; i < count; ++i)
    {
        // The bar goes before each value but the first: {1, 2.5} gives "[1|2.5]", and a count of 0
        // gives "[]".
        if (i != 0)
            out.AppendChar('|');
        if constexpr (sizeof(C) == 1)
            out.AppendFormat("%g", static_cast<double>(values[i]));
        else
            out.AppendFormat(u"%g", static_cast<double>(values[i]));
    }
    out.AppendChar(']');
}

template <class C>
void AppendVec2(const qCVec2& v, qCTString<C>& out)
{
    const f32 values[2] = {v.m_fX, v.m_fY};
    AppendFloats(out, values, 2);
}

template <class C>
void AppendVec4(const qCVec4& v, qCTString<C>& out)
{
    const f32 values[4] = {v.m_fX, v.m_fY, v.m_fZ, v.m_fW};
    AppendFloats(out, values, 4);
}
} // namespace

// The body is defined only here, so the two instantiations below supply it to other translation
// units; another character type would need its own line.
template <class T>
void qCTString<T>::AppendVec3(const qCVec3& v)
{
    const f32 values[3] = {v.m_fX, v.m_fY, v.m_fZ};
    AppendFloats(*this, values, 3);
}
template void qCTString<qChar>::AppendVec3(const qCVec3& v);
template void qCTString<qCharW>::AppendVec3(const qCVec3& v);

void qCVec2::ToText(qCTString<qChar>& out) const { AppendVec2(*this, out); }
void qCVec2::ToText(qCTString<qCharW>& out) const { AppendVec2(*this, out); }
void qCVec3::ToText(qCTString<qChar>& out) const { out.AppendVec3(*this); }
void qCVec3::ToText(qCTString<qCharW>& out) const { out.AppendVec3(*this); }
void qCVec4::ToText(qCTString<qChar>& out) const { AppendVec4(*this, out); }
void qCVec4::ToText(qCTString<qCharW>& out) const { AppendVec4(*this, out); }

void qCVec3f::ToText(qCTString<qChar>& out) const
{
    // Going through a plain qCVec3 makes this print the same three components in the same form as
    // qCVec3::ToText.
    qCTString<qChar> text;
    text.AppendVec3(ToVec3());
    out.Append(text);
}

void FormatVec3Text(qCTString<qChar>& out, const qCVec3& v)
{
    // The format argument selects the overload that takes one, so this is not a recursion.
    FormatVec3Text(out, "[{0},{1},{2}]", v);
}
void FormatVec3Text(qCTString<qCharW>& out, const qCVec3& v)
{
    FormatVec3Text(out, u"[{0},{1},{2}]", v);
}
void FormatVec3Text(qCTString<qChar>& out, const qChar* format, const qCVec3& v)
{
    FormatText(out, format, v.m_fX, v.m_fY, v.m_fZ);
}
void FormatVec3Text(qCTString<qCharW>& out, const qCharW* format, const qCVec3& v)
{
    FormatTextW(out, format, v.m_fX, v.m_fY, v.m_fZ);
}

void FormatVec2Text(qCTString<qChar>& out, const qCVec2& v)
{
    FormatVec2Text(out, "[{0},{1}]", v);
}
void FormatVec2Text(qCTString<qCharW>& out, const qCVec2& v)
{
    FormatVec2Text(out, u"[{0},{1}]", v);
}
void FormatVec2Text(qCTString<qChar>& out, const qChar* format, const qCVec2& v)
{
    FormatText(out, format, v.m_fX, v.m_fY);
}
void FormatVec2Text(qCTString<qCharW>& out, const qCharW* format, const qCVec2& v)
{
    FormatTextW(out, format, v.m_fX, v.m_fY);
}
