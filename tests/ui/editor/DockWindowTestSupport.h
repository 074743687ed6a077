// A window manager for dock tests: its windows have no platform window and record where they are
// put, their title and how often they are raised. Destroying a window tells its before-destroy
// listeners first, as a platform window would. Made, it is the window manager; monitors listed
// through SetMonitors are the connected ones while it lives.
#pragma once

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "maths/Rect.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

class CDockTestWindow : public qCNullRenderWindow
{
public:
    using qCNullRenderWindow::qCNullRenderWindow;

    void SetPosition(const qCInt2& position) override { m_i2Position = position; }
    qCInt2 GetPosition() const override { return m_i2Position; }
    void SetClientSize(u32 width, u32 height) override
    {
        m_uClientWidth = width;
        m_uClientHeight = height;
    }
    void Raise() override { ++m_uRaised; }
    // What the platform does with a close button: the listeners, then the window goes.
    bool AskToClose();

    qCInt2 m_i2Position = qCInt2(0, 0);
    u32 m_uRaised = 0;
    class CDockTestWindowMgr* m_pMgr = nullptr;
};

class CDockTestWindowMgr : public qIRenderWindowMgr
{
public:
    CDockTestWindowMgr() : m_pOldMonitors(SetMonitorSource(&ListMonitors)) { s_pMonitors = &m_vMonitors; }
    ~CDockTestWindowMgr() override
    {
        DestroyAll();
        SetMonitorSource(m_pOldMonitors);
        s_pMonitors = nullptr;
    }
    void DestroyAll()
    {
        while (!m_vWindows.empty())
            DestroyWindow(m_vWindows.back());
    }

    qIRenderWindow* CreateWindow(qCUIDesktop* desktop, u32 width, u32 height, bool, const qCTStringRef<>&, bool,
                                 u32) override
    {
        auto* window = new CDockTestWindow(nullptr, desktop);
        window->m_uClientWidth = width;
        window->m_uClientHeight = height;
        window->SetName("untitled");
        window->m_pMgr = this;
        m_vWindows.push_back(window);
        return window;
    }
    void DestroyWindow(qIRenderWindow* window) override
    {
        const auto found = std::find(m_vWindows.begin(), m_vWindows.end(), window);
        if (found == m_vWindows.end())
            return;
        m_vWindows.erase(found);
        window->m_BeforeDestroyListeners.Invoke(window);
        delete window;
    }
    void QueueWindowRemoval(qIRenderWindow* window) override { DestroyWindow(window); }
    u32 GetWindowCount() const override { return u32(m_vWindows.size()); }
    qIRenderWindow* GetMainWindow() const override { return nullptr; }
    qIRenderWindow* FindWindow(const void*) const override { return nullptr; }

    // Monitors by desktop rectangle.
    void SetMonitors(std::initializer_list<qCIntRect> rects)
    {
        m_vMonitors.Clear();
        for (const qCIntRect& r : rects)
        {
            qSMonitorInfo* info = m_vMonitors.AppendDefault();
            info->m_iDesktopX = r.m_i2TopLeft.m_iX;
            info->m_iDesktopY = r.m_i2TopLeft.m_iY;
            info->m_uWidth = u32(r.m_i2Size.m_iX);
            info->m_uHeight = u32(r.m_i2Size.m_iY);
        }
    }

    std::vector<CDockTestWindow*> m_vWindows;

private:
    static void ListMonitors(qCTVector<qSMonitorInfo>& out)
    {
        if (s_pMonitors)
            for (const qSMonitorInfo& info : *s_pMonitors)
                out.Append(info);
    }
    static inline const qCTVector<qSMonitorInfo>* s_pMonitors = nullptr;
    qCTVector<qSMonitorInfo> m_vMonitors;
    qFnEnumerateMonitors m_pOldMonitors = nullptr;
};

inline bool CDockTestWindow::AskToClose()
{
    bool refuse = false;
    m_CloseListeners.Invoke(this, refuse);
    if (!refuse)
        m_pMgr->DestroyWindow(this);
    return !refuse;
}
