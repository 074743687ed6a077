/*
 * Stores a note's tint and carries enclosed nodes along when the note moves. The drag depends on
 * order: containment is judged against the old position, which is replaced last.
 */
#include "render/shadergraph/NoteGraphNode.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/BuiltinReflection.h"
#include "meta/maths/MathsReflection.h"

bool qCNoteGraphNode::Serialize(qISerializer& s)
{
    if (!qI2dGraphNode::Serialize(s))
        return false;
    // Data of minor 0 ends after the node part, so the colour keeps the value it had.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 1)
        return true;
    return s.SerializeFloat(m_cDrawColor.m_fR, nullptr) && s.SerializeFloat(m_cDrawColor.m_fG, nullptr) &&
           s.SerializeFloat(m_cDrawColor.m_fB, nullptr) && s.SerializeFloat(m_cDrawColor.m_fA, nullptr);
}

void qCNoteGraphNode::SetPosition(const qCVec2& position)
{
    const qCVec2 offset(position.m_fX - m_v2Position.m_fX, position.m_fY - m_v2Position.m_fY);
    if (qC2dGraph* graph = GetOwnerGraph())
        for (qI2dGraphNode* node : graph->GetNodes())
        {
            // Positions are written directly, so a nested note does not drag its own contents a
            // second time.
            if (!node)
                continue;
            const qCVec2& p = node->m_v2Position;
            const qCVec2& size = node->m_v2Size;
            // Strict comparisons leave out nodes touching the border, and the note itself, which
            // would otherwise be shifted here too.
            if (m_v2Position.m_fX < p.m_fX && m_v2Position.m_fY < p.m_fY &&
                m_v2Position.m_fX + m_v2Size.m_fX > p.m_fX + size.m_fX &&
                m_v2Position.m_fY + m_v2Size.m_fY > p.m_fY + size.m_fY)
                node->m_v2Position = qCVec2(p.m_fX + offset.m_fX, p.m_fY + offset.m_fY);
        }
    m_v2Position = position;
}

void qCNoteGraphNode::_RegisterMembers(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetVersion(kVersionMajor, kVersionMinor);
    cls->SetLabel("Note"_qs);
    // Exposes the tint through reflection, separately from the hand-written Serialize.
    Q_META_ATTRIBUTE(meta, qCNoteGraphNode, m_cDrawColor, 0);
}

Q_META_CLASS_REGISTER(qCNoteGraphNode, qI2dGraphNode, MetaClassOption_None, &qCNoteGraphNode::_RegisterMembers)
