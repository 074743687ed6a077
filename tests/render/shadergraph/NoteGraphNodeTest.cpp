/*
 * Checks the note node, a coloured rectangle in a shader graph that carries other nodes along when
 * it is moved. Positions are first set directly on the fields, and then a single SetPosition call
 * on the note shifts the nodes that lie inside it. Further tests cover the note's colour through
 * saving, loading an older version and cloning, and the fact that a note adds nothing to the
 * generated shader text.
 */
#include "render/shadergraph/NoteGraphNode.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/ShaderEmit.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class NoteGraphNodeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Sets the fields directly, so placing a node triggers no move logic. The node is handed to the
// graph and not deleted here.
qI2dGraphNode* NoteNodeAt(qC2dGraph& graph, f32 x, f32 y, f32 w, f32 h)
{
    auto* node = new qCShaderGraphNodeAddFloat;
    graph.AddNode(node);
    node->m_v2Position = qCVec2(x, y);
    node->m_v2Size = qCVec2(w, h);
    return node;
}
} // namespace

TEST_F(NoteGraphNodeTest, DraggingMovesTheNodesWhollyInside)
{
    qC2dGraph graph;
    auto* note = new qCNoteGraphNode;
    graph.AddNode(note, "Group"_qs);
    note->m_v2Position = qCVec2(0.0f, 0.0f);
    note->m_v2Size = qCVec2(400.0f, 300.0f);
    EXPECT_EQ(note->GetColor(), qCColor(0.7f, 0.7f, 1.0f, 0.2f));
    EXPECT_EQ(note->GetPickPriority(), -1);
    qI2dGraphNode* inside = NoteNodeAt(graph, 10.0f, 10.0f, 100.0f, 100.0f);
    // Reaches from 350 to 450, past the note's right edge at 400, so it stays behind.
    qI2dGraphNode* across = NoteNodeAt(graph, 350.0f, 10.0f, 100.0f, 100.0f);
    // Its left edge lies exactly on the note's edge at 0, which does not count as inside.
    qI2dGraphNode* touching = NoteNodeAt(graph, 0.0f, 50.0f, 100.0f, 100.0f);
    auto* inner = new qCNoteGraphNode;
    graph.AddNode(inner);
    inner->m_v2Position = qCVec2(150.0f, 150.0f);
    inner->m_v2Size = qCVec2(200.0f, 100.0f);
    // Lies inside both notes. The outer move shifts it by (10, 5) once; if the inner note also
    // carried it, it would end at (180, 170).
    qI2dGraphNode* nested = NoteNodeAt(graph, 160.0f, 160.0f, 50.0f, 50.0f);
    qC2dGraph other;
    qI2dGraphNode* elsewhere = NoteNodeAt(other, 10.0f, 10.0f, 10.0f, 10.0f);

    note->SetPosition(qCVec2(10.0f, 5.0f));
    EXPECT_EQ(note->GetPosition(), qCVec2(10.0f, 5.0f));
    EXPECT_EQ(inside->GetPosition(), qCVec2(20.0f, 15.0f));
    EXPECT_EQ(across->GetPosition(), qCVec2(350.0f, 10.0f));
    EXPECT_EQ(touching->GetPosition(), qCVec2(0.0f, 50.0f));
    EXPECT_EQ(inner->GetPosition(), qCVec2(160.0f, 155.0f));
    EXPECT_EQ(nested->GetPosition(), qCVec2(170.0f, 165.0f)) << "moved once";
    EXPECT_EQ(elsewhere->GetPosition(), qCVec2(10.0f, 10.0f));

    // A note in no graph has no nodes to carry, but it must still move itself.
    qCNoteGraphNode alone;
    alone.SetPosition(qCVec2(3.0f, 4.0f));
    EXPECT_EQ(alone.GetPosition(), qCVec2(3.0f, 4.0f));
}

TEST_F(NoteGraphNodeTest, ColourIsSavedFromVersionOneOneAndNotesWriteNoText)
{
    qC2dGraph graph;
    graph.SetName("G"_qs);
    auto* note = new qCNoteGraphNode;
    note->m_cDrawColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    graph.AddNode(note, "Note"_qs);
    qSGraphEmitContext context(""_qs);
    graph.EmitFunction(&context);
    EXPECT_STREQ(context.m_sText.CStr(), "\nvoid Node2G()\n{\n}\n") << "the note's definition is empty";

    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(note, text));
    qCNoteGraphNode back;
    ASSERT_TRUE(LoadObjectFromTextString(&back, text));
    EXPECT_EQ(back.GetColor(), qCColor(0.1f, 0.2f, 0.3f, 0.4f));

    std::string old = text.CStr();
    const size_t at = old.find("qCNoteGraphNode[153924389](1.1)");
    ASSERT_NE(at, std::string::npos) << old;
    // Puts "1.0" over the three characters of "1.1" in the class header, so the text claims the
    // older version.
    old.replace(at + std::strlen("qCNoteGraphNode[153924389]("), 3, "1.0");
    // Removes the last four float lines, which hold the colour, each with its newline. Version 1.0
    // has no colour, so the default must remain after loading.
    for (int i = 0; i < 4; ++i)
        old.erase(old.rfind("f|(null)="), old.find('\n', old.rfind("f|(null)=")) - old.rfind("f|(null)=") + 1);
    qCNoteGraphNode older;
    ASSERT_TRUE(LoadObjectFromTextString(&older, qCTString<qChar>(old.c_str()))) << old;
    EXPECT_EQ(older.GetColor(), qCColor(0.7f, 0.7f, 1.0f, 0.2f));
}

TEST_F(NoteGraphNodeTest, MetaClassCopiesANoteWithItsColourAndName)
{
    const auto* meta = static_cast<const qCMetaClass*>(qCNoteGraphNode::GetStaticMetaClass());
    // The same number as the decimal 153924389 in the saved text above.
    EXPECT_EQ(meta->GetTypeId(), 0x92CB325u);
    EXPECT_TRUE(meta->CanConstruct());
    ASSERT_TRUE(meta->CanCopy());

    qC2dGraph graph;
    auto* note = new qCNoteGraphNode;
    graph.AddNode(note, "Lighting"_qs);
    note->m_cDrawColor = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    note->m_v2Position = qCVec2(32.0f, 48.0f);
    note->m_v2Size = qCVec2(160.0f, 96.0f);

    auto* copy = static_cast<qCNoteGraphNode*>(meta->CloneInstance(note));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetColor(), qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->GetPosition(), qCVec2(32.0f, 48.0f));
    EXPECT_EQ(copy->GetSize(), qCVec2(160.0f, 96.0f));
    EXPECT_STREQ(copy->GetName().CStr(), "Lighting");
    EXPECT_EQ(copy->GetOwnerGraph(), nullptr) << "a copy is in no graph";
    EXPECT_EQ(graph.GetNodes().GetCount(), 1u);
    // The clone belongs to no graph, so it has to be deleted here.
    meta->DeleteInstance(copy);
}
