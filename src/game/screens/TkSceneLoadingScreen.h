// The game scene's bare loading screen, which runs its level changes until the front door sets up
// the game's own (qCTkLoadingScreen) and during a respawn's quick restart: set up with its
// description and the three callbacks of its display, shown from the start. With no picture to fade, every update while it
// is shown takes the pending level request over (the first callback) and hands it on (the second);
// the third is kept. The loading screen's windows come with the game's screens.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"

class qCTkSceneLoadingScreen
{
public:
    using Callback = qCTDelegate<void()>;

    void Setup(const qCTStringRef<qChar>& description, const Callback& takeOver, const Callback& handOver,
               const Callback& done)
    {
        m_sDescription.Assign(description);
        m_oTakeOver = takeOver;
        m_oHandOver = handOver;
        m_oDone = done;
        m_bSetUp = true;
        m_bShown = true;
    }
    void Uninit()
    {
        m_oTakeOver = m_oHandOver = m_oDone = Callback();
        m_bSetUp = false;
        m_bShown = false;
    }
    bool IsSetUp() const { return m_bSetUp; }
    bool IsShown() const { return m_bShown; }
    const qCTString<qChar>& GetDescription() const { return m_sDescription; }
    void StartFadeIn(float seconds)
    {
        (void)seconds;
        m_bShown = true;
    }
    void ShowAtOnce() { m_bShown = true; }
    // Whether the screen's extra window shows with it (a respawn's quick restart hides it).
    void SetShowExtraWindow(bool show) { m_bShowExtraWindow = show; }
    bool IsExtraWindowShown() const { return m_bShowExtraWindow; }
    void Finish() { m_bShown = false; }
    void Update(float elapsed)
    {
        (void)elapsed;
        if (!m_bShown)
            return;
        m_oTakeOver();
        m_oHandOver();
    }

private:
    qCTString<qChar> m_sDescription;
    Callback m_oTakeOver;
    Callback m_oHandOver;
    Callback m_oDone;
    bool m_bSetUp = false;
    bool m_bShown = false;
    bool m_bShowExtraWindow = true;
};
