/*
 * Pins down how languages are identified and chosen: by table index, code, locale name,
 * environment, command line, named slot and file name tag. The table and locale tests are plain
 * lookups, while the slot tests work on process-wide state and so run in a fixture that clears it
 * before and after. In those, a language flows from an argument, provider or environment variable
 * into the "SYS" slot, and from there to other slots and their listeners. Slots must exist before
 * listeners can be attached or languages set, so those tests add their slots first.
 */
#include "kernel/text/Language.h"

#include "kernel/system/Process.h"
#include "kernel/system/Progress.h"

#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Ref = qCTStringRef<qChar>;

TEST(LanguageTables, EntriesAndReverseLookups)
{
    // One expected table entry; an empty string means that the language has no such text, as with
    // the second locale of ES-US.
    struct Row
    {
        u32 index;
        const char *code, *locale, *second, *store, *display;
    };
    const Row rows[] = {
        {0, "EN", "en-GB", "en-GB", "english", "English"},
        {7, "NO", "nn-NO", "nn-NO", "norwegian", "Norwegian"},
        {12, "SK", "sk-SK", "sk-SK", "", "Slovak"},
        {22, "KO", "ko-KR", "ko-KR", "koreana", "Korean"},
        {28, "EN-US", "en-US", "en", "", "United States English"},
        {29, "ES-US", "es-US", "", "", "United States Spanish"},
        {30, "ES-419", "es-419", "es-419", "latam", "Latin America Spanish"},
        {32, "C1", "", "", "", "Custom1"},
    };
    for (const Row& row : rows)
    {
        // Puts the index into the message of a failing check, since the five text comparisons
        // below do not name the row themselves.
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GetLanguageCode(row.index), Ref(row.code));
        EXPECT_EQ(GetLocaleName(row.index), Ref(row.locale));
        EXPECT_EQ(GetSecondLocaleName(row.index), Ref(row.second));
        EXPECT_EQ(GetStoreLanguageName(row.index), Ref(row.store));
        EXPECT_EQ(GetLanguageDisplayName(row.index), Ref(row.display));
        EXPECT_EQ(HasStoreLanguageName(row.index), *row.store != 0);
    }
    // Round trip over the whole table: each index must come back from its own code and display
    // name, which also proves that no two languages share one.
    for (u32 i = 0; i < qLanguageCount; ++i)
    {
        EXPECT_EQ(LanguageFromCode(GetLanguageCode(i)), i);
        std::string lower(GetLanguageCode(i).GetData());
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Codes are matched without regard to case, unlike the store and display names further
        // down.
        EXPECT_EQ(LanguageFromCode(Ref(lower.c_str())), i) << lower;
        EXPECT_EQ(LanguageFromDisplayName(GetLanguageDisplayName(i)), i);
        // Languages without a store name are skipped because an empty text cannot lead back to
        // them: index 12 (SK) has "" and would come back as qLanguageNone.
        if (HasStoreLanguageName(i))
        {
            EXPECT_EQ(LanguageFromStoreName(GetStoreLanguageName(i)), i);
        }
    }
    // Unknown texts, prefixes and case differences in exact lookups find nothing; an empty store
    // name names no language.
    EXPECT_EQ(LanguageFromCode("E"), qLanguageNone);
    EXPECT_EQ(LanguageFromCode("ENG"), qLanguageNone);
    EXPECT_EQ(LanguageFromCode(""), qLanguageNone);
    EXPECT_EQ(LanguageFromStoreName(""), qLanguageNone);
    EXPECT_EQ(LanguageFromStoreName("English"), qLanguageNone);
    EXPECT_EQ(LanguageFromDisplayName("english"), qLanguageNone);
    // An index outside the table, be it qLanguageNone or 1000, gives empty text instead of
    // failing, so callers may pass on a failed lookup unchecked.
    EXPECT_TRUE(GetLanguageCode(qLanguageNone).IsEmpty());
    EXPECT_TRUE(GetLanguageDisplayName(1000).IsEmpty());
    EXPECT_FALSE(HasStoreLanguageName(qLanguageNone));
}

TEST(LanguageTables, AmericasAndStandardLanguages)
{
    // Country codes are compared exactly: two upper-case letters, so "us" and "USA" are both
    // refused.
    EXPECT_TRUE(IsAmericasCountry("US"));
    EXPECT_TRUE(IsAmericasCountry("VE"));
    EXPECT_TRUE(IsAmericasCountry("BQ"));
    EXPECT_FALSE(IsAmericasCountry("us"));
    EXPECT_FALSE(IsAmericasCountry("FR"));
    EXPECT_FALSE(IsAmericasCountry("USA"));
    EXPECT_FALSE(IsAmericasCountry(""));
    EXPECT_FALSE(IsStandardLanguage(qLanguageC0));
    EXPECT_FALSE(IsStandardLanguage(qLanguageC1));
    EXPECT_TRUE(IsStandardLanguage(qLanguageEN));
    EXPECT_TRUE(IsStandardLanguage(qLanguageES_419));
}

TEST(LanguageLocale, LocaleNamesAndLanguageIds)
{
    // A name without an entry of its own falls back on its language part: "fr-BE" gives FR, and
    // "es-MX" gives ES_419 rather than ES. The language part must be lower case while the region
    // may be either, so "en-us" is found and "EN-US" is not. "nb-NO" finds nothing although
    // "nn-NO" does.
    const std::pair<const char*, u32> cases[] = {
        {"en-GB", qLanguageEN},     {"en-US", qLanguageEN_US},   {"en-us", qLanguageEN_US},
        {"en", qLanguageEN},        {"es-US", qLanguageES_US},   {"es-MX", qLanguageES_419},
        {"es-419", qLanguageES_419}, {"es-ES", qLanguageES},     {"fr-CA", qLanguageFR_CA},
        {"fr-BE", qLanguageFR},     {"pt-BR", qLanguagePT_BR},   {"pt-PT", qLanguagePT},
        {"zh-Hant", qLanguageZH_T}, {"zh-hk", qLanguageZH_T},    {"zh-CN", qLanguageZH_S},
        {"nn-NO", qLanguageNO},     {"th-TH", qLanguageTH},      {"tr", qLanguageTR},
        {"uk-UA", qLanguageUK},     {"EN-US", qLanguageNone},    {"nb-NO", qLanguageNone},
        {"e", qLanguageNone},       {"", qLanguageNone},
    };
    for (const auto& [name, language] : cases)
    {
        EXPECT_EQ(LanguageFromLocaleName(name), language) << name;
        // The names are plain ASCII, so widening them char by char gives the correct UTF-16 text
        // for the wide overload.
        std::u16string wide(name, name + std::char_traits<char>::length(name));
        EXPECT_EQ(LanguageFromLocaleName(wide.c_str()), language) << name;
    }
    // The cast selects the narrow overload, which a bare nullptr would leave open.
    EXPECT_EQ(LanguageFromLocaleName(static_cast<const char*>(nullptr)), qLanguageNone);

    // Only the part before ".", "@" or ":" counts, so "fr_CA.UTF-8@x" is read as fr_CA and
    // "pt_BR:pt" as the first name in its list. "C" and "POSIX" are valid locales that name no
    // language.
    const std::pair<const char*, u32> posix[] = {
        {"fr_CA.UTF-8@x", qLanguageFR_CA}, {"de_DE.UTF-8", qLanguageDE}, {"zh_TW", qLanguageZH_T},
        {"pt_BR:pt", qLanguagePT_BR},      {"C", qLanguageNone},         {"POSIX", qLanguageNone},
        {"C.UTF-8", qLanguageNone},        {"", qLanguageNone},
    };
    for (const auto& [value, language] : posix)
        EXPECT_EQ(LanguageFromPosixLocale(value), language) << value;
    // A value far longer than a real locale name must simply find nothing.
    EXPECT_EQ(LanguageFromPosixLocale(std::string(200, 'x').c_str()), qLanguageNone);

    struct Id
    {
        u32 primary, sub, language;
    };
    // The sub id has meaning only together with its primary id: sub 1 is EN_US under 0x09 but ES
    // under 0x0A, where 21 gives ES_US and 11 gives ES_419.
    const Id ids[] = {
        {0x09, 1, qLanguageEN_US}, {0x09, 2, qLanguageEN},   {0x0A, 1, qLanguageES},    {0x0A, 21, qLanguageES_US},
        {0x0A, 11, qLanguageES_419}, {0x04, 2, qLanguageZH_S}, {0x04, 5, qLanguageZH_T}, {0x0C, 3, qLanguageFR_CA},
        {0x16, 1, qLanguagePT_BR}, {0x16, 2, qLanguagePT},   {0x22, 1, qLanguageUK},    {0x1F, 1, qLanguageTR},
        {0x01, 1, qLanguageNone},
    };
    for (const Id& id : ids)
        EXPECT_EQ(LanguageFromLangId(id.primary, id.sub), id.language) << id.primary << "/" << id.sub;
}

// Slots, provider and environment are process-wide: every test leaves them as it found them.
class LanguageSlots : public ::testing::Test
{
protected:
    // Unsets the variables so that the locale of the machine running the tests cannot decide a
    // result.
    void SetUp() override
    {
        for (const char* name : kVariables)
        {
            const char* value = std::getenv(name);
            // Whether the variable existed is kept beside its text, because an unset variable and
            // an empty one must be restored differently. The text is copied before unsetenv, which
            // may invalidate the pointer from getenv.
            m_vSaved.emplace_back(value != nullptr, value ? value : "");
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        DestroyLanguageSlots();
        // The provider may still hold the address of a local of the finished test, so it has to go
        // before anything asks for a language again.
        SetLanguageProvider(nullptr, nullptr);
        for (u32 i = 0; i < 4; ++i)
        {
            if (m_vSaved[i].first)
                setenv(kVariables[i], m_vSaved[i].second.c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

    static constexpr const char* kVariables[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Runs parallel to kVariables: entry i holds the state of variable i, and TearDown relies on
    // that order.
    std::vector<std::pair<bool, std::string>> m_vSaved;
};

// Reads the value anew on each call, so a test can change the provider's answer by assigning its
// variable, without registering again.
u32 AnswerFromContext(void* context)
{
    return *static_cast<u32*>(context);
}

// Sets the arguments and asks for the language in one scope, so args and argv are both still alive
// while the choice is made.
u32 StartWith(std::initializer_list<const char*> arguments)
{
    qSApplicationArgs args;
    std::vector<const char*> argv(arguments);
    args.Set(u32(argv.size()), argv.data());
    return GetStartupLanguage();
}

// Walks down the order of precedence: a "-loc" argument, then the provider, then the environment,
// and English at the end.
TEST_F(LanguageSlots, StartupChoice)
{
    // Serves as the backstop: whenever an argument is ignored, the result shows it by being
    // Italian.
    setenv("LANG", "it_IT.UTF-8", 1);
    EXPECT_EQ(StartWith({"game", "-loc=de"}), qLanguageDE);
    EXPECT_EQ(StartWith({"game", "-loc:PT-BR"}), qLanguagePT_BR);
    // The character after "-loc" is a separator, so "-locDE" names "E".
    EXPECT_EQ(StartWith({"game", "-locDE"}), qLanguageIT);
    {
        // A code no language has is named, not dropped without a word.
        CLogCapture log;
        // The first "-loc" with a value decides: once "xx" fails, the valid "-loc=FR" after it is
        // not tried and the choice moves on to LANG.
        EXPECT_EQ(StartWith({"game", "-loc=xx", "-loc=FR"}), qLanguageIT);
        EXPECT_TRUE(log.Contains({"\"-loc=xx\"", "names no language"}, qSLogLevel::Warn)) << log.Text();
    }

    u32 answer = qLanguageJA;
    SetLanguageProvider(&answer, &AnswerFromContext);
    // A bare "-loc" carries no code, so the provider is asked; with "-loc=fr" its answer JA is
    // overruled.
    EXPECT_EQ(StartWith({"game", "-loc"}), qLanguageJA);
    EXPECT_EQ(StartWith({"game", "-loc=fr"}), qLanguageFR);
    // A provider may decline by answering qLanguageNone, which hands the choice on to the
    // environment.
    answer = qLanguageNone;
    EXPECT_EQ(StartWith({"game"}), qLanguageIT);

    // $LANGUAGE comes first; "C" and unknown languages end in English.
    setenv("LANGUAGE", "sv_SE:en", 1);
    EXPECT_EQ(GetSystemUiLanguage(), qLanguageSV);
    unsetenv("LANGUAGE");
    // LANG still says Italian here, but LC_ALL outranks it even when its value names no language,
    // so the result is none and not IT.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetSystemUiLanguage(), qLanguageNone);
    EXPECT_EQ(StartWith({"game"}), qLanguageEN);
    setenv("LC_ALL", "xx_YY", 1);
    EXPECT_EQ(StartWith({"game"}), qLanguageEN);
}

TEST_F(LanguageSlots, HookAndSlotLookups)
{
    setenv("LANG", "es_ES.UTF-8", 1);
    // Switching the hook on creates the "SYS" slot with the startup language, here ES from LANG.
    LanguageSlotsHook(true);
    ASSERT_EQ(GetLanguageSlotCount(), 1u);
    EXPECT_EQ(GetSlotLanguage("SYS"), qLanguageES);
    EXPECT_EQ(GetUiLanguageCode(), Ref("ES"));

    // A slot added with qLanguageNone takes the language of "SYS"; one added with a language keeps
    // its own.
    EXPECT_EQ(AddLanguageSlot("GAM", qLanguageNone), qLanguageES);
    EXPECT_EQ(AddLanguageSlot("VO", qLanguageDE), qLanguageDE);
    // Indices follow the order of adding: SYS is 0, GAM 1 and VO 2, so index 3 below is the first
    // one past the end.
    EXPECT_EQ(FindLanguageSlotIndex("VO"), 2);
    EXPECT_EQ(FindLanguageSlotIndex("vo"), -1);
    EXPECT_EQ(FindLanguageSlot("VO"), GetLanguageSlot(2));
    EXPECT_EQ(FindLanguageSlot("VOX"), nullptr);
    EXPECT_EQ(GetLanguageSlot(3), nullptr);
    EXPECT_EQ(GetSlotLanguage("none"), qLanguageNone);
    EXPECT_TRUE(IsLanguageAllowed("GAM", qLanguageES));

    // The result tells three cases apart: 1 for added, 0 for already allowed and -1 for no such
    // slot. DE is present from the start because the slot was added with it.
    EXPECT_EQ(AddAllowedLanguage("VO", qLanguageFR), 1);
    EXPECT_EQ(AddAllowedLanguage("VO", qLanguageDE), 0);
    EXPECT_EQ(AddAllowedLanguage("none", qLanguageDE), -1);
    qCTVector<u32> allowed;
    ASSERT_TRUE(GetAllowedLanguages("VO", allowed));
    ASSERT_EQ(allowed.GetCount(), 2u);
    EXPECT_EQ(allowed[0], qLanguageDE);
    EXPECT_EQ(allowed[1], qLanguageFR);

    // Only DE and FR allowed while "SYS" is ES: French.
    EXPECT_EQ(ResolveSlotLanguage("VO"), qLanguageFR);
    // "GAM" allows ES, the language of "SYS", so no substitute is needed; a slot that does not
    // exist resolves to English.
    EXPECT_EQ(ResolveSlotLanguage("GAM"), qLanguageES);
    EXPECT_EQ(ResolveSlotLanguage("none"), qLanguageEN);

    // Switching the hook off removes the slots added by hand as well as "SYS".
    LanguageSlotsHook(false);
    EXPECT_EQ(GetLanguageSlotCount(), 0u);
    EXPECT_TRUE(GetUiLanguageCode().IsEmpty());
    // LANG is still Spanish, yet the result is none: the default comes from the "SYS" slot, not
    // from the environment.
    EXPECT_EQ(AddLanguageSlot("GAM", qLanguageNone), qLanguageNone);
}

// Context of one listener. The log is shared between recorders so that the order of calls across
// them shows, and self keeps the registered listener because removal needs an equal one.
struct Recorder
{
    std::vector<std::string>* log;
    const char* tag;
    qCLanguageListener self;
    bool removeSelf = false;
};

// Writes one entry as tag:slot:old>new, so a change from EN (0) to FR (1) seen by a reads
// "a:SYS:0>1".
void Record(Recorder* recorder, const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage)
{
    recorder->log->push_back(std::string(recorder->tag) + ":" + slot.GetData() + ":" + std::to_string(oldLanguage) +
                             ">" + std::to_string(newLanguage));
    // Removes the listener while the slot is still notifying, the case in which a careless walk
    // over the list would skip the next one.
    if (recorder->removeSelf)
        RemoveLanguageListener(slot, recorder->self);
}

TEST_F(LanguageSlots, ListenersInOrderAndSelfRemoval)
{
    AddLanguageSlot("SYS", qLanguageEN);
    std::vector<std::string> log;
    Recorder a{&log, "a", {}}, b{&log, "b", {}}, c{&log, "c", {}};
    for (Recorder* r : {&a, &b, &c})
    {
        r->self = qCLanguageListener::FromFunction<&Record>(r);
        ASSERT_TRUE(AddUiLanguageListener(r->self));
    }
    // Takes effect although a is already registered, because the listener holds the recorder's
    // address and not a copy.
    a.removeSelf = true;

    // Setting the language that is already current reports false and calls nobody.
    EXPECT_FALSE(SetUiLanguage(qLanguageEN));
    EXPECT_TRUE(log.empty());
    // a removes itself during this change, yet b and c must still be called once each and in
    // order.
    EXPECT_TRUE(SetUiLanguage(qLanguageFR));
    EXPECT_EQ(log, (std::vector<std::string>{"a:SYS:0>1", "b:SYS:0>1", "c:SYS:0>1"}));

    log.clear();
    EXPECT_TRUE(RemoveUiLanguageListener(c.self));
    EXPECT_FALSE(RemoveUiLanguageListener(c.self));
    EXPECT_TRUE(SetUiLanguage(qLanguageDE));
    // Only b is left: a went by its own hand in the previous change and c was removed above.
    EXPECT_EQ(log, (std::vector<std::string>{"b:SYS:1>2"}));
    EXPECT_EQ(GetUiLanguage(), qLanguageDE);
    EXPECT_FALSE(SetSlotLanguage("GAM", qLanguageDE));
}

i32 CancelEverything(u32, const qSProgressRecord*)
{
    return qProgressCancel;
}

void StepDuringChange(i32* answer, const qCTStringRef<qChar>&, u32, u32)
{
    *answer = StepProgress(0.0f);
}

TEST_F(LanguageSlots, ProgressReportsSuspendedDuringListeners)
{
    AddLanguageSlot("GAM", qLanguageEN);
    // The progress callback is process-wide too but outside the fixture's care, so the test saves
    // it and puts it back itself.
    const qTProgressCallback previous = GetProgressCallback();
    SetProgressCallback(&CancelEverything);
    i32 answer = -1;
    ASSERT_TRUE(AddLanguageListener("GAM", qCLanguageListener::FromFunction<&StepDuringChange>(&answer)));
    EXPECT_TRUE(SetSlotLanguage("GAM", qLanguageKO));
    // The callback would have cancelled this step, so "continue" proves that it was not consulted
    // while the listener ran. The next step, after the change, is cancelled again.
    EXPECT_EQ(answer, qProgressContinue);
    EXPECT_EQ(StepProgress(0.0f), qProgressCancel);
    SetProgressCallback(previous);
}

TEST(LanguageRelations, RelatedLanguages)
{
    auto related = [](u32 language, std::initializer_list<u32> list) {
        qCTVector<u32> allowed;
        for (u32 l : list)
            allowed.Append(l);
        return FindRelatedLanguage(language, allowed);
    };
    EXPECT_EQ(related(qLanguageES, {qLanguageES_419}), qLanguageES_419);
    // A fixed ranking decides, not the order of the list: ES picks ES_US although ES_419 stands
    // first, and ES_419 below picks ES over ES_US.
    EXPECT_EQ(related(qLanguageES, {qLanguageES_419, qLanguageES_US}), qLanguageES_US);
    EXPECT_EQ(related(qLanguageES_419, {qLanguageES_US, qLanguageES}), qLanguageES);
    EXPECT_EQ(related(qLanguageZH_T, {qLanguageZH_S}), qLanguageZH_S);
    EXPECT_EQ(related(qLanguageEN_US, {qLanguageEN}), qLanguageEN);
    EXPECT_EQ(related(qLanguageFR, {qLanguageFR}), qLanguageFR);
    EXPECT_EQ(related(qLanguageFR, {qLanguageFR_CA}), qLanguageFR_CA);
    // English is no general substitute here; without a relative in the list the result is none.
    EXPECT_EQ(related(qLanguageDE, {qLanguageEN}), qLanguageNone);
    EXPECT_EQ(related(qLanguagePT, {}), qLanguageNone);
}

TEST_F(LanguageSlots, FileTags)
{
    qCTString<qChar> tag("x");
    // This variant appends to the text already there, giving "xFR", while the OrEmpty variant
    // replaces it and clears it on failure.
    EXPECT_TRUE(GetFileLanguageTag("Texts\\menu~FR.lang", tag));
    EXPECT_EQ(tag, Ref("xFR"));
    // A tag needs a backslash before it, a "~" in the last path component and a "." after it; this
    // and the next two names each lack one of them.
    EXPECT_FALSE(GetFileLanguageTagOrEmpty("Texts\\menu~FR", tag));
    EXPECT_TRUE(tag.IsEmpty());
    EXPECT_FALSE(GetFileLanguageTagOrEmpty("menu~FR.lang", tag));
    EXPECT_FALSE(GetFileLanguageTagOrEmpty("a~b.c\\menu.lang", tag));
    // The tag runs from the first "~" to the first "." after it, so a later "~" belongs to it and
    // "y.z" does not.
    EXPECT_TRUE(GetFileLanguageTagOrEmpty("Texts\\a~GAM~x.y.z", tag));
    EXPECT_EQ(tag, Ref("GAM~x"));
    // An empty tag still counts as found, so success does not imply text.
    EXPECT_TRUE(GetFileLanguageTagOrEmpty("\\~.lang", tag));
    EXPECT_TRUE(tag.IsEmpty());

    AddLanguageSlot("GAM", qLanguageEN);
    // The tag is used only if a slot of that name exists; otherwise the caller's fallback comes
    // back, as for "VO" here.
    EXPECT_EQ(GetLanguageSlotNameForFile("Texts\\menu~GAM.lang", "SYS"), Ref("GAM"));
    EXPECT_EQ(GetLanguageSlotNameForFile("Texts\\menu~VO.lang", "SYS"), Ref("SYS"));
    EXPECT_EQ(GetLanguageSlotNameForFile("Texts\\menu.lang", "SYS"), Ref("SYS"));
}
} // namespace
