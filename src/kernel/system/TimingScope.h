// A named measurement of a stretch of work: opened with the system time in microseconds, closed
// with the time that passed. Closing makes the text of the name and the whole milliseconds, which
// nobody reads: the measurement shows nowhere.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

class qCTimingScope
{
public:
    qCTimingScope(const char* name, i64 startMicroseconds) : m_pName(name), m_iStart(startMicroseconds) {}

    i64 GetStart() const { return m_iStart; }
    // The name followed by the elapsed whole milliseconds ("Game scene start 12").
    qCTString<qChar> Close(i64 elapsedMicroseconds) const;

private:
    const char* m_pName;
    i64 m_iStart;
};
