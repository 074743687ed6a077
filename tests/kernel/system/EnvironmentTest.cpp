/*
 * Checks reading and writing environment variables: the length limit on reading, appending to the
 * output, removal by null, and refused names.
 */
#include "kernel/system/Environment.h"

#include "platform/EnvironmentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(EnvironmentTest, ValuesUpToTheLimit)
{
    ScopedEnv restore("Q_ENV_TEST", nullptr);
    qCTString<qChar> out("[");
    EXPECT_FALSE(GetEnvironmentValue("Q_ENV_TEST", out));

    struct Case
    {
        std::string value;
        bool read;
    };
    // The limit is 250 characters and applies to reading only: the 251-character value is set
    // successfully but not returned. An empty value counts as read, which distinguishes it from a
    // missing variable.
    const Case cases[] = {
        {"plain", true},
        {"", true},
        {std::string(250, 'v'), true},
        {std::string(251, 'v'), false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(SetEnvironmentValue("Q_ENV_TEST", c.value.c_str()));
        qCTString<qChar> value("[");
        EXPECT_EQ(GetEnvironmentValue("Q_ENV_TEST", value), c.read) << c.value.size();
        // Appended when read; nothing appended otherwise.
        EXPECT_EQ(std::string(value.CStr(), value.GetLength()), c.read ? "[" + c.value : "[") << c.value.size();
    }

    // A null value removes the variable; names the environment cannot hold are refused.
    ASSERT_TRUE(SetEnvironmentValue("Q_ENV_TEST", nullptr));
    EXPECT_FALSE(GetEnvironmentValue("Q_ENV_TEST", out));
    EXPECT_FALSE(SetEnvironmentValue("", "x"));
    EXPECT_FALSE(SetEnvironmentValue("A=B", "x"));
    EXPECT_FALSE(SetEnvironmentValue(nullptr, "x"));
    EXPECT_FALSE(GetEnvironmentValue(nullptr, out));
    // Every failed read above used this same text, so the lone bracket shows that none of them
    // appended anything.
    EXPECT_EQ(std::string(out.CStr()), "[");
}
