#include "kernel/system/UserName.h"

#include <gtest/gtest.h>

#include <string>

TEST(UserNameTest, AppendsToWhatIsThere)
{
    qCTString<qChar> user("user=");
    AppendUserName(user);
    EXPECT_EQ(std::string(user.CStr(), user.GetLength()).rfind("user=", 0), 0u);
}
