// The game's modal message without its screen: each answer plays its effect once and the first
// answer wins, focus moves play theirs until then, and the callback hears the answer on Leave.
#include "game/menus/TkModalSystemMessageGs.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int Count(const CLogCapture& log, const std::string& text)
{
    int count = 0;
    for (const auto& line : log.Lines())
        count += line.m_sText == text ? 1 : 0;
    return count;
}

struct Heard
{
    void OnResult(qCModalSystemMessageGs*, bool yes) { m_vAnswers.push_back(yes); }
    std::vector<bool> m_vAnswers;
};
} // namespace

TEST(TkModalSystemMessage, TheFirstAnswerWinsAndPlaysItsEffectOnce)
{
    EnsureMetaStarted();
    const struct
    {
        bool m_bOkFirst;
        const char* m_pEffect;
        const char* m_pOther;
    } cases[] = {{true, "UI effect 1", "UI effect 7"}, {false, "UI effect 7", "UI effect 1"}};
    for (const auto& c : cases)
    {
        CLogCapture log;
        Heard heard;
        qCTkModalSystemMessageGs message;
        message.SetTexts("PopUp_Quit"_qs, "PopUp_QuitDesc"_qs, qCModalSystemMessageGs::Kind_Navigable);
        message.m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&Heard::OnResult>(&heard);
        qSTime time;
        message.Enter(time);
        // No screen: none of the game's additions, the message still answers.
        EXPECT_EQ(Count(log, "UI effect 20"), 0);
        message.OnButtonFocused();
        EXPECT_EQ(Count(log, "UI effect 18"), 1);
        for (int twice = 0; twice < 2; ++twice)
            c.m_bOkFirst ? message.Confirm() : message.Cancel();
        c.m_bOkFirst ? message.Cancel() : message.Confirm();
        EXPECT_TRUE(message.IsAnswered());
        EXPECT_EQ(Count(log, c.m_pEffect), 1);
        EXPECT_EQ(Count(log, c.m_pOther), 0);
        // Focus moves after the answer are silent.
        message.OnButtonFocused();
        EXPECT_EQ(Count(log, "UI effect 18"), 1);
        EXPECT_EQ(message.IsConfirmed(), c.m_bOkFirst);
        message.Leave(time);
        EXPECT_EQ(heard.m_vAnswers, std::vector<bool>{c.m_bOkFirst});
    }
}
