/*
 * Shows a splash as a timed game state: entering resets the clock, each later update adds elapsed
 * time, and reaching the minimum marks the state as closing. Nothing is drawn or decoded here.
 */
#include "audio_video/VideoGs.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCVideoGs, qIGameState, MetaClassOption_NoCopy, nullptr)

void qCVideoGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    m_fShownTime = 0.0f;
    m_bFirstUpdate = true;
    m_bDone = false;
    qLogInfo("Video: %s\\%s shown", m_rVideo.GetFolder().CStr(), m_rVideo.GetName().CStr());
    qLogWarn("%s\\%s: videos cannot play yet; black for %.1f s", m_rVideo.GetFolder().CStr(),
             m_rVideo.GetName().CStr(), double(m_fMinimumTime));
}

void qCVideoGs::Update(const qSTime& time)
{
    // The entering frame's time does not count: every splash stays its full minimum.
    if (m_bFirstUpdate)
        m_bFirstUpdate = false;
    else
        m_fShownTime += time.m_fElapsed;
    // m_bDone makes MarkClosing run once per entry. With a minimum of 2.0 s and frames of 0.5 s,
    // the first update adds nothing and the fifth closes the state.
    if (!m_bDone && !m_bFirstUpdate && m_fShownTime >= m_fMinimumTime)
    {
        m_bDone = true;
        MarkClosing();
    }
}

void qCVideoGs::Leave(const qSTime& time)
{
    qLogInfo("Video: %s\\%s closed", m_rVideo.GetFolder().CStr(), m_rVideo.GetName().CStr());
    qIGameState::Leave(time);
}
