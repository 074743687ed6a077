/*
 * Routes calls from tools to whichever editor behaviour is installed, and gives fixed answers when
 * there is none. The state is one borrowed behaviour pointer in a static singleton, set through
 * SetBehaviour and tested before each use. Settings come back from the behaviour as text, and the
 * typed getters convert them after GetValue succeeds. The free functions at the end reach through
 * the behaviour to the editor's view and refresh it.
 */
#include "game_objects/EditorControlBehaviour.h"

#include "game_framework/EventTrack.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Built by static initialisation, before the program's entry; it publishes itself.
qCUiEditorControl s_oEditorControl;
} // namespace

qIEditorControlBehaviour::~qIEditorControlBehaviour()
{
    // The list holds raw pointers, so each entry must come from new and belong to this list alone.
    for (qCTString<>* entry : m_vList)
        delete entry;
}

qCUiEditorControl& qCUiEditorControl::Get()
{
    return s_oEditorControl;
}

namespace
{
// A key made in the tool is the editor's command: it runs forced, with the busy flag raised.
void OnEventTrackKeyCreated()
{
    qCUiEditorControl::Get().RunCommand(true, qCTString<>());
}
} // namespace

void qCUiEditorControl::SetBehaviour(qIEditorControlBehaviour* behaviour)
{
    // Replacing the behaviour or passing null deletes nothing; its owner must uninstall it here
    // before destroying it.
    m_pBehaviour = behaviour;
    SetEventTrackKeyCreatedHook(behaviour ? &OnEventTrackKeyCreated : nullptr);
}

bool qCUiEditorControl::GetValue(const qCTString<>& key, qCTString<>& out) const
{
    return m_pBehaviour && m_pBehaviour->GetValue(key, out);
}

void qCUiEditorControl::SetValue(const qCTString<>& key, const qCTString<>& value) const
{
    if (m_pBehaviour)
        m_pBehaviour->SetValue(key, value);
}

bool qCUiEditorControl::GetColor(const qCTString<>& key, qCColor* out) const
{
    qCTString<> text;
    if (!GetValue(key, text))
        return false;
    f32 c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const char* s = text.CStr();
    // sscanf returns the number of values converted, so each form is accepted by its count and
    // text after the last number is ignored. "0.5 0.5 0.5" fails at the bracket, gives 3 of 4 in
    // the second form, then matches the three-value form and gets alpha 1.
    if (std::sscanf(s, "[%f|%f|%f|%f]", &c[0], &c[1], &c[2], &c[3]) != 4 &&
        std::sscanf(s, "%f %f %f %f", &c[0], &c[1], &c[2], &c[3]) != 4)
    {
        // A partial match of the forms above may have written some channels.
        c[0] = c[1] = c[2] = c[3] = 1.0f;
        if (std::sscanf(s, "%f %f %f", &c[0], &c[1], &c[2]) != 3)
            return false;
        c[3] = 1.0f;
    }
    *out = qCColor(c[0], c[1], c[2], c[3]);
    return true;
}

// strtod reads a leading number and yields 0 when there is none: "1.5x" gives 1.5 and "abc" gives
// 0, both with a true return.
bool qCUiEditorControl::GetFloat(const qCTString<>& key, f32* out) const
{
    qCTString<> text;
    if (!GetValue(key, text))
        return false;
    *out = f32(std::strtod(text.CStr(), nullptr));
    return true;
}

bool qCUiEditorControl::GetUInt(const qCTString<>& key, u32* out) const
{
    qCTString<> text;
    if (!GetValue(key, text))
        return false;
    const char* s = text.CStr();
    char* end = nullptr;
    // strtoull sets errno on failure but never clears it, so an old error would otherwise turn a
    // good value into 0. "12px" gives 12 and "4294967296" gives 0. "-1" also gives 0, because
    // strtoull wraps it to a huge value above the limit.
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, 10);
    *out = (errno != 0 || end == s || v > 0xFFFFFFFFull) ? 0u : u32(v);
    return true;
}

bool qCUiEditorControl::GetInt(const qCTString<>& key, i32* out) const
{
    qCTString<> text;
    if (!GetValue(key, text))
        return false;
    // long may be wider than i32, hence the clamp below: "3000000000" gives 2147483647. Text
    // without leading digits gives 0.
    const long v = std::strtol(text.CStr(), nullptr, 10);
    // Out of range saturates rather than wrapping.
    *out = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : i32(v));
    return true;
}

bool qCUiEditorControl::GetBool(const qCTString<>& key, bool* out) const
{
    qCTString<> text;
    if (!GetValue(key, text))
        return false;
    // The words are case-sensitive: "True" falls through to strtol, which finds no digits, so it
    // reads as false. "2" and "-1" read as true.
    const char* s = text.CStr();
    if (std::strcmp(s, "true") == 0)
        *out = true;
    else if (std::strcmp(s, "false") == 0 || *s == '\0')
        *out = false;
    else
        *out = std::strtol(s, nullptr, 10) != 0;
    return true;
}

void qCUiEditorControl::SetSelection(const qCTVector<qCGameObject*>& objects) const
{
    if (m_pBehaviour)
        m_pBehaviour->SetSelection(objects);
}

void qCUiEditorControl::Select(qCGameObject* object) const
{
    if (m_pBehaviour)
        m_pBehaviour->Select(object);
}

void qCUiEditorControl::BeginSelectionWalk() const
{
    if (m_pBehaviour)
        m_pBehaviour->BeginSelectionWalk();
}

void qCUiEditorControl::RunCommand(bool forced, const qCTString<>& command) const
{
    if (!m_pBehaviour)
        return;
    // The flag goes up before the call so that the behaviour can clear it even while the command
    // runs; raising it afterwards would undo that.
    m_pBehaviour->m_bBusy = true;
    m_pBehaviour->RunCommand(forced, command);
}

void qCUiEditorControl::RunScript(const qCTString<>& script) const
{
    if (!m_pBehaviour)
        return;
    m_pBehaviour->m_bBusy = true;
    m_pBehaviour->RunScript(script);
}

void qCUiEditorControl::Notify(u32 slot, const qCTString<>& text) const
{
    qIEditorControlBehaviour* b = m_pBehaviour;
    if (!b)
        return;
    // Only text notifications go through here. Other slot numbers are ignored, including those
    // that Ask, Query or a named forwarder serves.
    switch (slot)
    {
    case 6: b->Notify6(text); break;
    case 7: b->Notify7(text); break;
    case 8: b->Notify8(text); break;
    case 9: b->Notify9(text); break;
    case 15: b->Notify15(text); break;
    case 16: b->Notify16(text); break;
    case 19: b->Notify19(text); break;
    case 20: b->Notify20(text); break;
    case 21: b->Notify21(text); break;
    case 22: b->Notify22(text); break;
    case 23: b->Notify23(text); break;
    case 24: b->Notify24(text); break;
    case 27: b->Notify27(text); break;
    case 28: b->Notify28(text); break;
    case 29: b->Notify29(text); break;
    case 31: b->Notify31(text); break;
    default: break;
    }
}

bool qCUiEditorControl::IsSelected(const qCGameObject* object) const
{
    return m_pBehaviour && m_pBehaviour->IsSelected(object);
}

bool qCUiEditorControl::Ask(u32 slot, const qCTString<>& text) const
{
    qIEditorControlBehaviour* b = m_pBehaviour;
    switch (slot)
    {
    case 12: return b && b->Ask12(text);
    case 13: return b && b->Ask13(text);
    case 14: return b && b->Ask14(text);
    // Slots 25 and 26 are permissions, so with no behaviour they answer true, while the questions
    // above answer false. An unknown slot is false either way.
    case 25: return !b || b->Allow25(text);
    case 26: return !b || b->Allow26(text);
    default: return false;
    }
}

u64 qCUiEditorControl::Query(u32 slot, const qCTString<>& text) const
{
    if (!m_pBehaviour)
        return 0;
    if (slot == 11)
        return m_pBehaviour->Query11(text);
    if (slot == 30)
        return m_pBehaviour->Query30(text);
    return 0;
}

const qCTVector<qCTString<>*>& qCUiEditorControl::GetList() const
{
    if (m_pBehaviour)
        return m_pBehaviour->m_vList;
    // The function returns a reference, so the empty list must outlive the call.
    static const qCTVector<qCTString<>*> s_vEmpty;
    return s_vEmpty;
}

qIEditorControlBehaviour* GetEditorControlBehaviour()
{
    return qCUiEditorControl::Get().GetBehaviour();
}

void SetEditorControlBehaviour(qIEditorControlBehaviour* behaviour)
{
    qCUiEditorControl::Get().SetBehaviour(behaviour);
}

namespace
{
qIEditorControlView* InstalledEditorControlView()
{
    qIEditorControlBehaviour* behaviour = GetEditorControlBehaviour();
    // A behaviour may be installed without a control, so callers must test the result for null.
    return behaviour ? behaviour->m_pControl : nullptr;
}

void MarkAndRefresh(qIEditorControlView& control)
{
    // The mark is set first so that Refresh already sees it; nothing here clears it afterwards.
    control.m_bDirty = true;
    control.Refresh();
}
} // namespace

void RefreshEditorControl()
{
    if (qIEditorControlView* control = InstalledEditorControlView())
        MarkAndRefresh(*control);
}

void RefreshEditorControlOf(const qCGameObject* object)
{
    qIEditorControlView* control = InstalledEditorControlView();
    if (control && control->ConcernsObject(object))
        MarkAndRefresh(*control);
}
