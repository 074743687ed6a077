#include "ui/KeyBinder.h"

#include "input/InputModule.h"
#include "meta/MetaClass.h"

namespace
{
void FillKeyBinder(qIMetaClass* meta)
{
    meta->SetLabel("Key binder"_qs);
}

bool JustPressed(const qCInputModule& input, u32 code)
{
    const qSInputKeyState& state = input.GetKeyState(code);
    return (state.m_uFlags & qSInputKeyState::kExists) && state.IsJustPressed() && !state.IsBlocked();
}
} // namespace

Q_META_CLASS_REGISTER(qCGameOptionsInputKeyBinderGs, qIGameState, MetaClassOption_None, &FillKeyBinder)

qCGameOptionsInputKeyBinderGs::~qCGameOptionsInputKeyBinderGs()
{
    delete m_pWindow;
}

void qCGameOptionsInputKeyBinderGs::Enter(const qSTime&)
{
    if (!m_pWindow)
        m_pWindow = new qSKeyBinderWindow;
}

void qCGameOptionsInputKeyBinderGs::Update(const qSTime&)
{
    // The key that opened the binder is still down in the step that pushed it.
    if (!m_bStarted)
    {
        m_bStarted = true;
        return;
    }
    const qCInputModule* input = qCInputModule::GetInstance();
    if (!input || m_uCapturedKey || IsClosing())
        return;
    for (u32 cancel : kCancelKeys)
    {
        if (JustPressed(*input, cancel))
        {
            Close();
            return;
        }
    }
    struct SRange
    {
        bool m_bAccepted;
        u32 m_uFirst;
        u32 m_uLast;
    };
    const SRange ranges[] = {{m_bAcceptKeyboard, 1, 84}, {m_bAcceptMouse, 85, 93}, {m_bAcceptPad, 94, 105},
                             {m_bAcceptPad, 106, 109}};
    for (const SRange& range : ranges)
    {
        if (!range.m_bAccepted)
            continue;
        for (u32 code = range.m_uFirst; code <= range.m_uLast; ++code)
        {
            if (JustPressed(*input, code))
            {
                m_uCapturedKey = code;
                Close();
                return;
            }
        }
    }
}

void qCGameOptionsInputKeyBinderGs::Leave(const qSTime&)
{
    if (m_uCapturedKey && m_pKeyCallback)
        m_pKeyCallback(m_pKeyObject, m_uCapturedKey);
    else if (!m_uCapturedKey && m_pCancelCallback)
        m_pCancelCallback(m_pCancelObject);
    delete m_pWindow;
    m_pWindow = nullptr;
    if (qCInputModule* input = qCInputModule::GetInstance())
        input->SetInputBlockCounter(1);
}
