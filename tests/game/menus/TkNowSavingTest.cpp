// The now-saving indicator: its dots cycle every 0.2 s while its time runs, and a hide request
// waits for the end of its three seconds; a saves context's operations show it with the label of
// their kind and ask for the hide when they finish.
#include "game/menus/TkNowSaving.h"

#include "game_framework/SavesSceneContext.h"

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

// At two frames a second the game's step is a tenth of a second; the indicator counts the clock's
// half seconds and is gone three seconds after it showed.
TEST(TkNowSaving, ItsThreeSecondsAreTheClocksAtTwoFramesASecond)
{
    EnsureMetaStarted();
    qCUIWindow window;
    qCTkNowSaving saving;
    saving.Bind(&window, nullptr);
    u64 clock = 7000000;
    saving.UpdateOnClock(clock);
    saving.Show();
    saving.RequestHide();
    for (int frame = 0; frame < 5; ++frame)
        saving.UpdateOnClock(clock += 500000);
    EXPECT_TRUE(saving.IsShown());
    EXPECT_NEAR(saving.GetRemaining(), 0.5f, 1e-5f);
    saving.UpdateOnClock(clock += 500000);
    EXPECT_FALSE(saving.IsShown());
    // A clock that does not move (or steps back) moves nothing.
    saving.Show();
    saving.UpdateOnClock(clock);
    saving.UpdateOnClock(clock - 1000);
    EXPECT_FLOAT_EQ(saving.GetRemaining(), 3.0f);
}

TEST(TkNowSaving, OperationsShowTheirLabelAndTheirEndAsksForTheHide)
{
    EnsureMetaStarted();
    auto* window = new qCUIWindow();
    auto* load = new qCUILabel();
    load->SetName("LOAD_LABEL"_qs);
    auto* save = new qCUILabel();
    save->SetName("SAVE_LABEL"_qs);
    window->AddChild(load);
    window->AddChild(save);
    qCSavesSceneContext saves;
    qCTkNowSaving saving;
    saving.Bind(window, nullptr);
    saving.Listen(&saves);
    qSSaveRequest request;
    request.m_eTarget = SaveTarget_Slot;
    for (const i32 operation : {i32(SaveOperation_Load), i32(SaveOperation_Save), i32(SaveOperation_Delete)})
    {
        SCOPED_TRACE(operation);
        request.m_eOperation = operation;
        saves.m_oOnRequestStarted.Invoke(&request);
        EXPECT_TRUE(saving.IsShown());
        EXPECT_FLOAT_EQ(saving.GetRemaining(), qCTkNowSaving::kDisplayTime);
        EXPECT_EQ(load->IsVisible(), operation == SaveOperation_Load);
        EXPECT_EQ(save->IsVisible(), operation != SaveOperation_Load);
        // A quick end keeps it for the rest of its time.
        saves.m_oOnRequestFinished.Invoke(&request);
        saving.Update(1.0f);
        EXPECT_TRUE(saving.IsShown());
        saving.Update(2.0f);
        EXPECT_FALSE(saving.IsShown());
    }
    // A second start while it shows restarts its time.
    saves.m_oOnRequestStarted.Invoke(&request);
    saving.Update(2.0f);
    saves.m_oOnRequestStarted.Invoke(&request);
    EXPECT_FLOAT_EQ(saving.GetRemaining(), qCTkNowSaving::kDisplayTime);
    // Listening stopped: nothing more reaches it.
    saving.Listen(nullptr);
    saving.Update(5.0f);
    saves.m_oOnRequestStarted.Invoke(&request);
    EXPECT_FLOAT_EQ(saving.GetRemaining(), 0.0f);
    saving.Bind(nullptr, nullptr);
    window->CloseAndDelete();
}
