// The saved arrangement of the editor's docks and tabs: one entry per dock (name, floating flag,
// frame rectangle, tabs) and per tab (kind, window name, the window's own state as a nested object
// text document). CaptureLayout fills it from the dock manager, ApplyLayout rebuilds from it.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Rect.h"
#include "kernel/containers/Delegate.h"
#include "kernel/serialize/Serializer.h"
#include "meta/Access.h"
#include "meta/Serializable.h"
#include "meta/Subject.h"

class qCUiDockManager;
class qCUIWindow;

class qCUiDockLayoutTab : public qISerializable
{
    Q_META_CLASS(qCUiDockLayoutTab, 0x05ADB961u)

public:
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<> m_sKindName;
    qCTString<> m_sWindowName;
    qCTString<> m_sState;
};

// Strings and vectors hold no pointer into themselves: the records move as bytes.
template <>
struct qSIsRelocatable<qCUiDockLayoutTab> : std::true_type
{
};

class qCUiDockLayoutDock : public qISerializable
{
    Q_META_CLASS(qCUiDockLayoutDock, 0x05ADB962u)

public:
    bool Serialize(qISerializer& s) override;

    qCTString<> m_sName;
    bool m_bFloating = false;
    qCIntRect m_rRect;
    qCTVector<qCUiDockLayoutTab> m_vTabs;
};

template <>
struct qSIsRelocatable<qCUiDockLayoutDock> : std::true_type
{
};

class qCUiDockLayout : public qISerializable
{
    Q_META_CLASS(qCUiDockLayout, 0x05ADB963u)

public:
    bool Serialize(qISerializer& s) override;

    qCTVector<qCUiDockLayoutDock> m_vDocks;
};

void CaptureLayout(qCUiDockLayout& layout, const qCUiDockManager& manager);
void ApplyLayout(const qCUiDockLayout& layout, qCUiDockManager& manager);
// Both corners of the rectangle on one monitor (the dock desktop's area here).
bool FitsInMonitor(const qCIntRect& rect, const qCTVector<qCIntRect>& monitors);
// The window's state through its save-restore access as a complete object text document; empty
// without an access or when writing failed.
qCTString<> CaptureTabState(qCUIWindow* window);
// Reads the state back; false (reported once) when the document does not load.
bool RestoreTabState(qCUIWindow* window, const qCTString<>& state);

// The root object of a tab's state document: its members are whatever the window writes.
class qCUiTabState : public qISerializable
{
    Q_META_CLASS(qCUiTabState, 0x42A7D0C1u)

public:
    bool Serialize(qISerializer& s) override { return m_dSerialize.IsBound() ? m_dSerialize(s) : true; }

    qCTDelegate<bool(qISerializer&)> m_dSerialize;
};

// The save-restore access of a window class W with `bool SerializeTabState(qISerializer&)`: the
// state argument is the open object text saver or loader, which gets one qCUiTabState root.
template <class W>
class qCTTabStateAccess : public qISaveRestoreAccess
{
public:
    bool SaveRestore(const qCSubject& subject, void* state, bool save) override
    {
        (void)save;
        auto* window = static_cast<W*>(subject.GetValueObject());
        auto* serializer = static_cast<qISerializer*>(state);
        if (!window || !serializer)
            return false;
        qCUiTabState root;
        root.m_dSerialize = qCTDelegate<bool(qISerializer&)>::FromMember<&W::SerializeTabState>(window);
        return serializer->SerializeRoot(&root, "TabState");
    }
};
