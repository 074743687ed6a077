// Turns raw button states into clicks: a press of a counted button over the control, then its
// release over it. Leaving the control (Reset) drops the pending click; coming back while the
// button is still held makes the release count again.
#pragma once

#include "ui/toolkit/UIWindow.h"

#include <climits>

class qCUIPressableHelper
{
public:
    virtual ~qCUIPressableHelper() = default;
    // True when this event completes a click.
    virtual bool Update(qSUIPoint position, const qSUIMouseState& state);
    virtual void Reset()
    {
        m_bClickPending = false;
        m_bChanged = false;
    }

    bool m_bLeft = true;
    bool m_bRight = false;
    bool m_bArmed = false;
    bool m_bClickPending = false;
    bool m_bChanged = false;
    qSUIPoint m_oLast = {INT_MAX, INT_MAX};
};

// A control's click: the click delegate with {control, point, state, first}, then its OnChange.
void ReportClick(qCUIWindow& control, const qCTDelegate<void(qSUIMouseEvent&)>& click, qSUIPoint point,
                 const qSUIMouseState& state);
