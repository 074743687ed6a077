// Routes the platform layer's display calls and message boxes to a record for one test, and puts
// everything back afterwards.
#pragma once

#include "kernel/system/Cursor.h"
#include "kernel/system/DisplayAwake.h"
#include "kernel/system/Process.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What reached the platform layer.
struct qSPlatformCallRecord
{
    // Calls in order of arrival, so a test can check the sequence as well as the content.
    std::vector<std::string> m_aCalls;
    bool m_bCursorShown = true;
};
// Being inline, this is one object shared by all the sources that include the header.
inline qSPlatformCallRecord gPlatformCalls;

class PlatformCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gPlatformCalls = {};
        const qSDisplayCalls calls{&RecordScreenSaver, &RecordCursor};
        SetDisplayCalls(&calls);
        m_pPreviousBox = SetMessageBoxPresenter(&RecordBox);
        m_bHeadless = IsHeadless();
    }
    void TearDown() override
    {
        // The cursor and sleep state are reset while the recorders are still installed, so these
        // calls end in the record. Only then are the display calls replaced.
        SetCursorHidden(0);
        AllowDisplaySleep();
        SetDisplayCalls(nullptr);
        SetMessageBoxPresenter(m_pPreviousBox);
        SetHeadless(m_bHeadless);
    }

    static bool RecordCursor(bool show)
    {
        gPlatformCalls.m_aCalls.push_back(show ? "show" : "hide");
        // Remembered so that a box recorded later can tell whether the cursor was visible at that
        // moment.
        gPlatformCalls.m_bCursorShown = show;
        return true;
    }
    static bool RecordScreenSaver(bool enabled)
    {
        // Enabling the screen saver means that the display may sleep, hence "sleep" for true and
        // "awake" for false.
        gPlatformCalls.m_aCalls.push_back(enabled ? "sleep" : "awake");
        return true;
    }
    static i32 RecordBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer)
    {
        // The caption is written before the text, the reverse of the parameter order.
        gPlatformCalls.m_aCalls.push_back(std::string("box ") + caption + ":" + text + ":" + std::to_string(u32(icon)) +
                                          (gPlatformCalls.m_bCursorShown ? " cursor" : " no cursor"));
        return defaultAnswer;
    }

    qTMessageBoxPresenter m_pPreviousBox = nullptr;
    bool m_bHeadless = false;
};
