// Localised texts: the sentence each index shows, the lookups by id, prefix, translation and raw
// text, and sentences resolving their texts through the resolver the start-up hook installs.
#include "ui/LocalText.h"

#include "entity/EntityValue.h"
#include "kernel/system/LogTestSupport.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Str(const qCTString<>& text)
{
    return std::string(text.CStr(), text.GetLength());
}

qCTVector<qCTString<>> Texts(std::initializer_list<const char*> texts)
{
    qCTVector<qCTString<>> out;
    for (const char* text : texts)
        out.Append(qCTString<>(text));
    return out;
}

// Ids, raw texts and translations as a load would leave them.
void Fill(qCLocalText& text)
{
    text.m_uLanguage = qLanguageFR;
    text.m_vIds = Texts({"PLAY", "QUIT", "BACK", "NULL", "", "PLAYER"});
    text.m_vRaws = Texts({"Play", "Quit", "", "Raw of null", "", "Player"});
    text.SetTranslations(Texts({"Jouer", "", "", "<null>", "", "Joueur"}));
}

// A resource root with one localised text file, libraries registered and the resolver installed.
class LocalTextResolverTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/Texts/Menu~GAM.csv", "not read yet");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
        LocalTextResolverHook(true);
    }
    void TearDown() override
    {
        UnloadAllResources();
        LocalTextResolverHook(false);
        ResourceFolderTest::TearDown();
    }
};
} // namespace

TEST(LocalText, SentencesFallBackFromTranslationToRawTextToId)
{
    qCLocalText text;
    Fill(text);
    struct SCase
    {
        u32 index;
        const char* sentence;
    };
    const SCase cases[] = {
        {0, "Jouer"},                                // the translation
        {1, "Quit"},                                 // no translation: the raw text
        {2, "BACK"},                                 // no raw text either: the id
        {3, ""},                                     // "<null>": empty, never the raw text
        {4, ""},                                     // the id, even an empty one
        {6, "<no sentence, invalid sentence index>"} // past the table
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Str(text.GetSentence(c.index)), c.sentence) << c.index;
    EXPECT_EQ(Str(text.GetId(1)), "QUIT");
    EXPECT_EQ(Str(text.GetId(6)), "<no id, invalid sentence index>");
    EXPECT_EQ(Str(text.GetRaw(3)), "Raw of null");
    EXPECT_EQ(Str(text.GetRaw(6)), "<no raw, invalid sentence index>");
    EXPECT_EQ(text.GetSentenceCount(), 6u);
    qCLocalText bare;
    bare.SetTranslations(Texts({""}));
    EXPECT_EQ(Str(bare.GetSentence(0)), "<empty sentence, empty raw, no id>");

    // Loaded as default: no sentences, one placeholder for every index.
    text.MarkMissing();
    EXPECT_TRUE(text.IsLoadedAsDefault());
    EXPECT_EQ(text.GetSentenceCount(), 0u);
    EXPECT_EQ(text.m_uLanguage, u32(qLanguageNone));
    EXPECT_EQ(Str(text.GetSentence(0)), "<default sentence>");
    EXPECT_EQ(Str(text.GetId(0)), "<default id>");
    EXPECT_EQ(Str(text.GetRaw(0)), "<default raw>");
    text.Reset();
    EXPECT_FALSE(text.IsLoadedAsDefault());
}

TEST(LocalText, LookupsGiveTheFirstMatchOrMinusOne)
{
    qCLocalText text;
    Fill(text);
    EXPECT_EQ(text.FindSentence("QUIT"_qs), 1);
    EXPECT_EQ(text.FindSentence("PLAYE"_qs), -1); // whole ids only
    EXPECT_EQ(text.FindSentence("quit"_qs), -1);  // byte for byte
    EXPECT_EQ(text.FindSentenceByPrefix("PLAY"_qs), 0);
    EXPECT_EQ(text.FindSentenceByPrefix("PLAYE"_qs), 5);
    EXPECT_EQ(text.FindSentenceByPrefix(""_qs), 0);
    EXPECT_EQ(text.FindByTranslation("Joueur"_qs), 5);
    EXPECT_EQ(text.FindByRaw("Quit"_qs), 1);
    EXPECT_EQ(text.FindByRaw("Missing"_qs), -1);
    EXPECT_EQ(qCLocalText().FindSentenceByPrefix(""_qs), -1);
}

TEST(LocalText, TheStartHookInstallsTheResolver)
{
    LocalTextResolverHook(true);
    EXPECT_EQ(GetLocalTextResolver(), &GetLocalTextResolverOfTexts());
    EXPECT_EQ(GetLocalTextResolver()->GetTextClass(), qCLocalText::s_pMetaClass);
    LocalTextResolverHook(false);
    EXPECT_EQ(GetLocalTextResolver(), nullptr);
}

TEST_F(LocalTextResolverTest, SentencesOfATextLoadedAsDefaultShowItsPlaceholder)
{
    CLogCapture log;
    qCLocalSentence sentence;
    sentence.Set("Texts"_qs, "Menu~GAM.csv"_qs, "PLAY"_qs);
    sentence.m_iIndex = 3;
    sentence.AcquireResource();
    ASSERT_TRUE(sentence.IsTextLoaded());
    auto* text = static_cast<qCLocalText*>(sentence.GetTextResource());
    EXPECT_TRUE(text->IsLoadedAsDefault());
    EXPECT_EQ(Str(sentence.GetText()), "<default sentence>");
    EXPECT_EQ(sentence.m_iIndex, 3); // no id found: the index stays
    // The failed load is reported once, naming the file; its sentences add nothing.
    EXPECT_TRUE(log.Contains({"Menu~GAM.csv", "loaded as default"}, qSLogLevel::Warn));
    EXPECT_FALSE(log.Contains({"has no sentence"}));

    // A String value naming the sentence shows the same while its resources are loaded.
    qCEntityValueUnion value("Own text"_qs);
    value.SetLocalSentence(sentence);
    value.LoadResources();
    EXPECT_EQ(Str(value.GetText()), "<default sentence>");
    value.UnloadResources();
    EXPECT_EQ(Str(value.GetText()), "<local sentence text not loaded>");
    sentence.ReleaseResource();
    EXPECT_EQ(text->GetReferenceCount(), 0);
}
