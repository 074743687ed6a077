/*
 * Serializes the base part of a vertex layer and its name, and gives skinning weights their text
 * and binary forms for 8-bit and 16-bit bone indices.
 */
#include "partitioning/VertexLayer.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"

#include <type_traits>

Q_META_CLASS_REGISTER(qIVertexLayer, qISerializable, MetaClassOption_Abstract, nullptr)

bool qIVertexLayer::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeString(m_sName, nullptr);
}

namespace
{
// Influences without a positive weight are skipped. Each entry ends in a comma, the last one too,
// and with no entries the text is "()".
template <class TIndex, class C>
void SkinningText(const qSTSkinningWeights<TIndex>& w, qCTString<C>& out)
{
    out.AppendChar(C('('));
    for (u32 i = 0; i < 4; ++i)
        if (w.m_afWeights[i] > 0.0f)
        {
            // Widened so that both index types reach the formatter as the same number type.
            const u32 bone = w.m_auBones[i];
            if constexpr (std::is_same_v<C, qChar>)
                FormatText(out, "#{}={},", bone, w.m_afWeights[i]);
            else
                FormatTextW(out, u"#{}={},", bone, w.m_afWeights[i]);
        }
    out.AppendChar(C(')'));
}
} // namespace

template <class TIndex>
void qSTSkinningWeights<TIndex>::ToText(qCTString<qChar>& out) const
{
    SkinningText(*this, out);
}

template <class TIndex>
void qSTSkinningWeights<TIndex>::ToText(qCTString<qCharW>& out) const
{
    SkinningText(*this, out);
}

// Bone and weight alternate, four pairs in all; a failure midway leaves the earlier pairs already
// processed.
template <class TIndex>
bool qSTSkinningWeights<TIndex>::Serialize(qISerializer& s)
{
    for (u32 i = 0; i < 4; ++i)
    {
        if constexpr (sizeof(TIndex) == 1)
        {
            if (!s.SerializeUChar(m_auBones[i], nullptr))
                return false;
        }
        else
        {
            // A 16-bit index passes through a 32-bit value, so the two index types have different
            // stored layouts.
            u32 wide = m_auBones[i];
            if (!s.SerializeUInt(wide, nullptr))
                return false;
            m_auBones[i] = u16(wide);
        }
        if (!s.SerializeFloat(m_afWeights[i], nullptr))
            return false;
    }
    return true;
}

// The member templates are defined in this source file, so other index types would need their own
// instantiation here to link.
template struct qSTSkinningWeights<u8>;
template struct qSTSkinningWeights<u16>;
