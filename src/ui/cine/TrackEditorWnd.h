// The track editor windows: the editor window (a track tree with a row panel of value fields and
// key buttons beside it, the key or curve view under a command bar, in splitters), its selection
// of tracks and keys, and the views over one time axis (a view start time in seconds, a scale in
// pixels per second, the document's frame rate) with their ruler strip and time cursor.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "platform/Types.h"
#include "render/Texture.h"
#include "ui/toolkit/UICommandBar.h"
#include "ui/toolkit/UICurveView.h"
#include "ui/toolkit/UIWindow.h"

#include <string_view>
#include <unordered_map>
#include <vector>

class qCTrackEditor;
class qCSequencerTrack;
class qCSequencerKeyframeDefault;
class qIMetaClass;
class qISerializable;

// A selected object with its class and two words that qualify it (a sub-part of the object).
struct qSTrackEditorSelection
{
    qISerializable* m_pObject = nullptr;
    const qIMetaClass* m_pClass = nullptr;
    u32 m_auQualifiers[2] = {0, 0};

    bool operator==(const qSTrackEditorSelection& o) const
    {
        return m_pObject == o.m_pObject && m_auQualifiers[0] == o.m_auQualifiers[0] &&
               m_auQualifiers[1] == o.m_auQualifiers[1];
    }
};

// The time axis the key and curve views share: a view start, a zoom, the frame rate, the time mode,
// the ruler and the cursor drag and panning. Integer results are truncated toward zero unless the
// name says rounded.
struct qSTrackView
{
    static constexpr f32 kMinZoom = 1.0f;
    static constexpr f32 kMaxZoom = 10000.0f;
    static constexpr f32 kZoomStep = 1.5f;

    f32 m_fViewStart = 0.0f; // seconds
    f32 m_fScale = 50.0f;    // pixels per second
    u32 m_uFramerate = 60;
    bool m_bContinuous = false;
    bool m_bPanning = false;
    bool m_bDraggingCursor = false;
    i32 m_iLastX = 0;
    i32 m_iLastY = 0;
    i32 m_iPanX = 0;
    i32 m_iPanY = 0;

    f32 GetSecondsPerFrame() const { return m_uFramerate ? 1.0f / f32(m_uFramerate) : 0.0f; }
    // The x of the time (continuous) or of its frame (discrete).
    i32 CursorX(f32 time) const { return m_bContinuous ? TimeToPixel(time) : FrameToPixel(TimeToFrame(time)); }
    // The time of the frame nearest to the pixel.
    f32 PixelToFrameTime(i32 pixel) const { return FrameToTime(PixelToFrame(pixel)); }

    // Labelled steps of the rulers for a zoom: frames, and seconds.
    static i32 DiscreteRulerStep(f32 pixelsPerSecond);
    static f32 ContinuousRulerStep(f32 pixelsPerSecond);
    // The first labelled time of the continuous ruler (at or left of the view start).
    f32 FirstContinuousLabel(f32 step) const;
    // "<t>s": two decimals below a step of 0.1, one below 1, else the whole seconds.
    static qCTString<> ContinuousLabel(f32 time, f32 step);
    // One wheel step (down first: out; up: in), clamped to [1, 10000].
    static f32 ZoomByWheel(f32 zoom, i32 wheel);
    // The wheel zooms the time axis about the pointer x; false when nothing changed.
    bool ZoomAt(i32 wheel, i32 x);

    // The press starts a cursor drag: below the view's top and on the ruler strip, or within the
    // cursor picture's height and half its width of the cursor x (bounds exclusive).
    bool IsCursorGrab(i32 x, i32 y, i32 viewY, i32 rulerHeight, i32 pictureWidth, i32 pictureHeight,
                      i32 cursorX) const;
    // Starts the drag at the pointer; the returned time is that of the frame under it.
    f32 StartCursorDrag(i32 x, i32 y);
    // The time after a drag step to x: whole frames once the move since the last step passes one
    // frame (the last point then follows), else the time unchanged. True when it moved.
    bool DragCursor(i32 x, f32& time);
    // Frames a key drag to x moves by (0 until the move passes one frame).
    i32 KeyDragFrames(i32 x) const;
    // The move since the last panning step, in seconds (the pan point follows).
    f32 PanBy(i32 x, i32 y, i32* dy = nullptr);

    i32 TimeToPixel(f32 time) const { return i32((time - m_fViewStart) * m_fScale); }
    f32 PixelToTime(i32 pixel) const { return f32(pixel) / m_fScale + m_fViewStart; }
    i32 DurationToPixels(f32 duration) const { return i32(duration * m_fScale); }
    f32 PixelsToDuration(i32 pixels) const { return f32(pixels) / m_fScale; }
    i32 FrameToPixel(i32 frame) const { return i32((FrameToTime(frame) - m_fViewStart) * m_fScale); }
    f32 FrameToTime(i32 frame) const { return m_uFramerate ? f32(frame) / f32(m_uFramerate) : 0.0f; }
    // Rounded.
    i32 PixelToFrame(i32 pixel) const;
    i32 TimeToFrame(f32 time) const;

    // A slider position from 1 to 10000 onto [low, high], linearly.
    static f32 SliderToValue(u32 position, f32 low, f32 high)
    {
        return low + (high - low) * f32(i32(position) - 1) / 9999.0f;
    }
    static qCVec2 SliderToValue(u32 position, const qCVec2& low, const qCVec2& high)
    {
        return qCVec2(SliderToValue(position, low.m_fX, high.m_fX), SliderToValue(position, low.m_fY, high.m_fY));
    }
};

class qCKeyframeEditionWnd;
class qCTrackCurvesEditionWnd;
class qCSequencerKeyframe;
class qCControlPoint;
class qCControlPointCurve;
class qCUIButton;
class qCUIDesktop;
class qCUIEdit;
class qCUIMenu;
class qCUISlider;
class qCUISplitterWindow;
class qCUITreeView;
class qCUITreeViewItem;
struct qSUIMenuEvent;

// The key that deletes selected keys and tracks: the input table's Delete ("KEY_Delete").
inline constexpr u32 kTrackEditorDeleteKey = 68;

// One visible row of the track list: a track, its depth and whether its children are shown.
struct qSTrackRow
{
    qCSequencerTrack* m_pTrack = nullptr;
    u32 m_uDepth = 0;
    bool m_bExpanded = true;
};

class qCTrackEditorWnd : public qCUIWindow
{
    Q_META_CLASS(qCTrackEditorWnd, 335973070u)

public:
    static constexpr i32 kCommandBarHeight = 55;
    static constexpr i32 kLineHeight = 16;
    static constexpr i32 kFirstPaneWidth = 350;
    static constexpr i32 kTreeWidth = 200;
    static constexpr i32 kValueWidth = 50;

    qCTrackEditorWnd() = default;
    qCTrackEditorWnd(const qCTrackEditorWnd&) = delete;
    // Deletes the view that is not shown (the shown one goes with the children) and leaves the
    // document's listeners and the desktop's updates.
    ~qCTrackEditorWnd() override;

    // The selected objects that are tracks, in selection order.
    qCTVector<qCSequencerTrack*> GetSelectedTracks() const;
    qCTVector<qCSequencerKeyframeDefault*> GetSelectedFloatKeys() const;
    void DeselectKeys();
    void DeselectTracks();
    // The first entry of the same object and qualifiers leaves the selection; false when none.
    bool Deselect(const qSTrackEditorSelection& entry);
    bool IsSelected(const qSTrackEditorSelection& entry) const;
    void Select(const qSTrackEditorSelection& entry) { m_vSelection.Append(entry); }
    // Removes the entry when present, else appends it.
    void ToggleSelected(qISerializable* object);
    bool IsObjectSelected(const qISerializable* object) const;
    // Every two neighbouring entries: the first one's class is of the second one's kind.
    bool IsSelectionUniform() const;

    // Titles the window; the first call builds the panes, the views and the rows for the document
    // (set beforehand).
    void Build(qCTrackEditor* document);
    qCTrackEditor* GetDocument() const { return m_pDocument; }
    // Forgets the document (its owner goes first): listeners and updates leave, the views empty.
    void DetachDocument();

    // The rows shown, in tree order: each track, then its children when its tree item is
    // expanded; none while the tree's "Root" item is collapsed.
    void CollectRows(qCTVector<qSTrackRow>& out) const;
    bool IsExpanded(const qCSequencerTrack* track) const;
    void SetExpanded(qCSequencerTrack* track, bool expanded);
    // The tree's row height (the line height of its font).
    i32 GetLineHeight() const;

    // The tree: "Root" (expanded) with an item per track, each track linked to its item.
    void RebuildTree();
    // The row rectangles, and the value fields and key buttons of the expanded rows in the row panel.
    void RebuildRows();
    // The expanded flags of the tree's items in tree order differ from the last ones seen (which
    // they then become).
    bool HasExpansionChanged();

    // Commands.
    void AddTrack(u32 kind); // 0 float, 1 activation, 2 3D vector
    void ShowKeyView();
    void ShowCurveView();
    void SetContinuousTime(bool continuous);
    void TogglePlaying();
    // Every selected track takes a key at the current frame.
    void AddKeyframe();
    // Every selected key leaves its track, and the selection; the number deleted.
    u32 DeleteSelectedKeys();
    // The window's commands, once, in the bar's order; the bar window is made by Build.
    void BuildCommands();
    // The bar's command of that name (null when none); running it is what its button does.
    qIUiCommand* FindCommand(const char* name) const;
    bool RunCommand(const char* name);
    // The "Play/Pause" icon: pause while playing, play otherwise.
    void UpdatePlayPauseIcon();

    // The document's time jumps to the next (previous) key of the track, round; nothing without keys.
    void GoToNextKey(qCSequencerTrack* track);
    void GoToPreviousKey(qCSequencerTrack* track);
    // A value field's text: the value rounded to two decimals, half up.
    static qCTString<> FormatValue(f32 value);
    // The track's value at the current frame from a field's text; an unparsable or infinite text
    // changes nothing and shows "0". Returns the text the field shows.
    qCTString<> ApplyValueText(qCSequencerTrack* track, const qCTString<>& text);
    qCTString<> GetValueText(const qCSequencerTrack* track) const;
    // The value fields follow the current time (a field being typed in keeps its text).
    void RefreshValueEdits();
    // The rows are made again when the tree's expansion changed.
    void SyncValueEdits();
    qCUIEdit* GetValueEdit(const qCSequencerTrack* track) const;
    qCUIButton* GetKeyButton(const qCSequencerTrack* track, bool next) const;

    // The row under a client point (the last row holding it; null when none); the item of every
    // other row gets its background back, the hovered one the hover grey.
    qCSequencerTrack* HitRow(i32 x, i32 y);
    // The rectangle of a row (window client coordinates): the tree's row of the track.
    qSUIRect GetRowRect(u32 row) const;

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnKey(qSUIKeyEvent& event) override;
    void OnResize(const qSUIRect& old) override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    void OnClose() override;
    void DrawContent(qCUiDrawer& drawer) override;

    qCTrackEditor* m_pDocument = nullptr; // not owned
    qCTVector<qSTrackEditorSelection> m_vSelection;
    qCKeyframeEditionWnd* m_pKeyView = nullptr;     // owned
    qCTrackCurvesEditionWnd* m_pCurveView = nullptr; // owned
    // Outer splitter: the tree and the row panel, then the inner splitter with the view container.
    qCUISplitterWindow* m_pSplitter = nullptr;
    qCUISplitterWindow* m_pInnerSplitter = nullptr;
    qCUIWindow* m_pViewContainer = nullptr;
    qCUIWindow* m_pRowPanel = nullptr;
    qCUITreeView* m_pTrackTree = nullptr;
    qCUITreeViewItem* m_pRootItem = nullptr;
    qCSequencerTrack* m_pHoveredTrack = nullptr;
    bool m_bKeyView = true;
    qCUIMenu* m_pContextMenu = nullptr; // the key view's, while it is open
    qCUICommandBar m_oCommandBar;
    qCUICommandBar* m_pCommandBar = nullptr; // set once the commands are built
    qCUICommandBarWnd* m_pCommandBarWnd = nullptr;
    qCUiSlotCommand* m_pPlayPause = nullptr;

private:
    struct qSValueEdit
    {
        qCSequencerTrack* m_pTrack = nullptr;
        qCUIEdit* m_pEdit = nullptr;
    };
    struct qSKeyButton
    {
        qCSequencerTrack* m_pTrack = nullptr;
        qCUIButton* m_pButton = nullptr;
    };
    struct qSRowRect
    {
        qCSequencerTrack* m_pTrack = nullptr;
        qSUIRect m_rRect;
    };
    static qCUIWindow* OnValueEdited(qCTrackEditorWnd* self, const qSUIChangeEvent& event);
    static qCUIWindow* OnTreeSelectionChanged(qCTrackEditorWnd* self, const qSUIChangeEvent& event);
    static void OnPreviousKey(qCTrackEditorWnd* self, qSUIMouseEvent& event);
    static void OnNextKey(qCTrackEditorWnd* self, qSUIMouseEvent& event);
    void AddTreeItems(const qCTVector<qCSequencerTrack*>& tracks, qCUITreeViewItem* parent);
    void BuildRows(const qCTVector<qCSequencerTrack*>& tracks, u32& counter);
    qCUIButton* AddKeyButton(qCSequencerTrack* track, i32 x, i32 y, bool next);
    void UnlinkTreeItems();
    qCTVector<qSValueEdit> m_vValueEdits;
    qCTVector<qSKeyButton> m_vPrevKeyButtons;
    qCTVector<qSKeyButton> m_vNextKeyButtons;
    qCTVector<u8> m_vExpandedSnapshot;
    qCTVector<qSRowRect> m_vRowRects;

    void DeselectKind(const qIMetaClass* kind);
    void FitView(qCUIWindow* view);
    void PlaceViews();
    void FitPanes();
    void FitViewContainer();
    void OnPaneResized(const qSUIResizeEvent& event);
    void OnViewPaneResized(const qSUIResizeEvent& event);
    static void OnDocumentTime(void* self, qCTrackEditor* document);
    void OnDesktopUpdate(f32 dt);
    void ConnectUpdates(qCUIDesktop* desktop);

    qCUIDesktop* m_pUpdateDesktop = nullptr;
    bool m_bShownPlaying = false;
};

// Where the views of the track editor window draw keys and the cursor.
struct qSTrackViewLayout
{
    // Row r's line (r from 1) lies at r * line height + the command bar height + 31.
    static i32 RowLineY(u32 row, i32 lineHeight = qCTrackEditorWnd::kLineHeight)
    {
        return i32(row) * lineHeight + qCTrackEditorWnd::kCommandBarHeight + 31;
    }
    static constexpr i32 kRulerY = qCTrackEditorWnd::kCommandBarHeight;
    static constexpr i32 kRulerHeight = 16;
    // The sizes of the key and cursor pictures when they are missing.
    static constexpr i32 kKeySize = 9;
    static constexpr i32 kCursorWidth = 11;
    static constexpr i32 kCursorHeight = 16;
};

// The pictures of the views, loaded through the texture library by each view.
struct qSTrackViewPictures
{
    qCTexturePtr m_oCursor;      // "Editor\Ui\32-cursor.png"
    qCTexturePtr m_oKey;         // "Editor\Ui\16-keyframe.png"
    qCTexturePtr m_oSelectedKey; // "Editor\Ui\16-keyframe-select.png"

    void Load(bool keys);
    void Release();
    // The cursor picture's size (the fallback size without it).
    i32 CursorWidth() const;
    i32 CursorHeight() const;
    i32 KeyWidth() const;
    i32 KeyHeight() const;
};

// The press, drag and release steps both views share: a press that grabs the time cursor (true: it
// did, the time moved to the frame under the pointer), the cursor following a held drag, and
// middle-button panning (the seconds the pointer moved; dy the pixels down).
bool PressTrackCursor(qSTrackView& view, qCTrackEditor& document, qCUIWindow& window, i32 x, i32 y, i32 pictureWidth,
                      i32 pictureHeight);
void DragTrackCursor(qSTrackView& view, qCTrackEditor& document, qCUIWindow& window, i32 x, bool released);
f32 PanTrackView(qSTrackView& view, qCUIWindow& window, const qSUIMouseEvent& event, i32* dy = nullptr);

// The ruler strip of a view at a drawer position (labels of frames or seconds, ticks), with the
// cursor picture on the current time.
void DrawTrackRuler(qCUiDrawer& drawer, const qSTrackView& view, const qCFontPtr& font, qSUIPoint at, i32 width,
                    i32 height, f32 time, const qSTrackViewPictures& pictures);
// The time cursor of a view whose client area starts at origin: its picture's left edge on the
// cursor x, below the command bar, and a white line from its middle down by the view's height.
void DrawTrackCursor(qCUiDrawer& drawer, const qSTrackView& view, qSUIPoint origin, f32 time, i32 viewHeight,
                     const qSTrackViewPictures& pictures);
// The ruler strip of a view: a slider child below the command bar, as wide as the view and 16
// high, drawn by the view; its mouse events go to the view in the strip's coordinates.
qCUISlider* BuildTrackRuler(qCUIWindow& view);

// The key view: the keys of every row as markers on the time axis; keys are selected, dragged by
// whole frames, deleted and given an interpolation.
class qCKeyframeEditionWnd : public qCUIWindow
{
    Q_META_CLASS(qCKeyframeEditionWnd, 336239660u)

public:
    // Keys of different tracks or frames on one pixel form one marker.
    struct qSMarker
    {
        i32 m_iX = 0;
        i32 m_iY = 0;
        qCTVector<qCSequencerKeyframe*> m_vKeys;
    };

    qCKeyframeEditionWnd() = default;
    qCKeyframeEditionWnd(const qCKeyframeEditionWnd&) = delete;
    // The window forgets the view.
    ~qCKeyframeEditionWnd() override;

    void Connect(qCTrackEditorWnd* owner, qCTrackEditor* document);
    // The ruler strip (once).
    void BuildRuler();
    // The markers of the shown rows, at client positions (x of the key frame, y of the row line).
    void RebuildMarkers();
    const std::vector<qSMarker>& GetMarkers() const { return m_vMarkers; }
    // The first marker whose key picture holds the client point; -1 when none.
    i32 HitMarker(i32 x, i32 y) const;
    // "Constant", "Linear" or "Manual": every selected key takes that interpolation.
    void OnInterpolationChosen(const char* text);
    // The menu entries a right click offers for the selection (empty: no menu).
    void GetContextMenuEntries(qCTVector<qCTString<>>& out) const;
    // The picture of a context menu entry, by its label.
    static const char* GetContextMenuIconPath(std::string_view label);
    void DeleteSelectedKeys();
    // The menu of a right click on the selection; null when the selection offers none.
    qCUIMenu* OpenContextMenu();

    // The colour of a row's line: white for the hovered track, white for a selected one (whose
    // tree item then takes the dark grey of a selected row), black otherwise.
    qCColor MarkRow(qCSequencerTrack* track, const qCTVector<qCSequencerTrack*>& selected) const;

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnKey(qSUIKeyEvent& event) override;
    void OnResize(const qSUIRect& old) override;
    void DrawContent(qCUiDrawer& drawer) override;

    qSTrackView m_oView;
    qCUISlider* m_pRuler = nullptr;
    qSTrackViewPictures m_oPictures;
    // Told after every left press, with this view and final 0 (the window binds its OnChange).
    qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)> m_dSelectionChanged;
    bool m_bDraggingKeys = false;
    bool m_bCtrlHeld = false; // read from the input keys by the program, set directly by tests

private:
    static void OnInterpolationItem(qCKeyframeEditionWnd* self, qSUIMenuEvent& event);
    static void OnMenuClosed(qCKeyframeEditionWnd* self);
    static void DrawRulerStrip(qCKeyframeEditionWnd* self, qCUiDrawer& drawer);
    void AddMarker(i32 x, i32 y, qCSequencerKeyframe* key);

    qCTrackEditorWnd* m_pOwner = nullptr;
    qCTrackEditor* m_pDocument = nullptr;
    std::vector<qSMarker> m_vMarkers;
    std::unordered_map<u64, u32> m_mMarkerIndex;
};

// The curve view: the float curves of the tracks in a graph of value over time; points and tangent
// handles are selected and dragged, a rubber band selects points.
class qCTrackCurvesEditionWnd : public qCUIWindow
{
    Q_META_CLASS(qCTrackCurvesEditionWnd, 336304251u)

public:
    static constexpr f32 kMinGraphZoom = 0.03f;
    static constexpr f32 kMaxGraphZoom = 10.0f;

    qCTrackCurvesEditionWnd() = default;
    qCTrackCurvesEditionWnd(const qCTrackCurvesEditionWnd&) = delete;
    // The window forgets the view.
    ~qCTrackCurvesEditionWnd() override;

    void Connect(qCTrackEditorWnd* owner, qCTrackEditor* document);
    // The graph on the frame axis, the ruler strip (once), every float curve over the document's range.
    void Init();
    // 0.03 at a zoom of 1, 10 at 10000, linearly, clamped.
    static f32 GraphZoom(f32 zoom);
    // The graph's size and zooms follow the view's client size and the two zooms.
    void UpdateGraph();

    // Graph conversions in client pixels: x by frames (the time axis), y by the graph's own
    // vertical mapping, read 20 pixels below the pointer (presses and bands use this reading).
    f32 XToValue(i32 x) const { return f32(m_oView.PixelToFrame(x)); }
    i32 ValueToX(f32 frame) const { return m_oView.FrameToPixel(i32(frame)); }
    f32 YToValue(i32 y) const { return m_oGraph.PixelYToValue(y + 20); }
    i32 ValueToY(f32 value) const { return m_oGraph.ValueYToPixel(value); }

    // The tracks searched and drawn: the selected ones, else the document's root tracks.
    qCTVector<qCSequencerTrack*> GetShownTracks() const;
    // What a press at a client point hits: 0 nothing, 1 a point, 2 its in-handle, 3 its out-handle.
    u32 HitPart(i32 x, i32 y, qCSequencerTrack*& track, qCControlPoint*& point) const;
    void SelectPoint(qCControlPoint* point, qCSequencerTrack* track);
    void SelectPointsInRect(i32 x0, i32 y0, i32 x1, i32 y1);
    // Moves the selected points (values and frames) or their handles by a pointer move.
    void DragPoints(i32 dx, i32 dy);
    void DragHandles(i32 dx, i32 dy, bool inHandles);
    void DeleteSelectedKeys();

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnKey(qSUIKeyEvent& event) override;
    void OnResize(const qSUIRect& old) override;
    void OnVisibilityChanged(qCUIWindow* origin) override;
    void DrawContent(qCUiDrawer& drawer) override;

    qSTrackView m_oView;
    f32 m_fVerticalZoom = 50.0f;
    // The graph panel: its x conversions are the time axis' frames, set by the view.
    qCUICurveView m_oGraph;
    qCUISlider* m_pRuler = nullptr;
    qSTrackViewPictures m_oPictures;
    bool m_bPanSet = false;
    bool m_bDraggingPoints = false;
    bool m_bDraggingInHandles = false;
    bool m_bDraggingOutHandles = false;
    bool m_bRubberBand = false;
    bool m_bDeleteNotConsumed = true;
    bool m_bCtrlHeld = false;
    bool m_bShiftHeld = false;
    i32 m_aiBand[4] = {0, 0, 0, 0};

private:
    static i32 FrameToGraphX(qCTrackCurvesEditionWnd* self, f32 frame);
    static f32 GraphXToFrame(qCTrackCurvesEditionWnd* self, i32 x);
    static void DrawRulerStrip(qCTrackCurvesEditionWnd* self, qCUiDrawer& drawer);
    void DrawCurve(qCUiDrawer& drawer, qCSequencerTrack* track, const qCColor& colour);
    // Added to the graph's x while drawing (the client origin in the drawer), 0 otherwise.
    i32 m_iDrawX = 0;
    // The grid of continuous time is drawn in seconds.
    bool m_bSecondsAxis = false;

    qCTrackEditorWnd* m_pOwner = nullptr;
    qCTrackEditor* m_pDocument = nullptr;
};
