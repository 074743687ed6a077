/*
 * Turns the top colours of two stacks into a 16-bit text attribute and then into an ANSI sequence
 * on standard output. A write goes through ApplyConsoleColors, which compares the stack tops with
 * the pair applied last and emits a sequence only when they differ and colours are enabled. The
 * stacks and the last applied pair are function-local statics shared by the whole process. The
 * stack functions take no lock, while the writing functions hold the log's lock from applying the
 * colours until the text is flushed.
 */
#include "kernel/system/Console.h"

#include "kernel/system/Log.h"
#include "platform/Console.h"

#include <atomic>
#include <cstdio>

namespace
{
// Alpha 0 keeps this distinct from the opaque white at the bottom of the foreground stack, so the
// first ApplyConsoleColors sees a change even if nobody has pushed a colour.
constexpr qCColor kClear(0.0f, 0.0f, 0.0f, 0.0f);

// Constant initialisation makes the mode readable by code that runs before or during the dynamic
// initialisation of other globals.
constinit std::atomic<qEConsoleColorMode> gColorMode{qEConsoleColorMode::Terminal};

// The colours applied last, under the console lock.
struct qSAppliedColors
{
    qCColor m_Foreground = kClear;
    qCColor m_Background = kClear;
};

qSAppliedColors& AppliedColors()
{
    static qSAppliedColors s_Applied;
    return s_Applied;
}

void WriteRaw(const char* text, size_t length)
{
    std::fwrite(text, 1, length, stdout);
}

// Bits red 4, green 2, blue 1 of the attribute as an ANSI colour number (red 1, green 2, blue 4).
int AnsiIndex(u16 bits)
{
    // Red and blue trade places while green keeps the value 2: attribute 4 (red) gives 1, and 6
    // (red and green) gives 1 | 2 = 3, yellow. The brightness bit 8 is ignored here; the caller
    // picks the bright range.
    return ((bits & 4) ? 1 : 0) | (bits & 2) | ((bits & 1) ? 4 : 0);
}

// The cursor moves are terminal controls: ESC, "[", the count and the letter; written only where
// the colours go, since in a file they would be stray bytes.
void PrintCursorMove(u32 count, char direction)
{
    std::lock_guard<std::recursive_mutex> lock(GetConsoleLock());
    if (!IsConsoleColored())
        return;
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "\033[%u%c", count, direction);
    if (n > 0)
    {
        WriteRaw(text, size_t(n));
        std::fflush(stdout);
    }
}
} // namespace

// The lock must stay re-entrant: WriteConsoleTextInColor holds it while calling WriteConsoleText,
// which holds it while calling ApplyConsoleColors, and all three lock it.
std::recursive_mutex& GetConsoleLock()
{
    return GetLogLock();
}

qSConsoleColorStack& GetConsoleForegroundStack()
{
    static qSConsoleColorStack s_Stack(qCColor::White);
    return s_Stack;
}

qSConsoleColorStack& GetConsoleBackgroundStack()
{
    static qSConsoleColorStack s_Stack(kClear);
    return s_Stack;
}

bool PushConsoleColors(const qCColor& foreground, const qCColor& background)
{
    qSConsoleColorStack& front = GetConsoleForegroundStack();
    qSConsoleColorStack& back = GetConsoleBackgroundStack();
    // Both or neither, so that the pair is popped together again.
    if (front.GetDepth() >= qSConsoleColorStack::kCapacity || back.GetDepth() >= qSConsoleColorStack::kCapacity)
        return false;
    front.Push(foreground);
    back.Push(background);
    return true;
}

bool PopConsoleColors()
{
    qSConsoleColorStack& front = GetConsoleForegroundStack();
    qSConsoleColorStack& back = GetConsoleBackgroundStack();
    if (front.GetDepth() <= 1 || back.GetDepth() <= 1)
        return false;
    front.Pop();
    back.Pop();
    return true;
}

bool PushConsoleForeground(const qCColor& color)
{
    return GetConsoleForegroundStack().Push(color);
}

bool PopConsoleForeground()
{
    return GetConsoleForegroundStack().Pop();
}

void SetConsoleForeground(const qCColor& color)
{
    qSConsoleColorStack& stack = GetConsoleForegroundStack();
    // The index cannot wrap below zero, because a stack never gives up its first colour and so its
    // depth is at least 1.
    stack.m_aColors[stack.GetDepth() - 1] = color;
}

bool PushConsoleBackground(const qCColor& color)
{
    return GetConsoleBackgroundStack().Push(color);
}

bool PopConsoleBackground()
{
    return GetConsoleBackgroundStack().Pop();
}

void SetConsoleBackground(const qCColor& color)
{
    qSConsoleColorStack& stack = GetConsoleBackgroundStack();
    stack.m_aColors[stack.GetDepth() - 1] = color;
}

u16 GetConsoleTextAttribute(const qCColor& foreground, const qCColor& background)
{
    u16 attribute = 0;
    // The comparison is strict, so a component of exactly 0.5 leaves its bit clear. Opaque white
    // gives 4 + 2 + 1 + 8 = 15, and the clear background adds 0, which is the base attribute 15.
    attribute |= foreground.m_fR > 0.5f ? 4 : 0;
    attribute |= foreground.m_fG > 0.5f ? 2 : 0;
    attribute |= foreground.m_fB > 0.5f ? 1 : 0;
    attribute |= foreground.m_fA > 0.5f ? 8 : 0;
    attribute |= background.m_fR > 0.5f ? 64 : 0;
    attribute |= background.m_fG > 0.5f ? 32 : 0;
    attribute |= background.m_fB > 0.5f ? 16 : 0;
    attribute |= background.m_fA > 0.5f ? 128 : 0;
    return attribute;
}

void AppendConsoleAttributeEscape(u16 attribute, qCTString<qChar>& out)
{
    // The low four bits are the foreground and the next four the background, both laid out as blue
    // 1, green 2, red 4, bright 8.
    const u16 front = attribute & 0xF;
    const u16 back = (attribute >> 4) & 0xF;
    if (front == 0xF && back == 0)
    {
        out.Append("\033[0m"_qs);
        return;
    }
    // The leading 0 resets earlier colours first. Without it an old background would linger, since
    // a black background writes no code of its own. Attribute 0x4C, bright red on red, becomes
    // "\033[0;91;41m": 90 + 1 and 40 + 1.
    out.Append("\033[0;"_qs);
    // Bright white over a coloured background uses 39, the terminal's default text colour, in line
    // with the plain reset used for the base attribute.
    if (front == 0xF)
        out.Append("39"_qs);
    else
        out.AppendFormat("%d", ((front & 8) ? 90 : 30) + AnsiIndex(front));
    if (back != 0)
        out.AppendFormat(";%d", ((back & 8) ? 100 : 40) + AnsiIndex(back));
    out.AppendChar('m');
}

void SetConsoleColorMode(qEConsoleColorMode mode)
{
    // Relaxed order is enough because the mode stands alone: no other data is published through
    // it.
    gColorMode.store(mode, std::memory_order_relaxed);
}

qEConsoleColorMode GetConsoleColorMode()
{
    return gColorMode.load(std::memory_order_relaxed);
}

bool IsConsoleColored()
{
    switch (GetConsoleColorMode())
    {
    case qEConsoleColorMode::Always:
        return true;
    case qEConsoleColorMode::Never:
        return false;
    default:
        return IsPlatformTerminal(qEPlatformStream::Output);
    }
}

bool ApplyConsoleColors()
{
    std::lock_guard<std::recursive_mutex> lock(GetConsoleLock());
    const qCColor& front = GetConsoleForegroundStack().Top();
    const qCColor& back = GetConsoleBackgroundStack().Top();
    qSAppliedColors& applied = AppliedColors();
    if (front == applied.m_Foreground && back == applied.m_Background)
        return false;
    if (IsConsoleColored())
    {
        qCTString<qChar> escape;
        AppendConsoleAttributeEscape(GetConsoleTextAttribute(front, back), escape);
        WriteRaw(escape.GetData(), escape.GetLength());
    }
    // Recorded even when no sequence was written, so the result reports a change of colours, not
    // that anything reached the output.
    applied.m_Foreground = front;
    applied.m_Background = back;
    return true;
}

void WriteConsoleText(const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(GetConsoleLock());
    ApplyConsoleColors();
    std::fputs(text ? text : "", stdout);
    std::fflush(stdout);
}

void WriteConsoleTextInColor(const qCColor& foreground, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(GetConsoleLock());
    qSConsoleColorStack& stack = GetConsoleForegroundStack();
    // Held by value, because the path for a full stack overwrites the very slot this colour comes
    // from and needs it again to restore it.
    const qCColor top = stack.Top();
    const bool pushed = stack.Push(foreground);
    // A full stack lends its top colour for this one write.
    if (!pushed)
        SetConsoleForeground(foreground);
    WriteConsoleText(text);
    if (pushed)
        stack.Pop();
    else
        SetConsoleForeground(top);
    // The log writes its lines to standard output without applying the stacks' colours, so the
    // console gets them back now; otherwise those lines, and the shell after exit, would carry
    // this colour.
    ApplyConsoleColors();
    // ApplyConsoleColors does not flush, so without this the restoring sequence could sit in the
    // buffer after the text is already visible.
    std::fflush(stdout);
}

qCTStringRef<qChar> GetAnsiColorCode(const qCColor& color)
{
    struct SCode
    {
        qCColor m_Color;
        qCTStringRef<qChar> m_sCode;
    };
    static const SCode s_aCodes[] = {
        {{0, 0, 0, 1}, "\033[30m"_qs}, {{1, 0, 0, 1}, "\033[31m"_qs}, {{0, 1, 0, 1}, "\033[32m"_qs},
        {{1, 1, 0, 1}, "\033[33m"_qs}, {{0, 0, 1, 1}, "\033[34m"_qs}, {{1, 0, 1, 1}, "\033[35m"_qs},
        {{0, 1, 1, 1}, "\033[36m"_qs}, {{1, 1, 1, 1}, "\033[37m"_qs},
    };
    // Alpha takes part in the match: (1, 0, 0, 1) finds "\033[31m", while the same red with alpha
    // 0 falls through to the empty text.
    for (const SCode& code : s_aCodes)
        if (code.m_Color == color)
            return code.m_sCode;
    return ""_qs;
}

void PrintCursorForward(u32 count)
{
    PrintCursorMove(count, 'C');
}

void PrintCursorBack(u32 count)
{
    PrintCursorMove(count, 'D');
}

bool SetConsoleIcon(const qCTStringRef<qChar>& path)
{
    if (path.GetLength() < 4 || !(path.EndsWithNoCase(".ico"_qs) || path.EndsWithNoCase(".bmp"_qs)))
        return false;
    // A terminal has no window whose icon the program could set.
    return false;
}

void SetConsoleBufferSize(u16 columns, u16 rows)
{
    (void)columns;
    (void)rows;
}

void PauseConsole()
{
    if (!IsPlatformTerminal(qEPlatformStream::Input))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(GetConsoleLock());
        std::fputs("Press Enter to continue . . . ", stdout);
        std::fflush(stdout);
    }
    // Not under the lock: other threads keep writing while the user reads.
    SkipPlatformInputLine();
}
