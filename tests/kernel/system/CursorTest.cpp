/*
 * Exercises the cursor functions through a table of replaced desktop calls, each of which appends
 * a line to gPlatformCalls. The tests then compare that list, so they check the order of desktop
 * calls and also the calls that must not happen. Hidden state, shape and application cursor
 * outlive a single call, so each step depends on the ones before it, and the list is cleared where
 * a test wants to look at later steps alone. The second fixture adds recorders for shapes, image
 * cursors and clipping on top of the question support.
 */
#include "kernel/system/Cursor.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/MessageBoxQuestionTestSupport.h"
#include "kernel/system/PlatformCallsTestSupport.h"

#include <gtest/gtest.h>

using CursorTest = PlatformCallsTest;

TEST_F(CursorTest, CallsOnlyOnChange)
{
    SetCursorHidden(1);
    // The value changes from 1 to 5 and is read back as 5, but the cursor was already hidden, so
    // no second "hide" is recorded.
    SetCursorHidden(5);
    EXPECT_EQ(IsCursorHidden(), 5);
    SetCursorHidden(0);
    SetCursorHidden(0);
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"hide", "show"}));

    // Visibility shares the state with the wish: only changes reach the desktop.
    gPlatformCalls.m_aCalls.clear();
    // The cursor is already visible after SetCursorHidden(0), so this adds nothing; the single
    // "hide" comes from the first SetCursorVisible(false).
    SetCursorVisible(true);
    SetCursorVisible(false);
    SetCursorVisible(false);
    EXPECT_FALSE(IsCursorVisible());
    SetCursorHidden(0);
    EXPECT_TRUE(IsCursorVisible());
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"hide", "show"}));
}

namespace
{
// Stands for an image cursor the desktop made.
struct qSFakeCursor
{
    // Written into the recorded lines, which is how the expected lists tell one cursor from
    // another.
    int m_iId = 0;
};

// Also records shapes, image cursors, clipping and the position.
class CursorShapeTest : public PlatformQuestionsTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the table installed at the end of this method has to be the
        // one in force during the test.
        PlatformQuestionsTest::SetUp();
        qSDisplayCalls calls{&RecordScreenSaver, &RecordCursor};
        calls.m_pSetSystemCursor = [](u32 shape) {
            gPlatformCalls.m_aCalls.push_back("shape " + std::to_string(shape));
            return true;
        };
        calls.m_pSetImageCursor = [](qSPlatformCursor* cursor) {
            gPlatformCalls.m_aCalls.push_back("image " + std::to_string(Fake(cursor)->m_iId));
            return true;
        };
        calls.m_pDestroyCursor = [](qSPlatformCursor* cursor) {
            gPlatformCalls.m_aCalls.push_back("destroy " + std::to_string(Fake(cursor)->m_iId));
        };
        calls.m_pClipCursor = [](const i32* rect) {
            gPlatformCalls.m_aCalls.push_back(rect ? "clip " + std::to_string(rect[0]) + "," + std::to_string(rect[1]) +
                                                         "," + std::to_string(rect[2]) + "," + std::to_string(rect[3])
                                                   : std::string("release"));
            return true;
        };
        // Fixed coordinates, one of them negative, show that the values pass through with their
        // sign.
        calls.m_pGetCursorPosition = [](i32& x, i32& y) {
            x = 12;
            y = -3;
            return true;
        };
        SetDisplayCalls(&calls);
    }
    void TearDown() override
    {
        // The application cursor is dropped before the shape is set, because a shape request is
        // ignored while an application cursor shows.
        SetApplicationCursor(nullptr);
        SetCursorShape(qCursorShapeArrow);
        PlatformQuestionsTest::TearDown();
    }

    // The handle is only ever a disguised qSFakeCursor pointer here, so these two casts must stay
    // exact opposites.
    static qSFakeCursor* Fake(qSPlatformCursor* cursor) { return reinterpret_cast<qSFakeCursor*>(cursor); }
    static qSPlatformCursor* Handle(qSFakeCursor& fake) { return reinterpret_cast<qSPlatformCursor*>(&fake); }
};
} // namespace

TEST_F(CursorShapeTest, ApplicationCursorTakesPrecedenceOverShapes)
{
    SetCursorShape(qCursorShapeWait);
    SetCursorShape(qCursorShapeSizeNorthEastSouthWest);
    EXPECT_EQ(GetCursorShape(), qCursorShapeSizeNorthEastSouthWest);
    // Beyond the set: nothing changes.
    SetCursorShape(qCursorShapeNone);
    // Both requests are ignored without a desktop call: the recorded list goes from "shape 9"
    // straight to "image 1".
    SetCursorShape(77);
    EXPECT_EQ(GetCursorShape(), qCursorShapeSizeNorthEastSouthWest);

    qSFakeCursor first{1};
    qSFakeCursor second{2};
    SetApplicationCursor(Handle(first));
    // Setting the cursor that is already current is no change, so "image 1" is recorded once for
    // these two calls.
    SetApplicationCursor(Handle(first));
    // While the application's cursor shows, shapes change nothing.
    SetCursorShape(qCursorShapeHand);
    // The request for the hand is not remembered either: the stored shape is still the one set
    // before the application cursor.
    EXPECT_EQ(GetCursorShape(), qCursorShapeSizeNorthEastSouthWest);
    SetApplicationCursor(Handle(second));
    // Destroying a cursor that is not current leaves the current one.
    DestroyApplicationCursor(Handle(first));
    EXPECT_EQ(GetApplicationCursor(), Handle(second));
    // Destroying the current one goes back to the arrow; null does the same.
    DestroyApplicationCursor(Handle(second));
    EXPECT_EQ(GetApplicationCursor(), nullptr);
    SetApplicationCursor(Handle(first));
    // Null only takes the cursor down: "shape 0" follows "image 1", with no "destroy" line.
    SetApplicationCursor(nullptr);
    EXPECT_EQ(GetCursorShape(), qCursorShapeArrow);
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"shape 6", "shape 9", "image 1", "image 2", "destroy 1", "shape 0",
                                        "destroy 2", "image 1", "shape 0"}));
}

TEST_F(CursorShapeTest, ClippingStopsWhenHeadless)
{
    // Clipping reaches the desktop only when not headless, so the first clip is recorded and the
    // identical one after SetHeadless(true) is not.
    SetHeadless(false);
    ClipCursorToRect(10, 20, 110, 220);
    ReleaseCursorClip();
    SetHeadless(true);
    ClipCursorToRect(10, 20, 110, 220);
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"clip 10,20,110,220", "release"}));

    i32 x = 0;
    i32 y = 0;
    GetCursorPosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
    // Without a table there is nobody to ask, and the outputs become 0 instead of keeping the
    // earlier 12 and -3.
    SetDisplayCalls(nullptr);
    GetCursorPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(CursorShapeTest, QuestionsShowTheArrowAndPutTheShapeBack)
{
    SetHeadless(false);
    SetCursorShape(qCursorShapeWait);
    gPlatformCalls.m_aCalls.clear();
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", nullptr, nullptr, nullptr, qMessageBoxQuestion), qAnswerYes);
    // The order matters: the arrow has to be up before the question appears, and the wait shape
    // returns only after the answer.
    EXPECT_EQ(gPlatformCalls.m_aCalls,
              (std::vector<std::string>{"shape 0", "ask Editor:Save?:Yes/No/Cancel:3 cursor", "shape 6"}));

    // Headless the same; an application cursor stays as it is.
    SetHeadless(true);
    qSFakeCursor own{3};
    SetApplicationCursor(Handle(own));
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;
    EXPECT_EQ(AskYesNoCancel("Save?", "Editor", nullptr, nullptr, nullptr, qMessageBoxQuestion), qAnswerYes);
    EXPECT_TRUE(gPlatformCalls.m_aCalls.empty());
}

// Only the three-button question switches to the arrow; an OK box and a yes/no question keep the
// shape.
TEST_F(CursorShapeTest, MessageBoxesAndYesNoQuestionsLeaveTheShapeAlone)
{
    SetHeadless(false);
    SetCursorShape(qCursorShapeHand);
    gPlatformCalls.m_aCalls.clear();
    CLogCapture capture;
    ShowMessageBox("text", "caption", 0);
    EXPECT_EQ(gPlatformCalls.m_aCalls, (std::vector<std::string>{"box caption:text:0 cursor"}));
    gPlatformCalls.m_aCalls.clear();
    AskYesNo("Go?", "caption", nullptr, nullptr, qMessageBoxQuestion);
    // Stops the test here if the count is wrong, since the next line reads element 0.
    ASSERT_EQ(gPlatformCalls.m_aCalls.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // rest of the question's text open.
    EXPECT_EQ(gPlatformCalls.m_aCalls[0].rfind("ask ", 0), 0u) << gPlatformCalls.m_aCalls[0];
    EXPECT_EQ(GetCursorShape(), qCursorShapeHand);
}
