// Localised sentences: their stored form, and their texts through a resolver standing for the
// localisation layer (a test resource whose lines are "id=text").
#include "resources/LibraryTestSupport.h"
#include "resources/LocalSentence.h"

#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Passes the length along, so the result does not stop at a zero byte inside the text.
std::string Str(const qCTString<>& text)
{
    return std::string(text.CStr(), text.GetLength());
}

// Parses the text anew on every call, so it keeps no state about a resource. With
// "PLAY=Play\nQUIT=Quit", index 0 is PLAY and index 1 is QUIT. The strings handed out live in the
// resolver itself and last only until the next call that fills the same member.
class CLinesResolver : public qILocalTextResolver
{
public:
    const qIMetaClass* GetTextClass() const override { return qCTestResource::s_pMetaClass; }
    i32 FindSentence(qIResource* text, const qCTString<>& id) const override
    {
        // The first line with a matching id wins when ids repeat; -1 tells the caller that no line
        // has it.
        const std::vector<std::pair<std::string, std::string>> lines = Lines(text);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].first == Str(id))
                return i32(i);
        return -1;
    }
    u32 GetSentenceCount(qIResource* text) const override { return u32(Lines(text).size()); }
    const qCTString<>& GetSentence(qIResource* text, u32 index) const override
    {
        // The reference keeps the returned temporary alive to the end of this function only, so
        // the chosen text is copied into a member before a reference to it is returned. An index
        // past the end gives a placeholder that the tests look for.
        const auto& lines = Lines(text);
        m_sLast = index < lines.size() ? qCTStringRef<>(lines[index].second.c_str()) : "<past the lines>"_qs;
        return m_sLast;
    }
    const qCTString<>* GetSentenceId(qIResource* text, u32 index) const override
    {
        const auto& lines = Lines(text);
        m_sLastId = index < lines.size() ? qCTStringRef<>(lines[index].first.c_str()) : "<past the ids>"_qs;
        return &m_sLastId;
    }
    bool IsLoadedAsDefault(qIResource*) const override { return m_bLoadedAsDefault; }
    const qCTString<>& GetRaw(qIResource* text, u32 index) const override
    {
        // Goes through GetSentence, so it also overwrites m_sLast, and an index past the end gives
        // "raw <past the lines>".
        m_sLastRaw = "raw ";
        m_sLastRaw.Append(GetSentence(text, index));
        return m_sLastRaw;
    }

    // Answers for every text alike; tests set it before the call that should see it.
    bool m_bLoadedAsDefault = false;

private:
    // The cast is unchecked: text must be a non-null qCTestResource, which is the class
    // GetTextClass names.
    static std::vector<std::pair<std::string, std::string>> Lines(qIResource* text)
    {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream in(Str(static_cast<qCTestResource*>(text)->m_sContent));
        // Empty content gives no lines, and a final newline adds none. A blank line in the middle
        // still counts as a sentence, with empty id and text, so later indices do not shift.
        for (std::string line; std::getline(in, line);)
        {
            // Only the first '=' splits: "A=b=c" gives id "A" and text "b=c". Without one, substr
            // takes the whole line as the id and the text is empty.
            const size_t equal = line.find('=');
            out.emplace_back(line.substr(0, equal), equal == std::string::npos ? "" : line.substr(equal + 1));
        }
        return out;
    }
    // Mutable because the const getters must return references to strings that outlive the parsed
    // lines.
    mutable qCTString<> m_sLast;
    mutable qCTString<> m_sLastId;
    mutable qCTString<> m_sLastRaw;
};

class LocalSentenceTest : public LibraryTest
{
protected:
    // The order matters: the file has to be on disk before Open builds the database from the
    // folders.
    void SetUp() override
    {
        LibraryTest::SetUp();
        Write("Root/Texts/Menu.csv", "PLAY=Play\nQUIT=Quit");
        Open();
        SetLocalTextResolver(&m_oResolver);
    }
    // The resolver is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    void TearDown() override
    {
        SetLocalTextResolver(nullptr);
        LibraryTest::TearDown();
    }
    // Builds a sentence without acquiring it. The id and index may disagree, which several tests
    // use on purpose.
    static qCLocalSentence Menu(const char* id, i32 index)
    {
        qCLocalSentence sentence;
        sentence.Set("Texts"_qs, "Menu.csv"_qs, qCTStringRef<>(id));
        sentence.m_iIndex = index;
        return sentence;
    }

    CLinesResolver m_oResolver;
};

// The local holder makes the sentence the content of a root object. It keeps a pointer, so loading
// fills out in place, and the loader's success is passed on.
bool Read(const CRecords& records, qCLocalSentence& out)
{
    struct CHolder : qISerializable
    {
        qCLocalSentence* m_pSentence = nullptr;
        bool Serialize(qISerializer& s) override { return m_pSentence->Serialize(s); }
    } holder;
    holder.m_pSentence = &out;
    CRecordingLoader loader(records);
    return loader.SerializeRoot(&holder, "Root");
}

// Counterpart of Read, with a holder of the same shape and the same root name, so that its records
// can be read back there.
CRecords Write(qCLocalSentence& sentence)
{
    struct CHolder : qISerializable
    {
        qCLocalSentence* m_pSentence = nullptr;
        bool Serialize(qISerializer& s) override { return m_pSentence->Serialize(s); }
    } holder;
    holder.m_pSentence = &sentence;
    CRecords records;
    CRecordingSaver saver(records);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(saver.SerializeRoot(&holder, "Root"));
    return records;
}
} // namespace

TEST_F(LocalSentenceTest, TextsComeThroughTheResolverWhileAcquired)
{
    qCLocalSentence quit = Menu("QUIT", 0);
    EXPECT_FALSE(quit.IsTextLoaded()); // nothing resolved before the owner acquires
    EXPECT_EQ(Str(quit.GetText()), "<local sentence text not loaded>");
    quit.AcquireResource();
    ASSERT_TRUE(quit.IsTextLoaded());
    EXPECT_EQ(quit.m_iIndex, 1); // refreshed from the id
    EXPECT_EQ(Str(quit.GetText()), "Quit");
    // A plain pointer that adds no reference. It is still read after the count has dropped to 0,
    // which relies on the resource staying loaded until TearDown unloads it.
    qIResource* text = quit.GetTextResource();
    EXPECT_EQ(text->GetReferenceCount(), 1);
    {
        // Copies resolve the text again.
        const qCLocalSentence copy(quit);
        EXPECT_EQ(text->GetReferenceCount(), 2);
        qCLocalSentence assigned;
        assigned = quit;
        EXPECT_EQ(text->GetReferenceCount(), 3);
        EXPECT_TRUE(assigned == quit);
    }
    // Both copies gave up their references when the block ended, leaving the one held by quit.
    EXPECT_EQ(text->GetReferenceCount(), 1);
    quit.ReleaseResource();
    EXPECT_EQ(text->GetReferenceCount(), 0);
    EXPECT_EQ(Str(quit.GetText()), "<local sentence text not loaded>");

    // An unknown id keeps the index; index -1 and an empty reference give no text.
    qCLocalSentence unknown = Menu("NONE", 0);
    unknown.AcquireResource();
    EXPECT_EQ(unknown.m_iIndex, 0);
    // Never acquired, yet its text is empty and not the "not loaded" placeholder: index -1 decides
    // before the missing text does.
    qCLocalSentence none = Menu("PLAY", -1);
    EXPECT_TRUE(none.GetText().IsEmpty());
    EXPECT_TRUE(qCLocalSentence().GetText().IsEmpty());
}

TEST(LocalSentenceCopy, CopiesKeepEveryField)
{
    // The rows mix empty and filled fields, so a copy that skips the id or file name when another
    // part is empty would show up.
    struct SCase
    {
        const char* folder;
        const char* file;
        const char* id;
    };
    const SCase cases[] = {{"", "", ""}, {"", "", "TITLE"}, {"Texts", "Menu.csv", ""}, {"Texts", "", "TITLE"},
                           {"", "Menu.csv", ""}, {"Texts", "Menu.csv", "TITLE"}};
    for (const SCase& c : cases)
    {
        qCLocalSentence source;
        source.Set(qCTStringRef<>(c.folder), qCTStringRef<>(c.file), qCTStringRef<>(c.id));
        source.m_oText.SetResourceClass(qCTestResource::s_pMetaClass);
        source.m_iIndex = 4;
        source.m_uLoadFlags = 0; // nothing to resolve without a resolver anyway
        const qCLocalSentence copy(source);
        // The fields are also compared one by one below, so the test does not rest on what
        // operator== covers.
        EXPECT_TRUE(copy == source) << c.folder << "|" << c.file << "|" << c.id;
        EXPECT_EQ(copy.HasText(), source.HasText()) << c.folder << "|" << c.file;
        EXPECT_EQ(Str(copy.m_oText.GetFolder()), c.folder);
        EXPECT_EQ(Str(copy.m_oText.GetName()), c.file);
        EXPECT_EQ(Str(copy.m_sId), c.id);
        EXPECT_EQ(copy.m_iIndex, 4);
        EXPECT_EQ(copy.m_oText.GetResourceClass(), qCTestResource::s_pMetaClass);
        EXPECT_FALSE(copy.IsTextLoaded());
    }
}

TEST_F(LocalSentenceTest, AnIndexPastTheTextIsReportedAndShowsWhatTheTextGives)
{
    CLogCapture log;
    // The text has only sentences 0 and 1. No line has an empty id, so no lookup can replace the
    // 9.
    qCLocalSentence past = Menu("", 9);
    past.AcquireResource();
    EXPECT_EQ(Str(past.GetText()), "<past the lines>");
    EXPECT_TRUE(log.Contains({"Texts/Menu.csv", "has no sentence 9"}, qSLogLevel::Warn));
    // Without a resolver nothing is held and nothing is reported.
    SetLocalTextResolver(nullptr);
    // A fresh capture, so the warning logged for the first sentence cannot be found in it.
    CLogCapture quiet;
    qCLocalSentence alone = Menu("", 9);
    alone.AcquireResource();
    EXPECT_FALSE(alone.IsTextLoaded());
    EXPECT_TRUE(quiet.Contains("has no sentence") == false);
    // The first sentence still holds its text here, so the resolver is back in place before that
    // sentence is destroyed.
    SetLocalTextResolver(&m_oResolver);
}

// Version 0 stores no id, version 1 gets its id made ASCII, later ones (above 3 too) read as 3.
TEST(LocalSentenceStoredForm, EachVersionReadsItsFields)
{
    EnsureMetaStarted();
    qCLocalSentence source;
    source.Set("Texts"_qs, "Menu.csv"_qs, "PLAY"_qs);
    source.m_iIndex = 3;
    const CRecords records = Write(source);
    qCLocalSentence read;
    ASSERT_TRUE(Read(records, read));
    EXPECT_TRUE(read == source);
    EXPECT_EQ(read.m_iIndex, 3);
    EXPECT_FALSE(read.m_oText.IsEmpty());

    // Position of the version: the first unsigned record after the object header.
    size_t version = 0;
    while (records[version].m_cKind != 'U')
        ++version;
    // Byte 0xC9 is an accented E in Latin-1. Version 1 turns it into a plain E, giving "PLEY",
    // while versions 2 and 4 keep the byte as stored.
    struct SCase
    {
        u32 m_uVersion;
        const char* m_pStoredId; // null: no id stored
        const char* m_pId;
    } const kCases[] = {
        {0, nullptr, ""},
        {1, "PL\xC9Y", "PLEY"},
        {2, "PL\xC9Y", "PL\xC9Y"},
        {4, "PL\xC9Y", "PL\xC9Y"},
    };
    for (const SCase& c : kCases)
    {
        // Each case edits its own copy, so a removed id or changed version does not reach the next
        // one.
        CRecords edited = records;
        edited[version].m_uValue = c.m_uVersion;
        // The id is the last record written, so replacing the back changes the id and dropping it
        // gives the form without one.
        if (c.m_pStoredId)
            edited.back().m_sText = c.m_pStoredId;
        else
            edited.pop_back();
        qCLocalSentence out;
        EXPECT_TRUE(Read(edited, out)) << c.m_uVersion;
        EXPECT_EQ(Str(out.m_sId), c.m_pId) << c.m_uVersion;
    }
}

// The data check names the first finding and leaves the message alone when there is none (an
// empty reference, a sentence the text agrees with); past the text's sentences the text's id
// differs.
TEST_F(LocalSentenceTest, CheckNamesTheFirstFinding)
{
    // The last row has three findings at once, an empty id, index -1 and a text loaded as default,
    // and expects the last of these to be reported. A message of "-" means the text passed in was
    // left untouched.
    struct Case
    {
        const char* m_pId;
        i32 m_iIndex;
        bool m_bLoadedAsDefault;
        bool m_bPasses;
        const char* m_pMessage;
    } const cases[] = {
        {"QUIT", 1, false, true, "-"},
        {"QUIT", 7, false, false, "Sentence ID 'QUIT' does not match with local text file sentence ID '<past the ids>' at index 7"},
        {"QUIT", 0, false, false, "Sentence ID 'QUIT' does not match with local text file sentence ID 'PLAY' at index 0"},
        {"", 1, false, false, "Sentence ID is empty"},
        {"QUIT", -1, false, false, "Sentence index is invalid"},
        {"", -1, true, false, "Local text resource file 'Menu.csv' loaded as default"},
    };
    for (const Case& c : cases)
    {
        m_oResolver.m_bLoadedAsDefault = c.m_bLoadedAsDefault;
        // Not acquired, yet the expected messages quote ids from the text, so Check has to reach
        // the text by itself.
        const qCLocalSentence sentence = Menu(c.m_pId, c.m_iIndex);
        qCTString<> message("-"_qs);
        EXPECT_EQ(sentence.Check(message), c.m_bPasses) << c.m_pMessage;
        EXPECT_EQ(Str(message), c.m_pMessage);
    }
    qCTString<> message("-"_qs);
    EXPECT_TRUE(qCLocalSentence().Check(message));
    EXPECT_EQ(Str(message), "-");
}

// Validity asks for a held text that agrees with the sentence at its index; the raw text and the
// reference taken whole take their placeholders like the shown text.
TEST_F(LocalSentenceTest, ValidityAndTheRawTextNeedAHeldTextThatAgrees)
{
    struct Case
    {
        const char* m_pId;
        i32 m_iIndex; // set after the text is acquired
        bool m_bAcquired;
        bool m_bLoadedAsDefault;
        bool m_bValid;
        const char* m_pRaw;
    } const cases[] = {
        {"QUIT", 1, true, false, true, "raw Quit"},
        {"QUIT", 0, true, false, false, "raw Play"},
        {"QUIT", 7, true, false, false, "raw <past the lines>"},
        {"", 1, true, false, false, "raw Quit"},
        {"QUIT", -1, true, false, false, "<local sentence index invalid>"},
        {"QUIT", 1, true, true, false, "raw Quit"},
        {"QUIT", 1, false, false, false, "<local sentence text not loaded>"},
    };
    for (const Case& c : cases)
    {
        m_oResolver.m_bLoadedAsDefault = c.m_bLoadedAsDefault;
        qCLocalSentence sentence = Menu(c.m_pId, 1);
        if (c.m_bAcquired)
            sentence.AcquireResource();
        // Has to follow the acquire, which refreshes the index from the id: a 0 set earlier for
        // QUIT would become 1 again and the mismatch would be gone.
        sentence.m_iIndex = c.m_iIndex;
        EXPECT_EQ(sentence.IsValid(), c.m_bValid) << c.m_pId << " " << c.m_iIndex;
        // The raw text does not depend on validity: QUIT at index 0 is invalid but still shows
        // "raw Play".
        EXPECT_EQ(Str(sentence.GetRaw()), c.m_pRaw);
    }
    // An empty sentence counts as valid although it holds no text.
    EXPECT_TRUE(qCLocalSentence().IsValid());

    m_oResolver.m_bLoadedAsDefault = false;
    qCLocalSentence play = Menu("PLAY", 0);
    play.AcquireResource();
    qCLocalSentence assigned = Menu("QUIT", 1);
    assigned.AcquireResource();
    qIResource* text = play.GetTextResource();
    // Both sentences refer to the same file and share one resource, so each adds one reference.
    EXPECT_EQ(text->GetReferenceCount(), 2);
    assigned.Assign(play.m_oText, "PLAY"_qs);
    EXPECT_FALSE(assigned.IsTextLoaded()); // the old text let go, the new one not resolved
    EXPECT_EQ(text->GetReferenceCount(), 1);
    // Equal although only play has its text loaded, so holding a text plays no part in the
    // comparison.
    EXPECT_TRUE(assigned == play);
}
