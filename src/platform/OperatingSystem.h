// What the operating system says about itself: the kernel (uname) and the distribution
// (/etc/os-release, else /usr/lib/os-release).
#pragma once

#include <string>

// "<distribution> (<kernel> <release>, <machine>)", e.g. "Debian GNU/Linux 12 (bookworm) (Linux
// 6.1.0-18-amd64, x86_64)"; the kernel's name stands for the distribution when no os-release file
// names it. False when uname fails.
bool GetPlatformOsDescription(std::string& out);
// The distribution's name in an os-release text: PRETTY_NAME, else NAME and VERSION; quotes and
// escapes removed. Empty when the text names none.
std::string ParseOsReleaseName(const std::string& text);
