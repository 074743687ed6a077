// The connection point for an external editor that drives the running engine. The editor
// implements qIEditorControlBehaviour and installs it on qCUiEditorControl, the singleton that
// always exists; every call of the singleton forwards to the behaviour, or answers a fixed default
// when none is installed (the program ships none). Tools use it as a key-value store for their
// settings and for the editor's selection.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCGameObject;

// The editor's view of objects that the behaviour drives: it says whether it shows an object, and
// is refreshed when that object changes.
class qIEditorControlView
{
public:
    virtual ~qIEditorControlView() = default;
    virtual bool ConcernsObject(const qCGameObject* object) const = 0;
    virtual bool Refresh() = 0;

    bool m_bDirty = false;
};

// Slot order is the editor's contract: operations are numbered 1 to 31 in declaration order. Those
// the program does not use take the editor's own text argument.
class qIEditorControlBehaviour
{
public:
    qIEditorControlBehaviour() = default;
    qIEditorControlBehaviour(const qIEditorControlBehaviour&) = delete;
    qIEditorControlBehaviour& operator=(const qIEditorControlBehaviour&) = delete;
    virtual ~qIEditorControlBehaviour();

    // 1: the selection becomes exactly these objects.
    virtual void SetSelection(const qCTVector<qCGameObject*>& objects) = 0;
    // 2: selects one object.
    virtual void Select(qCGameObject* object) = 0;
    // 3: told before a tool walks the selection object by object.
    virtual void BeginSelectionWalk() = 0;
    // 4 and 5: the singleton raises the busy flag before either; the behaviour clears it.
    virtual void RunCommand(bool forced, const qCTString<>& command) = 0;
    virtual void RunScript(const qCTString<>& script) = 0;
    virtual void Notify6(const qCTString<>& text) = 0;
    virtual void Notify7(const qCTString<>& text) = 0;
    virtual void Notify8(const qCTString<>& text) = 0;
    virtual void Notify9(const qCTString<>& text) = 0;
    // 10.
    virtual bool IsSelected(const qCGameObject* object) const = 0;
    virtual u64 Query11(const qCTString<>& text) = 0;
    virtual bool Ask12(const qCTString<>& text) = 0;
    virtual bool Ask13(const qCTString<>& text) = 0;
    virtual bool Ask14(const qCTString<>& text) = 0;
    virtual void Notify15(const qCTString<>& text) = 0;
    virtual void Notify16(const qCTString<>& text) = 0;
    // 17: stores the text under the key.
    virtual void SetValue(const qCTString<>& key, const qCTString<>& value) = 0;
    // 18: true when the key is known; out then holds its text.
    virtual bool GetValue(const qCTString<>& key, qCTString<>& out) = 0;
    virtual void Notify19(const qCTString<>& text) = 0;
    virtual void Notify20(const qCTString<>& text) = 0;
    virtual void Notify21(const qCTString<>& text) = 0;
    virtual void Notify22(const qCTString<>& text) = 0;
    virtual void Notify23(const qCTString<>& text) = 0;
    virtual void Notify24(const qCTString<>& text) = 0;
    virtual bool Allow25(const qCTString<>& text) = 0;
    virtual bool Allow26(const qCTString<>& text) = 0;
    virtual void Notify27(const qCTString<>& text) = 0;
    virtual void Notify28(const qCTString<>& text) = 0;
    virtual void Notify29(const qCTString<>& text) = 0;
    virtual u64 Query30(const qCTString<>& text) = 0;
    virtual void Notify31(const qCTString<>& text) = 0;

    // Entries the behaviour owns (freed by its destructor); handed out by the singleton.
    qCTVector<qCTString<>*> m_vList;
    bool m_bBusy = false;
    // The editor's control; not owned, null when none.
    qIEditorControlView* m_pControl = nullptr;
};

class qCUiEditorControl : public qCTSingleton<qCUiEditorControl>
{
public:
    qCUiEditorControl() = default;
    qCUiEditorControl(const qCUiEditorControl&) = delete;
    qCUiEditorControl& operator=(const qCUiEditorControl&) = delete;
    ~qCUiEditorControl() = default;

    // The static instance, built before the program's entry.
    static qCUiEditorControl& Get();

    // Also tells the lower layers whether an editor listens (event-track key creation).
    void SetBehaviour(qIEditorControlBehaviour* behaviour);
    qIEditorControlBehaviour* GetBehaviour() const { return m_pBehaviour; }

    bool GetValue(const qCTString<>& key, qCTString<>& out) const;
    void SetValue(const qCTString<>& key, const qCTString<>& value) const;

    // Typed readers: false without a behaviour or an unknown key (out untouched), else true
    // whatever the conversion consumed.
    // "[r|g|b|a]", "r g b a" or "r g b" (alpha 1); false, out untouched, when none matches.
    bool GetColor(const qCTString<>& key, qCColor* out) const;
    bool GetFloat(const qCTString<>& key, f32* out) const;
    // 0 for no digits, a conversion error or a value above 4294967295.
    bool GetUInt(const qCTString<>& key, u32* out) const;
    bool GetInt(const qCTString<>& key, i32* out) const;
    // "true", "false", "" exactly; else whether the leading integer is not 0.
    bool GetBool(const qCTString<>& key, bool* out) const;

    // Forwarders; defaults without a behaviour.
    void SetSelection(const qCTVector<qCGameObject*>& objects) const;
    void Select(qCGameObject* object) const;
    void BeginSelectionWalk() const;
    void RunCommand(bool forced, const qCTString<>& command) const;
    void RunForcedCommand(const qCTString<>& command) const { RunCommand(true, command); }
    void RunScript(const qCTString<>& script) const;
    void Notify(u32 slot, const qCTString<>& text) const;
    bool IsSelected(const qCGameObject* object) const;
    bool Ask(u32 slot, const qCTString<>& text) const;
    u64 Query(u32 slot, const qCTString<>& text) const;

    bool IsBusy() const { return m_pBehaviour && m_pBehaviour->m_bBusy; }
    void ClearBusy() const
    {
        if (m_pBehaviour)
            m_pBehaviour->m_bBusy = false;
    }
    // The behaviour's list, else a shared empty one.
    const qCTVector<qCTString<>*>& GetList() const;

    qCTVector<qCTString<>*> m_vEntries;

private:
    qIEditorControlBehaviour* m_pBehaviour = nullptr;
};

// The installed behaviour; null when none.
qIEditorControlBehaviour* GetEditorControlBehaviour();
// The installed behaviour's control, when there is one, is marked dirty and refreshed.
void RefreshEditorControl();
// The same, only when the control shows object.
void RefreshEditorControlOf(const qCGameObject* object);
void SetEditorControlBehaviour(qIEditorControlBehaviour* behaviour);
