/*
 * Maps levels and line endings to fixed text and colours through tables indexed by the enum value,
 * and keeps a bounded stack of colours. The index is checked before a table is read, so a number
 * past the enum gets a fallback.
 */
#include "kernel/system/LogLevel.h"

namespace
{
// The order must follow qSLogLevel::EType, as it must in the tags and the colours; a level
// inserted into the enum needs its row at the same place in all three.
constexpr qCTStringRef<qChar> kLevelNames[qSLogLevel::Count] = {
    "Trace"_qs, "Debug"_qs, "Info"_qs, "Warn"_qs, "Error"_qs, "Fatal"_qs,
};

constexpr qCTStringRef<qChar> kLevelTags[qSLogLevel::Count] = {
    "TRACE   "_qs, "DEBUG   "_qs, "INFO    "_qs, "WARN *  "_qs, "ERROR **"_qs, "FATAL *!"_qs,
};

constexpr qCTStringRef<qChar> kLineEndings[qSLineEnding::Count] = {
    ""_qs, "\r"_qs, "\r\n"_qs, "\n"_qs,
};
} // namespace

qSLogLevel::EType LogLevelFromName(const qCTStringRef<qChar>& name)
{
    for (u32 i = 0; i < qSLogLevel::Count; ++i)
        if (kLevelNames[i] == name)
            return qSLogLevel::EType(i);
    return qSLogLevel::Count;
}

qCTStringRef<qChar> GetLogLevelName(u32 level)
{
    return level < qSLogLevel::Count ? kLevelNames[level] : ""_qs;
}

qCTStringRef<qChar> GetLogLevelTag(u32 level)
{
    return level < qSLogLevel::Count ? kLevelTags[level] : ""_qs;
}

const qCColor& GetLogLevelColor(u32 level)
{
    // Static because the function returns a reference into the table.
    static const qCColor s_aColors[qSLogLevel::Count] = {
        {1.0f, 1.0f, 1.0f, 1.0f}, // Trace: white
        {0.0f, 1.0f, 1.0f, 1.0f}, // Debug: cyan
        {0.0f, 1.0f, 0.0f, 1.0f}, // Info: green
        {1.0f, 1.0f, 0.0f, 1.0f}, // Warn: yellow
        {1.0f, 0.0f, 0.0f, 1.0f}, // Error: red
        {1.0f, 0.0f, 0.0f, 1.0f}, // Fatal: red
    };
    return level < qSLogLevel::Count ? s_aColors[level] : qCColor::White;
}

qCTStringRef<qChar> GetLineEndingText(u32 kind)
{
    return kind < qSLineEnding::Count ? kLineEndings[kind] : ""_qs;
}

bool qSConsoleColorStack::Push(const qCColor& color)
{
    // The constructor pushes the first colour, so the depth runs from 1 to 20 and Top has an entry
    // to read.
    if (m_uDepth >= kCapacity)
        return false;
    m_aColors[m_uDepth++] = color;
    return true;
}

bool qSConsoleColorStack::Pop()
{
    if (m_uDepth <= 1)
        return false;
    // The freed slot goes back to white: from depth 3, index 2 is reset and index 1 becomes the
    // top.
    m_aColors[--m_uDepth] = qCColor::White;
    return true;
}
