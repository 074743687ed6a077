#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gShown;

i32 Present(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer)
{
    gShown = std::string(caption) + "|" + text + "|" + std::to_string(u32(icon));
    return defaultAnswer + 10;
}
} // namespace

TEST(PlatformMessageBox, OnlyAnInstalledPresenterShowsAndAnswers)
{
    const qTMessageBoxPresenter previous = SetMessageBoxPresenter(nullptr);
    i32 answer = -1;
    EXPECT_FALSE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 7, answer));
    EXPECT_EQ(answer, 7);

    EXPECT_EQ(SetMessageBoxPresenter(&Present), nullptr);
    EXPECT_TRUE(ShowPlatformMessageBox("text", "caption", qEMessageBoxIcon::Error, 7, answer));
    EXPECT_EQ(answer, 17);
    EXPECT_EQ(gShown, "caption|text|2");
    EXPECT_TRUE(ShowPlatformMessageBox(nullptr, nullptr, qEMessageBoxIcon::Question, 0, answer));
    EXPECT_EQ(gShown, "||3");

    EXPECT_EQ(SetMessageBoxPresenter(previous), &Present);
}
