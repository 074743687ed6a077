/*
 * Checks that the user name is appended after existing text, which must survive unchanged.
 */
#include "kernel/system/UserName.h"

#include <gtest/gtest.h>

#include <string>

TEST(UserNameTest, AppendsToWhatIsThere)
{
    qCTString<qChar> user("user=");
    ASSERT_TRUE(GetUserNameText(user));
    EXPECT_GT(user.GetLength(), 5u);
    EXPECT_EQ(std::string(user.CStr(), user.GetLength()).rfind("user=", 0), 0u);
}
