/*
 * Drives the graph panel with made-up mouse events and checks the graph, the selection and the
 * calls its listener receives. The fixture links one graph, a recording listener and a panel, and
 * places two nodes side by side. Its Click and Drag helpers are built from Mouse, which hands one
 * event at a time straight to the panel. Until a test changes zoom or pan, one pixel equals one
 * graph unit, so plug and node positions serve directly as mouse coordinates. Listener fields
 * decide what the panel may do, and tests set them before the gesture they concern.
 */
#include "ui/2dGraphPanel.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/2dGraph.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/NoteGraphNode.h"
#include "serialisation/SerializableText.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

TEST(GraphPanel, TakesItsParentsSizeLessTheMarginsWhenAdded)
{
    // The lookup by name below needs the meta system running; this test is outside the fixture, so
    // it starts it itself.
    EnsureMetaStarted();
    qCUIWindow parent;
    parent.SetSize(800, 600);
    parent.m_iMarginLeft = parent.m_iMarginTop = parent.m_iMarginRight = parent.m_iMarginBottom = 5;
    const qIMetaClass* meta = FindMetaClassByName("qC2dGraphPanel");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x06CA56D1u);
    auto* panel = static_cast<qC2dGraphPanel*>(meta->CreateInstance());
    ASSERT_NE(panel, nullptr);
    // The panel's own margins sum to 0, so only the parent's are taken off: 800 - 5 - 5 = 790 wide
    // and 600 - 5 - 5 = 590 high.
    EXPECT_EQ(panel->m_iMarginLeft + panel->m_iMarginTop + panel->m_iMarginRight + panel->m_iMarginBottom, 0);
    // Set before adding, so that the zeros below prove AddChild replaces an earlier position.
    panel->SetPosition(7, 9);
    parent.AddChild(panel);
    EXPECT_EQ(panel->GetParent(), &parent);
    EXPECT_EQ(panel->m_iX, 0);
    EXPECT_EQ(panel->m_iY, 0);
    EXPECT_EQ(panel->m_iWidth, 790);
    EXPECT_EQ(panel->m_iHeight, 590);
}

namespace
{
// Records what the panel tells its owner; connections may be refused.
struct SListener : qI2dGraphPanelListener
{
    bool m_bAllow = true;
    // Handed back by CanConnect as the link a new one displaces; null means nothing is displaced.
    qC2dGraphConnector* m_pReplace = nullptr;
    bool m_bAllowDelete = true;
    // One word and a space for each notification, in order of arrival, so a test can compare a
    // whole sequence or search for one word. "disconnected" also contains "connected", which
    // matters when searching.
    std::string m_sCalls;
    // The arguments of one CanRemovePlug call, kept so a test can check how often and with what
    // the panel asked.
    struct SRemoveAsked
    {
        qI2dGraphPlug* m_pPlug;
        u32 m_uIndex;
        qI2dGraphPlug* m_pAgain;
    };
    std::vector<SRemoveAsked> m_vRemoveAsked;

    // Writes the displaced link even when it refuses, so the panel gets both answers from one
    // call.
    bool CanConnect(qI2dGraphPlug*, qI2dGraphPlug*, qC2dGraphConnector** replaced) override
    {
        *replaced = m_pReplace;
        return m_bAllow;
    }
    void OnConnected(qC2dGraphConnector*) override { m_sCalls += "connected "; }
    void OnDisconnected(qI2dGraphPlug*, qI2dGraphPlug*) override { m_sCalls += "disconnected "; }
    bool CanDeleteNode(qI2dGraphNode*) override { return m_bAllowDelete; }
    // Agrees each time and only records the question, so a plug removal is never stopped here.
    bool CanRemovePlug(qI2dGraphPlug* plug, u32 index, qI2dGraphPlug* again) override
    {
        m_vRemoveAsked.push_back({plug, index, again});
        return true;
    }
    void OnNodesMoved() override { m_sCalls += "moved "; }
    void OnPlugValueChanged(qI2dGraphPlug*) override { m_sCalls += "value "; }
    void OnPlugDropped(qI2dGraphPlug*) override { m_sCalls += "dropped "; }
    void OnNodeDoubleClicked(qI2dGraphNode*) override { m_sCalls += "double "; }
    void OnModified() override { m_sCalls += "modified "; }
    void OnSelectionChanged() override { m_sCalls += "selection "; }
};

// Shared setup: A at x 0 and B at x 320, both at y 0. Clicks at (80, 50) hit A and at (400, 50)
// hit B, each 80 units in from the node's left edge.
class GraphPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        m_pA = new qCShaderGraphNodeAddFloat;
        m_pA->SetPosition(qCVec2(0.0f, 0.0f));
        m_oGraph.AddNode(m_pA, "A"_qs);
        m_pB = new qCShaderGraphNodeAddFloat;
        m_pB->SetPosition(qCVec2(320.0f, 0.0f));
        m_oGraph.AddNode(m_pB, "B"_qs);
        // The listener goes in before the graph, so it would hear anything SetGraph reports. Tests
        // that compare the whole call string therefore clear it first.
        m_oPanel.SetListener(&m_oListener);
        m_oPanel.SetGraph(&m_oGraph);
    }

    // One event at panel pixel (x, y) with the left (or right) button's state.
    void Mouse(f32 x, f32 y, bool held, bool pressed, bool released, bool shift = false, u32 button = 0, i8 wheel = 0)
    {
        qSUIMouseEvent event;
        // The cast drops any fraction, so a plug at a fractional position is hit at the whole
        // pixel towards zero.
        event.m_iX = i32(x);
        event.m_iY = i32(y);
        // Button 0 is the left, 1 the right and 2 the middle one.
        auto& b = event.m_oState.m_aButtons[button];
        b.m_uHeld = held;
        b.m_uPressed = pressed;
        b.m_uReleased = released;
        event.m_oState.m_iWheel = wheel;
        m_oPanel.HandleMouse(event, shift, false);
    }
    // Hover, press and release as three events at one pixel. The hover puts the pointer in place
    // first, so the press itself carries no movement.
    void Click(f32 x, f32 y, bool shift = false)
    {
        Mouse(x, y, false, false, false, shift);
        Mouse(x, y, true, true, false, shift);
        Mouse(x, y, false, false, true, shift);
    }
    // The pointer jumps from start to end in a single held event, with no points between, and the
    // release comes at the end point. Whatever the panel does with the movement has to come from
    // that one step.
    void Drag(f32 x0, f32 y0, f32 x1, f32 y1, u32 button = 0)
    {
        Mouse(x0, y0, false, false, false, false, button);
        Mouse(x0, y0, true, true, false, false, button);
        Mouse(x1, y1, true, false, false, false, button);
        Mouse(x1, y1, false, false, true, false, button);
    }
    static qCVec2 At(const qI2dGraphPlug* plug) { return plug->GetPosition(); }

    // Declared before the listener and the panel, so it is destroyed after both; the panel holds
    // pointers to the two.
    qC2dGraph m_oGraph;
    qCShaderGraphNodeAddFloat* m_pA = nullptr;
    qCShaderGraphNodeAddFloat* m_pB = nullptr;
    SListener m_oListener;
    qC2dGraphPanel m_oPanel;
};
} // namespace

TEST_F(GraphPanelTest, SnapsToTheNearestSixteenAndEightToZero)
{
    // Both ties in the table land on an even multiple of 16: 8 goes to 0, while 24 goes to 32. Off
    // a tie the nearer multiple wins: 100 / 16 = 6.25, so 96. A result of -0 would still pass, as
    // it compares equal to 0.
    const struct
    {
        f32 in, out;
    } cases[] = {{0, 0}, {8, 0}, {-8, 0}, {9, 16}, {23, 16}, {24, 32}, {-23, -16}, {-24, -32}, {100, 96}, {7.9f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(qC2dGraphPanel::Snap(c.in), c.out) << c.in;
}

TEST_F(GraphPanelTest, ClicksShiftClicksAndBandsSelect)
{
    // With nothing clicked yet, the selection holds the graph itself; the first plain click
    // replaces it with the node.
    ASSERT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oPanel.GetSelection()[0], &m_oGraph);
    Click(80, 50);
    ASSERT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oPanel.GetSelection()[0], m_pA);
    Click(400, 50, true);
    EXPECT_EQ(m_oPanel.GetSelection().GetCount(), 2u);
    // Shift-clicking a node that is already selected takes it out, leaving B alone.
    Click(80, 50, true);
    ASSERT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oPanel.GetSelection()[0], m_pB);

    // A band from empty space round A only: it starts where the pointer was before moving.
    Mouse(-30, -30, false, false, false);
    Mouse(-30, -30, true, true, false);
    // The band reaches x 200, past A's origin but short of B at 320.
    Mouse(200, 120, true, false, false);
    EXPECT_TRUE(m_oPanel.m_bBand);
    EXPECT_EQ(m_oPanel.m_vBandStart.m_fX, -30.0f);
    // Cleared while the band is still open, so the one "selection " expected below must come from
    // the release.
    m_oListener.m_sCalls.clear();
    Mouse(200, 120, false, false, true);
    EXPECT_FALSE(m_oPanel.m_bBand);
    ASSERT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oPanel.GetSelection()[0], m_pA);
    EXPECT_EQ(m_oListener.m_sCalls, "selection ") << "the band changed the selection";

    // A Shift band over empty space selects nothing new: the owner hears nothing.
    m_oListener.m_sCalls.clear();
    Mouse(-60, -60, false, false, false, true);
    Mouse(-60, -60, true, true, false, true);
    // The band ends at (-40, -40), before A at (0, 0). Shift keeps the earlier selection, so the
    // count stays 1.
    Mouse(-40, -40, true, false, false, true);
    Mouse(-40, -40, false, false, true, true);
    EXPECT_FALSE(m_oPanel.m_bBand);
    EXPECT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oListener.m_sCalls.find("selection"), std::string::npos);
}

TEST_F(GraphPanelTest, MovesSelectedNodesAndSnapsOnRelease)
{
    Click(80, 50);
    // Moves A by (30, 25), and the release snaps both: 30 / 16 = 1.875 and 25 / 16 = 1.56 each
    // round to 2 steps, giving 32. B is not selected and stays put.
    Drag(80, 50, 110, 75);
    EXPECT_EQ(m_pA->GetPosition().m_fX, 32.0f);
    EXPECT_EQ(m_pA->GetPosition().m_fY, 32.0f);
    EXPECT_EQ(m_pB->GetPosition().m_fX, 320.0f);
    EXPECT_NE(m_oListener.m_sCalls.find("moved"), std::string::npos);

    // At zoom 2 the same pixels move half as far.
    Mouse(0, 0, false, false, false, false, 0, 1);
    // Undoes the wheel step before it, so the zoom is back at 1 when it is set directly.
    Mouse(0, 0, false, false, false, false, 0, -1);
    m_oPanel.m_fZoom = 2.0f;
    // At zoom 2, pixel (100, 100) is graph point (50, 50), inside A, which now starts at (32, 32).
    // The 64 pixels are 32 units, so A goes from x 32 to 64.
    Drag(100, 100, 164, 100);
    EXPECT_EQ(m_pA->GetPosition().m_fX, 64.0f);
}

TEST_F(GraphPanelTest, ResizesNotesByTheirGripAtLeastSixteen)
{
    auto* note = new qCNoteGraphNode;
    note->SetPosition(qCVec2(0.0f, 200.0f));
    note->SetSize(qCVec2(100.0f, 100.0f));
    m_oGraph.AddNode(note);
    // The grip is the bottom right corner: (0, 200) plus the size of 100 gives (100, 300).
    // Dragging by (40, -10) makes 140 by 90, which snaps to 144 by 96.
    Drag(100, 300, 140, 290);
    EXPECT_EQ(note->GetSize().m_fX, 144.0f);
    EXPECT_EQ(note->GetSize().m_fY, 96.0f);
    // Starts from the new corner, 200 + 96 = 296. The pull of (-144, -146) would leave a width of
    // 0 and a height of -50, so both stop at the minimum of 16.
    Drag(144, 296, 0, 150);
    EXPECT_EQ(note->GetSize().m_fX, 16.0f);
    EXPECT_EQ(note->GetSize().m_fY, 16.0f);
}

TEST_F(GraphPanelTest, LinkDragsConnectOnlyWhenTheListenerApproves)
{
    qI2dGraphPlug* out = m_pA->GetOutputs()[0];
    qI2dGraphPlug* in = m_pB->GetInputs()[0];
    m_oListener.m_bAllow = false;
    Drag(At(out).m_fX, At(out).m_fY, At(in).m_fX, At(in).m_fY);
    EXPECT_TRUE(m_oGraph.GetConnectors().IsEmpty());

    m_oListener.m_bAllow = true;
    Drag(At(out).m_fX, At(out).m_fY, At(in).m_fX, At(in).m_fY);
    ASSERT_EQ(m_oGraph.GetConnectors().GetCount(), 1u);
    EXPECT_EQ(m_oGraph.GetConnectors()[0].m_pSource, out);
    EXPECT_EQ(m_oGraph.GetConnectors()[0].m_pDestination, in);
    EXPECT_NE(m_oListener.m_sCalls.find("connected"), std::string::npos);

    // A link that replaces the one already ending at the input.
    qI2dGraphPlug* other = m_pB->GetOutputs()[0];
    qI2dGraphPlug* second = m_pA->GetInputs()[1];
    m_oGraph.Connect(other, second);
    // Fetched after Connect has added the link, since the listener must name a link that is in the
    // graph.
    m_oListener.m_pReplace = m_oGraph.FindConnectorTo(second);
    Drag(At(out).m_fX, At(out).m_fY, At(second).m_fX, At(second).m_fY);
    EXPECT_EQ(m_oGraph.FindSourcePlug(second), out);
    // Two rather than three: the link from A to B stays, and the new one takes the place of the
    // displaced one.
    EXPECT_EQ(m_oGraph.GetConnectors().GetCount(), 2u);
}

TEST_F(GraphPanelTest, DraggingALinkedInputAwayRewiresFromTheSource)
{
    qI2dGraphPlug* out = m_pA->GetOutputs()[0];
    qI2dGraphPlug* in = m_pB->GetInputs()[0];
    qI2dGraphPlug* other = m_pB->GetInputs()[1];
    m_oGraph.Connect(out, in);
    // Pressing on a linked input picks up the end of its link, so the drop moves that end to the
    // other input while the source stays the same.
    Drag(At(in).m_fX, At(in).m_fY, At(other).m_fX, At(other).m_fY);
    EXPECT_EQ(m_oGraph.FindConnectorTo(in), nullptr);
    EXPECT_EQ(m_oGraph.FindSourcePlug(other), out);
    EXPECT_NE(m_oListener.m_sCalls.find("disconnected"), std::string::npos);

    // Dropped on empty space far away: the owner hears of it, nothing is linked.
    m_oListener.m_sCalls.clear();
    // Dragging from an output starts a new link instead of lifting the one already there, which is
    // why one connector remains.
    Drag(At(out).m_fX, At(out).m_fY, At(out).m_fX + 60, At(out).m_fY + 200);
    EXPECT_NE(m_oListener.m_sCalls.find("dropped"), std::string::npos);
    EXPECT_EQ(m_oGraph.GetConnectors().GetCount(), 1u);
}

TEST_F(GraphPanelTest, DeletesNodesLinksAndPlugs)
{
    qI2dGraphPlug* out = m_pA->GetOutputs()[0];
    qI2dGraphPlug* in = m_pB->GetInputs()[0];
    m_oGraph.Connect(out, in);

    // The dragged input's link goes first, then the plug itself.
    Mouse(At(in).m_fX, At(in).m_fY, true, true, false);
    Mouse(At(in).m_fX, At(in).m_fY, false, false, true);
    ASSERT_EQ(m_oPanel.m_pDraggedPlug, in);
    const u32 inputs = m_pB->GetInputs().GetCount();
    m_oPanel.DeleteSelectionOrPlug();
    EXPECT_TRUE(m_oGraph.GetConnectors().IsEmpty());
    EXPECT_EQ(m_pB->GetInputs().GetCount(), inputs);
    EXPECT_TRUE(m_oListener.m_vRemoveAsked.empty()) << "a linked input loses its link, not itself";
    m_oPanel.DeleteSelectionOrPlug();
    EXPECT_EQ(m_pB->GetInputs().GetCount(), inputs - 1);
    ASSERT_EQ(m_oListener.m_vRemoveAsked.size(), 1u);
    // Only addresses are compared here, because the plug has already left the node.
    EXPECT_EQ(m_oListener.m_vRemoveAsked[0].m_pPlug, in);
    EXPECT_EQ(m_oListener.m_vRemoveAsked[0].m_uIndex, 0u);
    EXPECT_EQ(m_oListener.m_vRemoveAsked[0].m_pAgain, in);

    // The graph itself is never deleted; the listener may spare nodes.
    m_oPanel.SelectOnly(&m_oGraph);
    m_oPanel.DeleteSelectionOrPlug();
    EXPECT_EQ(m_oGraph.GetNodes().GetCount(), 2u);
    // Selects A in place of the graph, so the listener's refusal is the only thing left to spare
    // it.
    Click(80, 50);
    m_oListener.m_bAllowDelete = false;
    m_oPanel.DeleteSelectionOrPlug();
    EXPECT_EQ(m_oGraph.GetNodes().GetCount(), 2u);
    Click(80, 50);
    m_oListener.m_bAllowDelete = true;
    m_oPanel.DeleteSelectionOrPlug();
    ASSERT_EQ(m_oGraph.GetNodes().GetCount(), 1u);
    EXPECT_EQ(m_oGraph.GetNodes()[0], m_pB);
    // After a deletion the selection is empty; it does not fall back to the graph as it does at
    // the start.
    EXPECT_TRUE(m_oPanel.GetSelection().IsEmpty());
}

TEST_F(GraphPanelTest, RightDragsEditConstantValuesAndPlugsReorder)
{
    auto* in = static_cast<qC2dGraphPlugFloat*>(m_pB->GetInputs()[0]);
    const qCVec2 at = At(in);
    Mouse(at.m_fX, at.m_fY, true, true, false, false, 1);
    Mouse(at.m_fX + 50, at.m_fY + 100, true, false, false, false, 1);
    // Compared with tolerance, as 0.2 has no exact binary form. The 0.25 below has one, so it is
    // compared exactly.
    EXPECT_FLOAT_EQ(in->m_tDefaultValue, 0.2f);
    qSUIMouseEvent quarter;
    quarter.m_iX = i32(at.m_fX + 60);
    quarter.m_iY = i32(at.m_fY + 100);
    quarter.m_oState.m_aButtons[1].m_uHeld = 1;
    // The second argument is Shift, which makes the dragged value land on a quarter.
    m_oPanel.HandleMouse(quarter, true, false);
    EXPECT_EQ(in->m_tDefaultValue, 0.25f);
    Mouse(at.m_fX + 60, at.m_fY + 100, false, false, true, false, 1);
    EXPECT_NE(m_oListener.m_sCalls.find("value"), std::string::npos);
    EXPECT_NE(m_oListener.m_sCalls.find("dropped"), std::string::npos);

    ASSERT_EQ(m_oPanel.m_pDraggedPlug, in);
    // True moves the plug one place later, false one place earlier. The second call returns false
    // because index 1 is the last, and the plug stays there.
    EXPECT_TRUE(m_oPanel.MoveDraggedPlug(true));
    EXPECT_EQ(m_pB->GetInputs()[1], in);
    EXPECT_FALSE(m_oPanel.MoveDraggedPlug(true));
    EXPECT_TRUE(m_oPanel.MoveDraggedPlug(false));
    EXPECT_EQ(m_pB->GetInputs()[0], in);

    // The panel's own events move it with Page Down (70) and Page Up (69), unless a text field has
    // the keys.
    struct CPageKeys : qIInputServices
    {
        u32 m_uPressed = 0;
        bool m_bBlocked = false;
        // Mutable because the const GetKeyState fills it in and returns a reference to it.
        mutable qSInputKeyState m_oPressed;
        qSInputKeyState m_oIdle;
        // Installs this object as the input services while it is being constructed and keeps the
        // previous ones. It is the last member, so the key states exist by then. The destructor
        // puts the previous services back, however the test ends.
        qIInputServices* m_pPrevious = SetInputServices(this);
        ~CPageKeys() override { SetInputServices(m_pPrevious); }
        void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
        const qSInputKeyState& GetKeyState(u32 code) const override
        {
            if (code != m_uPressed)
                return m_oIdle;
            // Rebuilt on each query, so changing m_bBlocked takes effect at the next event. The
            // key reads as just pressed every time, so each mouse event can move the plug again.
            m_oPressed.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed |
                                  (m_bBlocked ? qSInputKeyState::kBlocked : 0);
            return m_oPressed;
        }
    } keys;
    keys.m_uPressed = 70;
    // No button is involved; the event only gives the panel an occasion to read the keys.
    Mouse(5, 5, false, false, false);
    EXPECT_EQ(m_pB->GetInputs()[1], in);
    keys.m_uPressed = 69;
    keys.m_bBlocked = true;
    Mouse(5, 5, false, false, false);
    EXPECT_EQ(m_pB->GetInputs()[1], in) << "a text field has the keys";
    keys.m_bBlocked = false;
    Mouse(5, 5, false, false, false);
    EXPECT_EQ(m_pB->GetInputs()[0], in);
}

TEST_F(GraphPanelTest, CopyAndPasteKeepTheLinksBetweenPastedNodes)
{
    m_oGraph.Connect(m_pA->GetOutputs()[0], m_pB->GetInputs()[0]);
    Click(80, 50);
    Click(400, 50, true);
    qCTString<qChar> text;
    ASSERT_TRUE(m_oPanel.CopyToText(text));
    // Kept to show that pasting nodes does not change the graph's own position or size.
    const qCVec2 graphAt = m_oGraph.GetPosition();
    const qCVec2 graphSize = m_oGraph.GetSize();
    m_oListener.m_sCalls.clear();
    ASSERT_TRUE(m_oPanel.PasteText(text));
    // The selection follows each pasted node; nothing else is told and the graph keeps its bounds.
    EXPECT_EQ(m_oListener.m_sCalls, "selection selection selection ");
    EXPECT_EQ(m_oGraph.GetPosition().m_fX, graphAt.m_fX);
    EXPECT_EQ(m_oGraph.GetPosition().m_fY, graphAt.m_fY);
    EXPECT_EQ(m_oGraph.GetSize().m_fX, graphSize.m_fX);
    EXPECT_EQ(m_oGraph.GetSize().m_fY, graphSize.m_fY);
    ASSERT_EQ(m_oGraph.GetNodes().GetCount(), 4u);
    ASSERT_EQ(m_oGraph.GetConnectors().GetCount(), 2u);
    // Pasted items are appended: nodes 2 and 3 are the copies of A and B, and connector 1 is the
    // copied link. Its ends must belong to the copies, not to the originals.
    const qC2dGraphConnector& pasted = m_oGraph.GetConnectors()[1];
    EXPECT_EQ(pasted.m_pSource->m_pOwner, m_oGraph.GetNodes()[2]);
    EXPECT_EQ(pasted.m_pDestination->m_pOwner, m_oGraph.GetNodes()[3]);
    // A is at x 0, so its copy is shifted by one grid step of 16.
    EXPECT_EQ(m_oGraph.GetNodes()[2]->GetPosition().m_fX, 16.0f);
    EXPECT_EQ(m_oGraph.GetNodes()[3]->GetOwnerGraph(), &m_oGraph);
    ASSERT_EQ(m_oPanel.GetSelection().GetCount(), 1u);
    EXPECT_EQ(m_oPanel.GetSelection()[0], m_oGraph.GetNodes()[3]);
}

// A node's title is centred in the 16-unit band at its top; the labels of a hovered node's inputs
// end at the plug's left edge (the label is measured; without a system font it measures 0).
TEST_F(GraphPanelTest, TitlesAreCentredAndInputLabelsEndAtTheirPlug)
{
    m_oPanel.SetSize(800, 600);
    // Hovers over A without pressing, since input labels are drawn for the hovered node.
    Mouse(80, 50, false, false, false);
    DrawRecorder drawer;
    m_oPanel.DrawPanel(drawer);
    const qCVec2 node = m_pA->GetPosition();
    const qI2dGraphPlug* input = m_pA->GetInputs()[0];
    bool title = false;
    bool label = false;
    // The input plug is named "A" as the node is: the title is the centred one.
    for (const DrawRecorder::Text& text : drawer.texts)
    {
        if (text.text == "A" && text.horizontalAlign == 1)
        {
            title = true;
            EXPECT_EQ(text.box.m_iX, i32(node.m_fX));
            EXPECT_EQ(text.box.m_iY, i32(node.m_fY));
            EXPECT_EQ(text.box.m_iWidth, i32(m_pA->GetSize().m_fX));
            EXPECT_EQ(text.box.m_iHeight, 16);
            EXPECT_EQ(text.verticalAlign, 1u);
        }
        else if (text.text.rfind(input->m_sName.CStr(), 0) == 0 && text.box.m_iY == i32(input->GetPosition().m_fY - 6.0f))
        {
            // The label may continue after the plug's name, so only its beginning is matched, and
            // the box top 6 units above the plug's position tells it apart. That position is the
            // plug's centre, so half the width is subtracted to reach the left edge.
            label = true;
            EXPECT_EQ(text.box.m_iX + text.box.m_iWidth, i32(input->GetPosition().m_fX - input->GetSize().m_fX / 2));
        }
    }
    // Without these flags the test would pass even if neither text had been drawn, as the checks
    // in the loop would never run.
    EXPECT_TRUE(title);
    EXPECT_TRUE(label);
}

TEST_F(GraphPanelTest, RefusedPastesLeaveTheGraphAsItWas)
{
    qCTString<qChar> before;
    // The whole graph as text serves as the snapshot, so one string comparison covers everything
    // the saver writes.
    ASSERT_TRUE(SaveObjectToTextString(&m_oGraph, before));
    qCShaderGraphNodeAddFloat loose;
    qCTString<qChar> node;
    // Readable object text, but of one lone node, so the refusal has to come from what it holds
    // and not from a parsing failure.
    ASSERT_TRUE(SaveSingleObjectToTextString(&loose, node));
    for (const qCTString<qChar>& text : {qCTString<qChar>(""), qCTString<qChar>("garbage\n"), node})
    {
        // A new capture for each text, so a message logged for an earlier one cannot satisfy the
        // check.
        CLogCapture log;
        EXPECT_FALSE(m_oPanel.PasteText(text));
        EXPECT_TRUE(log.Contains({"Message"}));
        qCTString<qChar> after;
        ASSERT_TRUE(SaveObjectToTextString(&m_oGraph, after));
        EXPECT_EQ(std::string(after.CStr()), std::string(before.CStr()));
    }
}

TEST_F(GraphPanelTest, SavesAndLoadsTheGraphFileAndKeepsItOnAFailedLoad)
{
    m_oGraph.Connect(m_pA->GetOutputs()[0], m_pB->GetInputs()[0]);
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = "/tmp/GraphPanelTest." + std::to_string(getpid()) + ".ot";
    ASSERT_TRUE(m_oPanel.Save(path.c_str()));
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // Position 0 makes this a prefix test: the file must begin with these three lines, each ended
    // by CR LF.
    EXPECT_EQ(content.str().rfind("//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\n", 0), 0u) << content.str().substr(0, 60);

    // Loading goes into a second graph through a second panel, so the counts below can only come
    // from the file.
    qC2dGraph loaded;
    qC2dGraphPanel other;
    other.SetGraph(&loaded);
    ASSERT_TRUE(other.Load(path.c_str()));
    ASSERT_EQ(loaded.GetNodes().GetCount(), 2u);
    EXPECT_EQ(loaded.GetConnectors().GetCount(), 1u);

    {
        // The inner scope closes the stream, which puts the shortened file on disk before Load
        // reads it.
        std::ofstream broken(path, std::ios::trunc);
        broken << content.str().substr(0, content.str().size() / 2);
    }
    CLogCapture log;
    EXPECT_FALSE(other.Load(path.c_str()));
    EXPECT_EQ(loaded.GetNodes().GetCount(), 2u);
    EXPECT_EQ(loaded.GetConnectors().GetCount(), 1u);
    EXPECT_TRUE(log.Contains({"unchanged"}));
    std::remove(path.c_str());
}

TEST_F(GraphPanelTest, WheelZoomsAndTheMiddleButtonPans)
{
    Mouse(10, 10, false, false, false, false, 0, 1);
    EXPECT_FLOAT_EQ(m_oPanel.m_fZoom, 1.25f);
    Mouse(10, 10, false, false, false, false, 0, -1);
    EXPECT_FLOAT_EQ(m_oPanel.m_fZoom, 1.0f);
    Mouse(10, 10, true, true, false, false, 2);
    // At zoom 1 the pan equals the pointer's movement in pixels: 40 - 10 = 30 and 30 - 10 = 20.
    Mouse(40, 30, true, false, false, false, 2);
    EXPECT_EQ(m_oPanel.m_vPan.m_fX, 30.0f);
    EXPECT_EQ(m_oPanel.m_vPan.m_fY, 20.0f);
    // Pixel (40, 30) less the pan of (30, 20) is (10, 10), the point first grabbed: it stays under
    // the pointer during a pan.
    const qCVec2 g = m_oPanel.ScreenToGraph(qCVec2(40.0f, 30.0f));
    EXPECT_EQ(g.m_fX, 10.0f);
    EXPECT_EQ(g.m_fY, 10.0f);
}
