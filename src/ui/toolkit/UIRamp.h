// Ramp editors: a window showing one ramp over positions 0 to 1, with a key band along the bottom
// of its client area where keys are selected, dragged, inserted, deleted and opened for editing.
// The template holds the editing; the three editors draw their ramp type and edit one key value.
// Right click above the band copies or pastes the whole ramp through the clipboard as object
// text.
#pragma once

#include "kernel/text/String.h"
#include "maths/Ramp.h"
#include "ui/toolkit/UIWindow.h"

#include <cfloat>

class qCColorPickWindow;
class qCUISpinner;
struct qSUIMenuEvent;

template <class TRamp>
class qCTUiRamp : public qCUIWindow
{
public:
    static constexpr f32 kNoKey = FLT_MAX;
    static constexpr i32 kBand = 10;

    qCTUiRamp();
    ~qCTUiRamp() override;

    void OnKey(qSUIKeyEvent& event) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;

    // Opens the value editor of the selected key.
    virtual void OpenValueEditor() {}
    // Recomputes the display range from the keys after every change.
    virtual void UpdateBounds() {}

    // Copies the keys, range and evaluator in, then updates the range.
    void SetRamp(const TRamp& ramp);
    const TRamp& GetRamp() const { return m_oRamp; }
    // kNoKey clears the selection.
    void SetSelectedKey(f32 position) { m_fSelectedKey = position; }
    f32 GetSelectedKey() const { return m_fSelectedKey; }
    bool HasSelectedKey() const { return m_fSelectedKey != kNoKey; }

    // The ramp as object text on the clipboard; false (clipboard unchanged) when it cannot be
    // written.
    bool _CopyValues();
    // The clipboard's object text read into the ramp; a text that does not read whole changes
    // nothing and raises no event.
    bool _PasteValues();
    // The same on a given text (what the clipboard paste runs on).
    bool PasteText(const char* text);
    static bool WriteRampText(TRamp& ramp, qCTString<>& out);

    // Sets (or inserts) the key at the selected position and reports the change; nothing without
    // a selected key.
    using Value = decltype(TRamp::Key::m_Value);
    void SetSelectedValue(const Value& value, bool final);

    TRamp m_oRamp;
    // The open spinner editor (not owned: it goes with the focus); dropped with the control.
    qCUIWindow* m_pValueEditor = nullptr;
    qSUIPoint m_oLastMouse;
    bool m_bMoved = false;
    f32 m_fSelectedKey = kNoKey;

protected:
    i32 ClientWidth() const { return m_iWidth - m_iMarginLeft - m_iMarginRight; }
    i32 ClientHeight() const { return m_iHeight - m_iMarginTop - m_iMarginBottom; }
    // The selection moves to position (kNoKey: cleared), then the event and the range update.
    void Commit(f32 position);
    void RaiseChange(bool final);
    // White value area (or white, black, white bands for colours) in a black frame.
    void DrawBackground(qCUiDrawer& drawer, bool bands) const;
    // One marker per key under the graph; inner colours from the key (colour ramps) or white.
    void DrawKeyMarkers(qCUiDrawer& drawer, i32 graphBottom, bool keyColours) const;
    // Pushes a value editor as a modal window at the pointer; without a root it is deleted and
    // the result is false.
    bool ShowEditor(qCUIWindow* editor);
    // Remembers an open editor until it closes; the control's end detaches and closes it.
    void TrackEditor(qCUIWindow* editor);
    void DropValueEditor();
    static void OnEditorClosed(qCTUiRamp* self, qSUIMouseEvent& event);
    // The "Copy values" / "Paste values" popup at the pointer.
    void OpenClipboardMenu(qSUIPoint point);
    void OnMenuCopy(qSUIMenuEvent&) { _CopyValues(); }
    void OnMenuPaste(qSUIMenuEvent&) { _PasteValues(); }
    // The graph's box: client x and width, top and bottom.
    void GraphBox(const qCUiDrawer& drawer, i32 topInset, i32 heightInset, i32& x, i32& w, i32& top, i32& bottom) const;
};

class qCUIFloatRamp : public qCTUiRamp<qCFloatRamp>
{
    Q_META_CLASS(qCUIFloatRamp, 0x022BC4D5u)

public:
    qCUIFloatRamp();
    void DrawContent(qCUiDrawer& drawer) override;
    void OpenValueEditor() override;
    void UpdateBounds() override;

    f32 m_fMax = 1.0f;
    f32 m_fMin = 0.0f;
};

class qCUIVec2Ramp : public qCTUiRamp<qCVec2Ramp>
{
    Q_META_CLASS(qCUIVec2Ramp, 0x0FBAEE12u)

public:
    qCUIVec2Ramp();
    void DrawContent(qCUiDrawer& drawer) override;
    void OpenValueEditor() override;
    void UpdateBounds() override;

    qCVec2 m_v2Max = {1.0f, 1.0f};
    qCVec2 m_v2Min = {0.0f, 0.0f};
    qCTString<> m_sLabelX = "x=";
    qCTString<> m_sLabelY = "y=";
};

class qCUIColorRamp : public qCTUiRamp<qCColorRamp>
{
    Q_META_CLASS(qCUIColorRamp, 0x020D7932u)

public:
    qCUIColorRamp();
    ~qCUIColorRamp() override;
    void DrawContent(qCUiDrawer& drawer) override;
    void OpenValueEditor() override;
    // Closes the open picker without a notification.
    void OnClose() override;

    // Open for the selected key; not owned (the picker closes itself).
    qCColorPickWindow* m_pPicker = nullptr;

private:
    void DetachPicker();
};
