// Random window trees and event streams through the tool UI manager: after every step each live
// window hangs once in its parent's list under the right root, and focus, capture, hover, the
// tooltip owner and the modal stack name live windows only.
#include "FuzzSupport.h"

#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <vector>

namespace
{
// Points at the list owned by the fuzz entry, because windows are also destroyed from inside the
// manager, where no list could be passed along. It must be set before the first FuzzWindow is made
// and stay set until the last one is gone.
std::vector<qCUIWindow*>* g_pLive = nullptr;

// Enters itself in the live list when built and leaves it when destroyed, so the list is right
// whoever deletes the window and whenever.
struct FuzzWindow : qCUIWindow
{
    FuzzWindow() { g_pLive->push_back(this); }
    ~FuzzWindow() override { g_pLive->erase(std::find(g_pLive->begin(), g_pLive->end(), this)); }
};

// Reads past the end give 0, so a step whose bytes run out still completes with zeros, and More
// ends the loop afterwards.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    u8 Byte() { return at < size ? data[at++] : 0; }
    // Covers -100 to 920 in steps of 4, which gives negative sizes as well as places outside the
    // 640 by 480 desktop.
    i32 Coord() { return i32(Byte()) * 4 - 100; }
};

// The desktop and the tooltip window are not FuzzWindows and so are missing from the list; they
// are accepted by address. The pointer is compared, not followed, so a dangling one can be tested.
bool IsLive(const std::vector<qCUIWindow*>& live, const qCUIWindow* window, const qCUIDesktop* desktop)
{
    return window == desktop || window == GetUIManager()->GetTooltipWindow() ||
           std::find(live.begin(), live.end(), window) != live.end();
}

void Check(const std::vector<qCUIWindow*>& live, qCUIManager& manager, qCUIDesktop* desktop)
{
    for (qCUIWindow* window : live)
    {
        // A window's root is the desktop only if its parent chain ends there; any window in a
        // detached tree must report null.
        qCUIWindow* top = window;
        while (top->GetParent())
            top = top->GetParent();
        Q_FUZZ_CHECK(window->GetRoot() == (top == desktop ? desktop : nullptr));
        if (qCUIWindow* parent = window->GetParent())
        {
            // One match shows the window is neither missing from its parent's list nor linked
            // twice, and the full count keeps the stored child count in step with the list.
            u32 seen = 0, count = 0;
            for (qCUIWindow* c = parent->GetFirstChild(); c; c = c->GetNext(), ++count)
                seen += c == window;
            Q_FUZZ_CHECK(seen == 1 && count == parent->GetChildCount());
        }
    }
    for (const qCUIWindow* w : {manager.GetFocus(), manager.GetCapture(), manager.GetHover(), manager.GetTooltipOwner()})
        Q_FUZZ_CHECK(!w || IsLive(live, w, desktop));
    for (qCUIWindow* w : manager.GetModalStack())
        Q_FUZZ_CHECK(IsLive(live, w, desktop) && w->HasState(qCUIWindow::State_Modal));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    // Declared outside the manager's block so that it outlives the manager: windows destroyed
    // while the manager goes down still erase themselves from it.
    std::vector<qCUIWindow*> live;
    g_pLive = &live;
    {
        qCUIManager manager;
        qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Fuzz");
        desktop->SetSize(640, 480);
        manager.Init();
        Reader in{data, size};
        auto pick = [&](u8 b) -> qCUIWindow* { return live.empty() ? nullptr : live[b % live.size()]; };
        // The step limit bounds the run for long inputs, as Check visits every live window after
        // each step.
        for (u32 steps = 0; in.More() && steps < 2000; ++steps)
        {
            // The operation and the window are read for each step, even where the operation
            // ignores the window. Values 0 to 15 have their own case and 16 falls to the default,
            // which moves a window to another parent.
            const u8 op = in.Byte() % 17;
            qCUIWindow* w = pick(in.Byte());
            switch (op)
            {
            case 0:
            {
                // Limits the cost of Check, which walks a parent's whole child list for each of
                // its children.
                if (live.size() >= 64)
                    break;
                qCUIWindow* parent = (w && (in.Byte() & 1)) ? w : desktop;
                auto* child = new FuzzWindow();
                parent->AddChild(child);
                break;
            }
            case 1:
                if (w)
                {
                    w->SetPosition(in.Coord(), in.Coord());
                    w->SetSize(in.Coord(), in.Coord());
                }
                break;
            case 2:
            {
                const i32 x = in.Coord(), y = in.Coord();
                manager.SendCursor(desktop, x, y, in.Byte() & 7, in.Byte() & 3, 0);
                break;
            }
            case 3:
                manager.DispatchKey(in.Byte(), in.Byte() & 1);
                break;
            case 4:
                if (w)
                    w->Show(in.Byte() & 1, in.Byte() & 1);
                break;
            case 5:
                // A window already closed is not closed again, made modal or moved to a new
                // parent; the same test guards those cases below.
                if (w && !w->HasState(qCUIWindow::State_Closed))
                    w->CloseAndDelete();
                break;
            case 6:
                if (w)
                    w->QueueDelete();
                break;
            case 7:
                if (w && !w->HasState(qCUIWindow::State_Closed))
                    manager.ShowModal(w, in.Byte() & 1, in.Byte() & 1, desktop);
                break;
            case 8:
                manager.EndTopModal();
                break;
            case 9:
                manager.Update(f32(in.Byte()) * 0.01f);
                break;
            case 10:
                if (w)
                    w->SetFocus();
                break;
            case 11:
                if (w && (in.Byte() & 1))
                    w->SetCapture();
                else
                    manager.ReleaseCapture();
                break;
            case 12:
                if (w && w->GetParent())
                {
                    qCUIWindow::FocusNextTabStop(w->GetParent(), w, in.Byte() & 1);
                    // Each axis gets -1, 0 or 1, so diagonals and the null direction occur too.
                    qCUIWindow::MoveFocus(desktop, {i32(in.Byte() % 3) - 1, i32(in.Byte() % 3) - 1});
                }
                break;
            case 13:
                if (w)
                    w->SetTooltip((in.Byte() & 1) ? "Tip" : "");
                break;
            case 14:
                if (w)
                {
                    w->m_fFadeTime = f32(in.Byte() % 4) * 0.1f;
                    // The masks let only these bits flip; the window's other flags keep their
                    // values.
                    w->m_uFlags = u8(w->m_uFlags ^ (in.Byte() & (qCUIWindow::Flag_TabStop | qCUIWindow::Flag_MouseTarget)));
                    w->m_uFlags2 = u8(w->m_uFlags2 ^ (in.Byte() & 3));
                }
                break;
            case 15:
                if (w)
                    (in.Byte() & 1) ? w->BringToFront() : w->SendToBack();
                break;
            default:
            {
                // The second window may be the first one itself or one of its descendants, so
                // AddChild also gets requests that would close a loop.
                qCUIWindow* other = pick(in.Byte());
                if (w && other && !w->HasState(qCUIWindow::State_Closed) && !other->HasState(qCUIWindow::State_Closed))
                    other->AddChild(w);
                break;
            }
            }
            Check(live, manager, desktop);
        }
        manager.Update(0.0f);
        // Windows left detached are the caller's: free them before the manager goes.
        for (;;)
        {
            // The search starts over after each round, because deleting one top window can take
            // its children along and changes the list being walked. It ends once every live window
            // hangs under the desktop.
            qCUIWindow* top = nullptr;
            for (qCUIWindow* window : live)
            {
                qCUIWindow* t = window;
                while (t->GetParent())
                    t = t->GetParent();
                if (t != desktop)
                {
                    top = t;
                    break;
                }
            }
            if (!top)
                break;
            // A queued window is still known to the manager's queue, so it is left to Update;
            // deleting it here would leave the queue with a dead pointer.
            if (manager.IsQueuedForDeletion(top))
                manager.Update(0.0f);
            else
                delete top;
        }
    }
    g_pLive = nullptr;
    return 0;
}
