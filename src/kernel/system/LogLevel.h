// Log levels with their names, line tags and console colours; line endings; the console colour
// stack that coloured output pushes and pops around a message.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "kernel/color/Color.h"

struct qSLogLevel
{
    enum EType : u32
    {
        Trace,
        Debug,
        Info,
        Warn,
        Error,
        Fatal,
        Count // also the result of a failed lookup
    };
};

struct qSLineEnding
{
    enum EType : u32
    {
        None,
        CarriageReturn,
        CarriageReturnLineFeed,
        LineFeed,
        Count
    };
};

// The level whose name equals the text (case-sensitive); qSLogLevel::Count when none does.
qSLogLevel::EType LogLevelFromName(const qCTStringRef<qChar>& name);
// "Trace" ... "Fatal"; the empty text for a level out of range.
qCTStringRef<qChar> GetLogLevelName(u32 level);
// Eight characters for the start of a log line; the empty text for a level out of range.
qCTStringRef<qChar> GetLogLevelTag(u32 level);
// The console colour of a level; white for a level out of range.
const qCColor& GetLogLevelColor(u32 level);
// "", "\r", "\r\n", "\n"; the empty text for a kind out of range.
qCTStringRef<qChar> GetLineEndingText(u32 kind);

// A stack of up to 20 colours. The first colour stays: a push on a full stack and a pop of the
// last colour are refused (false).
struct qSConsoleColorStack
{
    static constexpr u32 kCapacity = 20;

    u32 m_uDepth = 0;
    qCColor m_aColors[kCapacity];

    explicit qSConsoleColorStack(const qCColor& first) { Push(first); }

    bool Push(const qCColor& color);
    bool Pop();
    const qCColor& Top() const { return m_aColors[m_uDepth - 1]; }
    u32 GetDepth() const { return m_uDepth; }
};
