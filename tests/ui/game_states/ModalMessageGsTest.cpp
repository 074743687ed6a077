#include "ui/game_states/ModalMessageGs.h"

#include "EngineStatesTestSupport.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>

namespace
{
struct SResults
{
    u32 calls = 0;
    bool confirmed = false;
    void OnResult(qCModalSystemMessageGs*, bool c)
    {
        ++calls;
        confirmed = c;
    }
};

void CountOpen(u32* counts, u32 open)
{
    ++counts[open ? 1 : 0];
}

class ModalMessageTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        EngineStatesTest::SetUp();
        confirm.Register();
        cancel.Register();
        for (qCInputKeyAction* key : {&up, &down, &left, &right})
            key->Register();
        qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
        qCModalSystemMessageGs::SetKeys(&confirm, &cancel);
        qCModalSystemMessageGs::SetNavigationKeys(&up, &down, &right, &left);
        PushBottom();
    }
    void TearDown() override
    {
        EngineStatesTest::TearDown();
        qCModalSystemMessageGs::GetSettings() = qSModalMessageSettings();
    }
    // The message box: labels, and the OK and Cancel frames in a zone, OK left at x 100 and
    // Cancel at x 301 of the 1000-pixel-wide desktop, linked to each other.
    void WriteMessageScreen(f32 fadeTime)
    {
        WriteScreen(
            "Message.level.ot",
            [](qC2dElementDesc& root) {
                root.AddChild(Label("TITLE_LABEL", 0.0f, 0.0f, 1.0f, 0.1f));
                root.AddChild(Label("MESSAGE_LABEL", 0.0f, 0.2f, 1.0f, 0.1f));
                auto* zone = Desc<qCUINavigableZoneDesc>("NAVIGATION_ZONE", 0.0f, 0.5f, 1.0f, 0.5f);
                qCUINavigableDesc* ok = ButtonFrame("OK_FRAME", "OK_GAMEBUTTON", 0.1f, 0.0f, 0.1f, 0.2f);
                qCUINavigableDesc* no = ButtonFrame("CANCEL_FRAME", "CANCEL_GAMEBUTTON", 0.301f, 0.0f, 0.1f, 0.2f);
                ok->m_asLinkNames[qCUINavigable::Right] = "CANCEL_FRAME";
                no->m_asLinkNames[qCUINavigable::Left] = "OK_FRAME";
                zone->AddChild(ok);
                zone->AddChild(no);
                root.AddChild(zone);
            },
            fadeTime);
        Open();
        qCModalSystemMessageGs::SetWindowDesc(&scene, LevelPath("Message.level.ot"), desktop, {0, 0, 1000, 500},
                                              {});
    }
    qCModalSystemMessageGs* Open(u32 kind, u32 mode)
    {
        auto* message = new qCModalSystemMessageGs();
        message->SetTexts("Title", "Message", kind);
        message->m_uResultMode = mode;
        message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&SResults::OnResult>(&results);
        stack.Push(time, message);
        return message;
    }
    using LevelFolderTest::Open;

    qCInputKeyAction confirm{qSInputKeyCode::Return, 0};
    qCInputKeyAction cancel{qSInputKeyCode::Escape, 0};
    qCInputKeyAction up{qSInputKeyCode::Up, 0};
    qCInputKeyAction down{qSInputKeyCode::Down, 0};
    qCInputKeyAction left{qSInputKeyCode::Left, 0};
    qCInputKeyAction right{qSInputKeyCode::Right, 0};
    SResults results;
};
} // namespace

// Without a window the keys still answer: which key a kind takes, and the answer reaches the
// delegate once, on Leave, after the 0.1 s close timer.
TEST_F(ModalMessageTest, EachKindTakesItsKeysAndTheAnswerArrivesOnceOnLeave)
{
    EXPECT_FALSE(qCModalSystemMessageGs::IsConfigured()) << "no window description";
    const struct
    {
        u32 kind;
        i32 key;
        bool closes;
        bool confirmed;
    } cases[] = {{0, kScanReturn, true, true},  {0, kScanEscape, true, false}, {1, kScanEscape, true, false},
                 {1, kScanReturn, false, false}, {2, kScanReturn, true, true},  {2, kScanEscape, false, false},
                 {3, kScanReturn, false, false}, {3, kScanEscape, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.key);
        results = SResults();
        qCModalSystemMessageGs* message = Open(c.kind, qCModalSystemMessageGs::Result_OnLeave);
        EXPECT_EQ(message->GetWindow(), nullptr);
        Tap(c.key);
        Frames(3);
        EXPECT_EQ(stack.GetCount(), c.closes ? 1u : 2u);
        EXPECT_EQ(results.calls, c.closes ? 1u : 0u);
        EXPECT_EQ(results.confirmed, c.confirmed);
        if (!c.closes)
            stack.Pop(time);
        EXPECT_EQ(results.calls, 1u) << "every message answers once when it leaves";
    }
}

TEST_F(ModalMessageTest, ResultModesDecideWhoClosesAndCancelAfterConfirmIsIgnored)
{
    // Mode 1: the delegate hears the answer when the timer ends; the state stays until it acts.
    qCModalSystemMessageGs* message = Open(0, qCModalSystemMessageGs::Result_OnTimer);
    Tap(kScanReturn);
    message->Cancel();
    EXPECT_TRUE(message->IsConfirmed());
    Frames(5);
    EXPECT_EQ(results.calls, 1u);
    EXPECT_TRUE(results.confirmed);
    EXPECT_EQ(stack.GetCount(), 2u) << "kept open for the delegate";
    stack.Pop(time);
    EXPECT_EQ(results.calls, 1u) << "not again on Leave";

    // Mode 2: a confirmation as mode 1, a cancel as mode 0.
    results = SResults();
    Open(0, qCModalSystemMessageGs::Result_ConfirmedOnTimer);
    Tap(kScanEscape);
    Frames(3);
    EXPECT_EQ(stack.GetCount(), 1u);
    EXPECT_EQ(results.calls, 1u);
    EXPECT_FALSE(results.confirmed);
}

// Mode 1 with a box: the delegate hears the answer first, then the zone is switched off, even
// when the delegate switched it on again.
TEST_F(ModalMessageTest, TheZoneIsSwitchedOffAfterTheDelegateHeardTheAnswer)
{
    WriteMessageScreen(0.0f);
    struct SReenable
    {
        bool enabledWhenCalled = false;
        void OnResult(qCModalSystemMessageGs* message, bool)
        {
            enabledWhenCalled = message->GetZone()->IsEnabled();
            message->GetZone()->SetEnabled(true);
        }
    } reenable;
    qCModalSystemMessageGs* message = Open(0, qCModalSystemMessageGs::Result_OnTimer);
    message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&SReenable::OnResult>(&reenable);
    ASSERT_NE(message->GetZone(), nullptr);
    Frames(2);
    Tap(kScanReturn);
    Frames(5);
    EXPECT_TRUE(reenable.enabledWhenCalled);
    EXPECT_FALSE(message->GetZone()->IsEnabled());
    message->m_dResult.Clear();
    stack.Pop(time);
}

// The described box: texts in the labels, kind 2 centres OK between the two frames and hides
// Cancel; no key is read while the window fades in; the open notifier hears both ends.
TEST_F(ModalMessageTest, TheBoxShowsItsTextsPlacesItsButtonsAndWaitsForItsFade)
{
    WriteMessageScreen(0.5f);
    u32 notified[2] = {0, 0};
    qCModalSystemMessageGs::GetSettings().m_dOpenNotifier =
        qCTDelegate<void(u32)>::FromFunction<&CountOpen>(notified);
    qCModalSystemMessageGs* message = Open(2, qCModalSystemMessageGs::Result_OnLeave);
    ASSERT_NE(message->GetWindow(), nullptr);
    EXPECT_EQ(notified[1], 1u);
    auto* title = message->GetWindow()->FindDescendantOf<qCUILabel>(qCTString<>("TITLE_LABEL"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), qCTString<>("Title"));
    ASSERT_NE(message->GetOkFrame(), nullptr);
    EXPECT_EQ(message->GetOkFrame()->GetX(), 200) << "100 + (301 - 100) / 2";
    EXPECT_FALSE(message->GetCancelFrame()->IsVisible());
    EXPECT_EQ(message->GetInputDelay(), 0.5f);

    Tap(kScanReturn); // within the delay
    EXPECT_FALSE(message->IsConfirmed());
    Frames(10);
    Tap(kScanReturn);
    EXPECT_TRUE(message->IsConfirmed());
    EXPECT_EQ(message->GetCloseTimer() > 0.0f, true) << "the window's fade time";
    Frames(12);
    EXPECT_EQ(stack.GetCount(), 1u);
    EXPECT_EQ(results.calls, 1u);
    EXPECT_EQ(notified[0], 1u);
    EXPECT_EQ(desktop->FindDescendant(qCTString<>("Message.level.ot")), nullptr) << "the window went";
}

// Kind 1: the focus starts on Cancel, the arrows move it along the links and the confirm key
// presses the focused button.
TEST_F(ModalMessageTest, NavigableBoxesMoveTheFocusAndConfirmThroughTheFocusedButton)
{
    WriteMessageScreen(0.0f);
    qCModalSystemMessageGs* message = Open(1, qCModalSystemMessageGs::Result_OnLeave);
    qCUINavigableZone* zone = message->GetZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->GetFocus(), nullptr);
    EXPECT_EQ(zone->GetFocus()->GetName(), qCTString<>("CANCEL_FRAME"));
    Tap(kScanLeft);
    EXPECT_EQ(zone->GetFocus()->GetName(), qCTString<>("OK_FRAME"));
    Tap(kScanReturn);
    Frames(4);
    EXPECT_EQ(results.calls, 1u);
    EXPECT_TRUE(results.confirmed);
    EXPECT_EQ(stack.GetCount(), 1u);
}

// What a test of the program waits for instead of the fade: the box logs once when it first reads
// keys, and each focus move it made. A tap read before the first line is lost, not kept.
TEST_F(ModalMessageTest, TheBoxLogsWhenItTakesKeysAndWhereTheFocusMoved)
{
    WriteMessageScreen(0.5f);
    CLogCapture log;
    const auto count = [&log](const std::string& part) {
        return std::count_if(log.Lines().begin(), log.Lines().end(), [&](const CLogCapture::SLine& line) {
            return line.m_eLevel == qSLogLevel::Info && line.m_sText.find(part) != std::string::npos;
        });
    };
    qCModalSystemMessageGs* message = Open(1, qCModalSystemMessageGs::Result_OnLeave);
    qCUINavigableZone* zone = message->GetZone();
    ASSERT_NE(zone, nullptr);
    Tap(kScanLeft); // within the fade
    EXPECT_EQ(zone->GetFocus()->GetName(), qCTString<>("CANCEL_FRAME"));
    EXPECT_EQ(count("takes keys"), 0) << log.Text();
    Frames(10);
    EXPECT_EQ(count("Message: \"Title\" takes keys"), 1) << log.Text();
    EXPECT_EQ(count("focus on"), 0) << "the early tap was not kept: " << log.Text();
    Tap(kScanLeft);
    Tap(kScanLeft); // Yes has no link to the left
    EXPECT_EQ(zone->GetFocus()->GetName(), qCTString<>("OK_FRAME"));
    EXPECT_EQ(count("Message: \"Title\" focus on OK_FRAME"), 1) << log.Text();
    EXPECT_EQ(count("focus on"), 1) << log.Text();
    EXPECT_EQ(count("takes keys"), 1) << "once per showing: " << log.Text();
}

// The box reads the keys newly pressed once its fade is over, a held key's repeats included: the
// opener's press is kept from it by being consumed, not by the box waiting for keys to go up.
TEST_F(ModalMessageTest, AHeldKeysRepeatIsAPressForTheBox)
{
    WriteMessageScreen(0.0f);
    for (qCInputKeyAction* key : {&confirm, &left})
        key->SetRepeat(0.2f, 0.2f);
    RecordPlatformScancode(kScanLeft, true);
    Frame(0.5f);
    qCModalSystemMessageGs* message = Open(1, qCModalSystemMessageGs::Result_OnLeave);
    ASSERT_NE(message->GetZone(), nullptr);
    Frames(2, 0.5f);
    EXPECT_EQ(message->GetZone()->GetFocus()->GetName(), qCTString<>("OK_FRAME")) << "Left's repeat moved the focus";
    RecordPlatformScancode(kScanLeft, false);
    Frame();
    stack.Pop(time);

    results = SResults();
    RecordPlatformScancode(kScanReturn, true);
    Frame(0.5f);
    Open(0, qCModalSystemMessageGs::Result_OnLeave);
    Frames(4, 0.5f);
    EXPECT_EQ(results.calls, 1u) << "Return's repeat answered the box";
    EXPECT_TRUE(results.confirmed);
    EXPECT_EQ(stack.GetCount(), 1u);
    RecordPlatformScancode(kScanReturn, false);
    Frame();
}
