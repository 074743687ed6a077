#include "app/TimedScreenshots.h"

#include "app/CommandLine.h"
#include "app/Engine.h"
#include "kernel/system/Log.h"

void qCNamedGameTimes::ReadSwitch(const qSApplicationArgs* args)
{
    m_vTimes.Clear();
    m_uNext = 0;
    const char* text = FindArgumentValue(args, m_pPrefix);
    if (text && !ParseSecondsList(text, m_vTimes))
        qLogError("%s%s is refused: give ascending game times in seconds, separated by commas", m_pPrefix, text);
}

void qCNamedGameTimes::SetTimes(const qCTVector<f64>& times)
{
    m_vTimes = times;
    m_uNext = 0;
}

bool qCNamedGameTimes::Update(f64 time, const char* owner)
{
    if (m_uNext >= m_vTimes.GetCount() || time < m_vTimes[m_uNext] - kReachedWithin || !Reach())
        return false;
    qLogInfo("%s: %s at %.3f s of game time (asked for %.3f s)", owner ? owner : "", m_pWhat, time,
             m_vTimes[m_uNext]);
    ++m_uNext;
    return true;
}

bool qCTimedScreenshots::Reach()
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return false;
    engine->OnScreenshotKey();
    return true;
}
