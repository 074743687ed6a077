// The text-entry controls: the edit field (single or multi-line, selection, clipboard, undo,
// commits on Return and focus loss) and the spinner, a numeric edit field whose value follows
// sideways mouse drags at a rate chosen by the modifier keys.
#pragma once

#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/toolkit/UITextCursor.h"
#include "ui/toolkit/UIWindow.h"

// Where the edit field's clipboard lives; the desktop's clipboard unless replaced (tests, tools).
struct qSUIClipboardCalls
{
    bool (*m_pSet)(const qCTString<>& text) = nullptr;
    // False when the clipboard holds no text or cannot be opened.
    bool (*m_pGet)(qCTString<>& out) = nullptr;
};
// Installs the calls (null: the desktop's clipboard again) and returns the previous ones.
qSUIClipboardCalls SetUIClipboardCalls(const qSUIClipboardCalls* calls);

class qCUIEdit : public qCUIWindow
{
    Q_META_CLASS(qCUIEdit, 0x1689u)

public:
    static constexpr u32 kMaxUndo = 20;

    qCUIEdit();
    ~qCUIEdit() override;

    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnKey(qSUIKeyEvent& event) override;
    void UpdateContent() override;
    void SetText(const qCTString<>& text) override;
    void OnFocusGained() override;
    void OnFocusLost(qCUIWindow* newFocus) override;
    void DrawContent(qCUiDrawer& drawer) override;

    void HandleKey(qSUIKeyEvent& event);
    void HandleMouse(qSUIMouseEvent& event);
    void DrawEdit(qCUiDrawer& drawer, bool withFrame);
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    void RecordUndo();
    void ClearUndo() { m_vUndo.Clear(); }
    void Commit();
    void NotifyEdited(bool skipRecord);
    void SelectAll() { m_oCursor.SelectAll(); }
    bool CanEdit() const;
    void SetMultiLine(bool multiLine) { m_bMultiLine = multiLine; }
    bool IsEditable() const { return m_bEditable; }
    const qCTVector<qCTString<>>& GetUndo() const { return m_vUndo; }

    // The byte index under a client point: the single-line form reads x only; beyond the text (or
    // without a font) the text's length.
    i32 GetCharIndexAt(qSUIPoint point) const;

    qCColor m_cDisplayTextColor;
    qSUITextCursor m_oCursor;
    bool m_bMultiLine = false;
    bool m_bModified = false;
    bool m_bSelectAllOnFocus = true;
    bool m_bWordSelection = true;
    bool m_bClearButton = false;
    bool m_bLongTextWindow = true;
    bool m_bEditable = true;
    qCTexturePtr m_pClearIcon;
    qCTString<> m_sDisplayText;
    qCTVector<qCTString<>> m_vUndo;
    // The manager's clock at the last double click (a third click soon after selects all).
    f64 m_fDoubleClickTime = -1.0e9;

protected:
    const qCFont* GetEditFont() const;
};

// The long-text window: a modal window over an edit's desktop with a large multi-line edit of the
// edit's text and an "Ok" button that writes it back. Ended any other way it deletes itself.
class qCUIEditWnd : public qCUIWindow
{
public:
    void Open(qCUIWindow* target);
    void OnOk(qSUIMouseEvent& event);
    // Taken off its desktop (its modal state ended) without Ok: it goes.
    void OnParentChanged() override;

    qCUIEdit* m_pEdit = nullptr;
    qCUIWindow* m_pTarget = nullptr;
};

// Cursor calls for the spinner's drag: where the cursor is and putting it back there, both in the
// coordinates of the window under it; the platform's unless replaced (tests, fuzzing).
struct qSUICursorCalls
{
    void (*m_pGet)(i32& outX, i32& outY) = nullptr;
    void (*m_pSet)(i32 x, i32 y) = nullptr;
};
qSUICursorCalls SetUICursorCalls(const qSUICursorCalls* calls);

class qCUISpinner : public qCUIEdit
{
    Q_META_CLASS(qCUISpinner, 0x168Au)

public:
    qCUISpinner() = default;

    void OnMouseEvent(qSUIMouseEvent& event) override;
    // The text of the value: "%0.2f", or in byte mode the integer part of x times 255.
    void SetValue(f32 x);
    void SetByteMode() { m_bByteMode = true; }
    bool IsByteMode() const { return m_bByteMode; }

    qSUIPoint m_oLastPoint;
    qSUIPoint m_oCursorAnchor;
    bool m_bDragging = false;
    bool m_bDragged = false;
    bool m_bByteMode = false;
};
