#include "game_framework/InputKeyAction.h"

namespace
{
qIInputServices* gpInputServices = nullptr;
} // namespace

qIInputServices* SetInputServices(qIInputServices* services)
{
    qIInputServices* previous = gpInputServices;
    gpInputServices = services;
    return previous;
}

qIInputServices* GetInputServices()
{
    return gpInputServices;
}

qSPadState GetCurrentPadState()
{
    qSPadState state;
    if (gpInputServices)
        gpInputServices->GetCurrentPadState(state);
    return state;
}

void qCInputKeyAction::Activate()
{
    if (m_pServices)
        m_pServices->UnregisterKeyAction(*this);
    m_pServices = gpInputServices;
    if (m_pServices)
        m_pServices->ActivateKeyAction(*this);
}

void qCInputKeyAction::Unregister()
{
    if (m_pServices)
        m_pServices->UnregisterKeyAction(*this);
    m_pServices = nullptr;
    m_uState = 0;
}
