// An editor-side behaviour for tests: a key-value store in memory, every other slot a no-op that
// answers its default. Derive to record the slots a test looks at.
#pragma once

#include "game_objects/EditorControlBehaviour.h"

#include <map>
#include <string>

// The answers are chosen to differ from the control's own defaults: Ask12 says true and Allow25
// and Allow26 say false, the reverse of what the control says with no behaviour. The two queries
// return their slot number, which shows where a call ended up.
struct CTestEditorBehaviour : qIEditorControlBehaviour
{
    std::map<std::string, std::string> m_oValues;
    // Counts commands and scripts together.
    u32 m_uCommands = 0;
    // The flag of the latest RunCommand; RunScript leaves it unchanged.
    bool m_bLastForced = false;

    void SetSelection(const qCTVector<qCGameObject*>&) override {}
    void Select(qCGameObject*) override {}
    void BeginSelectionWalk() override {}
    void RunCommand(bool forced, const qCTString<>&) override
    {
        ++m_uCommands;
        m_bLastForced = forced;
    }
    void RunScript(const qCTString<>&) override { ++m_uCommands; }
    void Notify6(const qCTString<>&) override {}
    void Notify7(const qCTString<>&) override {}
    void Notify8(const qCTString<>&) override {}
    void Notify9(const qCTString<>&) override {}
    bool IsSelected(const qCGameObject*) const override { return false; }
    u64 Query11(const qCTString<>&) override { return 11; }
    bool Ask12(const qCTString<>&) override { return true; }
    bool Ask13(const qCTString<>&) override { return true; }
    bool Ask14(const qCTString<>&) override { return true; }
    void Notify15(const qCTString<>&) override {}
    void Notify16(const qCTString<>&) override {}
    void SetValue(const qCTString<>& key, const qCTString<>& value) override { m_oValues[key.CStr()] = value.CStr(); }
    bool GetValue(const qCTString<>& key, qCTString<>& out) override
    {
        // Uses find because operator[] would add an empty entry for a missing key and make the
        // next read succeed. On a miss, out keeps its value.
        const auto found = m_oValues.find(key.CStr());
        if (found == m_oValues.end())
            return false;
        out = qCTString<>(found->second.c_str());
        return true;
    }
    void Notify19(const qCTString<>&) override {}
    void Notify20(const qCTString<>&) override {}
    void Notify21(const qCTString<>&) override {}
    void Notify22(const qCTString<>&) override {}
    void Notify23(const qCTString<>&) override {}
    void Notify24(const qCTString<>&) override {}
    bool Allow25(const qCTString<>&) override { return false; }
    bool Allow26(const qCTString<>&) override { return false; }
    void Notify27(const qCTString<>&) override {}
    void Notify28(const qCTString<>&) override {}
    void Notify29(const qCTString<>&) override {}
    u64 Query30(const qCTString<>&) override { return 30; }
    void Notify31(const qCTString<>&) override {}
};

// An editor control that counts its refreshes; it shows the object m_pShown (none by default).
struct CCountingEditorControl : qIEditorControlView
{
    const qCGameObject* m_pShown = nullptr;
    u32 m_uRefreshes = 0;
    // The null check matters while m_pShown is null: without it, a null object would compare equal
    // and count as shown.
    bool ConcernsObject(const qCGameObject* object) const override { return object && object == m_pShown; }
    bool Refresh() override
    {
        ++m_uRefreshes;
        return true;
    }
};

// Installs the behaviour for the scope.
struct CEditorBehaviourScope
{
    explicit CEditorBehaviourScope(qIEditorControlBehaviour* behaviour) { SetEditorControlBehaviour(behaviour); }
    // Installs null and not the behaviour that was there before, so scopes do not nest: when an
    // inner one ends, the outer one is left without its behaviour.
    ~CEditorBehaviourScope() { SetEditorControlBehaviour(nullptr); }
    // Not copyable, since the destructor of a copy would remove the behaviour while the first
    // scope is still running.
    CEditorBehaviourScope(const CEditorBehaviourScope&) = delete;
    CEditorBehaviourScope& operator=(const CEditorBehaviourScope&) = delete;
};
