/*
 * Filters reports by level, formats them and writes each as one line through the current sink or
 * standard output. The printf-style functions meet in qLogV, which applies the same level test as
 * qLogText; both then pass through WriteLine to WriteLogLine. Writes and sink changes hold one
 * recursive lock, so lines from several threads do not mix and a sink may log or forward from
 * inside its own call.
 */
#include "kernel/system/Log.h"

#include <cstdio>
#include <string>

namespace
{
// Plain statics: the log must work during static initialisation and when memory runs out.
constinit qSLogSink gLogSink{};
constinit qSLogLevel::EType gLogMinimum = qSLogLevel::Info;

void WriteLine(qSLogLevel::EType level, const char* text)
{
    // Taken here as well as in WriteLogLine, because gLogSink is passed by reference and another
    // thread must not replace it before the write is done.
    std::lock_guard<std::recursive_mutex> lock(GetLogLock());
    WriteLogLine(gLogSink, level, text);
}
} // namespace

void WriteLogLine(const qSLogSink& sink, qSLogLevel::EType level, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(GetLogLock());
    if (sink.m_pfnWrite)
    {
        sink.m_pfnWrite(level, text, sink.m_pUserData);
        return;
    }
    const qCTStringRef<qChar> tag = GetLogLevelTag(level);
    // The tag is a reference with a length, so the precision bounds what is printed.
    std::fprintf(stdout, "%.*s %s\n", int(tag.GetLength()), tag.GetData(), text);
    // Flushing each line gets the last report out even if the program dies right after it.
    std::fflush(stdout);
}

std::recursive_mutex& GetLogLock()
{
    // Built on first use, so a report made during static initialisation finds a working lock.
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

qSLogSink SetLogSink(const qSLogSink& sink)
{
    std::lock_guard<std::recursive_mutex> lock(GetLogLock());
    const qSLogSink previous = gLogSink;
    gLogSink = sink;
    return previous;
}

void SetLogMinimumLevel(qSLogLevel::EType level)
{
    gLogMinimum = level;
}

qSLogLevel::EType GetLogMinimumLevel()
{
    return gLogMinimum;
}

void qLogText(qSLogLevel::EType level, const char* text)
{
    if (level < gLogMinimum || level >= qSLogLevel::Count)
        return;
    WriteLine(level, text ? text : "");
}

void qLogV(qSLogLevel::EType level, const char* format, va_list args)
{
    if (level < gLogMinimum || level >= qSLogLevel::Count || !format)
        return;
    char buffer[1024];
    va_list copy;
    // vsnprintf uses up the list it is given, and a long text needs args for a second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return;
    // The length leaves out the terminator: 1023 characters still fit the stack buffer, 1024 go to
    // the heap string below.
    if (size_t(length) < sizeof(buffer))
    {
        WriteLine(level, buffer);
        return;
    }
    // One byte more than the text gives vsnprintf room for its terminator; the resize afterwards
    // drops it again.
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    WriteLine(level, text.c_str());
}

void qLog(qSLogLevel::EType level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    qLogV(level, format, args);
    va_end(args);
}

#define Q_LOG_AT(name, level)                                                                                    \
    void name(const char* format, ...)                                                                           \
    {                                                                                                            \
        va_list args;                                                                                            \
        va_start(args, format);                                                                                  \
        qLogV(level, format, args);                                                                              \
        va_end(args);                                                                                            \
    }
Q_LOG_AT(qLogError, qSLogLevel::Error)
Q_LOG_AT(qLogWarn, qSLogLevel::Warn)
Q_LOG_AT(qLogInfo, qSLogLevel::Info)
#undef Q_LOG_AT
