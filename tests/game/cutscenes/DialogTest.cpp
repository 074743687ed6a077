/*
 * Saves dialog elements as text, cuts that text back to what an older layout held, and reads it
 * into fresh objects to see which members come back and which keep their constructed values. Edit
 * does the cutting between SaveToText and LoadFromText. Because it leaves the body alone when it
 * cannot find its marks, the tests first assert that key pieces of the saved text are there; a
 * change in the text format then fails at that point and not later in a confusing way.
 */
#include "game/cutscenes/Dialog.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The text of a stored object with its class record set to version ("0)" for 1.0) and its body cut:
// from the first from to the next to, both included, becomes with.
std::string Edit(std::string text, const std::string& record, const std::string& version, const std::string& from,
                 const std::string& to, const std::string& with)
{
    // The four characters skipped after the record are "](1.", and the two replaced are the minor
    // and its closing bracket, so "2)" becomes "0)". This fits minors of one digit only.
    const size_t at = text.find(record + "](1.");
    if (at != std::string::npos)
        text.replace(at + record.size() + 4, 2, version);
    const size_t begin = text.find(from);
    // The search for the end starts at the beginning of from, not after it, so to may lie inside
    // from: cutting from "f|=2\n}" to "}" removes just those characters.
    const size_t end = text.find(to, begin);
    if (begin != std::string::npos && end != std::string::npos)
        text.replace(begin, end + to.size() - begin, with);
    return text;
}

TEST(DialogTest, ALineReadsItsActorsTextAndLeastDurationByVersion)
{
    EnsureMetaStarted();
    qCDialogLine line;
    line.m_vActorPickers.AppendDefault()->m_oMainId = qCHashId("Hero"_qs);
    line.m_fMinDuration = 2.0f;
    const std::string saved = SaveToText(line);
    const std::string actors = "u|Vector.Length=1\nVector[0]=C3\n{\ns|(null)=Hero\ns|(null)=\n}\n";
    ASSERT_NE(saved.find(actors), std::string::npos) << saved;
    ASSERT_NE(saved.find("f|=2\n}"), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pVersion;
        std::string m_sText;
        u32 m_uActors;
        f32 m_fMinDuration;
    };
    const std::string base = "qIDialogBase[335954563";
    const std::string lineRecord = "qCDialogLine[335954584";
    // 1.0 holds nothing of its own; 1.1 one actor, the text and the voice.
    std::string v10 = Edit(Edit(saved, base, "0)", actors, "f|=2\n}", "}"), lineRecord, "0)", "", "", "");
    // The cut takes in "u|=3", so the replacement has to put it back. What changes is the list
    // with its length, which becomes the single actor that 1.1 stores. The base and line records
    // carry separate versions and are lowered by separate edits.
    std::string v11 = Edit(Edit(saved, base, "1)", actors, "u|=3", "=C3\n{\ns|(null)=Hero\ns|(null)=\n}\nu|=3"),
                           lineRecord, "1)", "f|=2\n}", "}", "");
    const SCase cases[] = {{"1.0", v10, 0, 0.0f}, {"1.1", v11, 1, 0.0f}, {"1.2", saved, 1, 2.0f}};
    for (const SCase& c : cases)
    {
        qCDialogLine back;
        ASSERT_TRUE(LoadFromText(c.m_sText, back)) << c.m_sText;
        ASSERT_EQ(back.m_vActorPickers.GetCount(), c.m_uActors) << c.m_pVersion;
        if (c.m_uActors)
        {
            EXPECT_EQ(back.m_vActorPickers[0].m_oMainId.GetId(), qCHashId("Hero"_qs).GetId()) << c.m_pVersion;
        }
        EXPECT_EQ(back.m_fMinDuration, c.m_fMinDuration) << c.m_pVersion;
        // Holds for the 1.2 case too, where m_fMinDuration is 2: GetDuration does not fall back on
        // the least duration.
        EXPECT_FALSE(back.HasVoice());
        EXPECT_EQ(back.GetDuration(), 0.0f) << "no voice, no length";
    }
}

TEST(DialogTest, InterludesAndAnimatedLinesByVersion)
{
    EnsureMetaStarted();
    qCDialogInterlude interlude(2.5f);
    EXPECT_EQ(interlude.GetDuration(), 2.5f);
    const std::string savedInterlude = SaveToText(interlude);
    ASSERT_NE(savedInterlude.find("f|=2.5\n}"), std::string::npos) << savedInterlude;
    qCDialogInterlude old;
    // 7 is neither the constructed 1 nor the saved 2.5, so finding it afterwards shows that the
    // read left the member alone.
    old.m_fDuration = 7.0f;
    ASSERT_TRUE(LoadFromText(Edit(savedInterlude, "qCDialogInterlude[335954594", "0)", "f|=2.5\n", "}", "}"), old));
    EXPECT_EQ(old.m_fDuration, 7.0f) << "1.0 holds no duration";
    EXPECT_EQ(qCDialogInterlude().GetDuration(), 1.0f);

    qCDialogAnimated animated;
    animated.m_oCharacter.m_sName = "Main"_qs;
    animated.m_vpCharacters.Append(new qCDialogAnimatedCharacter);
    animated.m_vpCharacters[0]->m_sName = "Side"_qs;
    const std::string saved = SaveToText(animated);
    const std::string main = "=C5\n{\ns|(null)=Main\nu|Vector.Length=0\nb|(null)=0\ns|(null)=\n}\n";
    ASSERT_NE(saved.find(main), std::string::npos) << saved;
    // The 1.0 text loses the main character only. The list is stored at both versions, so "Side"
    // must be found each time.
    for (const char* version : {"0)", "1)"})
    {
        const std::string text = std::string(version) == "0)"
                                     ? Edit(saved, "qCDialogAnimated[343212209", version, main, "}", "")
                                     : saved;
        qCDialogAnimated back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_STREQ(back.m_oCharacter.m_sName.CStr(), std::string(version) == "0)" ? "" : "Main");
        ASSERT_EQ(back.m_vpCharacters.GetCount(), 1u);
        EXPECT_EQ(back.FindCharacter("Side"_qs), back.m_vpCharacters[0]);
        EXPECT_EQ(back.FindCharacter("side"_qs), nullptr) << "exact, case-sensitive";
        EXPECT_EQ(back.FindCharacter("Main"_qs), nullptr) << "the main character is not in the list";
    }
}
} // namespace
