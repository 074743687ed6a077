// The text edit popup: a modal window that edits another window's text in a large multi-line edit
// with an "Ok" button, which writes the text back and raises the window's change event.
// Ended any other way it deletes itself.
#pragma once

#include "ui/toolkit/UIWindow.h"

class qCUIEdit;

class qCUIEditWnd : public qCUIWindow
{
public:
    // Shows this window modally over the target's root, centred, holding the target's text.
    void Open(qCUIWindow* target);
    void OnOk(qSUIMouseEvent& event);
    // Taken off its desktop (its modal state ended) without Ok: it goes.
    void OnParentChanged() override;
    qCUIEdit* GetEdit() const { return m_pEdit; }

    qCUIEdit* m_pEdit = nullptr;
    qCUIWindow* m_pTarget = nullptr;
};
