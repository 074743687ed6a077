// A bubble's line choice (in sequence, at random among enabled lines, refused while someone
// greets, with or without a voice) and an actor's speak request (busy, minimum interval, forced).
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkQuickBubble.h"
#include "maths/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A recording voice player stands in for sound playback, so the tests can check which voice paths
// a bubble or an actor asks for and decide whether each request succeeds. The fixture wires one
// bubble to a text table, a scene context, an actor and that recorder through raw pointers. Bubble
// tests then drive it by sequence, at random or by single lines, while the last test calls the
// actor directly. An actor stays busy after speaking, so tests end its speech or replace it before
// expecting another line.
struct CVoices
{
    bool Play(const qCTString<>& path)
    {
        // The path is recorded before the answer is given, so a voice that is refused still
        // appears in the list.
        m_vPlayed.push_back(path.CStr());
        return m_bAnswer;
    }
    bool m_bAnswer = true;
    std::vector<std::string> m_vPlayed;
};

class TkQuickBubbleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* text : {"Hello", "Over here", "Careful"})
            m_vTable.Append(qCTString<>(text));
        qCTVector<qCTkQuickBubbleLines::SItem> list;
        for (i32 i = 0; i < 3; ++i)
            list.Append({qCTString<>(std::to_string(100 + i).c_str()), i, &m_vTable, true});
        // List 0 stays empty and list 1 holds the three lines; the character type set below
        // selects between them.
        m_oLines.m_vLists.Append(qCTVector<qCTkQuickBubbleLines::SItem>());
        m_oLines.m_vLists.Append(list);
        m_oLines.m_uCharacterType = 1;
        m_oLines.m_pContext = &m_oContext;
        m_oLines.m_pActor = &m_oActor;
        m_oLines.m_fSceneTime = 1.0f;
        m_oContext.SetVoicePlayer(qCTkDialogSceneContext::VoicePlayer::FromMember<&CVoices::Play>(&m_oVoices));
    }
    std::string Shown() const { return m_oLines.GetShownText().CStr(); }

    // Members are destroyed in reverse order, so the bubble, declared last, goes before the table,
    // context and actor it points to.
    qCTVector<qCTString<>> m_vTable;
    qCTkDialogSceneContext m_oContext;
    qCTkDialogActorSpeech m_oActor;
    CVoices m_oVoices;
    qCTkQuickBubbleLines m_oLines;
};
} // namespace

TEST_F(TkQuickBubbleTest, ASequencePlaysEachLineForcedThenEnds)
{
    m_oLines.StartSequence();
    EXPECT_EQ(Shown(), "Hello");
    EXPECT_TRUE(m_oActor.IsTalking());
    for (const char* expected : {"Over here", "Careful"})
    {
        // Without this the next line would be refused, since even a forced request fails while the
        // actor is speaking.
        m_oActor.EndSpeech();
        EXPECT_TRUE(m_oLines.PlayNextLine());
        EXPECT_EQ(Shown(), expected);
    }
    EXPECT_FALSE(m_oLines.PlayNextLine());
    EXPECT_EQ(m_oVoices.m_vPlayed, (std::vector<std::string>{"Voice_FR/100", "Voice_FR/101", "Voice_FR/102"}));

    // A first line that is disabled, no text window or an empty list: no sequence starts.
    qCTkQuickBubbleLines idle = m_oLines;
    // The copy keeps index 3, one past the last line; a sequence that did start would have moved
    // it.
    idle.m_vLists[1][0].m_bEnabled = false;
    idle.StartSequence();
    EXPECT_EQ(idle.GetLineIndex(), 3);
    idle.m_uCharacterType = 0;
    EXPECT_FALSE(idle.PlayNextLine());
}

TEST_F(TkQuickBubbleTest, ARandomLineIsDrawnAmongTheEnabledOnes)
{
    // Two lines stay enabled, so a draw of 0 means "Hello" and 1 means "Careful", skipping the
    // disabled middle one.
    m_oLines.m_vLists[1][1].m_bEnabled = false;
    for (u32 seed : {1u, 2u, 7u, 12345u})
    {
        qSRand(seed);
        const u32 r = qRand() % 2;
        // Seeding again makes the bubble draw the same number that was just used to predict its
        // choice.
        qSRand(seed);
        // Assigning in place keeps the bubble's actor pointer valid and clears the speech left by
        // the previous seed.
        m_oActor = qCTkDialogActorSpeech();
        m_oLines.PlayRandomLine();
        EXPECT_EQ(Shown(), r == 0 ? "Hello" : "Careful") << seed;
    }
    for (qCTkQuickBubbleLines::SItem& item : m_oLines.m_vLists[1])
        item.m_bEnabled = false;
    m_oActor = qCTkDialogActorSpeech();
    m_oVoices.m_vPlayed.clear();
    m_oLines.PlayRandomLine();
    EXPECT_TRUE(m_oVoices.m_vPlayed.empty());
}

TEST_F(TkQuickBubbleTest, LinesAreRefusedWhileGreetingOrWithoutARequiredVoiceAndShowPlaceholders)
{
    qCTkQuickBubbleLines::SItem item{qCTString<>("7"), 0, &m_vTable, true};
    m_oContext.AddGreeting(1);
    EXPECT_FALSE(m_oLines.PlayLine(item, true));
    // The greeting count must return to zero, because the bubbles copied below share this context.
    m_oContext.AddGreeting(-1);

    struct Case
    {
        bool m_bVoiced, m_bRequired;
        i32 m_iIndex;
        bool m_bTable, m_bPlayed;
        const char* m_pShown;
    };
    // A failed voice blocks the line only when speech is required; otherwise the text still shows.
    // Indices -1 and 9 fall outside the table's 0 to 2, and a null table gives its own placeholder
    // even for index 0.
    for (const Case& c : {Case{true, true, 2, true, true, "Careful"}, Case{false, true, 0, true, false, ""},
                          Case{false, false, 0, true, true, "Hello"},
                          Case{true, false, -1, true, true, qCTkQuickBubbleLines::kInvalidIndexText},
                          Case{true, false, 0, false, true, qCTkQuickBubbleLines::kNotLoadedText},
                          Case{true, false, 9, true, true, qCTkQuickBubbleLines::kInvalidIndexText}})
    {
        qCTkQuickBubbleLines lines = m_oLines;
        // Each case gets its own actor, so speech from an earlier case can't cause a refusal.
        qCTkDialogActorSpeech actor;
        lines.m_pActor = &actor;
        lines.m_bSpeechRequired = c.m_bRequired;
        lines.m_fSceneTime = 1.0f;
        m_oVoices.m_bAnswer = c.m_bVoiced;
        EXPECT_EQ(lines.PlayLine({qCTString<>("7"), c.m_iIndex, c.m_bTable ? &m_vTable : nullptr, true}, false), c.m_bPlayed);
        EXPECT_EQ(std::string(lines.GetShownText().CStr()), c.m_pShown);
        EXPECT_EQ(actor.IsTalking(), c.m_bPlayed);
    }
}

TEST(TkDialogActorSpeechTest, SpeakWaitsForTheIntervalUnlessForcedAndNeverWhileSpeaking)
{
    qCTkDialogSceneContext context;
    CVoices voices;
    context.SetVoicePlayer(qCTkDialogSceneContext::VoicePlayer::FromMember<&CVoices::Play>(&voices));
    qCTkDialogActorSpeech actor;
    actor.m_fMinInterval = 2.0f;
    actor.SetTalking(true, 10.0f);
    EXPECT_EQ(actor.GetTalkingChangeTime(), 10.0f);
    // Repeating the same talking state leaves the time at 10, and the interval below is measured
    // from there.
    actor.SetTalking(true, 11.0f);
    EXPECT_EQ(actor.GetTalkingChangeTime(), 10.0f);
    EXPECT_FALSE(actor.Speak(&context, qCTString<>("1"), false, 12.0f)); // exactly the interval: not above it
    EXPECT_TRUE(actor.Speak(&context, qCTString<>("1"), false, 12.5f));
    EXPECT_FALSE(actor.Speak(&context, qCTString<>("2"), true, 20.0f)); // still speaking
    actor.EndSpeech();
    // Time 10.5 is well short of the 2 second interval, so only the forced flag lets this through.
    EXPECT_TRUE(actor.Speak(&context, qCTString<>("3"), true, 10.5f));
    EXPECT_EQ(voices.m_vPlayed, (std::vector<std::string>{"Voice_FR/1", "Voice_FR/3"}));
    // No voice player: nothing is spoken.
    qCTkDialogActorSpeech quiet;
    qCTkDialogSceneContext silent;
    EXPECT_FALSE(quiet.Speak(&silent, qCTString<>("1"), true, 0.0f));
    EXPECT_FALSE(quiet.IsSpeaking());
}
