#include "kernel/system/TimingScope.h"

#include <cinttypes>
#include <cstdio>

qCTString<qChar> qCTimingScope::Close(i64 elapsedMicroseconds) const
{
    char milliseconds[24];
    std::snprintf(milliseconds, sizeof(milliseconds), "%" PRId64, elapsedMicroseconds / 1000);
    qCTString<qChar> text(qCTStringRef<qChar>(m_pName ? m_pName : ""));
    text.Append(qCTStringRef<qChar>(milliseconds));
    return text;
}
