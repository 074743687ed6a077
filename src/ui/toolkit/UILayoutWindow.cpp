/*
 * Lets clicks through container windows except on their children, and draws bound windows away
 * from their own place in the tree. A deferred window enters a shared live list when built and
 * leaves it when destroyed, so code holding its pointer can ask IsAlive first. List and Unlist
 * keep its draw list, and DrawContent renders each entry with the drawer moved to that window's
 * root position.
 */
#include "ui/toolkit/UILayoutWindow.h"

#include "ui/toolkit/UIDrawer.h"

#include <algorithm>
#include <vector>

Q_META_CLASS_REGISTER(qCUILayoutWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIDeferredRenderWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
// Built on first use, so the list exists even for a window created during static initialisation.
std::vector<const qCUIDeferredRenderWindow*>& LiveDeferredWindows()
{
    static std::vector<const qCUIDeferredRenderWindow*> s_Live;
    return s_Live;
}

bool HitsVisibleChild(const qCUIWindow& window, qSUIPoint point)
{
    // The point is made relative to the child: for a child at (10, 20), (15, 25) is tested as (5,
    // 5).
    for (const qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
        if (child->IsVisible() && child->HitTest({point.m_iX - child->m_iX, point.m_iY - child->m_iY}))
            return true;
    return false;
}
} // namespace

qCUILayoutWindow::qCUILayoutWindow()
{
    SetMargins(0, 0, 0, 0);
}

bool qCUILayoutWindow::HitTest(qSUIPoint point) const
{
    if (!qCUIWindow::HitTest(point))
        return false;
    return IsMouseTarget() || HitsVisibleChild(*this, point);
}

qCUIDeferredRenderWindow::qCUIDeferredRenderWindow()
{
    SetMargins(0, 0, 0, 0);
    LiveDeferredWindows().push_back(this);
}

qCUIDeferredRenderWindow::~qCUIDeferredRenderWindow()
{
    std::vector<const qCUIDeferredRenderWindow*>& live = LiveDeferredWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The listed windows live on, so their pointer back is cleared before it dangles.
    for (qCUIWindow* window : m_vDeferredWindows)
        window->m_pRenderTarget = nullptr;
}

// Compares addresses without reading through the pointer, so a dangling one may be passed; null
// gives false.
bool qCUIDeferredRenderWindow::IsAlive(const qCUIDeferredRenderWindow* window)
{
    const std::vector<const qCUIDeferredRenderWindow*>& live = LiveDeferredWindows();
    return window && std::find(live.begin(), live.end(), window) != live.end();
}

void qCUIDeferredRenderWindow::List(qCUIWindow* window)
{
    // Refusing duplicates keeps a window from being drawn twice and lets Unlist stop at the first
    // match.
    if (window && !m_vDeferredWindows.Contains(window))
        m_vDeferredWindows.Append(window);
}

void qCUIDeferredRenderWindow::Unlist(qCUIWindow* window)
{
    for (u32 i = 0; i < m_vDeferredWindows.GetCount(); ++i)
        if (m_vDeferredWindows[i] == window)
        {
            m_vDeferredWindows.RemoveAt(i);
            return;
        }
}

void qCUIDeferredRenderWindow::DrawContent(qCUiDrawer& drawer)
{
    for (u32 i = 0; i < m_vDeferredWindows.GetCount(); ++i)
    {
        qCUIWindow* window = m_vDeferredWindows[i];
        if (window->GetAlpha() <= 0.0f || !window->IsVisibleInTree())
            continue;
        // The drawer is shared, so its origins and owner are saved here and put back after Render;
        // otherwise whatever draws next would be displaced.
        const qSUIPoint origin = drawer.m_oOrigin;
        const qSUIPoint contentOrigin = drawer.m_oContentOrigin;
        const void* owner = drawer.m_pRenderOwner;
        const qSUIPoint at = window->GetPositionInRoot();
        drawer.m_oOrigin = at;
        drawer.m_oContentOrigin = {at.m_iX + window->m_iMarginLeft, at.m_iY + window->m_iMarginTop};
        drawer.m_pRenderOwner = this;
        window->Render(drawer);
        drawer.m_pRenderOwner = owner;
        drawer.m_oOrigin = origin;
        drawer.m_oContentOrigin = contentOrigin;
    }
}

bool qCUIDeferredRenderWindow::HitTest(qSUIPoint point) const
{
    return qCUIWindow::HitTest(point) && HitsVisibleChild(*this, point);
}
