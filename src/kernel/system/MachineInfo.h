// The machine's name and the description of its operating system.
#pragma once

#include "kernel/text/String.h"

// The longest computer name and operating-system description kept, in bytes.
inline constexpr u32 kMaxComputerNameLength = 128;
inline constexpr u32 kMaxOperatingSystemTextLength = 255;

// Appends the machine's host name (cut to kMaxComputerNameLength bytes); nothing when the system
// gives none.
void GetComputerNameText(qCTString<qChar>& out);

// Describes the operating system ("Debian GNU/Linux 12 (bookworm) (Linux 6.1.0, x86_64)"), cut to
// kMaxOperatingSystemTextLength bytes at a character boundary; false (the description empty) when
// the system could not be asked.
bool DescribeOperatingSystem();
// The description DescribeOperatingSystem made last.
const char* GetOperatingSystemDescription();
// Appends a fresh description; false (nothing appended) when there is none.
bool GetOperatingSystemText(qCTString<qChar>& out);
// A Windows version test that never holds here.
bool IsWindowsVersion5();
