// The engine's log: the one place where failures, warnings and notes are reported. Each report is
// one line, the level's tag and the text, written to standard output under the log lock. Tests and
// tools put a sink of their own in place to capture the lines.
#pragma once

#include "kernel/system/LogLevel.h"

#include <cstdarg>
#include <mutex>

using qFnLogSink = void (*)(qSLogLevel::EType level, const char* text, void* userData);

struct qSLogSink
{
    qFnLogSink m_pfnWrite = nullptr; // null: standard output
    void* m_pUserData = nullptr;
};

// Installs sink and returns the one it replaces.
qSLogSink SetLogSink(const qSLogSink& sink);
// Writes one line through that sink (standard output for a null one), under the log lock: a sink
// that watches the lines hands each on to the one it replaced.
void WriteLogLine(const qSLogSink& sink, qSLogLevel::EType level, const char* text);

// Reports below this level are dropped (Trace and Debug by default).
void SetLogMinimumLevel(qSLogLevel::EType level);
qSLogLevel::EType GetLogMinimumLevel();

// The lock around every log line; console writes take it too. Re-entrant.
std::recursive_mutex& GetLogLock();

void qLogText(qSLogLevel::EType level, const char* text);
void qLogV(qSLogLevel::EType level, const char* format, va_list args);
void qLog(qSLogLevel::EType level, const char* format, ...) __attribute__((format(printf, 2, 3)));

void qLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void qLogWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void qLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
