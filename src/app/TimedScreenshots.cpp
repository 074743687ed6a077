/*
 * Runs a test's screenshots and log lines at moments named on the command line. A list of game
 * times is walked by one index, which Update moves on when the frame's time has come and the
 * virtual Reach agrees. A text is instead looked for in log lines, by a sink that stands in front
 * of the previous one and passes lines on to it. Both ways of taking a picture end in the engine's
 * OnScreenshotKey.
 */
#include "app/TimedScreenshots.h"

#include "app/CommandLine.h"
#include "app/Engine.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"

#include <cstring>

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
    // Reach has an effect, so it is tested last, once a time is known to be due. With 2.0 named, a
    // frame at 1.9996 counts and one at 1.999 does not.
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

void qCLoggedLineScreenshot::ReadSwitch(const qSApplicationArgs* args)
{
    const char* text = FindArgumentValue(args, "-screenshoton=");
    SetText(text ? text : "");
}

void qCLoggedLineScreenshot::SetText(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(GetLogLock());
    if (m_bWatching)
    {
        // A sink put in place since stays (it hands its lines on to this one): it is taken out first.
        const qSLogSink current = SetLogSink(m_oPrevious);
        if (current.m_pfnWrite != &Write || current.m_pUserData != this)
            SetLogSink(current);
        m_bWatching = false;
    }
    m_sText = text ? text : "";
    m_bTaken = false;
    if (m_sText.empty())
        return;
    m_oPrevious = SetLogSink(qSLogSink{&Write, this});
    m_bWatching = true;
}

void qCLoggedLineScreenshot::Write(qSLogLevel::EType level, const char* text, void* self)
{
    auto* watch = static_cast<qCLoggedLineScreenshot*>(self);
    // Handed on before any test, so the earlier sink gets lines that match nothing too.
    WriteLogLine(watch->m_oPrevious, level, text);
    if (watch->m_bTaken || watch->m_sText.empty() || !text || !IsMainThread() ||
        !std::strstr(text, watch->m_sText.c_str()))
        return;
    qIEngine* engine = qIEngine::HasInstance() ? qIEngine::GetInstance() : nullptr;
    // The flag is still unset here, so a later matching line can take the picture.
    if (!engine)
        return;
    // Set before logging: the line below quotes the matching text, so it would match again if it
    // came back through this sink.
    watch->m_bTaken = true;
    engine->OnScreenshotKey();
    qLogInfo("Screenshot: asked for by the line \"%s\"", text);
}
