// Turns raw button states into clicks: a press of a counted button over the control, then its
// release over it. Leaving the control (Reset) disarms it and drops the pending click, so a press
// that left the control never clicks, even when the pointer comes back before the release.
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
        m_bArmed = false;
        m_bClickPending = false;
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
