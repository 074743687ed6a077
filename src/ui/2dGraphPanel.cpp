/*
 * Shows a node graph in a tool window and lets the user pan, zoom, select, move, resize and wire
 * it, as well as copy, paste, save and load it. Mouse events pass through OnMouseCall to
 * HandleMouse, whose numbered steps update the shared state: selection, hovered items, dragged
 * plug and band. DrawPanel paints from that same state. Pointer positions are kept in pixels
 * relative to the pan and divided by the zoom to get graph units. Edits go straight into the
 * graph, and an optional listener is told of them and may refuse some.
 */
#include "ui/2dGraphPanel.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Clipboard.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "meta/MetaClass.h"
#include "render/2dGraph.h"
#include "render/RenderDefaults.h"
#include "render/TextLayout.h"
#include "kernel/files/File.h"
#include "render/Texture.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NoteGraphNode.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"
#include "ui/toolkit/UIToolGlobals.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Q_META_CLASS_REGISTER(qC2dGraphPanel, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
// The hit margin and grip reach are compared in graph units, so they grow on screen with the zoom.
// The drag threshold is compared with undivided pointer movement and is the same number of pixels
// at every zoom.
constexpr f32 kHitMargin = 5.0f;
constexpr f32 kGripReach = 10.0f;
constexpr f32 kDragThreshold = 15.0f;
constexpr f32 kTitleHeight = 16.0f;
constexpr u32 kCurveSamples = 10;
constexpr u32 kKeyPageUp = 69;
constexpr u32 kKeyPageDown = 70;
const qCColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const qCColor kGrey(0.5f, 0.5f, 0.5f, 1.0f);
const qCColor kLightGrey(0.75f, 0.75f, 0.75f, 1.0f);
const qCColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

qCColor WithAlpha(qCColor colour, f32 alpha)
{
    colour.m_fA = alpha;
    return colour;
}

// Notes are the nodes with a size the user drags. The same test gives them their corner grip and
// sends them behind the links when drawing.
bool HasUserSize(const qI2dGraphNode* node)
{
    return dynamic_cast<const qCNoteGraphNode*>(node) != nullptr;
}

// The edges count as inside, and margin widens the box on all four sides, so a pointer slightly
// outside the node still hits it.
bool Contains(const qI2dGraphNode* node, const qCVec2& g, f32 margin)
{
    const qCVec2& p = node->GetPosition();
    const qCVec2& s = node->GetSize();
    return g.m_fX >= p.m_fX - margin && g.m_fX <= p.m_fX + s.m_fX + margin && g.m_fY >= p.m_fY - margin &&
           g.m_fY <= p.m_fY + s.m_fY + margin;
}

// Whether the whole node lies inside the band between a and b (graph units).
bool InsideBand(const qI2dGraphNode* node, const qCVec2& a, const qCVec2& b)
{
    // The corners are sorted first because a band can be dragged in any direction, up and to the
    // left as well.
    const f32 x0 = std::min(a.m_fX, b.m_fX), x1 = std::max(a.m_fX, b.m_fX);
    const f32 y0 = std::min(a.m_fY, b.m_fY), y1 = std::max(a.m_fY, b.m_fY);
    const qCVec2& p = node->GetPosition();
    const qCVec2& s = node->GetSize();
    return p.m_fX >= x0 && p.m_fY >= y0 && p.m_fX + s.m_fX <= x1 && p.m_fY + s.m_fY <= y1;
}

// Takes the first plug within reach, inputs before outputs, and not the nearest one. Reach is a
// square of 10 by 10 graph units centred on the plug's position.
qI2dGraphPlug* PlugNear(const qI2dGraphNode* node, const qCVec2& g)
{
    for (const qI2dGraphNode::Plugs* list : {&node->GetInputs(), &node->GetOutputs()})
        for (qI2dGraphPlug* plug : *list)
        {
            if (!plug)
                continue;
            const qCVec2 at = plug->GetPosition();
            if (std::fabs(at.m_fX - g.m_fX) <= kHitMargin && std::fabs(at.m_fY - g.m_fY) <= kHitMargin)
                return plug;
        }
    return nullptr;
}

// The plug whose incoming link the panel re-wires: an input, or an output of the graph itself.
bool TakesLinks(const qI2dGraphPlug* plug, const qC2dGraph* graph)
{
    return plug->m_uDirection == qI2dGraphPlug::kInput || plug->m_pOwner == graph;
}

// A connector may lack an end, and a missing end touches no node.
bool ConnectorTouches(const qC2dGraphConnector& connector, const qI2dGraphNode* node)
{
    for (const qI2dGraphPlug* plug : {connector.m_pSource, connector.m_pDestination})
        if (plug && plug->m_pOwner == node)
            return true;
    return false;
}

// Ten samples make nine segments with t = i / 9, so the first and last points are p0 and p3
// themselves. For i = 3, t is 1/3 and the four weights are 8/27, 12/27, 6/27 and 1/27, which add
// up to 1.
void Bezier(const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, qCVec2 (&out)[kCurveSamples])
{
    for (u32 i = 0; i < kCurveSamples; ++i)
    {
        const f32 t = f32(i) / f32(kCurveSamples - 1);
        const f32 u = 1.0f - t;
        const f32 a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        out[i] = qCVec2(a * p0.m_fX + b * p1.m_fX + c * p2.m_fX + d * p3.m_fX,
                        a * p0.m_fY + b * p1.m_fY + c * p2.m_fY + d * p3.m_fY);
    }
}

// Order counts: the same nodes selected in another order are a different selection.
bool SameSelection(const qCTVector<qI2dGraphNode*>& a, const qCTVector<qI2dGraphNode*>& b)
{
    return a.GetCount() == b.GetCount() && std::equal(a.begin(), a.end(), b.begin());
}

qCVec2 Add(const qCVec2& a, const qCVec2& b)
{
    return qCVec2(a.m_fX + b.m_fX, a.m_fY + b.m_fY);
}

qCVec2 Sub(const qCVec2& a, const qCVec2& b)
{
    return qCVec2(a.m_fX - b.m_fX, a.m_fY - b.m_fY);
}

// Draws in graph units through the drawer's scale and offset.
class qCGraphPainter
{
public:
    // The drawer is borrowed and must already have the zoom as its scale and the pan in its
    // offset. The zoom is kept here too, for the calls that take pixels: polylines and boxed text.
    qCGraphPainter(qCUiDrawer& drawer, f32 zoom) : m_rDrawer(drawer), m_fZoom(zoom) {}

    void Curve(const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 width, const qCColor& colour,
               const qCVec2& shift = qCVec2(0.0f, 0.0f))
    {
        // The points are transformed here and handed over as screen positions, so the width has to
        // be multiplied by the zoom by hand. The shift is added after the transform and is
        // therefore in pixels: a shadow stays one pixel off at every zoom.
        qCVec2 points[kCurveSamples];
        Bezier(p0, p1, p2, p3, points);
        for (qCVec2& point : points)
            point = Add(m_rDrawer.Transform(point), shift);
        m_rDrawer.DrawPolyline(points, kCurveSamples, width * m_fZoom, colour);
    }
    void Link(const qC2dGraphConnector& connector, f32 width, const qCColor& colour, const qCVec2& shift = qCVec2(0.0f, 0.0f))
    {
        if (!connector.m_pSource || !connector.m_pDestination)
            return;
        // The tangents are offsets from the link points. Adding them gives the two inner control
        // points, which make the curve leave one plug and enter the other in the direction each
        // plug asks for.
        const qCVec2 a = connector.m_pSource->GetLinkPoint();
        const qCVec2 d = connector.m_pDestination->GetLinkPoint();
        Curve(a, Add(a, connector.m_pSource->GetLinkTangent()), Add(d, connector.m_pDestination->GetLinkTangent()), d, width,
              colour, shift);
    }
    void Fill(const qCVec2& p, const qCVec2& s, const qCColor& colour) { m_rDrawer.FillRect(p, s, colour); }
    void Outline(const qCVec2& p, const qCVec2& s, f32 width, const qCColor& colour)
    {
        m_rDrawer.DrawRectOutline(p, s, width, colour);
    }
    void Text(const qCTString<>& text, const qCVec2& p, const qCColor& colour)
    {
        if (!text.IsEmpty())
            m_rDrawer.DrawTextWithFont(text, p, colour, qCFontPtr(), 1.0f);
    }
    // In the box (graph units) by the alignments: 0 left or top, 1 centre.
    void TextInBox(const qCTString<>& text, const qCVec2& p, const qCVec2& s, u32 horizontal, u32 vertical,
                   const qCColor& colour)
    {
        if (text.IsEmpty())
            return;
        // The box is turned into whole window pixels, and the zoom becomes the text size, so the
        // text grows with the node around it.
        const qCVec2 at = m_rDrawer.Transform(p);
        qSTextDrawStyle style;
        style.m_cColor = colour;
        style.m_fSize = m_fZoom;
        style.m_fBoxWidth = s.m_fX * m_fZoom;
        style.m_eHorizontalAlign = horizontal;
        style.m_eVerticalAlign = vertical;
        m_rDrawer.UiDrawText(text, {i32(at.m_fX), i32(at.m_fY), i32(s.m_fX * m_fZoom), i32(s.m_fY * m_fZoom)},
                             qCFontPtr(), style);
    }
    // The widest line in graph units (the text is drawn at the zoom).
    static f32 Width(const qCTString<>& text)
    {
        // Without a system font the width is 0, and a label placed by it simply starts at the
        // plug's edge.
        const qCFont* font = GetRenderSystemFont();
        return font ? qCFont::MeasureText(*font, text.CStr(), 1.0f).m_fX : 0.0f;
    }

private:
    qCUiDrawer& m_rDrawer;
    f32 m_fZoom;
};

// Picture references taken anew for each draw. A null member makes the drawing code fall back to
// plain boxes.
struct SPanelTextures
{
    qCTexturePtr m_oGrid;
    qCTexturePtr m_oNode;
    qCTexturePtr m_oNodeSized;
    qCTexturePtr m_oNote;
};

// The editor's pictures, held by the tool UI's global references (released before the textures are
// unloaded: a static pointer here would outlive the texture library at exit); loaded on first need.
// A picture the roots lack is not drawn as a stand-in: the panel draws plain boxes instead.
SPanelTextures PanelTextures()
{
    // Loading is tried once per run. A picture that could not be loaded is not asked for again, so
    // a missing file does not cost an attempt on every draw. References that are already filled
    // are left as they are.
    static bool asked = false;
    qTEditorGraphTextureRef* refs[] = {&g_oEditorGrid, &g_oEditorNodeBackground, &g_oEditorNodeBackgroundSized,
                                       &g_oEditorNoteBackgroundSized};
    if (!asked)
    {
        asked = true;
        for (qTEditorGraphTextureRef* ref : refs)
            if (!ref->Get())
                ref->LoadOwn();
    }
    // A texture that reports itself missing is turned into null here, so the callers have just one
    // case to test.
    auto held = [](const qTEditorGraphTextureRef* ref) {
        qCTexture* texture = ref->Get();
        return qCTexturePtr(texture && !texture->IsMissing() ? texture : nullptr);
    };
    return SPanelTextures{held(refs[0]), held(refs[1]), held(refs[2]), held(refs[3])};
}

bool Drawable(const qCTexturePtr& texture)
{
    return texture && texture->HasSize();
}

// With a usable picture the box is a nine-slice: the four pairs are the cuts through the picture
// from (0, 0) to (32, 32), so the left border is 9 wide and the top border 17 high. Without one, a
// filled rectangle with a half transparent black outline takes its place.
void NodeBox(qCUiDrawer& drawer, const qCTexturePtr& texture, const qI2dGraphNode* node, const qCColor& colour)
{
    const qCVec2& p = node->GetPosition();
    const qCVec2& s = node->GetSize();
    if (!Drawable(texture))
    {
        drawer.FillRect(p, s, colour);
        drawer.DrawRectOutline(p, s, 1.0f, qCColor(0.0f, 0.0f, 0.0f, 0.5f));
        return;
    }
    drawer.DrawNineSlice(texture, qCInt2(0, 0), qCInt2(9, 17), qCInt2(21, 21), qCInt2(32, 32), p, Add(p, s), colour);
}

void ShowPanelMessage(const char* text)
{
    // The box needs the system cursor whatever the game's cursor mode.
    qCUIManager* manager = GetUIManager();
    // The mode is remembered and put back once the box has returned. Without a manager there is no
    // mode to change, and the message is still shown.
    const u32 mode = manager ? manager->m_uCursorMode : 0;
    if (manager)
        manager->m_uCursorMode = 0;
    SetCursorVisible(true);
    ShowMessageBox(text, "Message", qMessageBoxInformation);
    if (manager)
        manager->m_uCursorMode = mode;
}

// Without input services the key counts as up; the same holds for Alt below.
bool ShiftHeld()
{
    const qIInputServices* input = GetInputServices();
    return input && input->GetKeyState(qSInputKeyCode::Shift).IsDown();
}

bool AltHeld()
{
    const qIInputServices* input = GetInputServices();
    return input && input->GetKeyState(qSInputKeyCode::Alt).IsDown();
}
} // namespace

qC2dGraphPanel::qC2dGraphPanel()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_ClipChildren, true);
    SetFlag(Flag_MouseTarget, true);
    // Automatic sizing is off because OnParentChanged sets the size from the parent.
    SetAutoWidth(false);
    SetAutoHeight(false);
    // A click has to bring the focus, since OnMouseCall handles no event while the panel lacks it.
    m_uFlags2 |= Flag2_FocusOnClick;
    SetLayouter(&qCUILayouterNull::Instance());
    // The delegates carry this as the bound argument of two static functions, which forward to
    // DrawPanel and HandleMouse.
    m_dDraw = qCTDelegate<void(qCUiDrawer&)>::FromFunction<&OnDrawCall>(this);
    m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnMouseCall>(this);
}

void qC2dGraphPanel::OnParentChanged()
{
    qCUILayoutWindow::OnParentChanged();
    const qCUIWindow* parent = GetParent();
    if (!parent)
        return;
    // Fills the parent's area inside its margins: a parent 800 wide with margins of 10 left and
    // right gives 780. The size is taken when the parent changes; a detached panel keeps the size
    // it had.
    SetPosition(0, 0);
    SetSize(parent->m_iWidth - parent->m_iMarginLeft - parent->m_iMarginRight,
            parent->m_iHeight - parent->m_iMarginTop - parent->m_iMarginBottom);
}

void qC2dGraphPanel::OnMouseLeave()
{
    qCUILayoutWindow::OnMouseLeave();
    // The next event counts as the first again, so a button that is already down when the pointer
    // comes back is treated as a press in HandleMouse.
    m_bFirstEvent = true;
}

void qC2dGraphPanel::SetGraph(qC2dGraph* graph)
{
    if (graph == m_pGraph)
        return;
    // Selection, hover and dragged plug point into the old graph, so all are dropped before the
    // listener hears of the new one. The old graph is not deleted here. Null is allowed and leaves
    // the panel empty.
    m_pGraph = graph;
    m_vpSelection.Clear();
    DropHover();
    m_pDraggedPlug = nullptr;
    if (m_pListener)
    {
        m_pListener->OnGraphChanged(graph);
        m_pListener->OnModified();
    }
    if (!graph)
        return;
    graph->FitToNodes();
    // The graph itself can be an entry of the selection. Code that moves or deletes the selected
    // nodes therefore has to skip m_pGraph.
    m_vpSelection.Append(graph);
    if (m_pListener)
        m_pListener->OnSelectionChanged();
}

// Forgets the raw pointers to hovered, pressed and replaced items without telling the listener. It
// is called before nodes are deleted or replaced; the selection and the dragged plug are left to
// the caller.
void qC2dGraphPanel::DropHover()
{
    m_pHoveredPlug = nullptr;
    m_pHoveredNode = nullptr;
    m_pPressedNode = nullptr;
    m_bGripHovered = m_bGripPressed = false;
    m_pReplacedSource = m_pReplacedDestination = nullptr;
    m_bConnectionAllowed = false;
}

void qC2dGraphPanel::ClearSelection()
{
    // The listener is told only of what really changed: an empty selection gives no selection
    // call, and the plug call comes only if a plug was being dragged.
    const bool had = !m_vpSelection.IsEmpty();
    m_vpSelection.Clear();
    if (had && m_pListener)
        m_pListener->OnSelectionChanged();
    if (m_pDraggedPlug)
    {
        m_pDraggedPlug = nullptr;
        if (m_pListener)
            m_pListener->OnPlugDragChanged(nullptr);
    }
}

void qC2dGraphPanel::SelectOnly(qI2dGraphNode* node)
{
    // Selecting the sole selected node again does nothing, so the listener gets no needless call.
    // The list is changed directly and not through ClearSelection, which would report twice and
    // end a plug drag.
    if (m_vpSelection.GetCount() == 1 && m_vpSelection[0] == node)
        return;
    m_vpSelection.Clear();
    m_vpSelection.Append(node);
    if (m_pListener)
        m_pListener->OnSelectionChanged();
}

bool qC2dGraphPanel::IsSelected(const qI2dGraphNode* node) const
{
    // The cast only fits the vector's element type; the node is compared by address and not
    // changed.
    return m_vpSelection.Contains(const_cast<qI2dGraphNode*>(node));
}

void qC2dGraphPanel::Disconnect(qI2dGraphPlug* plug)
{
    qC2dGraphConnector* connector = m_pGraph->FindConnectorTo(plug);
    if (!connector)
        return;
    // The source is read before the connector is removed, because the connector must not be used
    // afterwards and the listener still needs both ends.
    qI2dGraphPlug* source = connector->m_pSource;
    m_pGraph->RemoveConnector(connector);
    if (m_pListener)
    {
        m_pListener->OnDisconnected(source, plug);
        m_pListener->OnModified();
    }
}

// Needs a dragged plug and a graph. It refuses a plug without an owner, one that a link starts
// from, one that is in neither list of its owner, and one the listener wants to keep. Links that
// end at the plug do not stop it.
bool qC2dGraphPanel::RemoveDraggedPlug()
{
    qI2dGraphPlug* plug = m_pDraggedPlug;
    qI2dGraphNode* node = plug->m_pOwner;
    if (!node)
        return false;
    for (const qC2dGraphConnector& connector : m_pGraph->GetConnectors())
        if (connector.m_pSource == plug)
            return false;
    u32 index = 0;
    // The search also fills index, and which list held the plug decides below where it is taken
    // out.
    const bool input = node->GetInputs().IndexOf(plug, index);
    if (!input && !node->GetOutputs().IndexOf(plug, index))
        return false;
    if (m_pListener && !m_pListener->CanRemovePlug(plug, index, plug))
        return false;
    // Any link still ending at it goes with it.
    while (qC2dGraphConnector* connector = m_pGraph->FindConnectorTo(plug))
        m_pGraph->RemoveConnector(connector);
    (input ? node->m_vpInputs : node->m_vpOutputs).RemoveAt(index);
    // The panel's own pointers to the plug are cleared before the delete, since the next mouse
    // event or draw would read them.
    if (m_pHoveredPlug == plug)
        m_pHoveredPlug = nullptr;
    m_pDraggedPlug = nullptr;
    delete plug;
    if (m_pListener)
        m_pListener->OnModified();
    return true;
}

// Works in two ways. With no dragged plug it deletes the selected nodes. With one, the first call
// only cuts the link that ends at the plug, and a further call tries to remove the plug itself.
void qC2dGraphPanel::DeleteSelectionOrPlug()
{
    if (!m_pGraph)
        return;
    if (!m_pDraggedPlug)
    {
        // The nodes are gathered first, so the selection is not walked while nodes are being
        // removed. The graph itself, nodes that are not in it and nodes the listener protects are
        // left out.
        qCTVector<qI2dGraphNode*> doomed;
        for (qI2dGraphNode* node : m_vpSelection)
            if (node != m_pGraph && m_pGraph->GetNodes().Contains(node) && (!m_pListener || m_pListener->CanDeleteNode(node)))
                doomed.Append(node);
        // Hovered and pressed pointers may name a doomed node, so they go before the nodes do.
        DropHover();
        for (qI2dGraphNode* node : doomed)
            m_pGraph->RemoveNode(node);
        if (m_pListener)
        {
            m_pListener->OnNodesDeleted();
            m_pListener->OnModified();
        }
        ClearSelection();
        return;
    }
    if (TakesLinks(m_pDraggedPlug, m_pGraph) && m_pGraph->FindConnectorTo(m_pDraggedPlug))
    {
        Disconnect(m_pDraggedPlug);
        return;
    }
    RemoveDraggedPlug();
}

bool qC2dGraphPanel::MoveDraggedPlug(bool down)
{
    if (!m_pDraggedPlug || !m_pDraggedPlug->m_pOwner)
        return false;
    qI2dGraphNode* node = m_pDraggedPlug->m_pOwner;
    // The node decides whether there is a place to move to. If it refuses, the listener hears
    // nothing and the result is false.
    if (!(down ? node->MovePlugDown(m_pDraggedPlug) : node->MovePlugUp(m_pDraggedPlug)))
        return false;
    if (m_pListener)
        m_pListener->OnModified();
    return true;
}

qCVec2 qC2dGraphPanel::ScreenToGraph(const qCVec2& point) const
{
    // The inverse of the mapping used for drawing, for a point relative to the panel: x 300 with a
    // pan of 100 and a zoom of 2 is graph x 100.
    return qCVec2((point.m_fX - m_vPan.m_fX) / m_fZoom, (point.m_fY - m_vPan.m_fY) / m_fZoom);
}

bool qC2dGraphPanel::SerializeView(qISerializer& s)
{
    // The order is the stored layout: pan x, pan y, zoom. The first failure stops the rest, and
    // the values before it have already been handled.
    return s.SerializeFloat(m_vPan.m_fX, nullptr) && s.SerializeFloat(m_vPan.m_fY, nullptr) &&
           s.SerializeFloat(m_fZoom, nullptr);
}

// Refits the graph's box after nodes were changed from outside the panel; without a graph it does
// nothing.
void qC2dGraphPanel::NotifyChanged()
{
    if (m_pGraph)
        m_pGraph->FitToNodes();
}

f32 qC2dGraphPanel::Snap(f32 value)
{
    // The fraction is cut off first, then the value goes to a multiple of 16: 8 gives 0, 9 to 23
    // give 16, 24 to 39 give 32. Negative values mirror this, so -20 gives -16.
    const i32 n = i32(value);
    const i32 magnitude = std::abs(n);
    if (magnitude <= 8)
        return 0.0f;
    const i32 snapped = ((magnitude - 8) / 16 + 1) * 16;
    return f32(n < 0 ? -snapped : snapped);
}

qSUIRect qC2dGraphPanel::GetNodeRectInPanel(const qI2dGraphNode* node) const
{
    const qCVec2& p = node->GetPosition();
    const qCVec2& s = node->GetSize();
    // Position and size are rounded separately to whole pixels: graph x 10 at zoom 1.25 with a pan
    // of 3 is 15.5 and becomes 16.
    return {i32(std::lround(p.m_fX * m_fZoom + m_vPan.m_fX)), i32(std::lround(p.m_fY * m_fZoom + m_vPan.m_fY)),
            i32(std::lround(s.m_fX * m_fZoom)), i32(std::lround(s.m_fY * m_fZoom))};
}

// ---- clipboard and files

bool qC2dGraphPanel::CopyToText(qCTString<qChar>& out) const
{
    if (!m_pGraph || m_vpSelection.IsEmpty())
        return false;
    // The whole graph is duplicated and the unselected nodes are then taken out of the duplicate,
    // so the user's graph is never touched.
    qISerializable* duplicate = nullptr;
    if (!m_pGraph->DuplicateOne(duplicate) || !duplicate)
        return false;
    auto* copy = dynamic_cast<qC2dGraph*>(duplicate);
    // Nodes are matched between the two graphs by index, which makes sense only if both have the
    // same number of them.
    bool ok = copy && copy->GetNodes().GetCount() == m_pGraph->GetNodes().GetCount();
    if (ok)
    {
        // Runs backwards, so that removing a node does not shift the indices that are still to be
        // compared.
        for (u32 i = m_pGraph->GetNodes().GetCount(); i-- > 0;)
            if (!IsSelected(m_pGraph->GetNodes()[i]))
                copy->RemoveNode(copy->GetNodes()[i]);
        ok = SaveSingleObjectToTextString(copy, out);
    }
    delete duplicate;
    return ok;
}

bool qC2dGraphPanel::Copy()
{
    qCTString<qChar> text;
    // If no text could be made, the clipboard keeps what it had.
    return CopyToText(text) && SetClipboardText(text);
}

bool qC2dGraphPanel::Paste()
{
    qCTString<qChar> text;
    // An unreadable clipboard is passed on as empty text, which leaves the checking and the
    // message to PasteText.
    if (!GetClipboardText(text))
        text.Clear();
    return PasteText(text);
}

bool qC2dGraphPanel::PasteText(const qCTString<qChar>& text)
{
    if (!m_pGraph)
        return false;
    qCTVector<qISerializable*> objects;
    // Exactly one object is accepted. Whatever else was read belongs to this function and is
    // deleted before the message appears.
    if (!LoadObjectVectorFromTextString(text, objects) || objects.GetCount() != 1 || !objects[0])
    {
        for (qISerializable* object : objects)
            delete object;
        ShowPanelMessage("Cannot paste from clipboard.");
        return false;
    }
    auto* pasted = dynamic_cast<qC2dGraph*>(objects[0]);
    if (!pasted)
    {
        delete objects[0];
        ShowPanelMessage("Wrong type of object pasted.");
        return false;
    }
    ClearSelection();
    // The list is copied so that it stays the same while the nodes change graphs, and so that the
    // link check below can still look them up.
    const qC2dGraph::Nodes nodes = pasted->GetNodes();
    for (qI2dGraphNode* node : nodes)
    {
        if (!node)
            continue;
        m_pGraph->AddNode(node);
        SelectOnly(node);
        // One grid step of 16 to the right and down, so that a pasted node does not cover the one
        // it was copied from.
        node->SetPosition(Add(node->GetPosition(), qCVec2(16.0f, 16.0f)));
    }
    for (const qC2dGraphConnector& connector : pasted->GetConnectors())
    {
        // Only links between two pasted nodes are made again. A link to a plug of the pasted graph
        // itself is left out, because that plug does not move over to m_pGraph.
        const qI2dGraphPlug* ends[2] = {connector.m_pSource, connector.m_pDestination};
        bool inner = true;
        for (const qI2dGraphPlug* plug : ends)
            inner = inner && plug && plug->m_pOwner && plug->m_pOwner != pasted && nodes.Contains(plug->m_pOwner);
        if (inner)
            m_pGraph->Connect(connector.m_pSource, connector.m_pDestination);
    }
    // The nodes belong to m_pGraph by now, so the pasted graph has to let go of them before it is
    // deleted.
    pasted->ForgetContents();
    delete pasted;
    return true;
}

bool qC2dGraphPanel::Save(const char* path) const
{
    if (!m_pGraph || !path)
        return false;
    qCTextSaver saver;
    if (!saver.Open(path))
        return false;
    // The file is closed even if writing failed, and both results count: an error may show only
    // when the last data is written out on closing.
    const bool written = saver.SerializeRoot(m_pGraph, "ShaderGraph");
    const bool closed = saver.Close();
    return written && closed;
}

bool qC2dGraphPanel::LoadText(const qCTString<qChar>& text)
{
    if (!m_pGraph)
        return false;
    // Read into a graph of the same class first: a refused text changes nothing.
    const qIMetaClass* meta = m_pGraph->GetMetaClass();
    void* made = meta ? meta->CreateInstance() : nullptr;
    // A void pointer carries no type, so it is first taken back as a qIBase and cast up from
    // there, before the dynamic cast checks that the class really is a graph.
    auto* trial = made ? dynamic_cast<qC2dGraph*>(static_cast<qISerializable*>(static_cast<qIBase*>(made))) : nullptr;
    if (!trial)
        return false;
    const bool readable = LoadObjectFromTextString(trial, text);
    delete trial;
    if (!readable)
        return false;
    // The second line of defence: if the load into the live graph fails although the trial passed,
    // the graph is read back from this text.
    qCTString<qChar> backup;
    const bool saved = SaveObjectToTextString(m_pGraph, backup);
    // Loading replaces the nodes, so every pointer into the old ones has to go first.
    m_vpSelection.Clear();
    DropHover();
    m_pDraggedPlug = nullptr;
    bool loaded = LoadObjectFromTextString(m_pGraph, text);
    if (!loaded && saved)
        LoadObjectFromTextString(m_pGraph, backup);
    // Runs after a failed load too, since the restored graph also has new nodes. The graph becomes
    // the selection in both cases, but only a successful load is reported as a modification.
    m_pGraph->FitToNodes();
    m_vpSelection.Append(m_pGraph);
    if (m_pListener)
    {
        m_pListener->OnSelectionChanged();
        if (loaded)
            m_pListener->OnModified();
    }
    return loaded;
}

bool qC2dGraphPanel::Load(const char* path)
{
    qCTString<qChar> text;
    if (!path || !ReadTextFile(qCFilePath(path), text))
    {
        // A null path ends up here as well and is logged as an empty name.
        qLogError("Graph panel: cannot read the graph file \"%s\"", path ? path : "");
        return false;
    }
    if (!LoadText(text))
    {
        qLogError("Graph panel: the graph file \"%s\" was not loaded; the graph is unchanged", path);
        return false;
    }
    return true;
}

// ---- mouse

void qC2dGraphPanel::OnMouseCall(qC2dGraphPanel* self, qSUIMouseEvent& event)
{
    if (!self->m_pGraph)
        return;
    if (!self->HasFocus())
    {
        self->m_bBand = false;
        // The pointer is followed without focus too. Otherwise the first event after the focus
        // comes back would see the whole way as one movement: last seen at 10 and now at 400, a
        // drag would jump by 390 pixels.
        self->m_vPointer = Sub(qCVec2(f32(event.m_iX), f32(event.m_iY)), self->m_vPan);
        return;
    }
    self->HandleMouse(event, ShiftHeld(), AltHeld());
}

void qC2dGraphPanel::FindHovered(const qCVec2& g)
{
    // Kept so that the listener is told only when the hovered plug changes, which includes the
    // change to none.
    qI2dGraphPlug* previousPlug = m_pHoveredPlug;
    m_pHoveredNode = nullptr;
    m_pHoveredPlug = nullptr;
    m_bGripHovered = false;
    const qC2dGraph::Nodes& nodes = m_pGraph->GetNodes();
    // Later nodes are drawn on top, so the search runs from the last to the first. Because the
    // comparison below is strict, the topmost node wins among equal priorities, and a node further
    // down wins only with a higher one.
    for (u32 i = nodes.GetCount(); i-- > 0;)
    {
        qI2dGraphNode* node = nodes[i];
        if (!node || !Contains(node, g, kHitMargin))
            continue;
        if (!m_pHoveredNode || node->GetPickPriority() > m_pHoveredNode->GetPickPriority())
            m_pHoveredNode = node;
        // The plug is chosen apart from the node: the first one found from the top is kept, even
        // if priority then picks another node.
        if (!m_pHoveredPlug)
            m_pHoveredPlug = PlugNear(node, g);
    }
    // The graph's own plugs come last, so a node's plug at the same place is preferred.
    if (!m_pHoveredPlug && Contains(m_pGraph, g, kHitMargin))
        m_pHoveredPlug = PlugNear(m_pGraph, g);
    if (m_pHoveredNode && HasUserSize(m_pHoveredNode))
    {
        // The grip is the lower right corner. For a note at (0, 0) of size (100, 50), the pointer
        // at (92, 42) is on it, while (106, 50) is not, since it is outside the 5 unit hit margin
        // and the note is not hovered at all.
        const qCVec2 corner = Add(m_pHoveredNode->GetPosition(), m_pHoveredNode->GetSize());
        m_bGripHovered = std::fabs(corner.m_fX - g.m_fX) <= kGripReach && std::fabs(corner.m_fY - g.m_fY) <= kGripReach;
    }
    SetCursorShape(m_bGripHovered ? qCursorShapeSizeNorthWestSouthEast : qCursorShapeArrow);
    if (m_pHoveredPlug != previousPlug && m_pListener)
        m_pListener->OnPlugHovered(m_pHoveredPlug);
}

// The order of the steps matters. The view is settled before the hover search, the search before
// the press that stores its result, and the pointer is saved last because movement is the
// difference from the event before. Holding Alt turns off panning and zooming.
void qC2dGraphPanel::HandleMouse(const qSUIMouseEvent& event, bool shift, bool alt)
{
    if (!m_pGraph)
        return;
    const qSUIMouseState& state = event.m_oState;
    const auto& left = state.m_aButtons[qSUIMouseState::Left];
    const auto& right = state.m_aButtons[qSUIMouseState::Right];
    const auto& middle = state.m_aButtons[qSUIMouseState::Middle];
    const qCVec2 screen(f32(event.m_iX), f32(event.m_iY));
    // In pixels relative to the pan. The press point, band start and last pointer are kept in the
    // same terms, so they can be subtracted directly.
    qCVec2 v = Sub(screen, m_vPan);
    const qCVec2 movement = Sub(v, m_vPointer);
    const bool moved = movement.m_fX != 0.0f || movement.m_fY != 0.0f;
    // What this event added to the pan. v was taken with the old pan, so this is subtracted when
    // the pointer is saved. With the pan at 0 and the pointer going from 100 to 110, the pan
    // becomes 10 and 100 is saved; a still pointer then gives 110 - 10 = 100 and no movement.
    qCVec2 panned(0.0f, 0.0f);

    // 1. The view.
    if (!alt)
    {
        // The event of the press itself does not pan, so the movement that led up to it is not
        // counted.
        if (middle.m_uHeld && !middle.m_uPressed && moved)
        {
            panned = movement;
            m_vPan = Add(m_vPan, movement);
            m_pGraph->FitToNodes();
        }
        // The two factors undo each other: 1.25 * 0.8 is 1. The pan is not changed, so the graph's
        // origin keeps its place on screen.
        if (state.m_iWheel > 0)
            m_fZoom *= 1.25f;
        else if (state.m_iWheel < 0)
            m_fZoom *= 0.8f;
    }
    // Taken after the wheel, so the hover search already uses the new zoom.
    const qCVec2 g = qCVec2(v.m_fX / m_fZoom, v.m_fY / m_fZoom);

    // 2. What is under the pointer.
    FindHovered(g);

    // 3. A press.
    qI2dGraphPlug* const draggedBefore = m_pDraggedPlug;
    // A button that was already down when the pointer entered counts as a press on the first
    // event, so that the press state below is set for it.
    const bool pressed = left.m_uPressed || right.m_uPressed || (m_bFirstEvent && state.AnyHeld());
    if (pressed)
    {
        m_bFirstEvent = false;
        // The start of the drag, against which the drag threshold is measured later.
        m_vPress = v;
        m_bGripPressed = m_bGripHovered;
        m_pPressedNode = m_pHoveredNode;
        if (m_pHoveredPlug)
            ClearSelection();
        // A press away from any plug stores null here and so ends an earlier plug drag.
        m_pDraggedPlug = m_pHoveredPlug;
        // With the capture, the release reaches the panel even if the pointer has left it. Step 12
        // gives it back.
        SetCapture();
    }

    // 4. Whether the hovered plug takes the dragged one's link.
    m_bConnectionAllowed = false;
    m_pReplacedSource = m_pReplacedDestination = nullptr;
    if (m_pDraggedPlug && m_pHoveredPlug && m_pHoveredPlug != m_pDraggedPlug)
    {
        qC2dGraphConnector* replaced = nullptr;
        // Without a listener any two different plugs may be joined. The listener can also name a
        // link that the new one would replace.
        m_bConnectionAllowed = m_pListener ? m_pListener->CanConnect(m_pDraggedPlug, m_pHoveredPlug, &replaced) : true;
        if (m_bConnectionAllowed && replaced)
        {
            // Only the two ends are remembered, not the connector, which is looked up again when
            // the link is really made.
            m_pReplacedSource = replaced->m_pSource;
            m_pReplacedDestination = replaced->m_pDestination;
        }
    }

    // 5. A band starts where the pointer was before this move.
    if ((left.m_uHeld || right.m_uReleased) && !m_bBand && !m_pPressedNode && moved && !m_pDraggedPlug)
    {
        m_bBand = true;
        m_vBandStart = m_vPointer;
    }

    // 6. Left release.
    const bool bandBefore = m_bBand;
    if (left.m_uReleased)
    {
        // One release does one thing, and the first match wins: close the band, make the link,
        // drop the plug on empty space, or click a node.
        if (m_bBand)
        {
            // Copied before the change, to find out afterwards whether the band altered anything.
            const qCTVector<qI2dGraphNode*> before = m_vpSelection;
            if (!shift)
                m_vpSelection.Clear();
            // The band start is still in pixels and is divided by the zoom here; g is already in
            // graph units. Only nodes wholly inside are taken, and with Shift held those already
            // selected are not added twice.
            const qCVec2 a(m_vBandStart.m_fX / m_fZoom, m_vBandStart.m_fY / m_fZoom);
            for (qI2dGraphNode* node : m_pGraph->GetNodes())
                if (node && InsideBand(node, a, g) && !IsSelected(node))
                    m_vpSelection.Append(node);
            m_bBand = false;
            // The owner is told of a band that changed the selection, as of every other change:
            // without it its view of the selection would go stale.
            if (m_pListener && !SameSelection(before, m_vpSelection))
                m_pListener->OnSelectionChanged();
        }
        else if (m_bConnectionAllowed)
        {
            // If the two plugs are already joined, nothing is made and nothing is reported.
            if (!m_pGraph->FindConnector(m_pDraggedPlug, m_pHoveredPlug))
            {
                // The replaced link goes before the new one is made, so the two do not exist side
                // by side.
                if (m_pReplacedDestination)
                    if (qC2dGraphConnector* old = m_pGraph->FindConnector(m_pReplacedSource, m_pReplacedDestination))
                        m_pGraph->RemoveConnector(old);
                qC2dGraphConnector* made = m_pGraph->Connect(m_pDraggedPlug, m_pHoveredPlug);
                if (m_pListener)
                {
                    m_pListener->OnConnected(made);
                    m_pListener->OnModified();
                }
                // The drag ends with the link; step 8 sees the change and reports it.
                m_pDraggedPlug = nullptr;
            }
        }
        else if (m_pDraggedPlug && !m_pHoveredPlug && !m_pHoveredNode)
        {
            // A drop is reported only after more than 15 pixels on one axis: a press at 100
            // released at 112 is just a click. A link pulled off its input in this drag is not
            // reported as a drop either, so letting go in empty space simply leaves it cut.
            const qCVec2 far = Sub(v, m_vPress);
            if ((std::fabs(far.m_fX) > kDragThreshold || std::fabs(far.m_fY) > kDragThreshold) && !m_bLinkDetached &&
                m_pListener)
                m_pListener->OnPlugDropped(m_pDraggedPlug);
            m_pDraggedPlug = nullptr;
            m_pPressedNode = nullptr;
            ClearSelection();
        }
        else if (m_pHoveredNode)
        {
            // Shift turns the node's selection on or off. Without it, an unselected node becomes
            // the only one, while a click on a selected node keeps the whole group.
            if (shift)
            {
                u32 index = 0;
                if (m_vpSelection.IndexOf(m_pHoveredNode, index))
                    m_vpSelection.RemoveAt(index);
                else
                    m_vpSelection.Append(m_pHoveredNode);
                if (m_pListener)
                    m_pListener->OnSelectionChanged();
            }
            else if (!IsSelected(m_pHoveredNode))
                SelectOnly(m_pHoveredNode);
        }
    }

    // 7. Moving and resizing.
    if ((left.m_uHeld || left.m_uReleased) && !bandBefore && !m_bBand)
    {
        // Movement in graph units: 10 pixels at zoom 2 are 5 units. The release that closes a band
        // does not get here, because bandBefore remembers the band after m_bBand is cleared.
        const qCVec2 step(movement.m_fX / m_fZoom, movement.m_fY / m_fZoom);
        // Goes by where the press was and not by the hover, since a fast pointer can run ahead of
        // the corner.
        if (m_bGripPressed && m_pPressedNode && HasUserSize(m_pPressedNode))
        {
            qCVec2 size = Add(m_pPressedNode->GetSize(), step);
            // The size snaps only on release. Snapping during the drag would swallow small steps:
            // 32 + 3 would go straight back to 32. The lower limit of 16 keeps a note from
            // shrinking to nothing, as 5 snaps to 0 and is raised to 16.
            if (left.m_uReleased)
                size = qCVec2(std::max(16.0f, Snap(size.m_fX)), std::max(16.0f, Snap(size.m_fY)));
            m_pPressedNode->SetSize(size);
            if (left.m_uReleased)
                m_pGraph->FitToNodes();
            if (m_pListener)
                m_pListener->OnNodesMoved();
        }
        else if (!m_pDraggedPlug && !m_bGripPressed)
        {
            bool any = false;
            for (qI2dGraphNode* node : m_vpSelection)
            {
                // The graph may be selected too, but it is not moved along with its nodes.
                if (node == m_pGraph)
                    continue;
                if (moved)
                {
                    node->SetPosition(Add(node->GetPosition(), step));
                    any = true;
                }
                // Positions go to the grid on release, for the same reason as sizes: a node left
                // at 37 ends at 32.
                if (left.m_uReleased)
                {
                    const qCVec2& at = node->GetPosition();
                    node->SetPosition(qCVec2(Snap(at.m_fX), Snap(at.m_fY)));
                }
            }
            if (any && m_pListener)
                m_pListener->OnNodesMoved();
            // The graph's box follows the nodes during the drag and once more after they have
            // snapped.
            if (any || left.m_uReleased)
                m_pGraph->FitToNodes();
        }
    }

    // Re-wiring: an input's link dragged away from it leaves it, and the drag goes on from the
    // link's source.
    if (left.m_uHeld && m_pDraggedPlug && TakesLinks(m_pDraggedPlug, m_pGraph))
    {
        // The threshold lets a plug be clicked without losing its link.
        const qCVec2 far = Sub(v, m_vPress);
        if (std::fabs(far.m_fX) > kDragThreshold || std::fabs(far.m_fY) > kDragThreshold)
            if (qC2dGraphConnector* connector = m_pGraph->FindConnectorTo(m_pDraggedPlug))
            {
                // Read before Disconnect, which removes the connector. The drag then goes on from
                // this plug, so the loose end can be taken to another input.
                qI2dGraphPlug* source = connector->m_pSource;
                Disconnect(m_pDraggedPlug);
                m_pDraggedPlug = source;
                m_bLinkDetached = true;
            }
    }

    // 8. The drag's plug changed.
    if (m_pDraggedPlug != draggedBefore && m_pListener)
        m_pListener->OnPlugDragChanged(m_pDraggedPlug);

    // 9. Constant values edited with the right button.
    if (right.m_uHeld && !right.m_uPressed && m_pDraggedPlug && moved)
    {
        bool changed = false;
        if (auto* number = dynamic_cast<qC2dGraphPlugFloat*>(m_pDraggedPlug))
        {
            // Counted in pixels, so the zoom plays no part: 500 to the right or 1000 down add 1. A
            // movement of (50, 20) adds 0.1 + 0.02 = 0.12.
            f32 value = number->m_tDefaultValue + movement.m_fX / 500.0f + movement.m_fY / 1000.0f;
            // Shift rounds to the nearest quarter: 0.6 becomes floor(2.4 + 0.5) * 0.25 = 0.5.
            if (shift)
                value = std::floor(value * 4.0f + 0.5f) * 0.25f;
            changed = value != number->m_tDefaultValue;
            number->m_tDefaultValue = value;
        }
        else if (auto* flag = dynamic_cast<qC2dGraphPlugBool*>(m_pDraggedPlug))
        {
            // The direction sets the value, right for true and left for false; a purely vertical
            // movement changes nothing.
            if (movement.m_fX != 0.0f)
            {
                const bool value = movement.m_fX > 0.0f;
                changed = value != flag->m_tDefaultValue;
                flag->m_tDefaultValue = value;
            }
        }
        if (changed && m_pListener)
        {
            m_pListener->OnPlugValueChanged(m_pDraggedPlug);
            m_pListener->OnModified();
        }
    }

    // 10. A double-click on a node.
    if (left.m_uDoubleClicked && m_pHoveredNode && m_pListener)
        m_pListener->OnNodeDoubleClicked(m_pHoveredNode);

    // 11. Page Down and Page Up move the dragged plug in its node's list, unless a text field has the
    // keys.
    if (m_pDraggedPlug)
        if (const qIInputServices* input = GetInputServices())
            for (const u32 key : {kKeyPageDown, kKeyPageUp})
            {
                const qSInputKeyState& page = input->GetKeyState(key);
                // One key press moves the plug by one place, however many mouse events arrive
                // while the key is down.
                if (page.IsJustPressed() && !page.IsBlocked())
                    MoveDraggedPlug(key == kKeyPageDown);
            }

    // 12. Releases.
    if (left.m_uReleased)
        m_bLinkDetached = false;
    // Unlike the left button, the right one reports a drop at any distance, and the plug stays the
    // dragged one.
    if (right.m_uReleased && m_pDraggedPlug && m_pListener)
        m_pListener->OnPlugDropped(m_pDraggedPlug);
    // The capture is held until the last button is up, so releasing one of two buttons does not
    // break off the other's drag.
    if ((left.m_uReleased || right.m_uReleased) && !state.AnyHeld())
        ReleaseCapture();
    // Kept for DrawPanel, which has no mouse event to ask.
    m_bLeftDown = left.m_uHeld;

    // 13. The pointer, corrected by this event's pan.
    m_vPointer = Sub(v, panned);
}

// ---- drawing

void qC2dGraphPanel::OnDrawCall(qC2dGraphPanel* self, qCUiDrawer& drawer)
{
    self->DrawPanel(drawer);
}

// Paints from back to front: grid, notes, links, nodes with their plugs, the graph's own plugs,
// highlights, the band and finally the dragged plug.
void qC2dGraphPanel::DrawPanel(qCUiDrawer& drawer)
{
    const qSUIRect client = {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
                             m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom};
    // Filled before the scale and offset are set, since this rectangle is in window pixels.
    drawer.UiFillRect(client, kLightGrey);
    if (!m_pGraph)
        return;
    // The drawer is handed in by the caller, so its scale and offset are saved here and put back
    // at the end.
    const f32 savedScale = drawer.GetScale();
    const qCVec2 savedOffset = drawer.GetOffset();
    drawer.SetScale(m_fZoom);
    // From here on, graph positions can be passed directly: x 50 at zoom 2, with a pan of 30 and a
    // content origin of 10, lands at 50 * 2 + 40 = 140.
    drawer.SetOffset(qCVec2(f32(drawer.m_oContentOrigin.m_iX) + m_vPan.m_fX, f32(drawer.m_oContentOrigin.m_iY) + m_vPan.m_fY));
    qCGraphPainter paint(drawer, m_fZoom);
    const SPanelTextures textures = PanelTextures();

    // The graph on its tiled grid.
    const qCVec2& gp = m_pGraph->GetPosition();
    const qCVec2& gs = m_pGraph->GetSize();
    if (Drawable(textures.m_oGrid))
    {
        textures.m_oGrid->SetWrap(0); // repeat: the grid tiles
        // The graph's positions also serve as texture coordinates, so the grid lines stay at the
        // same graph positions when the graph's box grows.
        drawer.DrawQuad(textures.m_oGrid, gp, Add(gp, gs), gp, Add(gp, gs), m_cPanelColor);
    }
    else
        paint.Fill(gp, gs, m_cPanelColor);
    paint.Outline(gp, gs, 1.0f, kBlack);

    // Notes, behind everything.
    for (const qI2dGraphNode* node : m_pGraph->GetNodes())
        if (node && HasUserSize(node))
        {
            NodeBox(drawer, textures.m_oNote, node, node->GetColor());
            paint.Text(node->GetName(), qCVec2(node->GetPosition().m_fX, node->GetPosition().m_fY - kTitleHeight), kBlack);
        }
    // Links: the shadows first.
    for (const qC2dGraphConnector& connector : m_pGraph->GetConnectors())
        paint.Link(connector, 3.0f, qCColor(0.0f, 0.0f, 0.0f, 0.25f), qCVec2(1.0f, 1.0f));
    // A second pass, so that no link's shadow falls on another link. The source is tested because
    // the colour is read from it.
    for (const qC2dGraphConnector& connector : m_pGraph->GetConnectors())
        if (connector.m_pSource)
            paint.Link(connector, 2.0f, connector.m_pSource->GetColor());
    // While a link is held over another plug, all plugs show their labels. Otherwise only the
    // graph's own and those of the hovered node do.
    const bool dragOnto = m_pDraggedPlug && m_bLeftDown && m_pHoveredPlug && m_pHoveredPlug != m_pDraggedPlug;
    auto drawPlugs = [&](const qI2dGraphNode* node) {
        const bool labelled = node == m_pGraph || node == m_pHoveredNode || dragOnto;
        for (const qI2dGraphNode::Plugs* list : {&node->GetInputs(), &node->GetOutputs()})
            for (const qI2dGraphPlug* plug : *list)
            {
                if (!plug)
                    continue;
                // A plug whose name contains this marker is drawn in red and at twice its size.
                const bool obsolete = !plug->m_sName.Find("_OBSOLETE_"_qs).IsEmpty();
                qCVec2 size = plug->GetSize();
                if (obsolete)
                    size = qCVec2(size.m_fX * 2.0f, size.m_fY * 2.0f);
                // A plug's position is its centre, so half the size is taken off to get the
                // corner.
                const qCVec2 at = plug->GetPosition();
                paint.Fill(qCVec2(at.m_fX - size.m_fX / 2, at.m_fY - size.m_fY / 2), size,
                           obsolete ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : plug->GetColor());
                if (!labelled)
                    continue;
                qCTString<> label = plug->m_sName;
                if (!plug->m_sComment.IsEmpty())
                {
                    label.Append("\n  "_qs);
                    label.Append(plug->m_sComment);
                }
                const bool output = plug->m_uDirection != qI2dGraphPlug::kInput;
                if (output)
                    paint.Text(label, qCVec2(at.m_fX + size.m_fX, at.m_fY - 6.0f), kBlack);
                else
                {
                    // Ends at the plug's left edge.
                    const f32 width = qCGraphPainter::Width(label);
                    // For a plug at x 100 of size 8 and a label 40 wide, the text starts at 56 and
                    // ends at 96. The box is two title heights tall, which leaves room for the
                    // comment's line.
                    const qCVec2 from(at.m_fX - size.m_fX / 2 - width, at.m_fY - 6.0f);
                    paint.TextInBox(label, from, qCVec2(width, 2.0f * kTitleHeight), 0, 0, kBlack);
                }
            }
    };
    for (const qI2dGraphNode* node : m_pGraph->GetNodes())
    {
        if (!node || HasUserSize(node))
            continue;
        NodeBox(drawer, node->IsResizable() ? textures.m_oNode : textures.m_oNodeSized, node, node->GetColor());
        paint.TextInBox(node->GetName(), node->GetPosition(), qCVec2(node->GetSize().m_fX, kTitleHeight), 1, 1, kBlack);
        drawPlugs(node);
    }
    // Drawn after the nodes, so a node cannot hide the graph's own plugs.
    drawPlugs(m_pGraph);

    // Hover and selection.
    auto highlight = [&](const qI2dGraphNode* node, const qCColor& colour) {
        paint.Outline(node->GetPosition(), node->GetSize(), 2.0f, colour);
        // The graph gets the outline alone; a fill would tint every node in it.
        if (node == m_pGraph)
            return;
        paint.Fill(node->GetPosition(), node->GetSize(), WithAlpha(colour, 0.1f));
        for (const qC2dGraphConnector& connector : m_pGraph->GetConnectors())
            if (ConnectorTouches(connector, node))
                paint.Link(connector, 2.0f, colour);
    };
    // A hovered node that is also selected shows only the selection's green.
    if (m_pHoveredNode && !IsSelected(m_pHoveredNode))
        highlight(m_pHoveredNode, kGrey);
    for (const qI2dGraphNode* node : m_vpSelection)
        highlight(node, kGreen);

    // The band and what it holds.
    if (m_bBand)
    {
        // Both corners come from pan-relative pixels, as on release, and the same InsideBand test
        // is used, so the marked nodes are the ones a release would take.
        const qCVec2 a(m_vBandStart.m_fX / m_fZoom, m_vBandStart.m_fY / m_fZoom);
        const qCVec2 b(m_vPointer.m_fX / m_fZoom, m_vPointer.m_fY / m_fZoom);
        const qCVec2 low(std::min(a.m_fX, b.m_fX), std::min(a.m_fY, b.m_fY));
        const qCVec2 size(std::fabs(a.m_fX - b.m_fX), std::fabs(a.m_fY - b.m_fY));
        paint.Outline(low, size, 1.0f, kGreen);
        paint.Fill(low, size, WithAlpha(kGreen, 0.1f));
        for (const qI2dGraphNode* node : m_pGraph->GetNodes())
            if (node && InsideBand(node, a, b))
            {
                paint.Outline(node->GetPosition(), node->GetSize(), 1.0f, kGreen);
                paint.Fill(node->GetPosition(), node->GetSize(), WithAlpha(kGreen, 0.3f));
            }
    }

    // The dragged plug and its link.
    if (m_pDraggedPlug)
    {
        // The thick line tells the user that letting go here would make the link.
        const f32 width = m_bConnectionAllowed ? 5.0f : 2.0f;
        const qCVec2 at = m_pDraggedPlug->GetPosition();
        const qCVec2 size = m_pDraggedPlug->GetSize();
        const qCVec2 corner(at.m_fX - size.m_fX / 2, at.m_fY - size.m_fY / 2);
        paint.Outline(corner, size, width, kGreen);
        if (m_bLeftDown)
        {
            // While the left button is down, the link runs to the pointer. The pointer is given
            // twice, as control point and as end, because there is no plug there to supply a
            // tangent.
            const qCVec2 from = m_pDraggedPlug->GetLinkPoint();
            const qCVec2 pointer(m_vPointer.m_fX / m_fZoom, m_vPointer.m_fY / m_fZoom);
            paint.Curve(from, Add(from, m_pDraggedPlug->GetLinkTangent()), pointer, pointer, width, kGreen);
            if (m_bConnectionAllowed && m_pHoveredPlug && m_pHoveredPlug != m_pDraggedPlug)
            {
                const qCVec2 hat = m_pHoveredPlug->GetPosition();
                const qCVec2 hsize = m_pHoveredPlug->GetSize();
                paint.Outline(qCVec2(hat.m_fX - hsize.m_fX / 2, hat.m_fY - hsize.m_fY / 2), hsize, width, kGreen);
                // The link that would be replaced is greyed out over its normal colour, unless it
                // starts at the dragged plug itself.
                if (m_pReplacedDestination && m_pReplacedSource != m_pDraggedPlug)
                    paint.Link(qC2dGraphConnector(m_pReplacedSource, m_pReplacedDestination), 2.0f, kLightGrey);
            }
        }
        else
            for (const qC2dGraphConnector& connector : m_pGraph->GetConnectors())
                if (connector.m_pSource == m_pDraggedPlug || connector.m_pDestination == m_pDraggedPlug)
                    paint.Link(connector, 2.0f, kGreen);
        if (m_pDraggedPlug->m_uDirection == qI2dGraphPlug::kInput)
        {
            qCTString<qChar> value;
            m_pDraggedPlug->GetDefaultValueCode(value);
            // A black copy lies under the white text as a shadow. 1 / zoom graph units are one
            // pixel, so the shift looks the same at every zoom.
            paint.Text(value, Add(at, qCVec2(1.0f / m_fZoom, 1.0f / m_fZoom)), kBlack);
            paint.Text(value, at, kWhite);
        }
    }
    // Flushed while the panel's scale and offset are still set, before the caller's values come
    // back.
    drawer.Flush();
    drawer.SetScale(savedScale);
    drawer.SetOffset(savedOffset);
}
