// The graph editor's panel: shows one 2D node graph on a tiled grid with zoom and pan, and edits
// it with the mouse: selection (click, shift-click, band), moving with snapping, note resizing,
// link drags (approved by the listener), re-wiring, deletion, plug values and order, copy and
// paste through the clipboard as object text, and the graph's own load and save.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "ui/toolkit/UILayoutWindow.h"

class qC2dGraph;
class qC2dGraphConnector;
class qI2dGraphNode;
class qI2dGraphPlug;
class qISerializer;

// What the panel asks and tells its owner; every call has a neutral default.
class qI2dGraphPanelListener
{
public:
    virtual ~qI2dGraphPanelListener() = default;
    // Whether a link from -> to may be made; replaced receives the link it would replace (or null).
    virtual bool CanConnect(qI2dGraphPlug* /*from*/, qI2dGraphPlug* /*to*/, qC2dGraphConnector** replaced)
    {
        *replaced = nullptr;
        return true;
    }
    virtual void OnConnected(qC2dGraphConnector*) {}
    virtual void OnDisconnected(qI2dGraphPlug* /*from*/, qI2dGraphPlug* /*to*/) {}
    virtual void OnReserved0() {}
    // The plug, its index in its node's list, and the plug again.
    virtual bool CanRemovePlug(qI2dGraphPlug* /*plug*/, u32 /*index*/, qI2dGraphPlug*) { return true; }
    virtual bool CanDeleteNode(qI2dGraphNode*) { return true; }
    virtual void OnNodeDoubleClicked(qI2dGraphNode*) {}
    virtual void OnNodesDeleted() {}
    virtual void OnPlugHovered(qI2dGraphPlug*) {}
    virtual void OnPlugDragChanged(qI2dGraphPlug*) {}
    virtual void OnSelectionChanged() {}
    virtual void OnGraphChanged(qC2dGraph*) {}
    virtual void OnReserved1() {}
    virtual void OnPlugValueChanged(qI2dGraphPlug*) {}
    virtual void OnModified() {}
    virtual void OnNodesMoved() {}
    virtual void OnPlugDropped(qI2dGraphPlug*) {}
};

class qC2dGraphPanel : public qCUILayoutWindow
{
    Q_META_CLASS(qC2dGraphPanel, 0x06CA56D1u)

public:
    qC2dGraphPanel();
    // Placed at (0, 0) of a new parent, taking the parent's size less its margins.
    void OnParentChanged() override;
    void OnMouseLeave() override;

    // The edited graph (not owned); a new one is fitted and selected alone.
    void SetGraph(qC2dGraph* graph);
    qC2dGraph* GetGraph() const { return m_pGraph; }
    void SetListener(qI2dGraphPanelListener* listener) { m_pListener = listener; }

    void ClearSelection();
    void SelectOnly(qI2dGraphNode* node);
    const qCTVector<qI2dGraphNode*>& GetSelection() const { return m_vpSelection; }
    bool IsSelected(const qI2dGraphNode* node) const;
    // The selected nodes (the graph itself spared), or the dragged plug's link or the plug.
    void DeleteSelectionOrPlug();

    // The selection as object text on the clipboard; false when nothing was put there.
    bool Copy();
    // The clipboard's object text pasted (a message names a refusal); false when nothing was.
    bool Paste();
    // The same with the text given: what Paste does after reading the clipboard.
    bool CopyToText(qCTString<qChar>& out) const;
    bool PasteText(const qCTString<qChar>& text);
    // The graph as an object text file; the loaded graph replaces it only when the whole file
    // reads, otherwise the graph stays as it was.
    bool Save(const char* path) const;
    bool Load(const char* path);
    bool LoadText(const qCTString<qChar>& text);

    // The dragged plug one place down (or up) in its node's list.
    bool MoveDraggedPlug(bool down);

    qCVec2 ScreenToGraph(const qCVec2& point) const;
    // The view: pan x, pan y, zoom.
    bool SerializeView(qISerializer& s);
    void NotifyChanged();

    // The mouse handling and drawing, as the window's callbacks call them (tests call them too);
    // shift and alt stand for the keys' states.
    void HandleMouse(const qSUIMouseEvent& event, bool shift, bool alt);
    void DrawPanel(qCUiDrawer& drawer);

    // A node's rectangle in panel client pixels.
    qSUIRect GetNodeRectInPanel(const qI2dGraphNode* node) const;

    // Snapping to the 16-unit grid: halves go toward 0.
    static f32 Snap(f32 value);

    qC2dGraph* m_pGraph = nullptr;
    qI2dGraphPanelListener* m_pListener = nullptr;
    qCTVector<qI2dGraphNode*> m_vpSelection;
    qI2dGraphPlug* m_pDraggedPlug = nullptr;
    qCVec2 m_vPointer{0.0f, 0.0f};
    qCVec2 m_vPress{0.0f, 0.0f};
    bool m_bConnectionAllowed = false;
    qI2dGraphPlug* m_pHoveredPlug = nullptr;
    qI2dGraphNode* m_pHoveredNode = nullptr;
    qI2dGraphNode* m_pPressedNode = nullptr;
    bool m_bLeftDown = false;
    f32 m_fZoom = 1.0f;
    qCVec2 m_vPan{0.0f, 0.0f};
    qCColor m_cPanelColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bGripHovered = false;
    bool m_bGripPressed = false;
    bool m_bLinkDetached = false;
    bool m_bBand = false;
    qCVec2 m_vBandStart{0.0f, 0.0f};
    bool m_bFirstEvent = true;

private:
    static void OnMouseCall(qC2dGraphPanel* self, qSUIMouseEvent& event);
    static void OnDrawCall(qC2dGraphPanel* self, qCUiDrawer& drawer);
    void FindHovered(const qCVec2& g);
    void Disconnect(qI2dGraphPlug* plug);
    bool RemoveDraggedPlug();
    void DropHover();
    // The link the current link drag would replace: its two ends (null when none).
    qI2dGraphPlug* m_pReplacedSource = nullptr;
    qI2dGraphPlug* m_pReplacedDestination = nullptr;
};
