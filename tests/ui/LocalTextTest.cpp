// Localised texts: the sentence each index shows, the lookups by id, prefix, translation and raw
// text, and sentences resolving their texts through the resolver the start-up hook installs.
#include "ui/LocalText.h"

#include "entity/EntityValue.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceTestSupport.h"
#include "ui/elements/LabelDesc.h"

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

namespace
{
// One file of a text's family, version 2.
std::string Family(std::initializer_list<const char*> strings)
{
    std::string bytes;
    auto word = [&bytes](u32 value) {
        for (u32 i = 0; i < 4; ++i)
            bytes.push_back(char(value >> (8 * i)));
    };
    word(2);
    word(0);
    word(u32(strings.size()));
    word(u32(strings.size()));
    for (const char* text : strings)
    {
        word(u32(std::string(text).size()));
        bytes += text;
    }
    return bytes;
}

void CountChange(void* calls, qCLocalSentence&)
{
    ++*static_cast<int*>(calls);
}
} // namespace

// With tracking on, a sentence hears its text's reload: its index follows the id to its new place
// and its change callback runs; without tracking, or once released, it hears nothing.
TEST_F(LocalTextResolverTest, TrackedSentencesRefreshAfterTheirTextReloads)
{
    Write("Root/Texts/Menu~GAM.csv", Family({"YES", "NO"}));
    Write("Root/Texts/Menu~GAM.csv.LangRAW", Family({"Yes", "No"}));
    Write("Root/Texts/Menu~GAM.csv.LangFR", Family({"Oui", "Non"}));
    Write("Root/Texts/Menu~GAM.csv.LangEN", Family({"Yes", "No", "Maybe"}));
    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    AddLanguageSlot("GAM"_qs, qLanguageFR);

    int trackedCalls = 0, untrackedCalls = 0;
    qCLocalSentence tracked, untracked;
    tracked.Set("Texts"_qs, "Menu~GAM.csv"_qs, "NO"_qs);
    tracked.SetChangeCallback(&trackedCalls, &CountChange);
    untracked.Set("Texts"_qs, "Menu~GAM.csv"_qs, "NO"_qs);
    untracked.SetChangeCallback(&untrackedCalls, &CountChange);
    SetTextChangeTracking(true);
    tracked.AcquireResource();
    SetTextChangeTracking(false);
    untracked.AcquireResource();
    EXPECT_TRUE(tracked.IsListening());
    EXPECT_FALSE(untracked.IsListening());
    EXPECT_EQ(Str(tracked.GetText()), "Non");

    // The ids move in the new load: "NO" is now the third sentence.
    Write("Root/Texts/Menu~GAM.csv", Family({"YES", "MAYBE", "NO"}));
    Write("Root/Texts/Menu~GAM.csv.LangRAW", Family({"Yes", "Maybe", "No"}));
    Write("Root/Texts/Menu~GAM.csv.LangEN", Family({"Yes", "Maybe", "No"}));
    ASSERT_TRUE(SetSlotLanguage("GAM"_qs, qLanguageEN));
    EXPECT_EQ(trackedCalls, 1);
    EXPECT_EQ(tracked.m_iIndex, 2);
    EXPECT_EQ(Str(tracked.GetText()), "No");
    EXPECT_EQ(untrackedCalls, 0);
    EXPECT_EQ(untracked.m_iIndex, 1) << "refreshed only when resolved again";
    untracked.AcquireResource();
    EXPECT_EQ(Str(untracked.GetText()), "No");

    tracked.ReleaseResource();
    EXPECT_FALSE(tracked.IsListening());
    SetSlotLanguage("GAM"_qs, qLanguageFR);
    EXPECT_EQ(trackedCalls, 1);
    untracked.ReleaseResource();
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
}

namespace
{
// A text of five sentences in English: two chat lines, the 20- and 21-character edges of short
// texts and one of 21 two-byte characters.
class LocalSentenceOpsTest : public LocalTextResolverTest
{
protected:
    void SetUp() override
    {
        LocalTextResolverTest::SetUp();
        const char* kAccents = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                               "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
        Write("Root/Texts/Chat~GAM.csv", Family({"CHAT_HELLO", "CHAT_BYE", "TWENTY", "TWENTYONE", "ACCENTS"}));
        Write("Root/Texts/Chat~GAM.csv.LangRAW", Family({"", "", "", "", ""}));
        Write("Root/Texts/Chat~GAM.csv.LangEN",
              Family({"Hello", "Bye", "abcdefghijklmnopqrst", "abcdefghijklmnopqrstu", kAccents}));
        m_bHadSlots = GetLanguageSlotCount() > 0;
        DestroyLanguageSlots();
        AddLanguageSlot("SYS"_qs, qLanguageEN);
        AddLanguageSlot("GAM"_qs, qLanguageEN);
    }
    void TearDown() override
    {
        DestroyLanguageSlots();
        if (m_bHadSlots)
            LanguageSlotsHook(true);
        LocalTextResolverTest::TearDown();
    }
    bool m_bHadSlots = false;
};
} // namespace

// An index past a loaded text shows the text's own placeholder, not an empty text.
TEST_F(LocalSentenceOpsTest, AnIndexPastTheTextShowsTheInvalidIndexPlaceholder)
{
    CLogCapture log;
    qCLocalSentence past;
    past.Set("Texts"_qs, "Chat~GAM.csv"_qs, ""_qs);
    past.m_iIndex = 5;
    past.AcquireResource();
    ASSERT_TRUE(past.IsTextLoaded());
    EXPECT_EQ(Str(past.GetText()), "<no sentence, invalid sentence index>");
    // The data check names the index that no longer matches its id.
    past.m_sId = "CHAT_BYE"_qs;
    qCTString<> message;
    EXPECT_FALSE(past.Check(message));
    EXPECT_EQ(Str(message), "Sentence ID 'CHAT_BYE' does not match with local text file sentence ID "
                            "'<no id, invalid sentence index>' at index 5");
    past.ReleaseResource();
}

// A label without a name is listed by its sentence's short text: 20 characters, not bytes.
TEST_F(LocalSentenceOpsTest, ALabelIsListedByItsSentencesShortText)
{
    qC2dLabelDesc label;
    label.m_oSentence.Set("Texts"_qs, "Chat~GAM.csv"_qs, "ACCENTS"_qs);
    label.m_oSentence.m_iIndex = 4;
    label.m_oSentence.AcquireResource();
    ASSERT_TRUE(label.m_oSentence.IsTextLoaded());
    qCTString<qChar> listed;
    label.GetClassLabel(listed);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "\xc3\xa9";
    EXPECT_EQ(std::string(listed.CStr(), listed.GetLength()), expected + "...");
    label.m_oSentence.ReleaseResource();
}

TEST_F(LocalSentenceOpsTest, SentenceIdsShortTextsAndRandomLinesOfASet)
{
    qCLocalSentence sentence;
    qCTString<> out;
    // The placeholders are cut like any text.
    sentence.GetShortText(out);
    EXPECT_EQ(Str(out), "<local sentence inde...");
    sentence.m_iIndex = 0;
    sentence.GetShortText(out);
    EXPECT_EQ(Str(out), "<local sentence text...");
    sentence.Set("Texts"_qs, "Chat~GAM.csv"_qs, "CHAT_HELLO"_qs);
    sentence.AcquireResource();
    ASSERT_TRUE(sentence.IsTextLoaded());

    // A new id looks itself up; an empty one clears the index, which the next id then leaves at -1.
    sentence.SetSentenceId("CHAT_BYE"_qs);
    EXPECT_EQ(sentence.m_iIndex, 1);
    sentence.SetSentenceId(""_qs);
    EXPECT_EQ(sentence.m_iIndex, -1);
    sentence.SetSentenceId("TWENTY"_qs);
    EXPECT_EQ(sentence.m_iIndex, -1);
    sentence.RefreshIndex();
    EXPECT_EQ(sentence.m_iIndex, 2);
    ASSERT_TRUE(sentence.SetSentenceIdByPrefix("TWENTYO"_qs));
    EXPECT_EQ(Str(sentence.m_sId), "TWENTYONE");
    EXPECT_EQ(sentence.m_iIndex, 3);
    EXPECT_FALSE(sentence.SetSentenceIdByPrefix("NONE_"_qs));
    EXPECT_TRUE(sentence.m_sId.IsEmpty());

    const struct
    {
        i32 m_iIndex;
        const char* m_pShort;
    } cases[] = {
        {2, "abcdefghijklmnopqrst"},
        {3, "abcdefghijklmnopqrst..."},
        {4, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
            "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9..."},
    };
    for (const auto& c : cases)
    {
        sentence.m_iIndex = c.m_iIndex;
        sentence.GetShortText(out);
        EXPECT_EQ(Str(out), c.m_pShort) << c.m_iIndex;
    }
    sentence.ReleaseResource();

    // A set: indices from the ids, placeholders, and random lines drawn with the runtime's
    // generator (seed 1: 41, then 18467, 6334 ...).
    qCLocalSentencesSet set;
    EXPECT_EQ(Str(set.GetRandomText()), "<local sentence index invalid>") << "an empty set";
    set.m_oText.Set("Texts"_qs, "Chat~GAM.csv"_qs);
    for (const char* id : {"CHAT_HELLO", "CHAT_BYE"})
    {
        qCLocalSentencesSetItem item;
        item.m_sId = qCTString<>(id);
        set.m_vItems.Append(item);
    }
    EXPECT_EQ(Str(set.GetText(0)), "<local sentence index invalid>");
    set.RefreshIndices();
    EXPECT_EQ(Str(set.GetText(0)), "Hello");
    EXPECT_EQ(Str(set.GetId(1)), "CHAT_BYE");
    EXPECT_EQ(Str(set.GetText(2)), "<local sentence index invalid>");
    qCLocalSentencesSet fresh(set);
    fresh.RefreshIndices();
    std::string drawn;
    for (int i = 0; i < 3; ++i)
        drawn += Str(fresh.GetRandomText()) + " ";
    // 41 % 2, 18467 % 2, 6334 % 2; the empty draw above advanced only the first set's seed.
    EXPECT_EQ(drawn, "Bye Bye Hello ");
    set.ReleaseResource();
    fresh.ReleaseResource();
}

TEST(LocalSentencesSet, ClassesAreFoundByTheirTypeIds)
{
    EnsureMetaStarted();
    const struct
    {
        u32 m_uTypeId;
        const char* m_pName;
        const char* m_pLabel;
    } cases[] = {{876u, "qCLocalSentencesSet", "Local sentence"},
                 {877u, "qCLocalSentencesSetItem", ""},
                 {1940661u, "qCLocalizationApplicationSettingsSection", "Localization"}};
    for (const auto& c : cases)
    {
        const qIMetaClass* meta = FindMetaClassById(c.m_uTypeId, false);
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetName()), c.m_pName);
        EXPECT_EQ(Str(meta->GetLabel()), c.m_pLabel);
    }
}
