// The base of the game's menus opened above another state that answer their opener yes or no: the
// opener sets the close callback and the flags before pushing; the menu closes itself with its
// result, and the callback hears it exactly once, from NotifyResult (with notify-on-confirm) or
// from Leave, whichever comes first. The description window is unloaded on Leave.
#pragma once

#include "ui/game_states/WindowDesc.h"

class qCGameScene;

class qCTkStateMenu : public qIWindowDescGs
{
    Q_META_CLASS(qCTkStateMenu, 0x13D42126u)

public:
    using CloseCallback = void (*)(void* context, bool result);

    qCTkStateMenu() = default;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    // With notify-on-confirm: tells the opener now, and not again at Leave.
    void NotifyResult();
    // Sets the result and closes the menu (and every state above it).
    void CloseWith(bool result);
    // Stops every event of the root scene's "PAUSE" sound object, letting each fade out.
    static void StopPauseMusic(qCGameScene* rootScene);

    void SetCloseCallback(CloseCallback callback, void* context)
    {
        m_pCloseCallback = callback;
        m_pCloseContext = context;
    }
    bool GetResult() const { return m_bResult; }
    bool IsResultDelivered() const { return m_bResultDelivered; }

    bool m_bNotifyOnConfirm = false;
    bool m_bShowMainBackground = true;

protected:
    bool m_bResult = false;

private:
    void Deliver();

    bool m_bResultDelivered = false;
    void* m_pCloseContext = nullptr;
    CloseCallback m_pCloseCallback = nullptr;
};
