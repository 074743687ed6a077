// Console output: text written to standard output in colour. Two stacks hold the current text
// (foreground) and background colours; before each write the two top colours are applied to the
// console as a text attribute, which reaches a terminal as an ANSI escape sequence. Every write
// holds the log's lock, so the colours of one write never mix with another's.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/system/LogLevel.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <mutex>

// The lock of every console write: the log's own, re-entrant lock.
std::recursive_mutex& GetConsoleLock();

// The two colour stacks: the foreground starts with opaque white, the background with (0, 0, 0, 0).
// Each keeps at most 20 colours and never gives up its first one: such pushes and pops are
// refused (false). The push, pop and set operations take no lock: threads that change colours
// concurrently must hold GetConsoleLock around them.
qSConsoleColorStack& GetConsoleForegroundStack();
qSConsoleColorStack& GetConsoleBackgroundStack();

// Push or pop one colour on both stacks; refused (nothing changes) unless both stacks can do it.
bool PushConsoleColors(const qCColor& foreground, const qCColor& background);
bool PopConsoleColors();
bool PushConsoleForeground(const qCColor& color);
bool PopConsoleForeground();
// Replaces the top colour.
void SetConsoleForeground(const qCColor& color);
bool PushConsoleBackground(const qCColor& color);
bool PopConsoleBackground();
void SetConsoleBackground(const qCColor& color);

// The text attribute of two colours: a component above 0.5 sets its bit, foreground red 4, green
// 2, blue 1, alpha 8 (bright); background red 64, green 32, blue 16, alpha 128.
u16 GetConsoleTextAttribute(const qCColor& foreground, const qCColor& background);
// The ANSI sequence of an attribute. The attribute of the base colours (bright white on black)
// gives the terminal's own colours, so plain text keeps the user's theme; a black background is
// the terminal's background.
void AppendConsoleAttributeEscape(u16 attribute, qCTString<qChar>& out);

// When colours reach standard output: only when it is a terminal (the default), always, never.
enum class qEConsoleColorMode : u32
{
    Terminal,
    Always,
    Never,
};
void SetConsoleColorMode(qEConsoleColorMode mode);
qEConsoleColorMode GetConsoleColorMode();
// Whether escape sequences are written to standard output now.
bool IsConsoleColored();

// Applies the two top colours unless they are the ones applied last. True when they changed
// (the escape sequence is then written when colours reach standard output).
bool ApplyConsoleColors();
// Under the console lock: applies the colours and writes text to standard output.
void WriteConsoleText(const char* text);
// Under the console lock: writes text in the foreground colour, then gives the console back the
// colours of the stacks, which are left as they were.
void WriteConsoleTextInColor(const qCColor& foreground, const char* text);

// The escape sequence of one of eight exact colours (black, red, green, yellow, blue, magenta,
// cyan and white, opaque): "\033[30m" to "\033[37m"; the empty text for any other colour.
qCTStringRef<qChar> GetAnsiColorCode(const qCColor& color);

// Move the terminal's cursor count columns forward or back (nothing unless colours reach standard
// output, so that no escape sequence lands in a file).
void PrintCursorForward(u32 count);
void PrintCursorBack(u32 count);

// There is no console window to carry an icon: false, for a path that names no ".ico" or ".bmp"
// file (without regard to case) as for any other.
bool SetConsoleIcon(const qCTStringRef<qChar>& path);
// A terminal keeps its own size and scroll-back: nothing to do.
void SetConsoleBufferSize(u16 columns, u16 rows);

// Waits until Enter is pressed when standard input is a terminal; returns at once otherwise (a
// file or a pipe on standard input is left unread).
void PauseConsole();
