/*
 * Turns the docks and tabs of a dock manager into a serializable tree and back. CaptureLayout
 * walks the live docks and stores each tab's state as text, which CaptureTabState gets by running
 * the window's save-restore access on a memory stream. ApplyLayout finds or creates each dock,
 * fills it with tabs and hands the text to RestoreTabState. That text is a plain string inside the
 * layout, so a state that does not load costs one tab its settings and not the rest.
 */
#include "ui/editor/UiDockLayout.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/Access.h"
#include "meta/MetaClass.h"
#include "meta/Subject.h"
#include "platform/Window.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "ui/editor/UIDockTabWindow.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>

namespace
{
// The caller supplies the subject because the access needs it again in SaveRestore. Null when the
// window's class is not ready or offers no such access.
qISaveRestoreAccess* FindSaveRestore(qCUIWindow* window, qCSubject& subject)
{
    qIMetaClass* meta = window->GetMetaClass();
    if (!IsMetaClassReady(meta))
        return nullptr;
    subject.SetValue(window, meta);
    return subject.GetAccessOf<qISaveRestoreAccess>();
}
} // namespace

bool qCUiDockLayoutTab::Serialize(qISerializer& s)
{
    if (!s.SerializeString(m_sKindName, nullptr) || !s.SerializeString(m_sWindowName, nullptr))
        return false;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        // Files of version 1.0 hold no state.
        const qSClassInfo version = s.GetClassVersion(kTypeId);
        // 1.0 stops here with two strings read, 1.1 and 2.0 go on to the third.
        if (version.m_uMajor < 1 || (version.m_uMajor == 1 && version.m_uMinor < 1))
        {
            m_sState.Clear();
            return true;
        }
    }
    return s.SerializeString(m_sState, nullptr);
}

void qCUiDockLayoutTab::_RegisterMembers(qIMetaClass* meta)
{
    // Must stay at or above the 1.1 tested in Serialize, or freshly saved states would be skipped
    // on loading.
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
}

bool qCUiDockLayoutDock::Serialize(qISerializer& s)
{
    // The order of the calls is the stored format, and the first failure ends the chain.
    return s.SerializeString(m_sName, nullptr) && s.SerializeBool(m_bFloating, nullptr) && m_rRect.Serialize(s) &&
           SerializeVector(s, m_vTabs);
}

bool qCUiDockLayout::Serialize(qISerializer& s)
{
    return SerializeVector(s, m_vDocks);
}

Q_META_CLASS_REGISTER(qCUiDockLayoutTab, qISerializable, MetaClassOption_None, &qCUiDockLayoutTab::_RegisterMembers)
Q_META_CLASS_REGISTER(qCUiDockLayoutDock, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCUiDockLayout, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCUiTabState, qISerializable, MetaClassOption_NoCopy, nullptr)

qCTString<> CaptureTabState(qCUIWindow* window)
{
    qCSubject subject;
    qISaveRestoreAccess* access = window ? FindSaveRestore(window, subject) : nullptr;
    if (!access)
        return qCTString<>();
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream))
        return qCTString<>();
    const bool saved = access->SaveRestore(subject, &saver, true);
    // Closed before the text is taken, and after a failed save too.
    saver.Close();
    return saved ? stream.m_sText : qCTString<>();
}

bool RestoreTabState(qCUIWindow* window, const qCTString<>& state)
{
    qCSubject subject;
    // No window, no state or no access counts as success: there is nothing to restore.
    qISaveRestoreAccess* access = window && !state.IsEmpty() ? FindSaveRestore(window, subject) : nullptr;
    if (!access)
        return true;
    qCMemoryTextStream stream;
    stream.m_sText = state;
    stream.m_iReadPos = 0;
    qCTextLoader loader;
    bool restored = loader.Open(stream);
    if (restored)
        restored = access->SaveRestore(subject, &loader, false);
    loader.Close();
    if (!restored)
        qLogError("Dock layout: the saved state of the tab \"%s\" does not load; it keeps its defaults",
                  window->m_sName.CStr());
    return restored;
}

void CaptureLayout(qCUiDockLayout& layout, const qCUiDockManager& manager)
{
    layout.m_vDocks.Clear();
    for (qCUIDockTabWindow* dock : manager.GetDocks())
    {
        qCUiDockLayoutDock* entry = layout.m_vDocks.AppendDefault();
        entry->m_sName = dock->m_sName;
        const qIRenderWindow* window = dock->GetOSWindow();
        // A dock without an OS window keeps the default rectangle, which ApplyLayout reads only
        // for docks it creates.
        entry->m_bFloating = window != nullptr;
        if (window)
        {
            const qCInt2 position = window->GetPosition();
            entry->m_rRect = qCIntRect(position.m_iX, position.m_iY, i32(window->m_uClientWidth),
                                       i32(window->m_uClientHeight));
        }
        for (qCUIWindow* tab = dock->GetFirstChild(); tab; tab = tab->GetNext())
        {
            qCUiDockLayoutTab* saved = entry->m_vTabs.AppendDefault();
            // A tab without a kind keeps an empty kind name, which tells ApplyLayout to look for
            // an existing window instead of making one.
            if (const qSUiDockTabKind* kind = manager.GetTabKind(tab))
                saved->m_sKindName = kind->m_sKindName;
            saved->m_sWindowName = tab->m_sName;
            saved->m_sState = CaptureTabState(tab);
        }
    }
}

// False for an empty monitor list. With two 1920-wide monitors side by side, a rectangle from x
// 1800 to 2200 fits neither.
bool FitsInMonitor(const qCIntRect& rect, const qCTVector<qCIntRect>& monitors)
{
    for (const qCIntRect& m : monitors)
    {
        qSPlatformMonitor area;
        // A negative size marks the area as having no desktop rectangle, since the casts below
        // would turn -1 into 4294967295.
        area.m_bHasDesktopRect = m.m_i2Size.m_iX >= 0 && m.m_i2Size.m_iY >= 0;
        area.m_iDesktopX = m.m_i2TopLeft.m_iX;
        area.m_iDesktopY = m.m_i2TopLeft.m_iY;
        area.m_uDesktopWidth = u32(m.m_i2Size.m_iX);
        area.m_uDesktopHeight = u32(m.m_i2Size.m_iY);
        if (IsRectInPlatformMonitor(area, rect.m_i2TopLeft.m_iX, rect.m_i2TopLeft.m_iY, rect.m_i2Size.m_iX,
                                    rect.m_i2Size.m_iY))
            return true;
    }
    return false;
}

void ApplyLayout(const qCUiDockLayout& layout, qCUiDockManager& manager)
{
    qCTVector<qSMonitorInfo> connected;
    EnumerateConnectedMonitors(connected);
    // Each monitor's desktop rectangle: its mode scaled to the desktop.
    qCTVector<qCIntRect> monitors;
    // A 1366-wide mode at scale 1.25 is 1707.5 and rounds to 1708.
    for (const qSMonitorInfo& m : connected)
        monitors.Append(qCIntRect(m.m_iDesktopX, m.m_iDesktopY, i32(std::lround(f32(m.m_uWidth) * m.m_fScale)),
                                  i32(std::lround(f32(m.m_uHeight) * m.m_fScale))));

    for (const qCUiDockLayoutDock& entry : layout.m_vDocks)
    {
        qCUIDockTabWindow* dock = manager.FindDock(entry.m_sName);
        if (!dock)
        {
            // 800 by 600 remains the size when the saved rectangle fits no monitor. Without a new
            // dock the entry is skipped with all its tabs.
            dock = manager.CreateFloatingDock({800, 600});
            if (!dock)
                continue;
            if (!entry.m_sName.IsEmpty())
                dock->SetName(entry.m_sName);
            // Only a dock created here is placed; one that already existed keeps its position and
            // size.
            if (qIRenderWindow* window = dock->GetOSWindow(); window && FitsInMonitor(entry.m_rRect, monitors))
            {
                window->SetPosition(entry.m_rRect.m_i2TopLeft);
                window->SetClientSize(u32(entry.m_rRect.m_i2Size.m_iX), u32(entry.m_rRect.m_i2Size.m_iY));
            }
        }
        for (const qCUiDockLayoutTab& saved : entry.m_vTabs)
        {
            qCUIWindow* window = nullptr;
            if (!saved.m_sKindName.IsEmpty())
            {
                // An unknown kind leaves the window null, so the tab is passed over and the loop
                // goes on.
                if (qSUiDockTabKind* kind = manager.FindTabKind(saved.m_sKindName))
                {
                    window = manager.CreateTabWindow(kind);
                    if (window)
                    {
                        window->SetName(saved.m_sWindowName);
                        dock->AddTab(window);
                    }
                }
            }
            else if (!saved.m_sWindowName.IsEmpty())
            {
                window = manager.FindTabWindow(saved.m_sWindowName);
                // A window already in this dock stays where it is; one from another dock leaves
                // its old parent before it is added here.
                if (window && window->GetParent() != dock)
                {
                    window->GetParent()->RemoveChild(window);
                    dock->AddTab(window);
                }
            }
            // Runs once the window sits in its dock. The result is ignored because RestoreTabState
            // has already logged a failure.
            if (window && !saved.m_sState.IsEmpty())
                RestoreTabState(window, saved.m_sState);
        }
    }
}
