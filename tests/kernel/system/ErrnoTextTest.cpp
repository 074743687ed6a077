/*
 * Checks that an error code and its library text are appended in the form "Errno = 2 : ...", for a
 * given code and for the current errno.
 */
#include "kernel/system/ErrnoText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}
} // namespace

TEST(ErrnoTextTest, CodeAndLibraryText)
{
    qCTString<qChar> text;
    AppendErrnoText(text, ENOENT);
    EXPECT_EQ(Narrow(text).rfind("Errno = 2 : ", 0), 0u);
    // The prefix alone is 12 characters, so more means a description follows; its wording is left
    // open because it belongs to the library.
    EXPECT_GT(text.GetLength(), 12u);
    errno = EACCES;
    EXPECT_EQ(GetErrno(), EACCES);
    qCTString<qChar> current;
    AppendErrnoText(current);
    EXPECT_EQ(Narrow(current).rfind("Errno = 13 : ", 0), 0u);
    // A code the library does not know still gets a text.
    qCTString<qChar> unknown;
    AppendErrnoText(unknown, 99999);
    EXPECT_GT(Narrow(unknown).size(), std::string("Errno = 99999 : ").size());
}
