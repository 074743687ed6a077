// The note node: a plug-less node annotating a graph, drawn as a translucent tinted box behind the
// other nodes; moving it drags the nodes lying wholly inside it. It writes no shader text.
#pragma once

#include "render/2dGraph.h"

class qCNoteGraphNode : public qI2dGraphNode
{
    Q_META_CLASS(qCNoteGraphNode, 0x092CB325u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCNoteGraphNode() = default;
    qCNoteGraphNode(const qCNoteGraphNode& other) = default;

    // The node part, then the colour (stored minor 1 on).
    bool Serialize(qISerializer& s) override;
    // Moves the nodes of the owner graph lying strictly inside the note by the same offset.
    void SetPosition(const qCVec2& position) override;
    void EmitFunction(qSGraphEmitContext*) override {}
    void EmitBody(qSGraphEmitContext*) override {}
    i32 GetPickPriority() const override { return -1; }
    qCColor GetColor() const override { return m_cDrawColor; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCColor m_cDrawColor{0.7f, 0.7f, 1.0f, 0.2f};
};
