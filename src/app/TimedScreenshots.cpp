#include "app/TimedScreenshots.h"

#include "app/CommandLine.h"
#include "app/Engine.h"
#include "kernel/system/Log.h"

void qCTimedScreenshots::ReadSwitch(const qSApplicationArgs* args)
{
    m_vTimes.Clear();
    m_uNext = 0;
    const char* text = FindArgumentValue(args, "-screenshotat=");
    if (text && !ParseSecondsList(text, m_vTimes))
        qLogError("-screenshotat=%s is refused: give ascending game times in seconds, separated by commas", text);
}

void qCTimedScreenshots::SetTimes(const qCTVector<f64>& times)
{
    m_vTimes = times;
    m_uNext = 0;
}

bool qCTimedScreenshots::Update(f64 time, const char* owner)
{
    if (m_uNext >= m_vTimes.GetCount() || time < m_vTimes[m_uNext] - kReachedWithin)
        return false;
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return false;
    qLogInfo("%s: screenshot at %.3f s of game time (asked for %.3f s)", owner ? owner : "", time,
             m_vTimes[m_uNext]);
    engine->OnScreenshotKey();
    ++m_uNext;
    return true;
}
