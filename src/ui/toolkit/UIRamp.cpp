/*
 * Holds the editing shared by the ramp editors: mouse and key input change m_oRamp, and the edit
 * is then announced through RaiseChange and followed by UpdateBounds, which the derived editors
 * use to refit their display range. The selection is a key position, not an index, so it has to
 * follow a key that moves. A value editor opened for the selected key writes back through
 * SetSelectedValue, and it must be detached before this control goes. Copy and paste send the
 * whole ramp through a text stream.
 */
#include "ui/toolkit/UIRamp.h"

#include "platform/Clipboard.h"
#include "platform/Display.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "resources/Library.h"

#include <cmath>
#include <string>

namespace
{
constexpr u32 kKeyDelete = 68;
const qCColor kRampBlack(0.0f, 0.0f, 0.0f, 1.0f);
const qCColor kRampWhite(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

template <class TRamp>
qCTUiRamp<TRamp>::qCTUiRamp()
{
    m_oRamp._SelectEvaluator();
    if (m_iContentWidth != 100 || m_iContentHeight != 40)
    {
        SetContentSize(100, 40);
        ApplyContentSize();
    }
}

template <class TRamp>
qCTUiRamp<TRamp>::~qCTUiRamp()
{
    DropValueEditor();
}

template <class TRamp>
void qCTUiRamp<TRamp>::TrackEditor(qCUIWindow* editor)
{
    // The previous editor goes first, with its close delegate cleared, so its late closing cannot
    // null the pointer to the new one.
    DropValueEditor();
    m_pValueEditor = editor;
    editor->m_dClose = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&qCTUiRamp::OnEditorClosed>(this);
}

template <class TRamp>
void qCTUiRamp<TRamp>::OnEditorClosed(qCTUiRamp* self, qSUIMouseEvent&)
{
    self->m_pValueEditor = nullptr;
}

template <class TRamp>
void qCTUiRamp<TRamp>::DropValueEditor()
{
    qCUIWindow* editor = m_pValueEditor;
    if (!editor)
        return;
    m_pValueEditor = nullptr;
    // Its delegates point at this control: none may run once it is gone.
    editor->m_dClose.Clear();
    editor->m_dChange.Clear();
    editor->m_dKeyFirst.Clear();
    // An editor may be a plain container whose fields carry the delegates, so the direct children
    // are cleared too. The focus delegate can stay: it is bound to the editor itself, not to this
    // control.
    for (qCUIWindow* child = editor->GetFirstChild(); child; child = child->GetNext())
    {
        child->m_dChange.Clear();
        child->m_dKeyFirst.Clear();
    }
    if (qCUIManager* manager = GetUIManager())
        manager->QueueForDeletion(editor);
}

template <class TRamp>
void qCTUiRamp<TRamp>::SetRamp(const TRamp& ramp)
{
    // Replacing the ramp from code raises no change event, and the selected position is kept.
    m_oRamp = ramp;
    UpdateBounds();
}

template <class TRamp>
void qCTUiRamp<TRamp>::RaiseChange(bool final)
{
    qSUIChangeEvent event;
    event.m_pSender = this;
    event.m_bFinal = final;
    OnChange(event);
}

template <class TRamp>
void qCTUiRamp<TRamp>::Commit(f32 position)
{
    // The selection moves before the event, so a listener that asks for the selected key already
    // gets the new position.
    m_fSelectedKey = position;
    RaiseChange(true);
    UpdateBounds();
}

template <class TRamp>
void qCTUiRamp<TRamp>::SetSelectedValue(const Value& value, bool final)
{
    if (!HasSelectedKey())
        return;
    m_oRamp.SetKey(m_fSelectedKey, value);
    m_oRamp._SelectEvaluator();
    RaiseChange(final);
    UpdateBounds();
}

template <class TRamp>
void qCTUiRamp<TRamp>::OnKey(qSUIKeyEvent& event)
{
    qCUIWindow::OnKey(event);
    if (event.m_bReleased || event.m_uCharacter != 0 || event.m_uKeyCode != kKeyDelete)
        return;
    const f32 s = m_fSelectedKey;
    // Rejects kNoKey as well, since FLT_MAX lies outside 0 to 1.
    if (!(s >= 0.0f && s <= 1.0f))
        return;
    // The event is consumed for the keys at 0 and 1 too, although those two are not removed.
    event.m_bStop = true;
    if (s > 0.0f && s < 1.0f)
    {
        m_oRamp.RemoveKey(s);
        RaiseChange(true);
        UpdateBounds();
        m_fSelectedKey = kNoKey;
    }
}

template <class TRamp>
void qCTUiRamp<TRamp>::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    const i32 w = ClientWidth();
    const i32 h = ClientHeight();
    const auto& left = state.m_aButtons[qSUIMouseState::Left];
    const auto& right = state.m_aButtons[qSUIMouseState::Right];
    const auto& middle = state.m_aButtons[qSUIMouseState::Middle];
    if (w <= 0)
        return;
    // In a client area 40 high the band starts at y = 30. Above it only the right button does
    // anything, so a drag that strays up there pauses until the pointer is back in the band.
    if (point.m_iY < h - kBand)
    {
        if (right.m_uPressed)
            OpenClipboardMenu(point);
        return;
    }
    // Two pixels expressed as a ramp position: 0.02 for a client width of 100. The pointer's x
    // counts from 1 here, so x = 49 gives t = 0.5 and x = 99 reaches 1.
    const f32 tolerance = 2.0f / f32(w);
    f32 t = f32(point.m_iX + 1) / f32(w);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const typename TRamp::Key* atT = m_oRamp.FindNearestKey(t, tolerance);
    SetPlatformCursorShape(atT ? qEPlatformCursorShape::Hand : qEPlatformCursorShape::Arrow);
    bool edit = false;
    // Tested before the press branch, because that one returns without opening an editor.
    if (left.m_uDoubleClicked)
        edit = true;
    else if (left.m_uPressed)
    {
        // Takes the key's own position rather than t, because FindKey, RemoveKey and the marker
        // highlight look the key up by this value.
        m_fSelectedKey = atT ? atT->m_fPosition : kNoKey;
        m_oLastMouse = point;
        SetFocus();
        return;
    }
    else if (left.m_uHeld)
    {
        if (point.m_iX == m_oLastMouse.m_iX)
            return;
        const f32 s = m_fSelectedKey;
        // The keys at the two ends cannot be dragged.
        if (s == kNoKey || s == 0.0f || s == 1.0f)
            return;
        // With a width of 100, a drag from x = 30 to x = 35 takes a key from 0.3 to 0.35. The
        // search below still sees the moving key at s, so a step within the tolerance of its old
        // place is refused. As m_oLastMouse then stays unchanged, small steps add up until they
        // are large enough.
        const f32 c = f32(point.m_iX - m_oLastMouse.m_iX) / f32(w) + s;
        if (!(c > 0.0f && c < 1.0f) || m_oRamp.FindNearestKey(c, tolerance))
            return;
        const typename TRamp::Key* moving = m_oRamp.FindKey(s);
        if (!moving)
            return;
        m_bMoved = true;
        // Copied before RemoveKey, since moving points into the ramp's own keys.
        const Value value = moving->m_Value;
        m_oRamp.RemoveKey(s);
        m_oRamp.SetKey(c, value);
        m_oRamp._SelectEvaluator();
        m_oLastMouse = point;
        Commit(c);
        return;
    }
    else if (left.m_uReleased)
    {
        m_bMoved = false;
        return;
    }
    else if (right.m_uPressed)
    {
        if (atT)
            return;
        // The new key takes the ramp's current value at t, so it starts on the existing curve. A
        // press near an existing key inserts nothing.
        const Value value = m_oRamp.Evaluate(t);
        m_oRamp.SetKey(t, value);
        m_oRamp._SelectEvaluator();
        Commit(t);
        return;
    }
    else if (middle.m_uPressed)
        edit = true;
    // The editor opens for the selected key, which for a middle press need not be the one under
    // the pointer.
    if (edit && HasSelectedKey())
        OpenValueEditor();
}

template <class TRamp>
bool qCTUiRamp<TRamp>::WriteRampText(TRamp& ramp, qCTString<>& out)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream) || !ramp.Serialize(saver))
        return false;
    // Reached only after a complete write, so out keeps its old content on failure.
    out = stream.m_sText;
    return true;
}

template <class TRamp>
bool qCTUiRamp<TRamp>::_CopyValues()
{
    qCTString<> text;
    return WriteRampText(m_oRamp, text) && SetPlatformClipboardText(text.CStr());
}

template <class TRamp>
bool qCTUiRamp<TRamp>::PasteText(const char* text)
{
    qCMemoryTextStream stream;
    stream.m_sText = qCTString<>(text ? text : "");
    stream.m_iReadPos = 0;
    qCTextLoader loader;
    // Read into a copy: a text that breaks off half way must leave the keys as they were.
    TRamp pasted = m_oRamp;
    if (!loader.Open(stream) || !pasted.Serialize(loader))
        return false;
    pasted._SelectEvaluator();
    m_oRamp = pasted;
    RaiseChange(true);
    UpdateBounds();
    return true;
}

template <class TRamp>
bool qCTUiRamp<TRamp>::_PasteValues()
{
    std::string text;
    if (!HasPlatformClipboardText() || !GetPlatformClipboardText(text))
        return false;
    return PasteText(text.c_str());
}

template <class TRamp>
void qCTUiRamp<TRamp>::DrawBackground(qCUiDrawer& drawer, bool bands) const
{
    const i32 x = drawer.m_oContentOrigin.m_iX;
    const i32 y = drawer.m_oContentOrigin.m_iY;
    const i32 w = ClientWidth();
    const i32 h = ClientHeight();
    if (bands)
    {
        // For h = 50 the strips are 10 high and start at 10, 20 and 30 below y. The last offset
        // multiplies before it divides, so it loses less to rounding than two separate strips
        // would.
        const i32 strip = (h - 20) / 3;
        drawer.UiFillRect({x, y + 10, w, strip}, kRampWhite);
        drawer.UiFillRect({x, y + 10 + strip, w, strip}, kRampBlack);
        drawer.UiFillRect({x, y + 10 + (2 * h - 40) / 3, w, strip}, kRampWhite);
    }
    else
        drawer.UiFillRect({x, y + 10, w, h - 20}, kRampWhite);
    drawer.UiOutlineRect({x, y + 9, w + 1, h - 19}, 1.0f, kRampBlack);
}

template <class TRamp>
void qCTUiRamp<TRamp>::DrawKeyMarkers(qCUiDrawer& drawer, i32 graphBottom, bool keyColours) const
{
    const i32 x = drawer.m_oContentOrigin.m_iX;
    const i32 w = ClientWidth();
    for (const auto& key : m_oRamp.GetKeys())
    {
        const i32 kx = x + i32(std::floor(key.m_fPosition * f32(w)));
        // An exact comparison is enough, because the selection is a copy of the key's position.
        const bool selected = key.m_fPosition == m_fSelectedKey;
        drawer.UiFillRect({kx - 2, graphBottom + 2, 4, 6}, selected ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : kRampBlack);
        qCColor inner = kRampWhite;
        // Must be resolved at compile time: the float and vector values have no colour channels to
        // read.
        if constexpr (std::is_same_v<Value, qCColor>)
            if (keyColours)
                inner = qCColor(key.m_Value.m_fR, key.m_Value.m_fG, key.m_Value.m_fB, 1.0f);
        drawer.UiFillRect({kx - 1, graphBottom + 3, 2, 4}, inner);
    }
}

template <class TRamp>
bool qCTUiRamp<TRamp>::ShowEditor(qCUIWindow* editor)
{
    qCUIManager* manager = GetUIManager();
    if (!manager || !GetRoot())
    {
        // Ownership passes in with the call, so after a false result the caller must not touch the
        // editor again.
        delete editor;
        return false;
    }
    manager->ShowModal(editor, false, true, GetRoot());
    return true;
}

template <class TRamp>
void qCTUiRamp<TRamp>::GraphBox(const qCUiDrawer& drawer, i32 topInset, i32 heightInset, i32& x, i32& w, i32& top,
                                i32& bottom) const
{
    x = drawer.m_oContentOrigin.m_iX;
    w = ClientWidth();
    top = drawer.m_oContentOrigin.m_iY + topInset;
    bottom = top + ClientHeight() - heightInset;
}

template <class TRamp>
void qCTUiRamp<TRamp>::OpenClipboardMenu(qSUIPoint)
{
    if (!GetRoot())
        return;
    auto* menu = new qCUIMenu();
    qSUIMenuItem* copy = menu->AddItem("Copy values");
    GetTextureLibrary().GetResourceByPath(copy->m_oIcon, "Editor\\Icon\\icon-copy.png", nullptr);
    copy->AddSelectionDelegate(qTUIMenuItemDelegate::FromMember<&qCTUiRamp::OnMenuCopy>(this));
    qSUIMenuItem* paste = menu->AddItem("Paste values");
    GetTextureLibrary().GetResourceByPath(paste->m_oIcon, "Editor\\Icon\\icon-paste.png", nullptr);
    paste->AddSelectionDelegate(qTUIMenuItemDelegate::FromMember<&qCTUiRamp::OnMenuPaste>(this));
    menu->OpenPopup(GetRoot(), this);
}

// The member definitions live in this source file, so a further ramp type needs its own
// instantiation here to link.
template class qCTUiRamp<qCFloatRamp>;
template class qCTUiRamp<qCVec2Ramp>;
template class qCTUiRamp<qCColorRamp>;
