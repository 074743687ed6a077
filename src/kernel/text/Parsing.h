// Number parsing over the C library's conversions, and bounded formatting into fixed buffers.
//
// Each parser returns the value and sets *success when given. Wide texts are read through their
// ASCII units (any other unit ends the number). The narrow ParseU32 is in TextView.h.
#pragma once

#include "platform/Types.h"

// Unsigned 16-bit decimal (as "%hu": blanks and a sign accepted, the value cut to 16 bits).
u16 ParseU16(const qChar* text, bool* success = nullptr);
u16 ParseU16(const qCharW* text, bool* success = nullptr);
// Hexadecimal (as "%x": an optional "0x" prefix; the value cut to 32 bits).
u32 ParseHex32(const qChar* text, bool* success = nullptr);
u32 ParseHex32(const qCharW* text, bool* success = nullptr);
// "0x" followed by up to 16 hexadecimal digits: all 64 bits of a pointer.
void* ParsePointer(const qChar* text, bool* success = nullptr);
void* ParsePointer(const qCharW* text, bool* success = nullptr);
// Signed 64-bit decimal; fails out of range.
i64 ParseI64(const qChar* text, bool* success = nullptr);
i64 ParseI64(const qCharW* text, bool* success = nullptr);
// Unsigned 64-bit decimal (a sign is accepted as the C library does).
u64 ParseU64(const qChar* text, bool* success = nullptr);
u64 ParseU64(const qCharW* text, bool* success = nullptr);
// Unsigned 32-bit decimal: fails without digits, out of range, and for negative numbers.
u32 ParseU32(const qCharW* text, bool* success = nullptr);
// Signed 32-bit decimal; values beyond the range saturate.
i32 ParseI32(const qChar* text, bool* success = nullptr);
i32 ParseI32(const qCharW* text, bool* success = nullptr);

// Returns x; ok is false only for plus or minus infinity.
f32 IsNotInfinite(f32 x, bool& ok);

// scanf-style reading; the number of fields assigned. The wide form takes numeric conversions
// only: a format with a text conversion (s, c, [) assigns nothing and gives 0.
[[gnu::format(scanf, 2, 3)]] int ScanFormatted(const qChar* text, const qChar* format, ...);
int ScanFormatted(const qCharW* text, const qCharW* format, ...);

// printf into buffer: at most size - 1 characters, always terminated, a longer result cut.
// Returns the number of characters written. Wide formats take narrow text for "%s".
[[gnu::format(printf, 3, 4)]] u32 FormatBounded(qChar* buffer, i32 size, const char* format, ...);
u32 FormatBounded(qCharW* buffer, i32 size, const qCharW* format, ...);
// As FormatBounded; true when the result was cut (written is then size - 1), false with written
// the whole length otherwise.
[[gnu::format(printf, 4, 5)]] bool FormatBoundedChecked(u32& written, qChar* buffer, i32 size, const char* format, ...);
bool FormatBoundedChecked(u32& written, qCharW* buffer, i32 size, const qCharW* format, ...);
