// The now-saving indicator: its dots cycle every 0.2 s while its time runs, and a hide request
// waits for the end of its three seconds.
#include "game/menus/TkNowSaving.h"

#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TkNowSaving, DotsCycleAndAHideWaitsForTheDisplayTime)
{
    EnsureMetaStarted();
    qCUIWindow window;
    qCUILabel label;
    qCTkNowSaving saving;
    saving.Bind(&window, &label);
    saving.Show();
    // Steps of 0.125 s: a new text when the 0.2 s step has run out.
    std::vector<std::string> texts;
    for (int step = 0; step < 8; ++step)
    {
        saving.Update(0.125f);
        if (texts.empty() || texts.back() != label.GetText().CStr())
            texts.push_back(label.GetText().CStr());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{".", "..", "...", "."}));
    // One second in: the request waits.
    saving.RequestHide();
    EXPECT_TRUE(saving.IsShown());
    for (int step = 0; step < 15 && saving.IsShown(); ++step)
        saving.Update(0.125f);
    EXPECT_TRUE(saving.IsShown());
    saving.Update(0.125f);
    EXPECT_FALSE(saving.IsShown());
    EXPECT_FLOAT_EQ(saving.GetRemaining(), 0.0f);
    // Shown again and asked to hide after its time: hidden at once.
    saving.Show();
    for (int step = 0; step < 24; ++step)
        saving.Update(0.125f);
    EXPECT_TRUE(saving.IsShown());
    saving.RequestHide();
    EXPECT_FALSE(saving.IsShown());
}
