/*
 * Writes the three-state boolean as bracketed text, narrow or wide, through one shared template,
 * and passes it and the mesh vertex field by field through a serializer.
 */
#include "maths/SmallTypes.h"

#include "kernel/text/Format.h"
#include "kernel/serialize/Serializer.h"

namespace
{
template <class C>
void AppendTriBoolText(qCTString<C>& out, u32 state)
{
    static const char* const s_apszStates[3] = {"[False]", "[True]", "[Default]"};
    if (state < 3)
    {
        // The names are plain ASCII, so one narrow table serves both string widths.
        for (const char* p = s_apszStates[state]; *p; ++p)
            out.AppendChar(*p);
        return;
    }
    // Chosen at compile time by character size; state 7 becomes "[7]".
    if constexpr (sizeof(C) == 1)
        FormatText(out, "[{0}]", state);
    else
        FormatTextW(out, u"[{0}]", state);
}
} // namespace

void qCTriBool::ToText(qCTString<qChar>& out) const
{
    AppendTriBoolText(out, m_uState);
}

void qCTriBool::ToText(qCTString<qCharW>& out) const
{
    AppendTriBoolText(out, m_uState);
}

bool qCTriBool::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uState, nullptr);
}

bool qSVertex::Serialize(qISerializer& s)
{
    f32* const head[8] = {&m_v3Position.m_fX, &m_v3Position.m_fY, &m_v3Position.m_fZ, &m_v3Normal.m_fX,
                          &m_v3Normal.m_fY,   &m_v3Normal.m_fZ,   &m_v2TexCoord.m_fX, &m_v2TexCoord.m_fY};
    // The table fixes the stream order; a failure leaves the later fields unvisited.
    for (f32* f : head)
        if (!s.SerializeFloat(*f, nullptr))
            return false;
    return s.SerializeFloat(m_cColor.m_fR, nullptr) && s.SerializeFloat(m_cColor.m_fG, nullptr) &&
           s.SerializeFloat(m_cColor.m_fB, nullptr) && s.SerializeFloat(m_cColor.m_fA, nullptr);
}
