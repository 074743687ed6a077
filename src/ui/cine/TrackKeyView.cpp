// The key view of ui/cine/TrackEditorWnd.h: key markers per row, selection, key drags and the
// shared ruler and cursor.
#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/SequencerTrack.h"
#include "cinematics/TrackEditor.h"
#include "game_framework/InputKeys.h"
#include "game_framework/InputKeyAction.h"
#include "platform/Display.h"
#include "render/Font.h"
#include "render/TextLayout.h"
#include "resources/Library.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UISlider.h"
#include "ui/toolkit/UITreeView.h"

#include <algorithm>

#include <cmath>
#include <string>
#include <string_view>

namespace
{
const qCColor kKeyColour(0.15f, 0.35f, 0.95f, 1.0f);
const qCColor kSelectedKeyColour(1.0f, 0.55f, 0.0f, 1.0f);
const qCColor kRangeColour(1.0f, 0.0f, 0.0f, 1.0f);

// Packs a pixel position into one map key, x in the high half and y in the low half. The casts
// through u32 stop sign extension: with y = -1 a direct widening would fill the high half with
// ones and wipe out x.
u64 MarkerKey(i32 x, i32 y)
{
    return (u64(u32(x)) << 32) | u64(u32(y));
}

void VerticalLine(qCUiDrawer& drawer, i32 x, i32 y, i32 height, const qCColor& colour)
{
    drawer.UiFillRect({x, y, 1, height}, colour);
}

void HorizontalLine(qCUiDrawer& drawer, i32 x, i32 y, i32 width, const qCColor& colour)
{
    drawer.UiFillRect({x, y, width, 1}, colour);
}
} // namespace

// With keys false only the cursor picture is requested, and the two key pictures stay as they
// were.
void qSTrackViewPictures::Load(bool keys)
{
    auto& library = GetTextureLibrary();
    library.GetResourceByPath(m_oCursor, qCTStringRef<>("Editor\\Ui\\32-cursor.png"), nullptr);
    if (!keys)
        return;
    library.GetResourceByPath(m_oKey, qCTStringRef<>("Editor\\Ui\\16-keyframe.png"), nullptr);
    library.GetResourceByPath(m_oSelectedKey, qCTStringRef<>("Editor\\Ui\\16-keyframe-select.png"), nullptr);
}

void qSTrackViewPictures::Release()
{
    m_oCursor.Release();
    m_oKey.Release();
    m_oSelectedKey.Release();
}

namespace
{
// An empty, unloaded or zero-sized texture fails the test, and the callers then draw plain filled
// boxes instead.
bool KeyTextureDrawable(const qCTexturePtr& texture)
{
    return texture && texture->IsLoaded() && texture->HasSize();
}

// Asks only for a size, not for a loaded texture, so layout and hit boxes can use the picture's
// size while drawing still falls back to a box. Without a size the layout constant given as
// fallback applies.
i32 SideOf(const qCTexturePtr& texture, bool height, i32 fallback)
{
    if (!texture || !texture->HasSize())
        return fallback;
    return i32(height ? texture->GetHeight() : texture->GetWidth());
}

constexpr f32 kWholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
} // namespace

i32 qSTrackViewPictures::CursorWidth() const
{
    return SideOf(m_oCursor, false, qSTrackViewLayout::kCursorWidth);
}

i32 qSTrackViewPictures::CursorHeight() const
{
    return SideOf(m_oCursor, true, qSTrackViewLayout::kCursorHeight);
}

// The normal key picture sets the size for selected keys too: both are drawn into the same box and
// share one hit box.
i32 qSTrackViewPictures::KeyWidth() const
{
    return SideOf(m_oKey, false, qSTrackViewLayout::kKeySize);
}

i32 qSTrackViewPictures::KeyHeight() const
{
    return SideOf(m_oKey, true, qSTrackViewLayout::kKeySize);
}

void DrawTrackCursor(qCUiDrawer& drawer, const qSTrackView& view, qSUIPoint origin, f32 time, i32 viewHeight,
                     const qSTrackViewPictures& pictures)
{
    // The picture's left edge on the cursor time, a white line down from its middle.
    const i32 x = origin.m_iX + view.CursorX(time);
    // The picture hangs 5 pixels below the ruler's top. PressTrackCursor adds the same 5 to the
    // height of its grab area, so the two must change together.
    const i32 top = origin.m_iY + qSTrackViewLayout::kRulerY + 5;
    const qSUIRect picture = {x, top, pictures.CursorWidth(), pictures.CursorHeight()};
    // Skips the cursor once its whole picture is left of x = 0: at x = -20 with a width of 16 the
    // right edge is -4. The line from the picture's middle is then out of sight as well.
    if (picture.m_iX + picture.m_iWidth <= 0)
        return;
    if (KeyTextureDrawable(pictures.m_oCursor))
        drawer.UiDrawPicture(pictures.m_oCursor, kWholePicture, picture, qCColor::White);
    else
    {
        drawer.UiFillRect(picture, qCColor::White);
        drawer.UiOutlineRect(picture, 1.0f, qCColor::Black);
    }
    VerticalLine(drawer, x + picture.m_iWidth / 2, top + picture.m_iHeight, viewHeight, qCColor::White);
}

// Shared by both views: the ruler strip with its labels and ticks, and the time cursor on it.
void DrawTrackRuler(qCUiDrawer& drawer, const qSTrackView& view, const qCFontPtr& font, qSUIPoint at, i32 width,
                    i32 height, f32 time, const qSTrackViewPictures& pictures)
{
    drawer.UiFillRect({at.m_iX, at.m_iY, width, height}, qCColor::White);
    drawer.UiOutlineRect({at.m_iX, at.m_iY, width, height}, 1.0f, qCColor::Black);
    // The strip lies below the command bar: the cursor is placed from the view's top.
    DrawTrackCursor(drawer, view, {at.m_iX, at.m_iY - qSTrackViewLayout::kRulerY}, time, height, pictures);
    // Labels and ticks are drawn after the strip's background and the cursor, so they stay
    // readable where the cursor overlaps them.
    qSTextDrawStyle style;
    style.m_cColor = qCColor::Black;
    style.m_fBoxWidth = f32(width);
    // Takes x relative to the strip and adds the strip's origin itself. Without a font the tick is
    // still drawn, only the text is left out.
    auto label = [&](i32 x, const qCTString<>& text) {
        if (font)
            drawer.UiDrawText(text, {at.m_iX + x, at.m_iY, width, height}, font, style);
        VerticalLine(drawer, at.m_iX + x, at.m_iY, height / 2, qCColor::Black);
    };
    if (view.m_bContinuous)
    {
        // The step must be greater than zero, as the loop ends only when t has moved past the
        // right edge.
        const f32 step = qSTrackView::ContinuousRulerStep(view.m_fScale);
        for (f32 t = view.FirstContinuousLabel(step); view.TimeToPixel(t) <= width; t += step)
            label(view.TimeToPixel(t), qSTrackView::ContinuousLabel(t, step));
    }
    else
    {
        // Labels count from the frame at the view's left edge, not from multiples of the step: a
        // first frame of 7 with a step of 5 gives 7, 12, 17.
        const i32 first = view.TimeToFrame(view.m_fViewStart);
        const i32 step = qSTrackView::DiscreteRulerStep(view.m_fScale);
        for (i32 f = first; view.FrameToPixel(f) <= width; f += step)
            label(view.FrameToPixel(f), qCTString<>::FromFormat("%d", f));
    }
}

namespace
{
// The strip's events reach its view only while the strip holds the capture (a drag it started):
// otherwise the view, as the strip's parent, saw the same event itself, in its own coordinates,
// and a second delivery would handle each press twice. So the cursor grab is tested in the view's
// coordinates: the strip's band under the command bar, or the drawn cursor picture.
void ForwardRulerMouse(qCUIWindow* view, qSUIMouseEvent& event)
{
    qCUIManager* manager = GetUIManager();
    qCUIWindow* strip = event.m_pWindow;
    if (!manager || !strip || manager->GetCapture() != strip)
        return;
    // Works on a copy, so the strip's own event keeps its window and coordinates. Adding the
    // strip's position and margins moves the point into the view: with the strip at y = 20 and no
    // margin, a local y of 4 becomes 24.
    qSUIMouseEvent inView = event;
    inView.m_pWindow = view;
    inView.m_iX += strip->m_iX + strip->m_iMarginLeft;
    inView.m_iY += strip->m_iY + strip->m_iMarginTop;
    view->OnMouseEvent(inView);
}
} // namespace

// Creates the strip as a child of the view and hands it back so the caller can attach its own draw
// delegate. The mouse delegate is bound to the view's address, so the view has to live as long as
// the strip can send events.
qCUISlider* BuildTrackRuler(qCUIWindow& view)
{
    auto* strip = new qCUISlider();
    view.AddChild(strip);
    strip->SetName(qCTString<>("Ruler"));
    strip->SetAutoWidth(false);
    strip->SetAutoHeight(false);
    strip->SetPosition(0, qSTrackViewLayout::kRulerY);
    // The width is held at 1 or more, since a view that has no size yet, or is narrower than its
    // margins, would give zero or a negative number.
    strip->SetSize(std::max(1, view.m_iWidth - view.m_iMarginLeft - view.m_iMarginRight), qSTrackViewLayout::kRulerHeight);
    strip->m_uAnchor = qCUIWindow::Anchor_Left | qCUIWindow::Anchor_Right;
    strip->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&ForwardRulerMouse>(&view);
    return strip;
}

qCKeyframeEditionWnd::~qCKeyframeEditionWnd()
{
    // The owner's pointer is cleared only if it still names this view; a different key view
    // registered there in the meantime keeps its place.
    if (m_pOwner && m_pOwner->m_pKeyView == this)
        m_pOwner->m_pKeyView = nullptr;
    m_oPictures.Release();
}

// Does its work once: a second call returns early, so no second strip is added and the pictures
// are not requested again.
void qCKeyframeEditionWnd::BuildRuler()
{
    if (m_pRuler)
        return;
    m_oPictures.Load(true);
    m_pRuler = BuildTrackRuler(*this);
    m_pRuler->m_dDraw = qCTDelegate<void(qCUiDrawer&)>::FromFunction<&DrawRulerStrip>(this);
}

// Dereferences m_pRuler without a test, which holds because BuildRuler sets the pointer before it
// binds this function. With no document connected the cursor is drawn at time 0.
void qCKeyframeEditionWnd::DrawRulerStrip(qCKeyframeEditionWnd* self, qCUiDrawer& drawer)
{
    const qCUIWindow& strip = *self->m_pRuler;
    const f32 time = self->m_pDocument ? self->m_pDocument->GetTime() : 0.0f;
    DrawTrackRuler(drawer, self->m_oView, self->GetFontSettings(), drawer.m_oContentOrigin,
                   strip.m_iWidth - strip.m_iMarginLeft - strip.m_iMarginRight,
                   strip.m_iHeight - strip.m_iMarginTop - strip.m_iMarginBottom, time, self->m_oPictures);
}

void qCKeyframeEditionWnd::OnResize(const qSUIRect& old)
{
    qCUIWindow::OnResize(old);
    // A resize can arrive before BuildRuler has run, hence the null test. The width uses the same
    // formula and lower limit as BuildTrackRuler.
    if (m_pRuler)
        m_pRuler->SetWidth(std::max(1, m_iWidth - m_iMarginLeft - m_iMarginRight));
}

// Either pointer may be null, and the event and draw methods return early in that case. A null
// document leaves the view's frame rate unchanged.
void qCKeyframeEditionWnd::Connect(qCTrackEditorWnd* owner, qCTrackEditor* document)
{
    m_pOwner = owner;
    m_pDocument = document;
    if (document)
        m_oView.m_uFramerate = document->GetFramerate();
}

void qCKeyframeEditionWnd::AddMarker(i32 x, i32 y, qCSequencerKeyframe* key)
{
    // The current marker count is the index the new marker will get. If the position is already
    // present, try_emplace inserts nothing and returns the existing entry, so two keys that fall
    // on pixel (120, 40) end up in one marker. Indices are stored rather than pointers because the
    // marker list may reallocate as it grows.
    const auto [it, added] = m_mMarkerIndex.try_emplace(MarkerKey(x, y), u32(m_vMarkers.size()));
    if (added)
    {
        m_vMarkers.emplace_back();
        m_vMarkers.back().m_iX = x;
        m_vMarkers.back().m_iY = y;
    }
    m_vMarkers[it->second].m_vKeys.Append(key);
}

// Runs at the start of each mouse event and each draw, so markers follow scroll, zoom and edits
// without any change tracking. Marker indices and the key pointers inside them should not be kept
// across a rebuild.
void qCKeyframeEditionWnd::RebuildMarkers()
{
    m_vMarkers.clear();
    m_mMarkerIndex.clear();
    // Clearing the list keeps its capacity, so the previous marker count serves as the size
    // estimate and spares the map from rehashing.
    m_mMarkerIndex.reserve(m_vMarkers.capacity());
    if (!m_pOwner || !m_pDocument)
        return;
    m_oView.m_uFramerate = m_pDocument->GetFramerate();
    qCTVector<qSTrackRow> rows;
    m_pOwner->CollectRows(rows);
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        const qCSequencerTrack* track = rows[i].m_pTrack;
        // Row i uses line i + 1, the same expression DrawContent uses for the row lines. That
        // keeps the keys sitting on their lines, and a change here must be made there too.
        const i32 y = qSTrackViewLayout::RowLineY(i + 1, m_pOwner->GetLineHeight());
        // The map walks its keys in frame order: no lookup per key.
        for (const auto& entry : track->m_oKeys)
            AddMarker(m_oView.FrameToPixel(entry.m_Key), y, entry.m_Value);
    }
}

// Returns an index into m_vMarkers, or -1 for a miss. Both edges count: a 16 pixel wide picture on
// a marker at x = 100 takes presses from 92 to 108. Where boxes overlap, the marker added first
// wins.
i32 qCKeyframeEditionWnd::HitMarker(i32 x, i32 y) const
{
    // The key picture is drawn centred on the marker, so the press box is the picture's: a box
    // reaching up from the marker would miss the picture's lower half and hit above it.
    const i32 halfW = m_oPictures.KeyWidth() / 2;
    const i32 halfH = m_oPictures.KeyHeight() / 2;
    for (u32 i = 0; i < u32(m_vMarkers.size()); ++i)
    {
        const qSMarker& m = m_vMarkers[i];
        if (x >= m.m_iX - halfW && x <= m.m_iX + halfW && y >= m.m_iY - halfH && y <= m.m_iY + halfH)
            return i32(i);
    }
    return -1;
}

void qCKeyframeEditionWnd::OnInterpolationChosen(const char* text)
{
    i32 mode = -1;
    // Null text is treated as empty. A text that matches none of the three names leaves mode at -1
    // and the method changes nothing, which relies on the interpolation constants not being
    // negative.
    const std::string_view chosen = text ? text : "";
    if (chosen == "Constant")
        mode = qSSequencerInterpolation::Constant;
    else if (chosen == "Linear")
        mode = qSSequencerInterpolation::Linear;
    else if (chosen == "Manual")
        mode = qSSequencerInterpolation::Manual;
    if (mode < 0 || !m_pOwner)
        return;
    // The selection can hold tracks as well as keys, so the class is checked before the cast.
    for (const qSTrackEditorSelection& entry : m_pOwner->m_vSelection)
        if (entry.m_pClass && entry.m_pClass->IsKindOf(qCSequencerKeyframe::s_pMetaClass))
            static_cast<qCSequencerKeyframe*>(entry.m_pObject)->ApplyInterpolation(mode);
}

// An empty result means no menu: OpenContextMenu returns null when nothing is selected or the
// selection mixes kinds.
void qCKeyframeEditionWnd::GetContextMenuEntries(qCTVector<qCTString<>>& out) const
{
    out.Clear();
    if (!m_pOwner || m_pOwner->m_vSelection.IsEmpty() || !m_pOwner->IsSelectionUniform())
        return;
    out.Append(qCTString<>("Copy"));
    out.Append(qCTString<>("Paste"));
    // The selection has passed the uniformity test above, so the first entry can speak for the
    // rest.
    const qSTrackEditorSelection& first = m_pOwner->m_vSelection[0];
    if (first.m_pClass && first.m_pClass->IsKindOf(qCSequencerKeyframe::s_pMetaClass))
        out.Append(qCTString<>("Interpolation type"));
}

const char* qCKeyframeEditionWnd::GetContextMenuIconPath(std::string_view label)
{
    if (label == "Copy")
        return "Editor\\Icon\\icon-copy.png";
    if (label == "Paste")
        return "Editor\\Icon\\icon-paste.png";
    // The fallback for labels other than Copy and Paste; within this menu that is the
    // interpolation entry.
    return "Editor\\Icon\\icon_geometry.png";
}

qCUIMenu* qCKeyframeEditionWnd::OpenContextMenu()
{
    qCTVector<qCTString<>> entries;
    GetContextMenuEntries(entries);
    if (entries.IsEmpty() || !m_pOwner)
        return nullptr;
    auto* menu = new qCUIMenu();
    for (const qCTString<>& entry : entries)
    {
        qSUIMenuItem* item = menu->AddItem(entry);
        // The view points into the entry's own text without copying it, which works because the
        // entries list outlives the loop.
        const std::string_view label(entry.GetData() ? entry.GetData() : "", entry.GetLength());
        GetTextureLibrary().GetResourceByPath(item->m_oIcon, qCTStringRef<>(GetContextMenuIconPath(label)), nullptr);
        // Copy and Paste are offered but do nothing yet.
        if (label != "Interpolation type")
            continue;
        qCUIMenu* submenu = menu->CreateSubmenu(item);
        for (const char* mode : {"Constant", "Linear", "Manual"})
            submenu->AddItem(qCTString<>(mode))
                ->AddSelectionDelegate(qTUIMenuItemDelegate::FromFunction<&OnInterpolationItem>(this));
    }
    menu->m_vAfterCloseDelegates.Append(qTUIMenuAfterCloseDelegate::FromFunction<&OnMenuClosed>(this));
    // While this pointer is set, OnMouseEvent does not open another menu. OnMenuClosed resets it,
    // and that delegate is attached before the popup opens.
    m_pOwner->m_pContextMenu = menu;
    menu->OpenPopup(GetRoot(), this);
    return menu;
}

void qCKeyframeEditionWnd::OnInterpolationItem(qCKeyframeEditionWnd* self, qSUIMenuEvent& event)
{
    if (event.m_pItem)
    {
        const qCTString<>& label = event.m_pItem->m_sLabel;
        // The temporary string adds the terminating zero that OnInterpolationChosen needs, and it
        // lives until that call returns.
        self->OnInterpolationChosen(std::string(label.GetData() ? label.GetData() : "", label.GetLength()).c_str());
    }
}

void qCKeyframeEditionWnd::OnMenuClosed(qCKeyframeEditionWnd* self)
{
    if (self->m_pOwner)
        self->m_pOwner->m_pContextMenu = nullptr;
}

void qCKeyframeEditionWnd::DeleteSelectedKeys()
{
    if (m_pOwner)
        m_pOwner->DeleteSelectedKeys();
}

// Returns true if the press took hold of the cursor, in which case the caller must not test it
// against keys or rows. The grab area is tested in the view's coordinates, so strip events have to
// be converted first, as ForwardRulerMouse does.
bool PressTrackCursor(qSTrackView& view, qCTrackEditor& document, qCUIWindow& window, i32 x, i32 y, i32 pictureWidth,
                      i32 pictureHeight)
{
    const i32 cursorX = view.CursorX(document.GetTime());
    if (!view.IsCursorGrab(x, y, qSTrackViewLayout::kRulerY, qSTrackViewLayout::kRulerY + qSTrackViewLayout::kRulerHeight,
                           pictureWidth, 5 + pictureHeight, cursorX))
        return false;
    // The time is set at the press already, without waiting for a move, and listeners are called
    // after it so they read the new value. The capture keeps the drag's events coming when the
    // pointer leaves the window.
    document.SetTime(view.StartCursorDrag(x, y));
    document.CallTimeListeners();
    window.SetCapture();
    return true;
}

// Can be called for every mouse event, as it does nothing outside a drag. The move is applied
// before the release is looked at, so the last stretch counts, and listeners are called only if
// DragCursor reports a change.
void DragTrackCursor(qSTrackView& view, qCTrackEditor& document, qCUIWindow& window, i32 x, bool released)
{
    if (!view.m_bDraggingCursor)
        return;
    f32 time = document.GetTime();
    if (view.DragCursor(x, time))
    {
        document.SetTime(time);
        document.CallTimeListeners();
    }
    if (released)
    {
        view.m_bDraggingCursor = false;
        window.ReleaseCapture();
    }
}

// Returns the seconds the view was dragged by, which the caller subtracts from its start time. dy
// may be null; otherwise it is zeroed first, so the early returns leave no stale value in it.
f32 PanTrackView(qSTrackView& view, qCUIWindow& window, const qSUIMouseEvent& event, i32* dy)
{
    const auto& middle = event.m_oState.m_aButtons[qSUIMouseState::Middle];
    if (dy)
        *dy = 0;
    // The press only records the starting point and takes the capture. Movement is measured from
    // the following events on.
    if (middle.m_uPressed)
    {
        view.m_bPanning = true;
        view.m_iPanX = event.m_iX;
        view.m_iPanY = event.m_iY;
        window.SetCapture();
        return 0.0f;
    }
    if (!view.m_bPanning)
        return 0.0f;
    SetPlatformCursorShape(qEPlatformCursorShape::SizeWestEast);
    const f32 seconds = view.PanBy(event.m_iX, event.m_iY, dy);
    // Tested after PanBy, so the movement carried by the release event is still part of the
    // result.
    if (middle.m_uReleased)
    {
        view.m_bPanning = false;
        window.ReleaseCapture();
    }
    return seconds;
}

void qCKeyframeEditionWnd::OnMouseEvent(qSUIMouseEvent& event)
{
    if (!m_pOwner || !m_pDocument)
        return;
    // HitMarker and the key pointers used below need markers that match the current tracks.
    RebuildMarkers();
    const auto& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    const i32 x = event.m_iX;
    const i32 y = event.m_iY;
    m_oView.ZoomAt(event.m_oState.m_iWheel, x);

    if (left.m_uPressed)
    {
        const bool ctrl = m_bCtrlHeld || GetInputKeyState(qSInputKeyCode::Ctrl).IsDown();
        // Clearing before the toggle makes a plain press select just what it hits: with A, B and C
        // selected, pressing A leaves A alone. With Ctrl held the others stay, and pressing a
        // selected key deselects it. A plain press on the cursor or on nothing also empties the
        // selection.
        if (!ctrl)
            m_pOwner->m_vSelection.Clear();
        // The cursor comes first, so it can be grabbed even where it covers a key. The call does
        // all the work, and the empty branch keeps the press from reaching the keys and rows.
        if (PressTrackCursor(m_oView, *m_pDocument, *this, x, y, m_oPictures.CursorWidth(),
                             m_oPictures.CursorHeight()))
        {
        }
        else if (const i32 hit = HitMarker(x, y); hit >= 0)
        {
            m_bDraggingKeys = true;
            m_oView.m_iLastX = x;
            m_oView.m_iLastY = y;
            // Keys sharing a marker cannot be told apart on screen, so one press toggles all of
            // them.
            for (qCSequencerKeyframe* key : m_vMarkers[u32(hit)].m_vKeys)
                m_pOwner->ToggleSelected(key);
            SetCapture();
        }
        else if (m_pOwner->m_pHoveredTrack)
        {
            // The window saw the press first: its hovered row is the one under the pointer.
            m_pOwner->ToggleSelected(m_pOwner->m_pHoveredTrack);
        }
        // Sent for each left press, including those that grab the cursor, so listeners cannot
        // assume that the selection differs.
        m_dSelectionChanged(qSUIChangeEvent{this, false});
    }

    DragTrackCursor(m_oView, *m_pDocument, *this, x, left.m_uReleased);

    if (m_bDraggingKeys)
    {
        // The release event's own move counts, then the drag ends.
        if (const i32 frames = m_oView.KeyDragFrames(x); frames != 0)
        {
            for (const qSTrackEditorSelection& entry : m_pOwner->m_vSelection)
            {
                if (!entry.m_pClass || !entry.m_pClass->IsKindOf(qCSequencerKeyframe::s_pMetaClass))
                    continue;
                auto* key = static_cast<qCSequencerKeyframe*>(entry.m_pObject);
                qCSequencerTrack* track = key->m_pTrack;
                // A key without a track has no time to read; the 0 is only a filler, since the
                // next condition skips such a key.
                const i32 from = track ? track->GetKeyTime(key) : 0;
                if (track && track->MoveKey(from, from + frames))
                {
                    // The reference pixel moves on here only after a key has really moved. If
                    // MoveKey refuses them all, it stays where it was for the next event.
                    m_oView.m_iLastX = x;
                    m_pDocument->AdoptDefaultTrack(track);
                }
            }
            m_pOwner->RefreshValueEdits();
        }
        // Stands outside the test for moved frames, so a click without movement also ends the drag
        // and gives the capture back.
        if (left.m_uReleased)
        {
            m_bDraggingKeys = false;
            ReleaseCapture();
        }
    }

    // Opens on release of the right button, and not while the owner still records an open menu.
    if (event.m_oState.m_aButtons[qSUIMouseState::Right].m_uReleased && !m_pOwner->m_pContextMenu)
        OpenContextMenu();

    // The content follows the pointer.
    m_oView.m_fViewStart -= PanTrackView(m_oView, *this, event);
}

void qCKeyframeEditionWnd::OnKey(qSUIKeyEvent& event)
{
    // Not handled: the window deletes the selected tracks on the same key.
    if (!event.m_bReleased && event.m_uKeyCode == kTrackEditorDeleteKey)
        DeleteSelectedKeys();
}

// Gives the colour of a row's line and, for a selected row, also tints its item in the tree. Hover
// is tested first, so a row that is both hovered and selected gets the white line without the tint
// being set. Needs a non-null owner, which DrawContent has checked.
qCColor qCKeyframeEditionWnd::MarkRow(qCSequencerTrack* track, const qCTVector<qCSequencerTrack*>& selected) const
{
    if (track == m_pOwner->m_pHoveredTrack)
        return qCColor::White;
    if (!selected.Contains(track))
        return qCColor::Black;
    if (auto* item = static_cast<qCUITreeViewItem*>(track->m_pTreeItem))
        item->m_cBackground = qCColor(0.25f, 0.25f, 0.25f, 1.0f);
    return qCColor::White;
}

// Later drawing covers earlier: range lines, row lines, keys, then the cursor on top.
void qCKeyframeEditionWnd::DrawContent(qCUiDrawer& drawer)
{
    qCUIWindow::DrawContent(drawer);
    if (!m_pOwner || !m_pDocument)
        return;
    // Zooming and panning change the view after OnMouseEvent has built its markers, so they are
    // placed anew before drawing.
    RebuildMarkers();
    const qSUIPoint o = {drawer.m_oOrigin.m_iX + m_iMarginLeft, drawer.m_oOrigin.m_iY + m_iMarginTop};
    const i32 width = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 height = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 rangeTop = o.m_iY + qSTrackViewLayout::kRulerY + qSTrackViewLayout::kRulerHeight;
    for (f32 t : {m_pDocument->m_fStartTime, m_pDocument->m_fEndTime})
        VerticalLine(drawer, o.m_iX + m_oView.TimeToPixel(t) + 5, rangeTop, m_pOwner->m_iHeight, kRangeColour);

    qCTVector<qSTrackRow> rows;
    m_pOwner->CollectRows(rows);
    const qCTVector<qCSequencerTrack*> selected = m_pOwner->GetSelectedTracks();
    const i32 lineHeight = m_pOwner->GetLineHeight();
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        qCSequencerTrack* track = rows[i].m_pTrack;
        HorizontalLine(drawer, o.m_iX, o.m_iY + qSTrackViewLayout::RowLineY(i + 1, lineHeight), width,
                       MarkRow(track, selected));
    }
    const i32 w = m_oPictures.KeyWidth();
    const i32 h = m_oPictures.KeyHeight();
    // Both pictures must be drawable, otherwise all markers use coloured boxes. This avoids a mix
    // of pictures and boxes in one view.
    const bool pictures = KeyTextureDrawable(m_oPictures.m_oKey) && KeyTextureDrawable(m_oPictures.m_oSelectedKey);
    for (const qSMarker& marker : m_vMarkers)
    {
        // One selected key is enough to show the whole marker as selected, as the keys in it share
        // a position.
        bool isSelected = false;
        for (const qCSequencerKeyframe* key : marker.m_vKeys)
            isSelected = isSelected || m_pOwner->IsObjectSelected(key);
        // Centres the box on the marker with the same halved sizes as HitMarker, so what is drawn
        // is what can be pressed.
        const qSUIRect box = {o.m_iX + marker.m_iX - w / 2, o.m_iY + marker.m_iY - h / 2, w, h};
        if (pictures)
        {
            drawer.UiDrawPicture(m_oPictures.m_oKey, kWholePicture, box, qCColor::White);
            if (isSelected)
                drawer.UiDrawPicture(m_oPictures.m_oSelectedKey, kWholePicture, box, qCColor::White);
            continue;
        }
        drawer.UiFillRect(box, isSelected ? kSelectedKeyColour : kKeyColour);
        drawer.UiOutlineRect(box, 1.0f, qCColor::Black);
    }
    DrawTrackCursor(drawer, m_oView, o, m_pDocument->GetTime(), height, m_oPictures);
}
